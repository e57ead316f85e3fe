// A new user's station directory: the shipped maps and nothing else, so that
// the first start in it reads the map list and then asks the start-up
// questions, and every file the station writes lands beside them.
//
// Made for a given position (kvor --new-station DIR --at LAT,LON), the
// directory also gets a map list centred there, with the machine's offset
// from UTC, and a configuration of one line: the own station's record at
// that position.  The first start reads that line, finds the rest of the
// configuration missing and asks its questions as for a new station, but
// keeps the own position (StartupQueries), so the operator is not asked to
// place the station on the map.  The maps around the position are made by
// the map generator afterwards; its entries follow the shipped ones in the
// list, finest last.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "files/newstation.h"
#include "map/postext.h"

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

std::string ParseStationPosition(const std::string& text, double& lat, double& lonWest) {
    const std::string usage = "--at takes LAT,LON in decimal degrees, north and east positive (for example 51.5,-0.12)";
    size_t comma = text.find(',');
    if (comma == std::string::npos) return usage;
    auto number = [](const std::string& s, double& v) {
        std::string t = Trim(s);
        // Decimal degrees only: a sign, digits and a point, so that no
        // hexadecimal ("0x10"), exponent or "inf" is taken for a position.
        const size_t first = t.find_first_not_of("+-") == 1 ? 1 : 0;
        const std::string body = t.substr(first);
        if (body.empty() || body.find_first_not_of("0123456789.") != std::string::npos ||
            body.find('.') != body.rfind('.') || body.find_first_of("0123456789") == std::string::npos)
            return false;
        size_t used = 0;
        try {
            v = std::stod(t, &used);
        } catch (const std::exception&) {
            return false;
        }
        return used == t.size() && std::isfinite(v);
    };
    double la, lo;
    if (!number(text.substr(0, comma), la) || !number(text.substr(comma + 1), lo)) return usage;
    if (la < -90 || la > 90) return "the latitude of --at must lie within -90..90 (north positive)";
    if (lo < -180 || lo > 180) return "the longitude of --at must lie within -180..180 (east positive)";
    // The station counts longitude positive west: this is the one place
    // where the usual east-positive form is turned into it.
    lat = la;
    lonWest = lo == 0 ? 0 : -lo;
    return "";
}

double UtcOffsetHours(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // Whole hours as they are; half- and quarter-hour zones (India 5.5,
    // Nepal 5.75, Newfoundland -3.5) keep their fraction, since the station
    // reads the offset as a number of hours and adds it as such.
    return std::round(double(local.tm_gmtoff) / 900.0) / 4.0;
}

std::string NewStationMapList(const std::string& shipped, double lat, double lonWest, double range, double offset) {
    std::string out;
    out += NumStr(lat) + ", start-up latitude, degrees north\r\n";
    out += NumStr(lonWest) + ", start-up longitude, degrees west positive\r\n";
    out += NumStr(range) + ", start-up range in miles\r\n";
    out += NumStr(offset) + ", time offset in hours, added to Z time stamps (this machine's offset from UTC)\r\n";
    // The shipped list's map entries, from its fifth line on, as they are.
    std::istringstream in(shipped);
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n >= 5 && !Trim(line).empty()) out += line + "\r\n";
    }
    return out;
}

std::string OwnRecordAt(double lat, double lonWest, const std::string& timeGroup) {
    std::string latText, lonText;
    FormatPositionDigits(float(lat), float(lonWest), latText, lonText);
    // The own station as a fixed site with the house symbol; the call is
    // asked at the first start and replaces NOCALL.
    return Pad("NOCALL", 9) + " " + timeGroup + " @" + timeGroup + "/" + latText + "/" + lonText + "-";
}

std::string WriteStationPosition(const std::string& dir, const std::string& configFile, double lat, double lonWest,
                                 double range, double offset, std::time_t now) {
    auto read = [](const fs::path& p, std::string& text) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        text = ss.str();
        return bool(f);
    };
    auto write = [](const fs::path& p, const std::string& text) {
        fs::path tmp = p;
        tmp += ".new";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << text;
            if (!f.flush()) return false;
        }
        std::error_code ec;
        fs::rename(tmp, p, ec);
        return !ec;
    };
    fs::path list = fs::path(dir) / "MAPLIST.map";
    std::string shipped;
    if (!read(list, shipped)) return "cannot read " + list.string();
    if (!write(list, NewStationMapList(shipped, lat, lonWest, range, offset))) return "cannot write " + list.string();
    std::tm local{};
    localtime_r(&now, &local);
    char tg[16];
    std::snprintf(tg, sizeof tg, "%02d%02d%02d", local.tm_mday, local.tm_hour, local.tm_min);
    fs::path config = fs::path(dir) / configFile;
    if (!write(config, OwnRecordAt(lat, lonWest, tg) + "\r\n")) return "cannot write " + config.string();
    return "";
}
