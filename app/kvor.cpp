// kvor: the station program.  Reads the command line, starts the platform
// and the station, and runs the main loop until the station ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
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

// Where the shipped maps are: KVOR_MAPS_DIR in the environment, else the
// maps directory of the sources this program was built from.
std::string MapsDir() {
    const char* env = std::getenv("KVOR_MAPS_DIR");
    if (env && *env) return env;
    return KVOR_MAPS_DIR;
}

// The own call of the station directory's configuration, or "": the
// simulated TNC remembers it, as a TNC that served this station before
// keeps its MYCALL.  Only a regular file is read, without blocking on it.
std::string ConfiguredCall(const std::string& dir, Edition edition) {
    const char* name = edition == Edition::Standard ? "CFIG212.KVO" : edition == Edition::YP ? "CFIG212.YP" : "CFIG212.TVN";
    int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    char buf[64];
    ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, buf, sizeof buf) : -1;
    ::close(fd);
    if (n <= 0) return "";
    std::string line(buf, size_t(n));
    line = line.substr(0, line.find_first_of("\r\n"));
    std::string call = line.substr(0, std::min<size_t>(9, line.size()));
    while (!call.empty() && call.back() == ' ') call.pop_back();
    return call;
}

// What --com1 and --com2 take, one kind a line: its form in the usage text,
// what it is, and how it becomes the endpoint the platform opens ("" and a
// reason when it cannot).  A kind of endpoint is added here and nowhere
// else.
struct EndpointKind {
    const char* form;
    const char* help;
    bool (*matches)(const std::string& ep);
    std::string (*start)(const std::string& ep, const std::string& call, std::string& why);
};

bool IsSim(const std::string& ep) { return ep == "sim" || ep.rfind("sim:", 0) == 0; }
bool IsTcp(const std::string& ep) { return ep.rfind("tcp:", 0) == 0; }
bool IsNone(const std::string& ep) { return ep == "none"; }
bool IsDevice(const std::string&) { return true; }

std::string StartSim(const std::string& ep, const std::string& call, std::string& why) {
    return StartSimEndpoint(ep, why, call);
}

// The platform's own kinds go to it as they are, once it finds nothing
// wrong with them (a regular file is no serial device).
std::string AsIs(const std::string& ep, const std::string&, std::string& why) {
    why = SerialEndpointProblem(ep);
    return why.empty() ? ep : "";
}

const EndpointKind kEndpointKinds[] = {
    {"DEVICE", "a serial device, such as /dev/ttyUSB0", IsDevice, AsIs},
    {"tcp:HOST:PORT", "a TNC reached over TCP", IsTcp, AsIs},
    {"sim[:SCENARIO]", "the simulated net, in this process", IsSim, StartSim},
    {"none", "nothing", IsNone, AsIs},
};

// The endpoint the platform is to open for what the command line gave.
std::string StartEndpoint(const std::string& ep, const std::string& call, std::string& why) {
    // The catch-all (a device path) is tried last.
    for (size_t i = 1; i <= std::size(kEndpointKinds); i++) {
        const EndpointKind& k = kEndpointKinds[i % std::size(kEndpointKinds)];
        if (k.matches(ep)) return k.start(ep, call, why);
    }
    why = "no endpoint: " + ep;
    return "";
}

void Usage(FILE* to) {
    std::fprintf(to,
        "usage: kvor [options]\n"
        "  --dir DIR          the station directory (default: the current one)\n"
        "  --com1 ENDPOINT    what COM1 stands for (default /dev/ttyS0)\n"
        "  --com2 ENDPOINT    what COM2 stands for (default /dev/ttyS1)\n"
        "                     ENDPOINT:\n");
    for (const EndpointKind& k : kEndpointKinds) std::fprintf(to, "                       %-15s %s\n", k.form, k.help);
    std::fprintf(to,
        "  --headless         show no window (also chosen when there is no display)\n"
        "  --edition E        standard (default), yp or teskar\n"
        "  --new-station DIR  make a new station directory DIR holding the shipped\n"
        "                     maps, then start kvor with --dir DIR\n"
        "  --timing           report the time to the first presented frame\n"
        "  --trace FILE       write a line to FILE for every monitor line handled (its\n"
        "                     time, kind, sender and LATEST entry), for timing the station\n"
        "  --help             this text\n");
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
    for (auto [ep, flag] : {std::pair{&opt.com1, "--com1"}, std::pair{&opt.com2, "--com2"}}) {
        std::string why;
        *ep = StartEndpoint(*ep, ConfiguredCall(opt.dir, edition), why);
        if (ep->empty()) {
            std::fprintf(stderr, "kvor: %s: %s\n", flag, why.c_str());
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
        // nothing to back up and no TNC to hand back).  A backup that could
        // not be saved ends the program with status 1.
        bool saved = !running || QuitQuietly();
        CloseDown();
        EndProgram(saved ? 0 : 1);
    }
}
