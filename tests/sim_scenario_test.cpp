// Scenarios of the simulated net: the reader (good lines and faults with
// their line numbers), the movers' positions and report texts, and the
// built-in Chesapeake Bay net played for two hours against the forms the
// station decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <regex>
#include <set>

#include "link/forms.h"
#include "sim/sim.h"

namespace {

// Seventeen hours UTC is noon at the -300 minute offset the tests set, so a packet sent in the
// first minute carries 221200 as local day and time and 221700 as UTC. timegm reads the fields as
// UTC, which keeps the expected texts independent of the time zone of the machine that runs the
// test.
double Noon() {   // 2026-12-22 17:00:00 UTC
    tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 17;
    return double(timegm(&t));
}

// Uses EXPECT_TRUE and not ASSERT_TRUE because gtest's ASSERT macros return without a value and so
// do not compile in a function that returns one. After a fault the caller still gets a scenario,
// and its own checks go on with whatever that holds; the failure shows the text and the parser's
// message.
SimScenario Parse(const std::string& text) {
    SimScenario sc;
    std::string err;
    EXPECT_TRUE(SimParseScenario(text, sc, err)) << text << ": " << err;
    return sc;
}

// Every packet a scenario puts on the air in the given time, as heard by a
// TNC that the station has initialised (MYCALL N0CALL).
std::vector<SimAirEvent> Play(const SimScenario& sc, double seconds, std::string* printed = nullptr) {
    SimTnc tnc(sc);
    // Minutes from UTC: five hours behind, so local time is noon when Noon() is the clock.
    tnc.utcOffsetMinutes = -300;
    double now = Noon();
    // The control character stands in a literal of its own: E is a hexadecimal digit, so
    // "\x03Echo" would be read as one longer escape. MYCALL sets the call that the {mycall} and
    // {mycall9} placeholders are later filled with, and conv comes last, after the commands.
    tnc.Input("\x03" "Echo off\rMRPT off\rAUTOLF off\rSCR 0\rUN KVOR via RELAY\rMYCALL N0CALL\rconv\r", now);
    std::string out = tnc.TakeOutput();
    // The clock moves in half seconds and stops short of the limit: for 1801 seconds the last tick
    // is at 1800.5. A caller must therefore ask for a little more than the time of the last packet
    // it expects.
    for (double t = 0; t < seconds; t += 0.5) {
        tnc.Tick(now + t);
        out += tnc.TakeOutput();
    }
    if (printed) *printed = out;
    return tnc.air;
}

}  // namespace

// Reads one scenario that uses nearly the whole grammar and checks the fields it leaves behind.
// The seed, answer and digi lines set up the net and make no entry, so the six entries are the two
// at lines, the two every lines and the two mobile lines, in the order written.
TEST(SimScenario, EntriesAreRead) {
    SimScenario sc = Parse(
        "# a comment, and a blank line\n"
        "\n"
        "seed 42\n"
        "answer 5 1m\n"
        "digi W3DIG RELAY wide delay 0.5\n"
        "at 1.5 N3ABC>BEACON:hello world\n"
        "every 10m from 30 jitter 5 times 3 wx W3WX>KVOR:@{time}/3900.00N/07630.00W_{rnd:000-359}/005\n"
        "every 1h quiet until-ack ack-from 3 K3A>KVOR:{mycall9}:hi{1\n"
        "at 0 raw cmd:N3ABC>BEACON:as it stands  \n"
        "mobile n3car-9 39.05N 76.55W 45 30 every 2m from 3 dest BEACON path RELAY,WIDE symbol = "
        "form zulu,gga range 12 alt 300 comment Going  north\n"
        "mobile K3OBJ 38.5 -76 0 0 object BUOY-1 no-ack\n");
    EXPECT_EQ(sc.seed, 42u);
    EXPECT_EQ(sc.answerMin, 5);
    // The 1m of the answer line, in seconds; a time without a unit, like the 5 before it, is in
    // seconds already.
    EXPECT_EQ(sc.answerMax, 60);
    ASSERT_EQ(sc.digis.size(), 1u);
    EXPECT_EQ(sc.digis[0].call, "W3DIG");
    // The aliases are put in capitals: the scenario writes "wide". The word delay ends their list
    // and is not taken for one more alias.
    EXPECT_EQ(sc.digis[0].aliases, (std::vector<std::string>{"RELAY", "WIDE"}));
    EXPECT_EQ(sc.digis[0].delay, 0.5);
    ASSERT_EQ(sc.entries.size(), 6u);

    const SimEntry& once = sc.entries[0];
    EXPECT_EQ(once.line, 6);
    EXPECT_EQ(once.at, 1.5);
    EXPECT_EQ(once.every, 0);
    EXPECT_EQ(once.source, "N3ABC");
    EXPECT_EQ(once.text, "N3ABC>BEACON:hello world");
    // A packet sent once does not make its sender a station that answers messages. The repeating
    // weather station below does answer, while the repeating entry with quiet and until-ack does
    // not.
    EXPECT_FALSE(once.answers);

    const SimEntry& wx = sc.entries[1];
    EXPECT_EQ(wx.every, 600);
    EXPECT_EQ(wx.at, 30);
    EXPECT_EQ(wx.jitter, 5);
    EXPECT_EQ(wx.times, 3);
    EXPECT_TRUE(wx.wx);
    EXPECT_TRUE(wx.answers);

    const SimEntry& msg = sc.entries[2];
    EXPECT_EQ(msg.every, 3600);
    EXPECT_TRUE(msg.untilAck);
    EXPECT_FALSE(msg.answers);
    // The placeholder is still in the text after reading: it is filled when the packet goes out,
    // since the station's call may be set later than the scenario is read.
    EXPECT_EQ(msg.text, "K3A>KVOR:{mycall9}:hi{1");
    EXPECT_EQ(msg.ackFrom, 3);
    EXPECT_FALSE(msg.noAck);

    const SimEntry& raw = sc.entries[3];
    EXPECT_TRUE(raw.raw);
    // A raw line keeps its "cmd:" in front, but the two blanks at its end are dropped.
    EXPECT_EQ(raw.text, "cmd:N3ABC>BEACON:as it stands");

    const SimEntry& car = sc.entries[4];
    EXPECT_TRUE(car.moving);
    EXPECT_EQ(car.source, "N3CAR-9");
    EXPECT_EQ(car.mover.lat, 39.05);
    // West is negative: 76.55W becomes -76.55. A plain signed number is accepted too, as the -76
    // of the buoy shows.
    EXPECT_EQ(car.mover.lon, -76.55);
    EXPECT_EQ(car.mover.course, 45);
    EXPECT_EQ(car.mover.speed, 30);
    EXPECT_EQ(car.every, 120);
    EXPECT_EQ(car.at, 3);
    EXPECT_EQ(car.dest, "BEACON");
    EXPECT_EQ(car.path, (std::vector<std::string>{"RELAY", "WIDE"}));
    EXPECT_EQ(car.mover.symbol, '=');
    EXPECT_EQ(car.mover.forms, (std::vector<SimForm>{SimForm::Zulu, SimForm::Gga}));
    EXPECT_EQ(car.mover.range, 12);
    EXPECT_EQ(car.mover.altitude, 300);
    // The comment option takes the rest of the line with its double blank intact, so it has to be
    // the last option.
    EXPECT_EQ(car.mover.comment, "Going  north");
    EXPECT_TRUE(car.answers);

    const SimEntry& buoy = sc.entries[5];
    EXPECT_EQ(buoy.mover.lon, -76);
    // Naming an object is enough to choose the object form. This mover leaves out the other
    // options, so the checks below also fix the defaults: destination KVOR, a report every 60
    // seconds, and an acknowledgement from the first copy on.
    EXPECT_EQ(buoy.mover.forms, std::vector<SimForm>{SimForm::Object});
    EXPECT_EQ(buoy.mover.object, "BUOY-1");
    EXPECT_EQ(buoy.dest, "KVOR");
    EXPECT_EQ(buoy.every, 60);
    EXPECT_TRUE(buoy.noAck);
    EXPECT_EQ(buoy.ackFrom, 1);
}

