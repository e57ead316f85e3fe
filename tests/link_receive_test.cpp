// The receive loop on the test platform: monitor lines in, labels on row 25,
// tables and screen out.
#include <vector>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

class Receive : public LinkTest {};

struct KindCase {
    const char* name;
    std::string line;
    std::string kind;
    bool stored;        // a LatestList entry for N3ABC exists afterwards
    bool beaconsOnly = true;
};

TEST_F(Receive, EveryLineKindGetsItsLabel) {
    const KindCase cases[] = {
        {"beacon of a new station", "N3ABC>BEACON:Hello from the hill", "New:", true},
        // A new station's first position goes on as its first beacon text.
        {"cmd: prefix dropped", "cmd:N3ABC>KVOR:!4800.00N/01200.00W-", "New:", true},
        {"pms: prefix dropped", "pms:N3ABC>BEACON:Hello", "New:", true},
        {"source of 8 characters", "N3ABC-12>BEACON:mobile station", "New:", false},
        {"source of 2 characters", "AB>BEACON:hello there", "No>:", false},
        {"source of 10 characters", "N3ABCDEFGH>BEACON:x and more", "No>:", false},
        {"no > at all", "just some text from the TNC", "No>:", false},
        {"own packet heard back", "N0CALL>KVOR:@221200/3900.00N/07700.00W-Home", "My:", false},
        // Each destination taken while only beacons are: BE, MA, ID, CQ, SK,
        // QS and KV, by their first two characters.
        {"to BE", "N3ABC>BEACON:hello there", "New:", true},
        {"to MA", "N3ABC>MAIL:hello there", "New:", true},
        {"to ID", "N3ABC>ID:hello there", "New:", true},
        {"to CQ", "N3ABC>CQ:hello there", "New:", true},
        {"to SK", "N3ABC>SKED:hello there", "New:", true},
        {"to QS", "N3ABC>QST:hello there", "New:", true},
        {"to KV", "N3ABC>KVOR:hello there", "New:", true},
        {"destination refused", "N3ABC>W3XYZ:hello there", "To?:", false},
        {"destination taken with all packets", "N3ABC>W3XYZ:hello there", "BCN:", true, false},
        {"fewer than 3 after the colon", "N3ABC>KVOR:ab", "Hdr?", false},
        {"colon at character 21", "N3ABC>BEACON,WIDE,RE:hello", "New:", true},
        {"colon at character 22", "N3ABC>BEACON,WIDE,REL:hello", "Hdr?", false},
        {"colon past character 21", "N3ABC>BEACON,WIDE,RELAY*:hello", "Hdr?", false},
        {"no colon in the line", "N3ABC>BEACON hello there", "Hdr?", false},
        {"VTG continuation", "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", "LN2:", false},
        // A sentence's fix gives a new station its PositList entry.
        {"NMEA sentence", "N3ABC>KVOR:$GPGGA,123519,4807.038,N,01131.000,E,1,08", "Add:", true},
        {"LORAN sentence", "N3ABC>KVOR:$LCGLL,4807.038,N,01131.000,E", "Add:", true},
        {"NMEA sentence without a fix", "N3ABC>KVOR:$GPGGA,123519,,,,,0,00", "GGA:", true},
        {"NMEA sentence of another type", "N3ABC>KVOR:$GPGSA,A,3,04,05,,09", "GSA:", true},
        {"message", "N3ABC>KVOR:N0CALL   :are you there{1", "Msg:", true},
        {"query", "N3ABC>KVOR:?KVOR?", "KVO:", true},
        {"query in lower case", "N3ABC>KVOR:?kvor?", "KVO:", true},
        {"weather query", "N3ABC>KVOR:?WX?", "KVO:", true},
        {"weather query in lower case is a beacon", "N3ABC>KVOR:?wx? anyone", "New:", true},
        {"ping", "N3ABC>KVOR:Ping! (test pkt via RELAY)", "KVO:", true},
        {"longer than 128", "N3ABC>BEACON:" + std::string(120, 'x'), "Long", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.BeaconsOnly = c.beaconsOnly;
        Hear(c.line);
        EXPECT_EQ(S.Line.kind, c.kind);
        EXPECT_EQ(Row(25).substr(0, c.kind.size()), c.kind);
        EXPECT_EQ(LatestOf("N3ABC") > 0, c.stored);
        // Nothing in the table gets entry 0's call.
        EXPECT_EQ(S.LatestList[0].Trimmed(), "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.");
        TearDown();
    }
}

TEST_F(Receive, ACmdPrefixChangesNothingElse) {
    Hear("cmd:N3ABC>KVOR:!4800.00N/01200.00W-");
    std::string withPrefix = S.PositList[1].Str(), latest = S.LatestList[1].Str();
    SetUp();
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-");
    EXPECT_EQ(S.PositList[1].Str(), withPrefix);
    EXPECT_EQ(S.LatestList[1].Str(), latest);
}

TEST_F(Receive, TheLineAndItsLabelShowOnRowTwentyFive) {
    Hear("N3ABC>BEACON:Hello from the hill");
    EXPECT_EQ(Row(25), "New:N3ABC>BEACON:Hello from the hill");
    // A short line (12 characters or fewer) leaves the row alone.
    Hear("AB>CD:xyzzy");
    EXPECT_EQ(Row(25), "New:N3ABC>BEACON:Hello from the hill");
    // Nor is it shown while a station is hooked or only marked ones show.
    S.Hooked = true;
    Hear("W1AW>BEACON:another station");
    EXPECT_EQ(Row(25), "New:N3ABC>BEACON:Hello from the hill");
}

TEST_F(Receive, ANewBeaconSoundsAndIsLoggedOnce) {
    Hear("N3ABC>BEACON:Hello from the hill");
    EXPECT_EQ(S.Line.kind, "New:");
    EXPECT_EQ(TonesOf(1200), 1);
    ASSERT_EQ(S.AllCount, 1);
    EXPECT_EQ(S.AllList[1].Trimmed(), "N3ABC     221200 Hello from the hill");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Hello from the hill");
    EXPECT_EQ(Row(24), "NewBcn:N3ABC     221200 Hello from the hill");
    // The same text again: refreshed, but not new.
    Locate(24, 1);
    Print(Spaces(80));
    TestPlatform::SetTime(12, 5, 0);
    RefreshTimeGroups();
    Hear("N3ABC>BEACON:Hello from the hill");
    EXPECT_EQ(S.Line.kind, "BCN:");
    EXPECT_EQ(TonesOf(1200), 1);
    EXPECT_EQ(S.AllCount, 1);
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(S.LatestList[1].Field(11, 6), "221205");
    // A changed text is new again.
    Hear("N3ABC>BEACON:Gone fishing");
    EXPECT_EQ(S.Line.kind, "New:");
    EXPECT_EQ(S.AllCount, 2);
}

TEST_F(Receive, WithAllPacketsANewBeaconIsStoredQuietly) {
    S.BeaconsOnly = false;
    Hear("N3ABC>W3XYZ:Hello from the hill");
    EXPECT_EQ(S.Line.kind, "BCN:");
    EXPECT_EQ(TonesOf(1200), 0);
    EXPECT_EQ(S.AllCount, 0);
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Hello from the hill");
}

TEST_F(Receive, APacketToIdNeverReplacesAKnownDifferentText) {
    Hear("N3ABC>BEACON:Hello from the hill");
    Hear("N3ABC>ID:N3ABC/R RELAY/D");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Hello from the hill");
    EXPECT_EQ(S.Line.kind, "KVO:");
    // The NewBcn line shows the text that was kept.
    EXPECT_EQ(Row(24), "NewBcn:N3ABC     221200 Hello from the hill");
    // A station known only by its call takes its ID text.
    Hear("W1AW>ID:W1AW/R");
    EXPECT_EQ(S.LatestList[2].Trimmed(), "W1AW      221200 W1AW/R");
    EXPECT_EQ(S.Line.kind, "New:");
}

TEST_F(Receive, HeardCountsGoToTheSendersEntry) {
    for (int i = 0; i < 3; i++) Hear("N3ABC>BEACON:Hello");
    Hear("W1AW>BEACON:Hi there");
    EXPECT_EQ(S.HeardCount[S.HourSlot][1], 3);
    EXPECT_EQ(S.HeardCount[S.HourSlot][2], 1);
    // Refused and malformed lines count nothing.
    Hear("N3ABC>W3XYZ:hello there");
    Hear("N3ABC>KVOR:ab");
    EXPECT_EQ(S.HeardCount[S.HourSlot][1], 3);
    // A busy station's count stops at the top.
    S.HeardCount[S.HourSlot][1] = HeardCountMax;
    Hear("N3ABC>BEACON:Hello");
    EXPECT_EQ(S.HeardCount[S.HourSlot][1], HeardCountMax);
}

TEST_F(Receive, AnObjectIsStoredUnderItsNameAndCountedToItsSender) {
    Hear("N3ABC>BEACON:Balloon chase team");
    Hear("N3ABC>KVOR:BALLOON  *221015/4800.00N/01200.00W>Balloon");
    int b = PositOf("BALLOON");
    ASSERT_GT(b, 0);
    EXPECT_EQ(S.PositList[b].Trimmed(), "BALLOON   221200 *221015/4800.00N/01200.00W>Balloon");
    EXPECT_EQ(PositOf("N3ABC"), -1);
    EXPECT_EQ(S.HeardCount[S.HourSlot][1], 2);
    EXPECT_EQ(LatestOf("BALLOON"), -1);
    EXPECT_EQ(S.Line.kind, "Add:");
    // A long object report carries its reporter's mark at the record's end.
    Hear("N3ABC>KVOR:BALLOON  *221020/4801.00N/01201.00W>Balloon over the ridge, rising fast");
    EXPECT_EQ(S.PositList[PositOf("BALLOON")].Field(76, 5), "<ABC>");
}

TEST_F(Receive, AnObjectFromANewStationLeavesTheSendersEntryItsCall) {
    Hear("N3ABC>KVOR:BALLOON  *221015/4800.00N/01200.00W>Balloon");
    ASSERT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.LatestList[1].Field(1, 10), "N3ABC     ");
    EXPECT_EQ(S.LatestList[1].From(18).substr(0, 15), "*221015/Balloon");
    // The sender is found again by its call.
    Hear("N3ABC>BEACON:Balloon chase team");
    EXPECT_EQ(S.LatestCount, 1);
}

