// The threads behind kiss:, kiss-tcp: and feed: (see endpoint.h).  Each
// thread owns its TNC and the device or connection beyond, and serves the
// station's port itself: what the TNC prints goes straight into the port's
// receive buffer, what the station writes to the port comes to the TNC.  It
// waits for bytes from the device, for the station (bytes written, room in a
// full buffer), or for the next thing due (an attempt to reach the device,
// the TNC's own beacon), on the real clock.
//
// When the station's buffer is full, a KISS TNC is not read: what it sends
// waits in the kernel (the tty's queue, the socket's buffer) and then in the
// TNC itself, as it would for a station that reads slowly.  A feed server
// does not wait for a slow client, so the feed is read on: the monitor lines
// the station has no room for wait here up to a limit, and beyond it are
// dropped, whole, and counted (the endpoint's last report says how many).
//
// Like the port's own readers, the thread gathers under a steady stream: a
// read of the device follows the one before by kGather at least, unless that
// one brought a backlog, so that a thousand frames a second wake the station
// a hundred times, some ten lines at a time.
#include "tnc/endpoint.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/text.h"
#include "platform/device.h"
#include "platform/net.h"
#include "platform/platform.h"
#include "tnc/feed.h"
#include "tnc/kiss.h"

namespace {

// The kinds (see endpoint.h), in the order --help lists them.
constexpr TncEndpointKind kKinds[] = {
    {"kiss:", 0, TncAir::KissDevice, "kiss:DEVICE", "the station's own TNC on a KISS TNC at a serial device",
     " names no device (kiss:DEVICE)"},
    {"kiss-tcp:", KissDefaultPort, TncAir::KissTcp, "kiss-tcp:HOST[:PORT]",
     "... on a KISS TNC at a TCP port (default 8001)", " is not kiss-tcp:HOST or kiss-tcp:HOST:PORT"},
    {"feed:", FeedDefaultPort, TncAir::Feed, "feed:HOST[:PORT]", "... on an internet feed server (default port 14580)",
     " is not feed:HOST or feed:HOST:PORT"},
};

double RealClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// "HOST" or "HOST:PORT" with the default port filled in; "" when the port
// is not a number from 1 to 65535 or there is no host.
std::string HostPort(std::string_view s, int defaultPort) {
    size_t colon = s.rfind(':');
    std::string host(s.substr(0, colon)), port = colon == std::string_view::npos ? std::to_string(defaultPort)
                                                                                 : std::string(s.substr(colon + 1));
    bool digits = port.size() <= 5 && AllDigits(port);
    if (host.empty() || !digits || std::stol(port) < 1 || std::stol(port) > 65535) return "";
    return host + ":" + port;
}

bool Parse(const std::string& ep, TncAir& air, std::string& target) {
    const TncEndpointKind* k = FindTncEndpointKind(ep);
    if (!k) return false;
    air = k->air;
    const std::string_view rest = std::string_view(ep).substr(k->prefix.size());
    target = k->defaultPort == 0 ? std::string(rest) : HostPort(rest, k->defaultPort);
    return !target.empty();
}

constexpr auto kGather = std::chrono::milliseconds(10);
constexpr long kBacklog = 2048;
// The feed's lines that may wait for room in the station's buffer: some
// twelve thousand, more than a world feed brings while the operator answers
// a prompt.
constexpr size_t kFeedBacklog = 1 << 20;

struct Endpoint {
    TncAir kind = TncAir::KissTcp;
    std::string name;          // as the operator wrote it
    std::string target;        // the device, or HOST:PORT
    std::string endpoint;      // "served:N", as the platform knows it
    TncEndpointOptions opt;
    int served = 0;            // the station's port, served by this thread
    KissTnc kiss;
    FeedTnc feed;
    // What the TNC printed that the station's buffer had no room for yet,
    // and the feed's lines dropped for want of it.
    std::string toStation;
    long droppedBusy = 0;

    // The station's facts, handed over from the station's thread.
    std::mutex m;
    bool factsGiven = false;
    TncStationFacts given;
    std::atomic<bool> stop{false};
    std::thread thread;
    // The feed holds a passcode that lets it send (feed.login.passcode,
    // its one copy); cleared when the copy is wiped.
    std::atomic<bool> holdsPasscode{false};

    // The rest belongs to the endpoint's thread.
    bool configured = false;
    TncStationFacts facts;

    // The device or connection, and what is known of its outages.
    int dev = -1;
    bool downSaid = false;
    double nextTry = 0, pause = 1, upSince = 0;
    bool refused = false;      // the login cannot be made: no attempts

    Tnc2& Tnc() { return kind == TncAir::Feed ? static_cast<Tnc2&>(feed) : static_cast<Tnc2&>(kiss); }
    std::string& ToDevice() { return kind == TncAir::Feed ? feed.toServer : kiss.toDevice; }

