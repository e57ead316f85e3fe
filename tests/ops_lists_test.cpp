// The list screens (rows, pages, page numbers, the marker, the ALL pager)
// and the LATEST housekeeping (ordering and killing, with the heard counts
// following their stations).
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "lists/lists.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/ops_helpers.h"

// Each test fills the tables held in S directly, presses a key through DispatchKey or calls the
// table routine itself, then reads back text rows, pixels and the fields in S. Entry 0 is the
// operator's own and the heard stations start at 1, so the counts leave it out. A list page shows
// 17 entries on rows 6 to 22 and the next page starts 16 further on. The heard counts lie in a
// separate array under the same entry numbers, so whatever moves a LATEST entry has to move its
// counts too.
class Lists : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
        S.PositList[0] = "N0CALL    221200 @221200/4000.00N/07500.00W-Home";
    }
    // Stations 1..n heard at 22hhmm with their number in the text.
    void Stations(int n) {
        // The zero in front of a one-digit number keeps the time group at six digits, so the text
        // starts in the same column for each entry: station 7 gets 221107.
        for (int i = 1; i <= n; i++) Latest(i, "K" + std::to_string(i), "2211" + std::string(i < 10 ? "0" : "") + std::to_string(i), ">beacon " + std::to_string(i));
    }
    // Trailing blanks are cut because Row gives its text without them; the record may be longer
    // than the 80 columns that fit on one row.
    static std::string Shown(int i) { return RTrim(S.LatestList[i].Field(1, 80)); }
};

TEST_F(Lists, LatestEmptyShowsTheOwnEntryOnly) {
    Press("L");
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(RowAt(2, 5, 36), " LATEST BCNS time of latest receipt ");
    EXPECT_EQ(RowAt(2, 54, 25), " Hook with cursr & Enter ");
    EXPECT_EQ(Row(4), "UNIT      RECVED BEACON TEXT                (Use F key to see full length lines)");
    EXPECT_EQ(Row(5), "--------  ------ ---------------------------------------------------------------");
    EXPECT_EQ(Row(6), Shown(0));
    EXPECT_EQ(Row(7), "");
    // The green band, the text cells dark on it, the marker on row 5.
    EXPECT_EQ(Pixel(10, 10), 2);
    EXPECT_EQ(Pixel(10, 32), 2);
    EXPECT_EQ(Pixel(10, 33), 0);
    // The marker starts at y 62, inside row 5 with 14 pixels to a row, and so one row above the
    // first entry.
    EXPECT_EQ(Pixel(79, 62), 14);
    EXPECT_EQ(S.ListEnd, 0);
}

// Entries 0 to 17 need two pages: the first shows 0 to 16, the second 16 and 17, with entry 16 on
// both so that the reader keeps his place.
TEST_F(Lists, LatestPagesShareOneEntry) {
    Stations(17);
    Press("L");
    EXPECT_EQ(Row(6), Shown(0));
    EXPECT_EQ(Row(22), Shown(16));
    EXPECT_EQ(RowAt(5, 69, 9), "Pg 1 of 2");
    Dump("latest");
    Press(ExtKey(Scan::PgDn));
    EXPECT_EQ(S.ListStart, 16);
    EXPECT_EQ(Row(6), Shown(16));
    EXPECT_EQ(Row(7), Shown(17));
    EXPECT_EQ(Row(8), "");
    EXPECT_EQ(RowAt(5, 69, 9), "Pg 2 of 2");
    // Past the end the page stays the last one.
    Press(ExtKey(Scan::PgDn));
    // Another step would start at 32, beyond the last entry, 17.
    EXPECT_EQ(S.ListStart, 16);
    Press(ExtKey(Scan::PgUp));
    Press(ExtKey(Scan::PgUp));
    EXPECT_EQ(S.ListStart, 0);
    EXPECT_EQ(Row(6), Shown(0));
    // Entries gone meanwhile: the start comes back to a page that has some.
    S.ListStart = 48;
    Press("L");
    EXPECT_EQ(S.ListStart, 16);
    EXPECT_EQ(Row(6), Shown(16));
}

