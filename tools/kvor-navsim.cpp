// kvor-navsim: the simulated GPS receiver or weather station as a program of
// its own, served on a pseudo-terminal, so that the real station, or gpsd,
// can read it as a serial device.
//
//   kvor-navsim [--log FILE] sim-gps[:FILE] | sim-wx[:FILE]
//
// The first line on standard output is the slave device ("/dev/pts/7").
// With --log every line the device sends is written to FILE with the
// seconds since the program started.  SIGTERM and SIGINT end it cleanly.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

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
        "usage: kvor-navsim [--log FILE] DEVICE\n"
        "  DEVICE             sim-gps[:FILE] for a GPS receiver (NMEA at 4800 baud), or\n"
        "                     sim-wx[:FILE] for a weather station (records at 2400 baud)\n"
        "  --log FILE         log every line the device sends to FILE\n"
        "  --help             this text\n"
        "The first line of output names the device for the station's --com2 (or gpsd).\n");
}

// Serves a device on the pseudo-terminal until a signal comes.  What the
// far end writes is read and dropped; nobody reading loses what is sent,
// as on a serial line.
template <class Device>
void Run(Device& device, Pty& pty, FILE* log) {
    const double t0 = RealClock();
    char buf[256];
    while (!gStop) {
        double now = RealClock();
        pollfd pf{pty.master, POLLIN, 0};
        int n = ::poll(&pf, 1, int(device.NextDue(now, 0.25) * 1000) + 1);
        if (n > 0) (void)!::read(pty.master, buf, sizeof buf);
        now = RealClock();
        device.Tick(now);
        std::string out = device.TakeOutput();
        if (out.empty()) continue;
        if (log) {
            // One log line for each line sent.
            for (size_t at = 0; at < out.size();) {
                size_t end = out.find_first_of("\r\n", at);
                end = end == std::string::npos ? out.size() : out.find_first_not_of("\r\n", end);
                if (end == std::string::npos) end = out.size();
                std::fprintf(log, "%10.3f > %s\n", now - t0, SimEscape(out.substr(at, end - at)).c_str());
                at = end;
            }
            std::fflush(log);
        }
        std::string_view s = out;
        while (!s.empty() && !gStop) {
            long w = long(::write(pty.master, s.data(), s.size()));
            if (w > 0) s.remove_prefix(size_t(w));
            else if (w < 0 && errno == EINTR) continue;
            else break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string device, logFile;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--log" && i + 1 < argc) logFile = argv[++i];
        else if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (device.empty() && a.rfind("--", 0) != 0) device = a;
        else {
            std::fprintf(stderr, "kvor-navsim: unknown option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }
    std::string kind = device.substr(0, device.find(':')), file, text, err;
    if (device.find(':') != std::string::npos) file = device.substr(device.find(':') + 1);
    if (kind != "sim-gps" && kind != "sim-wx") {
        Usage(stderr);
        return 2;
    }
    if (!file.empty()) {
        std::ifstream f(file, std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "kvor-navsim: %s cannot be read\n", file.c_str());
            return 2;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        text = ss.str();
    }
    SimGpsSetup gps;
    SimWxSetup wx;
    if (kind == "sim-gps" ? !SimParseGps(text, gps, err) : !SimParseWx(text, wx, err)) {
        std::fprintf(stderr, "kvor-navsim: %s: %s\n", file.empty() ? kind.c_str() : file.c_str(), err.c_str());
        return 2;
    }
    FILE* log = nullptr;
    if (!logFile.empty() && !(log = std::fopen(logFile.c_str(), "w"))) {
        std::fprintf(stderr, "kvor-navsim: cannot write %s: %s\n", logFile.c_str(), std::strerror(errno));
        return 2;
    }
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    Pty pty;
    if (!PtyOpen(pty, err)) {
        std::fprintf(stderr, "kvor-navsim: %s\n", err.c_str());
        return 1;
    }
    std::printf("%s\n", pty.slavePath.c_str());
    std::fflush(stdout);
    if (kind == "sim-gps") {
        SimGps d(gps);
        Run(d, pty, log);
    } else {
        SimWeatherStation d(wx);
        Run(d, pty, log);
    }
    PtyClose(pty);
    if (log) std::fclose(log);
    return 0;
}
