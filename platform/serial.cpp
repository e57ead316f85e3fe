// Serial ports: COM1 and COM2 stand for a serial device, a TCP connection,
// gpsd, an open descriptor (the simulated net), nothing at all, or the test
// platform's port.
//
// gpsd (the GPS service, "gpsd[:HOST[:PORT]]") is asked for the NMEA
// sentences of its receivers, which the port then gives as the receiver's
// serial line would; gpsd's own JSON lines (its version, devices and
// watch answers) are dropped.  When gpsd goes away the port is connected
// again, and asks again, like a TCP port.
//
// Each open port has a receive buffer of the size the station asked for,
// filled by a reader thread.  What a full buffer does is the station's
// choice for each port.  A port that waits in the device (the TNC's) takes
// from the device only as much as the buffer has room for and stops reading
// while it is full, so what does not fit stays in the kernel (the tty's
// queue, the socket's buffer) and arrives as soon as the station reads
// again: nothing is thrown away here; when the device can hold no more
// either (a serial line's driver counted lost characters, a tty's queue or
// a socket's buffer is full), the next look at the port reports error 69
// once for that stretch.  A port that overflows (a GPS read now and then)
// reads all the device has and loses what does not fit, reporting 69 once.
// When the device fails (unplugged, the far end closed) the next look
// reports error 57 once and the port reads as empty meanwhile.  Whether it is opened
// again is the rule of its kind (Reopen): a serial device when the same
// device is back under its path (a serial adapter plugged in again), a TCP
// connection or gpsd when the far end answers again; a pseudo-terminal
// never, since
// its number goes to the next program that asks for one.  A port that is
// opened again says so once (SerialTakeReturned), so that the station can
// set its TNC up again.  A descriptor endpoint ("fd:N") served by this
// process itself passes on the same events of the device beyond it
// (SerialFarEndDown, SerialFarEndBack); its far end waits while the port is
// full, so a full descriptor is never an overflow.  A served endpoint
// ("served:N", the station's own TNC) has neither descriptor nor reader: the
// thread that serves it puts its bytes straight into the port's receive
// buffer, as much as there is room for, and takes what the station wrote;
// it too waits (or drops, and counts, what its own far end will not hold
// back), so a full served port is never an overflow either.
//
// The port notes the pauses in what arrives: a character that came after
// the line had been quiet for PausedSeconds begins a new run, and a read of
// runs (SerialReadRun) never takes characters of two runs at once.  A TNC
// prints what it has to say without pausing, so what follows a carriage
// return inside a heard packet arrives in the same run as the packet.
//
// A device that takes no bytes holds a write up for WriteWaitMs at most;
// after that it counts as stalled and later writes give up at once until it
// takes bytes again.  While a write waits, a screen dump asked for by a
// signal is made and a quit asked for ends the wait.
//
// The reader wakes the station's main thread only when that thread sleeps
// in the one wait.  Under a steady stream it gathers: a read follows the
// previous one by at least kGather (10 ms, a third of a window's frame), so
// a feed of a thousand lines a second wakes the station a hundred times,
// ten lines at a time, while a line after a quiet spell is read at once.  A
// read that brought kBacklog or more says the device holds a backlog (a
// burst): the next read follows at once.  Gathering never makes a pause of
// one that was none: a gathered read comes kGather after the one before,
// well short of PausedSeconds; it may hide a pause that ended just then, as
// a reader scheduled late does.  A read that took all the buffer had room
// for says the same of the device: it is read on once there is room.  While
// bytes wait in the device (a full buffer), their pauses cannot be seen:
// they arrive as one run.
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/device.h"
#include "platform/internal.h"
#include "platform/net.h"

std::atomic<uint64_t> gSerialArrivals{0};

namespace {

enum class Kind { Device, Tcp, Gpsd, Fd, Served, None, Test };

// gpsd's port and the request for the sentences of its receivers, raw.
constexpr const char* kGpsdDefault = "localhost:2947";
constexpr const char* kGpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true}\n";

constexpr auto kGather = std::chrono::milliseconds(10);
constexpr ssize_t kBacklog = 2048;
static_assert(kGather.count() * 4 < PausedSeconds * 1000, "a gathered read must not look like a pause");

// A write to a device that takes nothing waits this long at most.
constexpr int WriteWaitMs = 1000;
// Signals are looked at this often while a write waits.
constexpr int WriteSliceMs = 50;

struct Port;

