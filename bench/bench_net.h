// What the benchmarks that make a simulated net share: a fixed
// pseudo-random sequence, positions drawn from it, and a station directory
// kept in memory where it can be.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// A linear congruential sequence: the same corpus from the same seed on
// every machine.
struct Lcg {
    uint32_t s;
    explicit Lcg(uint32_t seed) : s(seed) {}
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

// A position of station st, "DDMM.mmN/DDDMM.mmW", near 39 N 77 W.
inline std::string Position(Lcg& r, int st) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d%02d.%02dN/%03d%02d.%02dW", 38 + st % 3, r.Below(60), r.Below(100), 76 + st % 4,
                  r.Below(60), r.Below(100));
    return buf;
}

// The station's files (track history, beacon log) go to memory where it
// can, so that the disk's sync time does not swamp the figures: a directory
// kvor-bench-NAME-PID, made on the first call and removed when the process
// ends.
inline const std::string& BenchStationDir(const char* name) {
    static const std::string dir = [name] {
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string d = (base / ("kvor-bench-" + std::string(name) + "-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(d);
        return d;
    }();
    static struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup;
    return dir;
}