TEST(SimScenario, FaultsNameTheirLine) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"sometime 5 N3ABC>BEACON:x", "unknown entry sometime (at, every, mobile, digi, answer, mycall, seed or side)"},
        {"at soon N3ABC>BEACON:x", "at needs a time"},
        {"at -1 N3ABC>BEACON:x", "at needs a time"},
        {"at 5", "missing monitor line"},
        {"every 0 N3ABC>BEACON:x", "every needs a period of at least 0.1 seconds"},
        {"every 1e-300 N3ABC>BEACON:x", "every needs a period of at least 0.1 seconds"},
        {"mobile N3CAR 39N 76W 90 10 every 0.01", "bad period after every"},
        {"every 10 from later N3ABC>BEACON:x", "bad time after from"},
        {"every 10 times 0 N3ABC>BEACON:x", "bad count after times"},
        {"every 10 ack-from 0 N3ABC>BEACON:x", "bad count after ack-from"},
        {"every 10 ack-from 2.5 N3ABC>BEACON:x", "bad count after ack-from"},
        {"every 10 N3ABC>BEACON:@{clock}/x", "unknown placeholder {clock}"},
        {"every 10 N3ABC>BEACON:{rnd:9-1}", "bad {rnd:LOW-HIGH}"},
        {"every 10 N3ABC>BEACON:{rnd:0-1e30}", "bad {rnd:LOW-HIGH}"},
        {"every 10 N3ABC>BEACON:$GPGGA,1{cs}", "{cs} must follow the \"*\" of an NMEA sentence"},
        {"every 10 N3ABC>BEACON:a\\qb", "bad escape (write \\\\ or \\xHH)"},
        {"mobile N3CAR 91N 76W 0 10", "bad latitude"},
        {"mobile N3CAR 39N 76X 0 10", "bad longitude"},
        {"mobile N3CAR 39N 76W 400 10", "bad course (0 to 360 degrees)"},
        {"mobile N3CAR 39N 76W 90 fast", "bad speed (0 to 999 knots)"},
        {"mobile N3CAR 39N 76W 90 10 form boat", "unknown form boat (stamped, zulu, plain, gga, rmc, tracker or compressed)"},
        {"mobile N3CAR 39N 76W 90 10 object WAYTOOLONGNAME", "an object name has at most 9 characters"},
        {"mobile N3CAR 39N 76W 90 10 symbol ab", "symbol takes one character"},
        {"mobile N3CAR 39N 76W 90 10 speedy", "unknown option speedy"},
        {"mobile N3CAR 39N 76W 90 10 path RELAY,WI DE", "unknown option DE"},
        {"mobile N3CAR 39N 76W 90 10 path RELAY,,WIDE", "bad digipeater  in path"},
        {"mobile N3CAR>X 39N 76W 90 10", "mobile needs a call sign"},
        {"digi", "digi needs a call sign"},
        {"digi W3DIG delay long", "bad delay"},
        {"answer 9 3", "answer needs the shortest and the longest delay"},
        {"seed 1 2", "unexpected 2"},
        {"mycall", "mycall needs a call sign"},
        {"mycall N0/CALL", "mycall needs a call sign"},
        {"side", "side needs radio or feed"},
        {"side internet", "side needs radio or feed"},
        {"side feed radio", "unexpected radio"},
        {"feed seed 3", "radio and feed go before an entry of at, every or mobile"},
        {"radio feed at 1 N3ABC>BEACON:x", "radio and feed go before an entry of at, every or mobile"},
        {"feed digi W3DIG", "radio and feed go before an entry of at, every or mobile"},
        {"feed", "radio and feed go before an entry of at, every or mobile"},
        {"feed at 5", "missing monitor line"},
        {"mobile N3CAR 39N 76W 90 10 path W3DIG**", "bad digipeater W3DIG** in path"},
    };
    for (const Case& c : cases) {
        SimScenario sc;
        sc.seed = 77;
        std::string err;
        EXPECT_FALSE(SimParseScenario(std::string("at 0 N3OK>BEACON:fine\n") + c.line + "\n", sc, err)) << c.line;
        EXPECT_EQ(err, std::string("line 2: ") + c.error) << c.line;
        EXPECT_EQ(sc.seed, 77u) << "a scenario with a fault leaves the old one: " << c.line;
    }
    std::string err;
    SimScenario sc;
    // A file that cannot be read has no line to name, so the message begins with the path instead.
    EXPECT_FALSE(SimLoadScenario("/nonexistent/net.txt", sc, err));
    EXPECT_EQ(err, "/nonexistent/net.txt: cannot be read");
}