// A served endpoint: what the station wrote to its port and the thread that
// serves it has not taken yet, the port open on it, and the pipe that wakes
// that thread.  Its mutex comes before the port's.
struct Served {
    std::mutex m;
    Port* port = nullptr;
    std::string written;
    int wake[2] = {-1, -1};
    std::atomic<bool> wakeSent{false};
    ~Served() {
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
    }
    // Wakes the serving thread once until it drains the pipe.  Safe under
    // any lock.
    void Wake() {
        if (!wakeSent.exchange(true)) (void)!::write(wake[1], "w", 1);
    }
};
std::mutex gServedMutex;
std::map<int, std::shared_ptr<Served>> gServed;
int gServedNext = 1;

std::shared_ptr<Served> FindServed(int id) {
    std::lock_guard<std::mutex> lock(gServedMutex);
    auto it = gServed.find(id);
    return it == gServed.end() ? nullptr : it->second;
}

struct Port {
    int com = 1;
    Kind kind = Kind::None;
    std::string target;       // device path or host:port
    speed_t speed = B9600;
    size_t capacity = 1024;
    bool waits = false;       // a full buffer waits in the device (FullBuffer::WaitsInDevice)

    std::mutex m;
    std::string rx;           // received, not yet read
    // Offsets in rx of the characters that began a run after a pause.
    std::deque<size_t> runs;
    double lastArrival = 0;   // when the last characters arrived
    // The test port's bytes beyond the buffer, as a kernel holds them, and
    // the offsets in them of the runs they begin.
    std::string held;
    std::deque<size_t> heldRuns;
    int pendingErr = 0;       // reported once at the next look
    int fd = -1;
    bool stop = false;
    bool readerWaits = false; // the reader waits for room
    bool fullReported = false;// error 69 given for this stretch of a full buffer
    long lostSeen = -1;       // the serial driver's count of lost characters
    std::thread reader;
    std::condition_variable cv;
    termios saved{};
    bool haveSaved = false;
    // The device first opened: its driver (the major number) and whether it
    // is a pseudo-terminal.
    bool haveDevice = false;
    unsigned deviceMajor = 0;
    bool pseudoTerminal = false;
    bool gone = false;        // went away for good
    bool goneSaid = false;    // on the terminal
    bool goneReported = false;   // to the station
    bool stalled = false;     // a write gave up on it
    // gpsd: at the start of a line, and inside one of its JSON lines.
    bool lineStart = true, inJson = false;
    bool returned = false;    // the device came back; said once
    // A served port: its endpoint, and whether a put found it full (the
    // thread then waits to be told of room).
    std::shared_ptr<Served> served;
    bool servedFull = false;
};

// The events of the devices behind descriptor endpoints, by endpoint: set
// by the threads that serve them, taken by the port's next look.
struct FarEnd {
    bool down = false;
    bool back = false;
};
std::mutex gFarEndMutex;
std::map<std::string, FarEnd> gFarEnds;

// A descriptor port takes the events of the device beyond it.
void TakeFarEnd(Port& p) {
    if (p.kind != Kind::Fd && p.kind != Kind::Served) return;
    std::lock_guard<std::mutex> far(gFarEndMutex);
    auto it = gFarEnds.find(p.target);
    if (it == gFarEnds.end()) return;
    std::lock_guard<std::mutex> lock(p.m);
    if (it->second.down) p.pendingErr = ErrDeviceIO;
    if (it->second.back) p.returned = true;
    it->second = FarEnd{};
}

std::map<int, std::string> gEndpoints = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}};
std::map<int, std::unique_ptr<Port>> gChannels;   // by channel
std::map<int, std::string> gSent;                  // by channel
constexpr size_t kSentLimit = 1 << 20;

// Test feeds, by com: waiting for a port, or due at a clock reading.
std::map<int, std::string> gTestEarly;
struct TimedFeed { int com; float at; std::string bytes; };
std::vector<TimedFeed> gTestTimed;
std::map<int, int> gTestFail;

// The baud rate at the start of the settings after "COMn:": the number
// there (blanks, a sign, digits, a point, an exponent), its whole part.
long BaudOf(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits++;
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits++;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'D')) {
        std::string exp = "E";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], expDigits++;
        if (expDigits) num += exp;
    }
    double v = std::strtod(num.c_str(), nullptr);
    return v >= -1e9 && v <= 1e9 ? long(v) : 0;
}

speed_t SpeedOf(long baud) {
    switch (baud) {
        case 50: return B50; case 75: return B75; case 110: return B110; case 134: return B134;
        case 150: return B150; case 200: return B200; case 300: return B300; case 600: return B600;
        case 1200: return B1200; case 1800: return B1800; case 2400: return B2400;
        case 4800: return B4800; case 9600: return B9600; case 19200: return B19200;
        case 38400: return B38400; case 57600: return B57600; case 115200: return B115200;
        default: return B0;
    }
}

