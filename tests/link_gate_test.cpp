// The gateway between the radio and the internet feed: the rules of each
// way as tables of lines and the exact bytes that go out (or none), and
// the station wired to them (its TNC on COM1, its feed on COM3).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/trace.h"
#include "link/gate.h"
#include "link/tnc.h"
#include "tests/link_fixture.h"

namespace {

// Starts with the gateway on and the login verified, so a refusal in a test comes from the rule
// under test and not from NotVerified. The rest stays at its defaults: no station heard, no packet
// remembered as gated.
GateState Verified() {
    GateState g;
    g.on = true;
    g.login = GateState::Login::Verified;
    return g;
}

}  // namespace

// ---- Radio to feed ------------------------------------------------------------

TEST(GateRadioToFeed, EachRuleWithTheBytesThatGo) {
    // A packet that goes keeps its header as heard and gains ",qAR,N0GATE" just before the colon;
    // the information after the colon is copied unchanged. The LocalPath rows look at the packet's
    // own path, while the FromInternet rows look at the path inside a third-party packet, after
    // the "}". That is why "W1DIG*" inside still goes and "TCPIP" or "TCPXX*" inside does not.
    struct {
        const char* name;
        const char* heard;
        const char* out;   // "" when nothing goes
        GateDrop drop;
    } cases[] = {
        {"heard directly", "N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start",
         "N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-Start", GateDrop::None},
        {"heard through a digipeater, its * kept", "N3RST>XNET,W3DIG*,WIDE2-1:>Rest stop 2",
         "N3RST>XNET,W3DIG*,WIDE2-1,qAR,N0GATE:>Rest stop 2", GateDrop::None},
        {"no path", "N3ABC>XNET:>plain", "N3ABC>XNET,qAR,N0GATE:>plain", GateDrop::None},
        {"information byte for byte", "N3TRK>T2SP0W,WIDE1-1:`\x1c\x7f l\x1d>/]\"4(}",
         "N3TRK>T2SP0W,WIDE1-1,qAR,N0GATE:`\x1c\x7f l\x1d>/]\"4(}", GateDrop::None},
        {"a radio third-party packet", "W3GATE>XNET,WIDE1-1:}K1NET>XNET,W1DIG*:>from another radio",
         "W3GATE>XNET,WIDE1-1,qAR,N0GATE:}K1NET>XNET,W1DIG*:>from another radio", GateDrop::None},
        {"NOGATE", "N3NET>XNET,NOGATE:>Net control", "", GateDrop::LocalPath},
        {"RFONLY", "N3LOC>XNET,RFONLY,WIDE1-1:>local", "", GateDrop::LocalPath},
        {"TCPIP", "N3OLD>XNET,TCPIP*:>from the internet", "", GateDrop::LocalPath},
        {"TCPXX", "N3OLD>XNET,TCPXX*:>from the internet", "", GateDrop::LocalPath},
        {"third-party from the internet", "W3GATE>XNET,WIDE1-1:}K1NET>XNET,TCPIP,W3GATE*:=3859.20N/07627.60W-x", "",
         GateDrop::FromInternet},
        {"third-party through TCPXX", "W3GATE>XNET:}K1NET>XNET,TCPXX*,W3GATE*::N3FLD    :hi", "",
         GateDrop::FromInternet},
        {"query", "N3FLD>XNET,WIDE1-1:?KVOR?", "", GateDrop::Query},
        {"query of today", "N3FLD>XNET:?XNET?", "", GateDrop::Query},
        {"own packet heard back", "N0GATE>KVOR,W3DIG*,WIDE2-1:>own status", "", GateDrop::Own},
        {"own third-party heard back", "N0GATE>KVOR,W3DIG*:}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet", "",
         GateDrop::Own},
        {"source too long", "N3LONGCALL>XNET:call sign too long", "", GateDrop::BadHeader},
        {"no colon", "N3X>XNET", "", GateDrop::BadHeader},
        {"lower-case source", "n3abc>XNET:>x", "", GateDrop::BadHeader},
        {"SSID 16", "N3ABC-16>XNET:>x", "", GateDrop::BadHeader},
        {"blank in the path", "N3ABC>XNET,WIDE 1:>x", "", GateDrop::BadHeader},
        {"nine digipeaters", "N3ABC>XNET,A,B,C,D,E,F,G,H,I:>x", "", GateDrop::BadHeader},
        {"a line feed in the information", "N3ABC>XNET:>one\ntwo", "", GateDrop::LineEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, since several rows share a source and the duplicate rule
        // would otherwise let one row affect another.
        GateState g = Verified();
        // Filled beforehand so that the rows with no output prove GateFromRadio empties the string
        // on a refusal. A caller that reuses its string then can't send the previous packet again.
        std::string out = "stale";
        const GateDrop d = GateFromRadio(g, c.heard, "N0GATE", 100, out);
        EXPECT_EQ(d, c.drop) << GateDropName(d);
        EXPECT_EQ(out, c.out);
    }
}

TEST(GateRadioToFeed, TheSamePacketOnceIn30Seconds) {
    // Source, destination and information make it the same, whatever path
    // it came by; 30 seconds from its first gating, not its last copy.
    struct { double second; const char* heard; bool gated; } steps[] = {
        {0, "N3RST>XNET,W3DIG*,WIDE2-1:>14 riders through", true},
        {1, "N3RST>XNET,W3DIG,W3HIL*:>14 riders through", false},
        {29, "N3RST>XNET,W3DIG*,WIDE2-1:>14 riders through", false},
        {29, "N3RST>XNET,W3DIG*:>15 riders through", true},
        {31, "N3RST>XNET,W3DIG*,WIDE2-1:>14 riders through", true},
        {40, "N3RST>APX200,W3DIG*:>14 riders through", true},
        {60, "N3RST>XNET,W3DIG*,WIDE2-1:>14 riders through", false},
        {62, "N3RST>XNET,W3DIG*,WIDE2-1:>14 riders through", true},
    };
    // One state for all the steps, because the memory of gated packets is what is tested. The
    // copies at 1 and 29 are refused against the gating at 0 and don't extend it, so 31 goes and
    // opens a new window. 60 is 29 seconds into that window and refused; 62 is 31 seconds in and
    // goes. At 29 a changed text, and at 40 a changed destination, make a different packet.
    GateState g = Verified();
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.second) + " " + s.heard);
        std::string out;
        const GateDrop d = GateFromRadio(g, s.heard, "N0GATE", 1000 + s.second, out);
        EXPECT_EQ(d, s.gated ? GateDrop::None : GateDrop::Duplicate);
        // A duplicate must leave the output empty as well as give its reason.
        EXPECT_EQ(out.empty(), !s.gated);
    }
}

