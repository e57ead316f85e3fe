// The station's own transmissions: the four schedules with their growth,
// ceilings and the midnight rule, the station update and the ToGo box.
//
// The main loop runs the housekeeping only on a clock step that lands on a
// whole second; these tests move the clock to each whole second in turn and
// run the housekeeping there, as a loop with a step on every second would.
#include <cmath>

#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "core/version.h"
#include "link/onceasecond.h"
#include "link/schedule.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tables/update.h"
#include "tests/link_fixture.h"

namespace {

struct Packet {
    float at;          // the second at which the housekeeping sent it
    std::string text;
};

bool IsBeacon(const std::string& t) { return t.find("KVOR " KVOR_VERSION " on line.") != std::string::npos; }
bool IsPosition(const std::string& t) { return t.find("/07700.00W-Home") != std::string::npos; }

}  // namespace

class Schedule : public LinkTest {
protected:
    // The TNC answers each read of the visit before a beacon at once.
    void AnswerPrompts(int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "cmd:\r";
        TestPlatform::Feed(1, s);
    }

    // Runs the housekeeping on every whole second for the next `seconds`,
    // skipping the seconds the station spent inside a transmission, and
    // returns the packets (converse lines) it sent.
    std::vector<Packet> Drive(float seconds) {
        std::vector<Packet> out;
        int first = int(std::ceil(Timer())), last = int(Timer() + seconds);
        for (int s = first; s <= last; s++) {
            if (TimerHundredths() > s * 100) continue;
            ToSecond(s);
            size_t before = Sent().size();
            Housekeeping();
            std::string fresh = Sent().substr(before);
            size_t at = 0;
            for (size_t cr = fresh.find('\r'); cr != std::string::npos; at = cr + 1, cr = fresh.find('\r', at)) {
                std::string line = fresh.substr(at, cr - at);
                if (IsBeacon(line) || IsPosition(line) || line.find('*') == 9) out.push_back({float(s), line});
            }
        }
        return out;
    }

    static std::vector<float> TimesOf(const std::vector<Packet>& ps, bool (*kind)(const std::string&), float t0) {
        std::vector<float> r;
        for (auto& p : ps)
            if (kind(p.text)) r.push_back(p.at - t0);
        return r;
    }
};

TEST_F(Schedule, BeaconAndPositionDecayFromStartUp) {
    TestPlatform::SetHundredths(12 * 360000 + 50);
    const float t0 = Timer();
    StartStation();
    AnswerPrompts(80);
    auto sent = Drive(100);
    // Each packet goes out at the first whole second after it is due, and
    // the visit to command mode before a beacon takes a moment: each gap is
    // its period and at most a second and a half more.
    auto within = [](float gap, float period) { return gap > period && gap <= period + 1.5f; };
    auto bcn = TimesOf(sent, IsBeacon, t0);
    ASSERT_EQ(bcn.size(), 4u);
    EXPECT_TRUE(within(bcn[0], 2)) << bcn[0];
    EXPECT_TRUE(within(bcn[1] - bcn[0], 10)) << bcn[1];
    EXPECT_TRUE(within(bcn[2] - bcn[1], 20)) << bcn[2];
    EXPECT_TRUE(within(bcn[3] - bcn[2], 40)) << bcn[3];
    EXPECT_EQ(S.BcnPeriod, 80);
    // The position is new at first: again after 5 seconds, then doubling.
    auto pos = TimesOf(sent, IsPosition, t0);
    ASSERT_GE(pos.size(), 5u);
    EXPECT_TRUE(within(pos[0], 2)) << pos[0];
    EXPECT_TRUE(within(pos[1] - pos[0], 5)) << pos[1];
    EXPECT_TRUE(within(pos[2] - pos[1], 10)) << pos[2];
    EXPECT_TRUE(within(pos[3] - pos[2], 20)) << pos[3];
    EXPECT_TRUE(within(pos[4] - pos[3], 40)) << pos[4];
    // The packets are the texts of the own entries, with the time stamp of
    // the moment they went out.
    EXPECT_EQ(sent[0].text, S.LatestList[0].Trimmed().substr(17));
    EXPECT_EQ(Left(sent[1].text, 8), "@221200/");
}

