// kvor-latency: how long a monitor line takes from the serial line to its
// station in the LATEST table of the running station, measured from outside,
// and what the station costs under a given load.
//
// It makes a station directory, opens a pseudo-terminal (or a TCP port on
// the loopback interface), and starts the real kvor binary on it with
// --trace, headless or in a window.  On the far side it plays the TNC (the
// simulated TNC with an empty net answers the station's commands, so the
// station's initialisation and its command-mode visits before a beacon go
// as they do with a real TNC); or, with --kiss, a KISS TNC on a TCP port,
// and with --feed an internet feed server, for the station's own TNC (which
// answers the station's commands itself), each line then a KISS frame or a
// feed line.  Once the station is up it hears monitor
// lines, each written the way the TNC prints it: at a fixed interval or
// rate, or all at once as a burst.  The time each line was written and the
// time the station's trace shows it are both CLOCK_MONOTONIC, so their
// difference is the latency.  The trace holds one line per monitor line in
// the order the station handled them, which is the order they were sent;
// a line sent and never traced is lost.
//
// The station does nothing else while it visits the TNC's command mode
// before a beacon (about two seconds at a time), so lines that arrive then
// wait; they are reported apart as well as in the whole.  Beside the
// latency it reports the CPU time the station used while the lines came (as
// a share of one core) and its memory, and with --files the files the run
// left in the station directory.  --old-files puts that many files of
// earlier days there first, as a station that has run for months has them.
// --quit-after sends SIGTERM while the lines still come, and reports how
// long the station took to end and whether it wrote BACKUP.BK; --dump-after
// sends SIGUSR1 and reports how long the screen dump took to appear.
// --startup
// times the start instead: from the exec of the station to its first frame
// and to the first frame that shows the map.
//
//   kvor-latency [--kvor PATH] [--lines N] [--interval MS | --rate R --seconds S | --burst N]
//                [--stations N] [--tcp | --kiss | --feed] [--window] [--old-files N]
//                [--quit-after S] [--dump-after S] [--files] [--station-option OPT]...
//                [--samples FILE] [--summary]
//   kvor-latency [--kvor PATH] [--window] --startup RUNS
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/net.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "sim/sim.h"
#include "tnc/kiss.h"

namespace {

namespace fs = std::filesystem;

long long MonoMicros() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
}

double RealClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "kvor-latency: %s\n", why.c_str());
    std::exit(1);
}

// The far side of the line with the TNC behind it: the pseudo-terminal's
// master or the TCP connection.  What the TNC prints waits in `out` and goes
// out as fast as the line takes it, while the station's bytes are read and
// answered meanwhile.  It also notes when the station is busy with a
// command-mode visit: from a lone ctrl-C to the "conv" that ends it, and on
// to the end of the packets it sends right after (its beacon and position,
// bytes less than 100 ms apart).
// What plays the far end: a TNC-2 (the simulated one), a KISS TNC, or a
// feed server; the last two serve the station's own TNC, which answers the
// station's commands itself.
enum class Far { Tnc2, Kiss, Feed };

struct Line {
    int fd = -1;
    Far far = Far::Tnc2;
    SimTnc tnc;
    std::string out;                  // written by the TNC, not yet taken by the line
    std::string fromStation;          // everything the station sent
    struct Visit { long long from, to; };
    std::vector<Visit> visits;
    long long visitFrom = -1;
    long long tailUntil = -1;         // bytes until then still belong to the last visit
    size_t scanned = 0;
    // Once a quit was asked for, the station may close the line; then the
    // line is merely gone.
    bool mayClose = false, closed = false;

    void NoteVisits(long long now) {
        if (visitFrom < 0 && !visits.empty() && now <= tailUntil) {
            visits.back().to = now;
            tailUntil = now + 100'000;
        }
        for (; scanned < fromStation.size(); scanned++) {
            if (fromStation[scanned] == '\x03') {
                if (visitFrom < 0) visitFrom = now;
            } else if (visitFrom >= 0 && fromStation[scanned] == '\r' && scanned >= 4) {
                std::string last = fromStation.substr(scanned - 4, 4);
                for (char& c : last) c = char(std::tolower(static_cast<unsigned char>(c)));
                if (last == "conv") {
                    visits.push_back({visitFrom, now});
                    visitFrom = -1;
                    tailUntil = now + 100'000;
                }
            }
        }
    }

