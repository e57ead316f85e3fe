// What the platform's own files share: the presenter in use, the test
// platform's clock and counts, and the hooks between the wait, the
// presenters, the serial ports, the keyboard and the sound.  Nothing
// outside platform/ includes this header.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/testplatform.h"

struct PlatformGlobals {
    PresenterKind kind = PresenterKind::Headless;
    std::string dir = ".";
    bool timing = false;
    bool firstFramePresented = false;

    // Test clock: the reading is floor(tick * 8640000 / 1573040) + offset.
    long testTick = 0;
    int testOffset = 0;
    int testYear = 2026, testMonth = 12, testDay = 22;
    int testWaits = 0;
    long testMaxWaits = 20000000;
    std::vector<ToneEvent> tones;
    std::vector<std::string> terminalLines;   // the test platform's terminal
};
extern PlatformGlobals G;

// The clock reading, in hundredths, of clock step `tick` of the day.
inline long HundredthsOfTick(long tick) { return long((long long)tick * 8640000LL / 1573040LL); }

// ---- The wait (wait.cpp) ----------------------------------------------------
// The owner asked the station to end (the window closed): the next wait
// throws QuitRequest.
void QuitAsked();
// The quit and dump requests forgotten and the arrivals taken as seen, for
// a fresh test platform.
void WaitReset();
// The read end of the pipe that wakes a headless wait.
int WakeFd();
// Wakes the main thread when it sleeps in the wait (from a reader thread,
// after delivering bytes), and says whether it did; the sleeping wait calls
// MainAwake once it is up.
bool WakeMainIfAsleep();
void MainAwake();
// Milliseconds since the program started, and the report of the first
// frame presented after TimingMark (with --timing).
double SinceStartMs();
void TimingFramePresented();
// For an operation that waits on a device: the screen dump a signal asked
// for is made now, and whether a quit was asked for and not yet answered.
void AnswerDumpSignal();
bool QuitSignalPending();

// ---- Presenters (window.cpp, headless.cpp, testplatform.cpp) ----------------
std::string WindowStart();
void WindowStop();
// Presents the picture when it changed and the last present is a
// thirtieth of a second old; force redraws all of it at once.
void WindowPresent(bool force);
// Takes the window's events; sleeps until an event, the next clock step or
// the next present due when mayWait.
void WindowWait(bool mayWait);
void WindowWake();
void HeadlessStart();
// Takes the keys of standard input; sleeps until one comes, a wake or the
// next clock step when mayWait.
void HeadlessWait(bool mayWait);
// The test presenter's wait: the idle hook, the count of waits, one clock
// step; without the step (and the hook) for a wait without sleep.
void TestWait(bool step = true);
// The test clock's reading and date.
void TestNow(int& hundredths, int& year, int& month, int& day);
// Test feeds due by the clock.
void TestDeliverDue();

// ---- Serial ports (serial.cpp) ------------------------------------------------
// Serial arrivals counted across all ports, so the wait can tell new bytes.
extern std::atomic<uint64_t> gSerialArrivals;
// Stops all reader threads and closes every port.
void SerialStopAll();
void SerialResetAll();
// The test ports: bytes arriving on a port of a com number now or at a
// clock reading, and a failure for the next operation on it.
void SerialTestFeed(int com, std::string_view bytes);
void SerialTestFeedAt(int com, float timer, std::string_view bytes);
void SerialTestFail(int com, int err);
void SerialTestReturn(int com);

// ---- Keyboard (keyboard.cpp) --------------------------------------------------
extern bool gKeysEnded;          // a headless station's input has ended
extern uint64_t gKeyArrivals;    // keys pushed so far
void KeysReset();

// ---- Sound (sound.cpp) ----------------------------------------------------------
// The audio device opened for the window presenter.
void SoundStart();
// Opens the audio device, whatever the presenter; false when none opens.
bool SoundOpen();
void SoundStop();
// Tones waiting or playing.
size_t SoundQueued();

// ---- Clock (clock.cpp) ----------------------------------------------------------
// Monotonic seconds.
double MonoSeconds();
// Local time of day in seconds (with fraction) and the date, real clock.
void RealNow(double& secondsSinceMidnight, int& year, int& month, int& day);
// Milliseconds until the real clock's next step (1 to 60).
int MsToNextTick();
