// The simulated devices inside the station's own process (`--com1 sim`,
// `--com2 sim-gps`, `--com2 sim-wx`): a socket pair whose one end the
// platform opens as the descriptor endpoint "fd:N", while a thread of its
// own runs the simulated TNC, GPS or weather station on the other end on
// the real clock.  To the station it is a device on a serial line like any
// other.  Beside them the feed server of a gateway's scenario, on a thread
// of its own listening on a loopback port: to the station an internet feed
// like any other.  The simulated TNCs and feed servers of the process
// share one scenario clock, so that the two sides of a gateway's scenario
// keep their times to each other.
#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/net.h"
#include "sim/sim.h"

namespace {

double RealClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct Running {
    int fd = -1;                 // our end
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Running() {
        stop = true;
        if (thread.joinable()) thread.join();
        NetClose(fd);
    }
};

struct Endpoints {
    std::mutex m;
    std::vector<std::unique_ptr<Running>> list;
    std::shared_ptr<SimSharedStart> start = std::make_shared<SimSharedStart>();
};

Endpoints& All() {
    static Endpoints e;
    return e;
}

// Runs a device (the TNC, the GPS, the weather station) on its socket
// until the station closes its end or the endpoint stops.
template <class Device>
void Serve(Running* r, Device* tnc) {
    std::unique_ptr<Device> owned(tnc);
    char buf[1024];
    while (!r->stop) {
        double now = RealClock();
        int wait = int(tnc->NextDue(now, 0.25) * 1000) + 1;
        pollfd pf{r->fd, POLLIN, 0};
        int n = ::poll(&pf, 1, wait);
        if (n < 0 && errno != EINTR) break;
        now = RealClock();
        if (n > 0) {
            long got = NetRecv(r->fd, buf, sizeof buf);
            if (got == 0) break;   // the station closed its end
            if (got > 0) tnc->Input(std::string_view(buf, size_t(got)), now);
            else if (errno != EAGAIN && errno != EINTR) break;
        }
        tnc->Tick(now);
        if constexpr (requires { tnc->air; }) tnc->air.clear();
        std::string out = tnc->TakeOutput();
        if (!out.empty() && !NetSendAll(r->fd, out, r->stop)) break;
    }
}

// The feed server on its listening socket: one client at a time, each
// with a fresh server that joins the scenario where it stands.
void ServeFeed(Running* r, const SimScenario* scenario, std::shared_ptr<SimSharedStart> start) {
    std::unique_ptr<const SimScenario> owned(scenario);
    char buf[1024];
    while (!r->stop) {
        int c = NetAccept(r->fd, 100);
        if (c < 0) continue;
        ::fcntl(c, F_SETFL, ::fcntl(c, F_GETFL) | O_NONBLOCK);
        SimFeedServer server(*scenario);
        server.tnc.playsRadio = false;
        server.tnc.shared = start;
        bool open = true;
        while (open && !r->stop) {
            double now = RealClock();
            int wait = int(server.NextDue(now, 0.25) * 1000) + 1;
            pollfd pf{c, POLLIN, 0};
            int n = ::poll(&pf, 1, wait);
            if (n < 0 && errno != EINTR) break;
            now = RealClock();
            if (n > 0) {
                long got = NetRecv(c, buf, sizeof buf);
                if (got > 0) server.Input(std::string_view(buf, size_t(got)), now);
                else if (got == 0 || (errno != EAGAIN && errno != EINTR)) open = false;
            }
            server.Tick(now);
            server.air.clear();
            server.said.clear();
            server.refusals.clear();
            std::string out = server.TakeOutput();
            if (!out.empty() && !NetSendAll(c, out, r->stop)) open = false;
            if (server.closed) open = false;   // its answer is out: a failed login ends here
        }
        NetClose(c);
    }
}

// The endpoint's kind ("sim", "sim-gps", "sim-wx") and its file, if any.
bool SplitEndpoint(const std::string& endpoint, std::string& kind, std::string& file) {
    for (const char* k : {"sim-gps", "sim-wx", "sim"}) {
        const std::string base = k;
        if (endpoint == base) {
            kind = base;
            file.clear();
            return true;
        }
        if (endpoint.rfind(base + ":", 0) == 0 && endpoint.size() > base.size() + 1) {
            kind = base;
            file = endpoint.substr(base.size() + 1);
            return true;
        }
    }
    return false;
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    text = ss.str();
    return true;
}

template <class Device>
std::string Launch(Device* device, std::string& error) {
    int ours, theirs;
    std::string why;
    if (!NetSocketPair(ours, theirs, why)) {
        delete device;
        error = "no socket pair for the simulated device: " + why;
        return "";
    }
    auto r = std::make_unique<Running>();
    r->fd = ours;
    r->thread = std::thread(Serve<Device>, r.get(), device);
    std::lock_guard<std::mutex> lock(All().m);
    All().list.push_back(std::move(r));
    return "fd:" + std::to_string(theirs);
}

}  // namespace