// The clock that times the pauses: the real one, and the test clock for
// the test platform's ports, whose feeds a test places on that clock.
double ArrivalClock(const Port& p) { return p.kind == Kind::Test ? double(Timer()) : MonoSeconds(); }

size_t Room(const Port& p) { return p.rx.size() < p.capacity ? p.capacity - p.rx.size() : 0; }

// Bytes read from the device.  A port that waits in the device never reads
// more than there is room for, and the test port keeps the rest as a kernel
// would; a port that overflows loses it.
void Deliver(Port& p, const char* data, size_t n) {
    double now = ArrivalClock(p);
    std::lock_guard<std::mutex> lock(p.m);
    // A clock that went back (midnight on the test clock) counts as a pause.
    double quiet = now - p.lastArrival;
    const bool newRun = n > 0 && (quiet >= PausedSeconds || quiet < 0);
    if (n > 0) p.lastArrival = now;
    if (!p.held.empty()) {
        if (newRun) p.heldRuns.push_back(p.held.size());
        p.held.append(data, n);
        return;
    }
    size_t take = std::min(n, Room(p));
    if (take > 0 && newRun) p.runs.push_back(p.rx.size());
    p.rx.append(data, take);
    if (take < n) {
        if (p.waits) p.held.append(data + take, n - take);
        else p.pendingErr = ErrCommOverflow;
    }
    if (take > 0) gSerialArrivals++;
}

// The held bytes that fit move into the buffer, their runs with them.
void Unhold(Port& p) {
    size_t more = std::min(p.held.size(), Room(p));
    if (more == 0) return;
    while (!p.heldRuns.empty() && p.heldRuns.front() < more) {
        p.runs.push_back(p.rx.size() + p.heldRuns.front());
        p.heldRuns.pop_front();
    }
    for (size_t& r : p.heldRuns) r -= more;
    p.rx.append(p.held, 0, more);
    p.held.erase(0, more);
}

// Characters the serial driver counted as lost (its buffers overran), or
// -1 when the device keeps no such count.
long LostCount(int fd) {
    serial_icounter_struct ic{};
    if (::ioctl(fd, TIOCGICOUNT, &ic) != 0) return -1;
    return long(ic.overrun) + long(ic.buf_overrun);
}

// Whether the device can hold no more while the buffer is full: a serial
// driver that counts lost characters lost some; otherwise the kernel's
// queue is at its limit (a tty's 4095 characters, a socket's buffer).
bool DeviceFull(Port& p, int fd) {
    // A descriptor's far end is a thread of this process (the simulated
    // net, the station's own TNC), which waits while the station's end is
    // full and loses nothing: a full socket pair is no overflow.
    if (p.kind == Kind::Fd) return false;
    if (p.kind == Kind::Device) {
        long lost = LostCount(fd);
        if (lost >= 0) {
            bool more = p.lostSeen >= 0 && lost > p.lostSeen;
            p.lostSeen = lost;
            return more;
        }
    }
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0) return false;
    if (p.kind == Kind::Device) return queued >= 4095;
    int rcvbuf = 0;
    socklen_t len = sizeof rcvbuf;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, &len) != 0 || rcvbuf <= 0) return false;
    // The kernel reports twice the space it gives to data.
    return queued >= rcvbuf / 2;
}

// The first n received characters are taken; the runs move with them, and
// a reader waiting for room goes on.
std::string Take(Port& p, size_t n) {
    std::string out = p.rx.substr(0, n);
    p.rx.erase(0, n);
    while (!p.runs.empty() && p.runs.front() < n) p.runs.pop_front();
    for (size_t& r : p.runs) r -= n;
    if (!p.held.empty()) Unhold(p);
    if (n > 0 && p.readerWaits) p.cv.notify_all();
    if (n > 0 && p.servedFull) {
        p.servedFull = false;
        p.served->Wake();
    }
    return out;
}

// Pseudo-terminal slaves: the UNIX 98 ones and the old BSD ones.
bool IsPseudoTerminal(const std::string& path, unsigned major) {
    return path.rfind("/dev/pts/", 0) == 0 || (major >= 136 && major <= 143) || major == 3;
}

// A port the station could not open is said on the terminal once, however
// often the station tries again, until it opens.
std::map<int, std::string> gOpenFailureSaid;   // by com

