// Any bytes from an internet feed server: the line reader, the packet
// lines and the station's TNC that prints them.  The first byte sets the
// size of the pieces the rest arrives in.  No crash, no sanitizer report,
// the reader within its bound, every monitor line one clean line, and no
// line of the server ever sent back to it (the feed never repeats).  As a
// gateway's feed: no line of the server's own ("#") reaches the station
// but the feed's words about the login, and of the same bytes written by
// the station only lines of a gateway's two forms reach the server, each
// one line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_monitor.h"
#include "tnc/feed.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_feed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = size_t(data[0] % 64) + 1;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);

    FeedLineReader r;
    std::vector<std::string> lines;
    for (size_t i = 0; i < in.size(); i += piece) {
        r.Feed(in.substr(i, piece), lines);
        if (r.partial.size() > FeedLineLimit) Fail("the reader's buffer grew past its limit");
    }
    for (const std::string& l : lines) {
        if (l.size() > FeedLineLimit || l.find('\n') != std::string::npos) Fail("a line of a bad size or with its end");
        TncPacket p;
        if (!FeedParseLine(l, p)) continue;
        if (p.source.empty() || p.source.size() > 9 || p.dest.empty() || p.dest.size() > 9 || p.path.size() > 8 ||
            p.repeated > int(p.path.size()))
            Fail("a packet line out of its bounds");
        for (const std::string& hop : p.path)
            if (hop.empty() || hop.size() > 9 || hop == "TCPIP" || hop == "TCPXX" || hop.rfind("qA", 0) == 0) Fail("a server's path entry kept");
    }

    FeedTnc tnc;
    tnc.login = FeedLogin{"N0TEST", "12345", "2.12", "r/39.00/-76.50/103"};
    tnc.Keys("\x03" "Echo off\rMRPT on\rAUTOLF off\rSCR 0\rMYCALL N0TEST\rMYA RELAY\rconv\r", 0);
    tnc.TakeOutput();
    tnc.Connected(0);
    tnc.toServer.clear();
    double t = 0;
    for (size_t i = 0; i < in.size(); i += piece) {
        tnc.FromServer(in.substr(i, piece), t);
        t += 0.5;
        if (const char* fault = MonitorFault(tnc.TakeOutput())) Fail(fault);
        if (!tnc.toServer.empty()) Fail("a line went back to the server");
    }

    FeedTnc gate;
    gate.gateway = true;
    gate.login = FeedLogin{"N0TEST", "12345", "2.12", ""};
    gate.Connected(0);
    gate.TakeSent(gate.toServer.size());
    gate.FromServer("# logresp N0TEST verified, server FUZZ\r\n", 0);
    for (size_t i = 0; i < in.size(); i += piece) {
        gate.FromServer(in.substr(i, piece), 1);
        gate.GateInput(in.substr(i, piece));
    }
    const std::string toStation = gate.TakeOutput();
    for (size_t at = 0; at < toStation.size();) {
        size_t end = toStation.find('\r', at);
        if (end == std::string::npos) Fail("a line to the station without its end");
        const std::string_view l(toStation.data() + at, end - at);
        if (l.find('\n') != std::string_view::npos) Fail("a line feed in a line to the station");
        if (!l.empty() && l[0] == '#' && l != "#GATE VERIFIED" && l != "#GATE UNVERIFIED" && l != "#GATE DOWN")
            Fail("a line of the server's own reached the station");
        at = end + 1;
    }
    for (size_t at = 0; at < gate.toServer.size();) {
        size_t end = gate.toServer.find("\r\n", at);
        if (end == std::string::npos) Fail("a line to the server without its end");
        if (!FeedGateLineProblem(std::string_view(gate.toServer).substr(at, end - at), "N0TEST").empty())
            Fail("a line of no gateway's form went to the server");
        at = end + 2;
    }
    return 0;
}