// There are two ways to choose a side. The word feed or radio in front of an entry holds for that
// entry alone; a side line holds until the next side line. The entry after the prefixed one is
// therefore on the radio again, and the radio prefix inside the feed's block does not end the
// block.
TEST(SimScenario, EntriesStandOnTheRadiosSideOrTheFeeds) {
    SimScenario sc = Parse(
        "digi W3DIG WIDE1-1\n"
        "at 1 N3ABC>XNET:radio by default\n"
        "feed at 2 W3EOC>XNET,TCPIP*,qAC,KVORSIM:one line on the feed\n"
        "every 60 N3ABC>XNET:the radio again\n"
        "side feed\n"
        "seed 9\n"
        "every 60 W3EOC>XNET:in the feed's block\n"
        "mobile N3PHN-9 39N 76.5W 90 10 comment a phone\n"
        "radio mobile N3SAG-9 39N 76.5W 90 10 path W3DIG*,WIDE2-1\n"
        "side radio\n"
        "at 3 N3ABC>XNET:back on the radio\n");
    // One value for each entry in the order written; the digi, side and seed lines have none. The
    // three that are true are the count SimFeedEntries gives below.
    const bool sides[] = {false, true, false, true, true, false, false};
    ASSERT_EQ(sc.entries.size(), std::size(sides));
    for (size_t i = 0; i < sc.entries.size(); i++) EXPECT_EQ(sc.entries[i].feed, sides[i]) << sc.entries[i].line;
    EXPECT_EQ(SimFeedEntries(sc), 3u);
    EXPECT_EQ(sc.seed, 9u);
    // A mover's path may say which hops have repeated it.
    EXPECT_EQ(sc.entries[5].path, (std::vector<std::string>{"W3DIG", "WIDE2-1"}));
    // The star is taken off the call and kept as a count of hops already used: W3DIG*,WIDE2-1
    // gives the two plain names above and a count of 1. A path without a star counts 0.
    EXPECT_EQ(sc.entries[5].repeated, 1);
    EXPECT_EQ(sc.entries[4].repeated, 0);

    // A digipeater is on the radio: not in the feed's block.
    std::string err;
    SimScenario bad;
    // The same digi line is accepted at the top of the first scenario; it is its place after side
    // feed that makes it a fault.
    EXPECT_FALSE(SimParseScenario("side feed\ndigi W3DIG WIDE1-1\n", bad, err));
    EXPECT_EQ(err, "line 2: a digipeater is on the radio's side (put it before side feed)");
}