TEST(GateRadioToFeed, NothingUntilTheLoginIsVerified) {
    // The gateway is on in both rounds, so the login alone causes the refusals, for heard packets
    // and for the station's own alike.
    for (auto login : {GateState::Login::Away, GateState::Login::Unverified}) {
        GateState g;
        g.on = true;
        g.login = login;
        std::string out;
        EXPECT_EQ(GateFromRadio(g, "N3FLD>XNET,WIDE1-1:>hello", "N0GATE", 10, out), GateDrop::NotVerified);
        EXPECT_EQ(out, "");
        EXPECT_EQ(GateOwn(g, ">own status", "N0GATE", out), GateDrop::NotVerified);
        EXPECT_EQ(out, "");
        // Not sent is not gated: once verified, the packet goes.
        g.login = GateState::Login::Verified;
        // One second after the refused try, well inside the 30 seconds. If the refusal had been
        // remembered as a gating, this would come back as Duplicate.
        EXPECT_EQ(GateFromRadio(g, "N3FLD>XNET,WIDE1-1:>hello", "N0GATE", 11, out), GateDrop::None);
    }
    GateState g = Verified();
    std::string out;
    // The station's own text has no header yet, so GateOwn builds one: own call, the destination
    // KVOR and TCPIP*. Nothing is added in the qAR form used for packets heard by radio.
    EXPECT_EQ(GateOwn(g, "!3858.50N/07629.00W-Gateway", "N0GATE", out), GateDrop::None);
    EXPECT_EQ(out, "N0GATE>KVOR,TCPIP*:!3858.50N/07629.00W-Gateway");
}