TEST_F(Receive, NothingFromTheAirTakesTheOwnEntries) {
    const Rec80 own = S.PositList[0];
    const Rec128 ownLatest = S.LatestList[0];
    Hear("N3ABC>KVOR:N0CALL   *221015/4800.00N/01200.00W>I am you now");
    Hear("N0CALL   >BEACON:padded source");
    Hear("n0call>BEACON:lower case is another station");
    EXPECT_EQ(S.PositList[0], own);
    EXPECT_EQ(S.LatestList[0], ownLatest);
    EXPECT_EQ(PositOf("N0CALL"), 0);
}

TEST_F(Receive, AFirstPositionBecomesTheNewStationsText) {
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-Fixed station on the hill");
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.PositCount, 1);
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Fixed station on the hill");
    EXPECT_EQ(S.PositList[1].Trimmed(), "N3ABC     221200 !******/4800.00N/01200.00W-Fixed station on the hill");
    // A later report with the same comment is a position and refreshes the
    // beacon's time.
    TestPlatform::SetTime(12, 7, 0);
    RefreshTimeGroups();
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-Fixed station on the hill");
    EXPECT_EQ(S.Line.kind, "Pos:");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221207 Fixed station on the hill");
}

TEST_F(Receive, QueriesMoveTheDueTimes) {
    S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 99999;
    Hear("N3ABC>KVOR:?kvor?");
    float now = Timer();
    for (float due : {S.BcnDue, S.PosDue, S.ObjDue, S.MsgDue}) {
        EXPECT_GE(due, now + 10 - 0.2f);
        EXPECT_LE(due, now + 129);
    }
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 NEW");
    S.BcnDue = S.PosDue = 99999;
    Hear("N3ABC>KVOR:?WX?");
    EXPECT_LT(S.PosDue, Timer() + 10);
    EXPECT_EQ(S.BcnDue, 99999);
}