TEST_F(Lists, FullLengthRecordsTakeTwoRows) {
    // The padded call, the time group and a blank take 10 + 6 + 1 = 17 columns; with 108 of text
    // and the 3 of END the record is 128 long. That fills one row of 80 and one of 48, so END is
    // lost if even the last column is cut.
    std::string text(108, 'x');
    text[0] = '>';
    Latest(1, "K1LONG", "221100", text + "END");
    Press("F");
    EXPECT_EQ(Row(7), S.LatestList[1].Field(1, 80));
    EXPECT_EQ(Row(8), RTrim(S.LatestList[1].Field(81, 48)));
    EXPECT_EQ(Row(8).substr(Row(8).size() - 3), "END");
    Press("L");
    EXPECT_EQ(Row(7), S.LatestList[1].Field(1, 80));
    EXPECT_EQ(Row(8), "");
}

TEST_F(Lists, TheMarkerPointsAtAnEntry) {
    Stations(3);
    Press("L");
    EXPECT_EQ(MarkedEntry(S.ListStart), -1);   // row 5: nothing
    Press(ExtKey(Scan::Down));
    Press(ExtKey(Scan::Down));
    // Two steps down lead from row 5 to row 7, the second row of entries, which is entry 1 when
    // the page starts at 0.
    EXPECT_EQ(MarkedEntry(S.ListStart), 1);
    EXPECT_EQ(Pixel(79, 62 + 28), 14);
    EXPECT_EQ(Pixel(79, 62 + 14), 0);   // erased where it was
    // The marker has not moved; only the page start passed in differs, so the result is 16 + 1.
    EXPECT_EQ(MarkedEntry(16), 17);
}

TEST_F(Lists, PositsRowsFlagsAndLegend) {
    Posit(1, "K1AAA     221100 @221055/4012.34N/07512.34W>090/035Going north");
    Posit(2, "K2BBB     221105 !******/4100.00N/07600.00W-000/000");
    Posit(3, "OBJ1      221110 *221110/4200.00N/07700.00W/Road work");
    S.PositMark[2] = true;
    S.PositMark[3] = true;
    S.AlarmIndex = 3;   // the alarm shows over the mark
    S.TrackCount = 50;
    Press("P");
    EXPECT_EQ(S.CurrentScreen, "POSITS");
    EXPECT_EQ(RowAt(2, 5, 41), " POSITIONS!  (80 yard Dupe filter is on) ");
    EXPECT_EQ(Row(4), "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments");
    EXPECT_EQ(Row(6), "N0CALL    221200 @221200/4000.00N/07500.00W-Home");
    EXPECT_EQ(Row(7), "K1AAA     221100 @221055/4012.34N/07512.34W>090/035Going north");
    // The flag takes the blank in column 10, between call and time group, so the columns after it
    // stay in line.
    EXPECT_EQ(Row(8), "K2BBB    #221105 !******/4100.00N/07600.00W-000/000");
    EXPECT_EQ(Row(9), "OBJ1     A221110 *221110/4200.00N/07700.00W/Road work");
    EXPECT_EQ(Row(23), " ! fixed site,   @/z Local or Zulu time,   # Marked for special display using #");
    EXPECT_EQ(Row(24), " * reported objects (violet),   + marked for UPLINK (yellow),    A Alarm is set");
    EXPECT_EQ(Pixel(0, 14 * 22), 14);
    EXPECT_EQ(Pixel(10, 10), 3);
    // 50 track points reading as 25 % fits a memory of 200.
    EXPECT_EQ(RowAt(25, 54, 26), "Track Memory is 25 % full.");
    EXPECT_EQ(S.ScratchKey, "");
    Dump("posits");
    // alt-P turns the filter off and says so.
    Press(Alt(Scan::AltP));
    EXPECT_TRUE(S.DupeFilterOff);
    EXPECT_EQ(RowAt(2, 5, 45), " Dupe Filter OFF!  ALL POSITS will be SAVED! ");
}

