// The packet link's test fixture: a station N0CALL at 39N 77W with its TNC
// on the test port, the clock at noon on the 22nd (time group 221200).
#pragma once

#include <algorithm>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/harness.h"
#include "top/top.h"

class LinkTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        S.TncEnabled = true;
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
        S.OwnCall9 = "N0CALL   ";
        S.OwnCall = "N0CALL";
        S.PositList[0] = "N0CALL    221200 @221200/3900.00N/07700.00W-Home";
        S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
        S.CurrentScreen = Screens::Map;
    }

    // The whole start-up, from a configuration with the TNC on COM1.
    void StartStation() {
        WriteFile("CFIG212.KVO", S.PositList[0].Trimmed() +
                                     "\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n 39 \r\n 77 \r\n 64 \r\n\r\n"
                                     "RELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
        WriteFile("MAPLIST.map", "39\n77\n64\n0\n");
        StartUp();
    }

    // One monitor line arrives and the receive loop takes it.
    void Hear(const std::string& line) {
        TestPlatform::Feed(1, line + "\r");
        ReceivePackets();
    }
    static std::string Sent() { return SerialSent(1); }
    static void ClearSent() { SerialClearSent(1); }
    static int Count(const std::string& hay, const std::string& needle) {
        int n = 0;
        for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
        return n;
    }
    static int TonesOf(int hz) {
        int n = 0;
        for (auto& t : TestPlatform::Tones()) n += t.hz == hz;
        return n;
    }
    // The LatestList / PositList entry of a call, or -1.
    static int LatestOf(const std::string& call) {
        FindLatest(call);
        return S.CurLatest;
    }
    static int PositOf(const std::string& call) {
        for (int i = 0; i <= S.PositCount; i++)
            if (S.PositList[i].Field(1, 9) == Pad(call, 9)) return i;
        return -1;
    }
    // Moves the clock to a whole second of the day.
    static void ToSecond(int second) { TestPlatform::SetHundredths(second * 100); }
};