bool IsSimEndpoint(const std::string& endpoint) {
    std::string kind, file;
    return SplitEndpoint(endpoint, kind, file);
}

std::string StartSimEndpoint(const std::string& endpoint, std::string& error, const std::string& myCall) {
    std::string kind, file;
    if (!SplitEndpoint(endpoint, kind, file)) {
        error = "not a simulated device: " + endpoint + " (sim[:SCENARIO], sim-gps[:FILE] or sim-wx[:FILE])";
        return "";
    }
    if (kind == "sim") {
        SimScenario sc;
        if (file.empty() ? !SimParseScenario(SimDefaultScenario(), sc, error) : !SimLoadScenario(file, sc, error))
            return "";
        if (sc.myCall.empty()) sc.myCall = myCall;
        auto* tnc = new SimTnc(std::move(sc));
        {
            std::lock_guard<std::mutex> lock(All().m);
            tnc->shared = All().start;
        }
        return Launch(tnc, error);
    }
    std::string text;
    if (!file.empty() && !ReadWhole(file, text, error)) return "";
    const std::string where = file.empty() ? kind : file;
    if (kind == "sim-gps") {
        SimGpsSetup g;
        if (!SimParseGps(text, g, error)) {
            error = where + ": " + error;
            return "";
        }
        return Launch(new SimGps(std::move(g)), error);
    }
    SimWxSetup w;
    if (!SimParseWx(text, w, error)) {
        error = where + ": " + error;
        return "";
    }
    return Launch(new SimWeatherStation(w), error);
}

std::string StartSimGateRadio(std::string& error, const std::string& myCall) {
    SimScenario sc;
    if (!SimParseScenario(SimGateScenario(), sc, error)) return "";
    if (sc.myCall.empty()) sc.myCall = myCall;
    auto* tnc = new SimTnc(std::move(sc));
    {
        std::lock_guard<std::mutex> lock(All().m);
        tnc->shared = All().start;
    }
    return Launch(tnc, error);
}

std::string SimStartFeedServer(const std::string& scenario, std::string& error) {
    std::string file = scenario;
    if (file == "sim") file.clear();
    else if (file.rfind("sim:", 0) == 0) file = file.substr(4);
    auto sc = std::make_unique<SimScenario>();
    if (file.empty() ? !SimParseScenario(SimGateScenario(), *sc, error) : !SimLoadScenario(file, *sc, error))
        return "";
    int port = 0;
    std::string why;
    int ls = NetListenLoopback(port, why);
    if (ls < 0) {
        error = "the simulated feed server cannot listen: " + why;
        return "";
    }
    auto r = std::make_unique<Running>();
    r->fd = ls;
    std::lock_guard<std::mutex> lock(All().m);
    r->thread = std::thread(ServeFeed, r.get(), sc.release(), All().start);
    All().list.push_back(std::move(r));
    return "127.0.0.1:" + std::to_string(port);
}

void StopSimEndpoints() {
    std::lock_guard<std::mutex> lock(All().m);
    All().list.clear();
    All().start = std::make_shared<SimSharedStart>();
}