    ~Endpoint() {
        stop = true;
        if (thread.joinable()) thread.join();
        ServedRemove(served);
        CloseDevice();
        std::string s = Summary();
        if (!s.empty()) Report(name + ": " + s);
    }

    // What the TNC heard, dropped and could not send, for the last report.
    std::string Summary() const {
        std::string s;
        auto add = [&](long n, const char* what) {
            if (n > 0) s += (s.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
        };
        if (kind == TncAir::Feed) {
            if (feed.gateway)
                s = feed.lastAnswer == FeedAnswer::Verified     ? "verified"
                    : feed.lastAnswer == FeedAnswer::Unverified ? "unverified (nothing gated to the feed)"
                                                                : "no login answer (nothing gated to the feed)";
            add(feed.heard, "packets heard");
            add(feed.bad, "lines dropped (no packet)");
            add(feed.reader.dropped, "lines dropped (too long)");
            add(droppedBusy, "lines dropped (the station was busy)");
            add(feed.sent, "packets sent");
            add(feed.notSent, "packets not sent");
            add(feed.gateSent, "lines gated to the server");
            add(feed.gateNotSent, "lines not gated (not verified, away or backlog full)");
            add(feed.gateRefused, "lines refused (of no gateway's form)");
            return s;
        }
        add(kiss.heard, "packets heard");
        for (size_t f = 1; f < kiss.dropped.size(); f++)
            add(kiss.dropped[f], (std::string("frames dropped (") + Ax25FaultName(Ax25Fault(f)) + ")").c_str());
        add(kiss.otherFrames, "frames dropped (other KISS commands)");
        add(kiss.deframer.overlong, "frames dropped (too long)");
        add(kiss.deframer.badEscape, "frames dropped (bad escape)");
        add(kiss.sent, "packets sent");
        add(kiss.notSent, "packets not sent");
        return s;
    }

    void Report(const std::string& line) {
        if (opt.report) opt.report(line);
        else TerminalLine(line);
    }

    void CloseDevice() {
        if (dev < 0) return;
        if (kind == TncAir::KissDevice) DeviceClose(dev);
        else NetClose(dev);
        dev = -1;
    }

    long ReadDevice(char* buf, size_t n) {
        return kind == TncAir::KissDevice ? DeviceRead(dev, buf, n) : NetRecv(dev, buf, n);
    }
    long WriteDevice(const std::string& s) {
        return kind == TncAir::KissDevice ? DeviceWrite(dev, s.data(), s.size()) : NetSend(dev, s.data(), s.size());
    }

    // One attempt to reach the device.
    void Attempt(double now) {
        std::string why;
        if (kind == TncAir::KissDevice) {
            dev = DeviceOpenRaw(target, facts.baud, why);
        } else {
            dev = NetConnect(target, 2000);
            why = "no connection";
        }
        if (dev < 0) {
            Down(why, now);
            return;
        }
        upSince = now;
        if (downSaid) {
            Report(name + ": back");
            SerialFarEndBack(endpoint);
        }
        downSaid = false;
        if (kind == TncAir::Feed) feed.Connected(now);
        else kiss.Connected(now);
    }

    // The device went away, or could not be reached: said once an outage,
    // tried again after a pause that grows while it stays away.
    void Down(const std::string& why, double now) {
        if (dev >= 0) {
            CloseDevice();
            if (now - upSince > 30) pause = opt.retryFirst;
        }
        if (kind == TncAir::Feed) feed.Disconnected();
        else kiss.Disconnected();
        if (!downSaid) {
            Report(name + ": " + why + "; trying again");
            SerialFarEndDown(endpoint);
            downSaid = true;
        }
        nextTry = now + pause;
        pause = std::min(pause * 2, opt.retryMost);
    }

    // As much of what waits for the station as its buffer takes now.
    void ToStation() {
        if (toStation.empty()) return;
        size_t put = ServedPut(served, toStation);
        toStation.erase(0, put);
    }
    // Monitor lines of packets heard on the feed: whole lines wait while
    // the backlog has room, the rest are dropped.
    void FeedLinesToStation(const std::string& said) {
        for (size_t at = 0; at < said.size();) {
            size_t end = said.find('\r', at);
            end = end == std::string::npos ? said.size() : end + 1;
            if (end < said.size() && said[end] == '\n') end++;
            if (toStation.size() + (end - at) <= kFeedBacklog) toStation.append(said, at, end - at);
            else droppedBusy++;
            at = end;
        }
    }

    void Configure(const TncStationFacts& f) {
        facts = f;
        configured = true;
        pause = opt.retryFirst;
        if (kind != TncAir::Feed) return;
        // The passcode is in the login already, taken at the start.
        feed.login.call = f.call;
        feed.login.version = f.version;
        feed.login.filter = opt.filter.empty() ? FeedRadiusFilter(f.lat, f.lonEast, f.rangeMiles) : opt.filter;
        std::string problem = FeedLoginProblem(feed.login);
        if (!problem.empty()) {
            refused = true;
            WipePasscode();
            Report(name + ": " + problem + "; the feed is not used");
            SerialFarEndDown(endpoint);
        }
    }

    // The feed's passcode and what of the login line waits, wiped: the
    // feed is not used, or it ends.
    void WipePasscode() {
        WipeText(feed.login.passcode);
        WipeText(feed.toServer);
        holdsPasscode = false;
    }

    void Serve();
};

void Endpoint::Serve() {
    using Steady = std::chrono::steady_clock;
    char buf[4096];
    Tnc2& tnc = Tnc();
    const int wake = ServedWakeFd(served);
    auto lastRead = Steady::now() - kGather;
    long lastSize = 0;
    // The station's facts, once given, and the attempt they allow: made
    // before the station's next bytes are read, so that the packets it
    // sends once it has given them find the device reached.
    auto takeFacts = [this](double now) {
        {
            std::unique_lock<std::mutex> lock(m);
            if (factsGiven) {
                factsGiven = false;
                TncStationFacts f = given;
                lock.unlock();
                Configure(f);
            }
        }
        if (configured && !refused && dev < 0 && now >= nextTry) Attempt(now);
    };
    while (!stop) {
        double now = RealClock();
        tnc.clock = now;
        takeFacts(now);
        ToStation();
        // Wait for bytes, or for the next thing due.
        double due = 0.25;
        if (configured && !refused && dev < 0) due = std::min(due, std::max(0.0, nextTry - now));
        if (tnc.nextBeacon >= 0) due = std::min(due, std::max(0.0, tnc.nextBeacon - now));
        int ms = int(due * 1000) + 1;
        // A KISS TNC waits while the station has no room; a feed is read on.
        bool readDevice = dev >= 0 && (kind == TncAir::Feed || toStation.empty());
        const auto since = Steady::now() - lastRead;
        // Gathering: the device is read when the wait is over, without a
        // second look.
        bool gathering = false;
        if (readDevice && since < kGather && lastSize < kBacklog) {
            ms = std::min(ms, int(std::chrono::duration_cast<std::chrono::milliseconds>(kGather - since).count()) + 1);
            readDevice = false;
            gathering = true;
        }
        pollfd pf[2] = {{wake, POLLIN, 0},
                        {dev, short((readDevice ? POLLIN : 0) | (ToDevice().empty() ? 0 : POLLOUT)), 0}};
        int n = ::poll(pf, dev >= 0 ? 2 : 1, ms);
        if (n < 0 && errno != EINTR) break;
        now = RealClock();
        tnc.clock = now;
        if (n > 0 && (pf[0].revents & POLLIN)) {
            ServedWoken(served);
            std::string written = ServedTake(served);
            if (!written.empty()) {
                // The station may have given its facts while the thread waited.
                if (!configured) takeFacts(now);
                if (kind == TncAir::Feed && feed.gateway) feed.GateInput(written);
                else if (kind == TncAir::Feed) feed.Keys(written, now);
                else kiss.Input(written, now);
                // The TNC's answers to the station: they wait for room
                // however long it takes.
                toStation += tnc.TakeOutput();
            }
            ToStation();
        }
        if (dev >= 0 && ((n > 0 && (pf[1].revents & (POLLIN | POLLHUP | POLLERR))) || (gathering && n == 0))) {
            long got = ReadDevice(buf, sizeof buf);
            if (got > 0) {
                lastRead = Steady::now();
                lastSize = got;
                std::string_view b(buf, size_t(got));
                if (kind == TncAir::Feed) {
                    feed.FromServer(b, now);
                    FeedLinesToStation(feed.TakeOutput());
                } else {
                    kiss.FromDevice(b, now);
                    toStation += kiss.TakeOutput();
                }
                ToStation();
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                Down(got == 0 ? "the far end closed" : "read failed", now);
            } else {
                lastSize = 0;   // nothing came while gathering: the next read waits for it
                lastRead = Steady::now() - kGather;
            }
        }
        if (dev >= 0 && kind == TncAir::Feed && now - feed.lastHeard > opt.silentLimit) {
            char said[64];
            std::snprintf(said, sizeof said, "the server said nothing for %g s", opt.silentLimit);
            Down(said, now);
        }
        tnc.Beacon(now);
        std::string& out = ToDevice();
        if (dev >= 0 && !out.empty()) {
            long sent = WriteDevice(out);
            if (sent > 0) {
                if (kind == TncAir::Feed) feed.TakeSent(size_t(sent));
                else out.erase(0, size_t(sent));
            } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                Down("write failed", now);
            }
        }
        toStation += tnc.TakeOutput();
    }
    // The station has gone: the feed ends here.
    if (kind == TncAir::Feed) WipePasscode();
}

struct Endpoints {
    std::mutex m;
    std::vector<std::unique_ptr<Endpoint>> list;
};

Endpoints& All() {
    static Endpoints e;
    return e;
}

}  // namespace

