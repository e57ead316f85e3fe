// The station's own TNC behind kiss-tcp: and feed:, on its thread, against
// a KISS TNC and a feed server played here on loopback ports: the station's
// port is the platform's "served:N" port, which the endpoint's thread fills.
// What goes over the line, the outage reported once to the terminal and as
// error 57, the return told to the station, the growing pause between
// attempts, the station that does not read (the KISS TNC waits, the feed's
// lines are dropped and counted), the silent feed server dropped, and the
// passcode in no report.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/net.h"
#include "platform/platform.h"
#include "tests/harness.h"
#include "tnc/endpoint.h"
#include "tnc/kiss.h"

namespace {

bool Eventually(const std::function<bool()>& ok, int ms = 4000) {
    for (int i = 0; i < ms / 10; i++) {
        if (ok()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ok();
}

// A loopback server playing the far end.
struct Server {
    int listener = -1, port = 0, conn = -1;
    std::vector<int> earlier;   // connections left open, silent
    std::string got;            // all it received on the present connection
    Server() {
        std::string why;
        listener = NetListenLoopback(port, why);
    }
    ~Server() {
        for (int c : earlier) NetClose(c);
        NetClose(conn);
        NetClose(listener);
    }
    // The next connection; the present one, if any, stays open but silent.
    bool Accept(int ms = 4000) {
        if (conn >= 0) earlier.push_back(conn);
        got.clear();
        conn = NetAccept(listener, ms);
        if (conn >= 0) ::fcntl(conn, F_SETFL, ::fcntl(conn, F_GETFL) | O_NONBLOCK);
        return conn >= 0;
    }
    void Drop() {
        NetClose(conn);
        conn = -1;
    }
    void Send(std::string_view s) const { (void)!NetSend(conn, s.data(), s.size()); }
    // Reads what arrives for a while; true once `want` is in it.
    bool Receive(const std::string& want, int ms = 4000) {
        return Eventually([&] {
            char buf[4096];
            long n = NetRecv(conn, buf, sizeof buf);
            if (n > 0) got.append(buf, size_t(n));
            return got.find(want) != std::string::npos;
        }, ms);
    }
};

// The bytes waiting in the kernel's receive queue of the loopback TCP
// connection whose far end is the local port `port` (as /proc/net/tcp shows
// them), or -1 when there is none.
long ReceiveQueueOfPeer(int port) {
    std::ifstream f("/proc/net/tcp");
    std::string l;
    std::getline(f, l);
    char want[16];
    std::snprintf(want, sizeof want, ":%04X", port);
    while (std::getline(f, l)) {
        std::istringstream in(l);
        std::string slot, local, remote, state, queues;
        in >> slot >> local >> remote >> state >> queues;
        if (state != "01" || remote.size() < 5 || remote.substr(remote.size() - 5) != want) continue;
        return std::strtol(queues.substr(queues.find(':') + 1).c_str(), nullptr, 16);
    }
    return -1;
}

}  // namespace

class TncEndpoint : public StationTest {
protected:
    std::mutex m;
    std::vector<std::string> reports;
    TncEndpointOptions opt;
    std::string fromTnc;

    void SetUp() override {
        StationTest::SetUp();
        opt.report = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m);
            reports.push_back(line);
        };
        opt.retryFirst = 0.05;
        opt.retryMost = 0.4;
    }
    void TearDown() override {
        StationTest::TearDown();
        StopTncEndpoints();
    }
    // Starts the endpoint and opens the station's port on it.
    void Open(const std::string& endpoint, int bufsize = 4096, FullBuffer full = FullBuffer::Overflows) {
        std::string error;
        std::string fd = StartTncEndpoint(endpoint, opt, error);
        ASSERT_NE(fd, "") << error;
        SetComEndpoint(1, fd);
        ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", bufsize, full), 0);
    }
    void Configure() {
        TncStationFacts f;
        f.call = "N0TEST";
        f.version = "2.12";
        f.lat = 39;
        f.lonEast = -76.5;
        f.rangeMiles = 64;
        ConfigureTncEndpoints(f);
    }
    // What the TNC printed for the station, gathered until `want` is in it.
    bool StationReads(const std::string& want) {
        return Eventually([&] {
            int err = 0;
            int n = SerialWaiting(1, err);
            std::string s;
            if (n > 0) SerialRead(1, n, s);
            fromTnc += s;
            return fromTnc.find(want) != std::string::npos;
        });
    }
    // The error the port reports at its next look.
    int PortError() {
        int err = 0;
        SerialWaiting(1, err);
        return err;
    }
    std::vector<std::string> Reports() {
        std::lock_guard<std::mutex> lock(m);
        return reports;
    }
    static void Init() {
        SerialWrite(1, "\x03\r\nEcho off\rMRPT off\rUN KVOR via RELAY\rMYCALL N0TEST\rconv\r");
    }
};

