// kvor: the station program.  Reads the command line, starts the platform
// and the station, and runs the main loop until the station ends.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "core/station.h"
#include "core/trace.h"
#include "files/backup.h"
#include "files/newstation.h"
#include "platform/platform.h"
#include "sim/sim.h"
#include "top/top.h"

namespace {

void Usage(FILE* to) {
    std::fprintf(to,
        "usage: kvor [options]\n"
        "  --dir DIR          the station directory (default: the current one)\n"
        "  --com1 ENDPOINT    what COM1 stands for (default /dev/ttyS0)\n"
        "  --com2 ENDPOINT    what COM2 stands for (default /dev/ttyS1)\n"
        "                     ENDPOINT: a serial device path, tcp:HOST:PORT, none, or\n"
        "                     sim[:SCENARIO] for the simulated net\n"
        "  --headless         show no window (also chosen when there is no display)\n"
        "  --edition E        standard (default), yp or teskar\n"
        "  --new-station DIR  make a new station directory DIR holding the shipped\n"
        "                     maps, then start kvor with --dir DIR\n"
        "  --timing           report the time to the first presented frame and to the\n"
        "                     first frame that shows the map (or the first question)\n"
        "  --trace FILE       write a line to FILE for every monitor line handled (its\n"
        "                     time, kind, sender and LATEST entry), for timing the station\n"
        "  --help             this text\n");
}

// Where the shipped maps are: KVOR_MAPS_DIR in the environment, else the
// maps directory of the sources this program was built from.
std::string MapsDir() {
    const char* env = std::getenv("KVOR_MAPS_DIR");
    if (env && *env) return env;
    return KVOR_MAPS_DIR;
}

// The own call of the station directory's configuration, or "": the
// simulated TNC remembers it, as a TNC that served this station before
// keeps its MYCALL.
std::string ConfiguredCall(const std::string& dir, Edition edition) {
    const char* name = edition == Edition::Standard ? "CFIG212.KVO" : edition == Edition::YP ? "CFIG212.YP" : "CFIG212.TVN";
    std::ifstream f(dir + "/" + name);
    std::string line;
    if (!f || !std::getline(f, line)) return "";
    std::string call = line.substr(0, std::min<size_t>(9, line.size()));
    while (!call.empty() && (call.back() == ' ' || call.back() == '\r')) call.pop_back();
    return call;
}

}  // namespace

int main(int argc, char** argv) {
    PlatformOptions opt;
    Edition edition = Edition::Standard;
    std::string traceFile;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kvor: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--dir") opt.dir = value();
        else if (a == "--com1") opt.com1 = value();
        else if (a == "--com2") opt.com2 = value();
        else if (a == "--headless") opt.presenter = PresenterKind::Headless;
        else if (a == "--timing") opt.timing = true;
        else if (a == "--trace") traceFile = value();
        else if (a == "--new-station") {
            std::string dir = value();
            std::string err = MakeStationDir(dir, MapsDir());
            if (!err.empty()) {
                std::fprintf(stderr, "kvor: %s\n", err.c_str());
                return 1;
            }
            std::printf("kvor: made the station directory %s; start the station with: kvor --dir %s\n",
                        dir.c_str(), dir.c_str());
            return 0;
        }
        else if (a == "--edition") {
            std::string e = value();
            if (e == "standard") edition = Edition::Standard;
            else if (e == "yp") edition = Edition::YP;
            else if (e == "teskar") edition = Edition::Teskar;
            else {
                std::fprintf(stderr, "kvor: unknown edition %s (standard, yp or teskar)\n", e.c_str());
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kvor: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    struct stat st;
    if (stat(opt.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "kvor: the station directory %s does not exist\n", opt.dir.c_str());
        return 2;
    }
    if (!traceFile.empty()) {
        std::string why;
        if (!TraceOpen(traceFile, why)) {
            std::fprintf(stderr, "kvor: %s\n", why.c_str());
            return 2;
        }
    }
    for (std::string* ep : {&opt.com1, &opt.com2}) {
        if (*ep != "sim" && ep->rfind("sim:", 0) != 0) continue;
        std::string why;
        *ep = StartSimEndpoint(*ep, why, ConfiguredCall(opt.dir, edition));
        if (ep->empty()) {
            std::fprintf(stderr, "kvor: %s\n", why.c_str());
            return 2;
        }
    }
    std::string err = PlatformStart(opt);
    if (!err.empty()) {
        std::fprintf(stderr, "kvor: %s\n", err.c_str());
        return 1;
    }
    bool running = false;
    try {
        // The random delays differ from one station of a net to the next.
        S.Rng.seed(std::random_device{}());
        SelectEdition(edition);
        StartUp();
        running = true;
        MainLoop();
    } catch (const QuitRequest&) {
        // The window closed or a signal came: the quit path without its
        // questions, once the station is running (before that there is
        // nothing to back up and no TNC to hand back).
        if (running) QuitQuietly();
        CloseDown();
        EndProgram(0);
    }
}
