// kvor-mapgen: makes the station's map files from the line databases and
// city data sets of the R packages maps and mapdata, for any area.
//
//   kvor-mapgen make NAME.map LAT LON HALFSIZE FINEST [options]
//   kvor-mapgen around LAT LON [options]
//   kvor-mapgen check MAPLIST.map
//   kvor-mapgen preview MAP.map OUT.png LAT LON RANGE
//
// See usage() below and docs/maps.md.
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/mapgen/mapbuild.h"
#include "tools/mapgen/mapread.h"
#include "tools/mapgen/mapset.h"
#include "tools/mapgen/preview.h"

using namespace mapgen;

namespace {

// Makes map files from geographic data sets and examines finished ones, with one function for each
// command. Make and Around turn their arguments into MapRequests, have SplitRequest cut these into
// parts, and hand the parts to WriteMaps, which builds and writes the maps and extends the map
// list. Check and Preview work the other way, parsing files that exist already. Errors thrown as
// MapgenError end up in main, which prints them and returns 1, while wrong usage returns 2. Map
// list entries and Check's table go to stdout, notes and warnings to stderr.
void Usage(FILE* to = stderr) {
    std::fputs(
        "Usage:\n"
        "  kvor-mapgen make NAME.map LAT LON HALFSIZE FINEST [options]\n"
        "      Makes a map of the area around LAT, LON (degrees; longitude positive\n"
        "      WEST, as the station counts it) reaching HALFSIZE minutes of arc each\n"
        "      way (the span of its map list entry), drawn for ranges down to FINEST\n"
        "      miles.  An area that does not fit the 16-bit coordinates of a map file\n"
        "      becomes several files NAME1.map, NAME2.map, ...  Prints the map list\n"
        "      entries to add.\n"
        "      --title TEXT     the map's title line\n"
        "      --dir DIR        where the map files go (default: the current directory)\n"
        "      --list FILE      also append the entries to this map list\n"
        "      --data DIR       R's site library holding maps/ and mapdata/\n"
        "                       (default $KVOR_MAPDATA or /usr/lib/R/site-library)\n"
        "      --gshhg DIR      GSHHG's binned files (default $KVOR_GSHHG or\n"
        "                       /usr/share/gmt-gshhg); --no-gshhg: the R data only\n"
        "      --scale N        map units per degree (default: from FINEST)\n"
        "      --tolerance DEG  line simplification in degrees (default FINEST / 10000)\n"
        "      --speck N        leave out islands and lakes less than N tolerances\n"
        "                       across (default 2)\n"
        "      --labels N       at most N place labels (default 200)\n"
        "      --no-labels, --no-rivers, --counties, --no-counties\n"
        "  kvor-mapgen around LAT LON [--name BASE] [--dir DIR] [--list FILE] [--data DIR]\n"
        "                     [--gshhg DIR | --no-gshhg]\n"
        "      Makes the set of maps for ranges 1024 down to 2 miles around LAT, LON\n"
        "      (longitude positive WEST): BASE1024.map, BASE256.map, BASE64.map,\n"
        "      BASE16.map and BASE4.map (BASE default HOME), each named for the\n"
        "      largest range it is made for, and prints their map list entries.\n"
        "  kvor-mapgen check MAPLIST.map\n"
        "      For the start-up centre and the centre of every entry, shows which map\n"
        "      the station chooses at each range from 8192 down to 0.125 miles and\n"
        "      whether its lines show there.\n"
        "  kvor-mapgen preview MAP.map OUT.png LAT LON RANGE\n"
        "      Draws the map as the station would at that view, as a PNG.\n",
        to);
}

// The whole text must be a finite number: "39.5" passes, while "", "12x" and the "inf" and "nan"
// that strtod accepts are refused. v is overwritten even on failure, so a caller may use it only
// after a true result.
bool ParseNumber(const char* s, double& v) {
    char* end = nullptr;
    v = std::strtod(s, &end);
    return end != s && *end == '\0' && std::isfinite(v);
}

// With append the text is added to the file in place. Otherwise it goes to PATH.part first and a
// rename puts it over the old file in one step, so a reader finds either the old map or the whole
// new one. On failure the .part file is removed and MapgenError thrown.
void WriteFileAtomically(const std::string& path, const std::string& text, bool append) {
    if (append) {
        std::ofstream f(path, std::ios::binary | std::ios::app);
        f << text;
        if (!f.flush()) throw MapgenError("cannot write " + path);
        return;
    }
    std::string tmp = path + ".part";
    {
        // The inner block closes the stream before the rename below. The flush comes before the
        // test because a full disk may show only when the buffer is written out.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.flush()) {
            std::remove(tmp.c_str());
            throw MapgenError("cannot write " + path);
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw MapgenError("cannot write " + path);
    }
}

// A map file name the station can open: a plain name in its directory.
bool PlainName(const std::string& name) {
    // The test for an empty name also guards name[0] at the end.
    if (name.empty() || name.size() > 64) return false;
    // A slash is not among the allowed characters, so the name cannot lead out of the directory it
    // is joined to.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    // Refuses ".", ".." and hidden files.
    return name[0] != '.';
}

// Makes the maps of the requests (each already a part that fits 16 bits),
// writes them into dir and appends their entries to the list when one is
// given.  The list is read first, so that a list that cannot be read stops
// the command before any file is written.
int WriteMaps(Dataset& data, const std::vector<MapRequest>& parts, const std::string& dir, const std::string& list) {
    // Without the R data nothing can be made, so the command stops here; missing GSHHG data below
    // brings only a warning.
    if (!data.Present())
        throw MapgenError("the map data is not in " + data.Root() +
                          ": install the Debian packages r-cran-maps and r-cran-mapdata, or give --data DIR");
    if (!data.Gshhg())
        std::fprintf(stderr, "kvor-mapgen: GSHHG is not installed (the Debian package gmt-gshhg-high): "
                             "the maps take the R packages' data only\n");
    std::string oldList;
    if (!list.empty()) oldList = ReadText(list);
    std::string entries;
    // Each part is on disk before the next one is built, and the list is extended only after the
    // loop. If a later part fails, the earlier map files stay but the list is unchanged, so it
    // gains no entry for a map that was not written.
    for (const MapRequest& part : parts) {
        MapFile map = MakeMap(data, part);
        std::string text = FormatMapFile(map);
        std::string path = dir + "/" + part.File;
        WriteFileAtomically(path, text, false);
        std::fprintf(stderr, "%s: %zu records (%zu points), %zu labels, %zu bytes, scale %s, tolerance %s deg; %s\n",
                     path.c_str(), map.Records.size(), map.Points(), map.Labels.size(), text.size(),
                     Decimal(map.Plan.Scale).c_str(), Decimal(map.Plan.Tolerance).c_str(), map.Sources.c_str());
        if (map.Records.size() > 50000)
            std::fprintf(stderr, "kvor-mapgen: %s is large for a quick redraw; a larger FINEST or a smaller area "
                                 "makes it smaller\n", part.File.c_str());
        std::printf("%s\n", MapListEntry(part).c_str());
        // The list file gets CR LF line ends, stdout a plain newline.
        entries += MapListEntry(part) + "\r\n";
    }
    if (!list.empty()) {
        MapListFile existing = ParseMapList(oldList);
        // Counts the list as it will be after the append: 66 old entries and 2 new parts make 68
        // and bring the warning. The entries are added all the same.
        if (existing.Entries.size() + parts.size() > 67)
            std::fprintf(stderr, "kvor-mapgen: %s then holds %zu entries; the station warns from 68 and reads 70\n",
                         list.c_str(), existing.Entries.size() + parts.size());
        // If the old list does not end with a newline, CR LF goes in first; otherwise the first
        // new entry would run on from the last old line.
        WriteFileAtomically(list, (oldList.empty() || oldList.back() == '\n' ? "" : "\r\n") + entries, true);
    }
    return 0;
}

// The five positional arguments are argv[2] to argv[6] and are checked before any option is looked
// at. Mistakes in them return 2 here, while a bad option throws MapgenError and so gives 1.
int Make(int argc, char** argv) {
    if (argc < 7) {
        Usage();
        return 2;
    }
    MapRequest req;
    req.File = argv[2];
    if (!PlainName(req.File)) {
        std::fprintf(stderr, "kvor-mapgen: %s: a map file name is a plain name (letters, digits, . _ -)\n", argv[2]);
        return 2;
    }
    if (!ParseNumber(argv[3], req.Lat) || !ParseNumber(argv[4], req.Lon) || !ParseNumber(argv[5], req.HalfSize) ||
        !ParseNumber(argv[6], req.Finest)) {
        std::fputs("kvor-mapgen: LAT, LON, HALFSIZE and FINEST must be numbers\n", stderr);
        return 2;
    }
    // Set before the options are read, so that --title can replace it.
    req.Title = req.File;
    std::string dir = ".", list, root = Dataset::DefaultRoot(), gshhg = GshhgData::DefaultDir();
    for (int i = 7; i < argc; i++) {
        std::string a = argv[i];
        // Parses the next argument into the caller's variable and steps i past it only when it was
        // a number.
        auto value = [&](double& v) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], v)) throw MapgenError(a + " needs a number");
            i++;
        };
        auto text = [&]() -> std::string {
            if (i + 1 >= argc) throw MapgenError(a + " needs a value");
            return argv[++i];
        };
        // Holds the number for --labels until it is turned into a size_t. Negative values are
        // raised to 0 first, because converting a negative double to an unsigned type is
        // undefined: -5 gives 0 labels, 12.7 gives 12.
        double v;
        // Options are taken in order and the last one wins: --no-gshhg followed by --gshhg DIR
        // uses DIR.
        if (a == "--title") req.Title = text();
        else if (a == "--dir") dir = text();
        else if (a == "--list") list = text();
        else if (a == "--data") root = text();
        else if (a == "--gshhg") gshhg = text();
        else if (a == "--no-gshhg") gshhg.clear();
        else if (a == "--scale") value(req.Scale);
        else if (a == "--tolerance") value(req.Tolerance);
        else if (a == "--speck") value(req.Speck);
        else if (a == "--labels") { value(v); req.MaxLabels = size_t(std::max(0.0, v)); }
        else if (a == "--no-labels") req.Labels = false;
        else if (a == "--no-rivers") req.Rivers = false;
        else if (a == "--counties") req.Counties = 1;
        else if (a == "--no-counties") req.Counties = 0;
        else throw MapgenError("unknown option " + a);
    }
    // The title is a single line of the map file, so a line break inside it would split it in two.
    for (char& c : req.Title)
        if (c == '\r' || c == '\n') c = ' ';
    Dataset data(root);
    data.UseGshhg(gshhg);
    return WriteMaps(data, SplitRequest(req), dir, list);
}

