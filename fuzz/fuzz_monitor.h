// The monitor lines the station's TNC prints, as the fuzz targets check
// them: each one within TncMonitorLimit and ended by a carriage return,
// with no line feed in it.  Other bytes below 32 are data the decoders
// read (a destination-encoded report carries them), so they pass.
#pragma once

#include <cstddef>
#include <string_view>

#include "tnc/tnc.h"

// Why OUT is not clean monitor output, or nullptr when it is.
inline const char* MonitorFault(std::string_view out) {
    size_t start = 0;
    for (size_t k = 0; k < out.size(); k++) {
        unsigned char c = static_cast<unsigned char>(out[k]);
        if (c == '\r') {
            if (k - start > TncMonitorLimit) return "a monitor line longer than its limit";
            start = k + 1;
        } else if (c == '\n') {
            return "a line feed inside a monitor line";
        }
    }
    if (start != out.size()) return "a monitor line without its carriage return";
    return nullptr;
}