TEST_F(Lists, PositsPages) {
    for (int i = 1; i <= 20; i++) Posit(i, Pad("K" + std::to_string(i), 10) + "221100 !******/4000.00N/07500.00W-");
    Press("P");
    EXPECT_EQ(RowAt(5, 69, 9), "Pg 1 of 2");
    // K16 closes this page and opens the next, the same overlap as in LATEST, but the start is
    // kept in PositListStart.
    EXPECT_EQ(Row(22).substr(0, 3), "K16");
    Press(ExtKey(Scan::PgDn));
    EXPECT_EQ(S.PositListStart, 16);
    EXPECT_EQ(Row(6).substr(0, 3), "K16");
    EXPECT_EQ(Row(10).substr(0, 3), "K20");
    EXPECT_EQ(Row(11), "");
    EXPECT_EQ(RowAt(5, 69, 9), "Pg 2 of 2");
}

TEST_F(Lists, WhenShowsHoursNewestFirst) {
    Stations(3);
    S.HourSlot = 3;
    // Under entry 0 each slot holds the hour itself, not a count; these values become the heading,
    // from slot 3 back to slot 1.
    S.HeardCount[1][0] = 9;
    S.HeardCount[2][0] = 10;
    S.HeardCount[3][0] = 11;
    S.HeardCount[3][1] = 7;
    S.HeardCount[2][1] = 123;   // only the last two digits show
    S.HeardCount[1][2] = 12;
    Press("W");
    EXPECT_EQ(S.CurrentScreen, "WHEN");
    EXPECT_EQ(RowAt(2, 5, 68), " BEACONS - WHEN HEARD.   NUMBER RECEIVED PER HOUR FOR LAST 24 HOURS ");
    EXPECT_EQ(Row(4), "Time(Hrs) 11 10  9");
    EXPECT_EQ(Row(5), "--------- ----------------------------------------------------------------------");
    // The first page leaves row 6 empty and skips the own entry.
    EXPECT_EQ(Row(6), "");
    // Slot 3 gives 7, slot 2 gives 123 cut to 23, and slot 1 is zero, which is shown as a dot.
    EXPECT_EQ(Row(7), "K1         7 23  .");
    EXPECT_EQ(Row(8), "K2         .  . 12");
    EXPECT_EQ(Row(9), "K3         .  .  .");
    EXPECT_EQ(Pixel(10, 10), 4);
    Dump("when");
}

TEST_F(Lists, WhenLaterPagesAndTwentyThreeHours) {
    Stations(20);
    // Slot 1 gets hour 2, slot 22 hour 23 and slot 23 hour 0, so the heading has to pass midnight,
    // reading 0 and then 23.
    for (int s = 1; s <= 23; s++) S.HeardCount[s][0] = int16_t((s + 1) % 24);
    S.HourSlot = 23;
    S.HeardCount[23][17] = 5;
    S.HeardCount[1][17] = 8;
    // These two fields stand for an earlier W, so PgDn goes from start 0 to 16 without the first
    // page having been drawn.
    S.LastCommand = "W";
    S.CurrentScreen = Screens::When;
    Press(ExtKey(Scan::PgDn));
    EXPECT_EQ(S.ListStart, 16);
    EXPECT_EQ(RowAt(5, 69, 9), "Pg 2 of 2");
    EXPECT_EQ(Row(6).substr(0, 10), "K16       ");
    // 10 + 3 x 23 columns, the newest hour first.
    std::string k17 = Row(7);
    // Each hour takes two digits and a blank, 79 columns in all; the blank after the last one is
    // trimmed, which leaves 78.
    EXPECT_EQ(k17.size(), 78u);
    EXPECT_EQ(k17.substr(0, 13), "K17        5 ");
    EXPECT_EQ(k17.substr(k17.size() - 4), ".  8");
    EXPECT_EQ(Row(4).size(), 78u);
    EXPECT_EQ(Row(4).substr(0, 16), "Time(Hrs)  0 23 ");
}

