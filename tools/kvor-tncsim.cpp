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
// With --feed and a radio (--pty or --tcp) it plays both ends of a gateway
// from one scenario and one clock: the radio's side on the TNC, the feed's
// on the server; the second line of output names the feed.  Both serve
// from one thread, in one wait.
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
        "  --scenario FILE    the scenario to play (default: the built-in Chesapeake Bay net; with\n"
        "                     a radio and a feed, the built-in gateway's scenario)\n"
        "  --tcp PORT         serve on 127.0.0.1:PORT instead of a pseudo-terminal (0: any free port)\n"
        "  --kiss             be a KISS TNC: frames in and out instead of commands and monitor lines\n"
        "  --feed PORT        be an internet feed server on 127.0.0.1:PORT (0: any free port), alone\n"
        "                     or beside the radio of --pty or --tcp: the two ends of a gateway\n"
        "  --pty              beside --feed: the radio on a pseudo-terminal\n"
        "  --radio-rate N     a load of N frames a second on the radio from many senders\n"
        "  --feed-rate N      a load of N lines a second on the feed from many senders\n"
        "  --log FILE         log the station's bytes, the TNC's answers and the air to FILE\n"
        "  --speed X          run the scenario X times faster than the clock (default 1)\n"
        "  --check FILE       read a scenario, report what is wrong with it, and stop\n"
        "  --print-default    print the built-in scenario and stop\n"
        "  --print-gate       print the built-in gateway's scenario and stop\n"
        "  --sent LOG         print the bytes the station sent, as a log recorded them, and stop\n"
        "  --help             this text\n"
        "The first line of output names the endpoint for the station's --com1; beside a radio,\n"
        "the second names the feed's (feed:127.0.0.1:PORT).\n");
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

// Output of a TNC or server for its line: logged, then held until the line
// takes it.
void Hold(Log& log, const std::string& tag, const std::string& out, std::string& held, const char* who) {
    if (out.empty()) return;
    log.Bytes((tag + ">").c_str(), out);
    if (held.size() + out.size() > kHeldLimit)
        log.Line((tag + "lost").c_str(), std::to_string(out.size()) + " bytes, " + who + " has taken nothing for too long");
    else
        held += out;
}

// The radio: a TNC on a pseudo-terminal (for the program's life) or on a
// TCP port (a fresh one for each connection, one connection at a time).
struct Radio {
    bool on = false, tcp = false;
    Pty pty;
    int listener = -1, fd = -1;
    std::unique_ptr<SimTnc> tnc;
    std::string held;
};

// The internet feed: a fresh server for each connection, one at a time.
struct Feed {
    bool on = false;
    int listener = -1, fd = -1;
    std::unique_ptr<SimFeedServer> server;
    std::string held;
    std::string tag;   // before its log lines: "feed " beside a radio
};

// One step of the radio after the wait: the bytes the station sent to the
// TNC, the TNC's time, what it says on the line.  False when the far end
// of a TCP connection closed.
bool RadioStep(Radio& r, short revents, Log& log, double now) {
    bool open = true;
    const int fd = r.tcp ? r.fd : r.pty.master;
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[1024];
        long got = r.tcp ? NetRecv(fd, buf, sizeof buf) : long(::read(fd, buf, sizeof buf));
        if (got > 0) {
            std::string_view b(buf, size_t(got));
            log.Bytes("<", b);
            r.tnc->Input(b, now);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
            open = false;
        }
    }
    r.tnc->Tick(now);
    log.Air(*r.tnc);
    Hold(log, "", r.tnc->TakeOutput(), r.held, "the line");
    if (!Drain(fd, r.held, r.tcp) && r.tcp) open = false;
    return open || !r.tcp;
}

// One step of the feed server: as RadioStep.  The client's lines are
// logged as the server read them, the passcode of the login hidden.
bool FeedStep(Feed& f, short revents, Log& log, double now) {
    SimFeedServer& server = *f.server;
    bool open = true;
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[1024];
        long got = NetRecv(f.fd, buf, sizeof buf);
        if (got > 0) server.Input(std::string_view(buf, size_t(got)), now);
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) open = false;
    }
    server.Tick(now);
    for (const std::string& l : server.said) log.Line((f.tag + "<").c_str(), l);
    server.said.clear();
    for (const std::string& l : server.refusals) log.Line((f.tag + "refused").c_str(), l);
    server.refusals.clear();
    // Beside a radio "air" is the radio's: the feed's air is "feed tx",
    // "feed net".
    for (const SimAirEvent& e : server.air)
        log.Line(((f.tag.empty() ? "air " : f.tag) + e.kind).c_str(), SimEscape(e.text));
    server.air.clear();
    Hold(log, f.tag, server.TakeOutput(), f.held, "the client");
    if (!Drain(f.fd, f.held, true)) open = false;
    return open && (!server.closed || !f.held.empty());
}

