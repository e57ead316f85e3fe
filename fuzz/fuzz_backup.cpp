// Backup files as they come from disk: loading any text must leave the
// tables either as they were or whole, and what was loaded must save and
// load again to the same tables.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    ShowWhen();
    ShowPosits();
    std::string loaded = Tables();
    float lat = S.CentreLat, lon = S.CentreLon, range = S.Range;
    TestPlatform::Type("GG.BK\n");
    SaveSituationAs("F.BK");
    S = Station{};
    LoadSituationFile("GG.BK");
    if (S.LastError != 0 || Tables() != loaded) std::abort();
    if (!Near(S.CentreLat, lat) || !Near(S.CentreLon, lon) || !Near(S.Range, range)) std::abort();
    return 0;
}
