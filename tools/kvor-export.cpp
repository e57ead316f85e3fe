// kvor-export: the station's track histories (TK*.HST) and backups (*.BK)
// as GPX 1.1 or KML 2.2, for map programs, GPS receivers and gpsbabel.
//
//   kvor-export gpx|kml [options] FILE...
//
// A track history becomes one track per station, a backup one waypoint per
// station and object.  How the times are worked out: tools/export/export.h.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"
#include "tools/export/export.h"

using namespace kvorexport;

namespace {

// Turns the named files into one GPX or KML document. main settles the format and the options
// first, then takes the files in turn: the ending of the name decides whether AddTrackHistory or
// AddBackup gets the text, together with a TimeContext drawn from the file's directory, the
// options and its modification time. Both add to the same Collection, which is formatted only
// after the last file, so an error in any file ends the run before a document is written. The exit
// status is 2 for a missing or unknown format and 1 for later errors.
void Usage(FILE* to) {
    std::fputs(
        "Usage: kvor-export gpx|kml [options] FILE...\n"
        "  Writes the track history files (TK*.HST: one track per station) and the\n"
        "  backups (*.BK: a waypoint for each station and object) given as GPX 1.1\n"
        "  or KML 2.2 on standard output.\n"
        "  -o FILE         write to FILE instead\n"
        "  --offset HOURS  local time is UTC + HOURS (default: line 4 of MAPLIST.map\n"
        "                  in the file's directory)\n"
        "  --zulu          the station's PC clock ran on UTC (default: line 21 of its\n"
        "                  configuration)\n"
        "  --date Y-M-D    the local date the files were written on (default: from\n"
        "                  their names and modification times)\n"
        "  --title TEXT    the document's name\n"
        "  Times: a record's own time stamp (z: UTC, @: local time) or else the time\n"
        "  the station heard it (local time); the month and year are the latest at\n"
        "  which that day and time lie before the file was written.\n",
        to);
}

// Reads in binary, so line ends reach the parsers as they stand in the file. An empty file gives
// an empty string; one that cannot be opened throws.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// "TK1.HST" gives ".", "/TK1.HST" gives "/" and "a/b/TK1.HST" gives "a/b".
std::string DirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Only s goes through UCase, so tail must be given in capitals: "tk1.hst" then matches ".HST". The
// size test comes first because the subtraction would wrap for a shorter s.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && UCase(s.substr(s.size() - tail.size())) == tail;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string format = argv[1];
    if (format != "gpx" && format != "kml") {
        Usage(stderr);
        return 2;
    }
    try {
        std::string out, date, title = "kvor";
        // haveOffset is kept apart from the number because 0 is a valid offset: --offset 0 must
        // still override the map list.
        bool haveOffset = false, zulu = false;
        double offset = 0;
        std::vector<std::string> files;
        for (int i = 2; i < argc; i++) {
            std::string a = argv[i];
            // Steps i onto the value, so that the loop does not take it for an option or a file. A
            // leading minus sign is accepted, as --offset -5 needs.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
                return argv[++i];
            };
            if (a == "-o") out = value();
            else if (a == "--date") date = value();
            else if (a == "--title") title = value();
            else if (a == "--zulu") zulu = true;
            else if (a == "--offset") {
                std::string v = value();
                char* end = nullptr;
                offset = std::strtod(v.c_str(), &end);
                // The whole text must be a number: "" and "5x" are refused, "5.5" passes.
                if (end == v.c_str() || *end || offset < -14 || offset > 14)
                    throw std::runtime_error("--offset takes hours from -14 to 14, not " + v);
                haveOffset = true;
            } else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option " + a);
            else files.push_back(a);
        }
        if (files.empty()) throw std::runtime_error("no files given");
        Collection c;
        for (const std::string& f : files) {
            bool track = EndsWith(f, ".HST"), backup = EndsWith(f, ".BK");
            if (!track && !backup) throw std::runtime_error(f + ": neither a track history (.HST) nor a backup (.BK)");
            std::string text = Slurp(f);
            bool found = false;
            // The station's own settings come first and the options then override them.
            // WrittenTime is given ctx, so both have to be settled before it is called.
            TimeContext ctx = StationTimes(DirOf(f), found);
            if (haveOffset) ctx.OffsetHours = offset;
            else if (!found)
                std::fprintf(stderr, "kvor-export: %s: no MAPLIST.map beside it; local times taken as UTC "
                                     "(give --offset)\n", f.c_str());
            if (zulu) ctx.ZuluClock = true;
            struct stat st;
            if (stat(f.c_str(), &st) != 0) throw std::runtime_error("cannot read " + f);
            ctx.WrittenUtc = WrittenTime(f, int64_t(st.st_mtime), ctx, date);
            if (track) AddTrackHistory(text, ctx, c);
            else AddBackup(text, ctx, c);
        }
        if (c.Skipped)
            std::fprintf(stderr, "kvor-export: %d records without a position left out\n", c.Skipped);
        std::string doc = format == "gpx" ? Gpx(c, title) : Kml(c, title);
        if (out.empty()) {
            // The warnings go to stderr, so stdout carries the document alone. fflush brings a
            // failed write, such as a full disk, to light in the exit status.
            std::fwrite(doc.data(), 1, doc.size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        // The document is written beside its target and then renamed over it, so an existing file
        // is replaced in one step. The inner block closes the stream before the rename.
        std::string tmp = out + ".part";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f << doc;
            if (!f.flush()) throw std::runtime_error("cannot write " + out);
        }
        if (std::rename(tmp.c_str(), out.c_str()) != 0) {
            std::remove(tmp.c_str());
            throw std::runtime_error("cannot write " + out);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvor-export: %s\n", e.what());
        return 1;
    }
}