TEST_F(Lists, AllListPagesEveryEighteenEntries) {
    for (int i = 1; i <= 20; i++)
        S.AllList[i] = Pad("K" + std::to_string(i), 10) + "2211" + (i < 10 ? "0" : "") + std::to_string(i) + " >all " + std::to_string(i);
    S.AllCount = 20;
    S.BeaconsOnly = false;
    // No key: the listing goes on by itself after 20 seconds.
    float start = Timer();
    Press("A");
    EXPECT_EQ(S.CurrentScreen, "ALL");
    EXPECT_GE(Timer() - start, 20);
    // The upper limit shows that there was a single pause: a second one running its full time
    // would bring the total to 40 seconds.
    EXPECT_LT(Timer() - start, 21);
    EXPECT_EQ(RowAt(1, 4, 45), " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ");
    EXPECT_EQ(RowAt(3, 40, 41), "[While ALLPKTS is on, LOG is not updated]");
    EXPECT_EQ(Row(5), S.AllList[1].Trimmed());
    EXPECT_EQ(Row(22), S.AllList[18].Trimmed());
    EXPECT_EQ(Row(23), S.AllList[19].Trimmed());
    EXPECT_EQ(Row(24).substr(0, 12), "     | TNC |");   // the controls line at the end
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(Pixel(10, 10), 12);

    // Enter at the pause ends the listing after its page.
    Press("a", "\r");
    EXPECT_EQ(Row(22), S.AllList[18].Trimmed());
    EXPECT_EQ(Row(23), "");
    EXPECT_EQ(Row(25), "***  any key to continue, ENTER to quit  ***");
    Dump("all");
}

TEST_F(Lists, AllListOfAHookedStation) {
    // Only entries 9 and 18 get the call K9HOOK, the one in the posit that CurPosit points to
    // below.
    for (int i = 1; i <= 20; i++)
        S.AllList[i] = Pad(i % 9 == 0 ? "K9HOOK" : "K" + std::to_string(i), 10) + "221100 >text " + std::to_string(i);
    S.AllCount = 20;
    Posit(1, "K9HOOK    221100 !******/4000.00N/07500.00W-");
    S.CurPosit = 1;
    S.Hooked = true;
    S.CurrentScreen = Screens::Map;
    // The pause comes after 18 entries looked at, though only two were
    // shown; a key goes on at once.
    float start = Timer();
    Press("A", " ");
    // The blank has been used up, which proves that the pause took place; without one it would
    // still be queued.
    EXPECT_FALSE(KeyWaiting());
    EXPECT_LT(Timer() - start, 1);
    EXPECT_EQ(Row(5), S.AllList[9].Trimmed());
    EXPECT_EQ(Row(6), S.AllList[18].Trimmed());
    EXPECT_EQ(Row(7), "");
    // The ALL screen is not the map: the station is unhooked afterwards.
    EXPECT_FALSE(S.Hooked);
}

class Housekeeping : public OpsTest {};

// The time groups put the entries in the order 2, 4, 3, 1, which is what the was table below
// holds.
TEST_F(Housekeeping, OrderingMovesTheCountsWithTheStations) {
    Latest(1, "K1LATE", "221530", ">a");
    Latest(2, "K2EARLY", "211000", ">b");
    Latest(3, "K3NOON", "221200", ">c");
    Latest(4, "K4MORN", "220900", ">d");
    S.HourSlot = 2;
    for (int s = 0; s <= 2; s++)
        for (int e = 1; e <= 4; e++) S.HeardCount[s][e] = int16_t(10 * e + s);
    OrderLatest();
    EXPECT_EQ(Row(1), "Ordering LATEST list with latest last.");
    const char* order[] = {"K2EARLY", "K4MORN", "K3NOON", "K1LATE"};
    const int was[] = {2, 4, 3, 1};
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(RTrim(S.LatestList[i].Field(1, 9)), order[i - 1]);
        for (int s = 0; s <= 2; s++) EXPECT_EQ(S.HeardCount[s][i], 10 * was[i - 1] + s) << i << " " << s;
    }
    // The O command shows the ordered list.
    Press("O");
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(Row(7).substr(0, 7), "K2EARLY");
}