TEST_F(TncEndpoint, AKissTncOnTcpCarriesFramesBothWaysAndIsReachedAgain) {
    Server tnc;
    ASSERT_GE(tnc.listener, 0);
    std::string name = "kiss-tcp:127.0.0.1:" + std::to_string(tnc.port);
    Open(name);
    Init();
    // Nothing is reached before the station has read its configuration.
    EXPECT_FALSE(tnc.Accept(300));
    Configure();
    ASSERT_TRUE(tnc.Accept());
    ASSERT_TRUE(tnc.Receive(KissFrame(KissSlotTime, "\x0a")));   // the parameters
    SerialWrite(1, "hello\r");
    std::string frame;
    TncPacket p;
    p.source = "N0TEST";
    p.dest = "KVOR";
    p.path = {"RELAY"};
    p.info = "hello";
    ASSERT_TRUE(Ax25Encode(p, frame));
    EXPECT_TRUE(tnc.Receive(KissDataFrame(frame)));
    // A frame heard becomes a monitor line on the station's port.
    p.source = "N3ABC";
    p.info = "!3900.00N/07630.00W-heard";
    ASSERT_TRUE(Ax25Encode(p, frame));
    tnc.Send(KissDataFrame(frame));
    EXPECT_TRUE(StationReads("N3ABC>KVOR:!3900.00N/07630.00W-heard\r"));
    EXPECT_EQ(PortError(), 0);
    EXPECT_FALSE(SerialTakeReturned(1));

    // The TNC goes away: said once on the terminal, error 57 once on the
    // port; when it is back the station is told, to initialise it again.
    tnc.Drop();
    ASSERT_TRUE(Eventually([&] { return PortError() == 57; }));
    EXPECT_EQ(PortError(), 0);
    ASSERT_TRUE(tnc.Accept());
    ASSERT_TRUE(Eventually([&] { return SerialTakeReturned(1); }));
    EXPECT_TRUE(tnc.Receive(KissFrame(KissSlotTime, "\x0a")));
    std::vector<std::string> r = Reports();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], name + ": the far end closed; trying again");
    EXPECT_EQ(r[1], name + ": back");
    // The TNC kept what the station set: the path, the call.
    SerialWrite(1, "again\r");
    p.source = "N0TEST";
    p.info = "again";
    ASSERT_TRUE(Ax25Encode(p, frame));
    EXPECT_TRUE(tnc.Receive(KissDataFrame(frame)));
    // What was heard, dropped and sent, said when the endpoint stops.
    tnc.Send(KissDataFrame("short") + KissFrame(0x06, "x"));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    StopTncEndpoints();
    EXPECT_EQ(Reports().back(), name + ": packets heard 1, frames dropped (too short) 1, "
                                       "frames dropped (other KISS commands) 1, packets sent 2");
}

