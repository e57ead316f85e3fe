// The headless presenter: it shows nothing, and takes keys from standard
// input when that is a pipe or a file (a line end is Enter; DEL is the
// Backspace key and character 8 ctrl-H, as a terminal sends them; the
// escape sequences of the cursor keys are those keys, and NUL followed by a
// scan code is an extended key in the station's own form).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/internal.h"

namespace {

bool gStdinOpen = false;
std::string gStdinPending;

void HeadlessKeys(const char* buf, size_t n) {
    gStdinPending.append(buf, n);
    size_t i = 0;
    while (i < gStdinPending.size()) {
        unsigned char c = static_cast<unsigned char>(gStdinPending[i]);
        if (c == 0) {   // the station's own form: NUL and a scan code
            if (i + 1 >= gStdinPending.size()) break;
            PushKey(ExtKey(static_cast<unsigned char>(gStdinPending[i + 1])));
            i += 2;
        } else if (c == 27 && i + 2 < gStdinPending.size() && gStdinPending[i + 1] == '[') {
            char t = gStdinPending[i + 2];
            int scan = t == 'A' ? Scan::Up : t == 'B' ? Scan::Down : t == 'C' ? Scan::Right : t == 'D' ? Scan::Left
                     : t == 'H' ? Scan::Home : t == 'F' ? Scan::End : 0;
            if (scan) { PushKey(ExtKey(scan)); i += 3; }
            else { PushKey("\x1b"); i++; }
        } else {
            PushKey(c == 127 ? ExtKey(Scan::Backspace) : std::string(1, c == '\n' ? '\r' : char(c)));
            i++;
        }
    }
    gStdinPending.erase(0, i);
}

}  // namespace

void HeadlessStart() {
    int fl = fcntl(0, F_GETFL);
    gStdinOpen = fl >= 0 && !isatty(0);
    if (gStdinOpen) fcntl(0, F_SETFL, fl | O_NONBLOCK);
    if (!gStdinOpen) gKeysEnded = true;
}

void HeadlessWait(bool mayWait) {
    pollfd fds[2];
    int n = 0;
    fds[n++] = {WakeFd(), POLLIN, 0};
    if (gStdinOpen) fds[n++] = {0, POLLIN, 0};
    // Standard input is looked at even when there is no time to sleep: a
    // key typed while lines pour in is read between two passes.
    int r = ::poll(fds, nfds_t(n), mayWait ? MsToNextTick() : 0);
    MainAwake();
    if (r <= 0) return;
    if (fds[0].revents & POLLIN) {
        char buf[64];
        while (::read(WakeFd(), buf, sizeof buf) > 0) {}
    }
    if (n > 1 && (fds[1].revents & (POLLIN | POLLHUP))) {
        char buf[256];
        ssize_t got = ::read(0, buf, sizeof buf);
        if (got > 0) HeadlessKeys(buf, size_t(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            gStdinOpen = false;
            gKeysEnded = true;
        }
    }
}