    // Hands the line as much of `out` as it takes now.
    void Pump() {
        while (!out.empty() && !closed) {
            ssize_t n = ::write(fd, out.data(), out.size());
            if (n > 0) {
                out.erase(0, size_t(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno != EAGAIN && mayClose) {
                closed = true;
            } else if (n < 0 && errno != EAGAIN) {
                Fail(std::string("writing to the station: ") + std::strerror(errno));
            } else {
                return;
            }
        }
    }

    // Serves the line until the monotonic time `until` (microseconds).
    void ServeUntil(long long until) {
        for (;;) {
            Pump();
            long long now = MonoMicros();
            if (now >= until) return;
            if (closed) {
                ::usleep(useconds_t(std::min<long long>(until - now, 50'000)));
                continue;
            }
            int ms = int(std::min<long long>((until - now + 999) / 1000, 50));
            pollfd pf{fd, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
            if (::poll(&pf, 1, ms) > 0 && (pf.revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[4096];
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) {
                    fromStation.append(buf, size_t(n));
                    if (far != Far::Tnc2) continue;
                    NoteVisits(MonoMicros());
                    tnc.Input(std::string_view(buf, size_t(n)), RealClock());
                } else if (mayClose && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
                    closed = true;
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
                    Fail("the station closed the line");
                }
            }
            if (far != Far::Tnc2) continue;
            tnc.Tick(RealClock());
            tnc.air.clear();
            out += tnc.TakeOutput();
        }
    }

    // The probe as the far end sends it.
    void Send(const SimPacket& p) {
        switch (far) {
            case Far::Tnc2:
                tnc.Hear(p, tnc.ScenarioTime(RealClock()), false);
                tnc.air.clear();
                out += tnc.TakeOutput();
                break;
            case Far::Kiss: {
                std::string frame;
                if (!Ax25Encode(p, frame)) Fail("no AX.25 frame for " + p.source);
                out += KissDataFrame(frame);
                break;
            }
            case Far::Feed: out += p.source + ">" + p.dest + ",TCPIP*,qAC,T2LAT:" + p.info + "\r\n"; break;
        }
    }
};

struct Stats {
    double median = 0, p95 = 0, p99 = 0, max = 0, mean = 0;
    size_t n = 0;
};

Stats Describe(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) { return v[std::max<size_t>(1, size_t(std::ceil(q * double(v.size())))) - 1]; };
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.p95 = rank(0.95);
    s.p99 = rank(0.99);
    s.max = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / double(v.size());
    return s;
}

void Print(const char* what, const Stats& s) {
    if (s.n == 0) {
        std::printf("%-34s none\n", what);
        return;
    }
    std::printf("%-34s %5zu lines  median %8.3f ms  p95 %8.3f ms  p99 %8.3f ms  max %8.3f ms  mean %8.3f ms\n", what,
                s.n, s.median, s.p95, s.p99, s.max, s.mean);
}

long ArgNumber(const std::string& name, const std::string& v, long lo, long hi) {
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < lo || n > hi) Fail("bad " + name + " " + v);
    return n;
}

// CPU time of all the station's threads, in nanoseconds (the scheduler's
// own accounting, which counts every thread however short its life).
long long CpuNanos(pid_t pid) {
    long long sum = 0;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream f(t.path() / "schedstat");
        long long ns = 0;
        if (f >> ns) sum += ns;
    }
    return sum;
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind(field + ":", 0) == 0) return std::atol(l.c_str() + field.size() + 1);
    return -1;
}

// The station directory: made by kvor itself, with the 21 lines of a
// configuration: the own station with a known position, the TNC on COM1
// at 9600, VHF, no navigation receiver.
void MakeStation(const std::string& kvor, const std::string& station, const std::string& output) {
    pid_t made = SpawnLogged({kvor, "--new-station", station}, output);
    if (made < 0 || ReapWithin(made, 20) != 0) Fail("cannot make a station directory with " + kvor);
    std::ofstream cfg(station + "/CFIG212.KVO", std::ios::binary);
    const char* lines21[] = {"N0LAT     000000 @000000/3858.50N/07629.00W-Latency test station",
                             "COM1:", "TNC", "-1 ", "9600", " 0 ", " 39 ", " 76.5 ", " 64 ", "", "RELAY", "",
                             " 0 ", " 0 ", "COM2:", "4800", " 0 ", " 0 ", " 60 ", "-1 ", " 0 "};
    for (const char* l : lines21) cfg << l << "\r\n";
}

// A number from the text after `key` on the first line of `text` holding
// `what`, or -1.
double ReportedNumber(const std::string& text, const std::string& what, const std::string& key) {
    size_t at = text.find(what);
    if (at == std::string::npos) return -1;
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t k = line.find(key);
    return k == std::string::npos ? -1 : std::atof(line.c_str() + k + key.size());
}

// The start-up figures: exec to the first frame and to the first frame
// that shows the map, over several starts.
int Startup(const std::string& kvor, const fs::path& work, bool window, long runs) {
    const std::string station = (work / "station").string();
    MakeStation(kvor, station, (work / "make.out").string());
    std::vector<double> first, map;
    for (long r = 0; r < runs; r++) {
        const std::string output = (work / ("start" + std::to_string(r) + ".out")).string();
        std::vector<std::string> args = {kvor, "--timing", "--dir", station, "--com1", "none", "--com2", "none"};
        if (!window) args.insert(args.begin() + 1, "--headless");
        const long long t0 = MonoMicros();
        pid_t pid = SpawnLogged(args, output);
        if (pid < 0) Fail("cannot start " + kvor);
        std::string text;
        const long long giveUp = t0 + 10'000'000;
        while (text.find("first frame showing") == std::string::npos && MonoMicros() < giveUp) {
            ::usleep(2000);
            std::ifstream f(output);
            text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
        ::kill(pid, SIGKILL);
        ReapWithin(pid, 5);
        double mapAt = ReportedNumber(text, "first frame showing", "(monotonic ");
        double firstAt = ReportedNumber(text, "first frame presented", "(monotonic ");
        if (mapAt < 0) Fail("the station reported no first frame showing the map:\n" + text);
        map.push_back((mapAt - double(t0)) / 1000.0);
        if (firstAt >= 0) first.push_back((firstAt - double(t0)) / 1000.0);
    }
    std::printf("kvor-latency: %ld starts, %s\n", runs, window ? "in a window" : "headless");
    Stats m = Describe(map), f = Describe(first);
    if (f.n) std::printf("exec to the first frame            median %7.1f ms  min %7.1f  max %7.1f\n", f.median,
                         *std::min_element(first.begin(), first.end()), f.max);
    std::printf("exec to the first frame of the map median %7.1f ms  min %7.1f  max %7.1f\n", m.median,
                *std::min_element(map.begin(), map.end()), m.max);
    return 0;
}

// The packet of probe i, from a station not heard before or, with
// `stations`, from one of that many heard by turns: position reports (each
// a little further on) and status texts (each new) by turns.
SimPacket Probe(long i, long stations) {
    SimPacket p;
    // Calls of six characters, as AX.25 takes them.
    char call[32], text[128];
    if (stations > 0) std::snprintf(call, sizeof call, "L%05d", int(i % stations % 100000));
    else std::snprintf(call, sizeof call, "T%05d", int(i % 100000));
    if (i % 2 == 0)
        std::snprintf(text, sizeof text, "!38%02ld.%02ldN/076%02ld.%02ldW-Latency probe %ld", 40 + i / 2 % 20, i % 60,
                      20 + i % 20, i / 7 % 100, i);
    else
        std::snprintf(text, sizeof text, "Latency probe %ld, a status text", i);
    p.source = call;
    p.dest = i % 2 == 0 ? "BEACON" : "CQ";
    p.info = text;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kvor = (fs::path(argv[0]).parent_path() / "kvor").string();
    long lines = 300, intervalUs = 40'000, stations = 0, burst = 0, startups = 0, oldFiles = 0;
    double rate = 0, seconds = 0, quitAfter = 0, dumpAfter = 0;
    bool tcp = false, window = false, summary = false, listFiles = false;
    Far far = Far::Tnc2;
    std::string samplesFile;
    std::vector<std::string> stationOptions;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--kvor") kvor = value();
        else if (a == "--lines") lines = ArgNumber("line count", value(), 1, 1000000);
        else if (a == "--interval") intervalUs = ArgNumber("interval", value(), 1, 10000) * 1000;
        else if (a == "--rate") rate = double(ArgNumber("rate", value(), 1, 100000));
        else if (a == "--seconds") seconds = double(ArgNumber("seconds", value(), 1, 3600));
        else if (a == "--burst") burst = ArgNumber("burst", value(), 1, 100000);
        else if (a == "--stations") stations = ArgNumber("station count", value(), 1, 100000);
        else if (a == "--startup") startups = ArgNumber("start count", value(), 1, 1000);
        else if (a == "--tcp") tcp = true;
        else if (a == "--kiss") far = Far::Kiss;
        else if (a == "--feed") far = Far::Feed;
        else if (a == "--old-files") oldFiles = ArgNumber("file count", value(), 1, 1000000);
        else if (a == "--quit-after") quitAfter = double(ArgNumber("seconds", value(), 1, 3600));
        else if (a == "--dump-after") dumpAfter = double(ArgNumber("seconds", value(), 1, 3600));
        else if (a == "--files") listFiles = true;
        else if (a == "--station-option") stationOptions.push_back(value());
        else if (a == "--window") window = true;
        else if (a == "--summary") summary = true;
        else if (a == "--samples") samplesFile = value();
        else if (a == "--help" || a == "-h") {
            std::printf("usage: kvor-latency [options]\n"
                        "  --kvor PATH      the station program (default: kvor beside this one)\n"
                        "  --lines N        monitor lines to send (300)\n"
                        "  --interval MS    milliseconds between them (40)\n"
                        "  --rate R         R lines a second instead, for --seconds S\n"
                        "  --seconds S      how long to send at --rate\n"
                        "  --burst N        N lines written at once instead\n"
                        "  --stations N     the lines come from N stations by turns (default: each\n"
                        "                   from a station not heard before)\n"
                        "  --tcp            the TNC on a TCP port of the loopback interface, not a\n"
                        "                   pseudo-terminal\n"
                        "  --kiss           a KISS TNC on a TCP port for the station's own TNC\n"
                        "                   (kiss-tcp:), each line a KISS frame\n"
                        "  --feed           an internet feed server for the station's own TNC\n"
                        "                   (feed:), each line a feed line\n"
                        "  --old-files N    N files of earlier days in the station directory first\n"
                        "  --quit-after S   SIGTERM S seconds into the load, while the lines still\n"
                        "                   come: how long the station takes to end, and whether it\n"
                        "                   wrote BACKUP.BK\n"
                        "  --dump-after S   SIGUSR1 S seconds into the load: how long the station\n"
                        "                   took to write its screen dump\n"
                        "  --files          list the files the run left in the station directory\n"
                        "  --station-option OPT  one more option (or its value) for the station, as\n"
                        "                   --station-option --tables --station-option 10000\n"
                        "  --window         the station in a window (needs a display), not headless\n"
                        "  --samples FILE   write each line's latency in milliseconds to FILE\n"
                        "  --summary        one more line of figures, for scripts\n"
                        "  --startup RUNS   time RUNS starts of the station instead: exec to its first\n"
                        "                   frame and to the first frame of the map\n");
            return 0;
        } else {
            Fail("unknown option " + a);
        }
    }
    if (rate > 0) {
        if (seconds <= 0) Fail("--rate needs --seconds");
        lines = long(rate * seconds);
        intervalUs = 0;
    }
    if (burst > 0) lines = burst;
    signal(SIGPIPE, SIG_IGN);

    char tmpl[] = "/tmp/kvor-latency-XXXXXX";
    if (!::mkdtemp(tmpl)) Fail("cannot make a scratch directory");
    const fs::path work = tmpl;
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{work};
    if (startups > 0) return Startup(kvor, work, window, startups);

    // The trace goes to memory where it can, so that its writes weigh as
    // little as possible on the station's figures; the station's own files
    // stay on the disk.
    std::string trace = (work / "trace.txt").string();
    char shm[] = "/dev/shm/kvor-latency-XXXXXX";
    struct ShmCleanup {
        std::string p;
        ~ShmCleanup() {
            std::error_code ec;
            if (!p.empty()) fs::remove_all(p, ec);
        }
    } shmCleanup;
    if (fs::is_directory("/dev/shm") && ::mkdtemp(shm)) {
        shmCleanup.p = shm;
        trace = shmCleanup.p + "/trace.txt";
    }
    const std::string station = (work / "station").string(), output = (work / "kvor.out").string();
    MakeStation(kvor, station, output);

    // The files of a station that has run for months: logs, track histories
    // and dumps of other days (day 00 is no day, so none is of today).
    for (long k = 0; k < oldFiles; k++) {
        static const char* const kinds[][2] = {{"BL", ".LOG"}, {"TK", ".HST"}, {"SC", ".TXT"}};
        const auto& kind = kinds[k % 3];
        char name[64];
        std::snprintf(name, sizeof name, "%s00%04ld_%ld%s", kind[0], k / 3 % 1440 / 60 * 100 + k / 3 % 60,
                      k / 3 / 1440 + 2, kind[1]);
        std::ofstream(station + "/" + name) << "an older file\r\n";
    }

    Line line;
    line.far = far;
    if (far != Far::Tnc2) tcp = true;
    Pty pty;
    std::string why, endpoint;
    int listener = -1;
    if (tcp) {
        int port = 0;
        listener = NetListenLoopback(port, why);
        if (listener < 0) Fail("cannot listen on the loopback interface: " + why);
        const std::string kinds[] = {"tcp:", "kiss-tcp:", "feed:"};
        endpoint = kinds[int(far)] + "127.0.0.1:" + std::to_string(port);
    } else {
        if (!PtyOpen(pty, why)) Fail(why);
        line.fd = pty.master;
        endpoint = pty.slavePath;
    }

    std::vector<std::string> args = {kvor, "--dir", station, "--com1", endpoint, "--com2", "none", "--trace", trace};
    if (!window) args.insert(args.begin() + 1, "--headless");
    args.insert(args.end(), stationOptions.begin(), stationOptions.end());
    pid_t pid = SpawnLogged(args, output);
    if (pid < 0) Fail("cannot start " + kvor);
    // What the station's own TNC said of its endpoint on the terminal (its
    // last report: packets heard, lines dropped, packets sent).
    auto endpointReports = [&] {
        std::ifstream f(output);
        std::string l;
        while (std::getline(f, l))
            if (l.rfind("kvor: " + endpoint + ":", 0) == 0) std::printf("station: %s\n", l.substr(6).c_str());
    };
    auto stop = [&] {
        ::kill(pid, SIGTERM);
        if (ReapWithin(pid, 5) < 0) {
            ::kill(pid, SIGKILL);
            ReapWithin(pid, 5);
        }
    };
    if (tcp) {
        line.fd = NetAccept(listener, 15000);
        if (line.fd < 0) {
            stop();
            Fail("the station did not connect within 15 seconds");
        }
        ::fcntl(line.fd, F_SETFL, ::fcntl(line.fd, F_GETFL) | O_NONBLOCK);
    }

    // Up once the initialisation has ended with "conv" (the station's own
    // TNC: once it has reached the KISS TNC, or logged in to the feed);
    // then a moment more.
    const long long upBy = MonoMicros() + 15'000'000;
    const std::string upMark = far == Far::Tnc2 ? "conv\r" : far == Far::Feed ? "\r\n" : "\xc0";
    while (line.fromStation.find(upMark) == std::string::npos) {
        if (MonoMicros() > upBy) {
            stop();
            Fail("the station did not initialise its TNC within 15 seconds");
        }
        line.ServeUntil(MonoMicros() + 20'000);
    }
    if (far == Far::Feed) line.out += "# logresp N0LAT unverified, server KVORLAT\r\n";
    line.ServeUntil(MonoMicros() + (far == Far::Tnc2 ? 500'000 : 1'500'000));

    std::vector<std::string> calls;
    std::vector<long long> written;
    const long long first = MonoMicros();
    const long long cpu0 = CpuNanos(pid);
    long long quitAt = quitAfter > 0 ? first + (long long)(quitAfter * 1e6) : -1, termSent = -1;
    size_t sentByTerm = 0;
    int exitStatus = -1;
    long long exitedAt = -1;
    // A SIGTERM while the lines come, once it is due; then the lines go on
    // until the station has ended.
    auto quitWhenDue = [&] {
        if (quitAt < 0 || MonoMicros() < quitAt) return;
        if (termSent < 0) {
            line.mayClose = true;
            ::kill(pid, SIGTERM);
            termSent = MonoMicros();
            sentByTerm = calls.size();
        }
        int st = 0;
        if (exitedAt < 0 && ::waitpid(pid, &st, WNOHANG) == pid) {
            exitedAt = MonoMicros();
            exitStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
    };
    // A SIGUSR1 once it is due, and the screen dump it asks for looked for
    // every few milliseconds until it is there.
    long long dumpAt = dumpAfter > 0 ? first + (long long)(dumpAfter * 1e6) : -1, dumpSent = -1, dumped = -1,
              dumpLook = 0;
    auto dumpWhenDue = [&] {
        const long long now = MonoMicros();
        if (dumpAt < 0 || now < dumpAt || dumped >= 0 || now < dumpLook) return;
        if (dumpSent < 0) {
            ::kill(pid, SIGUSR1);
            dumpSent = now;
        }
        dumpLook = now + 5'000;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(station, ec)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("SC", 0) == 0 && n.ends_with(".TXT")) dumped = MonoMicros();
        }
    };
    auto sayDump = [&] {
        if (dumpSent < 0) return;
        if (dumped < 0) std::printf("dump: no screen dump %.1f s after SIGUSR1\n", double(MonoMicros() - dumpSent) / 1e6);
        else std::printf("dump: the screen dump was there %.3f s after SIGUSR1\n", double(dumped - dumpSent) / 1e6);
    };
    for (long i = 0; i < lines && exitedAt < 0; i++) {
        if (burst == 0) {
            long long at = rate > 0 ? first + (long long)(double(i) * 1e6 / rate) : first + i * intervalUs;
            line.ServeUntil(at);
        }
        line.Send(Probe(i, stations));
        calls.push_back(Probe(i, stations).source);
        written.push_back(burst ? first : MonoMicros());
        line.Pump();
        quitWhenDue();
        dumpWhenDue();
    }
    if (quitAt >= 0) {
        // Ten seconds at most after the SIGTERM, the line served meanwhile.
        while (exitedAt < 0 && (termSent < 0 || MonoMicros() - termSent < 10'000'000)) {
            line.ServeUntil(MonoMicros() + 5'000);
            quitWhenDue();
            dumpWhenDue();
        }
        if (exitedAt < 0) {
            ::kill(pid, SIGKILL);
            ReapWithin(pid, 5);
        }
        struct stat bk;
        const bool backup = ::stat((station + "/BACKUP.BK").c_str(), &bk) == 0 && bk.st_size > 0;
        const double sentLines = double(sentByTerm), span = double(std::max(1LL, termSent - first)) / 1e6;
        std::printf("kvor-latency: %.0f lines a second asked, %.0f sent by the SIGTERM, on %s, %s\n", rate,
                    sentLines / span, tcp ? endpoint.substr(0, endpoint.find(':')).c_str() : "a pseudo-terminal",
                    window ? "in a window" : "headless");
        sayDump();
        if (far == Far::Tnc2)
            std::printf("visits to the TNC's command mode (before its beacons) by the SIGTERM: %zu\n", line.visits.size());
        if (exitedAt < 0)
            std::printf("quit: the station had not ended 10 s after SIGTERM (killed); BACKUP.BK %s\n",
                        backup ? "written" : "missing");
        else
            std::printf("quit: ended %.2f s after SIGTERM, exit status %d, BACKUP.BK %s\n",
                        double(exitedAt - termSent) / 1e6, exitStatus, backup ? "written" : "missing");
        if (summary)
            std::printf("summary: quit_s=%.2f status=%d backup=%d\n",
                        exitedAt < 0 ? -1.0 : double(exitedAt - termSent) / 1e6, exitStatus, backup ? 1 : 0);
        endpointReports();
        if (tcp) {
            NetClose(line.fd);
            NetClose(listener);
        }
        PtyClose(pty);
        return exitedAt >= 0 && exitStatus == 0 && backup ? 0 : 1;
    }
    // The load lasts as long as the lines were coming; the CPU time is
    // taken over that span (a burst: until the station has them all).
    long long loadEnd = rate > 0 ? first + (long long)(seconds * 1e6) : MonoMicros();
    if (rate > 0) line.ServeUntil(loadEnd);
    for (const long long giveUp = MonoMicros() + 10'000'000; dumpSent >= 0 && dumped < 0 && MonoMicros() < giveUp;) {
        line.ServeUntil(MonoMicros() + 5'000);
        dumpWhenDue();
    }
    sayDump();

    // The trace's lines from the probe stations, in order.
    std::vector<std::pair<std::string, std::pair<long long, int>>> traced;
    auto readTrace = [&] {
        traced.clear();
        std::ifstream f(trace);
        std::string l;
        while (std::getline(f, l)) {
            std::istringstream in(l);
            std::string us, kind, source, entry;
            if (!std::getline(in, us, '\t') || !std::getline(in, kind, '\t') || !std::getline(in, source, '\t') ||
                !std::getline(in, entry))
                continue;
            if (source.size() != 6 || (source[0] != 'L' && source[0] != 'T')) continue;
            traced.push_back({source, {std::atoll(us.c_str()), std::atoi(entry.c_str())}});
        }
    };
    // Every line in the trace, or five seconds without a new one.
    long long quietSince = MonoMicros();
    size_t lastCount = 0;
    for (;;) {
        line.ServeUntil(MonoMicros() + 100'000);
        readTrace();
        if (traced.size() != lastCount) {
            lastCount = traced.size();
            quietSince = MonoMicros();
        }
        if (traced.size() >= calls.size() || MonoMicros() - quietSince > 5'000'000) break;
    }
    if (burst > 0 && !traced.empty()) loadEnd = traced.back().second.first;
    const long long cpu1 = CpuNanos(pid);
    const long rss = StatusKb(pid, "VmRSS"), hwm = StatusKb(pid, "VmHWM");
    const long threads = StatusKb(pid, "Threads");
    stop();
    endpointReports();
    if (listFiles) {
        // The logs and histories the run left, apart from the older files
        // put there before it (day 00).
        std::vector<std::string> logs, tracks, others;
        long older = 0;
        for (const auto& e : fs::directory_iterator(station)) {
            const std::string n = e.path().filename().string();
            if (n.size() > 4 && n.compare(2, 2, "00") == 0 && n.find('_') != std::string::npos) older++;
            else if (n.rfind("BL", 0) == 0 && n.ends_with(".LOG")) logs.push_back(n);
            else if (n.rfind("TK", 0) == 0 && n.ends_with(".HST")) tracks.push_back(n);
            else others.push_back(n);
        }
        std::sort(logs.begin(), logs.end());
        std::sort(tracks.begin(), tracks.end());
        std::sort(others.begin(), others.end());
        std::printf("files: %zu beacon logs, %zu track histories, %zu others, %ld older files\n", logs.size(),
                    tracks.size(), others.size(), older);
        // Each list whole, or its first and last names when it is long.
        for (const auto* list : {&logs, &tracks, &others}) {
            std::string names;
            for (size_t i = 0; i < list->size(); i++) {
                if (list->size() > 40 && i == 5) {
                    names += " ... (" + std::to_string(list->size() - 10) + " more) ...";
                    i = list->size() - 6;
                    continue;
                }
                names += " " + (*list)[i];
            }
            if (!names.empty()) std::printf("files:%s\n", names.c_str());
        }
    }
    PtyClose(pty);
    if (tcp) {
        NetClose(line.fd);
        NetClose(listener);
    }

    // Each trace line is the next sent line from its station: the lines
    // passed over on the way were lost.
    std::vector<double> all, quiet, visited;
    size_t lost = 0, outside = 0, next = 0;
    std::FILE* samples = samplesFile.empty() ? nullptr : std::fopen(samplesFile.c_str(), "w");
    for (const auto& [source, seen] : traced) {
        size_t k = next;
        while (k < calls.size() && calls[k] != source) k++;
        if (k == calls.size()) continue;   // not one of ours, or out of order
        lost += k - next;
        next = k + 1;
        if (seen.second < 1) outside++;
        const long long at = seen.first;
        const double ms = double(at - written[k]) / 1000.0;
        all.push_back(ms);
        bool metVisit = false;
        for (const Line::Visit& v : line.visits) metVisit = metVisit || (v.from <= at && v.to >= written[k]);
        (metVisit ? visited : quiet).push_back(ms);
        if (samples) std::fprintf(samples, "%s\t%.3f\t%s\n", source.c_str(), ms, metVisit ? "visit" : "quiet");
    }
    lost += calls.size() - next;
    if (samples) std::fclose(samples);

    const double span = double(std::max(1LL, loadEnd - first)) / 1e6;
    const double cpuShare = double(cpu1 - cpu0) / 1e9 / span * 100;
    const Stats a = Describe(all), q = Describe(quiet);
    if (burst > 0) std::printf("kvor-latency: a burst of %ld monitor lines written at once", lines);
    else if (rate > 0) std::printf("kvor-latency: %ld monitor lines, %.0f a second for %.0f s", lines, rate, seconds);
    else std::printf("kvor-latency: %ld monitor lines, one every %ld ms", lines, intervalUs / 1000);
    std::printf(", from %s, on %s, %s\n", stations ? (std::to_string(stations) + " stations by turns").c_str() : "new stations",
                tcp ? "TCP" : "a pseudo-terminal", window ? "in a window" : "headless");
    Print("all lines", a);
    Print("lines clear of TNC visits", q);
    Print("lines that met a TNC visit", Describe(visited));
    std::printf("command-mode visits of the station meanwhile: %zu\n", line.visits.size());
    std::printf("station: %.2f %% of one core over %.1f s, RSS %.1f MB (peak %.1f MB), %ld threads\n", cpuShare, span,
                double(rss) / 1024, double(hwm) / 1024, threads);
    if (summary)
        std::printf("summary: lines=%ld lost=%zu cpu=%.2f rss_mb=%.1f peak_mb=%.1f median_ms=%.3f p99_ms=%.3f "
                    "clear_p99_ms=%.3f visits=%zu\n",
                    lines, lost, cpuShare, double(rss) / 1024, double(hwm) / 1024, a.median, a.p99, q.p99,
                    line.visits.size());
    if (lost || outside) {
        std::printf("FAULT: %zu lines never reached the trace, %zu did not reach LATEST\n", lost, outside);
        return 1;
    }
    return 0;
}
