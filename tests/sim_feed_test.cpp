// The feed server of the simulated net as a state machine, driven by hand:
// the greeting, the login checked, the radius filter, messages to the
// logged-in call, the client's lines on the air or refused, keepalives, the
// passcode hidden from its log; and the positions the filter finds.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim.h"

namespace {

// The server has no clock of its own here: it acts only when Send hands it bytes or Run ticks it,
// both at the time in now, and each drains what it wrote. A test calls Make first, because server
// is null until then.
struct SimFeed : ::testing::Test {
    std::unique_ptr<SimFeedServer> server;
    double now = 1e9;
    // A second Make replaces the server, so its refused count, log and login start afresh, while
    // now carries on. The ASSERT leaves only this function, not the test that called it.
    void Make(std::string_view scenario) {
        SimScenario sc;
        std::string err;
        ASSERT_TRUE(SimParseScenario(scenario, sc, err)) << err;
        server = std::make_unique<SimFeedServer>(sc);
        server->tnc.utcOffsetMinutes = 0;
    }
    std::string Send(std::string_view bytes) {
        server->Input(bytes, now);
        return server->TakeOutput();
    }
    // Steps of a tenth of a second let events come out in their scenario order, so Run(1) makes
    // ten ticks. The margin of 1e-6 absorbs the rounding of adding 0.1 to a number as large as
    // 1e9, which could otherwise add a tick.
    std::string Run(double seconds) {
        std::string out;
        for (double end = now + seconds; now < end - 1e-6;) {
            now += 0.1;
            server->Tick(now);
            out += server->TakeOutput();
        }
        return out;
    }
};

// Positions come at 0.3 and statuses at 0.5, so a status can be judged by where its sender was
// last heard. N3NEAR sits on the filter's centre, N3FAR is far outside 100 km, and N3NEW and K3MSG
// never give a position.
const char* const kNet =
    "at 0.3 N3NEAR>KVOR:!3900.00N/07630.00W-near\n"
    "at 0.3 N3FAR>KVOR:!4500.00N/07000.00W-far\n"
    "at 0.5 N3NEAR>BEACON:status of the near one\n"
    "at 0.5 N3FAR>BEACON:status of the far one\n"
    "at 0.5 N3NEW>BEACON:never placed\n"
    "at 0.6 K3MSG>KVOR:N0TEST   :to us{1\n"
    "at 0.6 K3MSG>KVOR:W1XYZ    :not to us{2\n"
    "at 0.7 W3GPS>BEACON:$GPGGA,120000,3901.000,N,07631.000,W,1,08,1.0,0.0,M,-34.0,M,,*00\n"
    "at 0.8 K3ANN>KVOR,RELAY*:@221200/3858.68N/07629.52W-via a digi\n";

}  // namespace

TEST_F(SimFeed, ItChecksTheLoginAndSendsWhatTheRadiusPasses) {
    Make(kNet);
    EXPECT_EQ(server->TakeOutput(), "# kvor-tncsim feed server\r\n");
    EXPECT_EQ(Send("user N0TEST pass 12345 vers kvor 2.12 filter r/39.00/-76.50/100\r\n"),
              "# logresp N0TEST verified, server KVORSIM\r\n");
    // Every event is due by 0.8, so one second covers the scenario. Both N3FAR lines, the unplaced
    // N3NEW and the message to W1XYZ are held back; K3MSG passes only because its message is
    // addressed to the logged-in call.
    EXPECT_EQ(Run(1),
              "N3NEAR>KVOR,qAR,KVORSIM:!3900.00N/07630.00W-near\r\n"
              "N3NEAR>BEACON,qAR,KVORSIM:status of the near one\r\n"
              "K3MSG>KVOR,qAR,KVORSIM:N0TEST   :to us{1\r\n"
              "W3GPS>BEACON,qAR,KVORSIM:$GPGGA,120000,3901.000,N,07631.000,W,1,08,1.0,0.0,M,-34.0,M,,*00\r\n"
              "K3ANN>KVOR,RELAY*,qAR,KVORSIM:@221200/3858.68N/07629.52W-via a digi\r\n");
    // Its lines go on the air; the log never shows the passcode.
    Send("N0TEST>KVOR,TCPIP*:?KVOR?\r\nN9XYZ>KVOR,TCPIP*:not its call\r\n");
    bool sent = false;
    // The line goes on the air without the TCPIP* it carried from the client.
    for (const SimAirEvent& e : server->air) sent = sent || (e.kind == "tx" && e.text == "N0TEST>KVOR:?KVOR?");
    EXPECT_TRUE(sent);
    EXPECT_EQ(server->refused, 1);
    ASSERT_FALSE(server->said.empty());
    EXPECT_EQ(server->said[0], "user N0TEST pass ***** vers kvor 2.12 filter r/39.00/-76.50/100");
    // A keepalive every 20 seconds.
    std::string later = Run(21);
    EXPECT_NE(later.find("# keepalive "), std::string::npos);
}

