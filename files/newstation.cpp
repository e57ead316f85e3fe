// A new user's station directory: the shipped maps and nothing else, so that
// the first start in it reads the map list and then asks the start-up
// questions, and every file the station writes lands beside them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "files/newstation.h"

namespace fs = std::filesystem;

namespace {

bool HasMapList(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (UCase(e.path().filename().string()) == "MAPLIST.MAP" && e.is_regular_file(ec)) return true;
    return false;
}

}  // namespace

std::string ShippedMapsDir(const MapsPlaces& places) {
    if (!places.fromEnvironment.empty()) return places.fromEnvironment;
    std::error_code ec;
    const fs::path programDir = fs::path(places.program).parent_path();
    if (!places.program.empty() && !places.besideProgram.empty()) {
        const fs::path beside = (programDir / places.besideProgram).lexically_normal();
        if (HasMapList(beside)) return beside.string();
    }
    if (!places.program.empty() && !places.buildDir.empty() && fs::equivalent(programDir, places.buildDir, ec))
        return places.sourceMaps;
    return places.dataDir;
}

std::string MakeStationDir(const std::string& dir, const std::string& mapsDir) {
    std::error_code ec;
    if (!fs::is_directory(mapsDir, ec))
        return "the shipped maps are not at " + mapsDir + " (set KVOR_MAPS_DIR to a directory of maps, such as the maps directory of the kvor sources)";
    // The map list is what makes a station directory: without it the
    // station cannot start.
    std::vector<fs::path> files;
    bool mapList = false;
    for (const fs::directory_entry& e : fs::directory_iterator(mapsDir, ec)) {
        std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.' || !e.is_regular_file(ec)) continue;
        if (UCase(name) == "MAPLIST.MAP") mapList = true;
        files.push_back(e.path());
    }
    if (ec) return "cannot read " + mapsDir + ": " + ec.message();
    if (!mapList)
        return "there is no map list MAPLIST.map in " + mapsDir + " (set KVOR_MAPS_DIR to a directory of maps, such as the maps directory of the kvor sources)";
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) return dir + " exists and is not a directory";
        if (!fs::is_empty(dir, ec)) return dir + " already exists and is not empty; a new station needs a new directory";
    } else if (!fs::create_directories(dir, ec)) {
        return "cannot make " + dir + ": " + ec.message();
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        if (!fs::copy_file(f, fs::path(dir) / f.filename(), ec))
            return "cannot copy " + f.string() + " into " + dir + ": " + ec.message();
    }
    return "";
}
