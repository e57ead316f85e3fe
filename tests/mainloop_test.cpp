// Start-up, the main loop's whole-second housekeeping, Delay and the TNC
// line reader, on the test platform.
#include "core/controls.h"
#include "core/io.h"
#include "core/prompt.h"
#include "core/secondhook.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "link/onceasecond.h"
#include "link/tnc.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/harness.h"
#include "top/top.h"

class MainLoopTest : public StationTest {
protected:
    void OpenTnc() {
        S.TncEnabled = true;
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    }
    // A configuration file of 21 lines for a station without ports, so that
    // start-up reads it instead of asking its questions.
    void WriteConfig(const std::string& name, const std::string& own, const std::string& mode = "TNC") {
        WriteFile(name, own + "\r\nNONE\r\n" + mode +
                            "\r\n 0 \r\n9600\r\n 0 \r\n 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\n"
                            "NONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
    }
};

TEST_F(MainLoopTest, WholeSecondsAreTheStepsThatLandOnThem) {
    // Step k reads floor(k * 8640000 / 1573040) hundredths: 5 or 6 apart.
    TestPlatform::SetHundredths(0);
    int whole = 0, prev = TimerHundredths();
    for (int i = 0; i < 18207; i++) {   // a little over 1000 seconds
        TestPlatform::Step(1);
        int now = TimerHundredths();
        int d = now - prev;
        EXPECT_TRUE(d == 5 || d == 6) << now;
        prev = now;
        if (WholeSecond()) whole++;
    }
    // Only about one second in five and a half has a step on its start.
    EXPECT_GT(whole, 150);
    EXPECT_LT(whole, 220);
}

TEST_F(MainLoopTest, HousekeepingRunsOnEveryPassOfAWholeSecond) {
    TestPlatform::SetTime(13, 0, 1);
    ASSERT_TRUE(WholeSecond());
    S.HourSlot = 0;
    S.QueryFactor = 0;
    S.HfMode = true;
    MainLoopPass();
    EXPECT_EQ(S.HourSlot, 1);
    EXPECT_EQ(S.HeardCount[1][0], 13);
    EXPECT_EQ(S.QueryFactor, 4);
    EXPECT_EQ(S.TimeGroup.substr(2, 4), "1300");
    // Not on a whole second: nothing.
    TestPlatform::SetHundredths(13 * 360000 + 105);
    ASSERT_FALSE(WholeSecond());
    S.HfMode = false;
    MainLoopPass();
    EXPECT_EQ(S.QueryFactor, 4);
}

TEST_F(MainLoopTest, TheBeaconGoesOutWithinASecondOfFallingDue) {
    // One pass a clock step: whichever second the beacon falls due in, also
    // one in which no step lands on the whole second, it goes out in it.
    OpenTnc();
    S.XmtOn = true;
    S.PosDue = S.ObjDue = S.MsgDue = 86500;
    S.LatestList[0] = "N0CALL    221200 @221200/KVOR test beacon";
    for (int k = 1; k <= 20; k++) {
        SCOPED_TRACE(k);
        const float due = Timer() + 0.5f;
        S.BcnDue = due;
        SerialClearSent(1);
        float pass = Timer();
        while (SerialSent(1).find("test beacon") == std::string::npos && Timer() < due + 10) {
            TestPlatform::Step(1);
            pass = Timer();
            MainLoopPass();
        }
        // Measured at the start of the pass that sent it: the TNC's visit
        // to its command mode before a beacon takes time of its own.
        EXPECT_LT(pass - due, 1.0f);
    }
}

TEST_F(MainLoopTest, EachWholeSecondPassedRunsTheHousekeepingOnce) {
    // The runs counted by the net queries they send, from a pass on a whole
    // second to the next pass.
    struct Case { const char* what; double from, to; int runs; };
    const double h12 = 12 * 3600.0;
    const Case cases[] = {
        {"the next second, off its start", h12, h12 + 1.3, 1},
        {"a busy pass that missed two steps", h12, h12 + 2.4, 2},
        {"the same second again", h12, h12 + 0.6, 0},
        {"a minute at a prompt: a few, then the clock", h12, h12 + 60.3, 3},
        {"over midnight", 86399, 0.3, 1},
        {"a clock set back an hour", h12 + 3600, h12 + 0.3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        OpenTnc();
        S.XmtOn = true;
        S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 86500;
        TestPlatform::SetHundredths(int(c.from * 100 + 0.5));
        ASSERT_TRUE(WholeSecond());
        MainLoopPass();
        S.QueryCount = 9;
        SerialClearSent(1);
        TestPlatform::SetHundredths(int(c.to * 100 + 0.5));
        MainLoopPass();
        EXPECT_EQ(9 - S.QueryCount, c.runs);
        std::string queries;
        for (int i = 0; i < c.runs; i++) queries += "?KVOR?\r";
        EXPECT_EQ(SerialSent(1), queries);
        // And none again within that second.
        TestPlatform::Step(1);
        if (!WholeSecond()) {
            MainLoopPass();
            EXPECT_EQ(9 - S.QueryCount, c.runs);
        }
        TearDown();
    }
}

TEST_F(MainLoopTest, AnAlarmSoundsTenTones) {
    TestPlatform::SetTime(13, 0, 1);
    S.AlarmOn = true;
    Housekeeping();
    int twoK = 0;
    for (auto& t : TestPlatform::Tones()) twoK += t.hz == 2000;
    EXPECT_EQ(twoK, 10);
}

TEST_F(MainLoopTest, DelayWaitsAcrossMidnight) {
    TestPlatform::SetTime(23, 59, 59.9);
    float start = Timer();
    int waits = TestPlatform::Waits();
    Delay(0.5f);
    // The clock went round: the wait started again after midnight.
    EXPECT_LT(Timer(), start);
    EXPECT_GE(Timer(), 0.5f);
    EXPECT_GT(TestPlatform::Waits() - waits, 8);
    EXPECT_EQ(DateText(), "12-23-2026");
}

TEST_F(MainLoopTest, ReadTncLineCutsAtTheCarriageReturn) {
    OpenTnc();
    TestPlatform::Feed(1, "N3ABC>BEACON:hello\r\nW1AW>ID:x");
    ReadTncLine1();
    EXPECT_EQ(S.RxLine, "N3ABC>BEACON:hello");
    EXPECT_FALSE(S.RxTimedOut);
    // The line feed left from that line is dropped from the next.
    TestPlatform::Feed(1, "yz\r");
    ReadTncLine1();
    EXPECT_EQ(S.RxLine, "W1AW>ID:xyz");
    EXPECT_EQ(S.RxBuffer, "");
}

TEST_F(MainLoopTest, APromptWithoutCarriageReturnComesAfterTheTimeOut) {
    OpenTnc();
    TestPlatform::Feed(1, "\ncmd:");
    float t0 = Timer();
    ReadTncLine1();
    EXPECT_EQ(S.RxLine, "cmd:");
    EXPECT_TRUE(S.RxTimedOut);
    EXPECT_GE(Timer() - t0, 1.0f);
    EXPECT_LT(Timer() - t0, 1.1f);
    // With nothing at all the four-second reader returns an empty line.
    t0 = Timer();
    ReadTncLine4();
    EXPECT_EQ(S.RxLine, "");
    EXPECT_GE(Timer() - t0, 4.0f);
}

TEST_F(MainLoopTest, ALineWithoutEndCannotGrowWithoutBound) {
    OpenTnc();
    // 8000 characters without a carriage return, arriving in pieces.
    float t = Timer();
    for (int i = 0; i < 40; i++) TestPlatform::FeedAt(1, t + 0.02f * float(i), std::string(200, 'x'));
    TestPlatform::FeedAt(1, t + 0.9f, "yyy\rN3ABC>BEACON:ok\r");
    ReadTncLine1();
    EXPECT_EQ(int(S.RxLine.size()), RxLineLimit);
    EXPECT_EQ(S.RxLine.find('y'), std::string::npos);
    ReadTncLine1();
    EXPECT_EQ(S.RxLine, "N3ABC>BEACON:ok");
    // A device that never ends its line: each time-out gives a bounded line.
    for (int i = 0; i < 30; i++) TestPlatform::FeedAt(1, Timer() + 0.1f * float(i), std::string(100, 'q'));
    ReadTncLine1();
    EXPECT_LE(int(S.RxLine.size()), RxLineLimit);
    EXPECT_LE(int(S.RxBuffer.size()), RxLineLimit);
}

TEST_F(MainLoopTest, FlushTncInputDropsWhatWaits) {
    OpenTnc();
    TestPlatform::Feed(1, "old stuff\r");
    S.RxBuffer = "half a li";
    FlushTncInput();
    EXPECT_EQ(S.RxBuffer, "");
    EXPECT_EQ(Loc(1), 0);
    // Without a TNC it does nothing.
    S.TncEnabled = false;
    S.RxBuffer = "kept";
    FlushTncInput();
    EXPECT_EQ(S.RxBuffer, "kept");
}

TEST_F(MainLoopTest, ClearPromptLineBlanksAndFramesRowTwentyThree) {
    Locate(23, 1);
    Print("old prompt");
    ClearPromptLine();
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(Scr.Row, 23);
    EXPECT_EQ(Scr.Col, 2);
    EXPECT_EQ(Pixel(0, 14 * 22 - 1), 11);
    EXPECT_EQ(Pixel(639, 14 * 23), 11);
    EXPECT_EQ(Pixel(320, 14 * 22 - 1), 11);
}

TEST_F(MainLoopTest, WithoutAConfigurationTheQuestionsWaitUnderTheNotice) {
    WriteFile("MAPLIST.map", "39\n76\n64\n0\n");
    std::string row1, row23, row25;
    TestPlatform::WhenIdle([&] {
        row1 = Row(1);
        row23 = Row(23);
        row25 = Row(25);
        TestPlatform::Type("n0call\nn\nn\n\n");
    });
    StartUp();
    EXPECT_EQ(row23, " Enter your  CALLSIGN or USERID ?");
    EXPECT_EQ(row25, "***| Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***");
    EXPECT_EQ(Mid(row1, 59, 21), "\\CFIG212.KVO-NotFound");
    EXPECT_EQ(S.OwnCall9, "N0CALL   ");
    EXPECT_TRUE(S.OwnPosDefault);
    EXPECT_EQ(Row(23), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **");
}

TEST_F(MainLoopTest, StartUpShowsTheNoticeAndFillsTheOwnEntries) {
    WriteConfig("CFIG212.KVO", "N0CALL    121200 @121200/4800.00N/01200.00W-Home");
    WriteFile("MAPLIST.map", "39\n76\n64\n0\n");
    // The TNC's initialisation moves the clock on during start-up.
    float t0 = Timer();
    StartUp();
    // With a configuration the map is shown.
    EXPECT_EQ(S.CurrentScreen, "MAP");
    EXPECT_EQ(RowAt(25, 16, 24), "|<-- 64 Statute Mi -->  ");
    EXPECT_EQ(S.OwnCall, "N0CALL");
    EXPECT_EQ(S.LatestList[0].Trimmed(), "N0CALL    " + S.TimeGroupSp + "@" + S.TimeGroup + "/KVOR " KVOR_VERSION " on line.");
    EXPECT_EQ(S.LatestList[0].Field(25, 6), "/KVOR ");
    EXPECT_EQ(S.LatestList[0].Field(31, int(std::string_view(KVOR_VERSION).size())), KVOR_VERSION);
    EXPECT_FLOAT_EQ(S.BcnDue, t0 + 2);
    EXPECT_EQ(S.ConfigFile, "\\CFIG212.KVO");
    EXPECT_EQ(S.CurrentFileName, "COMM");
    EXPECT_EQ(S.BcnPeriod, 5);
    EXPECT_EQ(S.AlarmIndex, -1);
}

TEST_F(MainLoopTest, PacketsHeardBeforeTheFirstHousekeepingAreCounted) {
    struct Case { int hour, minute; const char* hours; };
    const Case cases[] = {
        {12, 0, "Time(Hrs) 12"},
        {0, 10, "Time(Hrs)  0"},   // hour 0 is also the hour an empty slot 0 holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        S = Station{};
        TestPlatform::SetTime(c.hour, c.minute, 0);
        RefreshTimeGroups();
        WriteFile("CFIG212.KVO", "N0CALL    121200 @121200/4800.00N/01200.00W-Home\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n"
                                 " 0 \r\n 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n"
                                 " 0 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
        WriteFile("MAPLIST.map", "39\n76\n64\n0\n");
        StartUp();
        ASSERT_TRUE(S.TncEnabled);
        // A packet right after start-up, before a clock step lands on a
        // whole second and the housekeeping runs.
        while (WholeSecond()) TestPlatform::Step(1);
        TestPlatform::Feed(1, "K3ANN>BEACON:!3858.68N/07629.52W-Annapolis\r");
        MainLoopPass();
        ASSERT_EQ(S.LatestList[1].Field(1, 5), "K3ANN");
        ShowWhen();
        EXPECT_EQ(Row(4), c.hours);
        EXPECT_EQ(Row(7), "K3ANN      1");
        // The housekeeping keeps counting in the same slot.
        while (!WholeSecond()) TestPlatform::Step(1);
        MainLoopPass();
        EXPECT_EQ(S.HourSlot, 1);
        SerialClose(1);
    }
}

TEST_F(MainLoopTest, TheEditionsSetTheirFlagsAndFiles) {
    WriteConfig("CFIG212.YP", "YP676     121200 @121200/3858.00N/07629.00W-Boat");
    WriteConfig("CFIG212.TVN", "WATCH     121200 *******/3858.00N/07629.00W/TAVN", "tavn");
    WriteFile("MAPLIST.YP", "39\n76\n64\n0\n");
    SelectEdition(Edition::YP);
    StartUp();
    EXPECT_FALSE(S.StandardEdition);
    EXPECT_TRUE(S.YPEdition);
    EXPECT_EQ(S.ConfigFile, "\\CFIG212.YP");
    EXPECT_EQ(S.MapListFile, "MAPLIST.YP");
    EXPECT_FALSE(S.LogOn);
    EXPECT_EQ(S.PositList[0].Field(26, 26), "0000.00N/00000.00W/Default");

    S = Station{};
    SelectEdition(Edition::Teskar);
    StartUp();
    EXPECT_EQ(S.ConfigFile, "\\CFIG212.TVN");
    EXPECT_EQ(S.LatestList[0].Field(25, 8), "/TESKAR ");
    EXPECT_EQ(Row(25), "*****|    Hit  H  or ?  for Help    |***|    Hit Space Bar to draw MAP   |*****");
}

TEST_F(MainLoopTest, TheControlsLineShowsTheSwitches) {
    S.TncEnabled = true;
    S.XmtOn = true;
    S.UnprotoPath = "RELAY,WIDE,SOMEWHERE-FAR-AWAY";
    S.PositPeriod = 33;
    ControlsLine();
    EXPECT_EQ(Row(24), "     | TNC | XMT-ON | UPLNK | LOGon | BEACONS | noCW | VHF | RELAY,WIDE,SOMEWHER");
    EXPECT_EQ(S.PositPeriod, 120);
    EXPECT_EQ(Pixel(0, 14 * 23), 14);
    // Without a TNC port transmitting is off; HF sets the longer period.
    S.TncEnabled = false;
    S.HfMode = true;
    S.AutoDisplay = true;
    S.WxStation = true;
    S.CwOn = true;
    S.BeaconsOnly = false;
    ControlsLine();
    EXPECT_FALSE(S.XmtOn);
    EXPECT_EQ(Row(24).substr(0, 64), " ATO | WX  | xmtoff | UPLNK | LOGon | allpkts | *CW* | HF  | REL");
    // A weather station reports every 12 minutes on either band.
    EXPECT_EQ(S.PositPeriod, 720);
    S.WxStation = false;
    ControlsLine();
    EXPECT_EQ(S.PositPeriod, 480);
}

TEST_F(MainLoopTest, ConverseLinesCarryNoControlCharacters) {
    S.TncEnabled = true;
    OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    TncConverse(std::string("N3ABC    :ack") + '\x03');
    TncCommand("MYCALL N0CALL");
    EXPECT_EQ(SerialSent(1), "N3ABC    :ack\rMYCALL N0CALL\r");
}
