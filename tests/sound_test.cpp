// The tone player: tones queued on the station's thread are played by the
// audio device's own thread, here SDL's dummy driver, which plays to nowhere
// in real time, so the queue empties by itself while the station goes on.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/harness.h"

class Sound : public StationTest {};

TEST_F(Sound, TonesArePlayedByTheAudioThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!TestPlatform::PlaySound()) GTEST_SKIP() << "SDL has no dummy audio driver";
    // Six tones of about a tenth of a second, a silent gap among them, and
    // a beep.
    for (int hz : {600, 800, 20000, 1000, 1200}) Tone(hz, 2);
    Beep();
    EXPECT_GT(TestPlatform::TonesQueued(), 0);
    EXPECT_TRUE(TestPlatform::Tones().empty());   // played, not recorded
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TestPlatform::TonesQueued() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TestPlatform::TonesQueued(), 0);
    // A fresh test platform closes the device and records tones again.
    TestPlatform::Start(dir);
    Tone(700, 3);
    ASSERT_EQ(TestPlatform::Tones().size(), 1u);
    EXPECT_EQ(TestPlatform::Tones()[0].hz, 700);
    EXPECT_EQ(TestPlatform::TonesQueued(), 0);
}