int Around(int argc, char** argv) {
    double lat, lon;
    // The count is tested first, so argv[2] and argv[3] exist when they are parsed, and lat and
    // lon hold numbers once this test is passed.
    if (argc < 4 || !ParseNumber(argv[2], lat) || !ParseNumber(argv[3], lon)) {
        Usage();
        return 2;
    }
    std::string base = "HOME", dir = ".", list, root = Dataset::DefaultRoot(), gshhg = GshhgData::DefaultDir();
    for (int i = 4; i < argc; i++) {
        std::string a = argv[i];
        auto text = [&]() -> std::string {
            if (i + 1 >= argc) throw MapgenError(a + " needs a value");
            return argv[++i];
        };
        if (a == "--name") base = text();
        else if (a == "--dir") dir = text();
        else if (a == "--list") list = text();
        else if (a == "--data") root = text();
        else if (a == "--gshhg") gshhg = text();
        else if (a == "--no-gshhg") gshhg.clear();
        else throw MapgenError("unknown option " + a);
    }
    // base is only the front part of the file names, so it is tested with a number and ending
    // added. "../x" fails for its slash, and a leading dot fails too.
    if (!PlainName(base + "1.map")) throw MapgenError(base + ": a map name is a plain name (letters, digits, . _ -)");
    std::vector<MapRequest> parts;
    for (const MapRequest& r : MapSetAround(lat, lon, base)) {
        PlanMap(r);   // a position off the earth stops here, before any file is written
        for (const MapRequest& p : SplitRequest(r)) parts.push_back(p);
    }
    Dataset data(root);
    data.UseGshhg(gshhg);
    // All parts of all the maps go in one call, so the list is read and extended once and the
    // warning about its length counts them together.
    return WriteMaps(data, parts, dir, list);
}