void SayOpenFailure(int com, const std::string& endpoint, const std::string& why) {
    std::string line = "COM" + std::to_string(com) + " " + endpoint + ": " + why;
    std::string& said = gOpenFailureSaid[com];
    if (said == line) return;
    said = line;
    TerminalLine(line);
}

void SayGone(Port& p, const char* why) {
    if (p.goneSaid) return;
    p.goneSaid = true;
    std::string line = "COM" + std::to_string(p.com) + " " + p.target + " " + why;
    TerminalLine(line);
}

// What OpenDevice returns for a name that is there but no serial line.
constexpr int NotADevice = -2;

int OpenDevice(Port& p) {
    int fd = ::open(p.target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // Only a character device is a serial line; a file or anything else
    // under the name is left alone, so nothing is written over it.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return NotADevice;
    }
    unsigned major = ::major(st.st_rdev);
    if (!p.haveDevice) {
        p.haveDevice = true;
        p.deviceMajor = major;
        p.pseudoTerminal = IsPseudoTerminal(p.target, major);
    } else if (major != p.deviceMajor || IsPseudoTerminal(p.target, major) != p.pseudoTerminal) {
        // Another kind of device under the same name is not the one that
        // went away.
        ::close(fd);
        return -1;
    }
    termios t;
    if (tcgetattr(fd, &t) == 0) {
        if (!p.haveSaved) {
            p.saved = t;
            p.haveSaved = true;
        }
        cfmakeraw(&t);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, p.speed);
        cfsetospeed(&t, p.speed);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

int OpenTcp(const std::string& hostPort, std::string* why = nullptr) { return NetConnect(hostPort, 2000, why); }

// Connects to gpsd and asks it for NMEA; -1 when it is not there.
int OpenGpsd(Port& p, std::string* why = nullptr) {
    int fd = NetConnect(p.target, 2000, why);
    if (fd < 0) return -1;
    const std::string_view watch = kGpsdWatch;
    if (NetSend(fd, watch.data(), watch.size()) != long(watch.size())) {
        if (why) *why = std::strerror(errno);
        NetClose(fd);
        return -1;
    }
    p.lineStart = true;
    p.inJson = false;
    return fd;
}

// What gpsd sends, without its JSON lines: a line that begins with "{" is
// dropped up to and with its line feed.
std::string GpsdNmea(Port& p, const char* data, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; i++) {
        char c = data[i];
        if (p.lineStart && c == '{') p.inJson = true;
        p.lineStart = c == '\n';
        if (!p.inJson) out += c;
        else if (c == '\n') p.inJson = false;
    }
    return out;
}

// The reopen rule of each kind, in one place: a serial device is opened
// again when the same device is back under its path, a TCP connection or
// gpsd when the far end answers again; a pseudo-terminal, a descriptor and
// the rest are gone for good.
int Reopen(Port& p) {
    switch (p.kind) {
        case Kind::Device:
            if (!p.pseudoTerminal) return OpenDevice(p);
            SayGone(p, "went away; a pseudo-terminal is not opened again");
            break;
        case Kind::Tcp: return OpenTcp(p.target);
        case Kind::Gpsd: return OpenGpsd(p);
        default: break;
    }
    std::lock_guard<std::mutex> lock(p.m);
    p.gone = true;
    return -1;
}