TEST_F(SimFeed, AListenerSendsNothingAndABadLoginEndsTheConnection) {
    Make(kNet);
    server->TakeOutput();
    EXPECT_EQ(Send("user N0TEST pass -1 vers kvor 2.12\r\n"), "# logresp N0TEST unverified, server KVORSIM\r\n");
    // Without a radius only the messages to the call pass.
    EXPECT_EQ(Run(1), "K3MSG>KVOR,qAR,KVORSIM:N0TEST   :to us{1\r\n");
    // Emptied so that the check below sees only what the client's line caused.
    server->air.clear();
    Send("N0TEST>KVOR,TCPIP*:?KVOR?\r\n");
    EXPECT_EQ(server->refused, 1);
    for (const SimAirEvent& e : server->air) EXPECT_NE(e.kind, "tx");

    // In turn: no login at all, a passcode that is not a number, a two-character call without a
    // vers part, and a call of eleven characters.
    for (const char* bad : {"hello\r\n", "user N0TEST pass secret vers kvor 2.12\r\n", "user N0 pass 1\r\n",
                            "user TOOLONGCALL pass 1 vers kvor 2.12\r\n"}) {
        SCOPED_TRACE(bad);
        Make(kNet);
        server->TakeOutput();
        EXPECT_EQ(Send(bad).rfind("# Login failed", 0), 0u);
        EXPECT_TRUE(server->closed);
        // The scenario still has events due in this second, but a closed server passes none on.
        EXPECT_EQ(Run(1), "");
    }
}

TEST(SimFindPosition, ThePositionsTheFilterFinds) {
    // Degrees and minutes become decimal degrees, south and west negative: 3858.68S is -(38 +
    // 58.68 / 60), about -38.978. The refused texts have a grid square only, a number without a
    // hemisphere, a latitude of 99 degrees, or no longitude.
    struct { const char* info; bool found; double lat, lon; } cases[] = {
        {"!3900.00N/07630.00W-", true, 39, -76.5},
        {"@221200/3858.68S/07629.52E-", true, -(38 + 58.68 / 60), 76 + 29.52 / 60},
        {"FIREWORKS*221200/3858.20N/07628.50W/barge", true, 38 + 58.2 / 60, -(76 + 28.5 / 60)},
        {"Hello all !3900.00N/07630.00W#digi", true, 39, -76.5},
        {"$GPGGA,120000,3901.000,N,07631.000,W,1,08", true, 39 + 1 / 60.0, -(76 + 31 / 60.0)},
        {"$GPRMC,120000,A,3857.583,N,07627.574,W,012.0", true, 38 + 57.583 / 60, -(76 + 27.574 / 60)},
        {"[FM19sc]grid", false, 0, 0},
        {"status text 1234.56 and more", false, 0, 0},
        {"!9900.00N/07630.00W-", false, 0, 0},
        {"!3900.00N/", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        double lat = 0, lon = 0;
        ASSERT_EQ(SimFindPosition(c.info, lat, lon), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(lat, c.lat, 1e-9);
        EXPECT_NEAR(lon, c.lon, 1e-9);
    }
}