// On the 22nd the entries of the 21st and 22nd stay, while those of the 20th and 19th go. The
// three left are in time order, because killing orders the list first.
TEST_F(Housekeeping, KillingDropsWhatIsOlderThanADay) {
    Latest(1, "K1TODAY", "221000", ">a");
    Latest(2, "K2OLD", "201000", ">b");
    Latest(3, "K3YDAY", "211000", ">c");
    Latest(4, "K4OLDER", "191000", ">d");
    Latest(5, "K5LATE", "221100", ">e");
    S.HourSlot = 1;
    for (int e = 1; e <= 5; e++) S.HeardCount[1][e] = int16_t(e);
    S.ListStart = 16;
    Press(Alt(Scan::AltK));
    EXPECT_EQ(S.LatestCount, 3);
    const char* left[] = {"K3YDAY", "K1TODAY", "K5LATE"};
    // Each count was set to its entry's old number, so 3, 1, 5 shows that the counts went along
    // through both the ordering and the closing up.
    const int counts[] = {3, 1, 5};
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(RTrim(S.LatestList[i].Field(1, 9)), left[i - 1]);
        EXPECT_EQ(S.HeardCount[1][i], counts[i - 1]);
    }
    EXPECT_EQ(S.HeardCount[1][4], 0);
    // The start of 16 set above would lie past the three entries that remain.
    EXPECT_EQ(S.ListStart, 0);
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(Row(9).substr(0, 6), "K5LATE");
    EXPECT_EQ(Row(10), "");
}

TEST_F(Housekeeping, ACalendarDayIsTakenLiterallyAtAMonthsTurn) {
    TestPlatform::SetDate(2027, 1, 1);
    // The date was changed on the platform only; the time groups have to be renewed before the
    // kill can take the 1st as today.
    RefreshTimeGroups();
    Latest(1, "K1NYE", "312300", ">a");
    Latest(2, "K2NEW", "010030", ">b");
    KillOldBeacons();
    // 312300 is just an hour and a half before 010030, yet it goes: day 31 is neither 1 nor 1 - 1
    // = 0.
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(RTrim(S.LatestList[1].Field(1, 9)), "K2NEW");
    EXPECT_EQ(Row(2), "Now killing all BEACONS older than 1 day...");
    // An empty table: the messages only.
    S.LatestCount = 0;
    KillOldBeacons();
    EXPECT_EQ(S.LatestCount, 0);
    EXPECT_EQ(Row(1), "Ordering LATEST list with latest last.");
}

TEST_F(Housekeeping, AFullTableLosesItsLastCountsSafely) {
    // Only the last entry is old, so ordering brings it to the front and killing it moves all the
    // others down by one, from a table with no free entry behind it.
    for (int i = 1; i <= S.MaxLatest; i++) Latest(i, "K" + std::to_string(i), i == S.MaxLatest ? "181000" : "221000", ">x");
    S.HourSlot = 1;
    S.HeardCount[1][S.MaxLatest] = 4;
    S.HeardCount[1][1] = 6;
    S.HeardCount[2][0] = 13;   // what lies just past the last entry's counts
    KillOldBeacons();
    EXPECT_EQ(S.LatestCount, S.MaxLatest - 1);
    // The place freed at the end must be cleared, not filled from the next element, or the hour 13
    // would turn up here as a count.
    EXPECT_EQ(S.HeardCount[1][S.MaxLatest], 0);
    // Entries with equal time groups do not keep their order: K1 was first and ends up last, and
    // its count of 6 has to arrive with it.
    EXPECT_EQ(RTrim(S.LatestList[S.MaxLatest - 1].Field(1, 9)), "K1");
    EXPECT_EQ(S.HeardCount[1][S.MaxLatest - 1], 6);
}
