// The test platform: a presenter whose clock, keys and serial traffic a test
// drives by hand.  Its wait moves the clock on by one step and never sleeps
// (the wait without sleep leaves the clock where it is);
// its ports named "test" are fed by the test and record what the station
// sends; its tones are recorded instead of played; EndProgram throws
// ProgramEnded instead of ending the process.
//
// Only tests, benchmarks and fuzz targets include this header.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// Thrown by EndProgram on the test platform instead of ending the process,
// and by the wait once a limit set with EndAfterWaits is reached (code -1).
struct ProgramEnded { int code; };

struct ToneEvent { int hz; float ticks; };

namespace TestPlatform {
// Fresh screen, keys, ports, clock and sound; files go to dir.
void Start(const std::string& dir);
// The clock: set to a time of day, or moved by whole clock steps.
void SetTime(int hour, int minute, double second);
void SetHundredths(int hundredths);
void SetDate(int year, int month, int day);
void Step(int ticks = 1);
// Bytes that arrive on a port now, or when the clock reaches a time.
void Feed(int com, std::string_view bytes);
void FeedAt(int com, float timer, std::string_view bytes);
// Makes the next operations on a port fail with an error number.
void FailPort(int com, int err);
// The port's device came back after it had gone away (the station learns
// it from SerialTakeReturned).
void PortReturns(int com);
// Keys typed.
void Type(std::string_view text);     // each character one key; '\n' is Enter
void Key(std::string key);
// The mouse, in order with the keys: a click of a button at a pixel of the
// picture, a double click (its first click, then the double click, as the
// window delivers them), steps of the wheel (positive away from the user).
void Click(int x, int y, int button = 1);
void DoubleClick(int x, int y);
void Wheel(int x, int y, int steps);
const std::vector<ToneEvent>& Tones();
// The lines written to the terminal (TerminalLine).
const std::vector<std::string>& TerminalLines();
// Runs once, at the next wait that finds no key or mouse event queued: a test looks at
// the screen while the station waits for the operator, then types.
void WhenIdle(std::function<void()> hook);
int Waits();                           // how many times Wait ran
// The program ends (ProgramEnded, code -1) at the n-th wait from now, so a
// test can stop a routine that waits for ever and read the screen; 0 takes
// the limit away.
void EndAfterWaits(int n);
// Tones go to the audio device (SDL_AUDIODRIVER chooses it; "dummy" plays
// them to nowhere in real time) instead of being recorded, so that a test
// can run the player and its thread; false when no device opens.  A fresh
// test platform records tones again.
bool PlaySound();
// Tones waiting or playing on the audio device.
int TonesQueued();
}
