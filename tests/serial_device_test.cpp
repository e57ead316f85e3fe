// Serial devices for real, on pseudo-terminals: a device that goes away is
// opened again only when it is the same device (a pseudo-terminal never,
// since its number goes to the next program), a regular file is no serial
// device, a device that takes nothing holds a write up for a second at
// most, and the station quits with such a TNC, saving first.  The last test
// runs the program itself under a supervisor's signals.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "files/backup.h"
#include "link/tnc.h"
#include "platform/net.h"
#include "platform/platform.h"
#include "platform/pty.h"
#include "platform/testplatform.h"
#include "tests/harness.h"

extern char** environ;

namespace {

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// What the far end of a pseudo-terminal has received within `wait` seconds.
std::string Received(int master, double wait) {
    std::string got;
    double end = Seconds() + wait;
    while (Seconds() < end) {
        pollfd pf{master, POLLIN, 0};
        if (::poll(&pf, 1, 50) > 0) {
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, size_t(n));
        }
    }
    return got;
}

// Fills what the station writes to until it takes nothing more: the far
// end reads nothing.
void Stall(const Pty& pty) {
    int fd = ::open(pty.slavePath.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string junk(4096, 'j');
    // The kernel moves what was written on to the far end's buffer in the
    // background, so a full buffer can take more a moment later: fill it
    // until it still takes nothing after a pause.
    for (int round = 0; round < 100; round++) {
        for (size_t size = junk.size(); size > 0; size /= 2) {
            while (::write(fd, junk.data(), size) > 0) {
            }
        }
        ::usleep(20000);
        if (::write(fd, junk.data(), 1) <= 0) break;
    }
    ::close(fd);
}

// Whether a process has a handler of its own for a signal.
bool Catches(pid_t pid, int sig) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return false;
    char line[256];
    unsigned long long mask = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "SigCgt: %llx", &mask) == 1) break;
    std::fclose(f);
    return (mask >> (sig - 1)) & 1;
}

}  // namespace

class Devices : public StationTest {
protected:
    Pty pty;
    void SetUp() override {
        StationTest::SetUp();
        std::string why;
        ASSERT_TRUE(PtyOpen(pty, why)) << why;
        S.TncEnabled = true;
    }
    void TearDown() override {
        StationTest::TearDown();
        PtyClose(pty);
    }
    void OpenTnc(const std::string& endpoint) {
        SetComEndpoint(1, endpoint);
        S.LastError = 0;
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    }
};

TEST_F(Devices, APseudoTerminalThatWentAwayIsNotOpenedAgain) {
    const std::string path = pty.slavePath;
    OpenTnc(path);
    ASSERT_EQ(S.LastError, 0);
    ComPrint(1, "hello\r");
    EXPECT_EQ(Received(pty.master, 0.3), "hello\r");
    // The program at the far end ends: the device goes away.
    PtyClose(pty);
    double end = Seconds() + 3;
    while (Seconds() < end && Trim(RowAt(1, 59, 22)) != "Comm-port-gone") {
        Loc(1);
        usleep(50000);
    }
    EXPECT_EQ(Trim(RowAt(1, 59, 22)), "Comm-port-gone");
    // The next program given a pseudo-terminal gets the same number, as a
    // rule; the station writes nothing there, now or after its reopen
    // attempts would have come.
    Pty next;
    std::string why;
    ASSERT_TRUE(PtyOpen(next, why)) << why;
    usleep(2500000);
    Cls();
    ComPrint(1, "MYCALL EVIL\r");
    EXPECT_EQ(Loc(1), 0);
    EXPECT_EQ(Received(next.master, 0.3), "") << "the new one is " << next.slavePath << ", the old one was " << path;
    // Said once, on the screen and on the terminal.
    EXPECT_EQ(Trim(RowAt(1, 59, 22)), "");
    ASSERT_EQ(TestPlatform::TerminalLines().size(), 1u);
    EXPECT_EQ(TestPlatform::TerminalLines()[0], "COM1 " + path + " went away; a pseudo-terminal is not opened again");
    PtyClose(next);
}

TEST_F(Devices, ARegularFileIsNoSerialDevice) {
    WriteFile("tnc.txt", "keep me as I am");
    S.CurrentFileName = "COMM";
    OpenTnc(dir + "/tnc.txt");
    EXPECT_EQ(S.LastError, ErrBadFileName);
    EXPECT_EQ(RowAt(1, 59, 12), "COMM-BadName");
    InitialiseTnc("RELAY");
    EXPECT_EQ(ReadFile("tnc.txt"), "keep me as I am");
    // What the command line takes.
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    struct Case { std::string endpoint, problem; };
    const Case cases[] = {
        {"none", ""},
        {"tcp:localhost:8001", ""},
        {"tcp:localhost", "tcp:localhost is not tcp:HOST:PORT"},
        {"tcp::8001", "tcp::8001 is not tcp:HOST:PORT"},
        {"tcp:host:99999", "tcp:host:99999 is not tcp:HOST:PORT"},
        {"fd:7", ""},
        {"fd:seven", "fd:seven is not fd:N"},
        {pty.slavePath, ""},
        {"/dev/null", ""},
        // Not there yet: a serial adapter may be plugged in later.
        {dir + "/ttyUSB9", ""},
        {dir + "/tnc.txt", dir + "/tnc.txt is a regular file, not a serial device"},
        {dir, dir + " is a directory, not a serial device"},
        {dir + "/fifo", dir + "/fifo is a FIFO, not a serial device"},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialEndpointProblem(c.endpoint), c.problem) << c.endpoint;
}