void ReaderLoop(Port* p) {
    using Clock = std::chrono::steady_clock;
    char buf[16384];
    auto lastRead = Clock::now() - kGather;
    ssize_t lastSize = 0;
    for (;;) {
        int fd;
        size_t room;
        {
            std::unique_lock<std::mutex> lock(p->m);
            if (p->stop) return;
            fd = p->fd;
            room = p->waits ? Room(*p) : sizeof buf;
            if (fd >= 0 && room == 0) {
                // Full: the device keeps the rest until the station reads.
                if (!p->fullReported && DeviceFull(*p, fd)) {
                    p->fullReported = true;
                    p->pendingErr = ErrCommOverflow;
                    lock.unlock();
                    WakeMain();
                    lock.lock();
                }
                p->readerWaits = true;
                p->cv.wait_for(lock, std::chrono::milliseconds(200), [p] { return p->stop || Room(*p) > 0; });
                p->readerWaits = false;
                continue;
            }
            if (p->rx.size() * 2 < p->capacity) p->fullReported = false;
        }
        if (fd < 0) {
            int nfd;
            {
                std::unique_lock<std::mutex> lock(p->m);
                if (p->gone) return;
            }
            nfd = Reopen(*p);
            std::unique_lock<std::mutex> lock(p->m);
            if (p->gone) return;
            if (p->stop) {
                if (nfd >= 0) ::close(nfd);
                return;
            }
            if (nfd >= 0) {
                p->fd = nfd;
                p->returned = true;
                continue;
            }
            p->cv.wait_for(lock, std::chrono::seconds(1), [p] { return p->stop; });
            continue;
        }
        pollfd pf{fd, POLLIN, 0};
        int r = ::poll(&pf, 1, 200);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) continue;
        const auto since = Clock::now() - lastRead;
        if (since < kGather && lastSize < kBacklog) {
            std::unique_lock<std::mutex> lock(p->m);
            if (p->cv.wait_for(lock, kGather - since, [p] { return p->stop; })) return;
            if (p->waits) room = Room(*p);
            if (room == 0) continue;
        }
        const size_t want = std::min(sizeof buf, room);
        ssize_t n = ::read(fd, buf, want);
        if (n > 0) {
            lastRead = Clock::now();
            // A read the buffer's room cut short left the rest in the
            // device: a backlog, read on as soon as there is room.
            lastSize = size_t(n) == want && want < sizeof buf ? kBacklog : n;
            if (p->kind == Kind::Gpsd) {
                std::string nmea = GpsdNmea(*p, buf, size_t(n));
                if (nmea.empty()) continue;
                Deliver(*p, nmea.data(), nmea.size());
            } else {
                Deliver(*p, buf, size_t(n));
            }
            WakeMainIfAsleep();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!(pf.revents & (POLLHUP | POLLERR))) continue;
        }
        // The device failed or the far end closed.
        {
            std::lock_guard<std::mutex> lock(p->m);
            if (p->stop) return;
            if (p->fd == fd) {
                ::close(fd);
                p->fd = -1;
                p->pendingErr = ErrDeviceIO;
            }
        }
        WakeMain();
    }
}

void StopPort(Port& p) {
    if (p.served) {
        std::lock_guard<std::mutex> lock(p.served->m);
        if (p.served->port == &p) p.served->port = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(p.m);
        p.stop = true;
    }
    p.cv.notify_all();
    if (p.reader.joinable()) p.reader.join();
    if (p.fd >= 0) {
        if (p.haveSaved && p.kind == Kind::Device) tcsetattr(p.fd, TCSANOW, &p.saved);
        if (p.kind != Kind::Fd) ::close(p.fd);
        p.fd = -1;
    }
}

Port* Find(int channel) {
    auto it = gChannels.find(channel);
    return it == gChannels.end() ? nullptr : it->second.get();
}

}  // namespace

bool GpsdEndpoint(const std::string& ep, std::string* target) {
    if (ep == "gpsd") {
        if (target) *target = kGpsdDefault;
        return true;
    }
    if (ep.rfind("gpsd:", 0) != 0 || ep.size() == 5) return false;
    std::string rest = ep.substr(5), host, port = "2947";
    if (rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') return false;
            port = rest.substr(close + 2);
        }
    } else {
        size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string::npos) port = rest.substr(colon + 1);
    }
    if (host.empty() || port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return false;
    if (target) *target = host + ":" + port;
    return true;
}

std::string SerialEndpointProblem(const std::string& ep) {
    if (ep == "none") return "";
    if (ep == "gpsd" || ep.rfind("gpsd:", 0) == 0) return GpsdEndpoint(ep, nullptr) ? "" : ep + " is not gpsd[:HOST[:PORT]]";
    if (ep.rfind("tcp:", 0) == 0) {
        size_t colon = ep.rfind(':');
        std::string host = ep.substr(4, colon > 4 ? colon - 4 : 0), port = ep.substr(colon + 1);
        bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        if (colon <= 4 || host.empty() || !digits || std::stol(port) < 1 || std::stol(port) > 65535)
            return ep + " is not tcp:HOST:PORT";
        return "";
    }
    if (ep.rfind("served:", 0) == 0) {
        std::string n = ep.substr(7);
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
            return ep + " is not served:N";
        return "";
    }
    if (ep.rfind("fd:", 0) == 0) {
        std::string n = ep.substr(3);
        if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
            return ep + " is not fd:N";
        return "";
    }
    if (ep.empty()) return "an empty name is no endpoint";
    struct stat st;
    if (::stat(ep.c_str(), &st) != 0) return "";
    if (S_ISCHR(st.st_mode)) return "";
    const char* what = S_ISREG(st.st_mode) ? "a regular file" : S_ISDIR(st.st_mode) ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a character device";
    return ep + " is " + what + ", not a serial device";
}

void SetComEndpoint(int com, std::string endpoint) { gEndpoints[com] = std::move(endpoint); }