TEST_F(Receive, ControlCharactersFromTheAirAreDrawnNotObeyed) {
    Locate(10, 1);
    Print("a row that must stay");
    const std::string text = std::string("bell\x07 cls\x0c bs\x08 lf\n esc\x1b") + "[2J";
    Hear("N3ABC>BEACON:" + text);
    EXPECT_EQ(Row(10), "a row that must stay");
    EXPECT_EQ(ScreenRow(25).substr(0, 4 + 13 + text.size()), "New:N3ABC>BEACON:" + text);
    // The record holds blanks in their place.
    EXPECT_EQ(ScreenRow(24).substr(0, 7 + 17 + text.size()), "NewBcn:N3ABC     221200 " + BlankControls(text));
    EXPECT_EQ(TonesOf(800), 0);   // no beep: only the new-beacon tone
    EXPECT_EQ(TonesOf(1200), 1);
    // The glyph of the bell is drawn in its cell: some pixel of it is lit.
    int lit = 0;
    int col = 4 + 13 + 5;   // the cell after "bell"
    for (int y = 24 * 14; y < 25 * 14; y++)
        for (int x = (col - 1) * 8; x < col * 8; x++) lit += Pixel(x, y) != 0;
    EXPECT_GT(lit, 0);
}

TEST_F(Receive, APacketViewShowsEveryLineAndScrollsAboveRowTwentyFive) {
    Locate(25, 1);
    Print("****  VIEW IS ON");
    S.PacketView = true;
    Hear("N3ABC>BEACON:first\x0c line");
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-a position");
    Hear("AB>CD:x");
    EXPECT_EQ(Row(21), "N3ABC>BEACON:first\x0c line");
    EXPECT_EQ(Row(22), "N3ABC>KVOR:!4800.00N/01200.00W-a position");
    EXPECT_EQ(Row(23), "AB>CD:x");
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(Row(25), "****  VIEW IS ON");
    // The position's line got a yellow frame when it was on row 23; it has
    // moved up with its line.
    EXPECT_EQ(Pixel(0, 21 * 14), 14);
}