// Loads the scale of every listed map, then goes through the ranges at each place and asks
// ChooseEntry which map would be shown. The result is 1 when a view from 8 miles up has no lines,
// so a script can test it.
int Check(int argc, char** argv) {
    if (argc != 3) {
        Usage();
        return 2;
    }
    std::string listPath = argv[2];
    // The maps are looked for beside the list: "maps/MAPLIST.map" gives "maps". For "/MAPLIST.map"
    // dir is empty, and the slash added below still makes a path in the root directory.
    std::string dir = listPath.find('/') == std::string::npos ? "." : listPath.substr(0, listPath.rfind('/'));
    MapListFile list = ParseMapList(ReadText(listPath));
    // scales[i] belongs to list.Entries[i], so each entry must add exactly one value, in order.
    std::vector<double> scales;
    for (const MapRequest& e : list.Entries) {
        try {
            scales.push_back(ParseMapFile(ReadText(dir + "/" + e.File)).Scale);
        } catch (const MapgenError& err) {
            std::fprintf(stderr, "%s: %s\n", e.File.c_str(), err.what());
            // A map that cannot be read keeps its place with 0, which counts as showing no lines
            // below, and the check goes on.
            scales.push_back(0);
        }
    }
    struct Place { std::string name; double lat, lon; };
    std::vector<Place> places{{"start-up view", list.Lat, list.Lon}};
    for (const MapRequest& e : list.Entries) places.push_back({e.File, e.Lat, e.Lon});
    int gaps = 0;
    for (const Place& p : places) {
        std::printf("%s at %s %s:\n", p.name.c_str(), Decimal(p.lat, 4).c_str(), Decimal(p.lon, 4).c_str());
        // Halving powers of two is exact in a double, so the loop meets 0.125 itself and makes 17
        // steps.
        for (double range = 8192; range >= 0.125; range /= 2) {
            size_t i = ChooseEntry(list, p.lat, p.lon, range);
            if (list.Entries.empty()) break;
            // The test for a positive scale comes first and keeps the division from 0. With a
            // scale of 40, 160 / 40 is 4: range 8 shows lines, range 4 does not, as the comparison
            // is strict.
            bool lines = scales[i] > 0 && 160 / scales[i] < range;
            // Closer ranges are still printed as "no lines" but do not count. Each pair of place
            // and range counts once, so two places without lines at 16 and 8 miles make 4.
            if (!lines && range >= 8) gaps++;
            std::printf("  %8s  %-16s %s\n", Decimal(range).c_str(), list.Entries[i].File.c_str(),
                        lines ? "lines" : "no lines");
        }
    }
    if (gaps) std::printf("%d views from 8192 down to 8 miles show no lines\n", gaps);
    return gaps ? 1 : 0;
}

