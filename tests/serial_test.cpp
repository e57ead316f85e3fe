// The serial ports against a real pseudo-terminal: bytes arrive through the
// reader thread; a full receive buffer reports an overflow once, or, on a
// port that waits in the device, leaves the rest in the device and reports
// an overflow once when the device can hold no more either; a device that
// goes away reports a device error once and is opened again when it comes
// back; a port that does not open is said on the terminal once.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/io.h"
#include "platform/net.h"
#include "platform/platform.h"
#include "tests/harness.h"

namespace {

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
        // The station opens the slave side itself; keep ours open so the
        // far end stays until the test lets it go.
    }
    ~Pty() { Close(); }
    void Close() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
    }
    void Send(std::string_view s) const { (void)!::write(master, s.data(), s.size()); }
};

// Waits on the real clock for the port to show what is expected.
bool Eventually(const std::function<bool()>& ok, int ms = 3000) {
    for (int i = 0; i < ms / 10; i++) {
        if (ok()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ok();
}

}  // namespace

class Serial : public StationTest {};

TEST_F(Serial, BytesFromADeviceArriveAndWritesGoOut) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    SetComEndpoint(1, pty.path);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 0);
    pty.Send("N3ABC>BEACON:hi\r");
    int err = 0;
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(1, err) == 16; }));
    std::string got;
    EXPECT_EQ(SerialRead(1, 100, got), 0);
    EXPECT_EQ(got, "N3ABC>BEACON:hi\r");
    EXPECT_EQ(SerialWrite(1, std::string("\x03\r\n") + "Echo off\r"), 0);
    char buf[64] = {};
    std::string out;
    ASSERT_TRUE(Eventually([&] {
        ssize_t n = ::read(pty.master, buf, sizeof buf);
        if (n > 0) out.append(buf, size_t(n));
        return out.size() >= 12;
    }));
    EXPECT_EQ(out, std::string("\x03\r\n") + "Echo off\r");
    // The line is raw: no echo, no translation of carriage returns.
    termios t;
    int fd = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    EXPECT_FALSE(t.c_lflag & ECHO);
    EXPECT_FALSE(t.c_iflag & ICRNL);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    ::close(fd);
}

// Everything waiting on a channel, read until nothing more comes for a
// moment.
static std::string ReadAllOf(int channel) {
    std::string all, got;
    int err = 0, quiet = 0;
    while (quiet < 30) {
        int n = SerialWaiting(channel, err);
        if (n == 0) {
            quiet++;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        quiet = 0;
        SerialRead(channel, n, got);
        all += got;
    }
    return all;
}

TEST_F(Serial, AFullReceiveBufferReportsOneOverflow) {
    // A port that overflows: what does not fit is lost.
    Pty pty;
    SetComEndpoint(2, pty.path);
    ASSERT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 64), 0);
    pty.Send(std::string(100, 'x'));
    int err = 0;
    ASSERT_TRUE(Eventually([&] {
        SerialWaiting(2, err);
        return err == 69;
    }));
    // After the one report the buffer reads normally: what fitted is there.
    EXPECT_EQ(SerialWaiting(2, err), 64);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ReadAllOf(2).size(), 64u);
}

TEST_F(Serial, AFullReceiveBufferLeavesTheRestInTheDevice) {
    Pty pty;
    SetComEndpoint(2, pty.path);
    ASSERT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 64, FullBuffer::WaitsInDevice), 0);
    std::string sent;
    for (int i = 0; i < 100; i++) sent += char('a' + i % 26);
    pty.Send(sent);
    int err = 0;
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(2, err) == 64; }));
    EXPECT_EQ(err, 0);
    // The buffer holds what was asked for and the device keeps the rest:
    // no overflow, and everything arrives in order as the buffer is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(SerialWaiting(2, err), 64);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ReadAllOf(2), sent);
}

