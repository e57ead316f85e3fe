// kvor: the station program.  Reads the command line, starts the platform
// and the station, and runs the main loop until the station ends.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/station.h"
#include "core/tables.h"
#include "core/trace.h"
#include "core/version.h"
#include "files/newstation.h"
#include "platform/platform.h"
#include "sim/sim.h"
#include "tnc/endpoint.h"
#include "top/top.h"

extern char** environ;

namespace {

// Where the shipped maps are (see ShippedMapsDir): the places this build
// knows of, and the program's own path.
std::string MapsDir() {
    MapsPlaces places;
    const char* env = std::getenv("KVOR_MAPS_DIR");
    if (env) places.fromEnvironment = env;
    std::error_code ec;
    places.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    places.besideProgram = KVOR_MAPS_FROM_BIN;
    places.buildDir = KVOR_BUILD_DIR;
    places.sourceMaps = KVOR_SOURCE_MAPS;
    places.dataDir = KVOR_DATA_MAPS;
    return ShippedMapsDir(places);
}

// The configuration file of the edition.
const char* ConfigFileName(Edition edition) {
    return edition == Edition::Standard ? "CFIG212.KVO" : edition == Edition::YP ? "CFIG212.YP" : "CFIG212.TVN";
}

// The range a new station's map list starts at: its own surroundings.
constexpr double kNewStationRange = 32;

// The own call of the station directory's configuration, or "": the
// simulated TNC remembers it, as a TNC that served this station before
// keeps its MYCALL.
std::string ConfiguredCall(const std::string& dir, Edition edition) {
    int fd = ::open((dir + "/" + ConfigFileName(edition)).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
// reason when it cannot).  The kinds of the platform and the simulated net
// are added here; those of the station's own TNC come from its table
// (tnc/endpoint.h).  The platform's own kinds (a device, tcp:, gpsd, none)
// go to it as they are, once it finds nothing wrong with them.
struct EndpointKind {
    std::string_view form;
    std::string_view help;
    bool (*matches)(const std::string& ep);
    std::string (*start)(const std::string& ep, const std::string& call, std::string& why);
};

bool IsTcp(const std::string& ep) { return ep.rfind("tcp:", 0) == 0; }
bool IsGpsd(const std::string& ep) { return ep.rfind("gpsd", 0) == 0; }
bool IsNone(const std::string& ep) { return ep == "none"; }
bool IsDevice(const std::string&) { return true; }

std::string StartSim(const std::string& ep, const std::string& call, std::string& why) {
    return StartSimEndpoint(ep, why, call);
}

std::string AsIs(const std::string& ep, const std::string&, std::string& why) {
    why = SerialEndpointProblem(ep);
    return why.empty() ? ep : "";
}

// The options of the station's own TNC behind kiss:, kiss-tcp: and feed:,
// from the command line and the environment.
TncEndpointOptions gTncOptions;

std::string StartTnc(const std::string& ep, const std::string&, std::string& why) {
    return StartTncEndpoint(ep, gTncOptions, why);
}
bool IsTnc(const std::string& ep) { return IsTncEndpoint(ep); }

// The kinds in the order --help lists them; the first, the catch-all, is
// tried last.
const std::vector<EndpointKind>& EndpointKinds() {
    static const std::vector<EndpointKind> kinds = [] {
        std::vector<EndpointKind> k = {
            {"DEVICE", "a serial device, such as /dev/ttyUSB0", IsDevice, AsIs},
            {"tcp:HOST:PORT", "a TNC reached over TCP", IsTcp, AsIs},
            {"sim[:SCENARIO]", "the simulated net, in this process", IsSimEndpoint, StartSim},
            {"sim-gps[:FILE]", "a simulated GPS, for the navigation port", IsSimEndpoint, StartSim},
            {"sim-wx[:FILE]", "a simulated weather station, for the navigation port", IsSimEndpoint, StartSim},
        };
        for (const TncEndpointKind& t : TncEndpointKinds()) k.push_back({t.form, t.help, IsTnc, StartTnc});
        k.push_back({"gpsd[:HOST[:PORT]]", "the NMEA of gpsd (default localhost:2947)", IsGpsd, AsIs});
        k.push_back({"none", "nothing", IsNone, AsIs});
        return k;
    }();
    return kinds;
}

// The endpoint the platform is to open for what the command line gave.
std::string StartEndpoint(const std::string& ep, const std::string& call, std::string& why) {
    const std::vector<EndpointKind>& kinds = EndpointKinds();
    for (size_t i = 1; i <= kinds.size(); i++) {
        const EndpointKind& k = kinds[i % kinds.size()];
        if (k.matches(ep)) return k.start(ep, call, why);
    }
    why = "no endpoint: " + ep;
    return "";
}

// The map generator: kvor-mapgen beside this program (as the build and an
// installation put them), else the one on PATH.
std::string MapgenProgram() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) {
        std::string self(buf.data(), size_t(n));
        std::string beside = self.substr(0, self.rfind('/') + 1) + "kvor-mapgen";
        if (access(beside.c_str(), X_OK) == 0) return beside;
    }
    return "kvor-mapgen";
}

// Runs kvor-mapgen with these arguments, without a shell, its report on
// our standard error; true when it made every map.
bool RunMapgen(const std::vector<std::string>& args) {
    std::string program = MapgenProgram();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The map list entries it prints are in the list already.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::fprintf(stderr, "kvor: cannot run %s: %s (it is built beside kvor: ninja -C build kvor-mapgen)\n",
                     program.c_str(), std::strerror(err));
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// kvor --new-station DIR [--at LAT,LON]: 0 when the directory is ready.
int NewStation(const std::string& dir, bool atGiven, const std::string& at, Edition edition) {
    double lat = 0, lonWest = 0;
    // An --at given is read, an empty one too: it is refused, not ignored.
    if (atGiven) {
        std::string why = ParseStationPosition(at, lat, lonWest);
        if (!why.empty()) {
            std::fprintf(stderr, "kvor: %s\n", why.c_str());
            return 2;
        }
    }
    std::string err = MakeStationDir(dir, MapsDir());
    if (!err.empty()) {
        std::fprintf(stderr, "kvor: %s\n", err.c_str());
        return 1;
    }
    if (atGiven) {
        std::time_t now = std::time(nullptr);
        err = WriteStationPosition(dir, ConfigFileName(edition), lat, lonWest, kNewStationRange, UtcOffsetHours(now), now);
        if (!err.empty()) {
            std::fprintf(stderr, "kvor: %s\n", err.c_str());
            return 1;
        }
        char la[32], lo[32];
        std::snprintf(la, sizeof la, "%.6f", lat);
        std::snprintf(lo, sizeof lo, "%.6f", lonWest);
        std::fprintf(stderr, "kvor: making the maps around %s with kvor-mapgen...\n", at.c_str());
        if (!RunMapgen({"around", la, lo, "--dir", dir, "--list", dir + "/MAPLIST.map"})) {
            std::fprintf(stderr,
                         "kvor: the maps around %s were not made; the station directory %s holds the shipped maps "
                         "and is centred there.  Install r-cran-maps, r-cran-mapdata and gmt-gshhg-high, then run: "
                         "kvor-mapgen around %s %s --dir %s --list %s/MAPLIST.map\n",
                         at.c_str(), dir.c_str(), la, lo, dir.c_str(), dir.c_str());
            return 1;
        }
    }
    std::printf("kvor: made the station directory %s; start the station with: kvor --dir %s\n", dir.c_str(),
                dir.c_str());
    return 0;
}

// The feed's passcode: from the file an option names, else from the
// environment, which is then cleared so that no program started from here
// inherits it.  "" when there is none; false when the file cannot be read
// (why says so).  passcode is its one copy: the bytes read from the file
// are wiped, and the environment's are blanked where they stand.
bool FeedPasscode(const std::string& file, std::string& passcode, std::string& why) {
    WipeText(passcode);
    // The first line, without the blanks around it, copied once.
    auto take = [&](const char* p, size_t n) {
        size_t end = 0;
        while (end < n && p[end] != '\r' && p[end] != '\n') end++;
        size_t start = 0;
        while (start < end && std::isspace(static_cast<unsigned char>(p[start]))) start++;
        while (end > start && std::isspace(static_cast<unsigned char>(p[end - 1]))) end--;
        passcode.assign(p + start, end - start);
    };
    if (!file.empty()) {
        // Only a regular file: a FIFO or a device under the name would hold
        // the start up.
        int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            why = "cannot be read";
            return false;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            why = "is not a regular file";
            return false;
        }
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        ::close(fd);
        if (n >= 0) take(buf, size_t(n));
        WipeMemory(buf, sizeof buf);
        if (n < 0) {
            why = "cannot be read";
            return false;
        }
    } else if (char* env = std::getenv("KVOR_FEED_PASSCODE")) {
        take(env, std::strlen(env));
        // Blanked where it stands too, so that the process's environment
        // as the system shows it no longer holds it.
        for (char* c = env; *c; c++) *c = ' ';
    }
    unsetenv("KVOR_FEED_PASSCODE");
    return true;
}

void Usage(FILE* to) {
    std::fprintf(to,
        "usage: kvor [options]\n"
        "  --dir DIR          the station directory (default: the current one)\n"
        "  --com1 ENDPOINT    what COM1 stands for (default /dev/ttyS0)\n"
        "  --com2 ENDPOINT    what COM2 stands for (default /dev/ttyS1)\n"
        "                     ENDPOINT:\n");
    for (const EndpointKind& k : EndpointKinds())
        std::fprintf(to, "                     %-18.*s %.*s\n", int(k.form.size()), k.form.data(), int(k.help.size()),
                     k.help.data());
    std::fprintf(to,
        "  --feed HOST[:PORT] a gateway: the internet feed at HOST (port 14580 by\n"
        "                     default) beside the radio on COM1; packets heard on\n"
        "                     the radio go to the feed, messages from the feed to\n"
        "                     stations heard on the radio go out on it (alt-G shows\n"
        "                     the counts); \"sim\" for the simulated feed of the\n"
        "                     gateway's scenario, which --com1 sim then plays too\n"
        "  --feed-passcode-file FILE\n"
        "                     the feed's passcode, on the first line of FILE (or in\n"
        "                     KVOR_FEED_PASSCODE); without one the feed only listens\n"
        "  --feed-filter F    the feed's filter (default: r/LAT/LON/KM, the map's range\n"
        "                     around its centre)\n"
        "  --headless         show no window (also chosen when there is no display)\n"
        "  --edition E        standard (default), yp or teskar\n"
        "  --tables N         room for N stations (80 to 50000) in the LATEST and\n"
        "                     POSITS lists instead of 80 and 60, for a wide feed; for\n"
        "                     this run, before the configuration's TABLES= (alt-C S\n"
        "                     saves the size in force)\n"
        "  --new-station DIR  make a new station directory DIR holding the shipped\n"
        "                     maps, and stop; then start the station with --dir DIR:\n"
        "                     its first start asks its questions and sets it for\n"
        "                     today's net (today's forms, every destination, the path\n"
        "                     WIDE1-1,WIDE2-1, the TNC no digipeater)\n"
        "  --at LAT,LON       with --new-station: the station's position in decimal\n"
        "                     degrees, NORTH and EAST positive (London 51.51,-0.13,\n"
        "                     Sydney -33.87,151.21); adds maps for ranges 1024 down\n"
        "                     to 2 miles around it (made by kvor-mapgen from the\n"
        "                     Debian packages r-cran-maps, r-cran-mapdata and\n"
        "                     gmt-gshhg-high), centres the map list there with this\n"
        "                     machine's offset from UTC and puts the own station\n"
        "                     there; the first start then asks the other questions\n"
        "  --timing           report the time to the first presented frame and to the\n"
        "                     first frame that shows the map (or the first question)\n"
        "  --trace FILE       write a line to FILE for every monitor line handled (its\n"
        "                     time, kind, sender and LATEST entry), for timing the station\n"
        "  --version          the version of kvor\n"
        "  --help             this text\n"
        "keys of the station (H shows them all):\n"
        "  S, E, K, M         messages: send a new line, erase a sent one, erase the\n"
        "                     oldest received one, send the waiting lines now\n"
        "  ctrl-O             beacons only, or every packet (today's stations need it)\n"
        "  alt-T              today's forms on the air, on or off (FORMS=-1 in the\n"
        "                     configuration; row 24 shows |TODAY); alt-C S keeps it\n"
        "  ctrl-V             the digipeater path; in the configuration DIGI=OFF makes\n"
        "                     the TNC digipeat nothing, DIGI=WIDE1-1 a fill-in\n");
}

}  // namespace

