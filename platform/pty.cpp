// Pseudo-terminals (see pty.h).
#include "platform/pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool PtyOpen(Pty& pty, std::string& error) {
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
        error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        PtyClose(pty);
        return false;
    }
    pty.slavePath = ::ptsname(pty.master);
    // The slave held open and raw, so nothing written to the master is
    // echoed back to it before the station opens the line, and the line
    // stays up while the station is away.
    pty.slave = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t;
    if (pty.slave < 0 || ::tcgetattr(pty.slave, &t) != 0) {
        error = "cannot open " + pty.slavePath + ": " + std::strerror(errno);
        PtyClose(pty);
        return false;
    }
    ::cfmakeraw(&t);
    ::tcsetattr(pty.slave, TCSANOW, &t);
    ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyClose(Pty& pty) {
    if (pty.slave >= 0) ::close(pty.slave);
    if (pty.master >= 0) ::close(pty.master);
    pty.slave = pty.master = -1;
}
