// SIGTERM in a flood, at the real station: the kvor binary, headless, hears
// lines as fast as its line takes them, on a pseudo-terminal (a TNC-2), on
// a KISS TNC over TCP and on a feed server (its own TNC), and a SIGTERM in
// the middle of it ends the station cleanly, BACKUP.BK written, while the
// far end goes on sending.  How soon is a figure of the benchmarks
// (kvor-latency --quit-after); here the bound is only a generous one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/net.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "tests/harness.h"
#include "tnc/kiss.h"

namespace {

const std::string kKvor = std::string(KVOR_BINARY_DIR) + "/kvor";

enum class Far { Pty, Kiss, Feed };
struct FloodCase {
    const char* name;
    Far far;
};

class Flood : public StationTest, public ::testing::WithParamInterface<FloodCase> {};

// A thousand lines as the far end sends them.
std::string Chunk(Far far) {
    std::string out;
    for (int i = 0; i < 1000; i++) {
        char call[16], info[80];
        std::snprintf(call, sizeof call, "L%05d", i % 500);
        std::snprintf(info, sizeof info, "!39%02d.%02dN/076%02d.%02dW-flood line %d", i % 60, i % 100, i % 60, i / 10 % 100, i);
        switch (far) {
            case Far::Pty: out += std::string(call) + ">BEACON:" + info + "\r"; break;
            case Far::Kiss: {
                TncPacket p;
                p.source = call;
                p.dest = "BEACON";
                p.info = info;
                std::string frame;
                Ax25Encode(p, frame);
                out += KissDataFrame(frame);
                break;
            }
            case Far::Feed: out += std::string(call) + ">BEACON,TCPIP*,qAC,T2TEST:" + info + "\r\n"; break;
        }
    }
    return out;
}

}  // namespace

TEST_P(Flood, ASigtermInAFloodEndsTheStationWithItsBackupWritten) {
    const Far far = GetParam().far;
    const std::string station = dir + "/station", trace = dir + "/trace.txt", output = dir + "/kvor.out";
    pid_t made = SpawnLogged({kKvor, "--new-station", station}, output);
    ASSERT_EQ(ReapWithin(made, 20), 0);
    std::ofstream(station + "/CFIG212.KVO", std::ios::binary)
        << StationConfiguration("N0FLD     000000 @000000/3858.50N/07629.00W-Flood test");
    int fd = -1, listener = -1;
    Pty pty;
    std::string endpoint, error;
    if (far == Far::Pty) {
        ASSERT_TRUE(PtyOpen(pty, error)) << error;
        fd = pty.master;
        endpoint = pty.slavePath;
    } else {
        int port = 0;
        listener = NetListenLoopback(port, error);
        ASSERT_GE(listener, 0) << error;
        endpoint = (far == Far::Kiss ? "kiss-tcp:127.0.0.1:" : "feed:127.0.0.1:") + std::to_string(port);
    }
    pid_t pid = SpawnLogged({kKvor, "--headless", "--dir", station, "--com1", endpoint, "--com2", "none", "--trace", trace},
                            output);
    ASSERT_GT(pid, 0);
    if (far != Far::Pty) {
        fd = NetAccept(listener, 15000);
        ASSERT_GE(fd, 0) << "the station did not connect";
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    std::string fromStation;
    auto drain = [&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) fromStation.append(buf, size_t(n));
    };
    // Up: the TNC initialised (a TNC-2), reached (KISS), or logged in to.
    const std::string up = far == Far::Pty ? "conv\r" : far == Far::Kiss ? "\xc0" : "\r\n";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (fromStation.find(up) == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, 50) > 0) drain();
    }
    ASSERT_NE(fromStation.find(up), std::string::npos) << "the station never reached its TNC";
    if (far == Far::Feed) (void)!NetSend(fd, "# logresp N0FLD unverified\r\n", 28);

    // The flood: as fast as the line takes it, until the station is seen
    // at work; then SIGTERM, and the flood goes on.
    const std::string chunk = Chunk(far);
    size_t at = 0;
    auto pump = [&] {
        // On TCP without SIGPIPE: the station closes its end as it ends.
        const long n = far == Far::Pty ? long(::write(fd, chunk.data() + at, chunk.size() - at))
                                       : NetSend(fd, chunk.data() + at, chunk.size() - at);
        if (n > 0) at = (at + size_t(n)) % chunk.size();
        drain();
        if (n <= 0) {
            pollfd pf{fd, POLLOUT, 0};
            ::poll(&pf, 1, 5);
        }
    };
    until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (ReadFile("trace.txt").find("flood line") == std::string::npos && ReadFile("trace.txt").find("\tL0") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 50; k++) pump();
    ASSERT_NE(ReadFile("trace.txt").find("\tL0"), std::string::npos) << "the station hears nothing";
    for (auto flood = std::chrono::steady_clock::now() + std::chrono::seconds(1); std::chrono::steady_clock::now() < flood;) pump();
    ASSERT_FALSE(Exists("station/BACKUP.BK"));
    ::kill(pid, SIGTERM);
    int status = -1;
    bool ended = false;
    for (auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !ended && std::chrono::steady_clock::now() < limit;) {
        pump();
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ReapWithin(pid, 5);
    }
    EXPECT_TRUE(ended) << "the station did not end within 10 seconds of SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile("kvor.out");
    EXPECT_GT(ReadFile("station/BACKUP.BK").size(), 0u);
    if (far != Far::Pty) NetClose(fd);
    PtyClose(pty);
    if (listener >= 0) NetClose(listener);
}

INSTANTIATE_TEST_SUITE_P(Endpoints, Flood,
                         ::testing::Values(FloodCase{"pty", Far::Pty}, FloodCase{"kiss", Far::Kiss},
                                           FloodCase{"feed", Far::Feed}),
                         [](const ::testing::TestParamInfo<FloodCase>& i) { return std::string(i.param.name); });
