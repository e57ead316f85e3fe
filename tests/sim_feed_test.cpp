// The feed server of the simulated net as a state machine, driven by hand:
// the greeting, the login checked, the radius filter, messages to the
// logged-in call, the client's lines on the air or refused, keepalives, the
// passcode hidden from its log; and the positions the filter finds.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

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

namespace {

// Both ends of a gateway: the field station on the radio, the headquarters
// and others on the feed.
const char* const kGateNet =
    "at 0.2 N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start and finish\n"
    "side feed\n"
    "at 0.3 W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Headquarters\n"
    "at 0.4 W3EOC>XNET:>written without the server's part\n"
    "at 0.5 K3FAR>XNET,WIDE2-1,qAR,K3OGW:!4500.00N/07000.00W-far, heard by another gateway\n"
    "at 0.6 W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\n"
    "at 0.65 W6FAR>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :From a station placed nowhere{16\n"
    "at 0.7 W3EOC>XNET,TCPIP*,qAC,KVORSIM::{mycall9}:Gateway check{14\n"
    "at 0.8 raw # a line of the server's own\n"
    "every 5 from 5 times 3 until-ack W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Repeated{15\n";

}  // namespace

// Beside a radio the server plays the feed's side alone, its lines as
// written (with the server's part where a line has none); served alone it
// plays the radio's side too, as its own gateway heard it.
TEST_F(SimFeed, ItServesTheFeedsSideOfAGatewaysScenario) {
    struct Case {
        bool besideARadio;
        const char* lines;
    } cases[] = {
        {true,
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Headquarters\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM:>written without the server's part\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM::N0GATE   :Gateway check{14\r\n"
         "# a line of the server's own\r\n"},
        {false,
         "N3FLD>XNET,WIDE1-1,qAR,KVORSIM:=3858.90N/07629.60W-Start and finish\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo Headquarters\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM:>written without the server's part\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :Meet at the field{12\r\n"
         "W3EOC>XNET,TCPIP*,qAC,KVORSIM::N0GATE   :Gateway check{14\r\n"
         "# a line of the server's own\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.besideARadio);
        Make(kGateNet);
        server->tnc.playsRadio = !c.besideARadio;
        server->TakeOutput();
        Send("user N0GATE pass 12345 vers kvor 2.12 filter r/39.00/-76.50/50\r\n");
        // The far station is filtered out, and the message of one placed
        // nowhere to N3FLD, whose packets the client has not passed on.
        EXPECT_EQ(Run(1), c.lines);
        EXPECT_EQ(server->served, c.besideARadio ? 5 : 6);
    }
}

// The client as a gateway: the packets it passes on from its radio are
// taken when its call follows their q construct, and then messages to
// their senders pass the filter; the scenario's stations on the feed
// answer its messages there, and an acknowledgement it passes on ends the
// message it answers.  What it may not send is refused and kept apart.
TEST_F(SimFeed, ItTakesWhatAGatewayPassesOnAndAnswersIt) {
    Make(kGateNet);
    server->tnc.playsRadio = false;
    server->TakeOutput();
    Send("user N0GATE pass 12345 vers kvor 2.12 filter r/39.00/-76.50/50\r\n");
    Run(0.6);
    Send("N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-Start and finish\r\n");
    EXPECT_EQ(Run(0.1).rfind("W6FAR>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :From a station placed nowhere{16\r\n", 0), 0u);
    EXPECT_NE(Run(5).find(":N3FLD    :Repeated{15"), std::string::npos);

    // Its messages, its own and those of its radio, are answered on the feed.
    Send("N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :Aid station open{3\r\n"
         "N0GATE>KVOR,TCPIP*::W3EOC    :From the gateway{4\r\n");
    std::string acks = Run(7);
    EXPECT_NE(acks.find("W3EOC>XNET,TCPIP*,qAC,KVORSIM::N3FLD    :ack3\r\n"), std::string::npos) << acks;
    EXPECT_NE(acks.find("W3EOC>KVOR,TCPIP*,qAC,KVORSIM::N0GATE   :ack4\r\n"), std::string::npos) << acks;
    // N3FLD's acknowledgement, passed on, ends the repeated message.
    Send("N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack15\r\n");
    EXPECT_EQ(Run(20).find("Repeated"), std::string::npos);
    EXPECT_EQ(server->own, 1);
    EXPECT_EQ(server->gated, 3);

    // Not its call after the q construct, nor its own packet, no packet.
    server->said.clear();
    for (const char* bad : {"N3FLD>XNET,WIDE1-1,qAR,K3OTHER:=3858.90N/07629.60W-", "N3FLD>XNET,WIDE1-1:no q construct",
                            "not a packet"})
        Send(std::string(bad) + "\r\n");
    EXPECT_EQ(server->refused, 3);
    EXPECT_EQ(server->refusals, (std::vector<std::string>{"N3FLD>XNET,WIDE1-1,qAR,K3OTHER:=3858.90N/07629.60W-",
                                                        "N3FLD>XNET,WIDE1-1:no q construct", "not a packet"}));
    EXPECT_EQ(server->said.size(), 3u) << "every line of the client is said";

    // A listener passes nothing on.
    Make(kGateNet);
    server->TakeOutput();
    Send("user N0GATE pass -1 vers kvor 2.12\r\n");
    Send("N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-\r\n");
    EXPECT_EQ(server->gated, 0);
    EXPECT_EQ(server->refused, 1);
}

// A message in today's form reaches the logged-in call without a radius
// filter, as one in the 1990s form does.
TEST_F(SimFeed, MessagesToTheClientPassInEitherForm) {
    Make("at 0.2 K3MSG>KVOR::N0TEST   :today's form{1\n"
         "at 0.3 K3MSG>KVOR:N0TEST   :the 1990s form{2\n"
         "at 0.4 K3MSG>KVOR::N9XYZ    :to another{3\n");
    server->TakeOutput();
    Send("user N0TEST pass -1 vers kvor 2.12\r\n");
    EXPECT_EQ(Run(1),
              "K3MSG>KVOR,qAR,KVORSIM::N0TEST   :today's form{1\r\n"
              "K3MSG>KVOR,qAR,KVORSIM:N0TEST   :the 1990s form{2\r\n");
}

// The load of the feed: its rate, from within the client's radius, so the
// filter passes it all: positions, status reports and messages among the
// senders, from the internet and from other gateways.
TEST_F(SimFeed, TheLoadComesAtItsRateFromWithinTheRadius) {
    Make("");
    server->tnc.playsRadio = false;
    server->tnc.load.rate = 100;
    server->TakeOutput();
    std::string out = Send("user N0TEST pass -1 vers kvor 2.12 filter r/47.60/-122.30/30\r\n");
    out += Run(20);
    size_t lines = 0, messages = 0, status = 0, otherGate = 0;
    std::set<std::string> senders;
    for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::string l = out.substr(at, end - at);
        if (l[0] == '#') continue;
        lines++;
        TncPacket p;
        ASSERT_TRUE(FeedParseLine(l, p)) << l;
        senders.insert(p.source);
        messages += p.info[0] == ':';
        status += p.info[0] == '>';
        otherGate += SimFeedGate(l) == "K3OGW";
        double lat, lon;
        if (p.info[0] == '=') {
            ASSERT_TRUE(SimFindPosition(p.info, lat, lon)) << l;
            EXPECT_LT(std::fabs(lat - 47.6), 30 / 111.0) << l;
        }
    }
    EXPECT_NEAR(double(lines), 2000, 1);
    EXPECT_EQ(double(server->served), double(lines));
    EXPECT_EQ(senders.size(), 1000u);
    EXPECT_GT(messages, 50u);
    EXPECT_GT(status, 100u);
    EXPECT_NEAR(double(otherGate), 500, 5);
}
