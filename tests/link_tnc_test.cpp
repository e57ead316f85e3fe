// The TNC port: the initialisation byte for byte, the visit before a beacon,
// talk mode and its terminal, the path read back from the TNC, the alias,
// the ping and the queries.
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "link/onceasecond.h"
#include "link/path.h"
#include "link/schedule.h"
#include "link/talk.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"

class Tnc : public LinkTest {};

namespace {

const std::string kInitHead =
    "\x03\r\n"
    "Echo off\rMRPT off\rFLow off\rMCOM off\rPACLen 128\rMSTamp off\rSCR 0\rACRD 0\rHEA off\r";
// The station's call goes to the TNC before anything is sent.
const std::string kInitTail = "DIGi on\rLFadd off\rALFP off\rAUTOLF off\rALFD off\rB E 0\rMYCALL N0CALL\r";

}  // namespace

TEST_F(Tnc, InitialisationSendsItsCommandsByteForByte) {
    struct { const char* name; bool hf, xmt; std::string path, bytes; } cases[] = {
        {"VHF", false, true, "RELAY", kInitHead + "UN KVOR via RELAY\r" + kInitTail + "MYA RELAY\rconv\r"},
        {"HF", true, true, "RELAY,WIDE", kInitHead + "UN KVOR via RELAY,WIDE\r" + kInitTail +
                                                 "MAX 1\rAX25 off\rTXD 50\rMYA echo\rconv\r"},
        {"empty path", false, true, "", kInitHead + "UN KVOR via \r" + kInitTail + "MYA RELAY\rconv\r"},
        {"transmitting off", false, false, "RELAY", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSent();
        S.HfMode = c.hf;
        S.XmtOn = c.xmt;
        float t = Timer();
        InitialiseTnc(c.path);
        EXPECT_EQ(Sent(), c.bytes);
        // Each command is spaced from the last by a twentieth of a second.
        if (c.xmt) {
            EXPECT_GE(Timer() - t, 0.05f * 18);
        }
    }
    EXPECT_EQ(Row(1), "");   // the status box is blank again
    // A station without a call (the fleet display edition has none) gives
    // the TNC none.
    ClearSent();
    S.XmtOn = true;
    S.HfMode = false;
    S.OwnCall = "";
    InitialiseTnc("RELAY");
    EXPECT_EQ(Sent(), kInitHead + "UN KVOR via RELAY\r" + "DIGi on\rLFadd off\rALFP off\rAUTOLF off\rALFD off\rB E 0\r" +
                          "MYA RELAY\rconv\r");
}

TEST_F(Tnc, ATncThatCameBackIsInitialisedAgainWithThePath) {
    StartStation();
    S.QueryCount = 0;
    S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 99999;
    ClearSent();
    // The path the operator chose since start-up is the one sent again.
    S.UnprotoPath = "RELAY,WIDE";
    TestPlatform::PortReturns(1);
    MainLoopPass();
    EXPECT_EQ(Sent(), kInitHead + "UN KVOR via RELAY,WIDE\r" + kInitTail + "MYA RELAY\rconv\r");
    // Once: the next pass sends nothing of it.
    ClearSent();
    MainLoopPass();
    EXPECT_EQ(Sent().find("Echo off"), std::string::npos);
    // With transmitting off the initialisation waits until it is on again.
    S.XmtOn = false;
    TestPlatform::PortReturns(1);
    MainLoopPass();
    EXPECT_EQ(Sent().find("Echo off"), std::string::npos);
    S.XmtOn = true;
    MainLoopPass();
    EXPECT_EQ(Count(Sent(), "UN KVOR via RELAY,WIDE\r"), 1);
    // A TNC that comes back during a pass, before a packet is sent: set up
    // first, so that the packet goes out under the call and via the path.
    ClearSent();
    TestPlatform::PortReturns(1);
    TncConverse("?KVOR?");
    EXPECT_EQ(Sent(), kInitHead + "UN KVOR via RELAY,WIDE\r" + kInitTail + "MYA RELAY\rconv\r?KVOR?\r");
}

TEST_F(Tnc, StartUpInitialisesTheTncAndArmsTwoQueries) {
    StartStation();
    EXPECT_EQ(Sent(), kInitHead + "UN KVOR via RELAY\r" + kInitTail + "MYA RELAY\rconv\r");
    EXPECT_EQ(S.QueryCount, 2);
    // Two queries on two successive housekeepings, then none.
    ClearSent();
    S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 99999;
    for (int i = 0; i < 3; i++) Housekeeping();
    EXPECT_EQ(Sent(), "?KVOR?\r?KVOR?\r");
    EXPECT_EQ(S.QueryCount, 0);
}

TEST_F(Tnc, QueriesWaitWhileTransmittingIsOff) {
    S.QueryCount = 2;
    S.XmtOn = false;
    SendQueries();
    EXPECT_EQ(Sent(), "");
    S.XmtOn = true;
    SendQueries();
    SendQueries();
    SendQueries();
    EXPECT_EQ(Sent(), "?KVOR?\r?KVOR?\r");
}

TEST_F(Tnc, TheVisitBeforeABeacon) {
    // A TNC-2 answers ctrl-C with its prompt on a new line.
    TestPlatform::FeedAt(1, Timer() + 0.1f, "\r\ncmd:");
    S.PendingTncCommand = "BT @221200/3900.00N/07700.00W/KVOR off. TNC only";
    PrepareTncForBeacon();
    EXPECT_EQ(Sent(), "\x03\rMYCALL N0CALL\rD\rBT @221200/3900.00N/07700.00W/KVOR off. TNC only\rconv\r");
    EXPECT_EQ(S.PendingTncCommand, "");
    EXPECT_EQ(RowAt(1, 60, 21), " Sending to TNC      ");
    // A TNC that says nothing is reported, and the visit goes on.
    ClearSent();
    PrepareTncForBeacon();
    EXPECT_EQ(RowAt(1, 60, 20), " *TNC not respondng*");
    EXPECT_EQ(Sent(), "\x03\rMYCALL N0CALL\rD\rconv\r");
    // With transmitting off there is no visit at all.
    ClearSent();
    S.XmtOn = false;
    PrepareTncForBeacon();
    EXPECT_EQ(Sent(), "");
}

TEST_F(Tnc, TheTerminalMovesOnlyOnReturnLineFeedAndBackspace) {
    struct { const char* name; std::string in; std::vector<std::string> rows; int row, col; } cases[] = {
        {"carriage return", "abc\rX", {"Xbc"}, 1, 2},
        {"line feed keeps the column", "ab\ncd", {"ab", "  cd"}, 2, 5},
        {"backspace", "abc\b\bX", {"aXc"}, 1, 3},
        // Nothing else from the air clears the screen or moves about on it.
        {"cursor codes are glyphs", "ab\x1e\x1f\x1c\x1d" "c", {"ab\x1e\x1f\x1c\x1d" "c"}, 1, 8},
        {"home is a glyph", "ab\x0b" "c", {"ab\x0b" "c"}, 1, 5},
        {"tab is a glyph", "a\tb", {"a\tb"}, 1, 4},
        {"form feed does not clear", "junk\x0cok", {"junk\x0cok"}, 1, 8},
        {"bell is a glyph", "a\x07" "b", {"a\x07" "b"}, 1, 4},
        {"other codes are glyphs", "a\x1b[2Jb", {"a\x1b[2Jb"}, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cls();
        Locate(1, 1);
        TermPrint(c.in);
        for (size_t r = 0; r < c.rows.size(); r++) EXPECT_EQ(Row(int(r) + 1), c.rows[r]);
        EXPECT_EQ(Scr.Row, c.row);
        EXPECT_EQ(Scr.Col, c.col);
    }
    EXPECT_EQ(TonesOf(800), 0);
    // A line feed on the last row scrolls the picture.
    Cls();
    Locate(25, 3);
    TermPrint("x\ny");
    EXPECT_EQ(Row(24), "  x");
    EXPECT_EQ(Row(25), "   y");
}

TEST_F(Tnc, InTalkModeACarriageReturnBeginsANewRow) {
    // The TNC ends its lines with a carriage return alone; a line feed
    // straight after one belongs to the same line end, one elsewhere moves
    // down as before.
    struct { const char* name; std::vector<std::string> pieces, rows; int row, col; } cases[] = {
        {"a bare return", {"cmd:mh\rN3ABC 22/12\rcmd:"}, {"cmd:mh", "N3ABC 22/12", "cmd:"}, 3, 5},
        {"return and line feed", {"one\r\ntwo\r\n"}, {"one", "two", ""}, 3, 1},
        {"the line feed in the next piece", {"one\r", "\ntwo"}, {"one", "two"}, 2, 4},
        {"two returns leave a row empty", {"a\r\rb"}, {"a", "", "b"}, 3, 2},
        {"a line feed alone keeps the column", {"ab\ncd\r"}, {"ab", "  cd", ""}, 3, 1},
        {"a line feed after a character after a return", {"a\rb\nc"}, {"a", "b", " c"}, 3, 3},
        {"backspace after a return", {"ab\r\bX"}, {"ab", "X"}, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cls();
        Locate(1, 1);
        ReturnNewLine newLine;
        for (const auto& piece : c.pieces) TermPrint(piece, &newLine);
        for (size_t r = 0; r < c.rows.size(); r++) EXPECT_EQ(Row(int(r) + 1), c.rows[r]) << "row " << r + 1;
        EXPECT_EQ(Scr.Row, c.row);
        EXPECT_EQ(Scr.Col, c.col);
    }
    // A return on the last row scrolls the picture.
    Cls();
    Locate(25, 1);
    ReturnNewLine newLine;
    TermPrint("x\ry", &newLine);
    EXPECT_EQ(Row(24), "x");
    EXPECT_EQ(Row(25), "y");
}

TEST_F(Tnc, TalkModeShowsTheTncsLinesOneARowAndSendsWhatIsTyped) {
    // The operator asks for the heard list (a typing slip taken back with
    // the Backspace key, which goes to the TNC as character 8, as ctrl-H
    // does); the TNC echoes the command and answers, every line ending in a
    // bare carriage return, from row 1 over the first line.
    TestPlatform::Type("mx");
    TestPlatform::Key(ExtKey(Scan::Backspace));
    TestPlatform::Type("h\r");
    const std::string answer = "mh\rN3ABC     12/22 11:58:01\rW3XYZ     12/22 11:40:13\rcmd:";
    TestPlatform::FeedAt(1, Timer() + 1.6f, answer);
    TestPlatform::EndAfterWaits(60);
    EXPECT_THROW(TalkMode("Entering CMD: mode..."), ProgramEnded);
    TestPlatform::EndAfterWaits(0);
    EXPECT_EQ(RowAt(1, 1, 3), "mht");
    EXPECT_EQ(Row(2), "N3ABC     12/22 11:58:01");
    EXPECT_EQ(Row(3), "W3XYZ     12/22 11:40:13");
    EXPECT_EQ(Row(4), "cmd:");
    // The bytes are the TNC's and the operator's, unchanged.
    EXPECT_EQ(Sent(), "\x03\r\nEcho ON\rFLOW on\rBK off\rmx\bh\r");
}

TEST_F(Tnc, TalkModeTalksToTheTncUntilEscape) {
    TestPlatform::Type("mh\r");
    TestPlatform::Key("\x1b");
    TalkMode("Entering CMD: mode...");
    EXPECT_EQ(Sent(), "\x03\r\nEcho ON\rFLOW on\rBK off\rmh\r\x03\r\nEcho OFF\rFLOW off\rD\rCONV\r");
    EXPECT_EQ(Row(1), "KVOR HAS RESUMED PROCESSING...");
    EXPECT_EQ(Row(23), "Enter next KVOR command...");
    EXPECT_EQ(Scr.Bg, 0);   // the map's colours are back
}

TEST_F(Tnc, TalkModeEndsByItselfWhenLeftAlone) {
    for (bool hf : {false, true}) {
        SetUp();
        S.HfMode = hf;
        float t = Timer();
        TalkMode("Entering CMD: mode...");
        float limit = hf ? 540 : 180;
        EXPECT_GT(Timer() - t, limit);
        EXPECT_LT(Timer() - t, limit + 2);
        EXPECT_EQ(Sent().substr(Sent().size() - 5), "CONV\r");
        TearDown();
    }
}

// What the screen shows while talk mode runs: the station is stopped in the
// middle of it (the test platform ends the program after a number of waits)
// and the screen read.
TEST_F(Tnc, TalkModeHidesTheBackslashEchoedForADeletion) {
    // The TNC's text is printed from row 1, column 1, over the first line.
    struct { const char* name; std::string keys, echo, row1; } cases[] = {
        {"deleted character", "\b", "\\", " ntering CMD: mode..."},
        {"typed backslash", "\\", "\\", "\\ntering CMD: mode..."},
        {"until the next key", "\b", "ab\\c\\", "abcering CMD: mode..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TestPlatform::Type(c.keys);
        // After the answer to the first ctrl-C has been waited for.
        TestPlatform::FeedAt(1, Timer() + 1.6f, c.echo);
        TestPlatform::EndAfterWaits(50);
        EXPECT_THROW(TalkMode("Entering CMD: mode..."), ProgramEnded);
        EXPECT_EQ(Row(1), c.row1);
        EXPECT_EQ(Row(25), "**** POSITION monitoring is disabled.   To return to program, hit ESCAPE  ****");
        EXPECT_EQ(Scr.Bg, 1);   // white on blue
        TestPlatform::EndAfterWaits(0);
        TearDown();
    }
}

TEST_F(Tnc, TheNavigationPortTerminal) {
    S.GpsEnabled = true;
    OpenCom(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024);
    TestPlatform::Feed(2, "$GPRMC,1\r\n");
    TestPlatform::Type("ab\r");
    // The station is stopped in the middle to read the screen: the line
    // typed on row 25, and what the receiver sent, read once the line was
    // done, from row 24.
    TestPlatform::EndAfterWaits(10);
    EXPECT_THROW(TalkToNavPort(), ProgramEnded);
    TestPlatform::EndAfterWaits(0);
    EXPECT_EQ(SerialSent(2), "ab\r\n");
    EXPECT_EQ(Row(24), "$GPRMC,1");
    EXPECT_EQ(Row(25), "ab\r");
    TestPlatform::Key("\x1b");
    TalkToNavPort();
    EXPECT_EQ(Row(1), "Enter next KVOR command...");
    // Without a receiver on the port the command does nothing.
    S.GpsEnabled = false;
    Locate(5, 1);
    Print("untouched");
    TalkToNavPort();
    EXPECT_EQ(Row(5), "untouched");
}

TEST_F(Tnc, ChooseTalkPortAsksWhichPort) {
    S.GpsEnabled = true;
    OpenCom(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024);
    TestPlatform::Type("g\n");
    TestPlatform::Key("\x1b");
    ChooseTalkPort();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Row(1), "Enter next KVOR command...");
    TestPlatform::Type("\n");
    TestPlatform::Key("\x1b");
    ChooseTalkPort();
    EXPECT_EQ(Left(Sent(), 8), "\x03\r\nEcho ");
}

struct PathCase {
    const char* name;
    std::vector<std::string> answers;   // what the TNC prints after each "UN "
    std::string typed;
    std::string path;                   // UnprotoPath afterwards
    std::string sent;                   // everything sent to the TNC
};

TEST_F(Tnc, ThePathIsReadBackFromTheTnc) {
    const PathCase cases[] = {
        {"new path", {"UNPROTO KVOR VIA RELAY,WIDE\r\ncmd:", "UNPROTO KVOR VIA WIDE\r\ncmd:"}, "WIDE", "WIDE",
         "\x03UN \rUNPROTO KVOR VIA WIDE\rUN \rconv\r"},
        {"no change", {"UNPROTO KVOR VIA RELAY,WIDE\r\ncmd:"}, "", "RELAY,WIDE", "\x03UN \rconv\r"},
        {"the TNC's own wording", {"Unproto KVOR via RELAY\r", "Unproto KVOR via WIDE,WIDE\r"}, "WIDE,WIDE",
         "WIDE,WIDE", "\x03UN \rUnproto KVOR via WIDE,WIDE\rUN \rconv\r"},
        // A heard packet in the answer's place makes the question void; it
        // is asked again, and the answer that comes after a pause is the
        // TNC's.
        {"a heard packet first", {"N3ABC>BEACON:VIA NOT-MY-PATH\r", "UNPROTO KVOR VIA RELAY,WIDE\r"}, "",
         "RELAY,WIDE", "\x03UN \rUN \rconv\r"},
        // The rest of a heard packet after a carriage return in it is never
        // the TNC's answer, however it reads.
        {"the rest of a heard packet", {"N3EVL>BEACON:hi\rUNPROTO KVOR VIA EVIL,WIDE7-7\r"}, "", "RELAY",
         "\x03UN \rUN \rUN \rconv\r"},
        {"an echo of the command", {"UN \rUNPROTO KVOR VIA RELAY,WIDE\rcmd:"}, "", "RELAY,WIDE", "\x03UN \rconv\r"},
        {"no path set", {"UNPROTO KVOR\r"}, "", "", "\x03UN \rconv\r"},
        {"silent TNC", {"", ""}, "WIDE", "RELAY", "\x03UN \rUN KVOR via WIDE\rUN \rconv\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.UnprotoPath = "RELAY";
        // Each answer arrives after the station has flushed the port and
        // asked; the second after the new path was sent.
        float t = Timer();
        if (!c.answers[0].empty()) TestPlatform::FeedAt(1, t + 0.2f, c.answers[0]);
        if (c.answers.size() > 1 && !c.answers[1].empty()) TestPlatform::FeedAt(1, t + 0.6f, c.answers[1]);
        TestPlatform::Type(c.typed + "\n");
        ChangePath();
        EXPECT_EQ(S.UnprotoPath, c.path);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(S.CurrentScreen, "VIA");
        TearDown();
    }
}

TEST_F(Tnc, APacketCutByTheQuestionIsStillAPacket) {
    // The packet begins before the station asks and its rest, with a
    // carriage return inside, comes after.
    S.UnprotoPath = "RELAY";
    TestPlatform::Feed(1, "N3EVL>BEACON:hi a");
    TestPlatform::FeedAt(1, Timer() + 0.2f, "ll\rUNPROTO KVOR VIA EVIL,WIDE7-7\r");
    TestPlatform::Type("\n");
    ChangePath();
    EXPECT_EQ(S.UnprotoPath, "RELAY");
    // What was heard is left for the receive loop.
    EXPECT_EQ(Left(S.RxBuffer, 20), "N3EVL>BEACON:hi all\r");
    ReceivePackets();
    EXPECT_EQ(S.LatestList[LatestOf("N3EVL")].Trimmed(), "N3EVL     221200 hi all");
    SendPing();
    EXPECT_EQ(Sent().find("EVIL"), std::string::npos);
}

TEST_F(Tnc, ThePathScreen) {
    TestPlatform::FeedAt(1, Timer() + 0.2f, "UNPROTO KVOR VIA RELAY,WIDE\r");
    TestPlatform::Type("\n");
    ChangePath();
    EXPECT_EQ(Row(1), " VIA DIGIPEATER CONSIDERATIONS:");
    EXPECT_EQ(Row(21), "Your current path is via RELAY,WIDE");
    EXPECT_EQ(Left(ScreenRow(23), 54), "Enter new path DIGI1,DIGI2,ETC (or CR for no change)? ");
    EXPECT_EQ(Pixel(0, 100), 14);
    EXPECT_NE(Row(24).find("| VHF | RELAY,WIDE"), std::string::npos);
    // With transmitting off the path cannot be changed: help only.
    SetUp();
    S.XmtOn = false;
    ChangePath();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Row(21), "");
}

TEST_F(Tnc, TheWideAliasIsSetWhateverTransmitting) {
    S.XmtOn = false;
    SetWideAlias();
    EXPECT_EQ(Sent(), "\x03\r\nMYA WIDE\rconv\r");
    EXPECT_EQ(S.PositList[0].From(44).substr(0, 36), "#WIDE area KVOR digi (manually set) ");
    EXPECT_EQ(S.PositList[0].Field(26, 18), "3900.00N/07700.00W");
    EXPECT_EQ(Pixel(0, 0), 12);
}

TEST_F(Tnc, PingAndWeatherQuery) {
    S.UnprotoPath = "RELAY,WIDE";
    SendPing();
    SendWeatherQuery();
    EXPECT_EQ(Sent(), "Ping! (test pkt via RELAY,WIDE)\r?WX?\r\n");
    ClearSent();
    S.XmtOn = false;
    SendPing();
    SendWeatherQuery();
    EXPECT_EQ(Sent(), "?WX?\r\n");
}

TEST_F(Tnc, NothingFromTheAirReachesTheTncAsAControlCharacter) {
    // A message whose acknowledgement digit is ctrl-C, and an object whose
    // comment ends the same way; NETCON sends received objects again.
    const std::string nasty = std::string("{") + '\x03';
    Hear("N3ABC>KVOR:N0CALL   :take this" + nasty);
    Hear("N3ABC>KVOR:BALLOON  *221015/4800.00N/01200.00W>Balloon" + nasty);
    ASSERT_GT(PositOf("BALLOON"), 0);
    S.NetconOn = true;
    SendObjects();
    // What the messages part would send back: the sender and the
    // acknowledgement with the received digit.
    S.OutMsg[1] = "N3ABC    :ack" + std::string(1, '\x03');
    S.OutCount = 1;
    SendMessages(1);
    EXPECT_NE(Sent().find("BALLOON  *221015/4800.00N/01200.00W>Balloon{"), std::string::npos);
    EXPECT_NE(Sent().find("N3ABC    :ack\r"), std::string::npos);
    EXPECT_EQ(Sent().find('\x03'), std::string::npos);
}

TEST_F(Tnc, TheNonStandardTncScreen) {
    ShowNonStandardTncs();
    std::string all;
    for (int r = 1; r <= 25; r++) all += ScreenRow(r) + "\n";
    for (const char* t : {"Turns off screen length limiter ", "Turns off outgoing Linefeeds",
                          "Turns off incomming LineFeeds", "the CTRL-T command", "ACRDISP 0", "ALFD off"})
        EXPECT_NE(all.find(t), std::string::npos) << t;
    EXPECT_EQ(Pixel(0, 0), 14);
}