// A connection accepted on a listening socket, not blocking; -1 for none.
int Accept(int listener) {
    int c = NetAccept(listener, 0);
    if (c >= 0) ::fcntl(c, F_SETFL, ::fcntl(c, F_GETFL) | O_NONBLOCK);
    return c;
}

std::string Counts(const SimFeedServer& s) {
    std::string t = std::to_string(s.served) + " lines served, " + std::to_string(s.own) + " own and " +
                    std::to_string(s.gated) + " passed on taken";
    if (s.refused) t += ", " + std::to_string(s.refused) + " lines refused";
    return t;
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
    bool kiss = false, pty = false;
    double speed = 1, radioRate = 0, feedRate = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kvor-tncsim: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // A number above 0 and at most `most`, or the program stops.
        auto number = [&](const char* what, double most) {
            std::string v = value();
            char* end = nullptr;
            double x = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !(x > 0) || x > most) {
                std::fprintf(stderr, "kvor-tncsim: bad %s %s (above 0, at most %g)\n", what, v.c_str(), most);
                std::exit(2);
            }
            return x;
        };
        if (a == "--scenario") scenarioFile = value();
        else if (a == "--log") logFile = value();
        else if (a == "--kiss") kiss = true;
        else if (a == "--pty") pty = true;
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
            speed = number("speed", 1000);
        } else if (a == "--radio-rate") {
            radioRate = number("rate", 10000);
        } else if (a == "--feed-rate") {
            feedRate = number("rate", 10000);
        } else if (a == "--check") {
            SimScenario sc;
            std::string err;
            std::string file = value();
            if (!SimLoadScenario(file, sc, err)) {
                std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
                return 2;
            }
            const size_t onFeed = SimFeedEntries(sc);
            std::string feedPart = onFeed ? " (" + std::to_string(onFeed) + " on the feed)" : "";
            std::printf("%s: %zu entries%s, %zu digipeaters\n", file.c_str(), sc.entries.size(), feedPart.c_str(),
                        sc.digis.size());
            return 0;
        } else if (a == "--print-default" || a == "--print-gate") {
            std::string_view d = a == "--print-gate" ? SimGateScenario() : SimDefaultScenario();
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

    // The radio is served unless the feed is served alone; beside the feed
    // it needs its transport named.
    Radio radio;
    Feed feed;
    feed.on = feedPort >= 0;
    radio.tcp = tcpPort >= 0;
    radio.on = !feed.on || radio.tcp || pty;
    if (pty && radio.tcp) {
        std::fprintf(stderr, "kvor-tncsim: --pty and --tcp are two ways to serve the radio; give one\n");
        return 2;
    }
    if (feed.on && kiss && !radio.on) {
        std::fprintf(stderr, "kvor-tncsim: --feed serves a feed; for a KISS TNC beside it give --pty or --tcp PORT\n");
        return 2;
    }
    if (radioRate > 0 && !radio.on) {
        std::fprintf(stderr, "kvor-tncsim: --radio-rate needs a radio (--pty or --tcp PORT beside --feed)\n");
        return 2;
    }
    if (feedRate > 0 && !feed.on) {
        std::fprintf(stderr, "kvor-tncsim: --feed-rate needs --feed PORT\n");
        return 2;
    }
    const bool both = radio.on && feed.on;
    feed.tag = both ? "feed " : "";

    // Both ends of a gateway play the built-in gateway's scenario unless
    // another is given; one alone plays the built-in net.
    SimScenario scenario;
    std::string err;
    bool ok = !scenarioFile.empty() ? SimLoadScenario(scenarioFile, scenario, err)
                                    : SimParseScenario(both ? SimGateScenario() : SimDefaultScenario(), scenario, err);
    if (!ok) {
        std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
        return 2;
    }
    const std::string played = !scenarioFile.empty() ? " " + scenarioFile : both ? " built-in gateway scenario" : " built-in scenario";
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

    // Beside each other the two ends share the scenario's clock: it starts
    // when the first of them starts, and an end that comes later (or
    // again, after its connection ended) joins it where it stands.
    std::shared_ptr<SimSharedStart> start = both ? std::make_shared<SimSharedStart>() : nullptr;
    auto freshTnc = [&] {
        auto t = std::make_unique<SimTnc>(scenario);
        t->speed = speed;
        t->kiss = kiss;
        t->shared = start;
        t->load.rate = radioRate;
        return t;
    };
    auto freshServer = [&] {
        auto s = std::make_unique<SimFeedServer>(scenario);
        s->tnc.speed = speed;
        s->tnc.playsRadio = !both;
        s->tnc.shared = start;
        s->tnc.load.rate = feedRate;
        return s;
    };

    // The first line names the radio's endpoint, the second (or the only
    // one, for a feed alone) the feed's.
    if (radio.on && !radio.tcp) {
        if (!PtyOpen(radio.pty, err)) {
            std::fprintf(stderr, "kvor-tncsim: %s\n", err.c_str());
            return 1;
        }
        std::printf("%s%s\n", kiss ? "kiss:" : "", radio.pty.slavePath.c_str());
        log.Line("start", "pty " + radio.pty.slavePath + played);
        radio.tnc = freshTnc();
    } else if (radio.on) {
        int port = tcpPort;
        radio.listener = NetListenLoopback(port, err);
        if (radio.listener < 0) {
            std::fprintf(stderr, "kvor-tncsim: cannot listen on 127.0.0.1:%d: %s\n", tcpPort, err.c_str());
            return 1;
        }
        std::printf("%s:127.0.0.1:%d\n", kiss ? "kiss-tcp" : "tcp", port);
        log.Line("start", "tcp 127.0.0.1:" + std::to_string(port));
    }
    if (feed.on) {
        int port = feedPort;
        feed.listener = NetListenLoopback(port, err);
        if (feed.listener < 0) {
            std::fprintf(stderr, "kvor-tncsim: cannot listen on 127.0.0.1:%d: %s\n", feedPort, err.c_str());
            return 1;
        }
        std::printf("feed:127.0.0.1:%d\n", port);
        log.Line("start", "feed 127.0.0.1:" + std::to_string(port));
    }
    std::fflush(stdout);

    // One wait for everything: bytes from either end, room on either line,
    // a connection, or the next thing due.
    while (!gStop) {
        pollfd pf[2];
        int n = 0, ri = -1, fi = -1;
        double now = RealClock(), wait = 0.25;
        if (radio.on) {
            int fd = radio.tcp ? (radio.fd >= 0 ? radio.fd : radio.listener) : radio.pty.master;
            short events = short(POLLIN | (radio.tnc && !radio.held.empty() ? POLLOUT : 0));
            ri = n;
            pf[n++] = pollfd{fd, events, 0};
            if (radio.tnc) wait = std::min(wait, radio.tnc->NextDue(now, 0.25));
        }
        if (feed.on) {
            int fd = feed.fd >= 0 ? feed.fd : feed.listener;
            short events = short(POLLIN | (feed.server && !feed.held.empty() ? POLLOUT : 0));
            fi = n;
            pf[n++] = pollfd{fd, events, 0};
            if (feed.server) wait = std::min(wait, feed.server->NextDue(now, 0.25));
        }
        ::poll(pf, nfds_t(n), int(wait * 1000) + 1);
        now = RealClock();

        if (ri >= 0 && radio.tcp && radio.fd < 0) {
            if ((pf[ri].revents & POLLIN) && (radio.fd = Accept(radio.listener)) >= 0) {
                // A serial line has one far end: the TNC is fresh for each
                // connection, and others wait until it ends.
                log.Line("connect", "");
                radio.tnc = freshTnc();
                radio.held.clear();
                pf[ri].revents = 0;
            }
        }
        if (radio.tnc && !RadioStep(radio, ri >= 0 ? pf[ri].revents : 0, log, now)) {
            log.Line("disconnect", "");
            NetClose(radio.fd);
            radio.fd = -1;
            radio.tnc.reset();
        }

        if (fi >= 0 && feed.fd < 0) {
            if ((pf[fi].revents & POLLIN) && (feed.fd = Accept(feed.listener)) >= 0) {
                log.Line((feed.tag + "connect").c_str(), "");
                feed.server = freshServer();
                feed.held.clear();
                pf[fi].revents = 0;
            }
        }
        if (feed.server && !FeedStep(feed, fi >= 0 ? pf[fi].revents : 0, log, now)) {
            log.Line((feed.tag + "disconnect").c_str(), Counts(*feed.server));
            NetClose(feed.fd);
            feed.fd = -1;
            feed.server.reset();
        }
    }
    if (radio.tnc && radio.tcp) log.Line("disconnect", "");
    if (feed.server) log.Line((feed.tag + "disconnect").c_str(), Counts(*feed.server));
    NetClose(radio.fd);
    NetClose(radio.listener);
    NetClose(feed.fd);
    NetClose(feed.listener);
    if (radio.on && !radio.tcp) PtyClose(radio.pty);
    log.Line("end", "");
    if (log.f) std::fclose(log.f);
    return 0;
}
