// A burst at the real station: the kvor binary, headless, on a pseudo-
// terminal and on a TCP connection, hears 500 monitor lines written at once
// (some 17 KB, far more than a tty's queue holds), and every one of them
// reaches its sender's LATEST entry, in order, as the trace shows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/net.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "tests/harness.h"

namespace {

const std::string kKvor = std::string(KVOR_BINARY_DIR) + "/kvor";

struct BurstCase {
    const char* name;
    bool tcp;
};

class Burst : public StationTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Burst, FiveHundredLinesAtOnceAllReachTheirStations) {
    const std::string station = dir + "/station", trace = dir + "/trace.txt", output = dir + "/kvor.out";
    pid_t made = SpawnLogged({kKvor, "--new-station", station}, output);
    ASSERT_EQ(ReapWithin(made, 20), 0);
    std::ofstream(station + "/CFIG212.KVO", std::ios::binary)
        << StationConfiguration("N0BUR     000000 @000000/3858.50N/07629.00W-Burst test");

    // The far end of the line: a pseudo-terminal's master, or the TNC's
    // side of a TCP connection the station makes.
    int far = -1, listener = -1;
    Pty pty;
    std::string endpoint, error;
    if (GetParam().tcp) {
        int port = 0;
        listener = NetListenLoopback(port, error);
        ASSERT_GE(listener, 0) << error;
        endpoint = "tcp:127.0.0.1:" + std::to_string(port);
    } else {
        ASSERT_TRUE(PtyOpen(pty, error)) << error;
        far = pty.master;
        endpoint = pty.slavePath;
    }
    pid_t pid = SpawnLogged({kKvor, "--headless", "--dir", station, "--com1", endpoint, "--com2", "none", "--trace", trace},
                            output);
    ASSERT_GT(pid, 0);
    if (GetParam().tcp) {
        far = NetAccept(listener, 15000);
        ASSERT_GE(far, 0) << "the station did not connect";
    }
    ::fcntl(far, F_SETFL, ::fcntl(far, F_GETFL) | O_NONBLOCK);

    // Whatever the station sends is read and dropped; it is up once its
    // initialisation of the TNC has ended with "conv".
    std::string fromStation;
    auto drain = [&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(far, buf, sizeof buf)) > 0;) fromStation.append(buf, size_t(n));
    };
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (fromStation.find("conv\r") == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd pf{far, POLLIN, 0};
        if (::poll(&pf, 1, 50) > 0) drain();
    }
    ASSERT_NE(fromStation.find("conv\r"), std::string::npos) << "the station never initialised its TNC";
    // Start-up drops what the TNC said meanwhile; a first line that shows
    // in the trace says the station is at work.
    until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (ReadFile("trace.txt").find("N3UP") == std::string::npos && std::chrono::steady_clock::now() < until) {
        (void)!::write(far, "N3UP>BEACON:up\r", 15);
        pollfd pf{far, POLLIN, 0};
        if (::poll(&pf, 1, 200) > 0) drain();
    }
    ASSERT_NE(ReadFile("trace.txt").find("N3UP"), std::string::npos) << "the station hears nothing";

    // 500 lines from 50 stations, each a new status text, in one write.
    std::vector<std::string> calls;
    std::string burst;
    for (int i = 0; i < 500; i++) {
        calls.push_back("B" + std::to_string(100 + i % 50));
        burst += calls.back() + ">BEACON:burst line " + std::to_string(i) + ", a status text of some length\r";
    }
    for (size_t at = 0; at < burst.size();) {
        ssize_t n = ::write(far, burst.data() + at, burst.size() - at);
        if (n > 0) {
            at += size_t(n);
            continue;
        }
        ASSERT_TRUE(n < 0 && errno == EAGAIN) << std::strerror(errno);
        pollfd pf{far, POLLOUT | POLLIN, 0};
        ::poll(&pf, 1, 100);
        drain();
    }

    // The trace's lines from the burst's stations, in order.
    auto traced = [&] {
        std::vector<std::pair<std::string, int>> got;
        std::istringstream in(ReadFile("trace.txt"));
        std::string l;
        while (std::getline(in, l)) {
            std::istringstream f(l);
            std::string us, kind, source, entry;
            std::getline(f, us, '\t');
            std::getline(f, kind, '\t');
            std::getline(f, source, '\t');
            std::getline(f, entry);
            if (source.rfind("B1", 0) == 0) got.push_back({source, std::atoi(entry.c_str())});
        }
        return got;
    };
    until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (traced().size() < calls.size() && std::chrono::steady_clock::now() < until) {
        pollfd pf{far, POLLIN, 0};
        if (::poll(&pf, 1, 50) > 0) drain();
    }
    ::kill(pid, SIGTERM);
    EXPECT_EQ(ReapWithin(pid, 10), 0);
    auto got = traced();
    ASSERT_EQ(got.size(), calls.size()) << "lines lost";
    for (size_t i = 0; i < calls.size(); i++) {
        EXPECT_EQ(got[i].first, calls[i]) << "line " << i;
        EXPECT_GE(got[i].second, 1) << "line " << i << " reached no LATEST entry";
    }
    if (GetParam().tcp) ::close(far);
    PtyClose(pty);
    if (listener >= 0) ::close(listener);
}

INSTANTIATE_TEST_SUITE_P(Link, Burst, ::testing::Values(BurstCase{"pseudo_terminal", false}, BurstCase{"tcp", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
