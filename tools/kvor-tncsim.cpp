// kvor-tncsim: the simulated TNC and its net as a program of its own, served
// on a pseudo-terminal (the station opens its slave side as a serial device)
// or on a TCP port on the loopback interface.  It logs every byte the
// station sends, escaped and time-stamped, so that a test can compare what
// the station sent byte for byte, and the packets on the simulated air.
//
// The first line on standard output names what to give the station: the
// slave device ("/dev/pts/7") or the TCP endpoint ("tcp:127.0.0.1:8001").
//
// With --kiss it is a KISS TNC instead ("kiss:/dev/pts/7",
// "kiss-tcp:127.0.0.1:8001"), and with --feed PORT an internet feed server
// ("feed:127.0.0.1:14580") that plays the scenario's packets as feed lines.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/net.h"
#include "platform/pty.h"
#include "sim/sim.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

double RealClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Usage(FILE* to) {
    std::fprintf(to,
        "usage: kvor-tncsim [options]\n"
        "  --scenario FILE    the scenario to play (default: the built-in Chesapeake Bay net)\n"
        "  --tcp PORT         serve on 127.0.0.1:PORT instead of a pseudo-terminal (0: any free port)\n"
        "  --kiss             be a KISS TNC: frames in and out instead of commands and monitor lines\n"
        "  --feed PORT        be an internet feed server on 127.0.0.1:PORT instead (0: any free port)\n"
        "  --log FILE         log the station's bytes, the TNC's answers and the air to FILE\n"
        "  --speed X          run the scenario X times faster than the clock (default 1)\n"
        "  --check FILE       read a scenario, report what is wrong with it, and stop\n"
        "  --print-default    print the built-in scenario and stop\n"
        "  --sent LOG         print the bytes the station sent, as a log recorded them, and stop\n"
        "  --help             this text\n"
        "The first line of output names the endpoint for the station's --com1.\n");
}

struct Log {
    FILE* f = nullptr;
    double t0 = RealClock();
    std::string pending;   // station bytes not yet ended by a carriage return

    void Line(const char* tag, std::string_view text) {
        if (!f) return;
        std::string s(text);
        std::fprintf(f, "%10.3f %s %s\n", RealClock() - t0, tag, s.c_str());
        std::fflush(f);
    }
    // Bytes, one log line per carriage return, so each command or packet
    // the station sends stands on a line of its own.
    void Bytes(const char* tag, std::string_view b) {
        if (!f) return;
        while (!b.empty()) {
            size_t cr = b.find('\r');
            size_t n = cr == std::string_view::npos ? b.size() : cr + 1;
            // a line feed right after the carriage return belongs to it
            if (cr != std::string_view::npos && n < b.size() && b[n] == '\n') n++;
            Line(tag, SimEscape(b.substr(0, n)));
            b.remove_prefix(n);
        }
    }
    void Air(std::vector<SimAirEvent>& air) {
        for (const SimAirEvent& e : air) Line(("air " + e.kind).c_str(), SimEscape(e.text));
        air.clear();
    }
    void Air(SimTnc& tnc) { Air(tnc.air); }
};

// What the TNC has said and the line has not taken yet.  The line takes it
// as fast as the station reads, as a TNC's own memory holds its output
// while the serial line is busy; beyond kHeldLimit the TNC's memory is full
// and what it says is lost, as it is when nobody is at the far end.
constexpr size_t kHeldLimit = 256 * 1024;