TEST_F(Devices, ADeviceThatTakesNothingHoldsAWriteASecondAtMost) {
    OpenTnc(pty.slavePath);
    Stall(pty);
    // The bound is a second; the margins here only tell giving up from
    // hanging on.
    double t0 = Seconds();
    ComPrint(1, "first\r");
    double first = Seconds() - t0;
    EXPECT_LT(first, 3.0);
    EXPECT_EQ(S.LastError, ErrDeviceIO);
    EXPECT_EQ(RowAt(1, 59, 13), "  I/O-glitch-");
    // Still stalled: the next writes give up at once.
    t0 = Seconds();
    for (int i = 0; i < 10; i++) ComPrint(1, "more\r");
    EXPECT_LT(Seconds() - t0, 0.5);
    // Once it takes bytes again, they go through.
    Received(pty.master, 0.2);
    ComPrint(1, "again\r");
    EXPECT_EQ(Received(pty.master, 0.3), "again\r");
}

TEST_F(Devices, QuittingSavesBeforeTheTncIsHandedBack) {
    OpenTnc(pty.slavePath);
    S.XmtOn = true;
    S.StandardEdition = true;
    // What the far end finds when the first byte of the hand-back comes.
    std::atomic<int> backupThere{-1};
    std::thread far([&] {
        double end = Seconds() + 5;
        while (Seconds() < end && backupThere < 0) {
            pollfd pf{pty.master, POLLIN, 0};
            if (::poll(&pf, 1, 20) > 0) backupThere = Exists("BACKUP.BK") ? 1 : 0;
        }
    });
    EXPECT_TRUE(QuitQuietly());
    far.join();
    EXPECT_EQ(backupThere, 1);
    // With a TNC that takes nothing the hand-back gives up, and the
    // backup is there all the same.
    std::filesystem::remove(dir + "/BACKUP.BK");
    Received(pty.master, 0.1);
    Stall(pty);
    double t0 = Seconds();
    EXPECT_TRUE(QuitQuietly());
    EXPECT_LT(Seconds() - t0, 5.0);
    EXPECT_TRUE(Exists("BACKUP.BK"));
}

TEST_F(Devices, TheProgramQuitsUnderItsSupervisorWithATncThatTakesNothing) {
    // A station directory with its configuration and map list.
    WriteFile("MAPLIST.map", "39\n77\n64\n0\n");
    WriteFile("CFIG212.KVO", "N0CALL    221200 @221200/3900.00N/07700.00W-Home\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n"
                             " 39 \r\n 77 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n"
                             "-1 \r\n 0 \r\n");
    Stall(pty);
    std::string program = std::string(KVOR_BINARY_DIR) + "/kvor";
    std::vector<std::string> args = {program, "--headless", "--dir", dir, "--com1", pty.slavePath, "--com2", "none"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int keys[2];
    ASSERT_EQ(::pipe(keys), 0);   // a keyboard that stays open
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, keys[0], 0);
    posix_spawn_file_actions_addopen(&fa, 2, (dir + "/kvor.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const double started = Seconds();
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(keys[0]);
    // The name of the newest screen dump's text, or "": the latest minute,
    // and in it the highest number (SCddhhmm_10 comes after SCddhhmm_9).
    auto dumped = [&]() -> std::string {
        std::string newest;
        std::pair<std::string, long> newestKey;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (e.path().extension() != ".TXT" || Left(n, 2) != "SC") continue;
            const std::string stem = e.path().stem().string();
            const size_t bar = stem.find('_');
            std::pair<std::string, long> key{stem.substr(0, bar), bar == std::string::npos ? 1 : std::atol(stem.c_str() + bar + 1)};
            if (newest.empty() || key > newestKey) { newest = n; newestKey = key; }
        }
        return newest;
    };
    // Screen dumps asked for by SIGUSR1 come while the station works with
    // its stalled TNC; once the time shows on row 1 (the ToGo box's), the
    // station is at work in its main loop.  (Not before the program
    // catches the signal, which would end it.)
    double end = Seconds() + 15;
    while (Seconds() < end && !Catches(pid, SIGUSR1)) usleep(10000);
    auto working = [&] { return Mid(ReadFile(dumped()), 52, 3) == "At "; };
    while (Seconds() < end && !working()) {
        ::kill(pid, SIGUSR1);
        usleep(200000);
    }
    EXPECT_TRUE(working()) << ReadFile(dumped()) << ReadFile("kvor.err");
    // The supervisor asks the station to end and kills it after 10 s.
    ::kill(pid, SIGTERM);
    int status = 0;
    const double asked = Seconds();
    end = asked + 10;
    while (Seconds() < end && waitpid(pid, &status, WNOHANG) == 0) usleep(50000);
    bool ended = waitpid(pid, &status, WNOHANG) != 0 || WIFEXITED(status);
    if (!ended) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ::close(keys[1]);
    std::printf("started in %.1f s, ended %.2f s after SIGTERM\n", asked - started, Seconds() - asked);
    EXPECT_TRUE(ended) << "the station was still running 10 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile("kvor.err");
    EXPECT_TRUE(Exists("BACKUP.BK"));
}

TEST(CommandLine, ARegularFileIsRefusedForAPort) {
    const std::string d = (std::filesystem::temp_directory_path() / ("kvor-cl-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    { FILE* f = std::fopen((d + "/tnc").c_str(), "w"); std::fputs("keep me", f); std::fclose(f); }
    std::string cmd = std::string(KVOR_BINARY_DIR) + "/kvor --headless --dir " + d + " --com1 " + d + "/tnc --com2 none < /dev/null 2>" + d + "/err";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2);
    std::FILE* f = std::fopen((d + "/err").c_str(), "r");
    char buf[256] = {};
    ASSERT_TRUE(f);
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), "kvor: --com1: " + d + "/tnc is a regular file, not a serial device\n");
    f = std::fopen((d + "/tnc").c_str(), "r");
    std::fgets(buf, sizeof buf, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), "keep me");
    std::filesystem::remove_all(d);
}