int main(int argc, char** argv) {
    PlatformOptions opt;
    Edition edition = Edition::Standard;
    std::string traceFile, newStation, at, passcodeFile, feedFilter, feed;
    int tables = 0;
    bool makeStation = false, atGiven = false;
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
        else if (a == "--feed-passcode-file") passcodeFile = value();
        else if (a == "--feed-filter") feedFilter = value();
        else if (a == "--feed") feed = value();
        else if (a == "--new-station") {
            newStation = value();
            makeStation = true;
        } else if (a == "--at") {
            at = value();
            atGiven = true;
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
        } else if (a == "--tables") {
            const std::string n = value();
            tables = TablesValue(n);
            if (tables < 0) {
                std::fprintf(stderr, "kvor: --tables takes %s, not \"%s\"\n", TablesRule().c_str(), n.c_str());
                return 2;
            }
        } else if (a == "--version") {
            std::printf("kvor %s\n", KVOR_VERSION);
            return 0;
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kvor: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    if (atGiven && !makeStation) {
        std::fprintf(stderr, "kvor: --at goes with --new-station DIR\n");
        return 2;
    }
    if (makeStation) return NewStation(newStation, atGiven, at, edition);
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
    // While the station holds a feed's passcode nothing may read it from
    // its memory: no core file is written of it, and no other process of
    // the user may look into it.
    const bool passcodeGiven = !passcodeFile.empty() || std::getenv("KVOR_FEED_PASSCODE");
    if (passcodeGiven && !SetDumpable(false))
        std::fprintf(stderr, "kvor: the system refused to keep the feed's passcode out of core dumps\n");
    std::string passcodeWhy;
    if (!FeedPasscode(passcodeFile, gTncOptions.passcode, passcodeWhy)) {
        std::fprintf(stderr, "kvor: the feed's passcode file %s %s\n", passcodeFile.c_str(), passcodeWhy.c_str());
        return 2;
    }
    gTncOptions.filter = feedFilter;
    // A gateway: the feed beside the radio.  The simulated feed comes with
    // the radio of its own scenario.
    std::string feedServed;
    const bool simFeed = feed == "sim";
    if (!feed.empty()) {
        std::string why, hostPort = feed;
        if (IsTncEndpoint(opt.com1) && FindTncEndpointKind(opt.com1)->air == TncAir::Feed) {
            std::fprintf(stderr, "kvor: --feed: COM1 is a feed already (--com1 %s); a gateway's COM1 is its radio\n",
                         opt.com1.c_str());
            return 2;
        }
        if (simFeed) hostPort = SimStartFeedServer("sim", why);
        if (!hostPort.empty()) feedServed = StartFeedGateway(hostPort, gTncOptions, why);
        if (feedServed.empty()) {
            std::fprintf(stderr, "kvor: --feed: %s\n", why.c_str());
            return 2;
        }
    }
    for (auto [ep, flag] : {std::pair{&opt.com1, "--com1"}, std::pair{&opt.com2, "--com2"}}) {
        std::string why;
        if (simFeed && ep == &opt.com1 && *ep == "sim") *ep = StartSimGateRadio(why, ConfiguredCall(opt.dir, edition));
        else *ep = StartEndpoint(*ep, ConfiguredCall(opt.dir, edition), why);
        if (ep->empty()) {
            std::fprintf(stderr, "kvor: %s: %s\n", flag, why.c_str());
            return 2;
        }
    }
    // The feeds hold their own copy; without a feed that sends, nothing
    // is held any longer.
    WipeText(gTncOptions.passcode);
    if (passcodeGiven && !TncEndpointsHoldPasscode()) SetDumpable(true);
    std::string err = PlatformStart(opt);
    if (!err.empty()) {
        std::fprintf(stderr, "kvor: %s\n", err.c_str());
        return 1;
    }
    if (!feedServed.empty()) {
        SetComEndpoint(3, feedServed);
        S.Gate.on = true;
    }
    bool running = false;
    try {
        // The random delays differ from one station of a net to the next.
        S.Rng.seed(std::random_device{}());
        SelectEdition(edition);
        S.TablesOption = tables;
        StartUp();
        // The station's own TNCs may now reach their devices and feeds.
        TncStationFacts facts;
        facts.call = S.OwnCall;
        facts.version = S.Version;
        facts.baud = std::strtol(S.TncBaud.c_str(), nullptr, 10);
        facts.lat = S.CentreLat;
        facts.lonEast = -S.CentreLon;
        facts.rangeMiles = S.Range;
        ConfigureTncEndpoints(facts);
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
