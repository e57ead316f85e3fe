// The test platform (see testplatform.h): a clock that moves only when the
// station waits or a test moves it, keys a test types, serial ports a test
// feeds, and tones recorded instead of played.
#include <functional>

#include "platform/internal.h"
#include "platform/testplatform.h"

namespace {

// Kept outside G, so replacing G leaves it set and Start has to clear it by hand.
std::function<void()> gIdleHook;

// Months run from 1 to 12 and index the table unchecked. Century years are leap only when 400
// divides them: February has 29 days in 2000, 28 in 1900.
int DaysIn(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

void TestWait(bool step) {
    if (step && !KeyWaiting() && !MouseWaiting() && gIdleHook) {
        // Taken out before the call, so a hook may set its successor through WhenIdle without that
        // being cleared afterwards.
        auto hook = std::move(gIdleHook);
        gIdleHook = nullptr;
        hook();
    }
    // Time passes by one clock step at every wait that may sleep; a busy
    // station's wait without sleep takes no time to speak of.
    if (++G.testWaits > G.testMaxWaits) throw ProgramEnded{-1};
    // Comes after the hook and the limit check: the hook sees the time before the step, and a wait
    // that throws leaves the clock alone.
    if (step) TestPlatform::Step(1);
}

void TestNow(int& hundredths, int& year, int& month, int& day) {
    hundredths = int(HundredthsOfTick(G.testTick) + G.testOffset);
    year = G.testYear;
    month = G.testMonth;
    day = G.testDay;
}

namespace TestPlatform {

void Start(const std::string& dir) {
    SerialStopAll();
    FsCloseAll();
    // Also closes the audio device, without which Tone would go on playing instead of recording.
    SoundStop();
    G = PlatformGlobals{};
    G.kind = PresenterKind::Test;
    G.dir = dir;
    Scr = ScreenState{};
    Cls();
    KeysReset();
    SerialResetAll();
    SetComEndpoint(1, "test");
    SetComEndpoint(2, "test");
    WaitReset();
    gIdleHook = nullptr;
    // Follows the replacement of G, which would wipe the clock, and the port setup, since setting
    // the time also delivers what is due.
    SetTime(12, 0, 0);
}

void WhenIdle(std::function<void()> hook) { gIdleHook = std::move(hook); }

int Waits() { return G.testWaits; }

void EndAfterWaits(int n) { G.testMaxWaits = n > 0 ? G.testWaits + n : PlatformGlobals{}.testMaxWaits; }

const std::vector<ToneEvent>& Tones() { return G.tones; }

bool PlaySound() { return SoundOpen(); }

int TonesQueued() { return int(SoundQueued()); }

const std::vector<std::string>& TerminalLines() { return G.terminalLines; }

void SetTime(int hour, int minute, double second) {
    // The half rounds to the nearest hundredth; 0.29 seconds times 100 falls just under 29 in
    // binary and would be cut to 28.
    SetHundredths(int((hour * 3600 + minute * 60 + second) * 100 + 0.5));
}

void SetHundredths(int hundredths) {
    // A first estimate by proportion, in 64 bits because the product outgrows 32: noon, 4320000,
    // gives 786520. The loops then settle on the last tick that starts no later than the time
    // asked for.
    long tick = long((long long)hundredths * 1573040LL / 8640000LL);
    while (HundredthsOfTick(tick + 1) <= hundredths) tick++;
    while (tick > 0 && HundredthsOfTick(tick) > hundredths) tick--;
    G.testTick = tick;
    // The remainder within the tick, so TestNow returns exactly the time set. Step carries it
    // along until midnight.
    G.testOffset = int(hundredths - HundredthsOfTick(tick));
    TestDeliverDue();
}

void SetDate(int year, int month, int day) {
    G.testYear = year;
    G.testMonth = month;
    G.testDay = day;
}

void Step(int ticks) {
    for (int i = 0; i < ticks; i++) {
        G.testTick++;
        if (HundredthsOfTick(G.testTick) + G.testOffset >= 8640000) {
            // Midnight: the clock starts again and the date moves on.
            G.testTick = 0;
            G.testOffset = 0;
            // 31 December becomes day 32, then day 1 of month 13, then 1 January of the next year.
            if (++G.testDay > DaysIn(G.testYear, G.testMonth)) {
                G.testDay = 1;
                if (++G.testMonth > 12) { G.testMonth = 1; G.testYear++; }
            }
        }
        // Inside the loop, so a long step delivers at each tick it passes, after any change of
        // date.
        TestDeliverDue();
    }
}

void Type(std::string_view text) {
    for (char c : text) PushKey(std::string(1, c == '\n' ? '\r' : c));
}

void Key(std::string key) { PushKey(std::move(key)); }

void Click(int x, int y, int button) {
    MouseEvent e;
    e.kind = MouseKind::Click;
    e.x = x;
    e.y = y;
    e.button = button;
    PushMouse(e);
}

void DoubleClick(int x, int y) {
    Click(x, y);
    MouseEvent e;
    e.kind = MouseKind::DoubleClick;
    e.x = x;
    e.y = y;
    PushMouse(e);
}

void Wheel(int x, int y, int steps) {
    MouseEvent e;
    e.kind = MouseKind::Wheel;
    e.x = x;
    e.y = y;
    e.steps = steps;
    PushMouse(e);
}

void Feed(int com, std::string_view bytes) { SerialTestFeed(com, bytes); }

void FeedAt(int com, float timer, std::string_view bytes) { SerialTestFeedAt(com, timer, bytes); }

void FailPort(int com, int err) { SerialTestFail(com, err); }

void PortReturns(int com) { SerialTestReturn(com); }

}  // namespace TestPlatform
