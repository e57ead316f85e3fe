// The receive trace (see trace.h).
#include "core/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

FILE* gTrace = nullptr;

// A field as it goes into the trace: a call from the air may hold any byte,
// and a tab or a line end in it must not break the trace's lines.
void PutField(std::string_view text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        std::fputc(u < 32 || u == 127 ? '?' : c, gTrace);
    }
}

}  // namespace

bool TraceOpen(const std::string& path, std::string& error) {
    TraceClose();
    gTrace = std::fopen(path.c_str(), "w");
    if (!gTrace) {
        error = "cannot write the trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void TraceClose() {
    if (gTrace) std::fclose(gTrace);
    gTrace = nullptr;
}

bool TraceOn() { return gTrace != nullptr; }

void TraceLine(std::string_view kind, std::string_view source, int entry) {
    if (!gTrace) return;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const long long us = (long long)ts.tv_sec * 1000000LL + ts.tv_nsec / 1000;
    std::fprintf(gTrace, "%lld\t", us);
    PutField(kind);
    std::fputc('\t', gTrace);
    PutField(source.empty() ? "-" : source);
    std::fprintf(gTrace, "\t%d\n", entry);
}

void TraceFlush() {
    if (gTrace) std::fflush(gTrace);
}