TEST_F(Schedule, AChangedPositionGoesOutAtOnceThenAfterFiveSecondsThenDoubling) {
    S.XmtOn = true;
    S.BcnDue = S.ObjDue = S.MsgDue = 99999;
    ToSecond(43200);
    S.PosDue = 0;
    Drive(100);
    ASSERT_EQ(S.PosPeriod, 80);
    // The own position is moved: its period starts again.
    S.PositList[0].SetField(26, "3901.00N");
    ClearSent();
    const float t0 = Timer();
    S.PosDue = t0;
    auto pos = TimesOf(Drive(40), IsPosition, t0);
    ASSERT_EQ(pos.size(), 4u);
    EXPECT_LE(pos[0], 1);
    EXPECT_NEAR(pos[1] - pos[0], 5.5, 0.6);
    EXPECT_NEAR(pos[2] - pos[1], 10.5, 0.6);
    EXPECT_NEAR(pos[3] - pos[2], 20.5, 0.6);
    // The TNC's own beacon is given the new position at the next visit.
    const std::string bt = S.PendingTncCommand;
    EXPECT_EQ(Left(bt, 8), "BT @2212");
    EXPECT_EQ(Mid(bt, 11), "/3901.00N/07700.00W/KVOR off. TNC only");
    AnswerPrompts(3);
    PrepareTncForBeacon();
    EXPECT_NE(Sent().find("\r" + bt + "\r"), std::string::npos);
    EXPECT_EQ(S.PendingTncCommand, "");
}

TEST_F(Schedule, PeriodsStopAtTheirCeilings) {
    S.BcnPeriod = 800;
    S.PosPeriod = 2000;
    S.ObjPeriod = 995;
    S.MsgPeriod = 500;
    S.LastPositSent = RTrim(S.PositList[0].Field(18, 63));
    S.LastPositSent.replace(1, 6, "000000");   // only the time stamp differs
    AnswerPrompts(3);
    SendBeacon();
    SendPosition();
    SendObjects();
    S.LastCommand = "M";
    SendMessages(1);
    EXPECT_EQ(S.BcnPeriod, 999);
    EXPECT_EQ(S.PosPeriod, 3000);
    EXPECT_EQ(S.ObjPeriod, 999);
    EXPECT_EQ(S.MsgPeriod, 600);
    // Message periods grow by 1.4 only while below 64.
    S.LastCommand = "";
    S.MsgPeriod = 5;
    std::vector<float> seen;
    for (int i = 0; i < 10; i++) {
        SendMessages(1);
        seen.push_back(S.MsgPeriod);
    }
    EXPECT_NEAR(seen[0], 7, 1e-4);
    EXPECT_NEAR(seen[1], 9.8, 1e-4);
    EXPECT_GE(seen[7], 64);
    EXPECT_EQ(seen[9], seen[8]);
}

TEST_F(Schedule, TheTKeySendsEverythingWithoutGrowingThePeriods) {
    S.XmtOn = false;
    S.PositCount = 1;
    S.PositList[1] = "MYOBJ     221200 +221200/3905.00N/07705.00W/Field day";
    S.OutMsg[1] = "N3ABC    :see you at the field day";
    S.OutCount = 1;
    S.BcnPeriod = 40;
    S.PosPeriod = 80;
    S.ObjPeriod = 25;
    S.MsgPeriod = 10;
    S.LastPositSent = RTrim(S.PositList[0].Field(18, 63));
    // The T key: everything due now.
    S.LastCommand = "T";
    S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = Timer();
    Delay(0.1f);
    RunSchedule();
    const std::string sent = Sent();
    EXPECT_NE(sent.find("@221200/KVOR " KVOR_VERSION " on line.\r"), std::string::npos);
    EXPECT_NE(sent.find("@221200/3900.00N/07700.00W-Home\r"), std::string::npos);
    EXPECT_NE(sent.find("MYOBJ    *221200/3905.00N/07705.00W/Field day\r"), std::string::npos);
    EXPECT_NE(sent.find("N3ABC    :see you at the field day\r"), std::string::npos);
    // With transmitting off there is no visit to command mode.
    EXPECT_EQ(sent.find('\x03'), std::string::npos);
    EXPECT_EQ(S.BcnPeriod, 40);
    EXPECT_EQ(S.PosPeriod, 80);
    EXPECT_EQ(S.ObjPeriod, 25);
    EXPECT_EQ(S.MsgPeriod, 20);
    EXPECT_EQ(S.LastCommand, "");
    EXPECT_TRUE(S.ObjectsSent);
    EXPECT_TRUE(S.MessagesSent);
}

TEST_F(Schedule, WithTransmittingOffNothingGoesOutAndNothingGrows) {
    S.XmtOn = false;
    S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = 0;
    RunSchedule();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(S.BcnPeriod, 5);
    EXPECT_EQ(S.MsgPeriod, 5);
}

