// The station tables' rules: look-ups, new entries, push-out when full,
// deletions with their heard counts, the hour slots and the time groups.
#include <vector>

#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/testplatform.h"
#include "tables/update.h"
#include "tests/harness.h"

namespace {

// Gives each number its own call: Call(2) is "N2AB", Call(80) is "N80AB". The tests pad it to ten
// columns, the width in which new entries are handed over, and to nine when they compare it with
// an entry's first nine columns.
std::string Call(int i) {
    char b[12];
    std::snprintf(b, sizeof b, "N%dAB", i);
    return b;
}

}  // namespace

// The tests act on the shared station state S directly. Entries made by the New... calls count
// from 1; entry 0 is the station's own, written by hand where a test needs it and left out of the
// counts.
class Tables : public StationTest {};

// The look-up answers through S.CurLatest: the entry's index, or -1 when no entry matches.
TEST_F(Tables, FindLatestMatchesTheFirstNineCharacters) {
    NewLatestEntry("N3ABCDEFG ");
    NewLatestEntry("W1XYZ     ");
    FindLatest("W1XYZ");
    EXPECT_EQ(S.CurLatest, 2);
    // A call of more than 9 characters is cut: it shares the entry.
    FindLatest("N3ABCDEFGHIJ");
    EXPECT_EQ(S.CurLatest, 1);
    FindLatest("K9NONE");
    EXPECT_EQ(S.CurLatest, -1);
    // Entry 0 is a valid hit, so a result of 0 must not be taken for "not found".
    S.LatestList[0] = "OWN      ";
    FindLatest("OWN");
    EXPECT_EQ(S.CurLatest, 0);
}

TEST_F(Tables, NewLatestEntryHoldsCallTimeAndNew) {
    NewLatestEntry("N3ABC     ");
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.CurLatest, 1);
    EXPECT_EQ(S.Line.kind, "Add:");
    // The columns: the call in 1 to 10, the time group and its blank in 11 to 17, then NEW from
    // 18. Trimmed leaves out the blanks that fill the rest of the record.
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     " + S.TimeGroupSp + "NEW");
    EXPECT_EQ(S.LatestList[1].Field(11, 6), S.TimeGroup);
}

TEST_F(Tables, The81stStationPushesOutTheOldestWithItsCounts) {
    S.LatestList[0] = "OWN";
    for (int i = 1; i <= 80; i++) {
        NewLatestEntry(Pad(Call(i), 10));
        // Each count equals its station's number, so a count left behind, or moved by the wrong
        // step, shows at once.
        S.HeardCount[1][i] = int16_t(i);
    }
    // The counts above were written to slot 1; making it the current slot puts them among the
    // slots in use before the list shifts.
    S.HourSlot = 1;
    NewLatestEntry("NEWEST    ");
    EXPECT_EQ(S.LatestCount, 80);
    EXPECT_EQ(S.CurLatest, 80);
    // With one entry gone, station i stands at i - 1: N2AB at 1 and N80AB at 79, which frees entry
    // 80 for the newcomer.
    EXPECT_EQ(S.LatestList[1].Field(1, 9), Pad(Call(2), 9));
    EXPECT_EQ(S.LatestList[79].Field(1, 9), Pad(Call(80), 9));
    EXPECT_EQ(S.LatestList[80].Field(1, 6), "NEWEST");
    EXPECT_EQ(S.LatestList[0].Trimmed(), "OWN");
    // The counts moved with their stations; the newcomer starts at 0.
    EXPECT_EQ(S.HeardCount[1][1], 2);
    EXPECT_EQ(S.HeardCount[1][79], 80);
    EXPECT_EQ(S.HeardCount[1][80], 0);
}

TEST_F(Tables, The61stPositionPushesOutEntryOneAndMarksStay) {
    for (int i = 1; i <= 60; i++) NewPositEntry(Pad(Call(i), 10));
    // A mark belongs to the row, not to the station. It is set while N1AB stands in entry 1 and
    // must still be there when N2AB has moved into that entry, unlike the heard counts, which
    // travel with their stations.
    S.PositMark[1] = true;
    NewPositEntry("NEWEST    ");
    EXPECT_EQ(S.PositCount, 60);
    EXPECT_EQ(S.CurPosit, 60);
    EXPECT_EQ(S.PositList[1].Field(1, 9), Pad(Call(2), 9));
    EXPECT_EQ(S.PositList[60].Field(1, 6), "NEWEST");
    // A new entry has a blank report from column 18, after the call and the time group: stars for
    // the time, zeros for position, course and speed fields, 34 characters in all.
    EXPECT_EQ(S.PositList[60].From(18).substr(0, 34), "@******/0000.00N/00000.00W/000/000");
    EXPECT_TRUE(S.PositMark[1]);
}

