// The navigation port's line reader (see navport.h).
//
// Characters are taken from the port one at a time up to the line end, so
// that what stays waiting on the port is exactly what the main loop's
// thresholds count.  Devices end their lines with a carriage return, a line
// feed or both: any of them ends a line, and the line ends that follow
// (the line feed after a carriage return, an empty line) are passed over
// as the next read begins, so a line never carries one.  Nothing the device
// sends can make the line grow past NavLineLimit or keep a read waiting
// past its time limit.
#include <cmath>

#include "core/io.h"
#include "core/station.h"
#include "nav/navport.h"
#include "platform/platform.h"

bool ReadNavLine(float limit) {
    S.NavLine.clear();
    S.NavLineOverlong = false;
    S.NavTimedOut = false;
    const float t0 = Timer();
    for (;;) {
        if (std::fabs(Timer() - t0) >= limit) {
            S.NavLine.clear();
            S.NavTimedOut = true;
            return false;
        }
        int n = Loc(2);
        if (n <= 0) {
            Wait();
            continue;
        }
        for (; n > 0; n--) {
            std::string c = ComInput(2, 1);
            if (c.empty()) break;
            if (c[0] == '\r' || c[0] == '\n') {
                // An empty line is no line.
                if (!S.NavLine.empty()) return true;
                continue;
            }
            if (int(S.NavLine.size()) < NavLineLimit) S.NavLine += c[0];
            else S.NavLineOverlong = true;
        }
    }
}

void FlushNavInput() {
    int n = Loc(2);
    while (n > 0) {
        int take = n < 250 ? n : 250;
        ComInput(2, take);
        n -= take;
    }
    n = Loc(2);
    if (n > 0) ComInput(2, n);
}