TEST(SimScenario, FeedLinesCarryTheFeedsQConstruct) {
    struct Case {
        const char* packet;
        const char* line;
    } cases[] = {
        // From the internet, and heard by some gateway: the server's own.
        {"W3EOC>XNET:=3858.35N/07630.20Wo", "W3EOC>XNET,TCPIP*,qAC,KVORSIM:=3858.35N/07630.20Wo"},
        {"N3ABC>XNET,WIDE2-1*:hi", "N3ABC>XNET,WIDE2-1*,qAR,KVORSIM:hi"},
        // A q construct of its own stays.
        {"K3FAR>XNET,WIDE2-1,qAR,K3OGW:hi", "K3FAR>XNET,WIDE2-1,qAR,K3OGW:hi"},
        {"W3EOC>XNET,TCPIP*,qAC,SIMHUB:hi", "W3EOC>XNET,TCPIP*,qAC,SIMHUB:hi"},
    };
    // SimFeedLine adds the server's part to a packet that has no q construct:
    // ",TCPIP*,qAC,KVORSIM" when it has no path, ",qAR,KVORSIM" when a path shows it came by
    // radio. Adding a second part to a line that has one would hide which gateway heard it.
    for (const Case& c : cases) {
        SimPacket p;
        ASSERT_TRUE(SimParsePacket(c.packet, p)) << c.packet;
        EXPECT_EQ(SimFeedLine(p), c.line) << c.packet;
        // The station's feed reads it back as the packet, the server's part gone.
        TncPacket back;
        // The way back goes through the reader the station uses. Sender and text have to survive;
        // the path is not compared, because the server's part was added to it on the way out.
        ASSERT_TRUE(FeedParseLine(SimFeedLine(p), back)) << c.packet;
        EXPECT_EQ(back.source, p.source);
        EXPECT_EQ(back.info, p.info);
    }
    // The gate is the call that follows the q construct in the path, given in capitals. A q
    // construct after the first colon belongs to the packet's text and does not count, and one
    // with no call behind it gives an empty string, as does a line that is no packet.
    for (const auto& [line, gate] : std::vector<std::pair<const char*, const char*>>{
             {"N3FLD>XNET,WIDE1-1*,qAR,N0GATE:=3858.90N", "N0GATE"},
             {"N0GATE>KVOR,TCPIP*,qAC,kvorsim:hi", "KVORSIM"},
             {"N0GATE>KVOR,TCPIP*:qAR,N0GATE", ""},
             {"N3ABC>XNET,qAR", ""},
             {"no line at all", ""}})
        EXPECT_EQ(SimFeedGate(line), gate) << line;
}

// The built-in gateway's scenario, played on each side for an hour: the
// radio's forms read as the station reads them, every station near the
// demo map's centre; what is heard directly and what only through the
// digipeater; the feed's lines as the station's feed reads them.
TEST(SimScenario, TheBuiltInGatewaysScenarioPlaysBothSides) {
    SimScenario sc;
    std::string err;
    ASSERT_TRUE(SimParseScenario(SimGateScenario(), sc, err)) << err;
    // The scenario must have entries on both sides: at least six on the feed, and at least one
    // that is not.
    EXPECT_GT(SimFeedEntries(sc), 5u);
    EXPECT_LT(SimFeedEntries(sc), sc.entries.size());

    std::vector<SimAirEvent> radio = Play(sc, 3600);
    std::set<std::string> direct, digipeated, kinds;
    for (const SimAirEvent& e : radio) {
        ASSERT_EQ(e.kind, "rx") << e.text;   // the radio hears no line of the feed's side
        SimPacket p;
        // The scenario contains lines that are damaged on purpose. One that does not parse, or
        // whose sender is longer than nine characters, is noted as "broken" and gets no further
        // check; the list at the end demands that at least one was heard.
        if (!SimParsePacket(e.text, p) || p.source.size() > 9) {
            kinds.insert("broken");
            continue;
        }
        // The headquarters is on the feed's side, so hearing it here would mean the sides were
        // mixed. The senders are then sorted by whether a hop has already repeated the packet.
        EXPECT_NE(p.source, "W3EOC");
        (p.repeated > 0 ? digipeated : direct).insert(p.source);
        if (p.info[0] == '}') kinds.insert("third-party");
        if (p.info[0] == '?') kinds.insert("query");
        // Path entries go into the same set as the kinds, which is how NOGATE, RFONLY and TCPIP
        // can be asked for below.
        for (const std::string& hop : p.path) kinds.insert(hop);
        const TodayForm f = ReadTodayForm(p.info, p.info, p.dest, FormClock{});
        if (p.info[0] == '=' || p.info[0] == '@') {
            ASSERT_EQ(f.fault, FormFault::None) << e.text;
            // The text is two digits of degrees followed by minutes: 3858.90N gives 38 + 58.90 /
            // 60 = 38.98. The limit of 0.2 degrees is 12 nautical miles north or south.
            double lat = std::stod(f.pos.lat.substr(0, 2)) + std::stod(f.pos.lat.substr(2, 5)) / 60;
            EXPECT_LT(std::fabs(lat - 38.98), 0.2) << e.text;
        }
    }
    for (const char* c : {"N3FLD", "W3DIG", "W3GATE"}) EXPECT_TRUE(direct.count(c)) << c;
    // A station can be in both sets, once from its own transmission and once from the repeated
    // copy, so being in the digipeated set is not enough: these two must also be absent from the
    // direct one.
    for (const char* c : {"N3RST", "N3SAG-9"}) {
        EXPECT_TRUE(digipeated.count(c)) << c;
        EXPECT_FALSE(direct.count(c)) << c << " is heard only through the digipeater";
    }
    for (const char* k : {"broken", "third-party", "query", "NOGATE", "RFONLY", "TCPIP"}) EXPECT_TRUE(kinds.count(k)) << k;

    // The feed's side, played by a feed's TNC alone.
    SimTnc feed(sc);
    // Both switches are needed: left as it is, a TNC plays the radio's side, as the run above
    // shows. This one gets no commands from a station and is started by Start instead.
    feed.playsRadio = false;
    feed.playsFeed = true;
    feed.utcOffsetMinutes = -300;
    feed.Start(Noon());
    for (double t = 0; t < 3600; t += 0.5) feed.Tick(Noon() + t);
    std::set<std::string> senders;
    bool messageToField = false;
    for (const SimAirEvent& e : feed.air) {
        // Lines of the feed are recorded as "net", where the radio's are "rx". One "rx" here would
        // mean that the radio's side was still being played.
        ASSERT_EQ(e.kind, "net") << e.text;
        TncPacket p;
        ASSERT_TRUE(FeedParseLine(e.text, p)) << e.text;
        EXPECT_NE(SimFeedGate(e.text), "") << e.text;
        senders.insert(p.source);
        // The addressee of a message is filled up with blanks to nine characters between its
        // colons, so N3FLD is followed by four.
        messageToField = messageToField || p.info.rfind(":N3FLD    :", 0) == 0;
    }
    EXPECT_TRUE(messageToField);
    for (const char* c : {"W3EOC", "K3WEB", "N3PHN-9", "K3FAR", "W6FAR"}) EXPECT_TRUE(senders.count(c)) << c;
    // N3FLD is addressed on the feed but sends on the radio alone, and this TNC does not act as a
    // gateway for it.
    EXPECT_FALSE(senders.count("N3FLD"));
}

