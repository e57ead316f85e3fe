// The simulated net against any input: the bytes a station may send its
// TNC, and any text offered as a scenario.  No crash, no sanitizer report,
// and the TNC's working values stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sim/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The text as a scenario: when it reads, play a minute of it.
    SimScenario sc;
    std::string err;
    if (SimParseScenario(in, sc, err)) {
        SimTnc tnc(sc);
        tnc.utcOffsetMinutes = 0;
        tnc.Start(1e9);
        for (double t = 0; t < 60; t += 1) tnc.Tick(1e9 + t);
        tnc.TakeOutput();
    }
    // The bytes as what a station sends, in pieces, with the clock moving
    // between them, against the built-in net.
    static SimScenario net = [] {
        SimScenario s;
        std::string e;
        if (!SimParseScenario(SimDefaultScenario(), s, e)) std::abort();
        return s;
    }();
    SimTnc tnc(net);
    tnc.utcOffsetMinutes = 0;
    double now = 1e9;
    for (size_t i = 0; i < in.size(); i += 7) {
        tnc.Input(in.substr(i, 7), now);
        now += 0.3;
        tnc.Tick(now);
        if (tnc.line.size() > 256 || tnc.column < 0 || tnc.pending.size() > 10000) std::abort();
        tnc.TakeOutput();
        tnc.air.clear();
    }
    return 0;
}