TEST_F(Serial, AnOverflowIsReportedOnceWhenTheDeviceCanHoldNoMore) {
    Pty pty;
    SetComEndpoint(2, pty.path);
    ASSERT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, FullBuffer::WaitsInDevice), 0);
    // The far end writes until the pseudo-terminal takes no more.
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    std::string sent;
    const std::string chunk(256, 'x');
    for (int idle = 0; idle < 20;) {
        ssize_t n = ::write(pty.master, chunk.data(), chunk.size());
        if (n > 0) {
            sent.append(chunk, 0, size_t(n));
            idle = 0;
        } else {
            idle++;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    int err = 0, overflows = 0;
    ASSERT_TRUE(Eventually([&] {
        SerialWaiting(2, err);
        return err == 69;
    }));
    // Reported once for the stretch; what the device held is all there.
    std::string got = ReadAllOf(2);
    for (int i = 0; i < 5; i++) {
        SerialWaiting(2, err);
        overflows += err == 69;
    }
    EXPECT_EQ(overflows, 0);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_EQ(got, sent);
}

TEST_F(Serial, AFailedDeviceIsReportedOnce) {
    auto pty = std::make_unique<Pty>();
    std::string path = pty->path;
    SetComEndpoint(1, path);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 0);
    pty.reset();   // the far end goes away
    int err = 0;
    ASSERT_TRUE(Eventually([&] {
        SerialWaiting(1, err);
        return err == 57;
    }));
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(SerialWrite(1, "lost\r"), 0);   // swallowed while the device is away
    SerialClose(1);
}

TEST_F(Serial, ADeviceMissingAtOpenIsReportedAndTheChannelStaysOpen) {
    SetComEndpoint(1, dir + "/no-such-device");
    EXPECT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 57);
    EXPECT_TRUE(SerialIsOpen(1));
    int err;
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(SerialOpen(1, "COM1:9601,N,8,1", 2048), 64);   // no such baud rate
    EXPECT_EQ(SerialOpen(1, "LPT1:9600", 2048), 64);
}

TEST_F(Serial, ATcpTncIsReachedAndReconnected) {
    int listenPort = 0;
    std::string listenError;
    int ls = NetListenLoopback(listenPort, listenError);
    ASSERT_GE(ls, 0) << listenError;
    SetComEndpoint(1, "tcp:127.0.0.1:" + std::to_string(listenPort));
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 0);
    int c1 = ::accept(ls, nullptr, nullptr);
    ASSERT_GE(c1, 0);
    EXPECT_FALSE(SerialTakeReturned(1));   // the first connection is no return
    (void)!::write(c1, "one\r", 4);
    int err = 0;
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(1, err) == 4; }));
    ::close(c1);   // the TNC server drops the link
    ASSERT_TRUE(Eventually([&] {
        SerialWaiting(1, err);
        return err == 57;
    }));
    std::string drop;
    SerialRead(1, 10, drop);
    int c2 = ::accept(ls, nullptr, nullptr);   // the reader connects again
    ASSERT_GE(c2, 0);
    (void)!::write(c2, "two\r", 4);
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(1, err) == 4; }));
    // The station learns once that its TNC came back, to set it up again.
    EXPECT_TRUE(SerialTakeReturned(1));
    EXPECT_FALSE(SerialTakeReturned(1));
    std::string got;
    SerialRead(1, 10, got);
    EXPECT_EQ(got, "two\r");
    ::close(c2);
    ::close(ls);
}

TEST_F(Serial, ADescriptorEndpointPassesOnTheEventsOfTheDeviceBeyond) {
    // What a TNC served inside the station's process says of its device.
    int ours = -1, theirs = -1;
    std::string why;
    ASSERT_TRUE(NetSocketPair(ours, theirs, why));
    std::string ep = "fd:" + std::to_string(theirs);
    SerialFarEndDown(ep);   // before the station opens the port: kept
    SetComEndpoint(1, ep);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 0);
    int err = 0;
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 57);
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 0);   // once
    EXPECT_FALSE(SerialTakeReturned(1));
    SerialFarEndBack(ep);
    EXPECT_TRUE(SerialTakeReturned(1));
    EXPECT_FALSE(SerialTakeReturned(1));
    // Another endpoint's events are not this port's.
    SerialFarEndDown("fd:999");
    SerialFarEndBack("fd:999");
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(SerialTakeReturned(1));
    // Bytes still flow both ways.
    (void)!NetSend(ours, "cmd:", 4);
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(1, err) == 4; }));
    SerialClose(1);
    NetClose(ours);
    NetClose(theirs);
}

