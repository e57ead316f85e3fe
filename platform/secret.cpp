// Secrets in memory: the process made non-dumpable while it holds one, and
// the copies of one wiped (see platform.h).
#include <string.h>
#include <sys/prctl.h>

#include "platform/platform.h"

bool SetDumpable(bool dumpable) { return prctl(PR_SET_DUMPABLE, dumpable ? 1 : 0, 0, 0, 0) == 0; }

bool Dumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; }

void WipeMemory(void* p, size_t n) {
    if (p && n) explicit_bzero(p, n);
}

void WipeText(std::string& s) {
    // The spare room too: what a shorter text left there is the secret's.
    s.resize(s.capacity());
    WipeMemory(s.data(), s.size());
    s.clear();
}