TEST_F(TncEndpoint, AStationThatDoesNotReadLeavesTheRestBeyondItsBuffer) {
    // The TNC's port waits in the device when its buffer is full: behind
    // kiss-tcp: the device is the TNC's thread, which then stops reading
    // the TCP connection, so what the station has no room for waits in the
    // kernel.  Far more frames than the socket's buffers hold.
    Server tnc;
    std::string name = "kiss-tcp:127.0.0.1:" + std::to_string(tnc.port);
    constexpr int kBuffer = 2048, kFrames = 6000;
    Open(name, kBuffer, FullBuffer::WaitsInDevice);
    Init();
    Configure();
    ASSERT_TRUE(tnc.Accept());
    ASSERT_TRUE(tnc.Receive(KissFrame(KissSlotTime, "\x0a")));
    ASSERT_TRUE(StationReads("cmd:"));
    std::string frames, want;
    for (int i = 0; i < kFrames; i++) {
        TncPacket p;
        p.source = "N3ABC";
        p.dest = "KVOR";
        char info[80];
        std::snprintf(info, sizeof info, ">frame %06d of a steady stream that the station does not read", i);
        p.info = info;
        std::string frame;
        ASSERT_TRUE(Ax25Encode(p, frame));
        frames += KissDataFrame(frame);
        want += "N3ABC>KVOR:" + p.info + "\r\n";   // AUTOLF is on: Init leaves it
    }
    std::atomic<bool> done{false};
    std::thread sender([&] {
        std::string_view rest = frames;
        while (!rest.empty()) {
            long n = NetSend(tnc.conn, rest.data(), rest.size());
            if (n > 0) rest.remove_prefix(size_t(n));
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        done = true;
    });
    // The station is busy: its buffer fills to what it asked for, no more.
    int err = 0;
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(1, err) == kBuffer; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(SerialWaiting(1, err), kBuffer);
    EXPECT_EQ(err, 0) << "nothing was lost: no overflow";
    // Then it reads again: every line arrives, whole and in order.
    fromTnc.clear();
    std::string got;
    ASSERT_TRUE(Eventually([&] {
        int n = SerialWaiting(1, err);
        EXPECT_LE(n, kBuffer);
        std::string s;
        if (n > 0) SerialRead(1, n, s);
        got += s;
        return got.size() >= want.size();
    }, 20000));
    sender.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(got.size(), want.size());
    size_t d = 0;
    while (d < got.size() && d < want.size() && got[d] == want[d]) d++;
    EXPECT_TRUE(got == want) << d << ": " << got.substr(d > 200 ? d - 200 : 0, 600);
    StopTncEndpoints();
    EXPECT_EQ(Reports().back(), name + ": packets heard " + std::to_string(kFrames));
}

TEST_F(TncEndpoint, AFeedTheStationCannotKeepUpWithDropsWholeLinesAndCountsThem) {
    // A feed server does not wait for a client that reads slowly, so the
    // feed is read on while the station is busy: its lines wait for room up
    // to a limit (a megabyte), and the rest are dropped, whole, and counted.
    Server feed;
    std::string name = "feed:127.0.0.1:" + std::to_string(feed.port);
    constexpr int kBuffer = 2048, kLines = 30000;
    Open(name, kBuffer, FullBuffer::WaitsInDevice);
    Init();
    Configure();
    ASSERT_TRUE(feed.Accept());
    ASSERT_TRUE(feed.Receive("\r\n"));
    ASSERT_TRUE(StationReads("cmd:"));
    fromTnc.clear();
    auto line = [](int i) {
        char b[120];
        std::snprintf(b, sizeof b, "K3A%03d>XNET:!3858.68N/07629.52W-line %06d of a world feed", i % 1000, i);
        return std::string(b);
    };
    // As the server sends them: the path goes before the colon.
    std::string lines;
    for (int i = 0; i < kLines; i++) {
        std::string l = line(i);
        l.insert(l.find(':'), ",qAR,K3GATE");
        lines += l + "\r\n";
    }
    std::thread sender([&] {
        std::string_view rest = lines;
        while (!rest.empty()) {
            long n = NetSend(feed.conn, rest.data(), rest.size());
            if (n > 0) rest.remove_prefix(size_t(n));
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    sender.join();
    // The station was busy until the feed's thread had read all the server
    // sent (the kernel's queue of its connection is empty); now it reads,
    // until nothing more comes for a while.
    ASSERT_TRUE(Eventually([&] { return ReceiveQueueOfPeer(feed.port) == 0; }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string got;
    int err = 0;
    for (auto quiet = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - quiet < std::chrono::milliseconds(300);) {
        int n = SerialWaiting(1, err);
        ASSERT_EQ(err, 0) << "no overflow";
        std::string part;
        if (n > 0) {
            SerialRead(1, n, part);
            got += part;
            quiet = std::chrono::steady_clock::now();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // What arrived: whole lines, in order, the first of them at the start.
    std::vector<int> numbers;
    for (size_t at = 0; at < got.size();) {
        size_t end = got.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line cut";
        const std::string l = got.substr(at, end - at);
        const int i = std::atoi(l.c_str() + l.find("line ") + 5);
        ASSERT_EQ(l, line(i));
        numbers.push_back(i);
        at = end + 2;
    }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 0);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    const int dropped = kLines - int(numbers.size());
    EXPECT_GT(dropped, 0);
    EXPECT_GT(numbers.size(), size_t(1 << 20) / 80) << "a megabyte of lines waited";
    StopTncEndpoints();
    EXPECT_EQ(Reports().back(), name + ": packets heard " + std::to_string(kLines) +
                                    ", lines dropped (the station was busy) " + std::to_string(dropped));
}

TEST_F(TncEndpoint, ThePauseBetweenAttemptsGrows) {
    // A TNC port that takes each connection and closes it at once: with a
    // pause of 0.05 s doubling up to 0.4 s, about 8 attempts in 2 seconds
    // (40 without the doubling).
    Server tnc;
    Open("kiss-tcp:127.0.0.1:" + std::to_string(tnc.port));
    Configure();
    int attempts = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (std::chrono::steady_clock::now() < end) {
        if (tnc.Accept(50)) {
            attempts++;
            tnc.Drop();
        }
    }
    EXPECT_GE(attempts, 4);
    EXPECT_LE(attempts, 14);
    // A port where nobody listens: reported once however often it is tried.
    StopTncEndpoints();
    SerialClose(1);
    {
        std::lock_guard<std::mutex> lock(m);
        reports.clear();
    }
    int port = tnc.port;
    NetClose(tnc.listener);
    tnc.listener = -1;
    Open("kiss-tcp:127.0.0.1:" + std::to_string(port));
    Configure();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(PortError(), 57);
    EXPECT_EQ(PortError(), 0);
}

TEST_F(TncEndpoint, AFeedListensWithoutAPasscode) {
    Server feed;
    Open("feed:127.0.0.1:" + std::to_string(feed.port));
    Init();
    Configure();
    ASSERT_TRUE(feed.Accept());
    ASSERT_TRUE(feed.Receive("\r\n"));
    EXPECT_EQ(feed.got, "user N0TEST pass -1 vers kvor 2.12 filter r/39.00/-76.50/103\r\n");
    feed.Send("# logresp N0TEST unverified, server TEST\r\nK3ANN>XNET,WIDE2-1,qAR,K3GATE:!3858.68N/07629.52W-Annapolis\r\n");
    EXPECT_TRUE(StationReads("K3ANN>XNET:!3858.68N/07629.52W-Annapolis\r"));
    EXPECT_EQ(fromTnc.find("logresp"), std::string::npos);
    // The station's lines go nowhere.
    SerialWrite(1, "@221200/KVOR 2.12 on line.\r?KVOR?\r");
    EXPECT_FALSE(feed.Receive("KVOR", 500));
    EXPECT_EQ(feed.got, "user N0TEST pass -1 vers kvor 2.12 filter r/39.00/-76.50/103\r\n");
}

TEST_F(TncEndpoint, AFeedWithAPasscodeSendsLogsInAgainAndKeepsThePasscodeToItself) {
    opt.passcode = "24680";
    opt.filter = "r/51.51/-0.13/50";
    opt.silentLimit = 0.6;
    Server feed;
    std::string name = "feed:127.0.0.1:" + std::to_string(feed.port);
    Open(name);
    Init();
    Configure();
    ASSERT_TRUE(feed.Accept());
    ASSERT_TRUE(feed.Receive("\r\n"));
    EXPECT_EQ(feed.got, "user N0TEST pass 24680 vers kvor 2.12 filter r/51.51/-0.13/50\r\n");
    feed.Send("# logresp N0TEST verified, server TEST\r\n");
    SerialWrite(1, "K3ANN    :hello{1\r");
    EXPECT_TRUE(feed.Receive("N0TEST>KVOR,TCPIP*:K3ANN    :hello{1\r\n"));
    // The server goes silent: dropped after its limit, and logged in to again.
    ASSERT_TRUE(feed.Accept());
    EXPECT_NE(Reports().at(0).find("the server said nothing for 0.6 s"), std::string::npos);
    ASSERT_TRUE(feed.Receive("\r\n"));
    EXPECT_EQ(feed.got.substr(0, 21), "user N0TEST pass 2468");
    ASSERT_TRUE(Eventually([&] { return SerialTakeReturned(1); }));
    // Never in a report, never on the station's port.
    ASSERT_TRUE(StationReads("cmd:"));
    for (const std::string& r : Reports()) {
        EXPECT_EQ(r.find("24680"), std::string::npos) << r;
        EXPECT_EQ(r.find(name), 0u) << r;
    }
    EXPECT_GE(Reports().size(), 2u);
    EXPECT_EQ(fromTnc.find("24680"), std::string::npos);
}

TEST_F(TncEndpoint, AGatewaysFeedIsALineLinkThatSendsOnlyOnceVerified) {
    opt.passcode = "24680";
    Server feed;
    std::string error;
    const std::string served = StartFeedGateway("127.0.0.1:" + std::to_string(feed.port), opt, error);
    ASSERT_NE(served, "") << error;
    SetComEndpoint(1, served);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 4096), 0);
    Configure();
    ASSERT_TRUE(feed.Accept());
    ASSERT_TRUE(feed.Receive("\r\n"));
    EXPECT_EQ(feed.got, "user N0TEST pass 24680 vers kvor 2.12 filter r/39.00/-76.50/103\r\n");
    // Before the answer nothing goes.
    SerialWrite(1, "N3FLD>XNET,WIDE1-1,qAR,N0TEST:>early\r");
    feed.Send("# logresp N0TEST verified, server TEST\r\nW3EOC>XNET,TCPIP*,qAC,TEST::N3FLD    :Meet{12\r\n");
    EXPECT_TRUE(StationReads("#GATE VERIFIED\rW3EOC>XNET,TCPIP*::N3FLD    :Meet{12\r"));
    SerialWrite(1, "N3FLD>XNET,WIDE1-1,qAR,N0TEST::W3EOC    :ack12\rN3FLD>XNET,qAR,K3X:>not ours\r"
                   "N0TEST>KVOR,TCPIP*:>own\r");
    EXPECT_TRUE(feed.Receive("N0TEST>KVOR,TCPIP*:>own\r\n"));
    EXPECT_EQ(feed.got.substr(feed.got.find("\r\n") + 2),
              "N3FLD>XNET,WIDE1-1,qAR,N0TEST::W3EOC    :ack12\r\nN0TEST>KVOR,TCPIP*:>own\r\n");
    // The connection lost is said to the station in the feed's own words.
    feed.Drop();
    EXPECT_TRUE(StationReads("#GATE DOWN\r"));
}

TEST_F(TncEndpoint, AFeedWhoseLoginCannotBeMadeIsNotUsed) {
    Server feed;
    std::string name = "feed:127.0.0.1:" + std::to_string(feed.port);
    Open(name);
    TncStationFacts f;
    f.call = "BAD CALL";
    f.version = "2.12";
    ConfigureTncEndpoints(f);
    EXPECT_FALSE(feed.Accept(500));
    ASSERT_TRUE(Eventually([&] { return !Reports().empty(); }));
    EXPECT_NE(Reports()[0].find("is no call for the feed"), std::string::npos);
    EXPECT_EQ(PortError(), 57);
}

TEST_F(TncEndpoint, EndpointsThatAreMalformed) {
    for (const char* ep : {"kiss:", "kiss-tcp:", "kiss-tcp:host:0", "kiss-tcp:host:99999", "kiss-tcp::8001",
                           "feed:", "feed:host:port", "feed::14580"}) {
        SCOPED_TRACE(ep);
        EXPECT_TRUE(IsTncEndpoint(ep));
        EXPECT_NE(TncEndpointProblem(ep), "");
        std::string error;
        EXPECT_EQ(StartTncEndpoint(ep, opt, error), "");
        EXPECT_NE(error, "");
    }
    for (const char* ep : {"kiss:/dev/ttyUSB0", "kiss-tcp:localhost", "kiss-tcp:10.0.0.2:8100", "feed:rotate.example.net",
                           "feed:127.0.0.1:14580"})
        EXPECT_EQ(TncEndpointProblem(ep), "") << ep;
    EXPECT_FALSE(IsTncEndpoint("tcp:127.0.0.1:8001"));
    EXPECT_FALSE(IsTncEndpoint("/dev/ttyS0"));
}

TEST(TncEndpointKinds, WhatIsWrongIsSaidInTheKindsOwnWords) {
    struct { const char* endpoint; const char* problem; } cases[] = {
        {"kiss:", "kiss: names no device (kiss:DEVICE)"},
        {"kiss-tcp:", "kiss-tcp: is not kiss-tcp:HOST or kiss-tcp:HOST:PORT"},
        {"kiss-tcp:host:0", "kiss-tcp:host:0 is not kiss-tcp:HOST or kiss-tcp:HOST:PORT"},
        {"kiss-tcp:host:123456", "kiss-tcp:host:123456 is not kiss-tcp:HOST or kiss-tcp:HOST:PORT"},
        {"feed:host:port", "feed:host:port is not feed:HOST or feed:HOST:PORT"},
        {"feed::14580", "feed::14580 is not feed:HOST or feed:HOST:PORT"},
        {"kisstcp:host", "kisstcp:host is not kiss:DEVICE, kiss-tcp:HOST[:PORT] or feed:HOST[:PORT]"},
        {"kiss:/dev/ttyUSB0", ""},
        {"kiss-tcp:host", ""},
        {"feed:host:65535", ""},
    };
    for (auto& c : cases) EXPECT_EQ(TncEndpointProblem(c.endpoint), c.problem) << c.endpoint;
    // Each kind is found by its own prefix: "kiss:" is no prefix of
    // "kiss-tcp:".
    for (const TncEndpointKind& k : TncEndpointKinds()) {
        const TncEndpointKind* found = FindTncEndpointKind(std::string(k.prefix) + "x");
        ASSERT_NE(found, nullptr) << k.prefix;
        EXPECT_EQ(found->prefix, k.prefix);
    }
    EXPECT_EQ(FindTncEndpointKind("kiss"), nullptr);
}
