// Configuration files as they come from disk: any text is read without
// harm; a file refused is refused whole (no setting changed); what was read
// holds every value on one line (no control character) and every number in
// its range; and it saves and reads back the same.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/station.h"
#include "core/text.h"
#include "fuzz/fuzz_dir.h"
#include "platform/platform.h"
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

std::string Numbers() {
    return std::to_string(S.CentreLat) + "|" + std::to_string(S.CentreLon) + "|" + std::to_string(S.Range) + "|" +
           std::to_string(S.NavRefresh);
}

bool OneLine(std::string_view v) {
    for (char c : v)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

bool Baud(const std::string& b) {
    double v;
    return NumberIn(b, NumberForm::ExponentE, 50, 115200, &v) && v == std::floor(v);
}

void CheckRead() {
    for (const std::string& v : {S.PositList[0].Str(), S.TncComPort, S.TncMode, S.TncBaud, S.UnprotoPath,
                                 S.NavComPort, S.NavBaud})
        if (!OneLine(v)) std::abort();
    if (!std::isfinite(S.CentreLat) || !std::isfinite(S.CentreLon) || !(S.Range > 0) || !std::isfinite(S.Range))
        std::abort();
    if (!(S.NavRefresh >= 0 && S.NavRefresh <= 86400)) std::abort();
    if (!Baud(S.TncBaud) || !Baud(S.NavBaud)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestPlatform::Start(Dir());
    S = Station{};
    std::ofstream(Dir() + "/CFIG212.KVO", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const std::string before = Settings() + Numbers();
    S.LastError = 0;
    ReadConfig();
    if (S.LastError == ErrBadFileNumber && Settings() + Numbers() != before) std::abort();   // refused whole
    if (S.LastError == 0 || S.LastError == ErrInputPastEnd) CheckRead();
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