// The first start of a station on a machine without a display and with a
// port that does not open: the terminal says both, each once, and the
// station goes on to its main loop without a window and without a TNC.
TEST(CommandLine, NoDisplayAndAPortThatDoesNotOpenAreSaidOnceAndTheStationGoesOn) {
    const std::string d = (std::filesystem::temp_directory_path() / ("kvor-start-" + std::to_string(getpid()))).string();
    std::string error;
    int port = 0;
    int ls = NetListenLoopback(port, error);   // a port free a moment ago: nobody listens there
    ASSERT_GE(ls, 0) << error;
    NetClose(ls);
    const std::string tcp = "tcp:127.0.0.1:" + std::to_string(port);
    struct { const char* name; std::string com1, line; } cases[] = {
        {"no such device", d + "/ttyUSB9", "kvor: COM1 " + d + "/ttyUSB9: No such file or directory"},
        {"a TCP port that refuses", tcp, "kvor: COM1 " + tcp + ": Connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        auto write = [&](const std::string& name, const std::string& text) {
            std::FILE* f = std::fopen((d + "/" + name).c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        };
        auto read = [&](const std::string& name) {
            std::string out;
            if (std::FILE* f = std::fopen((d + "/" + name).c_str(), "rb")) {
                char buf[4096];
                for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
                std::fclose(f);
            }
            return out;
        };
        write("MAPLIST.map", "39\n77\n64\n0\n");
        write("CFIG212.KVO", "N0CALL    221200 @221200/3900.00N/07700.00W-Home\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n"
                             " 39 \r\n 77 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n"
                             "-1 \r\n 0 \r\n");
        // The window presenter is asked for (no --headless), with no display
        // to show it on.
        std::string program = std::string(KVOR_BINARY_DIR) + "/kvor";
        std::vector<std::string> args = {program, "--dir", d, "--com1", c.com1, "--com2", "none"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; e++) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) != 0 && v.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(v);
        }
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        int keys[2];
        ASSERT_EQ(::pipe(keys), 0);   // a keyboard that stays open
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, keys[0], 0);
        posix_spawn_file_actions_addopen(&fa, 2, (d + "/kvor.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&fa);
        ::close(keys[0]);
        // At work in its main loop once the time-to-go box shows on row 1
        // of a screen dump (SIGUSR1).
        auto working = [&] {
            for (const auto& e : std::filesystem::directory_iterator(d)) {
                std::string n = e.path().filename().string();
                if (e.path().extension() == ".TXT" && Left(n, 2) == "SC" && Mid(read(n), 52, 3) == "At ") return true;
            }
            return false;
        };
        double end = Seconds() + 15;
        while (Seconds() < end && !Catches(pid, SIGUSR1)) usleep(10000);
        while (Seconds() < end && !working()) {
            ::kill(pid, SIGUSR1);
            usleep(200000);
        }
        EXPECT_TRUE(working()) << read("kvor.err");
        // The reader tries the port again once a second meanwhile.
        usleep(1500000);
        ::kill(pid, SIGTERM);
        int status = 0;
        end = Seconds() + 10;
        while (Seconds() < end && waitpid(pid, &status, WNOHANG) == 0) usleep(50000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        ::close(keys[1]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::vector<std::string> lines;
        std::string err = read("kvor.err");
        for (size_t at = 0, nl; (nl = err.find('\n', at)) != std::string::npos; at = nl + 1) {
            std::string line = err.substr(at, nl - at);
            if (line.rfind("ALSA", 0) != 0) lines.push_back(line);
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"kvor: no display, running headless", c.line})) << err;
    }
    std::filesystem::remove_all(d);
}