TEST_F(Schedule, AfterMidnightTheDueTimesCountFromMidnight) {
    S.BcnPeriod = 80;
    S.PosPeriod = 160;
    S.ObjPeriod = 35;
    S.MsgPeriod = 13;
    TestPlatform::SetTime(23, 59, 50);
    S.BcnDue = Timer() + 80;   // due after midnight, by the old day's clock
    S.PosDue = Timer() + 160;
    S.ObjDue = Timer() + 35;
    S.MsgDue = Timer() + 13;
    RunSchedule();
    TestPlatform::SetDate(2026, 12, 23);
    TestPlatform::SetTime(0, 0, 2);
    RunSchedule();
    EXPECT_EQ(S.BcnDue, 80);
    EXPECT_EQ(S.PosDue, 160);
    EXPECT_EQ(S.ObjDue, 35);
    EXPECT_EQ(S.MsgDue, 13);
    EXPECT_EQ(Sent(), "");
    // And they come due in the new day.
    AnswerPrompts(3);
    TestPlatform::SetTime(0, 1, 21);
    RunSchedule();
    EXPECT_NE(Sent().find("KVOR " KVOR_VERSION " on line.\r"), std::string::npos);
}

TEST_F(Schedule, TheOwnPositionIsNotSentUntilKnown) {
    S.PositList[0] = "N0CALL    221200 @221200/0000.00N/00000.00W/Default Posit";
    S.LastCommand = "T";
    SendPosition();
    EXPECT_EQ(Sent().find("Default Posit"), std::string::npos);
    EXPECT_EQ(S.PosPeriod, 5);
}

TEST_F(Schedule, ANavigationReceiverOrWeatherStationSetsThePositionPeriod) {
    S.GpsEnabled = true;
    S.PositPeriod = 120;
    SendPosition();
    EXPECT_EQ(S.PosPeriod, 120);   // changed: the receiver's period
    SendPosition();
    EXPECT_EQ(S.PosPeriod, 240);   // unchanged: doubling from there
    S.WxStation = true;
    SendPosition();
    EXPECT_EQ(S.PosPeriod, 120);
    // A weather report typed by the operator keeps its time.
    S.PositList[0] = "N0CALL    220800 @220800/3900.00N/07700.00W_180/005g010t045 (manual)";
    SendPosition();
    EXPECT_EQ(S.PositList[0].Field(11, 14), "220800 @220800");
}

TEST_F(Schedule, ObjectsGoOutWhenMarkedForUplinkOrUnderNetcon) {
    S.PositCount = 2;
    S.PositList[1] = "MYOBJ     221200 +221200/3905.00N/07705.00W/Field day";
    S.PositList[2] = "W1AW      221200 @221150/4140.00N/07240.00W-Hiram";
    SendObjects();
    EXPECT_EQ(Count(Sent(), "*221"), 1);
    EXPECT_TRUE(S.ObjectsSent);
    EXPECT_EQ(S.ObjPeriod, 15);
    S.NetconOn = true;
    ClearSent();
    SendObjects();
    EXPECT_NE(Sent().find("W1AW     *221150/4140.00N/07240.00W-Hiram\r"), std::string::npos);
    EXPECT_EQ(Count(Sent(), "*221"), 2);
    // With uplink off nothing goes, and the box shows no O part.
    S.UplinkOn = false;
    ClearSent();
    SendObjects();
    EXPECT_EQ(Sent(), "");
    EXPECT_FALSE(S.ObjectsSent);
    ShowToGo();
    EXPECT_EQ(RowAt(1, 66, 15).find('O'), std::string::npos);
    // On HF each object waits 1.6 seconds for the TNC to key up.
    S.UplinkOn = true;
    S.QueryFactor = 4;
    float t = Timer();
    SendObjects();
    EXPECT_GE(Timer() - t, 3.2f);
}

TEST_F(Schedule, EachRoundSendsOneLineToEachAddressee) {
    S.OutMsg[1] = "N3ABC    :first";
    S.OutMsg[2] = "N3ABC    :second";
    S.OutMsg[3] = "W1AW     :hello";
    S.OutCount = 3;
    SendMessages(1);
    EXPECT_EQ(Sent(), "N3ABC    :first\rW1AW     :hello\r");
    // The first is acknowledged: the second goes out.
    S.OutMsg[1] = "N3ABC    *ack* first";
    S.OutMsg[3] = "W1AW     *ack* hello";
    ClearSent();
    SendMessages(1);
    EXPECT_EQ(Sent(), "N3ABC    :second\r");
    // All acknowledged: nothing, and the box shows no M part.
    S.OutMsg[2] = "N3ABC    *ack* second";
    ClearSent();
    SendMessages(1);
    EXPECT_EQ(Sent(), "");
    EXPECT_FALSE(S.MessagesSent);
}