std::span<const TncEndpointKind> TncEndpointKinds() { return kKinds; }

const TncEndpointKind* FindTncEndpointKind(std::string_view ep) {
    for (const TncEndpointKind& k : kKinds)
        if (ep.starts_with(k.prefix)) return &k;
    return nullptr;
}

bool IsTncEndpoint(std::string_view ep) { return FindTncEndpointKind(ep) != nullptr; }

std::string TncEndpointProblem(const std::string& ep) {
    TncAir air;
    std::string target;
    if (Parse(ep, air, target)) return "";
    if (const TncEndpointKind* k = FindTncEndpointKind(ep)) return ep + std::string(k->problem);
    // Not one of them at all: every form, "a, b or c".
    std::string forms;
    for (size_t i = 0; i < std::size(kKinds); i++)
        forms += (i == 0 ? "" : i + 1 == std::size(kKinds) ? " or " : ", ") + std::string(kKinds[i].form);
    return ep + " is not " + forms;
}

std::string FeedRadiusFilter(double lat, double lonEast, double rangeMiles) {
    char buf[64];
    long km = std::max(1L, std::lrint(rangeMiles * 1.609344));
    std::snprintf(buf, sizeof buf, "r/%.2f/%.2f/%ld", lat, lonEast, km);
    return buf;
}

