// The main loop, its housekeeping and the small routines every part uses.
//
// The loop polls: each pass runs the housekeeping when the clock reads a
// whole second, takes monitor lines from the TNC, handles at most one key
// and reads the navigation port.  When a pass finds nothing to do the loop
// sleeps in the platform's one wait until a key, a serial byte or the next
// clock step arrives.
#include <cmath>

#include "core/core.h"
#include "core/text.h"

bool WholeSecond() { return TimerHundredths() % 100 == 0; }

void ClearPromptLine() {
    Locate(23, 1);
    Print(Spaces(79));
    Box(0, RowTop(23) - 1, 639, RowBottom(23) + 1, 11);
    Locate(23, 2);
}

void Delay(float seconds) {
    float t0 = Timer();
    for (;;) {
        float now = Timer();
        if (now < t0) t0 = now;   // midnight passed: the wait starts again
        if (now - seconds >= t0) return;
        Wait();
    }
}

void FlushTncInput() {
    if (!S.TncEnabled) return;
    S.RxBuffer.clear();
    S.RxOverlong = false;
    for (int n = Loc(1); n > 0; n = Loc(1)) ComInput(1, n);
}

void ReadTncLine(float limit) {
    S.RxTimedOut = false;
    float t0 = Timer();
    for (;;) {
        if (std::fabs(Timer() - t0) >= limit) {
            S.RxLine = S.RxBuffer;
            S.RxBuffer.clear();
            S.RxOverlong = false;
            S.RxTimedOut = true;
            break;
        }
        size_t cr = S.RxBuffer.find('\r');
        if (cr != std::string::npos) {
            S.RxLine = S.RxBuffer.substr(0, cr);
            S.RxBuffer.erase(0, cr + 1);
            S.RxOverlong = false;
            break;
        }
        int n = S.TncEnabled ? Loc(1) : 0;
        if (n > 0) {
            std::string got = ComInput(1, n);
            if (S.RxOverlong) {
                // The line ran past its limit: everything up to its carriage
                // return is dropped.
                size_t end = got.find('\r');
                if (end == std::string::npos) continue;
                got.erase(0, end);
            }
            S.RxBuffer += got;
            if (S.RxBuffer.find('\r') == std::string::npos && int(S.RxBuffer.size()) > RxLineLimit) {
                // Kept long enough to stay a line that is too long.
                S.RxBuffer.resize(RxLineLimit);
                S.RxOverlong = true;
            }
            continue;
        }
        Wait();
    }
    while (!S.RxLine.empty() && static_cast<unsigned char>(S.RxLine[0]) < 32) S.RxLine.erase(0, 1);
}

void Housekeeping() {
    // H1. Time groups.
    RefreshTimeGroups();
    // H2. A new hour slot at each change of hour.
    if (S.ClockHour != S.HeardCount[S.HourSlot][0]) OpenHourSlot(S.ClockHour);
    // H3. A raised alarm sounds.
    if (S.AlarmOn) {
        for (int i = 0; i < 10; i++) {
            Tone(2000, 1);
            Delay(0.1f);
        }
    }
    // H4. The ToGo box, the transmission schedule and the net queries.
    if (S.StandardEdition || S.YPEdition) {
        ShowToGo();
        RunSchedule();
        SendQueries();
    }
    // H5.
    S.QueryFactor = S.HfMode ? 4 : 1;
}

void MainLoopPass() {
    // 1. The housekeeping, while the clock reads a whole second.
    if (WholeSecond()) Housekeeping();
    // 3. Monitor lines, once a line can be complete, or when whole lines
    // were already taken from the port (heard during a visit to the TNC's
    // command mode).
    if (S.TncEnabled && (Loc(1) > 9 || S.RxBuffer.find('\r') != std::string::npos) && S.TncMode == "TNC")
        ReceivePackets();
    // 4. At most one keyboard command.
    DispatchKey();
}

void MainLoop() {
    for (;;) {
        MainLoopPass();
        if (!KeyWaiting()) Wait();
    }
}

void CloseDown() {
    CloseAllFiles();
    for (int ch : {1, 2}) SerialClose(ch);
}