std::string ComEndpoint(int com) {
    auto it = gEndpoints.find(com);
    return it == gEndpoints.end() ? "none" : it->second;
}

int SerialOpen(int channel, std::string_view settings, int bufsize, FullBuffer full) {
    // "COMn:baud,parity,data,stop,..."
    std::string up(settings);
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (up.size() < 5 || up.compare(0, 3, "COM") != 0 || up[4] != ':') return ErrBadFileName;
    int com = up[3] - '0';
    if (com < 1 || com > 4) return ErrBadFileName;
    std::string rest = up.substr(5);
    long baud = BaudOf(rest);
    if (baud <= 0) baud = 300;
    speed_t speed = SpeedOf(baud);
    if (speed == B0) return ErrBadFileName;

    SerialClose(channel);
    auto port = std::make_unique<Port>();
    Port& p = *port;
    p.com = com;
    p.speed = speed;
    p.capacity = size_t(bufsize > 0 ? bufsize : 1);
    p.waits = full == FullBuffer::WaitsInDevice;
    std::string ep = ComEndpoint(com);
    std::string gpsd, why;
    int err = 0;
    if (G.kind == PresenterKind::Test && ep == "test") {
        p.kind = Kind::Test;
        p.lastArrival = ArrivalClock(p);
        auto early = gTestEarly.find(com);
        if (early != gTestEarly.end()) {
            Deliver(p, early->second.data(), early->second.size());
            gTestEarly.erase(early);
        }
    } else if (ep == "none" || ep.empty()) {
        p.kind = Kind::None;
    } else if (ep.rfind("tcp:", 0) == 0) {
        p.kind = Kind::Tcp;
        p.target = ep.substr(4);
        p.fd = OpenTcp(p.target, &why);
        if (p.fd < 0) err = ErrDeviceIO;
    } else if (GpsdEndpoint(ep, &gpsd)) {
        p.kind = Kind::Gpsd;
        p.target = gpsd;
        p.fd = OpenGpsd(p, &why);
        if (p.fd < 0) err = ErrDeviceIO;
    } else if (ep.rfind("served:", 0) == 0) {
        p.kind = Kind::Served;
        p.target = ep;
        p.served = FindServed(int(std::strtol(ep.c_str() + 7, nullptr, 10)));
        if (!p.served) {
            why = "no such endpoint in this process";
            err = ErrDeviceIO;
        }
    } else if (ep.rfind("fd:", 0) == 0) {
        p.kind = Kind::Fd;
        p.target = ep;
        p.fd = int(std::strtol(ep.c_str() + 3, nullptr, 10));
        if (fcntl(p.fd, F_GETFD) < 0) {
            why = std::strerror(errno);
            p.fd = -1;
            err = ErrDeviceIO;
        }
    } else {
        p.kind = Kind::Device;
        p.target = ep;
        p.fd = OpenDevice(p);
        if (p.fd == NotADevice) {
            err = ErrBadFileName;
            why = "not a serial device";
        } else if (p.fd < 0) {
            err = ErrDeviceIO;
            why = std::strerror(errno);
        }
        if (p.fd < 0) p.fd = -1;
    }
    // The reasons a port did not open go to the terminal as well as to the
    // station, which marks the error on row 1 and goes on: a TCP port and a
    // serial device are opened as soon as they answer.
    if (err) SayOpenFailure(com, ep, why);
    else gOpenFailureSaid.erase(com);
    p.lastArrival = ArrivalClock(p);
    if (p.kind == Kind::Device || p.kind == Kind::Tcp || p.kind == Kind::Gpsd || (p.kind == Kind::Fd && p.fd >= 0))
        p.reader = std::thread(ReaderLoop, &p);
    if (p.served) {
        // The thread may have held back what it had while no port was open.
        std::lock_guard<std::mutex> lock(p.served->m);
        p.served->port = &p;
        p.served->Wake();
    }
    gChannels[channel] = std::move(port);
    gSent[channel];
    return err;
}

void SerialClose(int channel) {
    auto it = gChannels.find(channel);
    if (it == gChannels.end()) return;
    StopPort(*it->second);
    gChannels.erase(it);
}

bool SerialIsOpen(int channel) { return Find(channel) != nullptr; }

int SerialWaiting(int channel, int& err) {
    err = 0;
    Port* p = Find(channel);
    if (!p) {
        err = ErrBadFileNumber;
        return 0;
    }
    if (p->kind == Kind::Test) {
        auto f = gTestFail.find(p->com);
        if (f != gTestFail.end()) {
            err = f->second;
            gTestFail.erase(f);
            return 0;
        }
    }
    TakeFarEnd(*p);
    std::lock_guard<std::mutex> lock(p->m);
    if (p->pendingErr) {
        err = p->pendingErr;
        p->pendingErr = 0;
        return 0;
    }
    return int(p->rx.size());
}

