// The main loop.
//
// The loop polls: each pass runs the housekeeping when the clock reads a
// whole second, takes monitor lines from the TNC and handles at most one
// key.  When a pass finds nothing to do the loop sleeps in the platform's
// one wait until a key, a serial byte or the next clock step arrives.
#include "core/io.h"
#include "core/station.h"
#include "link/housekeeping.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "top/top.h"

void MainLoopPass() {
    if (WholeSecond()) Housekeeping();
    // A TNC that came back is set up again before anything else goes to it.
    InitialiseReturnedTnc();
    // Monitor lines, once a line can be complete, or when whole lines were
    // already taken from the port (heard during a visit to the TNC's
    // command mode).
    if (S.TncEnabled && (Loc(1) > 9 || S.RxBuffer.find('\r') != std::string::npos) && S.TncMode == TncModes::Tnc)
        ReceivePackets();
    // At most one keyboard command.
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