TEST_F(Receive, ALineTooLongIsIgnoredAndTheNextOneRead) {
    Hear("N3ABC>BEACON:" + std::string(600, 'y'));
    EXPECT_EQ(S.Line.kind, "Long");
    EXPECT_EQ(S.LatestCount, 0);
    Hear("N3ABC>BEACON:short again");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 short again");
}

TEST_F(Receive, LinesThatArriveTogetherAreAllHandled) {
    TestPlatform::Feed(1, "N3ABC>BEACON:one\rW1AW>BEACON:two\rK2XY>BEACON:three\r");
    ReceivePackets();
    EXPECT_EQ(S.LatestCount, 3);
    EXPECT_EQ(S.LatestList[3].Trimmed(), "K2XY      221200 three");
    EXPECT_EQ(S.RxBuffer, "");
}

TEST_F(Receive, TheMainLoopReadsOnlyWhenALineCanBeComplete) {
    TestPlatform::SetHundredths(12 * 360000 + 37);   // not a whole second
    TestPlatform::Feed(1, "N3ABC>BE:");
    MainLoopPass();
    EXPECT_EQ(Loc(1), 9);
    TestPlatform::Feed(1, "hello\r");
    MainLoopPass();
    EXPECT_EQ(Loc(1), 0);
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 hello");
    // A link that is not a TNC is never read here.
    S.TncMode = TncModes::Tavn;
    TestPlatform::Feed(1, "W1AW>BEACON:not read\r");
    MainLoopPass();
    EXPECT_GT(Loc(1), 9);
}

