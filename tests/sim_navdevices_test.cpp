// The simulated GPS receiver and weather station of the navigation port:
// their settings, what they send and when, and the station reading them.
#include <chrono>
#include <thread>

#include "nav/nmea.h"
#include "sim/sim.h"
#include "tests/nav_fixture.h"

namespace {

// 2026-12-22 12:00:00 UTC, seconds since 1970.
constexpr double kNoon = 1797940800;

// Splits at each CR LF and drops the ending. Text after the last CR LF is left out, so an
// unfinished sentence never counts as a line.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> v;
    size_t at = 0;
    for (size_t nl; (nl = out.find("\r\n", at)) != std::string::npos; at = nl + 2) v.push_back(out.substr(at, nl - at));
    return v;
}

}  // namespace

TEST(SimNavDevices, Settings) {
    struct { const char* text; bool gps; bool ok; const char* error; } cases[] = {
        {"start 38.90N 76.50W\ncourse 0\nspeed 360\nrange 0\naltitude 20\nevery 0.5\nsentences gga rmc\ntalker GN\n"
         "nofix 60 15\n# a comment\n\n", true, true, ""},
        {"start 38.90N\n", true, false, "line 1: start needs a latitude and a longitude (38.95N 76.42W)"},
        {"course 400\n", true, false, "line 1: bad course (0 to 360 degrees)"},
        {"\nsentences gga gsv\n", true, false, "line 2: unknown sentence gsv"},
        {"every 0.1\n", true, false, "line 1: bad period (at least 0.2 s)"},
        {"talker G\n", true, false, "line 1: talker needs two letters (GP, GN, LC ...)"},
        {"wind 4\n", true, false, "line 1: unknown setting wind"},
        {"direction 90\nspeed 5\ntemperature -6\nrain 1.2\nrainrate 0.5\nevery 2\nsteady\nseed 4\n", false, true, ""},
        {"temperature 200\n", false, false, "line 1: bad temperature (-56 to 199 degrees F)"},
        {"speed 300\n", false, false, "line 1: bad wind speed (0 to 255 miles per hour)"},
        {"steady 1\n", false, false, "line 1: steady takes no value"},
    };
    for (const auto& c : cases) {
        std::string error;
        SimGpsSetup g;
        SimWxSetup w;
        // The gps flag picks the parser, and some settings belong to one device only: wind is
        // unknown to the receiver.
        bool ok = c.gps ? SimParseGps(c.text, g, error) : SimParseWx(c.text, w, error);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    SimGpsSetup g;
    std::string error;
    // Checks the values and not just the acceptance: 76.50W is stored as -76.5, sentence names in
    // capitals, and 1m as 60 seconds.
    ASSERT_TRUE(SimParseGps("start 38.90N 76.50W\nsentences gga rmc\ntalker GN\nnofix 1m 15\n", g, error));
    EXPECT_DOUBLE_EQ(g.mover.lat, 38.9);
    EXPECT_DOUBLE_EQ(g.mover.lon, -76.5);
    EXPECT_EQ(g.sentences, (std::vector<std::string>{"GGA", "RMC"}));
    EXPECT_EQ(g.talker, "GN");
    EXPECT_DOUBLE_EQ(g.noFixFrom, 60);
}

class SimGpsTest : public NavTest {};

// At 360 knots due north the receiver covers 6 nautical miles a minute, which is 0.1 minute of
// latitude each second. The positions expected below follow from that.
TEST_F(SimGpsTest, SentencesAtFourThousandEightHundredBaudThatTheStationTakes) {
    SimGpsSetup setup;
    std::string error;
    ASSERT_TRUE(SimParseGps("start 38.90N 76.50W\ncourse 0\nspeed 360\nrange 0\naltitude 20\nnofix 10 2\n", setup, error));
    SimGps gps(setup);
    gps.Tick(kNoon);
    // The first sentence goes at once, the others as the line carries them.
    std::vector<std::string> first = Lines(gps.TakeOutput());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], "$GPGGA,120000,3854.000,N,07630.000,W,1,08,1.0,20.0,M,-34.0,M,,*" +
                            SimNmeaChecksum("GPGGA,120000,3854.000,N,07630.000,W,1,08,1.0,20.0,M,-34.0,M,,"));
    // 4800 baud with ten bits to a character carries 480 characters a second. The next sentence is
    // due when this one and its CR LF, the 2 added here, have gone out, after about 0.14 s.
    EXPECT_NEAR(gps.NextDue(kNoon), double(first[0].size() + 2) / 480, 1e-6);
    gps.Tick(kNoon + 0.9);
    std::vector<std::string> rest = Lines(gps.TakeOutput());
    ASSERT_EQ(rest.size(), 4u);
    // 360 knots times 1.852 is 666.7 km/h.
    EXPECT_EQ(rest[1], "$GPVTG,000.0,T,,M,360.0,N,666.7,K,A*" + SimNmeaChecksum("GPVTG,000.0,T,,M,360.0,N,666.7,K,A"));
    // The station reads them as a receiver's: a fix, its course and speed.
    S.ZuluClock = true;
    // The key is the first ten columns of the station's own row, taken before the handlers rewrite
    // that row.
    const std::string key = S.PositList[0].Field(1, 10);
    EXPECT_EQ(HandleGga("\n" + first[0], 1, key), NmeaResult::Taken);
    EXPECT_EQ(HandleVtg("\n" + rest[1], 8, key), NmeaResult::Taken);
    // Compared before RMC and GLL are handled, so the row shows what GGA and VTG give together:
    // the position from the first, 000/360 from the second, which GGA does not carry.
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221200/3854.00N/07630.00Wo000/360/GGA FIX");
    EXPECT_EQ(HandleRmc("\n" + rest[2], 1, key), NmeaResult::Taken);
    EXPECT_EQ(HandleGll("\n" + rest[3], 1, key), NmeaResult::Taken);
    // Ten seconds on it is a minute of latitude further north, and then
    // without a fix for two seconds.
    gps.Tick(kNoon + 10);
    std::vector<std::string> later = Lines(gps.TakeOutput());
    ASSERT_GE(later.size(), 10u);
    // Each second brings five sentences starting with GGA, and the last line here is the GGA of
    // second 10. Sixth from the end is therefore the GGA of second 9, 0.9 minute north of the
    // start.
    EXPECT_EQ(later[later.size() - 6].substr(0, 37), "$GPGGA,120009,3854.900,N,07630.000,W,");
    const std::string nofix = later.back();
    // Without a fix the time is still sent, but the position fields are empty and the quality and
    // satellite count are zero.
    EXPECT_EQ(nofix.substr(0, 23), "$GPGGA,120010,,,,,0,00,");
    EXPECT_EQ(HandleGga("\n" + nofix, 1, key), NmeaResult::NoFix);
    gps.Tick(kNoon + 12.9);
    std::vector<std::string> after = Lines(gps.TakeOutput());
    ASSERT_FALSE(after.empty());
    // The outage ends at second 12, and by 12.9 that second's five sentences are out, so the fifth
    // from the end is its GGA, with a fix again.
    EXPECT_EQ(HandleGga("\n" + after.back().substr(0, 0) + after[after.size() - 5], 1, key), NmeaResult::Taken);
}