// Hands the line as much of `held` as it takes now; false when it failed.
bool Drain(int fd, std::string& held, bool socket) {
    while (!held.empty()) {
        long n = socket ? NetSend(fd, held.data(), held.size()) : long(::write(fd, held.data(), held.size()));
        if (n > 0) {
            held.erase(0, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
    return true;
}

// One step of serving: wait for bytes, room on the line or the next due
// time, hand the bytes to the TNC, write what it says.  False when the far
// end closed.
bool Serve(int fd, SimTnc& tnc, Log& log, bool socket, std::string& held) {
    double now = RealClock();
    pollfd pf{fd, short(POLLIN | (held.empty() ? 0 : POLLOUT)), 0};
    int n = ::poll(&pf, 1, int(tnc.NextDue(now, 0.25) * 1000) + 1);
    now = RealClock();
    bool open = true;
    if (n > 0 && (pf.revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[1024];
        long got = socket ? NetRecv(fd, buf, sizeof buf) : long(::read(fd, buf, sizeof buf));
        if (got > 0) {
            std::string_view b(buf, size_t(got));
            log.Bytes("<", b);
            tnc.Input(b, now);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
            open = false;
        }
    }
    tnc.Tick(now);
    log.Air(tnc);
    std::string out = tnc.TakeOutput();
    if (!out.empty()) {
        log.Bytes(">", out);
        if (held.size() + out.size() > kHeldLimit) log.Line("lost", std::to_string(out.size()) + " bytes, the line has taken nothing for too long");
        else held += out;
    }
    if (!Drain(fd, held, socket) && socket) open = false;
    return open;
}

// One step of the feed server: as Serve.  The client's lines are logged as
// the server read them, the passcode of the login hidden.
bool ServeFeed(int fd, SimFeedServer& server, Log& log, std::string& held) {
    double now = RealClock();
    pollfd pf{fd, short(POLLIN | (held.empty() ? 0 : POLLOUT)), 0};
    int n = ::poll(&pf, 1, int(server.NextDue(now, 0.25) * 1000) + 1);
    now = RealClock();
    bool open = true;
    if (n > 0 && (pf.revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[1024];
        long got = NetRecv(fd, buf, sizeof buf);
        if (got > 0) server.Input(std::string_view(buf, size_t(got)), now);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) open = false;
    }
    server.Tick(now);
    for (const std::string& l : server.said) log.Line("<", l);
    server.said.clear();
    log.Air(server.air);
    std::string out = server.TakeOutput();
    if (!out.empty()) {
        log.Bytes(">", out);
        if (held.size() + out.size() > kHeldLimit) log.Line("lost", std::to_string(out.size()) + " bytes, the client has taken nothing for too long");
        else held += out;
    }
    if (!Drain(fd, held, true)) open = false;
    return open && (!server.closed || !held.empty());
}

int PrintSent(const char* path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "kvor-tncsim: %s cannot be read\n", path);
        return 1;
    }
    std::string line, bytes;
    while (std::getline(f, line)) {
        // "   12.345 < text"
        size_t tag = line.find(" < ");
        if (tag == std::string::npos || line.find_first_not_of(" 0123456789.") != tag + 1) continue;
        bytes += SimUnescape(std::string_view(line).substr(tag + 3));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioFile, logFile;
    int tcpPort = -1, feedPort = -1;
    bool kiss = false;
    double speed = 1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kvor-tncsim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scenario") scenarioFile = value();
        else if (a == "--log") logFile = value();
        else if (a == "--kiss") kiss = true;
        else if (a == "--tcp" || a == "--feed") {
            std::string v = value();
            char* end = nullptr;
            long p = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || p < 0 || p > 65535) {
                std::fprintf(stderr, "kvor-tncsim: bad port %s\n", v.c_str());
                return 2;
            }
            (a == "--tcp" ? tcpPort : feedPort) = int(p);
        } else if (a == "--speed") {
            std::string v = value();
            char* end = nullptr;
            speed = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !(speed > 0) || speed > 1000) {
                std::fprintf(stderr, "kvor-tncsim: bad speed %s (above 0, at most 1000)\n", v.c_str());
                return 2;
            }
        } else if (a == "--check") {
            SimScenario sc;
            std::string err;
            std::string file = value();
            if (!SimLoadScenario(file, sc, err)) {
                std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
                return 2;
            }
            std::printf("%s: %zu entries, %zu digipeaters\n", file.c_str(), sc.entries.size(), sc.digis.size());
            return 0;
        } else if (a == "--print-default") {
            std::string_view d = SimDefaultScenario();
            std::fwrite(d.data(), 1, d.size(), stdout);
            return 0;
        } else if (a == "--sent") {
            return PrintSent(value().c_str());
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kvor-tncsim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }

    if (feedPort >= 0 && (kiss || tcpPort >= 0)) {
        std::fprintf(stderr, "kvor-tncsim: --feed serves a feed; it goes without --kiss and --tcp\n");
        return 2;
    }

    SimScenario scenario;
    std::string err;
    bool ok = scenarioFile.empty() ? SimParseScenario(SimDefaultScenario(), scenario, err)
                                   : SimLoadScenario(scenarioFile, scenario, err);
    if (!ok) {
        std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
        return 2;
    }
    Log log;
    if (!logFile.empty()) {
        log.f = std::fopen(logFile.c_str(), "w");
        if (!log.f) {
            std::fprintf(stderr, "kvor-tncsim: cannot write %s: %s\n", logFile.c_str(), std::strerror(errno));
            return 2;
        }
    }

    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto fresh = [&] {
        auto t = std::make_unique<SimTnc>(scenario);
        t->speed = speed;
        t->kiss = kiss;
        return t;
    };
    const std::string prefix = kiss ? "kiss:" : "";

    if (feedPort >= 0) {
        int port = feedPort;
        int ls = NetListenLoopback(port, err);
        if (ls < 0) {
            std::fprintf(stderr, "kvor-tncsim: cannot listen on 127.0.0.1:%d: %s\n", feedPort, err.c_str());
            return 1;
        }
        std::printf("feed:127.0.0.1:%d\n", port);
        std::fflush(stdout);
        log.Line("start", "feed 127.0.0.1:" + std::to_string(port));
        while (!gStop) {
            int c = NetAccept(ls, 250);
            if (c < 0) continue;
            ::fcntl(c, F_SETFL, ::fcntl(c, F_GETFL) | O_NONBLOCK);
            log.Line("connect", "");
            SimFeedServer server(scenario);
            server.tnc.speed = speed;
            std::string held;
            while (!gStop && ServeFeed(c, server, log, held)) {}
            log.Line("disconnect", server.refused ? std::to_string(server.refused) + " lines refused" : "");
            NetClose(c);
        }
        NetClose(ls);
        log.Line("end", "");
        if (log.f) std::fclose(log.f);
        return 0;
    }

    if (tcpPort < 0) {
        Pty pty;
        if (!PtyOpen(pty, err)) {
            std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
            return 1;
        }
        const std::string& slavePath = pty.slavePath;
        std::printf("%s%s\n", prefix.c_str(), slavePath.c_str());
        std::fflush(stdout);
        log.Line("start", "pty " + slavePath + (scenarioFile.empty() ? " built-in scenario" : " " + scenarioFile));
        auto tnc = fresh();
        std::string held;
        while (!gStop) Serve(pty.master, *tnc, log, false, held);
        PtyClose(pty);
    } else {
        int port = tcpPort;
        int ls = NetListenLoopback(port, err);
        if (ls < 0) {
            std::fprintf(stderr, "kvor-tncsim: cannot listen on 127.0.0.1:%d: %s\n", tcpPort, err.c_str());
            return 1;
        }
        std::printf("%s:127.0.0.1:%d\n", kiss ? "kiss-tcp" : "tcp", port);
        std::fflush(stdout);
        log.Line("start", "tcp 127.0.0.1:" + std::to_string(port));
        while (!gStop) {
            int c = NetAccept(ls, 250);
            if (c < 0) continue;
            ::fcntl(c, F_SETFL, ::fcntl(c, F_GETFL) | O_NONBLOCK);
            // A serial line has one far end: the TNC is fresh for each
            // connection, and others wait until it ends.
            log.Line("connect", "");
            auto tnc = fresh();
            std::string held;
            while (!gStop && Serve(c, *tnc, log, true, held)) {}
            log.Line("disconnect", "");
            NetClose(c);
        }
        NetClose(ls);
    }
    log.Line("end", "");
    if (log.f) std::fclose(log.f);
    return 0;
}