TEST_F(Tables, FindPositMovesAnOldEntryToTheEnd) {
    for (int i = 1; i <= 20; i++) NewPositEntry(Pad(Call(i), 10));
    // Entry 3 lies more than 16 entries before the end (20 - 16 > 3).
    FindPosit(Call(3));
    // Entry 3 is taken out, entries 4 to 20 move down by one, and N3AB goes in at 20. The count
    // stays as it was, so entry 21 must stay blank.
    EXPECT_EQ(S.CurPosit, 20);
    EXPECT_EQ(S.PositList[20].Field(1, 9), Pad(Call(3), 9));
    EXPECT_EQ(S.PositList[3].Field(1, 9), Pad(Call(4), 9));
    EXPECT_EQ(S.PositList[19].Field(1, 9), Pad(Call(20), 9));
    EXPECT_TRUE(S.PositList[21].Blank());
    // Entry 4 (now holding N5AB) is within the last page: it stays.
    FindPosit(Call(5));
    // This is the boundary case: 20 - 16 is 4, which is not greater than 4, so entry 4 is the
    // first that keeps its place.
    EXPECT_EQ(S.CurPosit, 4);
    // The own entry never moves.
    S.PositList[0] = "OWN";
    FindPosit("OWN");
    EXPECT_EQ(S.CurPosit, 0);
    FindPosit("NOBODY");
    EXPECT_EQ(S.CurPosit, -1);
}

TEST_F(Tables, DeletingALatestEntryTakesItsCounts) {
    for (int i = 1; i <= 3; i++) NewLatestEntry(Pad(Call(i), 10));
    S.HourSlot = 2;
    // Both slots get the same counts, 10, 20 and 30. After entry 2 goes, the 30 must stand at
    // entry 2 in each slot, not just in the current one.
    for (int i = 1; i <= 3; i++) S.HeardCount[1][i] = S.HeardCount[2][i] = int16_t(10 * i);
    // The deletion takes no argument: it works on the entry S.CurLatest points to, so that must be
    // set first.
    S.CurLatest = 2;
    DeleteLatestEntry();
    EXPECT_EQ(S.LatestCount, 2);
    EXPECT_EQ(S.LatestList[2].Field(1, 4), "N3AB");
    EXPECT_EQ(S.HeardCount[1][2], 30);
    EXPECT_EQ(S.HeardCount[2][2], 30);
    // The own entry cannot be deleted: with CurLatest at 0 the call leaves the count at 2.
    S.CurLatest = 0;
    DeleteLatestEntry();
    EXPECT_EQ(S.LatestCount, 2);
}

TEST_F(Tables, HeardCountStopsAtItsTop) {
    NewLatestEntry("N3ABC     ");
    S.HourSlot = 1;
    S.HeardCount[1][0] = 12;   // the slot's hour
    // One below the top of an int16_t. The first call reaches 32767 and the next two must leave it
    // there, where a plain increment stored back would turn negative.
    S.HeardCount[1][1] = 32766;
    CountHeard(1);
    CountHeard(1);
    CountHeard(1);
    EXPECT_EQ(S.HeardCount[1][1], 32767);
    // The own entry is never counted: entry 0 keeps the hour.
    CountHeard(0);
    EXPECT_EQ(S.HeardCount[1][0], 12);
}

TEST_F(Tables, HourSlotsKeepTwentyThreeHours) {
    NewLatestEntry("N3ABC     ");
    for (int h = 1; h <= 23; h++) {
        OpenHourSlot(h % 24);
        // Slot h holds hour h in column 0 and the count h for entry 1, so after a shift each
        // number tells which slot it came from.
        S.HeardCount[S.HourSlot][1] = int16_t(h);
    }
    EXPECT_EQ(S.HourSlot, 23);
    EXPECT_EQ(S.HeardCount[1][0], 1);
    // The 24th slot: the oldest goes, the current hour lands in slot 23.
    OpenHourSlot(0);
    EXPECT_EQ(S.HourSlot, 23);
    // This 0 is the hour, midnight. The 0 checked next is a cleared count: entry 1 had 23 in this
    // slot before the shift.
    EXPECT_EQ(S.HeardCount[23][0], 0);
    EXPECT_EQ(S.HeardCount[23][1], 0);
    EXPECT_EQ(S.HeardCount[1][0], 2);
    EXPECT_EQ(S.HeardCount[1][1], 2);
    EXPECT_EQ(S.HeardCount[22][1], 23);
}