TEST_F(Receive, OnlyTheTncsOwnConnectReportOpensTalkMode) {
    // The TNC prints a heard packet without pausing, carriage returns in it
    // and all; its own report comes after a pause on the port.
    struct Case {
        const char* name;
        std::vector<std::string> runs;   // what arrives, one clock step apart
        bool opens;
    };
    const Case cases[] = {
        {"the report", {"*** CONNECTED to N3ABC\r"}, true},
        {"the report after a heard packet", {"N3ABC>BEACON:hello there\r", "*** CONNECTED to N3ABC\r"}, true},
        {"the report at the prompt", {"cmd:", "*** CONNECTED to N3ABC\r"}, true},
        {"a packet with a carriage return in it", {"N3LF>BEACON:text\r*** CONNECTED to X\r"}, false},
        {"a packet with two", {"N3LF>BEACON:text\rmore\r*** CONNECTED to X\r"}, false},
        {"a packet that says it", {"N3LF>BEACON:*** CONNECTED to X\r"}, false},
        {"a packet with a line feed in it", {"N3LF>BEACON:text\n*** CONNECTED to X\r"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Locate(10, 1);
        Print("a row that must stay");
        if (c.opens) TestPlatform::Key("\x1b");
        for (const std::string& run : c.runs) {
            TestPlatform::Feed(1, run);
            ReceivePackets();
            TestPlatform::Step();
        }
        const std::string sent = Sent();
        if (c.opens) {
            size_t bk = sent.find("BK off\r");
            ASSERT_NE(bk, std::string::npos);
            EXPECT_EQ(sent.substr(bk, 9), "BK off\rK\r");
            EXPECT_EQ(sent.substr(sent.size() - 5), "CONV\r");
            EXPECT_EQ(Row(1), "KVOR HAS RESUMED PROCESSING...");
        } else {
            // Nothing goes to the TNC, the screen stays, and the packet is
            // stored as the beacon it is.
            EXPECT_EQ(sent, "");
            EXPECT_EQ(Row(10), "a row that must stay");
            ASSERT_GT(LatestOf("N3LF"), 0);
            EXPECT_EQ(S.LatestList[LatestOf("N3LF")].Field(18, 4), c.runs[0].substr(12, 4) == "*** " ? "*** " : "text");
        }
        TearDown();
    }
}

TEST_F(Receive, WhatAPacketCarriesNeverOpensTalkMode) {
    // An object's name and a third-party packet's inner source come from the
    // air: the line they are read as is no line of the TNC's own.
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"an object named like the report", "N3LF>BEACON:*** CONN *221530/3900.00N/07700.00W-"},
        {"a third-party packet from a source named like it", "N3LF>BEACON:}*** CONN>ID:hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Locate(10, 1);
        Print("a row that must stay");
        TestPlatform::Step();   // a pause before the line, as before the TNC's own words
        Hear(c.line);
        EXPECT_EQ(Sent(), "");
        EXPECT_EQ(Row(10), "a row that must stay");
        EXPECT_NE(S.CurrentScreen, Screens::Other);
        // The packet is read as what it is.
        EXPECT_EQ(S.Line.key10, "*** CONN  ");
        TearDown();
    }
}

TEST_F(Receive, AControlCharacterNeverEntersARecord) {
    // A line feed inside a packet, and the rest of the control characters:
    // each a blank in the records, so every file keeps one record per line.
    std::string text = "first line\nsecond";
    for (int c = 0; c < 32; c++)
        if (c != '\r') text += char(c);
    text += '\x7f';
    Hear("N3LF>BEACON:" + text);
    Hear("N3LF>KVOR:!3900.00N/07630.00W-\x0c\x1b[2J");
    for (const std::string& rec : {S.LatestList[1].Str(), S.AllList[1].Str(), S.PositList[1].Str()}) {
        for (char c : rec) EXPECT_GE(static_cast<unsigned char>(c), 32) << rec;
        EXPECT_EQ(rec.find('\x7f'), std::string::npos) << rec;
    }
    EXPECT_EQ(S.LatestList[1].Field(18, 17), "first line second");
    EXPECT_EQ(S.PositList[1].Trimmed(), "N3LF      221200 !******/3900.00N/07630.00W-  [2J");
}

TEST_F(Receive, ShowNewBeaconOnTheLatestListWritesTheStationsRow) {
    S.CurrentScreen = Screens::Latest;
    S.ListStart = 0;
    Hear("N3ABC>BEACON:Hello");
    Hear("W1AW>BEACON:Hi there");
    EXPECT_EQ(Row(7), "N3ABC     221200 Hello");
    EXPECT_EQ(Row(8), "W1AW      221200 Hi there");
    EXPECT_EQ(Row(24), "");
    // Under the message windows the row is not written.
    S.MsgWindowsDrawn = true;
    S.InCount = 12;
    S.OutCount = 5;
    Hear("W1AW>BEACON:changed");
    EXPECT_EQ(Row(8), "W1AW      221200 Hi there");
    // An entry off the page goes to row 24.
    S.MsgWindowsDrawn = false;
    S.ListStart = 16;
    Hear("W1AW>BEACON:changed again");
    EXPECT_EQ(Row(24), "W1AW      221200 changed again");
}

// A peer that never stops sending: each pass of the main loop takes its
// share of the lines, and between the passes the keys, the housekeeping and
// the station's own transmissions go on.  What waits meanwhile (in the
// port and beyond it, as a device holds it) is all handled in the passes
// that follow, none lost.
TEST_F(Receive, AFloodHoldsUpNeitherKeysNorTheStationsOwnTransmissions) {
    StartStation();   // the TNC port as the station opens it
    ClearSent();
    constexpr int kStations = 40, kLines = 20000;
    auto call = [](int i) { return "K" + std::to_string(1000 + i); };
    std::string flood;
    for (int k = 0; k < kLines; k++) flood += call(k % kStations) + ">BEACON:flood line " + std::to_string(k) + "\r";
    TestPlatform::Feed(1, flood);
    auto handled = [&] {
        int n = 0;
        for (int i = 0; i < kStations; i++) {
            FindLatest(call(i));
            if (S.CurLatest > 0) n += S.HeardCount[S.HourSlot][S.CurLatest];
        }
        return n;
    };
    // A key pressed in the flood is handled in the first pass, long before
    // the lines are all read.
    TestPlatform::Key("L");
    MainLoopPass();
    EXPECT_EQ(S.CurrentScreen, Screens::Latest);
    EXPECT_GT(handled(), 0);
    EXPECT_LT(handled(), kLines / 10);
    // The first beacon is due 2 seconds after start-up, the net queries at
    // the first housekeeping: both go out while the flood still waits.
    RunFor(4);
    EXPECT_GE(Count(Sent(), "?KVOR?\r"), 1);
    EXPECT_GE(Count(Sent(), "\x03"), 1) << "the visit to command mode before the beacon";
    EXPECT_NE(Sent().find("KVOR " KVOR_VERSION " on line."), std::string::npos);
    EXPECT_LT(handled(), kLines);
    EXPECT_GT(Loc(1), 0);
    // The rest follows in the passes after, every line of it.
    for (int second = 0; second < 600 && (Loc(1) > 0 || !S.RxBuffer.empty()); second++) RunFor(1);
    EXPECT_EQ(handled(), kLines);
    EXPECT_NE(S.LastError, ErrCommOverflow);
}

// Lines a pass leaves are read on at once: the main loop goes from pass to
// pass through the wait without its sleep, so the clock has not moved on by
// the time a burst of twenty passes' worth is read; then, with nothing left,
// it waits as before.
TEST_F(Receive, TheMainLoopReadsOnWithoutSleepingWhileLinesWait) {
    StartStation();
    constexpr int kLines = 20 * LinesPerPass;
    std::string burst;
    for (int k = 0; k < kLines; k++) burst += "K" + std::to_string(1000 + k % 40) + ">BEACON:burst line " + std::to_string(k) + "\r";
    TestPlatform::Feed(1, burst);
    const int t0 = TimerHundredths();
    int heard = 0;
    TestPlatform::EndAfterWaits(40);
    try {
        MainLoop();
    } catch (const ProgramEnded&) {
    }
    for (int i = 0; i < 40; i++) {
        FindLatest("K" + std::to_string(1000 + i));
        if (S.CurLatest > 0) heard += S.HeardCount[S.HourSlot][S.CurLatest];
    }
    EXPECT_EQ(heard, kLines);
    // Twenty passes, nineteen waits between them without a clock step; the
    // waits after them, a step (5 or 6 hundredths) each.
    EXPECT_LE(TimerHundredths() - t0, (40 - (kLines / LinesPerPass - 1)) * 6);
    EXPECT_GT(TimerHundredths(), t0);
}
