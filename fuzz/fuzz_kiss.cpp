// Any bytes from a KISS TNC: the deframer, the AX.25 decoder and the
// station's TNC that prints what it hears.  The first byte sets the size of
// the pieces the rest arrives in.  No crash, no sanitizer report, buffers
// within their bounds, every monitor line one clean line, and every frame
// the decoder takes written again as a frame that decodes to the same
// packet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "fuzz/fuzz_monitor.h"
#include "tnc/kiss.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_kiss: %s\n", what);
    std::abort();
}

bool Same(const TncPacket& a, const TncPacket& b) {
    return a.source == b.source && a.dest == b.dest && a.path == b.path && a.repeated == b.repeated && a.info == b.info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = size_t(data[0] % 64) + 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    // The codec on its own.
    KissDeframer d;
    std::vector<std::string> frames;
    for (size_t i = 0; i < in.size(); i += piece) {
        d.Feed(in.substr(i, piece), frames);
        if (d.frame.size() > KissFrameLimit) Fail("the deframer's buffer grew past its limit");
    }
    for (const std::string& f : frames) {
        if (f.empty() || f.size() > KissFrameLimit) Fail("a frame of a bad size");
        TncPacket p;
        if (Ax25Decode(std::string_view(f).substr(1), p) != Ax25Fault::None) continue;
        if (p.path.size() > Ax25MaxDigis || p.info.size() > Ax25InfoLimit || p.repeated > int(p.path.size()))
            Fail("a decoded packet out of its bounds");
        std::string again;
        if (!Ax25Encode(p, again)) Fail("a decoded packet cannot be written again");
        TncPacket back;
        if (Ax25Decode(again, back) != Ax25Fault::None || !Same(p, back)) Fail("a packet changed on its way round");
        if (KissDataFrame(again).find(char(KissFend), 1) != KissDataFrame(again).size() - 1) Fail("a FEND inside a frame");
    }

    // The station's TNC, in its monitor form with the path shown, digipeating.
    KissTnc tnc;
    tnc.Connected(0);
    tnc.Input("\x03" "Echo off\rMRPT on\rAUTOLF off\rSCR 0\rMYCALL N0TEST\rMYA RELAY\rconv\r", 0);
    tnc.TakeOutput();
    double t = 0;
    for (size_t i = 0; i < in.size(); i += piece) {
        tnc.FromDevice(in.substr(i, piece), t);
        t += 0.5;
        if (const char* fault = MonitorFault(tnc.TakeOutput())) Fail(fault);
        if (tnc.toDevice.size() > KissTnc::DeviceBacklog + 2 * KissFrameLimit) Fail("the device's backlog grew");
        tnc.toDevice.clear();
    }
    return 0;
}
