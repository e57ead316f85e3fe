// The feed's passcode in the station's memory: the platform makes the
// process non-dumpable (read back from the system), and the real kvor, on a
// feed with a passcode and once logged in, is not dumpable (its /proc files
// belong to root) and holds the passcode in one place: a core written by
// gcore, where it is installed, has it once and the login line nowhere.  A
// station without a passcode stays dumpable.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/net.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "tests/harness.h"

namespace {

const std::string kKvor = std::string(KVOR_BINARY_DIR) + "/kvor";
const char kPasscode[] = "24680";

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The user the station runs as: nobody when the tests run as root (whose
// /proc files are root's whether dumpable or not), else the tests' own.
constexpr uid_t kNobody = 65534;
uid_t StationUid() { return ::getuid() == 0 ? kNobody : ::getuid(); }

size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) n++;
    return n;
}

bool HaveGcore() { return std::system("command -v gcore > /dev/null 2>&1") == 0; }

}  // namespace

TEST(Secrets, TheProcessIsMadeNonDumpableAsTheSystemReadsItBack) {
    ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    ASSERT_TRUE(Dumpable());
    ASSERT_TRUE(SetDumpable(false));
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    EXPECT_FALSE(Dumpable());
    ASSERT_TRUE(SetDumpable(true));
    EXPECT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    // A wiped text is empty and keeps its buffer for the next one.
    std::string s = std::string(40, '7') + kPasscode;
    const size_t room = s.capacity();
    WipeText(s);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), room);
}

class PasscodeInMemory : public StationTest {
protected:
    int listener = -1, port = 0;
    pid_t pid = -1;

    void SetUp() override {
        StationTest::SetUp();
        std::string why;
        listener = NetListenLoopback(port, why);
        ASSERT_GE(listener, 0) << why;
        WriteFile("MAPLIST.map", "39\r\n76.5\r\n64\r\n0\r\n");
        WriteFile("CFIG212.KVO", StationConfiguration("N0TEST    000000 @000000/3858.50N/07629.00W-Test station"));
        // The station's user writes its files here.
        std::filesystem::permissions(dir, std::filesystem::perms::all);
        for (const auto& f : std::filesystem::directory_iterator(dir))
            std::filesystem::permissions(f.path(), std::filesystem::perms::all);
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ReapWithin(pid, 10);
        }
        NetClose(listener);
        StationTest::TearDown();
    }

    // Starts kvor on the feed, with the passcode in its environment or
    // without one.
    void Start(bool withPasscode) {
        const std::string out = dir + "/kvor.out";
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                                    ::setresuid(kNobody, kNobody, kNobody) != 0))
                ::_exit(126);
            if (withPasscode) ::setenv("KVOR_FEED_PASSCODE", kPasscode, 1);
            else ::unsetenv("KVOR_FEED_PASSCODE");
            const std::string ep = "feed:127.0.0.1:" + std::to_string(port);
            ::execl(kKvor.c_str(), kKvor.c_str(), "--headless", "--dir", dir.c_str(), "--com1", ep.c_str(), "--com2",
                    "none", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // The station's login line, once it has logged in.
    std::string Login(int& conn) {
        conn = NetAccept(listener, 20000);
        if (conn < 0) return "";
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.find("\r\n") == std::string::npos && std::chrono::steady_clock::now() < until) {
            char buf[512];
            long n = NetRecv(conn, buf, sizeof buf);
            if (n > 0) got.append(buf, size_t(n));
            else std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return got;
    }

    // The owner of the station's /proc files: root while it is not dumpable.
    uid_t ProcOwner() const {
        struct stat st;
        return ::stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
    }

    int Stop() {
        ::kill(pid, SIGTERM);
        const int status = ReapWithin(pid, 20);
        pid = -1;
        return status;
    }
};

TEST_F(PasscodeInMemory, TheStationHoldingAPasscodeIsNotDumpableAndHoldsItOnce) {
    Start(true);
    int conn = -1;
    const std::string login = Login(conn);
    ASSERT_EQ(login.substr(0, 28), "user N0TEST pass 24680 vers ") << login << ReadFile("kvor.out");
    const std::string logresp = "# logresp N0TEST verified, server TEST\r\n";
    (void)!NetSend(conn, logresp.data(), logresp.size());
    // Its beacon goes out on the feed: the login line has long been sent.
    std::string more;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (more.find("N0TEST>KVOR,TCPIP*:") == std::string::npos && std::chrono::steady_clock::now() < until) {
        char buf[512];
        long n = NetRecv(conn, buf, sizeof buf);
        if (n > 0) more.append(buf, size_t(n));
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(more.find("N0TEST>KVOR,TCPIP*:"), std::string::npos) << more;
    EXPECT_EQ(ProcOwner(), 0u);
    if (!HaveGcore() || ::getuid() != 0 || kSanitized) {
        // Without gcore, or not as root (the station is not dumpable, so
        // no debugger of the user may read it), or with a sanitizer's
        // shadow memory in the way: the owner says enough.
        EXPECT_EQ(Stop(), 0);
        NetClose(conn);
        return;
    }
    const std::string prefix = dir + "/core";
    const std::string cmd = "gcore -o '" + prefix + "' " + std::to_string(pid) + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string core = ReadFile("core." + std::to_string(pid));
    ASSERT_GT(core.size(), 100000u);
    EXPECT_EQ(Count(core, "pass 24680"), 0u);
    EXPECT_LE(Count(core, kPasscode), 1u);
    std::filesystem::remove(prefix + "." + std::to_string(pid));
    EXPECT_EQ(Stop(), 0);
    NetClose(conn);
}

TEST_F(PasscodeInMemory, AStationWithoutAPasscodeStaysDumpable) {
    Start(false);
    int conn = -1;
    const std::string login = Login(conn);
    ASSERT_EQ(login.substr(0, 25), "user N0TEST pass -1 vers ") << login << ReadFile("kvor.out");
    EXPECT_EQ(ProcOwner(), StationUid());
    EXPECT_EQ(Stop(), 0);
    NetClose(conn);
}
