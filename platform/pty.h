// Pseudo-terminals, for the programs that play a serial device for the
// station (the simulated TNC served as a program of its own, the latency
// measurement): the station opens the slave side as it opens any serial
// device.
#pragma once

#include <string>

struct Pty {
    int master = -1;          // does not block
    int slave = -1;           // held open, raw, so nothing is echoed before the station opens it
    std::string slavePath;    // the device the station opens ("/dev/pts/7")
};

// Opens a pseudo-terminal; false with a reason when there is none.
bool PtyOpen(Pty& pty, std::string& error);
void PtyClose(Pty& pty);