TEST_F(Tables, TimeGroupsComeFromTheClock) {
    TestPlatform::SetDate(2026, 3, 7);
    TestPlatform::SetTime(9, 5, 30);
    S.ZuluClock = false;
    RefreshTimeGroups();
    // Day, hour and minute, two digits each: the 7th at 9:05 gives 070905, and the 30 seconds are
    // left out.
    EXPECT_EQ(S.TimeGroup, "070905");
    EXPECT_EQ(S.TimeGroupSp, "070905 ");
    EXPECT_EQ(S.TimeStamp7, "@070905");
    EXPECT_EQ(S.ClockDay, 7);
    EXPECT_EQ(S.ClockHour, 9);
    EXPECT_EQ(S.ClockMinute, 5);
    // Only the leading character follows the flag, "@" or "z". The groups are rebuilt by the
    // refresh, so it is called again after the change.
    S.ZuluClock = true;
    RefreshTimeGroups();
    EXPECT_EQ(S.TimeStamp7, "z070905");
}

// The tables' invariants.  Where the build checks them (Debug, the
// sanitizer builds) an index outside a table stops the station at once,
// naming the condition; elsewhere the quiet guards stay, and the same
// mistakes leave the tables as they were.
class TableInvariants : public StationTest {
protected:
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas can capture nothing and reach the station through
        // S.
        void (*mistake)();
    };
    // These index a table directly with no guard in between, so they run only in a build with the
    // checks, inside EXPECT_DEATH. The index tried differs by table: MaxLatest + 2 and MaxPosits +
    // 2, but MaxAll + 1 and MaxTrack + 1.
    static const std::vector<Case>& Mistakes() {
        static const std::vector<Case> cases = {
            {"LATEST, one past its end", [] { S.LatestList[S.MaxLatest + 2].Clear(); }},
            {"POSITS, one past its end", [] { S.PositList[S.MaxPosits + 2].Clear(); }},
            {"POSITS, before its start", [] { S.PositList[-1].Clear(); }},
            {"the marks, one past their end", [] { S.PositMark[S.MaxPosits + 2] = 1; }},
            {"ALL, one past its end", [] { S.AllList[S.MaxAll + 1].Clear(); }},
            {"the track memory, one past its end", [] { S.TrackList[S.MaxTrack + 1].Clear(); }},
            {"a heard count one past its entries", [] { S.HeardCount[1][S.MaxLatest + 1] = 1; }},
            {"a heard count one past its slots", [] { S.HeardCount[MaxHourSlot + 1][1] = 1; }},
            {"an outgoing message row one past", [] { S.OutMsg[Station::MsgRows + 1] = "x"; }},
        };
        return cases;
    }
    struct Guarded {
        const char* name;
        void (*mistake)();
    };
    // These go through station functions instead of indexing a table themselves, so both tests use
    // them: one expects the stop, the other expects unchanged tables.
    static const std::vector<Guarded>& GuardedMistakes() {
        static const std::vector<Guarded> cases = {
            {"the station update, one past POSITS", [] { S.CurPosit = S.MaxPosits + 1; UpdateStation(); }},
            {"a heard count for an entry past LATEST", [] { CountHeard(S.MaxLatest + 1); }},
            {"deleting an entry past the count", [] { S.CurPosit = S.PositCount + 1; DeletePositEntry(); }},
        };
        return cases;
    }
};

TEST_F(TableInvariants, AnIndexOutsideATableStopsTheStation) {
#ifndef KVOR_ASSERTS
    GTEST_SKIP() << "this build does not check the invariants";
#else
    // In this style the child process starts the test program afresh and runs this test up to the
    // statement under test, instead of going on from a bare fork. What a mistake does to S stays
    // in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : Mistakes()) {
        SCOPED_TRACE(c.name);
        // The text is a regular expression matched against the child's error output, hence the
        // escaped parentheses.
        EXPECT_DEATH(c.mistake(), "invariant failed: i >= 0 && i < Rows\\(\\)");
    }
    for (const Guarded& c : GuardedMistakes()) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.mistake(), "invariant failed");
    }
#endif
}

TEST_F(TableInvariants, WithoutTheChecksTheGuardsLeaveTheTablesAsTheyWere) {
#ifdef KVOR_ASSERTS
    GTEST_SKIP() << "this build stops at the first mistake instead";
#else
    NewPositEntry("N3ABC     ");
    NewLatestEntry("N3ABC     ");
    // A report for the station in entry 1 with a different text, so an update that slipped past
    // its guard would have something to write.
    S.NewPosit = "N3ABC     221200 !******/3900.00N/07700.00W-moved";
    // Copies taken before the first mistake. Comparing after each one lets the trace name the
    // mistake that changed a table.
    const Rec80 posit = S.PositList[1];
    const int16_t heard = S.HeardCount[S.HourSlot][1];
    for (const Guarded& c : GuardedMistakes()) {
        SCOPED_TRACE(c.name);
        c.mistake();
        EXPECT_EQ(S.PositCount, 1);
        EXPECT_EQ(S.PositList[1], posit);
        EXPECT_EQ(S.HeardCount[S.HourSlot][1], heard);
    }
#endif
}