int SerialRead(int channel, int n, std::string& out) {
    out.clear();
    Port* p = Find(channel);
    if (!p) return ErrBadFileNumber;
    std::lock_guard<std::mutex> lock(p->m);
    if (p->pendingErr) {
        int e = p->pendingErr;
        p->pendingErr = 0;
        return e;
    }
    size_t take = std::min(p->rx.size(), size_t(n > 0 ? n : 0));
    out = Take(*p, take);
    return 0;
}

int SerialReadRun(int channel, int n, std::string& out, bool& afterPause) {
    out.clear();
    afterPause = false;
    Port* p = Find(channel);
    if (!p) return ErrBadFileNumber;
    std::lock_guard<std::mutex> lock(p->m);
    if (p->pendingErr) {
        int e = p->pendingErr;
        p->pendingErr = 0;
        return e;
    }
    size_t take = std::min(p->rx.size(), size_t(n > 0 ? n : 0));
    afterPause = !p->runs.empty() && p->runs.front() == 0;
    for (size_t r : p->runs) {
        if (r > 0) {
            take = std::min(take, r);
            break;
        }
    }
    out = Take(*p, take);
    return 0;
}

bool SerialTakeGone(int channel) {
    Port* p = Find(channel);
    if (!p) return false;
    std::lock_guard<std::mutex> lock(p->m);
    if (!p->gone || p->goneReported) return false;
    p->goneReported = true;
    return true;
}

int SerialWrite(int channel, std::string_view bytes) {
    Port* p = Find(channel);
    if (!p) return ErrBadFileNumber;
    std::string& sent = gSent[channel];
    sent.append(bytes);
    if (sent.size() > kSentLimit && G.kind != PresenterKind::Test) sent.erase(0, sent.size() - kSentLimit / 2);
    if (p->kind == Kind::Test) {
        auto f = gTestFail.find(p->com);
        if (f != gTestFail.end()) {
            int e = f->second;
            gTestFail.erase(f);
            return e;
        }
        return 0;
    }
    if (p->kind == Kind::None) return 0;
    if (p->served) {
        std::lock_guard<std::mutex> lock(p->served->m);
        p->served->written.append(bytes);
        p->served->Wake();
        return 0;
    }
    int fd;
    {
        std::lock_guard<std::mutex> lock(p->m);
        fd = p->fd;
        if (fd < 0) return 0;   // a failed device swallows what is sent until it returns
    }
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // A stalled device is not waited for again until it takes bytes.
            int waited = 0, limit = p->stalled ? 0 : WriteWaitMs;
            for (;;) {
                pollfd pf{fd, POLLOUT, 0};
                int r = ::poll(&pf, 1, std::min(WriteSliceMs, limit - waited));
                if (r > 0) break;
                if (r < 0 && errno != EINTR) return ErrDeviceIO;
                waited += WriteSliceMs;
                AnswerDumpSignal();
                if (QuitSignalPending() || waited >= limit) {
                    p->stalled = true;
                    return ErrDeviceIO;
                }
            }
            continue;
        }
        if (n < 0) return ErrDeviceIO;
        p->stalled = false;
        bytes.remove_prefix(size_t(n));
    }
    return 0;
}

bool SerialTakeReturned(int channel) {
    Port* p = Find(channel);
    if (!p) return false;
    TakeFarEnd(*p);
    std::lock_guard<std::mutex> lock(p->m);
    bool r = p->returned;
    p->returned = false;
    return r;
}

void SerialFarEndDown(const std::string& endpoint) {
    {
        std::lock_guard<std::mutex> far(gFarEndMutex);
        gFarEnds[endpoint].down = true;
    }
    gSerialArrivals++;
    WakeMain();
}

void SerialFarEndBack(const std::string& endpoint) {
    {
        std::lock_guard<std::mutex> far(gFarEndMutex);
        gFarEnds[endpoint].back = true;
    }
    gSerialArrivals++;
    WakeMain();
}

int ServedCreate(std::string& endpoint) {
    auto served = std::make_shared<Served>();
    if (::pipe2(served->wake, O_CLOEXEC | O_NONBLOCK) != 0) return 0;
    std::lock_guard<std::mutex> lock(gServedMutex);
    const int id = gServedNext++;
    gServed[id] = std::move(served);
    endpoint = "served:" + std::to_string(id);
    return id;
}

