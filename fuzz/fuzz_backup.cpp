// Backup files as they come from disk: loading any text must leave the
// tables either as they were or whole; what was loaded must hold every
// record on one line (no control character in it) and every number in its
// range; and it must save, one record a line, and load again to the same
// tables.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "core/station.h"
#include "files/backup.h"
#include "fuzz/fuzz_dir.h"
#include "lists/lists.h"
#include "platform/testplatform.h"

namespace {

const std::string& Dir() { return FuzzStationDir("backup"); }

std::string Tables() {
    std::string t = std::to_string(S.LatestCount) + "," + std::to_string(S.PositCount) + "," +
                    std::to_string(S.AllCount) + "," + std::to_string(S.HourSlot) + "\n";
    for (auto& r : S.LatestList) t += r.Str();
    for (auto& r : S.PositList) t += r.Str();
    for (auto& r : S.AllList) t += r.Str();
    for (auto& slot : S.HeardCount)
        for (int16_t n : slot) t += std::to_string(n) + ",";
    return t;
}

bool Near(float a, float b) { return a == b || std::fabs(a - b) <= 1e-6f * std::max(std::fabs(a), std::fabs(b)); }

bool OneLine(std::string_view rec) {
    for (char c : rec)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

// What a loaded situation must be.
void CheckLoaded() {
    if (S.LatestCount < 0 || S.LatestCount > S.MaxLatest || S.PositCount < 0 || S.PositCount > S.MaxPosits ||
        S.AllCount < 0 || S.AllCount > S.MaxAll || S.HourSlot < 0 || S.HourSlot > MaxHourSlot)
        std::abort();
    for (auto& r : S.LatestList) if (!OneLine(r.Str())) std::abort();
    for (auto& r : S.PositList) if (!OneLine(r.Str())) std::abort();
    for (auto& r : S.AllList) if (!OneLine(r.Str())) std::abort();
    for (auto& slot : S.HeardCount)
        for (int16_t n : slot)
            if (n < 0 || n > HeardCountMax) std::abort();
    if (!std::isfinite(S.CentreLat) || !std::isfinite(S.CentreLon) || !std::isfinite(S.Range) || !(S.Range > 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestPlatform::Start(Dir());
    S = Station{};
    std::ofstream(Dir() + "/F.BK", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string before = Tables();
    LoadSituationFile("F.BK");
    if (S.LastError != 0) {
        if (Tables() != before) std::abort();   // a bad file changed a table
        return 0;
    }
    CheckLoaded();
    ShowWhen();
    ShowPosits();
    std::string loaded = Tables();
    float lat = S.CentreLat, lon = S.CentreLon, range = S.Range;
    TestPlatform::Type("GG.BK\n");
    SaveSituationAs("F.BK");
    // One line for the counts, one for the view, one for each record; the
    // hourly counts end without a line end.
    std::ifstream saved(Dir() + "/GG.BK", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    size_t lines = 0;
    for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) lines++;
    if (lines != size_t(2 + S.LatestCount + S.PositCount + S.AllCount)) std::abort();
    if (text.find_first_of("\r\n", text.rfind("\r\n") + 2) != std::string::npos) std::abort();
    S = Station{};
    LoadSituationFile("GG.BK");
    if (S.LastError != 0 || Tables() != loaded) std::abort();
    if (!Near(S.CentreLat, lat) || !Near(S.CentreLon, lon) || !Near(S.Range, range)) std::abort();
    return 0;
}