// A port that a thread of the station's process serves itself: its bytes go
// straight into the receive buffer, no more than there is room for, and the
// thread is woken when the station writes, when the port opens and when the
// station makes room in a buffer a put found full; the events of the
// device beyond are passed on as for a descriptor.
TEST_F(Serial, AServedEndpointFillsThePortFromItsThread) {
    std::string ep;
    const int served = ServedCreate(ep);
    ASSERT_GT(served, 0);
    EXPECT_EQ(SerialEndpointProblem(ep), "");
    const int wake = ServedWakeFd(served);
    auto woken = [&](int ms) {
        pollfd pf{wake, POLLIN, 0};
        return ::poll(&pf, 1, ms) > 0;
    };
    // Nothing goes in while no port is open; the opening wakes the thread.
    EXPECT_EQ(ServedPut(served, "early"), 0u);
    EXPECT_FALSE(woken(0));
    SerialFarEndDown(ep);
    SetComEndpoint(1, ep);
    constexpr int kBuffer = 2048;
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", kBuffer, FullBuffer::WaitsInDevice), 0);
    EXPECT_TRUE(woken(0));
    ServedWoken(served);
    EXPECT_FALSE(woken(0));
    int err = 0;
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 57);
    SerialFarEndBack(ep);
    EXPECT_TRUE(SerialTakeReturned(1));

    // The thread's lines arrive whole and in order, however the station
    // and the thread take turns; the buffer never holds more than asked.
    std::string want;
    for (int i = 0; i < 1000; i++) want += "N3ABC>KVOR:line " + std::to_string(i) + " of a steady stream\r";
    std::thread server([&] {
        std::string_view rest = want;
        while (!rest.empty()) {
            size_t put = ServedPut(served, rest);
            rest.remove_prefix(put);
            if (put == 0) {
                pollfd pf{wake, POLLIN, 0};
                ::poll(&pf, 1, 1000);
                ServedWoken(served);
            }
        }
    });
    std::string got;
    ASSERT_TRUE(Eventually([&] {
        int n = SerialWaiting(1, err);
        EXPECT_LE(n, kBuffer);
        std::string part;
        if (n > 0) SerialRead(1, std::min(n, 700), part);
        got += part;
        return got.size() >= want.size();
    }, 10000));
    server.join();
    EXPECT_TRUE(got == want);
    EXPECT_EQ(err, 0) << "a full served port is no overflow";

    // What the station writes waits for the thread, in order.
    ServedWoken(served);
    SerialWrite(1, "MYCALL N0TEST\r");
    SerialWrite(1, "conv\r");
    EXPECT_TRUE(woken(0));
    EXPECT_EQ(ServedTake(served), "MYCALL N0TEST\rconv\r");
    EXPECT_EQ(ServedTake(served), "");
    // Closed, the port takes nothing; the endpoint gone, it reads as empty.
    SerialClose(1);
    EXPECT_EQ(ServedPut(served, "late"), 0u);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", kBuffer, FullBuffer::WaitsInDevice), 0);
    ServedRemove(served);
    EXPECT_EQ(ServedPut(served, "gone"), 0u);
    EXPECT_EQ(SerialWaiting(1, err), 0);
    SetComEndpoint(2, "served:99999");
    EXPECT_NE(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024), 0);
}