void ServedRemove(int id) {
    std::shared_ptr<Served> served;
    {
        std::lock_guard<std::mutex> lock(gServedMutex);
        auto it = gServed.find(id);
        if (it == gServed.end()) return;
        served = std::move(it->second);
        gServed.erase(it);
    }
    // A port still open on it reads as empty from now on.
    std::lock_guard<std::mutex> lock(served->m);
    served->port = nullptr;
}

size_t ServedPut(int id, std::string_view bytes) {
    std::shared_ptr<Served> served = FindServed(id);
    if (!served || bytes.empty()) return 0;
    size_t take = 0;
    {
        std::lock_guard<std::mutex> lock(served->m);
        Port* p = served->port;
        if (!p) return 0;   // told of the port when it opens
        {
            std::lock_guard<std::mutex> plock(p->m);
            take = std::min(bytes.size(), Room(*p));
            if (take < bytes.size()) p->servedFull = true;
        }
        if (take > 0) Deliver(*p, bytes.data(), take);
    }
    if (take > 0) WakeMainIfAsleep();
    return take;
}

std::string ServedTake(int id) {
    std::shared_ptr<Served> served = FindServed(id);
    if (!served) return "";
    std::lock_guard<std::mutex> lock(served->m);
    std::string out;
    out.swap(served->written);
    return out;
}

int ServedWakeFd(int id) {
    std::shared_ptr<Served> served = FindServed(id);
    return served ? served->wake[0] : -1;
}

void ServedWoken(int id) {
    std::shared_ptr<Served> served = FindServed(id);
    if (!served) return;
    // The pipe is emptied before the flag goes down: a wake that comes in
    // between finds the flag up and writes nothing, and what it told of is
    // seen by the look that follows; had the flag gone down first, the
    // drain could take that wake's byte and leave the flag up with an
    // empty pipe, and no wake would ever come again.
    char buf[64];
    while (::read(served->wake[0], buf, sizeof buf) > 0) {
    }
    served->wakeSent = false;
}

const std::string& SerialSent(int channel) { return gSent[channel]; }
void SerialClearSent(int channel) { gSent[channel].clear(); }

void SerialStopAll() {
    for (auto& [ch, p] : gChannels) StopPort(*p);
    gChannels.clear();
}

void SerialResetAll() {
    SerialStopAll();
    gSent.clear();
    gTestEarly.clear();
    gTestTimed.clear();
    gTestFail.clear();
    gOpenFailureSaid.clear();
    gEndpoints = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}};
    std::lock_guard<std::mutex> far(gFarEndMutex);
    gFarEnds.clear();
}

void TestDeliverDue() {
    if (gTestTimed.empty()) return;
    float now = Timer();
    for (size_t i = 0; i < gTestTimed.size();) {
        if (gTestTimed[i].at <= now) {
            TimedFeed f = std::move(gTestTimed[i]);
            gTestTimed.erase(gTestTimed.begin() + long(i));
            SerialTestFeed(f.com, f.bytes);
        } else {
            i++;
        }
    }
}

void SerialTestFeed(int com, std::string_view bytes) {
    for (auto& [ch, p] : gChannels) {
        if (p->com == com && p->kind == Kind::Test) {
            Deliver(*p, bytes.data(), bytes.size());
            return;
        }
    }
    gTestEarly[com].append(bytes);
}

void SerialTestFeedAt(int com, float timer, std::string_view bytes) {
    gTestTimed.push_back({com, timer, std::string(bytes)});
    TestDeliverDue();
}

void SerialTestFail(int com, int err) { gTestFail[com] = err; }

void SerialTestReturn(int com) {
    for (auto& [ch, p] : gChannels) {
        if (p->com == com && p->kind == Kind::Test) {
            std::lock_guard<std::mutex> lock(p->m);
            p->returned = true;
        }
    }
}

// ---- Devices opened raw (device.h) --------------------------------------------

int DeviceOpenRaw(const std::string& path, long baud, std::string& error) {
    speed_t speed = SpeedOf(baud);
    if (speed == B0) {
        error = "no such baud rate: " + std::to_string(baud);
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    struct stat st;
    termios t;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        error = "not a serial device";
        return -1;
    }
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

long DeviceRead(int fd, char* buf, size_t n) { return long(::read(fd, buf, n)); }

long DeviceWrite(int fd, const char* data, size_t n) { return long(::write(fd, data, n)); }

void DeviceClose(int fd) {
    if (fd >= 0) ::close(fd);
}
