// A station on the test platform with its TNC on the test port: the own
// station N0CALL at 39 N 77 W, the clock at noon on 22 December 2026 (time
// group 221200).  Shared by the benchmarks and fuzz targets that feed the
// receive loop.
#pragma once

#include <string>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/version.h"
#include "platform/testplatform.h"

inline const char* const kTestOwnPosit = "N0CALL    221200 @221200/3900.00N/07700.00W-Home";
inline const char* const kTestOwnLatest = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";

inline void StartTncStation(const std::string& dir) {
    TestPlatform::Start(dir);
    TestPlatform::SetDate(2026, 12, 22);
    TestPlatform::SetTime(12, 0, 0);
    S = Station{};
    RefreshTimeGroups();
    S.TncEnabled = true;
    OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    S.OwnCall9 = "N0CALL   ";
    S.OwnCall = "N0CALL";
    S.PositList[0] = kTestOwnPosit;
    S.LatestList[0] = kTestOwnLatest;
}
