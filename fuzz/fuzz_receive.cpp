// Any bytes on the TNC port, through the receive loop.  A station is set up
// on the test platform afresh for each input; the input arrives on the port
// in pieces (each piece a run of its own, a clock step after the last, so
// pauses on the line come and go) and the receive loop takes it.  After
// each piece the tables must be within their capacities, the own entries as
// they were, every record one line (no control character in it), every
// count and due time a number in range.  The first byte also sets a few
// switches, so that both destination filters, the packet view, the LATEST
// screen, the Morse announcements and the acknowledgements of waiting lines
// are reached.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/station.h"
#include "fuzz/fuzz_dir.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "platform/testplatform.h"
#include "tests/tnc_station.h"

namespace {

std::string gDir;
const Rec80 kOwnPosit(kTestOwnPosit);
const Rec128 kOwnLatest(kTestOwnLatest);

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_receive: %s\n", what);
    std::abort();
}

void Check() {
    if (S.LatestCount < 0 || S.LatestCount > S.MaxLatest) Fail("LatestCount out of range");
    if (S.PositCount < 0 || S.PositCount > S.MaxPosits) Fail("PositCount out of range");
    if (S.AllCount < 0 || S.AllCount > S.MaxAll) Fail("AllCount out of range");
    if (S.TrackCount < 0 || S.TrackCount > S.MaxTrack) Fail("TrackCount out of range");
    if (S.HourSlot < 0 || S.HourSlot > MaxHourSlot) Fail("HourSlot out of range");
    if (S.InCount < 0 || S.OutCount < 0 || S.InCount + S.OutCount > 22) Fail("message counts out of range");
    for (int i = 1; i <= S.InCount; i++)
        if (S.InMsg[i].size() > 76) Fail("an incoming line longer than 76");
    if (S.CurLatest < -1 || S.CurLatest > S.MaxLatest) Fail("CurLatest out of range");
    if (S.CurPosit < -1 || S.CurPosit > S.MaxPosits) Fail("CurPosit out of range");
    if (!(S.LatestList[0] == kOwnLatest)) Fail("LatestList entry 0 changed");
    if (!(S.PositList[0] == kOwnPosit)) Fail("PositList entry 0 changed");
    if (S.RxBuffer.size() > size_t(RxLineLimit) + 2048) Fail("RxBuffer grew");
    auto oneLine = [](std::string_view rec) {
        for (char c : rec)
            if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
        return true;
    };
    for (auto& r : S.LatestList) if (!oneLine(r.Str())) Fail("a LATEST record holds a control character");
    for (auto& r : S.PositList) if (!oneLine(r.Str())) Fail("a POSITS record holds a control character");
    for (auto& r : S.AllList) if (!oneLine(r.Str())) Fail("an ALL record holds a control character");
    for (auto& r : S.TrackList) if (!oneLine(r.Str())) Fail("a track record holds a control character");
    if (!oneLine(S.NewPosit.Str())) Fail("NewPosit holds a control character");
    if (!oneLine(S.UnprotoPath)) Fail("the path holds a control character");
    for (auto& slot : S.HeardCount)
        for (int16_t n : slot)
            if (n < 0 || n > HeardCountMax) Fail("a heard count out of range");
    for (float due : {S.BcnDue, S.PosDue, S.ObjDue, S.MsgDue})
        if (!std::isfinite(due) || due < 0 || due > 2 * 86400) Fail("a due time out of range");
    for (float period : {S.BcnPeriod, S.PosPeriod, S.ObjPeriod, S.MsgPeriod})
        if (!(period >= 5 && period <= 3000)) Fail("a period out of range");
}

void FreshStation(uint8_t switches) {
    StartTncStation(gDir);
    S.CurrentScreen = switches & 1 ? Screens::Latest : Screens::Map;
    S.BeaconsOnly = !(switches & 2);
    S.PacketView = switches & 4;
    S.Hooked = switches & 8;
    S.DupeFilterOff = switches & 16;
    S.LogOn = switches & 32;
    S.MsgWindowsDrawn = switches & 64;
    if (switches & 128) {
        S.CwOn = true;
        S.OutMsg[1] = "N3ABC    :first{1";
        S.OutMsg[2] = "N3ABC    :second{2";
        S.OutCount = 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gDir = FuzzStationDir("receive");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FreshStation(size > 0 ? data[0] : 0);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    constexpr size_t piece = 1000;   // well within the port's buffer
    for (size_t at = 0; at < in.size(); at += piece) {
        TestPlatform::Step();
        TestPlatform::Feed(1, in.substr(at, piece));
        // Talk mode, should a connection be reported, is left at once.
        TestPlatform::Key("\x1b");
        ReceivePackets();
        Check();
    }
    return 0;
}