TEST_F(SimGpsTest, AWeatherStationSendsItsRecords) {
    SimWxSetup setup;
    std::string error;
    ASSERT_TRUE(SimParseWx("direction 90\nspeed 5\ntemperature 104\nrain 1.2\nrainrate 3.6\nsteady\n", setup, error));
    SimWeatherStation wx(setup);
    wx.Tick(kNoon);
    // The temperature is sent as 104 + 56 = 160, hex A0, so the lowest allowed, -56, becomes 0 and
    // 199 becomes 255. The speed is the 05 before it, and the final C is 12 tenths of an inch of
    // rain.
    EXPECT_EQ(wx.TakeOutput(), "00405A00000000C\r");
    wx.Tick(kNoon + 1.9);
    // Records are two seconds apart unless set otherwise: nothing at 1.9, then the tick at 4
    // catches up with those due at 2 and 4.
    EXPECT_EQ(wx.TakeOutput(), "");
    wx.Tick(kNoon + 4);
    // The rain counter counts 3.6 inches an hour: a tenth every 100 s.
    EXPECT_EQ(wx.TakeOutput(), "00405A00000000C\r00405A00000000C\r");
    // Wandering, the wind and temperature stay in the record's ranges.
    SimWxSetup gusty;
    // Starting next to the limits, 0 for the wind and 199 for the temperature, makes the wandering
    // press against them.
    gusty.speed = 1;
    gusty.temperature = 198;
    SimWeatherStation w2(gusty);
    for (int i = 0; i < 500; i++) w2.Tick(kNoon + 2 * i);
    const std::string out = w2.TakeOutput();
    // One record of 15 digits and a CR per tick. A value out of range would show as a minus sign
    // or an extra digit, which would break the size or the digit check.
    ASSERT_EQ(out.size(), 500u * 16);
    for (size_t at = 0; at < out.size(); at += 16) {
        const std::string r = out.substr(at, 15);
        ASSERT_EQ(r.find_first_not_of("0123456789ABCDEF"), std::string::npos) << r;
        EXPECT_EQ(out[at + 15], '\r');
    }
}