namespace {

std::string Start(const std::string& endpoint, const TncEndpointOptions& options, bool gateway, std::string& error) {
    auto e = std::make_unique<Endpoint>();
    if (!Parse(endpoint, e->kind, e->target)) {
        error = TncEndpointProblem(endpoint);
        return "";
    }
    e->feed.gateway = gateway;
    if (e->kind == TncAir::Feed) {
        // The login's call is checked once the station has read its
        // configuration; the passcode and the filter now, the passcode
        // where it stands (no copy of it is made for the check).
        std::string problem = FeedPasscodeProblem(options.passcode);
        if (problem.empty()) problem = FeedLoginProblem(FeedLogin{"N0CALL", "", "0", options.filter});
        if (!problem.empty()) {
            error = problem;
            return "";
        }
    }
    e->name = gateway ? "gateway " + endpoint : endpoint;
    e->opt = options;
    // The passcode's one copy is the feed's login; the options keep none.
    WipeText(e->opt.passcode);
    if (e->kind == TncAir::Feed) {
        e->feed.login.passcode = options.passcode;
        e->holdsPasscode = FeedCanSend(e->feed.login);
    }
    e->opt.retryFirst = std::max(0.01, options.retryFirst);
    e->opt.retryMost = std::max(e->opt.retryFirst, options.retryMost);
    e->served = ServedCreate(e->endpoint);
    if (e->served == 0) {
        error = "no port for " + endpoint;
        return "";
    }
    Endpoint* raw = e.get();
    e->thread = std::thread([raw] { raw->Serve(); });
    const std::string served = e->endpoint;
    std::lock_guard<std::mutex> lock(All().m);
    All().list.push_back(std::move(e));
    return served;
}

}  // namespace

std::string StartTncEndpoint(const std::string& endpoint, const TncEndpointOptions& options, std::string& error) {
    return Start(endpoint, options, false, error);
}

std::string StartFeedGateway(const std::string& hostPort, const TncEndpointOptions& options, std::string& error) {
    std::string served = Start("feed:" + hostPort, options, true, error);
    if (served.empty() && error.rfind("feed:", 0) == 0) error = "--feed " + hostPort + " is not HOST or HOST:PORT";
    return served;
}

void ConfigureTncEndpoints(const TncStationFacts& facts) {
    std::lock_guard<std::mutex> lock(All().m);
    for (auto& e : All().list) {
        std::lock_guard<std::mutex> one(e->m);
        e->given = facts;
        e->factsGiven = true;
    }
}

bool TncEndpointsHoldPasscode() {
    std::lock_guard<std::mutex> lock(All().m);
    for (auto& e : All().list)
        if (e->holdsPasscode) return true;
    return false;
}

void StopTncEndpoints() {
    std::lock_guard<std::mutex> lock(All().m);
    All().list.clear();
}
