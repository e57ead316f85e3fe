// The simulated net inside the station's own process (`--com1 sim`): a
// socket pair whose one end the platform opens as the descriptor endpoint
// "fd:N", while a thread of its own runs the simulated TNC on the other end
// on the real clock.  To the station it is a TNC on a serial line like any
// other.
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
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
};

Endpoints& All() {
    static Endpoints e;
    return e;
}

// Writes everything, waiting while the station's end is full.
bool WriteAll(int fd, std::string_view s, const std::atomic<bool>& stop) {
    while (!s.empty() && !stop) {
        long n = NetSend(fd, s.data(), s.size());
        if (n > 0) {
            s.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd pf{fd, POLLOUT, 0};
            ::poll(&pf, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

void Serve(Running* r, SimTnc* tnc) {
    std::unique_ptr<SimTnc> owned(tnc);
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
        tnc->air.clear();
        std::string out = tnc->TakeOutput();
        if (!out.empty() && !WriteAll(r->fd, out, r->stop)) break;
    }
}

}  // namespace

std::string StartSimEndpoint(const std::string& endpoint, std::string& error, const std::string& myCall) {
    SimScenario sc;
    if (endpoint == "sim") {
        if (!SimParseScenario(SimDefaultScenario(), sc, error)) return "";
    } else if (endpoint.rfind("sim:", 0) == 0 && endpoint.size() > 4) {
        if (!SimLoadScenario(endpoint.substr(4), sc, error)) return "";
    } else {
        error = "not a simulated net: " + endpoint + " (sim or sim:SCENARIO)";
        return "";
    }
    if (sc.myCall.empty()) sc.myCall = myCall;
    int ours, theirs;
    std::string why;
    if (!NetSocketPair(ours, theirs, why)) {
        error = "no socket pair for the simulated net: " + why;
        return "";
    }
    auto r = std::make_unique<Running>();
    r->fd = ours;
    r->thread = std::thread(Serve, r.get(), new SimTnc(std::move(sc)));
    std::lock_guard<std::mutex> lock(All().m);
    All().list.push_back(std::move(r));
    return "fd:" + std::to_string(theirs);
}

void StopSimEndpoints() {
    std::lock_guard<std::mutex> lock(All().m);
    All().list.clear();
}
