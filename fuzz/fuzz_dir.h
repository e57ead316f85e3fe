// The station directory a fuzz target works in: made once per process in
// the temporary directory, and removed again when the process ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzStationDir(const char* name) {
    static const std::string dir = [name] {
        std::string d = (std::filesystem::temp_directory_path() /
                         ("kvor-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(d);
        static std::string removeAtExit;
        removeAtExit = d;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return d;
    }();
    return dir;
}
