// The beam heading: ctrl-B and its two questions, the own record from
// column 44, the position sent at once, weather reporting switched off, and
// the withdrawal of a temporary heading at the hour change three hours on.
#include "core/station.h"
#include "link/beam.h"
#include "link/onceasecond.h"
#include "link/schedule.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/operator_fixture.h"

class Beam : public OperatorTest {
protected:
    // The housekeeping at a whole second of the clock.
    static void HousekeepingAt(int hour, int minute) {
        TestPlatform::SetTime(hour, minute, 0);
        Housekeeping();
    }
    static std::string OwnFrom44() { return S.PositList[0].From(44); }
};

TEST_F(Beam, TheHeadingGoesIntoTheOwnRecord) {
    struct Case { std::string answers, from44; bool temporary; };
    const Case cases[] = {
        {"45\nT\n", "\\045/000/Beam Heading", true},
        {"7\n\n", "\\007/000/Beam Heading", true},       // 7 is 007; the default is temporary
        {"1234\np\n", "\\234/000/Beam Heading", false},  // the last three characters; permanent
    };
    for (const Case& c : cases) {
        SetUp();
        S.PositList[0] = "N0CALL    221200 @221200/3900.00N/07700.00W-Home station with a long comment to col80";
        S.PosPeriod = 640;
        S.PosDue = Timer() + 600;
        Press(Ctrl('B'), c.answers);
        EXPECT_EQ(S.PositList[0].Field(1, 43), "N0CALL    221200 @221200/3900.00N/07700.00W") << c.answers;
        // The rest of the record is blank: no old comment trails the heading.
        EXPECT_EQ(OwnFrom44(), Pad(c.from44, 37)) << c.answers;
        EXPECT_EQ(S.BeamTime, c.temporary ? Timer() : 0) << c.answers;
        EXPECT_EQ(S.PosPeriod, 5);
        EXPECT_FLOAT_EQ(S.PosDue, Timer());
    }
}

TEST_F(Beam, ThePositionWithTheHeadingGoesOutAtTheNextSecond) {
    S.PosPeriod = 640;
    S.PosDue = Timer() + 600;
    ClearSent();
    Press(Ctrl('B'), "45\nP\n");
    RunFor(1.5f);
    EXPECT_EQ(Count(Sent(), "@221200/3900.00N/07700.00W\\045/000/Beam Heading\r"), 1) << Sent();
}

TEST_F(Beam, AnEmptyHeadingSendsThePositionAndStillStopsTheWeather) {
    S.WxStation = true;
    const Rec80 before = S.PositList[0];
    S.PosDue = Timer() + 600;
    Press(Ctrl('B'), "\n");
    EXPECT_EQ(S.PositList[0], before);
    EXPECT_EQ(S.BeamTime, 0);
    EXPECT_FLOAT_EQ(S.PosDue, Timer());
    EXPECT_FALSE(S.WxStation);
    EXPECT_EQ(Row(23), " *** Your WX reporting is NOW DISABLED.  ReSTART KVOR to resume");
    int beeps = 0;
    for (const ToneEvent& t : TestPlatform::Tones()) beeps += t.hz == 800;
    EXPECT_EQ(beeps, 2);
    // Without a weather station there is no message.
    Press(Ctrl('B'), "\n");
    EXPECT_EQ(Row(23), " Beam Heading?");
}

TEST_F(Beam, ATemporaryHeadingIsWithdrawnAtTheHourChangeThreeHoursOn) {
    struct Case {
        int hour, minute;            // when it was entered
        std::string kind;            // "T" or "P"
        int keptUntil, goneAt;       // hour changes: still there, withdrawn (-1: never)
    };
    const Case cases[] = {
        {14, 10, "T", 17, 18},
        // Within the three hours before midnight: the clock difference
        // takes no account of the day, so it goes at the first hour after
        // midnight.
        {22, 30, "T", 23, 0},
        {14, 10, "P", 23, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " " + c.kind);
        SetUp();
        HousekeepingAt(c.hour, c.minute);
        Press(Ctrl('B'), "45\n" + c.kind + "\n");
        for (int h = c.hour + 1; h <= c.keptUntil; h++) {
            HousekeepingAt(h, 0);
            EXPECT_EQ(S.PositList[0].Field(44, 21), "\\045/000/Beam Heading") << h;
        }
        if (c.goneAt < 0) {
            for (int h : {0, 1, 2, 3, 4}) HousekeepingAt(h, 0);
            EXPECT_EQ(S.PositList[0].Field(44, 21), "\\045/000/Beam Heading");
            continue;
        }
        S.PosDue = 86399;   // not due at this hour change
        HousekeepingAt(c.goneAt, 0);
        EXPECT_EQ(S.PositList[0].Field(44, 36), "\\Beam heading canceled after 3 hours");
        EXPECT_EQ(S.BeamTime, 0);
        // The next position report carries the message, its change
        // restarting the period.
        ClearSent();
        S.PosPeriod = 640;
        S.PosDue = Timer() - 1;
        RunSchedule();
        EXPECT_EQ(Count(Sent(), "/07700.00W\\Beam heading canceled after 3 hours\r"), 1) << Sent();
        EXPECT_EQ(S.PosPeriod, 5);
    }
}

TEST_F(Beam, TheWithdrawalLeavesAPositionEnteredSinceAlone) {
    HousekeepingAt(14, 10);
    Press(Ctrl('B'), "45\n\n");
    HousekeepingAt(15, 0);
    Press(Ctrl('F'), "3930.00N\n07630.00W\nQ\n0\n\nMoved on\n\ny\n");
    const Rec80 placed = S.PositList[0];
    HousekeepingAt(18, 0);
    EXPECT_EQ(S.BeamTime, 0);
    EXPECT_EQ(S.PositList[0].From(25), placed.From(25));
    EXPECT_EQ(S.PositList[0].Field(44, 9), "-Moved on");
}
