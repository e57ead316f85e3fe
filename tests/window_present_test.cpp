// The window presenter's presents, under SDL's dummy video driver (a window
// surface in memory): a present of what changed leaves the window just as
// a present of the whole picture would, at sizes where window pixels take
// one picture pixel and where they blend two.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/window.h"

namespace {

// The environment as it was, put back when the test ends: the programs
// other tests start must not find a display.
struct Env {
    std::string name;
    bool had = false;
    std::string old;
    Env(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) {
            had = true;
            old = v;
        }
        setenv(n, value, 1);
    }
    ~Env() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};

// Presents what changed: after the present interval, the one wait.
void Present() {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Wait();
}

std::vector<uint32_t> Shown() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(WindowShown(px, w, h));
    return px;
}

}  // namespace

TEST(WindowPresents, APresentOfWhatChangedShowsWhatAWholeOneWould) {
    Env video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    Env display("DISPLAY", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0");
    // No session bus: the dummy driver needs none, and SDL's connection to
    // one leaves a block of the bus library behind for the leak checker.
    Env bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("kvor-test-" + std::to_string(::getpid()) + "-presents")).string();
    std::filesystem::create_directories(dir);
    PlatformOptions opt;
    opt.dir = dir;
    opt.presenter = PresenterKind::Window;
    opt.com1 = opt.com2 = "none";
    ASSERT_EQ(PlatformStart(opt), "");
    if (Presenter() != PresenterKind::Window) {
        PlatformStop();
        GTEST_SKIP() << "no window under the dummy video driver";
    }
    struct Size { int w, h; };
    for (const Size size : {Size{0, 0}, Size{1000, 700}, Size{1283, 917}}) {
        if (size.w > 0) {
            SDL_Window* win = SDL_GetWindowFromID(1);
            ASSERT_NE(win, nullptr);
            SDL_SetWindowSize(win, size.w, size.h);
        }
        SCOPED_TRACE(size.w);
        Cls();
        for (int r = 1; r <= TextRows; r++) {
            Color(r % 15 + 1, 0);
            Locate(r, 1);
            Print("Row " + std::to_string(r) + " of the picture, in a colour of its own " + std::string(size_t(r), '#'));
        }
        Circle(320, 175, 120, 14);
        Box(10, 10, 630, 340, 12);
        Present();
        WindowRedrawAll();
        Present();
        const std::vector<uint32_t> before = Shown();
        // Text on scattered rows, a row at the top and the bottom, a line
        // across the rows between: bands of rows, some a pixel high.
        Color(11, 0);
        for (int r : {3, 12, 13, 24, 25}) {
            Locate(r, 20);
            Print("changed " + std::to_string(r));
        }
        Line(0, 140, 639, 200, 10);
        PSet(5, 0, 9);
        PSet(634, 349, 9);
        Present();
        const std::vector<uint32_t> changed = Shown();
        EXPECT_NE(changed, before) << "the change is on the window";
        WindowRedrawAll();
        Present();
        EXPECT_TRUE(Shown() == changed) << "a present of what changed left something else than a whole one";
    }
    PlatformStop();
    std::filesystem::remove_all(dir);
}
