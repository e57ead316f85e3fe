// Any bytes on the navigation port: through the NMEA read cycle, the
// weather-station reading or the satellite-navigation lines, as the main
// loop calls them, and through the sentence handlers directly.  The first
// byte chooses the device and a few settings.  Afterwards the own record,
// PositList entry 0, must still be well formed: its key, its time groups, a
// position in the DDMM.mmN/DDDMM.mmW form, and printable characters only,
// since it goes out in the own position report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "fuzz/fuzz_dir.h"
#include "nav/navport.h"
#include "nav/nmea.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "top/top.h"

namespace {

const char kOwn[] = "N0CALL    221200 @221200/3900.00N/07700.00W-Home";

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_navport: %s: '%s'\n", what, S.PositList[0].Str().c_str());
    std::abort();
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

bool Digits(const Rec80& r, int col, int n) {
    for (int i = 0; i < n; i++)
        if (!Digit(r.At(col + i))) return false;
    return true;
}

void CheckOwn() {
    const Rec80& r = S.PositList[0];
    if (r.Field(1, 10) != "N0CALL    ") Fail("the own key changed");
    if (!Digits(r, 11, 6) || r.At(17) != ' ') Fail("columns 11-17 are no time group");
    const std::string stamp = r.Field(18, 7);
    if (stamp != "*******" && !((stamp[0] == '@' || stamp[0] == 'z') && Digits(r, 19, 6))) Fail("columns 18-24 are no time stamp");
    const bool lat = r.At(25) == '/' && Digits(r, 26, 4) && r.At(30) == '.' && Digits(r, 31, 2) &&
                     (r.At(33) == 'N' || r.At(33) == 'S');
    const bool lon = r.At(34) == '/' && Digits(r, 35, 5) && r.At(40) == '.' && Digits(r, 41, 2) &&
                     (r.At(43) == 'E' || r.At(43) == 'W');
    if (!lat || !lon) Fail("columns 25-43 are no position");
    for (int c = 1; c <= 80; c++) {
        unsigned char ch = static_cast<unsigned char>(r.At(c));
        if (ch < 32 || ch > 126) Fail("a character that is not printable");
    }
    if (S.NavLine.size() > size_t(NavLineLimit)) Fail("the line grew past its limit");
    if (S.CurPosit < -1 || S.CurPosit > S.MaxPosits || S.PositCount < 0 || S.PositCount > S.MaxPosits) Fail("PositList indices");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::string& dir = FuzzStationDir("navport");
    TestPlatform::Start(dir);
    TestPlatform::SetDate(2026, 12, 31);
    TestPlatform::SetTime(12, 0, 0);
    S = Station{};
    RefreshTimeGroups();
    const uint8_t mode = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    S.PositList[0] = kOwn;
    S.OwnCall9 = "N0CALL   ";
    S.OwnCall = "N0CALL";
    S.XmtOn = false;
    S.ZuluClock = mode & 4;
    S.RainGauge = mode & 8;
    S.TimeOffset = mode & 16 ? -5 : 0;
    S.CurrentScreen = mode & 32 ? Screens::Map : Screens::Other;
    switch (mode & 3) {
        case 0: S.GpsEnabled = true; break;
        case 1: S.WxStation = true; break;
        case 2: S.SatnavEnabled = true; break;
        default: break;
    }
    SetComEndpoint(2, "test");
    OpenCom(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024);
    if ((mode & 3) == 3) {
        // Each line through every handler, as the port and as a packet.
        size_t at = 0;
        while (at <= bytes.size()) {
            size_t cr = bytes.find('\r', at);
            const std::string line = bytes.substr(at, cr == std::string::npos ? std::string::npos : cr - at);
            const std::string key = S.PositList[0].Field(1, 10);
            HandleGga(line, 0, key);
            HandleGll(line, 0, key);
            HandleRmc(line, 0, key);
            HandleVtg(line, 7, key);
            HandleGga(line, 1, key);
            HandleVtg(line, 8, key);
            HandleGga(line, 11, "N3ABC     ");
            HandleVtg(line, 7, "N3ABC     ");
            if (S.PendingTime != 0 && (mode & 64)) CommitPendingFix();
            CheckOwn();
            if (cr == std::string::npos) break;
            at = cr + 1;
        }
        SerialClose(2);
        return 0;
    }
    // Enough waits for a cycle to start; the bytes themselves arrive after
    // the cycle has dropped what waited, in pieces.
    TestPlatform::Feed(2, std::string(130, '\n'));
    const float t0 = Timer();
    for (size_t at = 0, piece = 0; at < bytes.size(); at += 64, piece++)
        TestPlatform::FeedAt(2, t0 + 0.1f + 0.05f * float(piece), bytes.substr(at, 64));
    for (int pass = 0; pass < 12; pass++) {
        S.LastNavRead = S.LastWxRead = Timer() - 100;
        NavigationStep();
        CheckOwn();
        if (Nearest(S.PendingTime) != 0) CommitPendingFix();
        CheckOwn();
        Wait();
    }
    SerialClose(2);
    return 0;
}
