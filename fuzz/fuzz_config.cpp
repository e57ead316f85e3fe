// Configuration files as they come from disk: any text is read without
// harm, and what was read saves and reads back the same.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/station.h"
#include "fuzz/fuzz_dir.h"
#include "platform/testplatform.h"
#include "top/top.h"

namespace {

const std::string& Dir() { return FuzzStationDir("config"); }

std::string Settings() {
    return S.PositList[0].Str() + "|" + S.TncComPort + "|" + S.TncMode + "|" + std::to_string(S.TncEnabled) + "|" +
           S.TncBaud + "|" + std::to_string(S.SatnavEnabled) + "|" + S.UnprotoPath + "|" + std::to_string(S.HfMode) +
           "|" + std::to_string(S.GpsEnabled) + "|" + S.NavComPort + "|" + S.NavBaud + "|" +
           std::to_string(S.WxStation) + "|" + std::to_string(S.RainGauge) + "|" + std::to_string(S.ZuluClock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestPlatform::Start(Dir());
    S = Station{};
    std::ofstream(Dir() + "/CFIG212.KVO", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    S.LastError = 0;
    ReadConfig();
    if (S.LastError != 0) return 0;
    // Values that the file holds in a form of its own (quotes, leading
    // blanks) come back in the form the station writes; after one save
    // they stay as they are.
    SaveConfig();
    S = Station{};
    ReadConfig();
    if (S.LastError != 0) std::abort();
    std::string once = Settings();
    SaveConfig();
    S = Station{};
    ReadConfig();
    if (S.LastError != 0 || Settings() != once) std::abort();
    return 0;
}
