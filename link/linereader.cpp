// The TNC line reader: the station reads the TNC's output a line at a time,
// cut at the carriage return, from the characters it has taken from the
// port (RxBuffer) and those still waiting there.  A read gives up after its
// time limit and returns what it has; a line that never ends is cut at
// RxLineLimit characters, so a device that sends no carriage returns cannot
// make the buffer grow.
//
// A heard packet may itself hold carriage returns: the TNC prints it as it
// came, so the line reader cuts it into a monitor line and lines that look
// like anything at all, the TNC's own words among them.  The reader tells
// them apart by the pause before a line.  The TNC prints a packet without
// pausing, so a line that follows a heard packet (or a piece of one)
// without a pause on the port is the rest of that packet (RxContinues); a
// line that begins after a pause, or follows the TNC's own words, is the
// TNC's.  What follows a flush is taken for the rest of whatever the flush
// cut, until a pause.
#include <cmath>

#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "link/tnc.h"
#include "platform/platform.h"

namespace {

// The line at the start of RxBuffer is complete: it goes to RxLine.
void CutLine(size_t end, bool timedOut) {
    S.RxLine = S.RxBuffer.substr(0, end);
    S.RxBuffer.erase(0, timedOut ? end : end + 1);
    S.RxOverlong = false;
    S.RxTimedOut = timedOut;
    S.RxLineFresh = S.RxStartAfterPause;
    S.RxStartAfterPause = false;
    while (!S.RxLine.empty() && static_cast<unsigned char>(S.RxLine[0]) < 32) S.RxLine.erase(0, 1);
    if (timedOut && end == 0) {
        // Nothing came: no line, and what was known of the last one stays.
        S.RxContinues = false;
        return;
    }
    S.RxContinues = S.RxInPacket && !S.RxLineFresh;
    S.RxInPacket = S.RxContinues || IsMonitorLine(S.RxLine);
}

// Takes what waits on the port into RxBuffer, one run at a time; false
// when nothing waited.
bool TakeWaiting() {
    int n = S.TncEnabled ? Loc(1) : 0;
    if (n <= 0) return false;
    bool afterPause = false;
    std::string got = ComInputRun(1, n, afterPause);
    if (S.RxBuffer.empty()) S.RxStartAfterPause = afterPause;
    if (S.RxOverlong) {
        // The line ran past its limit: everything up to its carriage
        // return is dropped.
        size_t end = got.find('\r');
        if (end == std::string::npos) return true;
        got.erase(0, end);
    }
    S.RxBuffer += got;
    if (S.RxBuffer.find('\r') == std::string::npos && int(S.RxBuffer.size()) > RxLineLimit) {
        // Kept long enough to stay a line that is too long.
        S.RxBuffer.resize(RxLineLimit);
        S.RxOverlong = true;
    }
    return true;
}

}  // namespace

bool IsMonitorLine(std::string_view line) {
    while (line.substr(0, 4) == "cmd:" || line.substr(0, 4) == "pms:") line.remove_prefix(4);
    int gt = Instr(line, ">", 4);
    return gt >= 4 && gt <= 10 && Instr(line, ":", gt) > 0;
}

void FlushTncInput() {
    if (!S.TncEnabled) return;
    S.RxBuffer.clear();
    S.RxOverlong = false;
    S.RxStartAfterPause = false;
    S.RxInPacket = true;
    for (int n = Loc(1); n > 0; n = Loc(1)) ComInput(1, n);
}

bool TakeTncLine() {
    for (;;) {
        size_t cr = S.RxBuffer.find('\r');
        if (cr != std::string::npos) {
            CutLine(cr, false);
            return true;
        }
        if (!TakeWaiting()) return false;
    }
}

void ReadTncLine(float limit) {
    S.RxTimedOut = false;
    float t0 = Timer();
    for (;;) {
        if (std::fabs(Timer() - t0) >= limit) {
            CutLine(S.RxBuffer.size(), true);
            return;
        }
        if (TakeTncLine()) return;
        Wait();
    }
}

void PutBackTncText(const std::string& text) {
    if (text.empty()) return;
    S.RxBuffer.insert(0, text);
    S.RxStartAfterPause = false;
}