// ---- Feed to radio ------------------------------------------------------------

namespace {

// A gateway that heard N3FLD directly at t = 1000 and N3RST only through a
// digipeater.
GateState HeardField() {
    GateState g = Verified();
    std::string out;
    // WIDE1-1 carries no "*", so no digipeater has repeated the packet and it counts as heard
    // directly. In the next packet W3DIG* shows a repeat, so N3RST must not become a station that
    // messages may go to.
    GateFromRadio(g, "N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start", "N0GATE", 1000, out);
    GateFromRadio(g, "N3RST>XNET,W3DIG*,WIDE2-1:>Rest stop 2", "N0GATE", 1000, out);
    return g;
}

// Returns the lines to be transmitted by radio, in order, and puts the reason in d, overwriting
// the one before. The state is the caller's, so successive calls build up stations, positions and
// the rate count. The defaults, 10 a minute and transmitting, keep those two rules out of the way
// of the other tests.
std::vector<std::string> FromFeed(GateState& g, const std::string& line, double now, GateDrop& d, int rate = 10,
                                  bool transmitting = true) {
    std::vector<std::string> out;
    d = GateFromFeed(g, line, "N0GATE", now, rate, transmitting, out);
    return out;
}

}  // namespace

TEST(GateFeedToRadio, MessagesOnlyToStationsHeardDirectly) {
    using V = std::vector<std::string>;
    // What goes out is wrapped as a third-party packet: "}", the source and destination, then
    // TCPIP and N0GATE* in place of the path the feed gave. The addressee is padded with blanks to
    // nine characters before the second colon. A message to the gateway itself gives None with no
    // output: it is not refused, but there is nothing to transmit.
    struct {
        const char* name;
        const char* line;
        V out;
        GateDrop drop;
    } cases[] = {
        {"a message to a station heard directly", "W3EOC>XNET::N3FLD    :Meet at the field{12",
         V{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet at the field{12"}, GateDrop::None},
        {"an acknowledgement", "W3EOC>XNET::N3FLD    :ack7", V{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :ack7"},
         GateDrop::None},
        {"a rejection", "W3EOC>XNET::N3FLD    :rej7", V{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :rej7"},
         GateDrop::None},
        {"to a station heard only through a digipeater", "W3EOC>XNET::N3RST    :How many?{13", V{},
         GateDrop::NotHeard},
        {"to a station never heard", "K3WEB>XNET::K3FAR    :See you{4", V{}, GateDrop::NotHeard},
        {"to the gateway itself", "W3EOC>XNET::N0GATE   :Gateway check{14", V{}, GateDrop::None},
        {"a position", "W3EOC>XNET:=3858.35N/07630.20Wo HQ", V{}, GateDrop::NotMessage},
        {"a status", "W3EOC>XNET:>Ride net on 147.090", V{}, GateDrop::NotMessage},
        {"a query", "W3EOC>XNET:?XNET?", V{}, GateDrop::NotMessage},
        {"a third-party packet", "K3WEB>XNET:}N3FLD>XNET,TCPIP,K3WEB*::N3FLD    :x", V{}, GateDrop::NotMessage},
        {"a message in the old form", "W3EOC>XNET:N3FLD    :old form", V{}, GateDrop::NotMessage},
        {"too long for one packet",
         "W3EOC>XNET::N3FLD    :01234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890",
         V{}, GateDrop::TooLong},
        {"another gateway's radio heard it", "W3EOC>XNET,WIDE1-1::N3FLD    :x",
         V{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :x"}, GateDrop::None},
        {"from the internet", "W3EOC>XNET,TCPIP*::N3FLD    :x", V{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :x"},
         GateDrop::None},
        {"a blank in the source", "W3 EOC>XNET::N3FLD    :x", V{}, GateDrop::BadHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so no row uses up the rate or changes what is known of N3FLD
        // for the next. The message comes at 1100, 100 seconds after N3FLD was heard and far
        // inside the half hour.
        GateState g = HeardField();
        GateDrop d;
        EXPECT_EQ(FromFeed(g, c.line, 1100, d), c.out);
        EXPECT_EQ(d, c.drop) << GateDropName(d);
    }
}

TEST(GateFeedToRadio, ThirtyMinutesHeardDirectlyAndNotOnTheFeedSince) {
    const std::string msg = "W3EOC>XNET::N3FLD    :Meet at the field{12";
    // The limit is inclusive: heard at 1000, a station is still reachable at 2800 and no longer at
    // 2801. Being seen on the feed ends it sooner only if the path shows the internet, as TCPIP*
    // does; WIDE1-1 shows that another gateway heard it by radio.
    struct { const char* name; double at; const char* feedFirst; GateDrop drop; } cases[] = {
        {"29 min 59 s after", 1000 + 1799, nullptr, GateDrop::None},
        {"30 min after", 1000 + 1800, nullptr, GateDrop::None},
        {"30 min 1 s after", 1000 + 1801, nullptr, GateDrop::NotHeard},
        {"heard from the internet since", 1100, "N3FLD>XNET,TCPIP*:>on the phone now", GateDrop::HeardOnFeed},
        {"heard by another gateway's radio since", 1100, "N3FLD>XNET,WIDE1-1:>still on the radio", GateDrop::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GateState g = HeardField();
        GateDrop d;
        // Ten seconds before the message, at 1090, so it is later than the direct hearing at 1000.
        // Its own result in d is overwritten by the next call.
        if (c.feedFirst) FromFeed(g, c.feedFirst, c.at - 10, d);
        const auto out = FromFeed(g, msg, c.at, d);
        EXPECT_EQ(d, c.drop) << GateDropName(d);
        // Exactly one line, as no position of W3EOC has come from the feed to follow the message.
        EXPECT_EQ(out.size(), c.drop == GateDrop::None ? 1u : 0u);
    }
    // Heard directly again after the feed: the radio is where it is.
    GateState g = HeardField();
    GateDrop d;
    FromFeed(g, "N3FLD>XNET,TCPIP*:>on the phone", 1050, d);
    std::string out;
    // The later of the two hearings decides: radio at 1060 against feed at 1050. Without this
    // packet the message below would be refused as HeardOnFeed.
    GateFromRadio(g, "N3FLD>XNET:>back on the radio", "N0GATE", 1060, out);
    EXPECT_EQ(FromFeed(g, msg, 1070, d).size(), 1u);
}

TEST(GateFeedToRadio, TheSendersPositionFollowsOnce) {
    GateState g = HeardField();
    GateDrop d;
    // Not transmitted by itself, since a position is no message, but remembered under its sender
    // for the first message that does go.
    FromFeed(g, "W3EOC>XNET:=3858.35N/07630.20Wo HQ", 1010, d);
    // The message goes first and the position after it, each in its own third-party packet.
    EXPECT_EQ(FromFeed(g, "W3EOC>XNET::N3FLD    :Meet at the field{12", 1100, d),
              (std::vector<std::string>{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet at the field{12",
                                        "}W3EOC>XNET,TCPIP,N0GATE*:=3858.35N/07630.20Wo HQ"}));
    // The next message within half an hour goes without it.
    EXPECT_EQ(FromFeed(g, "W3EOC>XNET::N3FLD    :Second{13", 1200, d),
              (std::vector<std::string>{"}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Second{13"}));
    // Counts the positions sent, so two messages still make one.
    EXPECT_EQ(g.positionsToRadio, 1);
}

// The limit is a sliding minute, not a count that starts afresh on the clock's minute. No position
// of the sender is known, so each message that goes is one line and the sizes can be added up.
TEST(GateFeedToRadio, AtMostTheRateAMinuteTheRestCounted) {
    GateState g = HeardField();
    GateDrop d;
    int sent = 0, dropped = 0;
    for (int i = 0; i < 5; i++) {
        const auto out = FromFeed(g, "W3EOC>XNET::N3FLD    :line " + std::to_string(i), 1100 + i, d, 3);
        sent += int(out.size());
        dropped += d == GateDrop::Rate;
    }
    EXPECT_EQ(sent, 3);
    EXPECT_EQ(dropped, 2);
    // A minute after the first, room for one again.
    EXPECT_EQ(FromFeed(g, "W3EOC>XNET::N3FLD    :line 5", 1159, d, 3).size(), 0u);
    // At 1159 the sendings of 1100, 1101 and 1102 all still count. At 1160 the first is a full
    // minute old and leaves the count, which makes room for one.
    EXPECT_EQ(FromFeed(g, "W3EOC>XNET::N3FLD    :line 5", 1160, d, 3).size(), 1u);
}

TEST(GateFeedToRadio, NothingWhileUnverifiedOrNotTransmitting) {
    GateState g = HeardField();
    GateDrop d;
    // The login is verified here and the station is one heard directly, so only the transmitting
    // flag can stop the message.
    EXPECT_TRUE(FromFeed(g, "W3EOC>XNET::N3FLD    :x", 1100, d, 10, false).empty());
    EXPECT_EQ(d, GateDrop::NoTransmit);
    g.login = GateState::Login::Unverified;
    // Transmitting is back to its default of true, which leaves the login as the reason.
    EXPECT_TRUE(FromFeed(g, "W3EOC>XNET::N3FLD    :x", 1100, d).empty());
    EXPECT_EQ(d, GateDrop::NotVerified);
}

TEST(GateFeedToRadio, AMessageGatedToTheRadioIsNotGatedBackWhenDigipeated) {
    GateState g = HeardField();
    GateDrop d;
    const auto out = FromFeed(g, "W3EOC>XNET::N3FLD    :Meet at the field{12", 1100, d);
    ASSERT_EQ(out.size(), 1u);
    // The station's own packet, as the digipeater repeats it.
    std::string back;
    // The outer source is the gateway's own call, and that is reported as Own although the packet
    // inside also shows TCPIP. The order of the two rules settles which count goes up.
    EXPECT_EQ(GateFromRadio(g, "N0GATE>KVOR,W3DIG*,WIDE2-1:" + out[0], "N0GATE", 1102, back), GateDrop::Own);
    EXPECT_EQ(back, "");
    // Another gateway's copy of it: it came from the internet.
    EXPECT_EQ(GateFromRadio(g, "W3GATE>KVOR,WIDE1-1:" + out[0], "N0GATE", 1103, back), GateDrop::FromInternet);
    EXPECT_EQ(back, "");
}

// The input is the second of the day, which falls back to 0 at midnight; GateClock carries on
// upward so that differences such as 30 seconds or 30 minutes stay right. From 86390 to 5 is a new
// day and adds 86400. From 5 to 4.5 is a small step back and must not add a second day.
TEST(GateClockTest, GoesOnThroughMidnight) {
    GateState g;
    EXPECT_DOUBLE_EQ(GateClock(g, 86390), 86390);
    EXPECT_DOUBLE_EQ(GateClock(g, 5), 86400 + 5);
    EXPECT_DOUBLE_EQ(GateClock(g, 4.5f), 86400 + 4.5);
}

TEST(GatePrune, KeepsWhatTheRulesNeed) {
    GateState g = HeardField();
    GateDrop d;
    FromFeed(g, "W3EOC>XNET:=3858.35N/07630.20Wo HQ", 1010, d);
    // At 2800 the hearing of 1000 is exactly 1800 seconds old and still allows a message, so it
    // must be kept. The position of 1010 is 1790 seconds old.
    GatePrune(g, 1000 + 1800);
    EXPECT_EQ(g.heardDirect.count("N3FLD"), 1u);
    EXPECT_EQ(g.feedPosition.count("W3EOC"), 1u);
    // At 2811 the hearing is 1811 and the position 1801 seconds old, both past the half hour. The
    // packets gated at 1000 are long past their 30 seconds too, so their table must be empty.
    GatePrune(g, 1010 + 1801);
    EXPECT_EQ(g.heardDirect.count("N3FLD"), 0u);
    EXPECT_EQ(g.feedPosition.count("W3EOC"), 0u);
    EXPECT_TRUE(g.gatedToFeed.empty());
}

// ---- The station wired to them ---------------------------------------------------

namespace {

// Runs the whole station with a test endpoint on COM3 as the feed. Tests put lines in by Hear for
// the radio and FromFeedLink for the feed, then read what left each side with Sent and ToFeed.
class GateStation : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        SetComEndpoint(3, "test");
        S.Gate.on = true;
        OpenCom(3, "COM3:9600,N,8,1,CS0,DS0,CD0", 65536);
        S.OwnCall = "N0GATE";
        // The same call padded with blanks to nine characters, the width of an addressee in a
        // message; keep the two in step.
        S.OwnCall9 = "N0GATE   ";
        S.PositList[0] = "N0GATE    221200 @221200/3900.00N/07700.00W-Home";
        S.BeaconsOnly = false;
        // Noon, so the seconds the tests add don't run into midnight.
        ToSecond(12 * 3600);
    }
    void TearDown() override {
        // The feed's port is closed before the base class takes down its part, the reverse of
        // SetUp.
        SerialClose(3);
        LinkTest::TearDown();
    }
    // A line of the feed's link arrives and the receive loop takes it.
    void FromFeedLink(const std::string& line) {
        TestPlatform::Feed(3, line + "\r");
        ReceiveFeedLines();
    }
    // Everything sent to the feed since the last SerialClearSent(3); reading does not clear it, so
    // expectations add up within a test.
    static std::string ToFeed() { return SerialSent(3); }
};

}  // namespace

TEST_F(GateStation, RadioPacketsGoToTheFeedOnceVerified) {
    Hear("N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start");
    EXPECT_EQ(ToFeed(), "");
    // The counts are indexed by the reason, cast to size_t.
    EXPECT_EQ(S.Gate.dropped[size_t(GateDrop::NotVerified)], 1);
    // The station read it all the same, without its path.
    EXPECT_GT(LatestOf("N3FLD"), 0);
    // A line of the link itself, not a packet: it sets the login state and the cell shown on the
    // controls line.
    FromFeedLink("#GATE VERIFIED");
    EXPECT_EQ(S.GateCell, "|GATE  ");
    ToSecond(12 * 3600 + 40);
    Hear("N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start");
    Hear("N3RST>XNET,W3DIG*,WIDE2-1:>Rest stop 2");
    Hear("N3NET>XNET,NOGATE:>Net control");
    Hear("N0GATE>KVOR,W3DIG*,WIDE2-1:>own");
    // Of the four packets just heard two go, each ended by a carriage return; NOGATE and the
    // station's own call hold back the others.
    EXPECT_EQ(ToFeed(), "N3FLD>XNET,WIDE1-1,qAR,N0GATE:=3858.90N/07629.60W-Start\r"
                        "N3RST>XNET,W3DIG*,WIDE2-1,qAR,N0GATE:>Rest stop 2\r");
    EXPECT_GT(LatestOf("N3RST"), 0);
    EXPECT_EQ(S.Gate.toFeed, 2);
    EXPECT_EQ(S.Gate.dropped[size_t(GateDrop::LocalPath)], 1);
    EXPECT_EQ(S.Gate.dropped[size_t(GateDrop::Own)], 1);
    // Unverified again: nothing, and the controls line says so.
    FromFeedLink("#GATE UNVERIFIED");
    EXPECT_EQ(S.GateCell, "|LISTEN");
    // Emptied so that the check below sees only what comes after the login was lost.
    SerialClearSent(3);
    Hear("N3FLD>XNET,WIDE1-1:>again");
    EXPECT_EQ(ToFeed(), "");
}

TEST_F(GateStation, OwnTransmissionsGoOnceEach) {
    FromFeedLink("#GATE VERIFIED");
    // Sending by the TNC also passes a copy to the feed. The digipeater's repeat, heard below,
    // must not make a second one.
    TncConverse(">Gateway on the air");
    EXPECT_EQ(ToFeed(), "N0GATE>KVOR,TCPIP*:>Gateway on the air\r");
    Hear("N0GATE>KVOR,W3DIG*,WIDE2-1:>Gateway on the air");
    EXPECT_EQ(ToFeed(), "N0GATE>KVOR,TCPIP*:>Gateway on the air\r");
    EXPECT_EQ(S.Gate.ownToFeed, 1);
}

TEST_F(GateStation, AFeedMessageGoesOutAsAThirdPartyPacketAndTheAckComesBack) {
    FromFeedLink("#GATE VERIFIED");
    // Needed before the message: it makes N3FLD a station heard directly. What it caused to be
    // sent is then cleared on both ports.
    Hear("N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start");
    ClearSent();
    SerialClearSent(3);
    // The position has to arrive before the message, or there would be none to follow it.
    FromFeedLink("W3EOC>XNET,TCPIP*:=3858.35N/07630.20Wo Ride headquarters");
    FromFeedLink("W3EOC>XNET,TCPIP*::N3FLD    :Meet at the field{12");
    EXPECT_EQ(Sent(), "}W3EOC>XNET,TCPIP,N0GATE*::N3FLD    :Meet at the field{12\r"
                      "}W3EOC>XNET,TCPIP,N0GATE*:=3858.35N/07630.20Wo Ride headquarters\r");
    // Nothing of it went to the feed as the station's own.
    EXPECT_EQ(ToFeed(), "");
    // The feed's stations are in the tables, marked as the feed's.
    EXPECT_GT(LatestOf("W3EOC"), 0);
    // The last line shown carries "~" as its kind, the mark for something that came by the feed
    // and not by radio.
    EXPECT_EQ(S.Line.kind.back(), '~');
    // The way back: the acknowledgement is an ordinary packet heard by radio, so it goes to the
    // feed with its path and the qAR ending.
    Hear("N3FLD>XNET,WIDE1-1::W3EOC    :ack12");
    EXPECT_EQ(ToFeed(), "N3FLD>XNET,WIDE1-1,qAR,N0GATE::W3EOC    :ack12\r");
    // A message to a station heard only on the feed goes nowhere.
    ClearSent();
    // Being in the station's tables is not enough. K3WEB is known from the feed alone, so the
    // message is counted as NotHeard, in the counts kept apart for this way.
    FromFeedLink("K3WEB>XNET:=3859.80N/07631.10W-Home");
    FromFeedLink("W3EOC>XNET::K3WEB    :hello");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(S.Gate.droppedFromFeed[size_t(GateDrop::NotHeard)], 1);
}

TEST_F(GateStation, TheTncShowsThePathAndTheTraceTellsEachWay) {
    const std::string trace = dir + "/gate.trace";
    std::string why;
    ASSERT_TRUE(TraceOpen(trace, why)) << why;
    InitialiseTnc("WIDE1-1,WIDE2-1");
    // The gateway needs each packet's path, to pass it on and to tell a direct hearing from a
    // repeated one, so the TNC must be told to show it.
    EXPECT_NE(Sent().find("MRPT on\r"), std::string::npos);
    EXPECT_EQ(Sent().find("MRPT off"), std::string::npos);
    FromFeedLink("#GATE VERIFIED");
    Hear("N3FLD>XNET,WIDE1-1:=3858.90N/07629.60W-Start");
    FromFeedLink("W3EOC>XNET::N3FLD    :Meet{1");
    // Closed before the file is read back, so that all that was written is in it.
    TraceClose();
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    const std::string t = all.str();
    // Four marks are looked for: the packet heard (BCN:), its copy to the feed (G>FD), the message
    // from the feed (Msg~) and its sending by radio (G>RF).
    EXPECT_NE(t.find("\tBCN:\tN3FLD\t"), std::string::npos) << t;
    EXPECT_NE(t.find("\tG>FD\tN3FLD\t-1"), std::string::npos) << t;
    EXPECT_NE(t.find("\tMsg~\tW3EOC\t"), std::string::npos) << t;
    EXPECT_NE(t.find("\tG>RF\tW3EOC\t-1"), std::string::npos) << t;
}

TEST_F(GateStation, AStationWithoutAFeedIsAsBefore) {
    // Port 3 stays open from SetUp, so the empty output below is due to this switch and not to a
    // closed port. The TNC is then told to hide the paths.
    S.Gate.on = false;
    InitialiseTnc("WIDE1-1,WIDE2-1");
    EXPECT_NE(Sent().find("MRPT off\r"), std::string::npos);
    TncConverse(">status");
    Hear("N3FLD>XNET:>hello");
    EXPECT_EQ(ToFeed(), "");
    EXPECT_EQ(S.Gate.toFeed + S.Gate.ownToFeed, 0);
}

// GATERATE=: read, refused whole when it is no rate a minute, written only
// when it is not the default.
TEST_F(GateStation, TheRateIsANamedSettingWrittenOnlyWhenNotTheDefault) {
    // The 22 fixed lines of the file, which are read by position. The named setting comes after
    // them.
    const std::string file22 = "N0GATE    221200 @221200/4000.00N/07500.00W-\r\nCOM1:\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n"
                               " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n"
                               " 60 \r\n-1 \r\n 0 \r\n 0 \r\n";
    // A rate of -1 here stands for a refused line. The range is 1 to 60 with both ends allowed: 60
    // is read, 61 and 0 are not, nor is text or nothing at all.
    struct { const char* line; int rate; } cases[] = {
        {"GATERATE=5", 5}, {"GATERATE=60", 60}, {"GATERATE=1", 1},  {"GATERATE=0", -1},
        {"GATERATE=61", -1}, {"GATERATE=-3", -1}, {"GATERATE=x", -1}, {"GATERATE=", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new Station for each line, so neither the error nor the rate of the previous line can
        // pass for this one's result.
        S = Station{};
        WriteFile("CFIG212.KVO", file22 + c.line + "\r\n");
        ReadConfig();
        EXPECT_EQ(S.LastError, c.rate < 0 ? ErrBadFileNumber : 0);
        // A refused value leaves the default in place; 61 is not cut down to 60.
        EXPECT_EQ(S.GateRate, c.rate < 0 ? GateRateDefault : c.rate);
    }
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    for (int rate : {GateRateDefault, 4}) {
        S = Station{};
        S.PositList[0] = "N0GATE    221200 @221200/4000.00N/07500.00W-";
        S.TncComPort = "NONE";
        S.GateRate = rate;
        SaveConfig();
        const std::string text = ReadFile("CFIG212.KVO");
        EXPECT_EQ(text.find("GATERATE=4\r\n") != std::string::npos, rate == 4) << text;
        // The second search has no value in it, so it also catches a line written with the default
        // rate, which the first would miss.
        EXPECT_EQ(text.find("GATERATE=") != std::string::npos, rate == 4) << text;
    }
}
