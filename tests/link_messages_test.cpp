// Messages on the test platform: lines to the station stored and answered,
// acknowledgements of its own lines, the S, E, K and M keys and the two
// windows above the status rows, read by their text cells and pixels.
#include <algorithm>

#include "core/station.h"
#include "core/text.h"
#include "files/beaconlog.h"
#include "link/messages.h"
#include "link/onceasecond.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "top/top.h"

namespace {

// The top pixel row of the windows, for InCount and OutCount lines.
int WindowTop(int in, int out) { return (23 - in - out) * 14; }

// Every byte below 32 but the carriage returns that end the lines.
bool ControlOnTheAir(const std::string& sent) {
    return std::any_of(sent.begin(), sent.end(), [](char c) { return (static_cast<unsigned char>(c) < 32 && c != '\r') || c == 127; });
}

}  // namespace

class Messages : public LinkTest {
protected:
    // One key through the dispatcher, with the answers its prompts need.
    void Press(const std::string& key, const std::string& answers = "") {
        TestPlatform::Key(key);
        TestPlatform::Type(answers);
        DispatchKey();
    }
    // Outgoing lines as the station keeps them.
    void Outgoing(std::initializer_list<std::string> lines) {
        S.OutCount = 0;
        for (const std::string& l : lines) S.OutMsg[++S.OutCount] = l;
    }
    std::string TakeSent() {
        std::string s = Sent();
        ClearSent();
        return s;
    }
};

TEST(MessageLine, ThePartsOfAnInformationField) {
    // number: the letters and digits from character 14, what an
    // acknowledgement names (of no meaning in other lines).
    struct Case { std::string info, addressee, key, number, body, lineNo; bool today; };
    const Case cases[] = {
        {"N0CALL   :are you there{1", "N0CALL   ", "ARE", "", ":are you there{1", "1", false},
        {"n0call   :hi{2", "N0CALL   ", "HI{", "2", ":hi{2", "2", false},
        {"N0CALL   :no number", "N0CALL   ", "NO ", "number", ":no number", "", false},
        {"N3ABC    :ack7", "N3ABC    ", "ACK", "7", ":ack7", "", false},
        {"N3ABC    :Rej3", "N3ABC    ", "REJ", "3", ":Rej3", "", false},
        {"N3ABC    :ack", "N3ABC    ", "ACK", "", ":ack", "", false},
        // A "{" followed by anything but a number makes none.
        {"N0CALL   :a { in it", "N0CALL   ", "A {", "", ":a { in it", "", false},
        {"N0CALL   :x{", "N0CALL   ", "X{", "", ":x{", "", false},
        {"N0CALL   :x{ ", "N0CALL   ", "X{ ", "", ":x{ ", "", false},
        {"N0CALL   :x{123456", "N0CALL   ", "X{1", "23456", ":x{123456", "", false},
        // Today's form: a ":" before the addressee, numbers of 1 to 5
        // letters and digits, compared whole.
        {":N0CALL   :hello{A7", "N0CALL   ", "HEL", "lo", ":hello{A7", "A7", true},
        {":N0CALL   :hi{12345", "N0CALL   ", "HI{", "12345", ":hi{12345", "12345", true},
        {":N3ABC    :ack12345", "N3ABC    ", "ACK", "12345", ":ack12345", "", true},
        {":N3ABC    :rej0042}", "N3ABC    ", "REJ", "0042", ":rej0042}", "", true},
        {":BLN3     :Net at 8{x1", "BLN3     ", "NET", "", ":Net at 8{x1", "x1", true},
        // A ":" first but none in character 11 is no line of today.
        {":N3ABC:hi", ":N3ABC:HI", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        MessageLine m = ParseMessageLine(c.info);
        EXPECT_EQ(m.today, c.today);
        EXPECT_EQ(m.addressee, c.addressee);
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.number, c.number);
        EXPECT_EQ(m.body, c.body);
        EXPECT_EQ(m.lineNo, c.lineNo);
    }
}

