// The end of a failed invariant (see assert.h).
#include <cstdio>
#include <cstdlib>

#include "core/assert.h"

void AssertFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "kvor: %s:%d: invariant failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}