TEST_F(SimGpsTest, TheInProcessEndpoints) {
    std::string error;
    for (const char* ep : {"sim-gps", "sim-wx"}) {
        const std::string fd = StartSimEndpoint(ep, error);
        ASSERT_EQ(fd.rfind("fd:", 0), 0u) << error;
        SetComEndpoint(2, fd);
        ASSERT_EQ(SerialOpen(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024), 0);
        int err = 0, n = 0;
        // A weather record is 16 bytes, so 30 bytes means waiting for a second one, about two
        // seconds after the first. The loop allows three seconds.
        for (int i = 0; i < 300 && (n = SerialWaiting(2, err)) < 30; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string got;
        SerialRead(2, n, got);
        EXPECT_NE(got.find(std::string(ep) == "sim-gps" ? "$GPGGA," : "\r"), std::string::npos) << got;
        SerialClose(2);
    }
    StopSimEndpoints();
    // A failed start returns an empty string and puts the reason in error.
    EXPECT_EQ(StartSimEndpoint("sim-gps:/no/such/file", error), "");
    EXPECT_EQ(error, "/no/such/file: cannot be read");
    EXPECT_EQ(StartSimEndpoint("sim-gpx", error), "");
    EXPECT_TRUE(IsSimEndpoint("sim-wx:my.txt"));
    EXPECT_FALSE(IsSimEndpoint("sim-wx:"));
    // The gpsd endpoints.
    std::string target;
    // The port defaults to 2947, but a colon after the host must be followed by a number. The
    // brackets of an IPv6 address are taken off in the target.
    struct { const char* ep; bool ok; const char* target; } gpsd[] = {
        {"gpsd", true, "localhost:2947"}, {"gpsd:pi.local", true, "pi.local:2947"},
        {"gpsd:10.0.0.2:3000", true, "10.0.0.2:3000"}, {"gpsd:[::1]:2947", true, "::1:2947"},
        {"gpsd:[::1]", true, "::1:2947"}, {"gpsd:", false, ""}, {"gpsd:host:", false, ""},
        {"gpsd:host:29x", false, ""}, {"gpsdx", false, ""}, {"/dev/gpsd0", false, ""},
    };
    for (const auto& c : gpsd) {
        // Cleared for each case, because a refused endpoint is expected to leave the target empty.
        target.clear();
        EXPECT_EQ(GpsdEndpoint(c.ep, &target), c.ok) << c.ep;
        EXPECT_EQ(target, c.target) << c.ep;
    }
}