TEST_F(Messages, ALineToTheStationIsStoredAndAnswered) {
    const std::string long80 = std::string(40, 'a') + std::string(40, 'b');
    struct Case {
        const char* name;
        std::string line;
        std::string sent;      // every byte the station sends
        std::string stored;    // InMsg(1), "" when nothing is kept
        std::string all;       // AllList(1)
        std::string window;    // row 23
    };
    const Case cases[] = {
        {"numbered", "N3ABC>KVOR:N0CALL   :are you there{1", "N3ABC    :ack1\r", "N3ABC    :are you there{1",
         "N3ABC     :are you there", "Fm N3ABC    :are you there"},
        {"lower-case addressee", "N3ABC>KVOR:n0call   :hello{2", "N3ABC    :ack2\r", "N3ABC    :hello{2",
         "N3ABC     :hello", "Fm N3ABC    :hello"},
        {"without a number", "N3ABC>KVOR:N0CALL   :no number here", "N3ABC    :ack\r", "N3ABC    :no number here",
         "N3ABC     :no number here", "Fm N3ABC    :no number here"},
        {"a source with SSID", "N3ABC-9>BEACON:N0CALL   :mobile{3", "N3ABC-9  :ack3\r", "N3ABC-9  :mobile{3",
         "N3ABC-9   :mobile", "Fm N3ABC-9  :mobile"},
        // Kept to 76 characters, without the number; answered with it.
        {"80 characters of text", "N3ABC>KVOR:N0CALL   :" + long80 + "{5", "N3ABC    :ack5\r",
         "N3ABC    :" + long80.substr(0, 66), "N3ABC     :" + long80.substr(0, 66),
         "Fm N3ABC    :" + long80.substr(0, 66)},
        {"to another station", "N3ABC>KVOR:W1AW     :not for you{1", "", "", "", ""},
        {"an addressee that only begins with the call", "N3ABC>KVOR:N0CALLX  :close{1", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Hear(c.line);
        EXPECT_EQ(S.Line.kind, "Msg:");
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(S.InCount, c.stored.empty() ? 0 : 1);
        EXPECT_EQ(S.InMsg[1], c.stored);
        EXPECT_EQ(S.AllCount, c.stored.empty() ? 0 : 1);
        EXPECT_EQ(S.AllList[1].Trimmed(), c.all);
        EXPECT_EQ(TonesOf(1000), c.stored.empty() ? 0 : 1);
        // The window shows it on row 23, framed in magenta.
        EXPECT_EQ(Row(23), c.window);
        EXPECT_EQ(Pixel(320, WindowTop(1, 0)), c.stored.empty() ? 0 : 13);
        TearDown();
    }
}

TEST_F(Messages, TheSameLineThreeTimesIsStoredOnceAndAnsweredThreeTimes) {
    const std::string line = "N3ABC>KVOR:N0CALL   :are you there{1";
    Hear(line);
    EXPECT_EQ(S.Line.kind, "Msg:");
    Hear(line);
    EXPECT_EQ(S.Line.kind, "[1]");
    Hear(line);
    EXPECT_EQ(S.Line.kind, "[2]");
    EXPECT_EQ(Row(25).substr(0, 3), "[2]");
    EXPECT_EQ(Sent(), "N3ABC    :ack1\rN3ABC    :ack1\rN3ABC    :ack1\r");
    EXPECT_EQ(S.InCount, 1);
    EXPECT_EQ(S.InRepeat[1], 2);
    EXPECT_EQ(S.AllCount, 1);
    EXPECT_EQ(TonesOf(1000), 1);
    // The same text from another station, or under another number, is a
    // line of its own.
    Hear("W1AW>KVOR:N0CALL   :are you there{1");
    Hear("N3ABC>KVOR:N0CALL   :are you there{2");
    EXPECT_EQ(S.InCount, 3);
}

// Lines from stations of today: answered in their own form with their
// whole number, acknowledgements of the station's own lines compared whole.
TEST_F(Messages, LinesOfTodayAreAnsweredInTheirFormWithTheirWholeNumber) {
    struct Case {
        const char* name;
        std::string line, sent, stored, window;
    };
    const Case cases[] = {
        {"a number of 5", "N3ABC>XNET::N0CALL   :see you there{AB123", ":N3ABC    :ackAB123\r",
         "N3ABC    :see you there{AB123", "Fm N3ABC    :see you there"},
        {"a number of 1", "N3ABC-7>XNET,WIDE1-1::n0call   :hi{7", ":N3ABC-7  :ack7\r", "N3ABC-7  :hi{7",
         "Fm N3ABC-7  :hi"},
        // Today's rule: a line without a number asks for no answer.
        {"no number", "N3ABC>XNET::N0CALL   :just text", "", "N3ABC    :just text", "Fm N3ABC    :just text"},
        {"to another station", "N3ABC>XNET::W1AW     :not for you{12", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.BeaconsOnly = false;   // all destinations, as on a net of today
        Hear(c.line);
        EXPECT_EQ(S.Line.kind, "Msg:");
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(S.InMsg[1], c.stored);
        EXPECT_EQ(Row(23), c.window);
        TearDown();
    }
    // A copy is answered again, the number whole, and stored once.
    SetUp();
    S.BeaconsOnly = false;
    Hear("N3ABC>XNET::N0CALL   :again{00042");
    Hear("N3ABC>XNET::N0CALL   :again{00042");
    EXPECT_EQ(Sent(), ":N3ABC    :ack00042\r:N3ABC    :ack00042\r");
    EXPECT_EQ(S.InCount, 1);
    EXPECT_EQ(S.Line.kind, "[1]");
    // A full list rejects in the same form.
    for (int i = 2; i <= 22; i++) Hear("N3ABC>KVOR:N0CALL   :line " + std::to_string(i));
    ASSERT_EQ(S.InCount, 22);
    ClearSent();
    Hear("N3ABC>XNET::N0CALL   :no room{Q9");
    EXPECT_EQ(Sent(), ":N3ABC    :rejQ9\r");
}

TEST_F(Messages, AnAcknowledgementOfTodayMustNameTheWholeNumber) {
    S.BeaconsOnly = false;
    Outgoing({"N3ABC    :first{1", "N3ABC    :second{2"});
    S.MsgDue = 99999;
    for (const char* ignored : {"N3ABC>XNET::N0CALL   :ack12", "N3ABC>XNET::N0CALL   :ack1A",
                                "N3ABC>XNET::N0CALL   :ack01", "K2XY>XNET::N0CALL   :ack1"}) {
        SCOPED_TRACE(ignored);
        Hear(ignored);
        EXPECT_EQ(S.OutMsg[1], "N3ABC    :first{1");
        EXPECT_EQ(Sent(), "");
    }
    Hear("N3ABC>XNET::N0CALL   :ack1");
    EXPECT_EQ(S.OutMsg[1], "N3ABC    *ACK* {1");
    EXPECT_EQ(Sent(), "N3ABC    :second{2\r");
    Hear("N3ABC>XNET::N0CALL   :rej2}");
    EXPECT_EQ(S.OutMsg[2], "N3ABC    *REJ* d{2");
    EXPECT_EQ(S.InCount, 0);
}

TEST_F(Messages, BulletinsAreShownAndNeverAnswered) {
    struct Case {
        const char* name;
        std::string line;
        bool kept;
    };
    const Case cases[] = {
        {"BLN1 of today", "N3EOC>XNET::BLN1     :Race briefing at 1800{7", true},
        {"BLNZ in the station's form", "N3EOC>KVOR:BLNZ     :Hamfest Sunday", true},
        {"lower case", "N3EOC>XNET::bln0     :Repeater down", true},
        {"an acknowledgement's look", "N3EOC>XNET::BLN2     :ack1 is no ack", true},
        {"a group's bulletin", "N3EOC>XNET::BLN1WX   :Storm", true},
        {"a weather service's", "N3EOC>XNET::NWS-WARN :Gale warning{AB1", true},
        {"a group name of signs is none", "N3EOC>XNET::BLN1W_   :Storm", false},
        {"nor is BLN alone", "N3EOC>XNET::BLN      :Nothing", false},
        {"nor BLN and a sign", "N3EOC>XNET::BLN_     :Nothing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.BeaconsOnly = false;   // all destinations, as on a net of today
        Outgoing({"N3EOC    :waiting{1"});
        S.MsgDue = S.BcnDue = 99999;
        Hear(c.line);
        EXPECT_EQ(Sent(), "");
        EXPECT_EQ(S.InCount, c.kept ? 1 : 0);
        EXPECT_EQ(S.AllCount, c.kept ? 1 : 0);
        EXPECT_EQ(S.Line.kind, c.kept ? "Bln:" : "Msg:");
        EXPECT_EQ(S.OutMsg[1], "N3EOC    :waiting{1");
        if (c.kept) {
            EXPECT_EQ(Row(23).substr(0, 12), "Fm N3EOC    ");
        }
        TearDown();
    }
    // A query in a bulletin moves nothing; a copy is counted, a full list
    // keeps a new bulletin out without a word.
    SetUp();
    S.BeaconsOnly = false;
    S.BcnDue = 99999;
    Hear("N3EOC>XNET::BLN4     :?KVOR? all");
    EXPECT_EQ(S.BcnDue, 99999);
    Hear("N3EOC>XNET::BLN4     :?KVOR? all");
    EXPECT_EQ(S.Line.kind, "[1]");
    for (int i = 2; i <= 22; i++) Hear("N3ABC>KVOR:N0CALL   :line " + std::to_string(i));
    ClearSent();
    const size_t tones = TestPlatform::Tones().size();
    Hear("N3EOC>XNET::BLN5     :one too many");
    EXPECT_EQ(S.InCount, 22);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(TestPlatform::Tones().size(), tones);
}

TEST_F(Messages, AFullIncomingListAnswersNewLinesWithRej) {
    Outgoing({"W1AW     :one{1", "W1AW     :two{2"});
    for (int i = 1; i <= 20; i++) Hear("N3ABC>KVOR:N0CALL   :line " + std::to_string(i) + "{1");
    ASSERT_EQ(S.InCount, 20);
    EXPECT_EQ(S.AllCount, 20);
    ClearSent();
    const size_t tones = TestPlatform::Tones().size();
    Hear("N3ABC>KVOR:N0CALL   :one too many{7");
    EXPECT_EQ(Sent(), "N3ABC    :rej7\r");
    EXPECT_EQ(S.InCount, 20);
    EXPECT_EQ(S.AllCount, 20);
    EXPECT_EQ(S.InMsg[20], "N3ABC    :line 20{1");
    ASSERT_EQ(TestPlatform::Tones().size(), tones + 1);
    EXPECT_EQ(TestPlatform::Tones().back().hz, 1000);
    EXPECT_EQ(TestPlatform::Tones().back().ticks, 3);
    // A copy of a line already kept is still acknowledged.
    ClearSent();
    Hear("N3ABC>KVOR:N0CALL   :line 4{1");
    EXPECT_EQ(Sent(), "N3ABC    :ack1\r");
    EXPECT_EQ(S.InRepeat[4], 1);
}

TEST_F(Messages, AnAcknowledgementMarksItsLineAndSendsTheNextToThatStation) {
    Outgoing({"W1AW     :for someone else{1", "N3ABC    :first line{2", "N3ABC    :second line{3"});
    S.MsgDue = 99999;
    S.MsgPeriod = 300;
    struct Case { const char* name; std::string line; };
    const Case ignored[] = {
        {"from another station", "K2XY>KVOR:N0CALL   :ack2"},
        {"of a number not waiting", "N3ABC>KVOR:N0CALL   :ack5"},
        {"without a number", "N3ABC>KVOR:N0CALL   :ack"},
        {"to another station", "N3ABC>KVOR:W1AW     :ack2"},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        Hear(c.line);
        EXPECT_EQ(S.OutMsg[2], "N3ABC    :first line{2");
        EXPECT_EQ(Sent(), "");
        EXPECT_EQ(S.MsgDue, 99999);
        EXPECT_EQ(TonesOf(500), 0);
    }
    // An acknowledgement is neither stored nor answered.
    EXPECT_EQ(S.InCount, 0);

    Hear("N3ABC>KVOR:N0CALL   :ack2");
    EXPECT_EQ(S.OutMsg[2], "N3ABC    *ACK*  line{2");
    EXPECT_EQ(S.OutMsg[1], "W1AW     :for someone else{1");
    // The round starts again from the acknowledged line: the next line to
    // N3ABC goes out at once, and the period starts from 8.
    EXPECT_EQ(Sent(), "N3ABC    :second line{3\r");
    EXPECT_FLOAT_EQ(S.MsgPeriod, 8 * 1.4f);
    EXPECT_FLOAT_EQ(S.MsgDue, Timer() + S.MsgPeriod);
    EXPECT_EQ(TonesOf(500), 1);
    EXPECT_EQ(TestPlatform::Tones().back().ticks, 2);
    // The window shows the line marked.
    EXPECT_EQ(Row(22), "To N3ABC    *ACK*  line");
    // A second acknowledgement of the same line finds nothing waiting.
    ClearSent();
    Hear("N3ABC>KVOR:N0CALL   :ack2");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(TonesOf(500), 1);
    // A rejection marks the line the same way, with REJ.
    Hear("N3ABC>KVOR:N0CALL   :rej3");
    EXPECT_EQ(S.OutMsg[3], "N3ABC    *REJ* d line{3");
}

TEST_F(Messages, AnAcknowledgementOfAShortLineMarksItAll) {
    Outgoing({"N3ABC    :x{4"});
    Hear("N3ABC>KVOR:N0CALL   :ack4");
    EXPECT_EQ(S.OutMsg[1], "N3ABC    *ACK* ");
    // Acknowledged: never sent again.
    S.MsgDue = 0;
    ClearSent();
    RunFor(30);
    EXPECT_EQ(Count(Sent(), "N3ABC"), 0);
}

TEST_F(Messages, AQueryInAMessageAnswersInTenSecondsAndIsKept) {
    for (const char* text : {"?KVOR? where are you", "?kvor?"}) {
        SCOPED_TRACE(text);
        SetUp();
        S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 99999;
        Hear(std::string("N3ABC>KVOR:N0CALL   :") + text + "{4");
        const float now = Timer();
        for (float due : {S.BcnDue, S.PosDue, S.ObjDue, S.MsgDue}) EXPECT_FLOAT_EQ(due, now + 10);
        EXPECT_EQ(Sent(), "N3ABC    :ack4\r");
        EXPECT_EQ(S.InCount, 1);
        TearDown();
    }
    // A line to another station moves nothing.
    SetUp();
    S.BcnDue = 99999;
    Hear("N3ABC>KVOR:W1AW     :?KVOR?{4");
    EXPECT_EQ(S.BcnDue, 99999);
}

TEST_F(Messages, WithTransmittingOffNothingIsSentNotEvenAnAcknowledgement) {
    S.XmtOn = false;
    Outgoing({"N3ABC    :first{1", "N3ABC    :second{2"});
    Hear("N3ABC>KVOR:N0CALL   :are you there{1");
    Hear("N3ABC>KVOR:N0CALL   :are you there{1");
    Hear("N3ABC>KVOR:N0CALL   :ack1");
    S.MsgDue = 0;
    RunFor(20);
    Press("M");
    EXPECT_EQ(Sent(), "");
    // What came in is kept all the same.
    EXPECT_EQ(S.InCount, 1);
    EXPECT_EQ(S.InRepeat[1], 1);
    EXPECT_EQ(S.OutMsg[1], "N3ABC    *ACK* {1");
}

TEST_F(Messages, NothingFromTheAirOrTheKeyboardPutsAControlCharacterOnTheAir) {
    Hear(std::string("N3\x01" "BC>KVOR:N0CALL   :bell\x07 esc\x1b[2J{\x03"));
    Hear(std::string("N3ABC>KVOR:N0CALL   :ok{\x1b"));
    Hear(std::string("N3ABC>KVOR:N0CALL   :and\x7f{2"));
    Press("S", std::string("W1\x02" "AW\x7f\nhi\x03 th\x7f" "ere\x18\n"));
    const std::string sent = Sent();
    EXPECT_FALSE(ControlOnTheAir(sent)) << sent;
    // A control character in a received line is a blank by the time the
    // line is read, so the call and the line number carry blanks, not codes.
    EXPECT_NE(sent.find("N3 BC    :ack"), std::string::npos) << sent;
    EXPECT_NE(sent.find("N3ABC    :ack2\r"), std::string::npos) << sent;
    // The DEL typed after the call goes too, and the call with it is 8 wide.
    EXPECT_NE(sent.find("W1AW    :hi there{1\r"), std::string::npos) << sent;
    // The window shows the line as it was kept, blanks where the codes were,
    // and nothing else on the screen moved.
    EXPECT_EQ(ScreenRow(21).substr(0, 26), "Fm N3 BC    :bell  esc [2J");
}

TEST_F(Messages, TheWindowsStandAboveTheStatusRows) {
    for (int i = 1; i <= 3; i++) Hear("N3ABC>KVOR:N0CALL   :incoming " + std::to_string(i) + "{" + std::to_string(i));
    Outgoing({"W1AW     :out one{1", "K2XY     :out two{2"});
    S.MsgWindowsDrawn = false;
    DrawMessageWindows();
    EXPECT_EQ(Row(18), "");
    EXPECT_EQ(Row(19), "To W1AW     :out one");
    EXPECT_EQ(Row(20), "To K2XY     :out two");
    EXPECT_EQ(Row(21), "Fm N3ABC    :incoming 1");
    EXPECT_EQ(Row(22), "Fm N3ABC    :incoming 2");
    EXPECT_EQ(Row(23), "Fm N3ABC    :incoming 3");
    // The frame runs round both, with a line between them; its right edge
    // stands at pixel 638.
    const int top = WindowTop(3, 2);
    EXPECT_EQ(top, 252);
    for (int x : {0, 320, 638}) EXPECT_EQ(Pixel(x, top), 13) << x;
    EXPECT_EQ(Pixel(320, top + 2 * 14), 13);
    EXPECT_EQ(Pixel(320, 23 * 14), 13);
    EXPECT_EQ(Pixel(0, top + 40), 13);
    EXPECT_EQ(Pixel(638, top + 40), 13);
    EXPECT_EQ(Pixel(639, top + 40), 0);
    EXPECT_FALSE(S.Hooked);
    EXPECT_TRUE(S.MsgWindowsDrawn);
    // Drawn again while current, the incoming window is left alone.
    Locate(22, 1);
    Print("scribbled");
    DrawMessageWindows();
    EXPECT_EQ(Row(22).substr(0, 9), "scribbled");
    // In the packet view it is drawn every time.
    S.PacketView = true;
    DrawMessageWindows();
    EXPECT_EQ(Row(22), "Fm N3ABC    :incoming 2");
}

TEST_F(Messages, TheSKeyAsksInTheMessageRowsAndSendsTheLine) {
    Hear("N3ABC>KVOR:N0CALL   :incoming{1");
    ClearSent();
    const size_t beeps = size_t(TonesOf(800));
    std::vector<std::string> firstPrompt, secondPrompt;
    int cyan1 = -1, cyan2 = -1;
    TestPlatform::WhenIdle([&] {
        firstPrompt = {Row(22), Row(23), Row(25)};
        cyan1 = Pixel(320, WindowTop(1, 1));
        TestPlatform::Type("n3abc\n");
        TestPlatform::WhenIdle([&] {
            secondPrompt = {Row(22)};
            cyan2 = Pixel(0, WindowTop(1, 1) + 5);
            TestPlatform::Type("see you at the field day\n");
        });
    });
    Press("S");
    ASSERT_EQ(firstPrompt.size(), 3u);
    // The new line is the last row of the outgoing window, above the
    // incoming one; the warning stands on row 25 in a red frame.
    EXPECT_EQ(firstPrompt[0], "To:");
    EXPECT_EQ(firstPrompt[1], "Fm N3ABC    :incoming");
    EXPECT_EQ(firstPrompt[2], " ***  KVOR msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  ***");
    EXPECT_EQ(Pixel(0, 24 * 14), 12);
    EXPECT_EQ(Pixel(630, 24 * 14 + 5), 12);
    EXPECT_EQ(cyan1, 11);
    ASSERT_EQ(secondPrompt.size(), 1u);
    EXPECT_EQ(secondPrompt[0], "Entr MsgText:");
    EXPECT_EQ(cyan2, 11);

    ASSERT_EQ(S.OutCount, 1);
    EXPECT_EQ(S.OutMsg[1], "N3ABC    :see you at the field day{1");
    EXPECT_EQ(Sent(), "N3ABC    :see you at the field day{1\r");
    EXPECT_FLOAT_EQ(S.MsgPeriod, 8 * 1.4f);
    EXPECT_EQ(Row(22), "To N3ABC    :see you at the field day");
    EXPECT_EQ(Row(23), "Fm N3ABC    :incoming");
    EXPECT_EQ(Pixel(320, WindowTop(1, 1)), 13);
    EXPECT_EQ(S.AllList[S.AllCount].Trimmed(), ">N3ABC    :see you at the field day{1");
    // Beeps at each question and at each drawing of the windows.
    EXPECT_EQ(size_t(TonesOf(800)), beeps + 4);

    // The next S offers the previous addressee: Enter takes it.
    std::string offered;
    TestPlatform::WhenIdle([&] {
        offered = Row(22);
        TestPlatform::Type("\nsecond line\n");
    });
    Press("S");
    EXPECT_EQ(offered, "To:N3ABC");
    EXPECT_EQ(S.OutMsg[2], "N3ABC    :second line{2");
    // A blank before the addressee is dropped, a longer one cut to 9.
    Press("S", " w1aw\nhello\n");
    EXPECT_EQ(S.OutMsg[3], "W1AW     :hello{3");
    Press("S", "AVERYLONGCALL\nhi\n");
    EXPECT_EQ(S.OutMsg[4], "AVERYLONG:hi{4");
}

TEST_F(Messages, AnEmptyTextCancelsTheNewLine) {
    Outgoing({"W1AW     :waiting{1"});
    Press("S", "N3ABC\n\n");
    EXPECT_EQ(S.OutCount, 1);
    EXPECT_EQ(S.OutMsg[2], "");
    EXPECT_EQ(S.MsgLineNo, 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(Row(23), "To W1AW     :waiting");
    // The row the window had grown into is blank again, frame and all.
    EXPECT_EQ(Row(22), "");
    EXPECT_EQ(Pixel(320, WindowTop(0, 2)), 0);
    EXPECT_EQ(Pixel(320, WindowTop(0, 1)), 13);
}

TEST_F(Messages, LineNumbersRunFromOneToNineAndStartAgain) {
    S.MsgLineNo = 8;
    Press("S", "N3ABC\nnine\n");
    Press("S", "N3ABC\none again\n");
    EXPECT_EQ(S.OutMsg[1], "N3ABC    :nine{9");
    EXPECT_EQ(S.OutMsg[2], "N3ABC    :one again{1");
    EXPECT_EQ(S.MsgLineNo, 1);
}

TEST_F(Messages, ATextOfEightyCharactersIsSentWithItsFirstSixtySeven) {
    const std::string text = std::string(60, 'x') + "0123456789abcdefghij";
    Press("S", "N3ABC\n" + text + "\n");
    EXPECT_EQ(S.OutMsg[1], "N3ABC    :" + text.substr(0, 67) + "{1");
    EXPECT_EQ(Sent(), "N3ABC    :" + std::string(60, 'x') + "0123456{1\r");
    // The window shows it cut to the row.
    EXPECT_EQ(Row(23), "To N3ABC    :" + text.substr(0, 67));
}

TEST_F(Messages, NoNewLineBeyondTheRowsOrNineWaitingLines) {
    // Nine lines, none acknowledged: S does nothing at all.
    for (int i = 1; i <= 9; i++) S.OutMsg[i] = "N3ABC    :line " + std::to_string(i) + "{" + std::to_string(i);
    S.OutCount = 9;
    Press("S", "W1AW\nhello\n");
    EXPECT_EQ(S.OutCount, 9);
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(Sent(), "");
    // One of them acknowledged: it makes room.
    while (InKey() != "") {}
    S.OutMsg[4] = "N3ABC    *ACK* 4{4";
    Press("S", "W1AW\nhello\n");
    EXPECT_EQ(S.OutCount, 9);
    EXPECT_EQ(S.OutMsg[4], "N3ABC    :line 5{5");
    EXPECT_EQ(S.OutMsg[9], "W1AW     :hello{1");
    // Twenty-two rows in all: with them full, S warns and stops.
    Outgoing({"W1AW     :one{1", "W1AW     :two{2"});
    S.InCount = 20;
    for (int i = 1; i <= 20; i++) S.InMsg[i] = "N3ABC    :in{1";
    ClearSent();
    Press("S", "K2XY\nhello\n");
    EXPECT_EQ(S.OutCount, 2);
    EXPECT_EQ(Row(25), " ***  KVOR msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  ***");
    EXPECT_EQ(Sent(), "");
}

TEST_F(Messages, TheEKeyErasesAnAcknowledgedLineOrElseTheOldest) {
    Hear("N3ABC>KVOR:N0CALL   :incoming{1");
    Outgoing({"W1AW     :first{1", "N3ABC    *ACK* nd{2", "K2XY     :third{3"});
    S.MsgWindowsDrawn = false;
    DrawMessageWindows();
    EXPECT_EQ(Row(20), "To W1AW     :first");
    ClearSent();
    Press("E");
    EXPECT_EQ(S.OutCount, 2);
    EXPECT_EQ(S.OutMsg[1], "W1AW     :first{1");
    EXPECT_EQ(S.OutMsg[2], "K2XY     :third{3");
    EXPECT_EQ(S.OutMsg[3], "");
    // The top row of the window is blanked; the window is one row lower.
    EXPECT_EQ(Row(20), "");
    EXPECT_EQ(Row(21), "To W1AW     :first");
    EXPECT_EQ(Row(22), "To K2XY     :third");
    EXPECT_EQ(Row(23), "Fm N3ABC    :incoming");
    EXPECT_EQ(Pixel(320, WindowTop(1, 2)), 13);
    EXPECT_EQ(Pixel(320, WindowTop(1, 3)), 0);
    EXPECT_EQ(Sent(), "");
    // None acknowledged: the oldest goes, and a new round sends the rest.
    Press("E");
    EXPECT_EQ(S.OutCount, 1);
    EXPECT_EQ(S.OutMsg[1], "K2XY     :third{3");
    EXPECT_EQ(Sent(), "K2XY     :third{3\r");
    EXPECT_EQ(Row(21), "");
    EXPECT_EQ(Row(22), "To K2XY     :third");
    Press("E");
    Press("E");
    EXPECT_EQ(S.OutCount, 0);
}

TEST_F(Messages, TheKKeyKillsTheOldestIncomingLine) {
    for (int i = 1; i <= 3; i++) Hear("N3ABC>KVOR:N0CALL   :incoming " + std::to_string(i) + "{" + std::to_string(i));
    Hear("N3ABC>KVOR:N0CALL   :incoming 3{3");
    Outgoing({"W1AW     :out{1"});
    S.MsgWindowsDrawn = false;
    DrawMessageWindows();
    Press("K");
    EXPECT_EQ(S.InCount, 2);
    EXPECT_EQ(S.InMsg[1], "N3ABC    :incoming 2{2");
    EXPECT_EQ(S.InMsg[2], "N3ABC    :incoming 3{3");
    EXPECT_EQ(S.InRepeat[2], 1);
    EXPECT_EQ(S.InMsg[3], "");
    EXPECT_EQ(Row(19), "");
    EXPECT_EQ(Row(20), "");
    EXPECT_EQ(Row(21), "To W1AW     :out");
    EXPECT_EQ(Row(22), "Fm N3ABC    :incoming 2");
    EXPECT_EQ(Row(23), "Fm N3ABC    :incoming 3");
    EXPECT_EQ(Pixel(320, WindowTop(2, 1)), 13);
    // A freed row takes a new line again.
    Hear("N3ABC>KVOR:N0CALL   :incoming 4{4");
    EXPECT_EQ(S.InCount, 3);
    Press("K");
    Press("K");
    Press("K");
    Press("K");
    EXPECT_EQ(S.InCount, 0);
}

TEST_F(Messages, TheMKeySendsTheWaitingLinesAndDrawsTheWindows) {
    Outgoing({"N3ABC    :first{1", "N3ABC    :second{2", "W1AW     *ACK* {3", "K2XY     :hello{4"});
    S.MsgPeriod = 10;
    S.MsgDue = 99999;
    Press("M");
    EXPECT_EQ(Sent(), "N3ABC    :first{1\rK2XY     :hello{4\r");
    EXPECT_FLOAT_EQ(S.MsgPeriod, 20);
    EXPECT_FLOAT_EQ(S.MsgDue, Timer() + 20);
    EXPECT_EQ(Row(20), "To N3ABC    :first");
    EXPECT_EQ(Row(22), "To W1AW     *ACK*");
    EXPECT_EQ(Row(23), "To K2XY     :hello");
    EXPECT_EQ(Pixel(320, WindowTop(0, 4)), 13);
}

TEST_F(Messages, AWaitingLineRepeatsOnTheDecayingPeriodUntilAcknowledged) {
    S.BcnDue = S.PosDue = S.ObjDue = 99999;
    Press("S", "N3ABC\nare you there\n");
    EXPECT_EQ(TakeSent(), "N3ABC    :are you there{1\r");
    // The housekeeping on every whole second, as a main loop with a clock
    // step on each of them would run it: the line goes out again at the
    // first whole second after it is due.
    std::vector<float> at;
    const int start = int(Timer());
    for (int s = start + 1; s <= start + 90; s++) {
        ToSecond(s);
        Housekeeping();
        if (TakeSent() == "N3ABC    :are you there{1\r") at.push_back(float(s - start));
    }
    // 8 grows by 1.4 with each round: 11.2, 15.68, 21.95, 30.73 seconds.
    ASSERT_EQ(at.size(), 4u);
    const float periods[] = {11.2f, 15.68f, 21.95f, 30.73f};
    float last = 0;
    for (size_t i = 0; i < 4; i++) {
        EXPECT_GT(at[i] - last, periods[i] - 0.01f) << i;
        EXPECT_LE(at[i] - last, periods[i] + 1) << i;
        last = at[i];
    }
    Hear("N3ABC>KVOR:N0CALL   :ack1");
    for (int s = start + 91; s <= start + 300; s++) {
        ToSecond(s);
        Housekeeping();
    }
    EXPECT_EQ(Count(Sent(), "N3ABC"), 0);
}

TEST_F(Messages, MessagesGoIntoTheAllListAndTheBeaconLog) {
    Hear("N3ABC>KVOR:N0CALL   :are you there{1");
    Press("S", "N3ABC\nyes I am\n");
    Hear("N3ABC>KVOR:N0CALL   :ack1");   // an acknowledgement is no entry
    ASSERT_EQ(S.AllCount, 2);
    S.LogForce = true;
    BeaconLogSave();
    EXPECT_EQ(ReadFile("BL221200.LOG"), "N3ABC     :are you there\r\n>N3ABC    :yes I am{1\r\n");
}