TEST(SimScenario, TheTncRemembersItsCall) {
    SimScenario sc;
    std::string err;
    ASSERT_TRUE(SimParseScenario("mycall w3abc-7\n", sc, err)) << err;
    // The call is shown in capitals although the scenario writes it in small letters. Without a
    // mycall line the TNC answers with NOCALL.
    EXPECT_EQ(SimTnc(sc).Show("MYCALL"), "MYCALL W3ABC-7");
    EXPECT_EQ(SimTnc(SimScenario{}).Show("MYCALL"), "MYCALL NOCALL");
}

TEST(SimScenario, MoversRunTheirCourseAndTurnBackAtTheirRange) {
    struct Case {
        double course, speed, range, seconds;
        const char* position;
        double heading;
    } cases[] = {
        {0, 60, 0, 3600, "4000.00N/07630.00W", 0},      // 60 nautical miles north: one degree
        {180, 30, 0, 1800, "3845.00N/07630.00W", 180},   // 15 miles south
        // 60 miles east at 39 N: 1 / cos 39 = 1.28676 degrees of longitude
        {90, 60, 0, 3600, "3900.00N/07512.79W", 90},
        {270, 6, 0, 600, "3900.00N/07631.29W", 270},     // a mile west: 1.287 minutes of longitude
        // 45 miles out on a range of 30: turned back 15 miles ago
        {0, 60, 30, 2700, "3915.00N/07630.00W", 180},
        {0, 60, 30, 3300, "3905.00N/07630.00W", 180},    // nearly home again
        {0, 60, 30, 4500, "3915.00N/07630.00W", 0},      // and out again
        {45, 0, 0, 3600, "3900.00N/07630.00W", 45},      // at rest
    };
    // The position follows from the start and the seconds gone by, with no step-by-step state. At
    // 60 knots and a range of 30, 3300 seconds are 55 miles: 30 out and 25 back, which leaves 5
    // miles north, 3905.00N, heading 180. After 4500 seconds, 75 miles, a full round trip of 60 is
    // done and the mover is 15 miles out again, heading 0. A range of 0 means that it does not
    // turn back.
    for (const Case& c : cases) {
        SimMover m;
        m.lat = 39;
        m.lon = -76.5;
        m.course = c.course;
        m.speed = c.speed;
        m.range = c.range;
        double lat, lon, heading;
        SimMoverAt(m, c.seconds, lat, lon, heading);
        EXPECT_EQ(SimLatText(lat) + "/" + SimLonText(lon), c.position) << c.course << " " << c.seconds;
        EXPECT_EQ(heading, c.heading) << c.course << " " << c.seconds;
    }
}