TEST_F(Serial, GpsdGivesTheNmeaOfItsReceiversAndIsAskedAgainAfterARestart) {
    // A stand-in for gpsd on a loopback port: it answers the watch request
    // with its JSON lines and then sends sentences.
    int listenPort = 0;
    std::string listenError;
    int ls = NetListenLoopback(listenPort, listenError);
    ASSERT_GE(ls, 0) << listenError;
    const std::string port = std::to_string(listenPort);
    auto serve = [&](const std::string& nmea) {
        int c = ::accept(ls, nullptr, nullptr);
        EXPECT_GE(c, 0);
        std::string asked;
        char buf[256];
        while (asked.find('\n') == std::string::npos) {
            long n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            asked.append(buf, size_t(n));
        }
        EXPECT_EQ(asked, "?WATCH={\"enable\":true,\"nmea\":true}\n");
        std::string out = "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n{\"class\":\"DEVICES\",\"devices\":[]}\r\n" +
                          nmea + "{\"class\":\"WATCH\",\"enable\":true}\r\n" + nmea;
        (void)!::write(c, out.data(), out.size());
        return c;
    };
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    SetComEndpoint(2, "gpsd:127.0.0.1:" + port);
    ASSERT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024), 0);
    int c1 = serve(gga);
    int err = 0;
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(2, err) == int(2 * gga.size()); }));
    std::string got;
    SerialRead(2, 1024, got);
    EXPECT_EQ(got, gga + gga);
    // gpsd restarts: the port reports the break once and connects again.
    ::close(c1);
    ASSERT_TRUE(Eventually([&] {
        SerialWaiting(2, err);
        return err == 57;
    }));
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    int c2 = serve(rmc);
    ASSERT_TRUE(Eventually([&] { return SerialWaiting(2, err) == int(2 * rmc.size()); }));
    SerialRead(2, 1024, got);
    EXPECT_EQ(got, rmc + rmc);
    ::close(c2);
    ::close(ls);
    SerialClose(2);
    // gpsd not there: a device error, and the channel stays open.
    SetComEndpoint(2, "gpsd:127.0.0.1:" + port);
    EXPECT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024), 57);
    EXPECT_TRUE(SerialIsOpen(2));
}

// A port the station cannot open is said on the terminal, in the form the
// device that went away is said ("COM1 NAME ..."), besides the mark on row
// 1; once, however often the station (its retries) and the reader (once a
// second) try again, until it opens.  The station goes on.
TEST_F(Serial, APortThatDoesNotOpenIsSaidOnTheTerminalOnce) {
    // A port nobody listens on: one that was free a moment ago.
    std::string error;
    int port = 0;
    int ls = NetListenLoopback(port, error);
    ASSERT_GE(ls, 0) << error;
    NetClose(ls);
    const std::string tcp = "tcp:127.0.0.1:" + std::to_string(port);
    struct { const char* name; std::string endpoint, line; } cases[] = {
        {"no such device", dir + "/ttyUSB9", "COM1 " + dir + "/ttyUSB9: No such file or directory"},
        {"a TCP port that refuses", tcp, "COM1 " + tcp + ": Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SetComEndpoint(1, c.endpoint);
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);   // retried by the station
        EXPECT_EQ(S.LastError, ErrDeviceIO);
        EXPECT_EQ(RowAt(1, 59, 13), "  I/O-glitch-");
        EXPECT_TRUE(SerialIsOpen(1));
        EXPECT_EQ(TestPlatform::TerminalLines(), std::vector<std::string>{c.line});
        // The reader tries again once a second, and says nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        int err;
        Loc(1);
        EXPECT_EQ(SerialWaiting(1, err), 0);
        EXPECT_EQ(TestPlatform::TerminalLines().size(), 1u);
        TearDown();
    }
    // Once it opened, a later failure to open is said again.
    SetUp();
    SetComEndpoint(1, tcp);
    EXPECT_EQ(SerialOpen(1, "COM1:9600,N,8,1", 2048), ErrDeviceIO);
    ls = NetListenLoopback(port, error);
    ASSERT_GE(ls, 0) << error;
    EXPECT_EQ(SerialOpen(1, "COM1:9600,N,8,1", 2048), 0);
    SerialClose(1);
    NetClose(ls);
    EXPECT_EQ(SerialOpen(1, "COM1:9600,N,8,1", 2048), ErrDeviceIO);
    EXPECT_EQ(TestPlatform::TerminalLines(),
              (std::vector<std::string>{"COM1 " + tcp + ": Connection refused", "COM1 " + tcp + ": Connection refused"}));
    SerialClose(1);
}
