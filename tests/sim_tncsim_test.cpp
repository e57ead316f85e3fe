// kvor-tncsim as the station meets it: the built program on a real
// pseudo-terminal and on a TCP port, its byte log, its ending on a signal;
// and the in-process endpoint behind `--com1 sim` through the platform's
// serial port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "sim/sim.h"
#include "tests/harness.h"
#include "tnc/kiss.h"

// Runs the simulator as a child process and talks to it over the line it announces, checking both
// what comes back and what its log holds. Child starts the program with pipes on its two outputs;
// FirstLine yields the endpoint's name, which a test opens as a terminal or takes a port number
// from, and ReadUntil gathers the replies in a string that grows from call to call. Tests that
// look into the log stop the program first, so that the log is finished. The last test starts no
// process and goes through the platform's serial calls instead.
extern char** environ;

namespace {

const std::string kProgram = std::string(KVOR_BINARY_DIR) + "/kvor-tncsim";

// The program running, its standard output and error read through pipes.
struct Child {
    // -1 means there is no process to signal or reap: the spawn failed, or Stop or Wait has
    // already collected the status.
    pid_t pid = -1;
    int out = -1, err = -1;

    explicit Child(std::vector<std::string> args) {
        args.insert(args.begin(), kProgram);
        std::vector<char*> argv;
        // The pointers refer into args, so the strings must stay unchanged until the spawn is
        // done.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int o[2], e[2];
        if (::pipe(o) != 0 || ::pipe(e) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, o[1], 1);
        posix_spawn_file_actions_adddup2(&fa, e[1], 2);
        posix_spawn_file_actions_addclose(&fa, o[0]);
        posix_spawn_file_actions_addclose(&fa, e[0]);
        // posix_spawn returns the error itself, and pid is unspecified after a failure, hence the
        // reset.
        if (posix_spawn(&pid, kProgram.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(o[1]);
        ::close(e[1]);
        out = o[0];
        err = e[0];
    }
    ~Child() {
        // The guard matters: kill with -1 would signal every process the user may signal. Waiting
        // after the kill leaves no zombie behind.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
        if (err >= 0) ::close(err);
    }
    // One line of standard output.
    std::string FirstLine() {
        // Read byte by byte, so nothing after the newline is taken from the pipe. The 5 seconds
        // apply to each byte; on a timeout or end of file the text so far is returned, perhaps
        // empty, without its newline.
        std::string s;
        char c;
        pollfd pf{out, POLLIN, 0};
        while (::poll(&pf, 1, 5000) > 0 && ::read(out, &c, 1) == 1 && c != '\n') s += c;
        return s;
    }
    // Ends at end of file, which comes when the program has exited. That works because the
    // constructor closed the parent's write ends; with one still open this would wait forever.
    static std::string ReadAll(int fd) {
        std::string s;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
        return s;
    }
    // Signals the program and waits (at most 5 seconds) for its exit status; -1 if it hangs.
    int Stop(int sig) {
        ::kill(pid, sig);
        // 500 looks, 10 ms apart, make the 5 seconds.
        for (int i = 0; i < 500; i++) {
            int status;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                // The number may be reused by the system once reaped, so the destructor must not
                // signal it.
                pid = -1;
                // A death by the signal gives 128 plus its number, as a shell reports it: SIGTERM
                // is 15 and gives 143. A test that expects 0 therefore shows that the program
                // caught the signal and ended itself.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // pid stays set here, so the destructor still kills the hung program.
        return -1;
    }
    // For programs that end by themselves: there is no time limit, and a death by signal gives -1,
    // not 128 plus the number as in Stop.
    int Wait() {
        int status;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Reads from fd until the text seen so far contains `what` (at most 5 s,
// or the seconds given).
std::string ReadUntil(int fd, const std::string& what, std::string& seen, int seconds = 5) {
    char buf[1024];
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (seen.find(what) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, 50) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) seen.append(buf, size_t(n));
    }
    return seen;
}

// A partial write counts as a failure. The ASSERT leaves only this helper; the calling test goes
// on.
void Write(int fd, std::string_view s) { ASSERT_EQ(::write(fd, s.data(), s.size()), ssize_t(s.size())); }

class TncSim : public StationTest {
protected:
    // The name is the same for each call, so a test has one scenario file at a time and can refer
    // to it again as net.txt.
    std::string ScenarioFile(const std::string& text) {
        WriteFile("net.txt", text);
        return dir + "/net.txt";
    }
};

}  // namespace

TEST_F(TncSim, ServesAPseudoTerminalAndLogsEveryByteTheStationSends) {
    std::string net = ScenarioFile("digi W3DIG RELAY delay 0.2\nat 0.5 N3ABC>BEACON:hello from the bay\n");
    std::string log = dir + "/sim.log";
    Child sim({"--scenario", net, "--log", log});
    ASSERT_GT(sim.pid, 0);
    std::string path = sim.FirstLine();
    // rfind from position 0 can match only at the start, so this is a test for the prefix.
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test run.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    // Without raw mode the terminal would echo the TNC's output back to it, turn carriage returns
    // into line feeds and hold the text until a line is complete, and the comparisons with \r
    // below would fail.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);

    std::string seen;
    Write(fd, "\x03");
    EXPECT_EQ(ReadUntil(fd, "cmd:", seen), "cmd:");
    const std::string commands = "Echo off\rAUTOLF off\rMRPT off\rUN KVOR via RELAY\r";
    Write(fd, commands);
    // UN without a path prints the present one. The reply has the full word and capitals, so an
    // echo of the command itself could not pass for it.
    Write(fd, "UN \r");
    ReadUntil(fd, "UNPROTO KVOR VIA RELAY\r", seen);
    EXPECT_NE(seen.find("UNPROTO KVOR VIA RELAY\rcmd:"), std::string::npos) << SimEscape(seen);
    // A line in converse mode goes out and comes back from the digipeater;
    // the scenario's line is heard too.
    Write(fd, "conv\rhi there\r");
    // The two lines may come in either order: what this call reads past its own text stays in seen
    // for the next.
    ReadUntil(fd, "NOCALL>KVOR:hi there\r", seen);
    ReadUntil(fd, "N3ABC>BEACON:hello from the bay\r", seen);
    EXPECT_NE(seen.find("NOCALL>KVOR:hi there\r"), std::string::npos) << SimEscape(seen);
    EXPECT_NE(seen.find("N3ABC>BEACON:hello from the bay\r"), std::string::npos) << SimEscape(seen);
    ::close(fd);

    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    std::string logged = ReadFile("sim.log");
    // The log writes a carriage return as the two characters \r and then ends its own line.
    EXPECT_NE(logged.find(" < UN KVOR via RELAY\\r\n"), std::string::npos) << logged;
    // The log shows the path with RELAY, while the monitor line on the terminal above leaves it
    // out.
    EXPECT_NE(logged.find(" air tx NOCALL>KVOR,RELAY:hi there\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find(" air rx N3ABC>BEACON:hello from the bay\n"), std::string::npos) << logged;

    // What the log recorded, byte for byte.
    Child sent({"--sent", log});
    // Read to the end before waiting: a program blocked on a full pipe would never exit.
    EXPECT_EQ(Child::ReadAll(sent.out), "\x03" + commands + "UN \r" + "conv\rhi there\r");
    EXPECT_EQ(sent.Wait(), 0);
}

TEST_F(TncSim, ABurstWaitsInTheTncUntilTheLineTakesIt) {
    // 500 lines heard at the same moment are some 15 KB, more than the
    // pseudo-terminal holds: the TNC keeps what the line cannot take yet.
    std::string net;
    for (int i = 0; i < 500; i++) net += "at 0.3 N3B" + std::to_string(100 + i % 50) + ">BEACON:held line " + std::to_string(i) + "\n";
    Child sim({"--scenario", ScenarioFile(net)});
    std::string path = sim.FirstLine();
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t;
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    Write(fd, "\x03");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));   // nobody reads meanwhile
    std::string seen;
    // Waiting for the last line gathers the earlier ones on the way.
    ReadUntil(fd, "held line 499\r", seen);
    ::close(fd);
    for (int i = 0; i < 500; i++)
        EXPECT_NE(seen.find(">BEACON:held line " + std::to_string(i) + "\r"), std::string::npos) << "line " << i;
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST_F(TncSim, ServesATcpPortWithAFreshTncForEachConnection) {
    Child sim({"--tcp", "0", "--scenario", ScenarioFile("at 0.3 N3ABC>BEACON:hi\n")});
    std::string endpoint = sim.FirstLine();
    ASSERT_EQ(endpoint.rfind("tcp:127.0.0.1:", 0), 0u) << endpoint;
    int port = std::stoi(endpoint.substr(14));
    // The second round must see the same prompt and the same beacon, so neither settings nor the
    // scenario's progress carry over.
    for (int round = 0; round < 2; round++) {
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        Write(s, "\x03");
        std::string seen;
        ReadUntil(s, "N3ABC>BEACON:hi\r\n", seen);
        // Compared whole, so any extra output fails too. The line ends in \r\n because nothing
        // here turns AUTOLF off.
        EXPECT_EQ(seen, "cmd:N3ABC>BEACON:hi\r\n") << "connection " << round;
        ::close(s);
    }
    EXPECT_EQ(sim.Stop(SIGINT), 0);
}

// A connection to the program's TCP port.
int Connect(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    // The caller closes the descriptor.
    return s;
}

TEST_F(TncSim, ServesKissFramesOnATcpPort) {
    std::string log = dir + "/sim.log";
    Child sim({"--kiss", "--tcp", "0", "--log", log, "--scenario",
               ScenarioFile("digi W3DIG RELAY delay 0.2\nat 0.3 N3ABC>BEACON:hi\n")});
    std::string endpoint = sim.FirstLine();
    ASSERT_EQ(endpoint.rfind("kiss-tcp:127.0.0.1:", 0), 0u) << endpoint;
    int s = Connect(std::stoi(endpoint.substr(19)));
    ASSERT_GE(s, 0);
    TncPacket own;
    own.source = "N0TEST";
    own.dest = "KVOR";
    own.path = {"RELAY"};
    own.info = "hello";
    std::string frame, heard, back;
    ASSERT_TRUE(Ax25Encode(own, frame));
    // Two frames in one write, so the program has to separate them by their framing.
    Write(s, KissFrame(KissTxDelay, "\x21") + KissDataFrame(frame));
    TncPacket hi;
    hi.source = "N3ABC";
    hi.dest = "BEACON";
    hi.info = "hi";
    ASSERT_TRUE(Ax25Encode(hi, heard));
    // Marks RELAY as used, which changes the encoded frame: finding it shows a digipeated packet,
    // not an echo of the one sent.
    own.repeated = 1;
    ASSERT_TRUE(Ax25Encode(own, back));
    std::string seen;
    ReadUntil(s, KissDataFrame(back), seen);
    ReadUntil(s, KissDataFrame(heard), seen);
    EXPECT_NE(seen.find(KissDataFrame(heard)), std::string::npos);
    EXPECT_NE(seen.find(KissDataFrame(back)), std::string::npos);
    ::close(s);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    std::ifstream f(log);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" air tx N0TEST>KVOR,RELAY:hello\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" air digi N0TEST>KVOR,RELAY*:hello\n"), std::string::npos) << text;
}

TEST_F(TncSim, ServesAFeedAndKeepsThePasscodeOutOfItsLog) {
    std::string log = dir + "/sim.log";
    // N3NEAR lies at the centre of the filter used below (76 degrees 30 minutes is 76.50); N3FAR
    // is six degrees of latitude away, more than 600 km.
    Child sim({"--feed", "0", "--log", log, "--scenario",
               ScenarioFile("at 0.3 N3NEAR>KVOR:!3900.00N/07630.00W-near\nat 0.3 N3FAR>KVOR:!4500.00N/07000.00W-far\n")});
    std::string endpoint = sim.FirstLine();
    ASSERT_EQ(endpoint.rfind("feed:127.0.0.1:", 0), 0u) << endpoint;
    int port = std::stoi(endpoint.substr(15));
    int s = Connect(port);
    ASSERT_GE(s, 0);
    std::string seen;
    ReadUntil(s, "feed server\r\n", seen);
    Write(s, "user N0TEST pass 13579 vers kvor 2.12 filter r/39.00/-76.50/100\r\n");
    ReadUntil(s, "-near\r\n", seen);
    EXPECT_NE(seen.find("# logresp N0TEST verified"), std::string::npos) << seen;
    EXPECT_NE(seen.find("N3NEAR>KVOR,qAR,KVORSIM:!3900.00N/07630.00W-near\r\n"), std::string::npos) << seen;
    Write(s, "N0TEST>KVOR,TCPIP*:?KVOR?\r\n");
    // Gives the program time to take in the line before the connection is closed; the log is
    // checked for it below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(seen.find("N3FAR"), std::string::npos);
    ::close(s);
    // A bad login is answered and the connection closed.
    s = Connect(port);
    ASSERT_GE(s, 0);
    Write(s, "hello\r\n");
    std::string bad;
    ReadUntil(s, "Login failed", bad);
    EXPECT_NE(bad.find("# Login failed"), std::string::npos);
    ::close(s);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    std::ifstream f(log);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" < user N0TEST pass ***** vers kvor 2.12 filter r/39.00/-76.50/100\n"), std::string::npos) << text;
    // The TCPIP* path of the line sent is not in the log's form.
    EXPECT_NE(text.find(" air tx N0TEST>KVOR:?KVOR?\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("13579"), std::string::npos);
    // --feed stands alone.
    Child both({"--feed", "0", "--kiss"});
    EXPECT_EQ(both.Wait(), 2);
}

TEST_F(TncSim, AFaultyScenarioStopsTheProgramWithItsLine) {
    // Only the second line is wrong, its course being 400, so the message must carry the right
    // line number.
    Child bad({"--scenario", ScenarioFile("at 0 N3ABC>BEACON:hi\nmobile N3CAR 39N 76W 400 10\n")});
    EXPECT_EQ(Child::ReadAll(bad.err), "kvor-tncsim: " + dir + "/net.txt: line 2: bad course (0 to 360 degrees)\n");
    EXPECT_EQ(bad.Wait(), 2);
    Child check({"--check", dir + "/net.txt"});
    EXPECT_EQ(check.Wait(), 2);
    // The built-in scenario, printed, reads back as a scenario.
    Child print({"--print-default"});
    WriteFile("default.txt", Child::ReadAll(print.out));
    EXPECT_EQ(print.Wait(), 0);
    Child recheck({"--check", dir + "/default.txt"});
    EXPECT_EQ(recheck.Wait(), 0);
}

TEST_F(TncSim, TheInProcessEndpointIsATncOnASerialPort) {
    std::string err;
    std::string endpoint = StartSimEndpoint("sim:" + ScenarioFile("at 0.2 N3ABC>BEACON:in process\n"), err);
    ASSERT_EQ(endpoint.rfind("fd:", 0), 0u) << err;
    SetComEndpoint(1, endpoint);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048), 0);
    std::string got;
    // Polls up to 500 times with 10 ms between, and adds to got, so earlier text counts here as
    // well.
    auto readUntil = [&](const std::string& what) {
        for (int i = 0; i < 500 && got.find(what) == std::string::npos; i++) {
            std::string part;
            SerialRead(1, 2048, part);
            got += part;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    EXPECT_EQ(SerialWrite(1, "\x03"), 0);
    readUntil("cmd:");
    EXPECT_EQ(got.substr(0, 4), "cmd:");
    SerialWrite(1, "Echo off\rAUTOLF off\rUN KVOR via RELAY\rUN \r");
    readUntil("UNPROTO KVOR VIA RELAY\r");
    readUntil("N3ABC>BEACON:in process\r");
    EXPECT_NE(got.find("UNPROTO KVOR VIA RELAY\r"), std::string::npos) << SimEscape(got);
    EXPECT_NE(got.find("N3ABC>BEACON:in process\r"), std::string::npos) << SimEscape(got);
    // The port is closed first, then the endpoint stopped, and last the descriptor, whose number
    // follows "fd:".
    SerialClose(1);
    StopSimEndpoints();
    ::close(std::stoi(endpoint.substr(3)));

    // The built-in net needs no file; a missing file is named.
    std::string builtIn = StartSimEndpoint("sim", err);
    EXPECT_EQ(builtIn.rfind("fd:", 0), 0u) << err;
    StopSimEndpoints();
    // substr(3) throws on an empty string, which would hide the failure noted above.
    if (!builtIn.empty()) ::close(std::stoi(builtIn.substr(3)));
    EXPECT_EQ(StartSimEndpoint("sim:" + dir + "/missing.txt", err), "");
    EXPECT_EQ(err, dir + "/missing.txt: cannot be read");
}

namespace {

// The two ends of a gateway in one scenario: N3FLD heard directly on the
// radio; the headquarters on the feed, with a message for N3FLD that waits
// for its acknowledgement.
const char* const kGateNet =
    "at 0.3 N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish\n"
    "side feed\n"
    "at 0.3 W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Headquarters\n"
    "every 1 from 0.5 until-ack W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\n";

// What a log holds, and the log's lines of one tag ("feed <"), their text.
std::string ReadLog(const std::string& path) {
    std::ifstream f(path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
std::vector<std::string> Tagged(const std::string& log, const std::string& tag) {
    std::vector<std::string> v;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
        size_t at = l.find_first_not_of(" 0123456789.");
        if (at != std::string::npos && l.compare(at, tag.size() + 1, tag + " ") == 0) v.push_back(l.substr(at + tag.size() + 1));
    }
    return v;
}

// A KISS data frame of a packet written as text.
std::string Frame(const std::string& text) {
    TncPacket p;
    std::string frame;
    if (!SimParsePacket(text, p) || !Ax25Encode(p, frame)) return "";
    return KissDataFrame(frame);
}

}  // namespace

// kvor-tncsim as both ends of a gateway: the radio (a KISS TNC on a TCP
// port, or a TNC-2 on a pseudo-terminal) on its first line, the feed on its
// second, one scenario and one clock behind them.  What the test does is
// what a gateway does: it hears N3FLD on the radio, passes it on to the
// feed, receives the headquarters' message to N3FLD there and puts it on
// the radio in a third-party packet; N3FLD acknowledges it on the radio,
// and the acknowledgement passed on to the feed ends the message.  The log
// keeps every line the gateway sent the feed, the passcode hidden.
TEST_F(TncSim, ServesARadioAndAFeedFromOneScenario) {
    struct Case {
        std::vector<std::string> radio;   // the radio's options
        const char* prefix;               // how the first line begins
    } cases[] = {
        {{"--kiss", "--tcp", "0"}, "kiss-tcp:127.0.0.1:"},
        {{"--pty"}, "/dev/pts/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        std::string log = dir + "/gate.log";
        std::vector<std::string> args = c.radio;
        args.insert(args.end(), {"--feed", "0", "--log", log, "--speed", "4", "--scenario", ScenarioFile(kGateNet)});
        Child sim(args);
        const std::string radioEnd = sim.FirstLine(), feedEnd = sim.FirstLine();
        ASSERT_EQ(radioEnd.rfind(c.prefix, 0), 0u) << radioEnd;
        ASSERT_EQ(feedEnd.rfind("feed:127.0.0.1:", 0), 0u) << feedEnd;
        const bool kiss = radioEnd.rfind("kiss", 0) == 0;
        int radio = kiss ? Connect(std::stoi(radioEnd.substr(19))) : ::open(radioEnd.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(radio, 0);
        if (!kiss) {
            termios t;
            ASSERT_EQ(tcgetattr(radio, &t), 0);
            cfmakeraw(&t);
            tcsetattr(radio, TCSANOW, &t);
        }
        int feed = Connect(std::stoi(feedEnd.substr(15)));
        ASSERT_GE(feed, 0);
        std::string heard, served;
        ReadUntil(feed, "feed server\r\n", served);
        Write(feed, "user N0GATE pass 12345 vers kvor 2.12 filter r/39.00/-76.50/50\r\n");
        Write(radio, kiss ? KissFrame(KissTxDelay, "\x21") : std::string("\x03" "conv\r"));

        // The radio's side on the radio, the feed's on the feed.
        const std::string field = "N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish";
        ReadUntil(radio, kiss ? Frame(field) : field + "\r", heard);
        EXPECT_NE(heard.find(kiss ? Frame(field) : field + "\r"), std::string::npos) << SimEscape(heard);
        ReadUntil(feed, "Headquarters\r\n", served);
        EXPECT_NE(served.find("# logresp N0GATE verified, server KVORSIM\r\n"), std::string::npos) << served;
        EXPECT_NE(served.find("W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Headquarters\r\n"), std::string::npos);
        const size_t header = field.find(':');
        Write(feed, field.substr(0, header) + ",qAR,N0GATE" + field.substr(header) + "\r\n");
        ReadUntil(feed, ":Meet at the field{12\r\n", served);
        EXPECT_NE(served.find("W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\r\n"), std::string::npos);

        // The message on the radio, and N3FLD's answer.
        const std::string third = "N0GATE>KVOR,WIDE1-1:}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet at the field{12";
        const std::string ack = "N3FLD>XNET,WIDE1-1::W3EOC    :ack12";
        Write(radio, kiss ? Frame(third) : third.substr(third.find(':') + 1) + "\r");
        ReadUntil(radio, kiss ? Frame(ack) : ack + "\r", heard, 8);
        EXPECT_NE(heard.find(kiss ? Frame(ack) : ack + "\r"), std::string::npos) << SimEscape(heard);
        Write(feed, "N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));   // a repeat would come within a quarter second
        ::close(radio);
        ::close(feed);
        EXPECT_EQ(sim.Stop(SIGTERM), 0);

        const std::string text = ReadLog(log);
        EXPECT_EQ(Tagged(text, "feed <"),
                  (std::vector<std::string>{"user N0GATE pass ***** vers kvor 2.12 filter r/39.00/-76.50/50",
                                            "N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-Start and finish",
                                            "N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12"}))
            << text;
        EXPECT_EQ(text.find("12345"), std::string::npos);
        EXPECT_NE(text.find(" air rx N3FLD>XNET,WIDE1-1::W3EOC    :ack12\n"), std::string::npos) << text;
        // The radio's own log lines are the radio's only: the station's
        // bytes, its packets on the air.
        for (const std::string& l : Tagged(text, "<")) EXPECT_EQ(l.find("user "), std::string::npos) << l;
        std::istringstream lines(text);
        int sentOnTheAir = 0;
        for (std::string l; std::getline(lines, l);) {
            if (l.find(" air tx ") == std::string::npos) continue;
            sentOnTheAir++;
            EXPECT_NE(l.find(" air tx " + std::string(kiss ? "N0GATE" : "NOCALL") + ">"), std::string::npos) << l;
        }
        EXPECT_EQ(sentOnTheAir, 1);
        EXPECT_EQ(Tagged(text, "feed tx").size(), 2u) << text;
        // The acknowledgement ended the message: no copy after it.
        const size_t acked = text.find("feed < N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12");
        ASSERT_NE(acked, std::string::npos);
        EXPECT_EQ(text.find(":Meet at the field{12", acked), std::string::npos) << text.substr(acked);
        const std::vector<std::string> end = Tagged(text, "feed disconnect");
        ASSERT_EQ(end.size(), 1u) << text;
        EXPECT_NE(end[0].find("0 own and 2 passed on taken"), std::string::npos) << end[0];
    }
}

// Without a scenario both ends play the built-in gateway's: the field
// station on the radio, the headquarters on the feed.  The options that
// do not go together stop the program before it serves anything.
TEST_F(TncSim, BothEndsPlayTheBuiltInGatewaysScenario) {
    Child sim({"--tcp", "0", "--feed", "0", "--speed", "10"});
    const std::string radioEnd = sim.FirstLine(), feedEnd = sim.FirstLine();
    ASSERT_EQ(radioEnd.rfind("tcp:127.0.0.1:", 0), 0u) << radioEnd;
    ASSERT_EQ(feedEnd.rfind("feed:127.0.0.1:", 0), 0u) << feedEnd;
    int radio = Connect(std::stoi(radioEnd.substr(14))), feed = Connect(std::stoi(feedEnd.substr(15)));
    ASSERT_GE(radio, 0);
    ASSERT_GE(feed, 0);
    Write(feed, "user N0GATE pass 12345 vers kvor 2.12 filter r/38.98/-76.50/40\r\n");
    Write(radio, "\x03" "conv\r");
    std::string heard, served;
    ReadUntil(radio, "N3FLD>XNET,WIDE1-1:=", heard);
    ReadUntil(feed, "W3EOC>XNET,TCPIP*,qAC,KVORSIM:=", served);
    EXPECT_NE(heard.find("N3FLD>XNET,WIDE1-1:="), std::string::npos) << SimEscape(heard);
    EXPECT_NE(served.find("W3EOC>XNET,TCPIP*,qAC,KVORSIM:="), std::string::npos) << served;
    EXPECT_EQ(heard.find("W3EOC"), std::string::npos);
    EXPECT_EQ(served.find("N3FLD>XNET,WIDE1-1"), std::string::npos);
    ::close(radio);
    ::close(feed);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);

    // The built-in gateway's scenario, printed, reads back with both sides.
    Child print({"--print-gate"});
    WriteFile("gate.txt", Child::ReadAll(print.out));
    EXPECT_EQ(print.Wait(), 0);
    Child check({"--check", dir + "/gate.txt"});
    const std::string said = Child::ReadAll(check.out);
    EXPECT_EQ(check.Wait(), 0);
    EXPECT_NE(said.find(" on the feed), 1 digipeaters\n"), std::string::npos) << said;

    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--pty", "--tcp", "0", "--feed", "0"}, "--pty and --tcp are two ways to serve the radio; give one"},
        {{"--feed", "0", "--radio-rate", "5"}, "--radio-rate needs a radio (--pty or --tcp PORT beside --feed)"},
        {{"--tcp", "0", "--feed-rate", "5"}, "--feed-rate needs --feed PORT"},
        {{"--feed", "0", "--feed-rate", "0"}, "bad rate 0 (above 0, at most 10000)"},
        {{"--pty", "--feed", "0", "--radio-rate", "fast"}, "bad rate fast (above 0, at most 10000)"},
    };
    for (const Case& c : cases) {
        Child bad(c.args);
        EXPECT_EQ(Child::ReadAll(bad.err), "kvor-tncsim: " + std::string(c.error) + "\n");
        EXPECT_EQ(bad.Wait(), 2) << c.error;
    }
}

// A load on both ends: lines at roughly the rates asked for (counted over
// two seconds, with a wide margin: this is no measure of speed), every one
// of them different.
TEST_F(TncSim, PutsALoadOnBothEnds) {
    Child sim({"--kiss", "--tcp", "0", "--feed", "0", "--radio-rate", "20", "--feed-rate", "100", "--scenario",
               ScenarioFile("digi W3DIG WIDE1-1 WIDE2-1\n")});
    const std::string radioEnd = sim.FirstLine(), feedEnd = sim.FirstLine();
    int radio = Connect(std::stoi(radioEnd.substr(19))), feed = Connect(std::stoi(feedEnd.substr(15)));
    ASSERT_GE(radio, 0);
    ASSERT_GE(feed, 0);
    Write(feed, "user N0GATE pass -1 vers kvor 2.12 filter r/38.98/-76.50/40\r\n");
    Write(radio, KissFrame(KissTxDelay, "\x21"));
    // Two seconds of both.
    std::string heard, served;
    char buf[4096];
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2); std::chrono::steady_clock::now() < end;) {
        pollfd pf[2] = {{radio, POLLIN, 0}, {feed, POLLIN, 0}};
        if (::poll(pf, 2, 50) <= 0) continue;
        for (int k = 0; k < 2; k++) {
            if (!(pf[k].revents & POLLIN)) continue;
            ssize_t n = ::read(pf[k].fd, buf, sizeof buf);
            if (n > 0) (k == 0 ? heard : served).append(buf, size_t(n));
        }
    }
    ::close(radio);
    ::close(feed);
    EXPECT_EQ(sim.Stop(SIGTERM), 0);

    KissDeframer deframer;
    std::vector<std::string> frames;
    deframer.Feed(heard, frames);
    std::set<std::string> radioTexts, feedTexts;
    for (const std::string& f : frames) {
        TncPacket p;
        ASSERT_EQ(Ax25Decode(std::string_view(f).substr(1), p), Ax25Fault::None);
        radioTexts.insert(p.info);
    }
    std::istringstream lines(served);
    for (std::string l; std::getline(lines, l);)
        if (l.find(":") != std::string::npos && l[0] != '#') feedTexts.insert(l);
    EXPECT_EQ(radioTexts.size(), frames.size());
    EXPECT_GE(frames.size(), 20u);
    EXPECT_LE(frames.size(), 80u);
    EXPECT_GE(feedTexts.size(), 100u);
    EXPECT_LE(feedTexts.size(), 400u);
}

// The feed server inside the station's process, beside the simulated TNC
// of the same scenario: the feed's side on a loopback port, the radio's
// on the serial port, one clock.  The test is the gateway between them,
// as in ServesARadioAndAFeedFromOneScenario; the server's threads stop
// with the TNC's.
TEST_F(TncSim, TheInProcessFeedServerServesTheFeedsSide) {
    const std::string net = "sim:" + ScenarioFile(kGateNet);
    std::string err;
    const std::string radioEnd = StartSimEndpoint(net, err, "N0GATE");
    ASSERT_EQ(radioEnd.rfind("fd:", 0), 0u) << err;
    const std::string feedEnd = SimStartFeedServer(net, err);
    ASSERT_EQ(feedEnd.rfind("127.0.0.1:", 0), 0u) << err;
    const int port = std::stoi(feedEnd.substr(10));

    SetComEndpoint(1, radioEnd);
    ASSERT_EQ(SerialOpen(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 4096), 0);
    std::string heard;
    auto hear = [&](const std::string& what, int seconds) {
        for (int i = 0; i < seconds * 100 && heard.find(what) == std::string::npos; i++) {
            std::string part;
            SerialRead(1, 4096, part);
            heard += part;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return heard.find(what) != std::string::npos;
    };
    int feed = Connect(port);
    ASSERT_GE(feed, 0);
    std::string served;
    Write(feed, "user N0GATE pass 12345 vers kvor 2.12 filter r/39.00/-76.50/50\r\n");
    SerialWrite(1, "\x03" "Echo off\rconv\r");

    EXPECT_TRUE(hear("N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish\r", 5)) << SimEscape(heard);
    ReadUntil(feed, ":Meet at the field{12\r\n", served);
    EXPECT_NE(served.find("# logresp N0GATE verified, server KVORSIM\r\n"), std::string::npos) << served;
    EXPECT_NE(served.find("W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\r\n"), std::string::npos);
    EXPECT_EQ(served.find("N3FLD>"), std::string::npos) << "the radio's side is the radio's";
    EXPECT_EQ(heard.find("W3EOC>"), std::string::npos) << "the feed's side is the feed's";
    // The message on the radio in a third-party packet, and N3FLD's answer.
    SerialWrite(1, "}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet at the field{12\r");
    EXPECT_TRUE(hear("N3FLD>XNET,WIDE1-1::W3EOC    :ack12\r", 8)) << SimEscape(heard);
    SerialClose(1);

    // A failed login ends its connection; the next one is served afresh.
    ::close(feed);
    feed = Connect(port);
    ASSERT_GE(feed, 0);
    Write(feed, "hello\r\n");
    std::string bad;
    ReadUntil(feed, "# Login failed", bad);
    EXPECT_NE(bad.find("# Login failed"), std::string::npos) << bad;
    // The far end closes: a read gives 0.
    ssize_t got = -1;
    char c;
    for (int i = 0; i < 200 && got != 0; i++) {
        pollfd pf{feed, POLLIN, 0};
        if (::poll(&pf, 1, 10) > 0) got = ::read(feed, &c, 1);
    }
    EXPECT_EQ(got, 0);
    ::close(feed);
    feed = Connect(port);
    ASSERT_GE(feed, 0);
    std::string again;
    Write(feed, "user N0GATE pass -1 vers kvor 2.12\r\n");
    ReadUntil(feed, "# logresp N0GATE unverified", again);
    EXPECT_NE(again.find("# logresp N0GATE unverified, server KVORSIM\r\n"), std::string::npos) << again;
    ::close(feed);

    StopSimEndpoints();
    ::close(std::stoi(radioEnd.substr(3)));
    EXPECT_LT(Connect(port), 0) << "the server stopped";

    // The built-in gateway's scenario needs no file; a missing file is named.
    const std::string builtIn = SimStartFeedServer("", err);
    EXPECT_EQ(builtIn.rfind("127.0.0.1:", 0), 0u) << err;
    StopSimEndpoints();
    EXPECT_EQ(SimStartFeedServer(dir + "/missing.txt", err), "");
    EXPECT_EQ(err, dir + "/missing.txt: cannot be read");
}