int Preview(int argc, char** argv) {
    double lat, lon, range;
    if (argc != 7 || !ParseNumber(argv[4], lat) || !ParseNumber(argv[5], lon) || !ParseNumber(argv[6], range) ||
        !(range > 0)) {
        Usage();
        return 2;
    }
    // A map that cannot be read or parsed throws here, before the PNG is touched.
    LoadedMap map = ParseMapFile(ReadText(argv[2]));
    std::string name = argv[2];
    // The caption shows the name without its directories: "maps/HOME64.map" becomes "HOME64.map".
    if (name.rfind('/') != std::string::npos) name = name.substr(name.rfind('/') + 1);
    long segments = DrawPreview(map, lat, lon, range, " " + name + "  " + map.Title);
    // WritePreview is given only a path, so it depends on the picture DrawPreview has just left
    // behind; the two calls must stay in this order.
    WritePreview(argv[3]);
    std::fprintf(stderr, "%s: %ld segments drawn\n", argv[3], segments);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h") {
        Usage(stdout);
        return 0;
    }
    // Each command checks its own argument count and returns the exit status from inside the try
    // block. Only an unknown command gets past it, to the usage text and status 2.
    try {
        if (cmd == "make") return Make(argc, argv);
        if (cmd == "around") return Around(argc, argv);
        if (cmd == "check") return Check(argc, argv);
        if (cmd == "preview") return Preview(argc, argv);
    } catch (const MapgenError& e) {
        std::fprintf(stderr, "kvor-mapgen: %s\n", e.what());
        return 1;
    }
    Usage();
    return 2;
}