TEST_F(Schedule, AGateInTheVhfPathBringsUpTheWarning) {
    S.UnprotoPath = "RELAY,GATE";
    SendMessages(1);
    EXPECT_EQ(Row(10), Spaces(16) + " You have GATE included in your VHF path!  Every");
    EXPECT_EQ(Row(17), Spaces(16) + " onto VHF.  The net will choke if VHFers use it.");
    EXPECT_EQ(Pixel(121, 119), 12);
    EXPECT_EQ(TonesOf(800), 2);
    // On HF a gate is what it is for.
    SetUp();
    S.UnprotoPath = "RELAY,GATE";
    S.HfMode = true;
    SendMessages(1);
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(TonesOf(800), 0);
}

TEST_F(Schedule, QueryAnswersAreSpreadOverTheNextTwoMinutes) {
    struct { int queryFactor, factor; float lo, hi; } cases[] = {
        {1, 1, 10, 129}, {4, 1, 10, 309}, {1, 0, 10, 10},
    };
    for (const auto& c : cases) {
        S.QueryFactor = c.queryFactor;
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 3000; i++) {
            S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = Timer() + 1000;
            AnswerQuery(c.factor);
            float d = S.BcnDue - Timer();
            EXPECT_EQ(S.PosDue, S.BcnDue);
            EXPECT_EQ(S.MsgDue, S.BcnDue);
            EXPECT_FLOAT_EQ(d, std::round(d));
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_GE(lo, c.lo);
        EXPECT_LE(hi, c.hi);
        EXPECT_GE(hi, c.hi - (c.hi - c.lo) / 10);   // the whole range is used
    }
}

TEST_F(Schedule, RandomDelaysFollowTheStationsSeed) {
    // The same seed gives the same delays, so a run can be repeated; a
    // fresh station always starts from the same seed, and another seed
    // gives other delays.
    auto delays = [](uint32_t seed) {
        S.Rng.seed(seed);
        std::vector<float> d;
        for (int i = 0; i < 20; i++) {
            S.BcnDue = Timer() + 1000;
            AnswerQuery(1);
            d.push_back(S.BcnDue - Timer());
        }
        return d;
    };
    const std::vector<float> first = delays(7);
    EXPECT_EQ(delays(7), first);
    EXPECT_NE(delays(8), first);
    S = Station{};
    std::vector<float> fresh;
    for (int i = 0; i < 20; i++) {
        S.BcnDue = Timer() + 1000;
        AnswerQuery(1);
        fresh.push_back(S.BcnDue - Timer());
    }
    EXPECT_EQ(fresh, delays(LinkState::RandomSeed));
}

struct MoveCase {
    const char* name;
    std::string lat, lon;
    bool dupeOff;
    bool moved;
};

