// kvor-latency: how long a monitor line takes from the serial line to its
// station in the LATEST table of the running station, measured from outside.
//
// It makes a station directory, opens a pseudo-terminal, and starts the real
// kvor binary on its slave side with --trace.  On the master side it plays
// the TNC (the simulated TNC with an empty net answers the station's
// commands, so the station's initialisation and its command-mode visits
// before a beacon go as they do with a real TNC).  Once the station is up it
// hears N monitor lines from new stations at a fixed interval, each written
// the way the TNC prints it.  The time each line was written and the time
// the station's trace shows the sender's entry are both CLOCK_MONOTONIC, so
// their difference is the latency.
//
// The station does nothing else while it visits the TNC's command mode
// before a beacon (about two seconds at a time), so lines that arrive then
// wait; they are reported apart as well as in the whole.
//
//   kvor-latency [--kvor PATH] [--lines N] [--interval MS] [--samples FILE]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

#include "platform/pty.h"
#include "sim/sim.h"

extern char** environ;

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

pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits at most `seconds` for the child; its exit status, or -1.
int Reap(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(10000);
    }
    return -1;
}

// The master side of the line with the TNC behind it.  It also notes when
// the station is busy with a command-mode visit: from a lone ctrl-C to the
// "conv" that ends it, and on to the end of the packets it sends right
// after (its beacon and position, bytes less than 100 ms apart).
struct Line {
    int master = -1;
    SimTnc tnc;
    std::string fromStation;          // everything the station sent
    struct Visit { long long from, to; };
    std::vector<Visit> visits;
    long long visitFrom = -1;
    long long tailUntil = -1;         // bytes until then still belong to the last visit
    size_t scanned = 0;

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

    void Write(const std::string& s) {
        size_t at = 0;
        while (at < s.size()) {
            ssize_t n = ::write(master, s.data() + at, s.size() - at);
            if (n > 0) {
                at += size_t(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                Fail(std::string("writing the pseudo-terminal: ") + std::strerror(errno));
            } else {
                pollfd pf{master, POLLOUT, 0};
                ::poll(&pf, 1, 100);
            }
        }
    }

    // Serves the line until the monotonic time `until` (microseconds).
    void ServeUntil(long long until) {
        for (;;) {
            long long now = MonoMicros();
            if (now >= until) return;
            int ms = int(std::min<long long>((until - now + 999) / 1000, 50));
            pollfd pf{master, POLLIN, 0};
            if (::poll(&pf, 1, ms) > 0) {
                char buf[1024];
                ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    fromStation.append(buf, size_t(n));
                    NoteVisits(MonoMicros());
                    tnc.Input(std::string_view(buf, size_t(n)), RealClock());
                }
            }
            tnc.Tick(RealClock());
            tnc.air.clear();
            std::string out = tnc.TakeOutput();
            if (!out.empty()) Write(out);
        }
    }
};

struct Stats {
    double median = 0, p95 = 0, max = 0, mean = 0;
    size_t n = 0;
};

Stats Describe(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) { return v[size_t(std::ceil(q * double(v.size()))) - 1]; };
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.p95 = rank(0.95);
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
    std::printf("%-34s %5zu lines  median %8.3f ms  p95 %8.3f ms  max %8.3f ms  mean %8.3f ms\n", what, s.n,
                s.median, s.p95, s.max, s.mean);
}

