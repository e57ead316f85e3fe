// The TNC line reader: the station reads the TNC's output a line at a time,
// cut at the carriage return, from the characters it has taken from the
// port (RxBuffer) and those still waiting there.  A read gives up after its
// time limit and returns what it has; a line that never ends is cut at
// RxLineLimit characters, so a device that sends no carriage returns cannot
// make the buffer grow.
#include <cmath>

#include "core/io.h"
#include "core/station.h"
#include "link/tnc.h"
#include "platform/platform.h"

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