TEST_F(Schedule, TheStationUpdateKeepsMovesOverEightyYards) {
    const MoveCase cases[] = {
        {"same place", "4800.00N", "01200.00W", false, false},
        {"30 yards north", "4800.03N", "01200.00W", false, false},
        {"100 yards north", "4800.05N", "01200.00W", false, true},
        {"100 yards west", "4800.00N", "01200.05W", false, true},
        {"20 yards, filter off", "4800.01N", "01200.00W", true, true},
        {"same place, filter off", "4800.00N", "01200.00W", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S.PositCount = 1;
        S.PositList[1] = "N3ABC     221200 !******/4800.00N/01200.00W-";
        S.TrackCount = 0;
        S.AlarmIndex = 1;
        S.AlarmOn = false;
        S.PendingTime = 1234;
        S.DupeFilterOff = c.dupeOff;
        S.CurPosit = 1;
        S.NewPosit = "N3ABC     221205 !******/" + c.lat + "/" + c.lon + "-";
        UpdateStation();
        EXPECT_EQ(S.PositList[1], S.NewPosit);
        EXPECT_EQ(S.TrackCount, c.moved ? 1 : 0);
        EXPECT_EQ(S.AlarmOn, c.moved);
        EXPECT_EQ(S.PendingTime, 0);
    }
}

TEST_F(Schedule, ToGoShowsSecondsMinutesOrMore) {
    struct { float left; std::string shown; } cases[] = {
        {0, "0"}, {5, "5"}, {45, "45"}, {98, "98"}, {99, "1m"}, {300, "5m"}, {599, "9m"}, {600, ">9"}, {650, ">9"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToGoText(c.left), c.shown) << c.left;
}

TEST_F(Schedule, TheToGoBoxShowsTheTimeAndWhatIsLeft) {
    const float now = Timer();
    S.BcnDue = now + 45.5f;
    S.PosDue = now + 300;
    S.ObjDue = now + 650;
    S.MsgDue = now + 7;
    S.ObjectsSent = true;
    S.MessagesSent = true;
    S.OutCount = 1;
    ShowToGo();
    EXPECT_EQ(RTrim(RowAt(1, 52, 29)), "At 1200  ToGo:B45 P5m O>9 M7");
    EXPECT_EQ(Pixel(404, 0), 12);
    EXPECT_EQ(Scr.Col, 60);
    S.ZuluClock = true;
    S.ObjectsSent = false;
    S.OutCount = 0;
    ShowToGo();
    EXPECT_EQ(RTrim(RowAt(1, 52, 29)), "At 1200z ToGo:B45 P5m");
}

TEST_F(Schedule, ANewBeaconTextIsSentAtTheNextSecond) {
    S.BcnPeriod = 320;
    TestPlatform::Type("Field day at the park\n");
    EnterBeaconText();
    EXPECT_EQ(S.LatestList[0].Trimmed(), "N0CALL    221200 @221200/Field day at the park");
    EXPECT_EQ(S.BcnPeriod, 5);
    EXPECT_EQ(S.BcnDue, Timer());
    ASSERT_EQ(S.AllCount, 1);
    EXPECT_EQ(S.AllList[1], S.LatestList[0]);
    EXPECT_EQ(Row(24), "NewBcn:N0CALL    221200 @221200/Field day at the park");
    // An empty answer changes nothing.
    TestPlatform::Type("\n");
    EnterBeaconText();
    EXPECT_EQ(S.LatestList[0].Trimmed(), "N0CALL    221200 @221200/Field day at the park");
    EXPECT_EQ(S.AllCount, 1);
}

TEST_F(Schedule, TheBeaconTextIsShownInTwoPieces) {
    S.LatestList[0] = "N0CALL    221200 @221200/" + std::string(55, 'a') + std::string(46, 'b') + "cc";
    ShowBeaconText();
    EXPECT_EQ(Row(24), " Beacon Text is: @221200/" + std::string(55, 'a'));
    EXPECT_EQ(Row(25), std::string(46, 'b'));
    EXPECT_EQ(Pixel(0, 23 * 14), 10);
}

TEST_F(Schedule, AQueryBringsTransmissionsForwardAndNeverPutsOneOff) {
    struct Case { const char* name; float due, lo, hi; };
    const Case cases[] = {
        // Due later than the random moment: brought forward to it.
        {"later", 1000, 10, 129},
        // Due sooner: it stays.
        {"sooner", 3, 3, 3},
        {"overdue", -5, -5, -5},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 200; i++) {
            S.BcnDue = S.PosDue = S.ObjDue = S.MsgDue = Timer() + c.due;
            AnswerQuery(1);
            for (float due : {S.BcnDue, S.PosDue, S.ObjDue, S.MsgDue}) {
                EXPECT_GE(due - Timer(), c.lo) << c.name;
                EXPECT_LE(due - Timer(), c.hi) << c.name;
            }
        }
    }
    // The weather query brings the position forward the same way.
    S.PosDue = Timer() + 3;
    Hear("N3WXQ>KVOR:?WX?");
    EXPECT_EQ(S.PosDue, Timer() + 3);
}

TEST_F(Schedule, AStationThatQueriesEveryFiveSecondsCannotSilenceThisOne) {
    TestPlatform::SetHundredths(12 * 360000 + 50);
    const float t0 = Timer();
    StartStation();
    AnswerPrompts(200);
    // A whole second at a time, as Drive does, with a query heard every
    // fifth second.
    std::vector<Packet> sent;
    int first = int(std::ceil(Timer())), last = int(t0 + 150);
    for (int s = first; s <= last; s++) {
        if (TimerHundredths() > s * 100) continue;
        ToSecond(s);
        if (s % 5 == 0) Hear("N3QRY>KVOR:?KVOR?");
        size_t before = Sent().size();
        Housekeeping();
        std::string fresh = Sent().substr(before);
        size_t at = 0;
        for (size_t cr = fresh.find('\r'); cr != std::string::npos; at = cr + 1, cr = fresh.find('\r', at)) {
            std::string line = fresh.substr(at, cr - at);
            if (IsBeacon(line) || IsPosition(line)) sent.push_back({float(s), line});
        }
    }
    // At least as many as a station left alone sends in 150 seconds: four
    // beacons and five positions.
    EXPECT_GE(TimesOf(sent, IsBeacon, t0).size(), 4u);
    EXPECT_GE(TimesOf(sent, IsPosition, t0).size(), 5u);
}
