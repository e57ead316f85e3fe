// The one wait, and the platform's start and end.
//
// Every place where the station waits comes here: Wait sleeps in the
// presenter until a key, a serial byte or the next clock step arrives,
// presents the picture when it has changed, writes a screen dump when F12
// or SIGUSR1 asked for one, and throws QuitRequest once when the window was
// closed or SIGTERM, SIGINT or SIGHUP arrived.  Nothing spins.  A wait that
// finds keys or serial bytes arrived since the last one does not sleep; the
// serial readers wake the main thread only while it sleeps.  A station with
// work waiting (lines a pass of the receive loop left) takes the wait
// without its sleep: the signals, the present and the keys are served
// between its passes all the same.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/internal.h"

PlatformGlobals G;

namespace {

volatile sig_atomic_t gDumpWanted = 0;
volatile sig_atomic_t gQuitSignals = 0;
int gQuitDelivered = 0;
int gWakePipe[2] = {-1, -1};
uint64_t gLastArrivals = 0;
uint64_t gLastKeyArrivals = 0;
std::atomic<bool> gMainAsleep{false};
// As early as the program's own code runs: the loader is done by now.
const double gProcessStart = MonoSeconds();
std::string gTimingWhat;     // the picture the next frame is timed for
bool gTimingReported = false;

void OnDumpSignal(int) {
    gDumpWanted = 1;
    if (gWakePipe[1] >= 0) { char c = 'd'; (void)!::write(gWakePipe[1], &c, 1); }
}

void OnQuitSignal(int) {
    gQuitSignals = gQuitSignals + 1;
    if (gQuitSignals >= 3) _exit(1);
    if (gWakePipe[1] >= 0) { char c = 'q'; (void)!::write(gWakePipe[1], &c, 1); }
}

void InstallSignals() {
    struct sigaction sa{};
    sa.sa_handler = OnDumpSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = OnQuitSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // A limit on the size of files makes a write fail as a full disk does,
    // instead of ending the program.
    signal(SIGXFSZ, SIG_IGN);
}

std::mutex gTerminalMutex;

}  // namespace

void QuitAsked() { gQuitSignals = gQuitSignals + 1; }

void AnswerDumpSignal() {
    if (gDumpWanted) {
        gDumpWanted = 0;
        DumpScreen();
    }
}

bool QuitSignalPending() { return gQuitSignals > 0 && gQuitDelivered == 0; }

void TerminalLine(std::string_view text) {
    std::lock_guard<std::mutex> lock(gTerminalMutex);
    if (G.kind == PresenterKind::Test) {
        G.terminalLines.emplace_back(text);
        return;
    }
    std::fprintf(stderr, "kvor: %.*s\n", int(text.size()), text.data());
    std::fflush(stderr);
}

void WaitReset() {
    gQuitSignals = 0;
    gQuitDelivered = 0;
    gDumpWanted = 0;
    gLastArrivals = gSerialArrivals;
}

int WakeFd() { return gWakePipe[0]; }

void WakeMain() {
    if (G.kind == PresenterKind::Window) {
        WindowWake();
    } else if (gWakePipe[1] >= 0) {
        char c = 'w';
        (void)!::write(gWakePipe[1], &c, 1);
    }
}

// The main thread is about to sleep: the arrivals it has not seen yet are
// counted before this, and a reader that delivers after it wakes it.
bool WakeMainIfAsleep() {
    if (!gMainAsleep.exchange(false)) return false;
    WakeMain();
    return true;
}

void MainAwake() { gMainAsleep.store(false); }

double SinceStartMs() { return (MonoSeconds() - gProcessStart) * 1000.0; }

void TimingMark(std::string_view what) {
    if (gTimingReported || !gTimingWhat.empty()) return;
    gTimingWhat = what;
}

void TimingFramePresented() {
    if (gTimingWhat.empty() || gTimingReported) return;
    gTimingReported = true;
    if (!G.timing) return;
    const double now = MonoSeconds();
    std::fprintf(stderr, "kvor: first frame showing %s %s %.1f ms after start (monotonic %.0f us)\n",
                 gTimingWhat.c_str(), G.kind == PresenterKind::Window ? "presented" : "ready, headless,",
                 (now - gProcessStart) * 1000.0, now * 1e6);
}

namespace {

// The one wait; maySleep false for a station that has work waiting, which
// is served as a wait serves it (the quit and the dump a signal asked for,
// the present, the window's events, the keys of standard input) and goes
// on at once.
void WaitFor(bool maySleep) {
    if (gQuitSignals > 0 && gQuitDelivered == 0) {
        gQuitDelivered = 1;
        throw QuitRequest{};
    }
    if (gDumpWanted) {
        gDumpWanted = 0;
        DumpScreen();
    }
    if (G.kind == PresenterKind::Test) {
        TestWait(maySleep);
        gLastArrivals = gSerialArrivals;
        return;
    }
    // Nothing to wait for when a key or serial bytes arrived since the last
    // wait.  The flag goes up before the look at the arrivals, so a byte
    // delivered after the look finds it up and wakes the sleep.
    bool idle = false;
    if (maySleep) {
        gMainAsleep.store(true);
        idle = gKeyArrivals == gLastKeyArrivals && gSerialArrivals == gLastArrivals;
        if (!idle) MainAwake();
    }
    if (G.kind == PresenterKind::Window) {
        WindowWait(idle);
    } else {
        HeadlessWait(idle);
        // A headless station's picture is ready when it first waits.
        TimingFramePresented();
    }
    MainAwake();
    gLastArrivals = gSerialArrivals;
    gLastKeyArrivals = gKeyArrivals;
    if (gQuitSignals > 0 && gQuitDelivered == 0) {
        gQuitDelivered = 1;
        throw QuitRequest{};
    }
    if (gDumpWanted) {
        gDumpWanted = 0;
        DumpScreen();
    }
}

}  // namespace

void Wait() { WaitFor(true); }

void WaitWithoutSleep() { WaitFor(false); }

PresenterKind Presenter() { return G.kind; }

std::string PlatformStart(const PlatformOptions& opt) {
    G = PlatformGlobals{};
    gTimingWhat.clear();
    gTimingReported = false;
    G.dir = opt.dir;
    G.timing = opt.timing;
    G.kind = opt.presenter;
    Scr = ScreenState{};
    Cls();
    KeysReset();
    SerialResetAll();
    SetComEndpoint(1, opt.com1);
    SetComEndpoint(2, opt.com2);
    if (::pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return "cannot make the wake pipe";
    InstallSignals();
    if (G.kind == PresenterKind::Window) {
        bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        std::string err = haveDisplay ? WindowStart() : "no display";
        if (!err.empty()) {
            // Said on the terminal: nothing else shows that the station runs
            // without a window.
            TerminalLine(haveDisplay ? "no window (" + err + "), running headless" : "no display, running headless");
            WindowStop();
            G.kind = PresenterKind::Headless;
        }
    }
    if (G.kind == PresenterKind::Headless) HeadlessStart();
    if (G.kind == PresenterKind::Window) {
        SoundStart();
        WindowPresent(true);
    }
    return "";
}

void PlatformStop() {
    SerialStopAll();
    FsCloseAll();
    FsFinishSyncs();
    SoundStop();
    if (G.kind == PresenterKind::Window) WindowStop();
}

void EndProgram(int code) {
    if (G.kind == PresenterKind::Test) throw ProgramEnded{code};
    PlatformStop();
    std::fflush(nullptr);
    std::exit(code);
}
