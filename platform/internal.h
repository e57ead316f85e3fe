// What the platform's own files share: the presenter in use, the test
// platform's clock and feeds, and the hooks between the wait, the serial
// ports and the sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct PlatformGlobals {
    PresenterKind kind = PresenterKind::Headless;
    std::string dir = ".";
    bool timing = false;
    double startSeconds = 0;    // monotonic, for the first-frame report
    bool firstFramePresented = false;

    // Test clock: the reading is floor(tick * 8640000 / 1573040) + offset.
    long testTick = 0;
    int testOffset = 0;
    int testYear = 2026, testMonth = 12, testDay = 22;
    int testWaits = 0;
    long testMaxWaits = 20000000;
    std::vector<ToneEvent> tones;
};
extern PlatformGlobals G;

// Serial arrivals counted across all ports, so the wait can tell new bytes.
extern std::atomic<uint64_t> gSerialArrivals;

// Test feeds due by the clock.
void TestDeliverDue();
// Serial ports: stop all reader threads and close every port.
void SerialStopAll();
void SerialResetAll();
// Sound device.
void SoundStart();
void SoundStop();
void KeysReset();
// Monotonic seconds.
double MonoSeconds();
// Local time of day in seconds (with fraction) and the date, real clock.
void RealNow(double& secondsSinceMidnight, int& year, int& month, int& day);

// The window presenter's keyboard: a key event and a text event as SDL
// delivers them (the text of a key press follows its key event), turned
// into the station's keys.
struct SDL_KeyboardEvent;
void WindowKey(const SDL_KeyboardEvent& e);
void WindowText(const char* utf8);