TEST(SimScenario, PositionTextsRoundTheMinutesToHundredths) {
    struct Case {
        double degrees;
        bool latitude;
        const char* text;
    } cases[] = {
        {39, true, "3900.00N"},
        {-33.5, true, "3330.00S"},
        {5.999999, true, "0600.00N"},     // 59.99994 minutes round up to the next degree
        {38.9999, true, "3859.99N"},
        {-76.5, false, "07630.00W"},
        {2.3, false, "00218.00E"},
        {-0.0001, false, "00000.01W"},
        {-179.99999, false, "18000.00W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.latitude ? SimLatText(c.degrees) : SimLonText(c.degrees), c.text) << c.degrees;
}

// The same carry as above with one more decimal. Width and letters are given by the caller, two
// digits with N and S or three with E and W, the letter for positive values first; zero takes the
// positive letter.
TEST(SimScenario, NmeaDegreesRoundTheMinutesToThousandths) {
    struct Case {
        double degrees;
        int degreeDigits;
        const char* text;
    } cases[] = {
        {48.1173, 2, "4807.038,N"},
        {-33.5, 2, "3330.000,S"},
        {5.9999999, 2, "0600.000,N"},    // 59.999994 minutes carry into the degree
        {38.99999, 2, "3859.999,N"},
        {11.516666667, 3, "01131.000,E"},
        {-76.5, 3, "07630.000,W"},
        {-0.00001, 3, "00000.001,W"},
        {0, 3, "00000.000,E"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SimNmeaDegrees(c.degrees, c.degreeDigits, c.degreeDigits == 2 ? 'N' : 'E', c.degreeDigits == 2 ? 'S' : 'W'),
                  c.text)
            << c.degrees;
}

TEST(SimScenario, NmeaChecksumIsTheXorOfTheSentenceBody) {
    // The sentence every receiver manual prints, with its checksum 47.
    EXPECT_EQ(SimNmeaChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "47");
    // The exclusive or of no characters is zero, printed with two digits; of a single character it
    // is that character's own code, 41 in hexadecimal for A.
    EXPECT_EQ(SimNmeaChecksum(""), "00");
    EXPECT_EQ(SimNmeaChecksum("A"), "41");
}

TEST(SimScenario, MoversSendTheirReportsInTheStationsForms) {
    // Sixty knots due north for the 30 minutes before the first report is 30 miles, so the cases
    // expect 3930.00N. The times 1 keeps it to one packet. Course 0 is written as 360 in the
    // station's own forms and as 000.0 in RMC.
    const std::string mover = " 39N 76.5W 0 60 every 1h from 30m times 1 comment Northbound\n";
    struct Case {
        const char* options;
        const char* info;   // "*" at the end: an NMEA checksum follows
    } cases[] = {
        {"", "@221230/3930.00N/07630.00W>360/060/Northbound"},
        {"form zulu", "z221730/3930.00N/07630.00W>360/060/Northbound"},
        {"form plain symbol =", "!3930.00N/07630.00W=360/060/Northbound"},
        {"object BUOY", "BUOY     *221230/3930.00N/07630.00W>360/060/Northbound"},
        {"form gga alt 545.4", "$GPGGA,173000,3930.000,N,07630.000,W,1,08,1.0,545.4,M,-34.0,M,,*"},
        {"form rmc", "$GPRMC,173000,A,3930.000,N,07630.000,W,060.0,000.0,221226,,*"},
    };
    for (const Case& c : cases) {
        std::string line = std::string("mobile N3CAR-9") + mover;
        // The options go in just before " comment Northbound", because whatever follows the word
        // comment becomes part of the comment. The 1 taken off the size is for the line break at
        // the end. An empty option adds a second blank there, which the reader accepts.
        line.insert(line.size() - 1 - std::string(" comment Northbound").size(), std::string(" ") + c.options);
        std::vector<SimAirEvent> air = Play(Parse(line), 1801);
        ASSERT_EQ(air.size(), 1u) << line;
        EXPECT_EQ(air[0].at, 1800);
        std::string expect = std::string("N3CAR-9>KVOR:") + c.info;
        // The star at the end of a case asks for the checksum. It covers what lies between the
        // dollar sign and the star, so two characters besides those before the dollar sign are
        // left out of the length.
        if (expect.back() == '*') {
            size_t dollar = expect.find('$');
            expect += SimNmeaChecksum(expect.substr(dollar + 1, expect.size() - dollar - 2));
        }
        EXPECT_EQ(air[0].text, expect) << c.options;
    }
    // Both sentences of one report, a second apart.
    std::vector<SimAirEvent> both = Play(Parse("mobile N3CAR-9 39N 76.5W 0 60 form gga,rmc from 10\n"), 12);
    // The GGA sentence goes out at 10 seconds and the RMC at 11. The run ends before the mover's
    // next report, which with the default period is due a minute later.
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].text.substr(0, 21), "N3CAR-9>KVOR:$GPGGA,1");
    EXPECT_EQ(both[1].text.substr(0, 21), "N3CAR-9>KVOR:$GPRMC,1");
    EXPECT_EQ(both[1].at - both[0].at, 1);
}

TEST(SimScenario, PlaceholdersAreFilledWhenTheLineIsSent) {
    // The clock stands one second after noon, so {hms} gives 170001 in UTC while {time} gives the
    // local 221200. The braces of {X} and of the message number {1 are no placeholders and go out
    // unchanged. After C++ has read the literal, the scenario sees two backslashes, which become
    // one, and \x41, which becomes A.
    std::vector<SimAirEvent> air = Play(
        Parse("at 1 K3A>KVOR:{time} {ztime} {hms} {date} [{mycall}] [{mycall9}] {X}\\\\ \\x41 {1\n"
              "at 2 K3A>KVOR:$GPGLL,3900.00,N,07630.00,W*{cs}\n"
              "at 3 K3A>KVOR:{rnd:000-359}/{rnd:7-9}\n"),
        4);
    ASSERT_EQ(air.size(), 3u);
    EXPECT_EQ(air[0].text, "K3A>KVOR:221200 221700 170001 221226 [N0CALL] [N0CALL   ] {X}\\ A {1");
    EXPECT_EQ(air[1].text, "K3A>KVOR:$GPGLL,3900.00,N,07630.00,W*" + SimNmeaChecksum("GPGLL,3900.00,N,07630.00,W"));
    // Random numbers keep the width of the lower limit, so 000-359 gives three digits. The pattern
    // would let 399 through, which is why the number itself is compared on the next line; it
    // starts after the nine characters of "K3A>KVOR:".
    EXPECT_TRUE(std::regex_match(air[2].text, std::regex("K3A>KVOR:[0-3][0-9][0-9]/[7-9]"))) << air[2].text;
    EXPECT_LE(std::stoi(air[2].text.substr(9, 3)), 359);
}

TEST(SimScenario, RepeatsKeepTheirPeriodJitterAndCount) {
    std::vector<SimAirEvent> air = Play(Parse("every 10 from 5 jitter 2 times 4 K3A>BEACON:x\n"), 100);
    ASSERT_EQ(air.size(), 4u);
    for (size_t i = 0; i < air.size(); i++) {
        // The delay is drawn afresh on top of the fixed times 5, 15, 25 and 35 and does not add up
        // from one packet to the next. The run of 100 seconds has room for more packets, so it is
        // the count that ends them at four.
        double base = 5 + 10.0 * double(i);
        EXPECT_GE(air[i].at, base);
        EXPECT_LE(air[i].at, base + 2);
    }
}

// The built-in net, two hours of it: every report in the forms the station
// decodes, the station's own and today's, close to the demo map's centre,
// and every kind of line the demo must show.
TEST(SimScenario, TheBuiltInNetSpeaksTheStationsForms) {
    SimScenario sc;
    std::string err;
    ASSERT_TRUE(SimParseScenario(SimDefaultScenario(), sc, err)) << err;
    std::vector<SimAirEvent> air = Play(sc, 7200);

    const std::string symbols = "@'[o#!:&)},+.]x/;-=~\\(>_%Yz*`";
    // Six groups: degrees, minutes and hemisphere of the latitude, then the same for the
    // longitude. In the three patterns built on it the symbol is therefore group 7 and the rest of
    // the text group 8; adding a group here would shift both.
    const std::string pos = R"((\d{2})(\d{2}\.\d{2})([NS])/(\d{3})(\d{2}\.\d{2})([EW]))";
    const std::regex stamped("^[@z]\\d{6}/" + pos + "(.)(.*)$");
    const std::regex object("^.{9}\\*\\d{6}/" + pos + "(.)(.*)$");
    const std::regex plain("^!" + pos + "(.)(.*)$");
    const std::regex grid(R"(^\[[A-R]{2}\d{2}([a-x]{2})?\].*)");
    // The kind of sentence comes first, so the position starts at group 2 and the checksum is
    // group 8. The status letter that RMC has before its latitude is matched without a group,
    // which keeps the numbers the same for GGA and RMC.
    const std::regex nmea(R"(^\$GP(GGA|RMC),\d{6},(?:A,)?(\d{2})(\d{2}\.\d{3}),([NS]),(\d{3})(\d{2}\.\d{3}),([EW]),.*\*([0-9A-F]{2})$)");
    const std::regex courseSpeed(R"(^\d{3}/\d{3}/.*)");

    std::set<std::string> heardEarly, kinds, dests;
    // The second argument is the group where the latitude's degrees stand: 1 for the station's
    // forms, 2 for the NMEA sentences. The longitude is compared as a positive number, so the
    // check for W is what rules out a position on the other side of the world.
    auto near = [&](const std::smatch& m, size_t at) {
        double lat = std::stod(m[at].str()) + std::stod(m[at + 1].str()) / 60;
        double lon = std::stod(m[at + 3].str()) + std::stod(m[at + 4].str()) / 60;
        EXPECT_EQ(m[at + 2].str(), "N");
        EXPECT_EQ(m[at + 5].str(), "W");
        EXPECT_LT(std::fabs(lat - 39.0), 0.75) << m[0];
        EXPECT_LT(std::fabs(lon - 76.5), 0.75) << m[0];
    };
    for (const SimAirEvent& e : air) {
        if (e.kind != "rx") continue;
        SimPacket p;
        // A line that starts with "cmd:" counts as odd even if the rest would parse as a packet.
        // Odd lines leave the loop here, before any check of their form.
        if (!SimParsePacket(e.text, p) || e.text.rfind("cmd:", 0) == 0) {
            kinds.insert("odd line");
            continue;
        }
        if (e.at <= 20) heardEarly.insert(p.source);
        dests.insert(p.dest);
        std::string i = p.info;
        std::smatch m;
        // Today's forms, read as the station reads them.
        if (i[0] == '}') {
            // The packet inside takes the place of the outer text and goes through the same
            // checks, so one line can give two kinds: "third-party" and whatever it carries.
            kinds.insert("third-party");
            SimPacket inner;
            ASSERT_TRUE(SimParsePacket(i.substr(1), inner)) << i;
            i = inner.info;
        }
        const TodayForm f = ReadTodayForm(i, i, p.dest, FormClock{});
        // The first group of characters belongs to today's forms alone, but "!" and "@" begin the
        // station's own forms as well; there f.needed tells the two apart. What is handled here
        // must not fall through to the patterns below, which know just the older layout.
        if (std::string("=;)`'_").find(i[0]) != std::string::npos || ((i[0] == '!' || i[0] == '@') && f.needed)) {
            ASSERT_EQ(f.fault, FormFault::None) << i;
            if (f.kind != TodayKind::Weather) {
                std::smatch t;
                // Kept in a named string because the match holds iterators into it; a temporary
                // would be gone before near reads the groups.
                const std::string text = f.pos.lat + "/" + f.pos.lon;
                ASSERT_TRUE(std::regex_match(text, t, std::regex("^" + pos + "$"))) << i;
                near(t, 1);
            }
            if (f.kind == TodayKind::Object) kinds.insert("object of today");
            if (f.kind == TodayKind::Item) kinds.insert("item");
            if (f.kind == TodayKind::Weather) kinds.insert("weather without its position");
            if (f.kind == TodayKind::Position && f.weather) kinds.insert("weather of today");
            if (i[0] == '`') kinds.insert("tracker");
            // After the "@" come seven characters of time stamp, so index 8 is where the position
            // begins. A slash there is the symbol table that opens a compressed position; a
            // position in plain digits would have a digit.
            if (i[0] == '@' && i[8] == '/' && f.pos.hasCourse) kinds.insert("compressed mobile");
            if (f.pos.table != '/' && f.pos.table != '\\') kinds.insert("overlay");
            continue;
        }
        if (i[0] == '>') {
            kinds.insert("status");
            continue;
        }
        if (i.rfind(":BLN", 0) == 0) {
            kinds.insert("bulletin");
            continue;
        }
        // An object's name may begin with any character, also with "@" or "z", so the star after
        // its nine characters has to be looked for before the first character decides. The size is
        // tested first to keep the index inside the text.
        if (i.size() > 9 && i[9] == '*') {
            ASSERT_TRUE(std::regex_match(i, m, object)) << i;
            near(m, 1);
            EXPECT_NE(symbols.find(m[7].str()), std::string::npos) << i;
            kinds.insert("object");
        } else if (i[0] == '@' || i[0] == 'z') {
            ASSERT_TRUE(std::regex_match(i, m, stamped)) << i;
            near(m, 1);
            EXPECT_NE(symbols.find(m[7].str()), std::string::npos) << i;
            if (m[7] == "_") kinds.insert("weather");
            if (m[7] == ">" && std::regex_match(m[8].str(), courseSpeed)) kinds.insert("moving, time-stamped");
        } else if (i[0] == '!') {
            ASSERT_TRUE(std::regex_match(i, m, plain)) << i;
            near(m, 1);
            EXPECT_NE(symbols.find(m[7].str()), std::string::npos) << i;
            if (m[7] == "#") kinds.insert("digipeater");
            if (m[7] == "-") kinds.insert("house");
        } else if (i[0] == '[') {
            // With four characters in the square the closing bracket is at index 5, as in [FM19];
            // with six, as in [FM19sc], a letter stands there.
            EXPECT_TRUE(std::regex_match(i, grid)) << i;
            kinds.insert(i[5] == ']' ? "grid 4" : "grid 6");
        } else if (i[0] == '$') {
            ASSERT_TRUE(std::regex_match(i, m, nmea)) << i;
            // The pattern has already made sure that there is a star. The text from index 1 with a
            // length of star - 1 is the body between the two marks.
            size_t star = i.rfind('*');
            EXPECT_EQ(m[8].str(), SimNmeaChecksum(i.substr(1, star - 1))) << i;
            near(m, 2);
            kinds.insert(m[1].str());
        } else if (i.rfind("?KVOR?", 0) == 0) {
            kinds.insert("query");
        } else if (i.size() > 9 && i[9] == ':') {
            kinds.insert("message");
        }
    }
    EXPECT_GE(heardEarly.size(), 12u) << "stations heard in the first 20 seconds";
    // The checks in the loop pass if a kind does not occur at all, so this list is what proves
    // that the net really sent one of each.
    for (const char* k : {"object", "weather", "moving, time-stamped", "digipeater", "house", "grid 4", "grid 6", "GGA",
                          "RMC", "query", "message", "odd line", "third-party", "object of today", "item",
                          "weather without its position", "weather of today", "tracker", "compressed mobile",
                          "overlay", "status", "bulletin"})
        EXPECT_TRUE(kinds.count(k)) << k;
    for (const char* d : {"BEACON", "ID", "CQ", "KVOR", "MAIL", "QST", "W3XYZ"}) EXPECT_TRUE(dests.count(d)) << d;
    EXPECT_FALSE(sc.digis.empty());
}

// The simulated net's compressed and tracker forms, read back by the
// station's readers: the position to the hundredth of a minute (the
// compressed form's finer steps rounded), course and speed as sent.
TEST(SimScenario, TodaysFormsOfTheNetReadBackAsSent) {
    struct Case {
        double lat, lon;
        long course, knots;
    };
    // The places cover the four combinations of north, south, east and west, and the speeds run
    // from rest to 799 knots.
    const Case cases[] = {
        {38.9785, -76.4811, 45, 28}, {-33.8688, 151.2093, 270, 5}, {64.1466, -21.9426, 359, 0},
        {1.2903, 103.8519, 180, 61}, {51.5072, -0.1276, 90, 12},   {-54.8019, -68.3030, 10, 150},
        {19.4326, -99.1332, 300, 799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SimLatText(c.lat) + " " + SimLonText(c.lon));
        std::string dest, info;
        // The tracker form divides the report between the packet's destination and its text, so
        // both are filled here and both go to the reader; either one alone would not give the
        // position back.
        SimTrackerReport(c.lat, c.lon, c.course, c.knots, '>', dest, info);
        TodayForm t = ReadTodayForm(info, info, dest, FormClock{});
        ASSERT_EQ(t.fault, FormFault::None) << dest << " " << info;
        EXPECT_EQ(t.pos.lat, SimLatText(c.lat));
        EXPECT_EQ(t.pos.lon, SimLonText(c.lon));
        EXPECT_EQ(t.pos.course, c.course);
        EXPECT_EQ(t.pos.speed, c.knots);
        EXPECT_EQ(t.pos.symbol, '>');

        // The compressed form holds the whole report in the text, so the destination can be a mere
        // "X".
        TodayForm z = ReadTodayForm("=" + SimCompressed(c.lat, c.lon, c.course, c.knots, 'k'), "", "X", FormClock{});
        ASSERT_EQ(z.fault, FormFault::None);
        EXPECT_EQ(z.pos.lat, SimLatText(c.lat));
        EXPECT_EQ(z.pos.lon, SimLonText(c.lon));
        // The course is sent in steps of 4 degrees and rounded down by the whole-number division:
        // 45 comes back as 44 and 359 as 356. Speeds lie a factor of 1.08 apart, so the nearest
        // one is off by at most its square root, about 3.9 per cent. The 0.6 allows for rounding
        // to whole knots: 28 knots may differ by 1.72, and a station at rest must read 0.
        EXPECT_EQ(z.pos.course, c.course / 4 * 4);
        // A speed as a power of 1.08: within 4 per cent.
        EXPECT_NEAR(double(z.pos.speed), double(c.knots), 0.04 * double(c.knots) + 0.6);
        EXPECT_EQ(z.pos.symbol, 'k');
    }
}
