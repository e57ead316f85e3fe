// The main loop.
//
// The loop polls: each pass runs the housekeeping when the clock reads a
// whole second (and once for every whole second gone by since it last ran),
// completes a navigation fix staged more than 4 seconds ago,
// takes monitor lines from the TNC, handles at most one key and reads the
// navigation port.  When a pass finds nothing to do the loop sleeps in the
// platform's one wait until a key, a serial byte or the next clock step
// arrives; when lines are left for the next pass it does the wait's work
// without the sleep.
#include <algorithm>
#include <cmath>

#include "core/io.h"
#include "core/secondhook.h"
#include "core/station.h"
#include "core/text.h"
#include "link/gate.h"
#include "link/onceasecond.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "map/symbols.h"
#include "nav/navport.h"
#include "nav/nmea.h"
#include "nav/satnav.h"
#include "nav/weather.h"
#include "platform/platform.h"
#include "top/top.h"

namespace {

// The own station drawn again after the navigation port changed its
// record, when the map is what the screen shows.
void PlotOwnStation() {
    S.CurPosit = 0;
    if (S.CurrentScreen == Screens::Map) PlotStation(0);
}

// The most runs of the housekeeping one pass makes up for.
constexpr int kMostRunsAtOnce = 3;

// The housekeeping, once for every whole second the clock passed since it
// last ran, and on every pass while the clock reads a whole second.  The
// clock steps by 5 or 6 hundredths, so only about one second in five and a
// half has a step on its start, and a busy pass can miss that step: the
// seconds without one are made up for on the next pass, so the ToGo box and
// the schedule never wait for a lucky step.  After a long stop (a prompt, a
// clock set back or forward) at most a few runs are made and the count
// takes up the clock again; midnight is a second like any other.
void RunHousekeepingDue() {
    const int now = TimerHundredths() / 100;
    if (S.HousekeepingSecond < 0) S.HousekeepingSecond = now;
    int passed = now - S.HousekeepingSecond;
    // Midnight, or a clock set back (by less than half a day): then
    // nothing was missed and the count starts from now.
    if (passed < -43200) passed += 86400;
    if (passed < 0) {
        S.HousekeepingSecond = now;
        passed = 0;
    }
    int runs = std::min(passed, kMostRunsAtOnce);
    if (runs == 0 && WholeSecond()) runs = 1;
    // Each run notes the second it ended in, so the count takes up the
    // clock again after the last.
    for (int i = 0; i < runs; i++) Housekeeping();
}

}  // namespace

void NavigationStep() {
    if (S.SatnavEnabled) {
        // A line can be complete once more than 32 characters wait.
        if (Loc(2) > 32) {
            if (ReadNavLine() && !S.NavLineOverlong) SatnavFix(S.NavLine);
            PlotOwnStation();
        }
    } else if (S.GpsEnabled) {
        // At most one cycle a refresh period; the clock's jump at midnight
        // brings the next one at once.
        if (Loc(2) > 120 && std::fabs(Timer() - S.LastNavRead) > S.NavRefresh) NmeaFixCycle();
    } else if (S.WxStation) {
        if (Loc(2) > 14 && std::fabs(Timer() - S.LastWxRead) > S.NavRefresh) {
            S.LastWxRead = Timer();
            WxStationRead();
            PlotOwnStation();
        }
    }
}

namespace {

// Whether the receive loop has lines to read: once a line can be complete,
// or when whole lines were already taken from the port (heard during a
// visit to the TNC's command mode, or left by a pass that did its share).
bool RadioLinesWaiting() {
    return S.TncEnabled && S.TncMode == TncModes::Tnc && (Loc(1) > 9 || S.RxBuffer.find('\r') != std::string::npos);
}
// ... or a gateway's feed has.
bool LinesWaiting() { return RadioLinesWaiting() || FeedLinesWaiting(); }

}  // namespace

void MainLoopPass() {
    RunHousekeepingDue();
    // A TNC that came back is set up again before anything else goes to it.
    InitialiseReturnedTnc();
    // A fix staged more than 4 seconds ago without its VTG goes in as it
    // is.  A staging time that rounds to 0 means nothing is pending.
    if (Nearest(S.PendingTime) != 0 && Timer() - S.PendingTime > 4) CommitPendingFix();
    // Monitor lines, at most a pass's share of them.
    if (RadioLinesWaiting()) ReceivePackets();
    // A gateway's feed, beside the radio.
    if (FeedLinesWaiting()) ReceiveFeedLines();
    // At most one keyboard command.
    DispatchKey();
    NavigationStep();
}

void MainLoop() {
    for (;;) {
        MainLoopPass();
        if (KeyWaiting() || MouseWaiting()) continue;
        // Lines left by a pass are read on at once, the wait's work (the
        // signals, the present, the keys) done between the passes.
        if (LinesWaiting()) WaitWithoutSleep();
        else Wait();
    }
}

void CloseDown() {
    CloseAllFiles();
    for (int ch : {1, 2, 3}) SerialClose(ch);
}