long ArgNumber(const std::string& name, const std::string& v, long lo, long hi) {
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < lo || n > hi) Fail("bad " + name + " " + v);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string kvor = (fs::path(argv[0]).parent_path() / "kvor").string();
    long lines = 300, intervalMs = 40;
    std::string samplesFile;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--kvor") kvor = value();
        else if (a == "--lines") lines = ArgNumber("line count", value(), 1, 100000);
        else if (a == "--interval") intervalMs = ArgNumber("interval", value(), 1, 10000);
        else if (a == "--samples") samplesFile = value();
        else if (a == "--help" || a == "-h") {
            std::printf("usage: kvor-latency [--kvor PATH] [--lines N] [--interval MS] [--samples FILE]\n"
                        "  --kvor PATH      the station program (default: kvor beside this one)\n"
                        "  --lines N        monitor lines to send, each from a new station (300)\n"
                        "  --interval MS    milliseconds between them (40)\n"
                        "  --samples FILE   write each line's latency in milliseconds to FILE\n");
            return 0;
        } else {
            Fail("unknown option " + a);
        }
    }
    signal(SIGPIPE, SIG_IGN);

    char tmpl[] = "/tmp/kvor-latency-XXXXXX";
    if (!::mkdtemp(tmpl)) Fail("cannot make a scratch directory");
    const fs::path work = tmpl;
    const std::string station = (work / "station").string(), trace = (work / "trace.txt").string(),
                      output = (work / "kvor.out").string();
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{work};

    pid_t made = Spawn({kvor, "--new-station", station}, output);
    if (made < 0 || Reap(made, 20) != 0) Fail("cannot make a station directory with " + kvor);
    {
        // The 21 lines of the configuration: the own station with a known
        // position, the TNC on COM1 at 9600, VHF, no navigation receiver.
        std::ofstream cfg(station + "/CFIG212.KVO", std::ios::binary);
        const char* lines21[] = {"N0LAT     000000 @000000/3858.50N/07629.00W-Latency test station",
                                 "COM1:", "TNC", "-1 ", "9600", " 0 ", " 39 ", " 76.5 ", " 64 ", "", "RELAY", "",
                                 " 0 ", " 0 ", "COM2:", "4800", " 0 ", " 0 ", " 60 ", "-1 ", " 0 "};
        for (const char* l : lines21) cfg << l << "\r\n";
    }

    Line line;
    Pty pty;
    std::string why;
    if (!PtyOpen(pty, why)) Fail(why);
    line.master = pty.master;
    const std::string slavePath = pty.slavePath;

    pid_t pid = Spawn({kvor, "--headless", "--dir", station, "--com1", slavePath, "--com2", "none", "--trace", trace},
                      output);
    if (pid < 0) Fail("cannot start " + kvor);
    auto stop = [&] {
        ::kill(pid, SIGTERM);
        if (Reap(pid, 5) < 0) {
            ::kill(pid, SIGKILL);
            Reap(pid, 5);
        }
    };

    // Up once the initialisation has ended with "conv"; then a moment more.
    const long long upBy = MonoMicros() + 15'000'000;
    while (line.fromStation.find("conv\r") == std::string::npos) {
        if (MonoMicros() > upBy) {
            stop();
            Fail("the station did not initialise its TNC within 15 seconds");
        }
        line.ServeUntil(MonoMicros() + 20'000);
    }
    line.ServeUntil(MonoMicros() + 500'000);

    // The lines: position reports and status texts by turns, each from a
    // station not heard before.
    std::vector<std::string> calls;
    std::vector<long long> written;
    const long long first = MonoMicros();
    for (long i = 0; i < lines; i++) {
        line.ServeUntil(first + i * intervalMs * 1000);
        char call[16], text[128];
        std::snprintf(call, sizeof call, "LT%04ld", i % 10000);
        if (i % 2 == 0)
            std::snprintf(text, sizeof text, "!38%02ld.%02ldN/076%02ld.00W-Latency probe %ld", 40 + i % 20, i % 60,
                          20 + i % 20, i);
        else
            std::snprintf(text, sizeof text, "Latency probe %ld, a status text", i);
        SimPacket p;
        p.source = call;
        p.dest = i % 2 == 0 ? "BEACON" : "CQ";
        p.info = text;
        line.tnc.Hear(p, line.tnc.ScenarioTime(RealClock()), false);
        line.tnc.air.clear();
        const std::string out = line.tnc.TakeOutput();
        calls.push_back(call);
        written.push_back(MonoMicros());
        line.Write(out);
    }

    // Every line in the trace, or three seconds of quiet.
    std::map<std::string, std::pair<long long, int>> seen;   // call: first trace time, entry
    auto readTrace = [&] {
        std::ifstream f(trace);
        std::string l;
        while (std::getline(f, l)) {
            std::istringstream in(l);
            std::string us, kind, source, entry;
            if (!std::getline(in, us, '\t') || !std::getline(in, kind, '\t') || !std::getline(in, source, '\t') ||
                !std::getline(in, entry))
                continue;
            if (!seen.count(source)) seen[source] = {std::atoll(us.c_str()), std::atoi(entry.c_str())};
        }
    };
    const long long giveUp = MonoMicros() + 3'000'000;
    for (;;) {
        line.ServeUntil(MonoMicros() + 100'000);
        seen.clear();
        readTrace();
        bool all = true;
        for (const std::string& c : calls) all = all && seen.count(c);
        if (all || MonoMicros() > giveUp) break;
    }
    stop();
    PtyClose(pty);

    std::vector<double> all, quiet, visited;
    size_t missing = 0, outside = 0;
    std::FILE* samples = samplesFile.empty() ? nullptr : std::fopen(samplesFile.c_str(), "w");
    for (size_t i = 0; i < calls.size(); i++) {
        auto it = seen.find(calls[i]);
        if (it == seen.end()) {
            missing++;
            continue;
        }
        if (it->second.second < 1) outside++;
        const long long at = it->second.first;
        const double ms = double(at - written[i]) / 1000.0;
        all.push_back(ms);
        bool metVisit = false;
        for (const Line::Visit& v : line.visits) metVisit = metVisit || (v.from <= at && v.to >= written[i]);
        (metVisit ? visited : quiet).push_back(ms);
        if (samples) std::fprintf(samples, "%s\t%.3f\t%s\n", calls[i].c_str(), ms, metVisit ? "visit" : "quiet");
    }
    if (samples) std::fclose(samples);

    std::printf("kvor-latency: %ld monitor lines, one every %ld ms, from new stations\n", lines, intervalMs);
    Print("all lines", Describe(all));
    Print("lines clear of TNC visits", Describe(quiet));
    Print("lines that met a TNC visit", Describe(visited));
    std::printf("command-mode visits of the station meanwhile: %zu\n", line.visits.size());
    if (missing || outside) {
        std::printf("FAULT: %zu lines never reached the trace, %zu did not reach LATEST\n", missing, outside);
        return 1;
    }
    return 0;
}
