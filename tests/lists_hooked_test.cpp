// Hooked stations: the hook display (circle, details, hint), the menus of
// the LATEST and POSITS screens with their time-outs, the alarm, and the
// hook and the alarm following their station when the table moves under
// them.
#include <cstdio>
#include <vector>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "files/backup.h"
#include "link/onceasecond.h"
#include "lists/hooked.h"
#include "lists/lists.h"
#include "map/cursor.h"
#include "map/geometry.h"
#include "map/hook.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/operator_fixture.h"

class Hooked : public OperatorTest {
protected:
    void SetUp() override {
        OperatorTest::SetUp();
        SetPosit(1, Posit("W3ABC", '!', "3910.00N", "07650.00W", "-Fixed site on the hill"));
        SetPosit(2, Posit("K1XYZ", '@', "3850.00N", "07710.00W", ">045/010/Mobile", "221200", "221158"));
        SetPosit(3, Posit("WX3WX", '!', "3905.00N", "07705.00W", "_270/005/T045"));
        SetLatest(1, "W3ABC", ">Monitoring 146.52");
        SetLatest(2, "K1XYZ", ">On the road");
        SetLatest(3, "N0NEW", "NEW");
    }

    // The pixel of a station's position.
    static void PixelOf(int entry, float& x, float& y) {
        DecodePosit(entry);
        ProjectToScreen(S.DecodedPosit.Lat, S.DecodedPosit.Lon, x, y);
    }
    // The cursor onto a station's position.
    static void CursorOn(int entry) {
        DecodePosit(entry);
        S.CursorLat = S.DecodedPosit.Lat;
        S.CursorLon = S.DecodedPosit.Lon;
    }
};

TEST_F(Hooked, EnterOnTheMapRingsTheStationAndShowsItsDetails) {
    UseShippedMaps();
    ShowMap();
    CursorOn(1);
    Press("\r");
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 1);
    EXPECT_EQ(S.HookColour, 14);
    EXPECT_EQ(RowAt(22, 1, 16), "Hooked W3ABC    ");
    EXPECT_EQ(Row(23), "Pos:!******/3910.00N/07650.00W-Fixed site on the hill");
    EXPECT_EQ(Row(24), "Bcn:>Monitoring 146.52");
    EXPECT_EQ(Row(25), "*****|  Move cursor then INS key to re-position   |   DEL key to delete  |*****");
    // The circle of radius 20 around the station, the frames in colour 14.
    float x, y;
    PixelOf(1, x, y);
    EXPECT_EQ(Point(int(Nearest(x)) + 20, int(Nearest(y))), 14);
    EXPECT_EQ(Point(int(Nearest(x)) - 20, int(Nearest(y))), 14);
    EXPECT_EQ(Pixel(128, int(RowTop(22)) + 5), 14);
    EXPECT_EQ(Pixel(639, int(RowBottom(24))), 14);
    EXPECT_EQ(Pixel(639, int(RowTop(25)) + 5), 14);
    Dump("hooked-station");
    // Hooking another erases the first circle; the cursor stands on the
    // station now.
    CursorOn(2);
    Press("\r");
    EXPECT_EQ(S.HookedIndex, 2);
    EXPECT_EQ(Point(int(Nearest(x)) + 20, int(Nearest(y))), 0);
    EXPECT_EQ(Row(24), "Bcn:>On the road");
    PixelOf(2, x, y);
    EXPECT_FLOAT_EQ(S.CursorX, x);
    EXPECT_FLOAT_EQ(S.CursorY, y);
    EXPECT_EQ(S.HookCircleX, x);
}

TEST_F(Hooked, AltWMarksAWeatherStationWithoutHookingIt) {
    Press(ExtKey(Scan::AltW));
    EXPECT_EQ(S.WxIndex, 3);
    EXPECT_FALSE(S.Hooked);
    EXPECT_EQ(S.HookColour, 9);
    float x, y;
    PixelOf(3, x, y);
    EXPECT_EQ(Point(int(Nearest(x)) + 20, int(Nearest(y))), 9);
    EXPECT_EQ(Row(22).substr(0, 12), "Hooked WX3WX");
    // Not hooked: no Ins/Del hint; the station has no LATEST entry, so row
    // 24 shows no beacon.
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(RowAt(24, 1, 4), "    ");
}

TEST_F(Hooked, AStationAtTheDefaultPositionPutsTheCursorAtTheCentre) {
    SetPosit(4, Posit("N0NEW", '@', "0000.00N", "00000.00W", "/000/000"));
    S.CursorLat = 38;
    S.CurPosit = 4;
    HookStation();
    EXPECT_FLOAT_EQ(S.CursorLat, S.CentreLat);
    EXPECT_FLOAT_EQ(S.CursorLon, S.CentreLon);
    EXPECT_EQ(Row(23), "Pos:@******/0000.00N/00000.00W/000/000");
    EXPECT_EQ(Row(24), "Bcn:NEW");
}

// ---- The LATEST menu ---------------------------------------------------

TEST_F(Hooked, TheLatestMenuNeedsAStationUnderTheMarker) {
    // Row 5 (the marker's start) is entry -1, row 6 the own entry 0, a row
    // below the list is no entry: no menu, and no wait for a key.
    for (int row : {5, 6, 10}) {
        Press("L");
        MarkerOnRow(row);
        const int waits = TestPlatform::Waits();
        Press("\r");
        EXPECT_EQ(Row(25), "") << row;
        EXPECT_EQ(TestPlatform::Waits(), waits) << row;
    }
    Press("L");
    MarkerOnRow(7);
    Press("\r", "x");
    EXPECT_EQ(S.CurLatest, 1);
    EXPECT_EQ(Row(25), "");   // shown, then blanked: no command
    EXPECT_EQ(S.CurrentScreen, Screens::Latest);
}

TEST_F(Hooked, LatestMenuCommands) {
    struct Case {
        int row;            // the marker's row: entry row - 6
        std::string key;
        std::string screen;
        int positCount, hookedIndex, latestCount;
    };
    const Case cases[] = {
        {7, "s", "MAP", 3, 1, 3},      // Show: the station's position entry
        {9, "S", "LATEST", 3, 0, 3},   // no position entry: nothing
        {9, "c", "MAP", 4, 4, 3},      // Create posit at the default position
        {8, "C", "MAP", 3, 2, 3},      // it has one: shown
        {7, "A", "ALL", 3, 0, 3},      // only its beacons
        {8, "d", "LATEST", 3, 0, 2},   // Delete
        {7, "", "LATEST", 3, 0, 3},    // no key within the wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " on row " + std::to_string(c.row));
        SetUp();
        Press("L");
        MarkerOnRow(c.row);
        const float t0 = Timer();
        Press("\r", c.key);
        EXPECT_EQ(S.CurrentScreen, c.screen);
        EXPECT_EQ(S.PositCount, c.positCount);
        EXPECT_EQ(S.LatestCount, c.latestCount);
        if (c.screen == "MAP") {
            EXPECT_TRUE(S.Hooked);
            EXPECT_EQ(S.HookedIndex, c.hookedIndex);
            EXPECT_EQ(Row(22).substr(0, 7), "Hooked ");
        }
        if (c.key == "") {
            // The menu waited its five seconds, then took no command.
            EXPECT_GE(Timer() - t0, LatestMenuWait);
            EXPECT_LT(Timer() - t0, LatestMenuWait + 0.5f);
            EXPECT_EQ(Row(25), "");
        }
    }
}

TEST_F(Hooked, CreatePositPutsANewStationAtTheDefaultPosition) {
    Press("L");
    MarkerOnRow(9);   // N0NEW, heard but without a position
    Press("\r", "C");
    EXPECT_EQ(S.PositList[4].Trimmed(), "N0NEW     221200 @******/0000.00N/00000.00W/000/000");
    EXPECT_EQ(S.HookedIndex, 4);
    EXPECT_EQ(Row(22).substr(0, 12), "Hooked N0NEW");
    EXPECT_EQ(Row(23), "Pos:@******/0000.00N/00000.00W/000/000");
    // The map is centred where it was: the station has no position yet.
    EXPECT_FLOAT_EQ(S.CentreLat, 39);
    EXPECT_FLOAT_EQ(S.CursorLat, 39);
}

TEST_F(Hooked, DeleteTakesTheHeardCountsAlong) {
    S.HourSlot = 1;
    S.HeardCount[1][0] = 12;
    S.HeardCount[1][1] = 4;
    S.HeardCount[1][2] = 5;
    S.HeardCount[1][3] = 7;
    Press("L");
    MarkerOnRow(8);   // K1XYZ
    Press("\r", "D");
    EXPECT_EQ(S.LatestCount, 2);
    EXPECT_EQ(S.LatestList[2].Field(1, 5), "N0NEW");
    EXPECT_EQ(S.HeardCount[1][1], 4);
    EXPECT_EQ(S.HeardCount[1][2], 7);
    EXPECT_EQ(S.HeardCount[1][3], 0);
    // The LATEST screen again, then WHEN shows the next station's counts
    // on the row.
    EXPECT_EQ(S.CurrentScreen, Screens::Latest);
    EXPECT_EQ(Row(8).substr(0, 5), "N0NEW");
    Press("W");
    EXPECT_EQ(Row(8), "N0NEW      7");
}

TEST_F(Hooked, AllBeaconsOfOneStation) {
    // Two calls alike but for their ninth column are two stations.
    SetLatest(4, "KB3ABC-1", ">Portable");
    S.AllCount = 5;
    S.AllList[1] = "W3ABC     221100 >Monitoring 146.52";
    S.AllList[2] = "K1XYZ     221130 >On the road";
    S.AllList[3] = "W3ABC     221150 >QRT at six";
    S.AllList[4] = "KB3ABC-12 221152 >Rover";
    S.AllList[5] = "KB3ABC-1  221155 >Portable";
    struct Case {
        int row;
        std::string heading;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {7, " ONLY FROM  W3ABC    ", {"W3ABC     221100 >Monitoring 146.52", "W3ABC     221150 >QRT at six"}},
        {10, " ONLY FROM  KB3ABC-1 ", {"KB3ABC-1  221155 >Portable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Press("L");
        MarkerOnRow(c.row);
        Press("\r", "a");
        EXPECT_EQ(RowAt(1, 1, 48), "    ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ");
        EXPECT_EQ(RowAt(3, 30, 21), c.heading);
        for (size_t i = 0; i < c.shown.size(); i++) EXPECT_EQ(Row(5 + int(i)), c.shown[i]);
        EXPECT_EQ(Row(5 + int(c.shown.size())), "");
    }
}

// ---- The POSITS menu ---------------------------------------------------

TEST_F(Hooked, ThePositsMenuOnTheOwnEntryDeletesNothing) {
    Press("P");
    MarkerOnRow(5);
    Press("\r");
    EXPECT_EQ(Row(25).find("HOOKED"), std::string::npos);   // entry -1: no menu
    MarkerOnRow(6);
    Press("\r", "D");
    EXPECT_EQ(S.PositCount, 3);
    EXPECT_EQ(S.PositList[0].Field(1, 6), "N0CALL");
    EXPECT_EQ(Row(25), "****|  HOOKED COMMANDS: Show, Mark#, Delete, Uplink, Quit xmitting, Alarm  |****");
}

TEST_F(Hooked, PositsMenuCommands) {
    struct Case {
        int row;
        std::string key;
        char kind;          // column 18 of the entry afterwards
        bool mark;
        int alarm, positCount;
        std::string screen;
    };
    const Case cases[] = {
        {7, "u", '+', false, -1, 3, "POSITS"},   // Uplink
        {7, "q", '!', false, -1, 3, "POSITS"},   // Quit xmitting: not uplinked, nothing
        {7, "m", '!', true, -1, 3, "POSITS"},    // Mark
        {8, "a", '@', false, 2, 3, "POSITS"},    // Alarm set
        {8, "D", 'W', false, -1, 2, "POSITS"},   // Delete: WX3WX moves up
        {7, "S", '!', false, -1, 3, "MAP"},      // Show
        {7, "z", '!', false, -1, 3, "POSITS"},   // no command
        {7, "", '!', false, -1, 3, "POSITS"},    // no key within the wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " on row " + std::to_string(c.row));
        SetUp();
        Press("P");
        MarkerOnRow(c.row);
        const int entry = c.row - 6;
        const float t0 = Timer();
        Press("\r", c.key);
        EXPECT_EQ(S.CurrentScreen, c.screen);
        EXPECT_EQ(S.PositCount, c.positCount);
        if (c.key == "D") {
            EXPECT_EQ(S.PositList[2].Field(1, 5), "WX3WX");
        } else {
            EXPECT_EQ(S.PositList[entry].At(18), c.kind);
        }
        EXPECT_EQ(S.PositMark[entry], c.mark);
        EXPECT_EQ(S.AlarmIndex, c.alarm);
        if (c.key == "u" || c.key == "m" || c.key == "a") {
            // The list is drawn again, with the entry's flag.
            EXPECT_EQ(RowAt(c.row, 10, 1), c.mark ? "#" : c.alarm >= 0 ? "A" : " ");
        } else if (c.screen == "POSITS") {
            EXPECT_EQ(Row(25).find("HOOKED"), std::string::npos);   // blanked
        }
        if (c.key == "") {
            EXPECT_GE(Timer() - t0, PositMenuWait);
            EXPECT_LT(Timer() - t0, PositMenuWait + 0.5f);
        }
    }
}

TEST_F(Hooked, UplinkAndQuitXmitting) {
    // U marks the entry "+" and, with uplink on, its object goes out within
    // five seconds; Q turns "+" into "*" and it goes out no more.
    S.ObjPeriod = 600;
    S.ObjDue = Timer() + 600;
    Press("P");
    MarkerOnRow(7);
    Press("\r", "U");
    EXPECT_EQ(S.PositList[1].At(18), '+');
    EXPECT_EQ(S.ObjPeriod, 5);
    EXPECT_FLOAT_EQ(S.ObjDue, Timer());
    ClearSent();
    RunFor(5);
    EXPECT_EQ(Count(Sent(), "W3ABC    *******/3910.00N/07650.00W-Fixed site on the hill\r"), 1);
    MarkerOnRow(7);
    Press("\r", "Q");
    EXPECT_EQ(S.PositList[1].At(18), '*');
    ClearSent();
    S.ObjDue = Timer();
    RunFor(3);
    EXPECT_EQ(Count(Sent(), "W3ABC    *"), 0);
    // With uplink off U marks the entry and leaves the schedule alone.
    S.UplinkOn = false;
    S.ObjPeriod = 600;
    MarkerOnRow(7);
    Press("\r", "U");
    EXPECT_EQ(S.PositList[1].At(18), '+');
    EXPECT_EQ(S.ObjPeriod, 600);
}

TEST_F(Hooked, TheAlarmIsSetClearedAndSounded) {
    Press("P");
    MarkerOnRow(8);   // K1XYZ
    Press("\r", "A");
    EXPECT_EQ(S.AlarmIndex, 2);
    EXPECT_EQ(RowAt(8, 10, 1), "A");
    // The station moves: the station update arms the alarm, and the
    // housekeeping sounds it and shows the station hooked on the map.
    Hear("K1XYZ>KVOR:@221205/3855.00N/07715.00W>045/010/Mobile");
    EXPECT_TRUE(S.AlarmOn);
    Press(" ");
    S.CurPosit = 1;   // another station handled last
    TestPlatform::SetHundredths(12 * 360000 + 600);
    Housekeeping();
    EXPECT_EQ(TonesOf(2000), 10);
    EXPECT_EQ(S.CurrentScreen, Screens::Map);
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 2);
    EXPECT_NEAR(S.CentreLat, 38 + 55 / 60.0f, 1e-4);
    // A on any entry while the alarm is set clears it.
    Press("P");
    MarkerOnRow(7);
    Press("\r", "a");
    EXPECT_EQ(S.AlarmIndex, -1);
    EXPECT_FALSE(S.AlarmOn);
}

// ---- The hook and the alarm follow their station ------------------------

class HookFollows : public Hooked {
protected:
    void SetUp() override {
        Hooked::SetUp();
        // Twenty stations, 4 minutes apart: one of entries 1 to 3 heard
        // again moves to the end of the table.
        for (int i = 1; i <= 20; i++) SetPosit(i, Posit(Call(i), '!', Lat(i), "07650.00W", "-"));
    }
    static std::string Call(int i) { return "W3S" + std::string(i < 10 ? "0" : "") + std::to_string(i); }
    static std::string Lat(int i, int extra = 0) {
        int m = 38 * 60 + 4 * i + extra;
        char t[32];
        std::snprintf(t, sizeof t, "%02d%02d.00N", m / 60, m % 60);
        return t;
    }
    static std::string Report(int i, int moved = 0) { return Call(i) + ">KVOR:!" + Lat(i, moved) + "/07650.00W-"; }
};

TEST_F(HookFollows, InsertMovesTheHookedStationAfterTheTableMoved) {
    CursorOn(2);
    Press("\r");
    ASSERT_EQ(S.HookedIndex, 2);
    // Heard between hooking and Insert: the hooked station itself (it goes
    // to the end of the table), then a new station.
    Hear(Report(2));
    EXPECT_EQ(S.PositList[20].Field(1, 5), "W3S02");
    EXPECT_EQ(S.HookedIndex, 20);
    Hear("N3NEW>KVOR:!3930.00N/07630.00W-New");
    EXPECT_EQ(S.CurPosit, 21);
    // Ins moves W3S02 to the cursor; the station now at entry 2 stays.
    S.CursorLat = 39.5f;
    S.CursorLon = 76.75f;
    ShowCursor();
    Press(ExtKey(Scan::Ins), "\n\n\n\n\ny\n");
    EXPECT_EQ(S.PositList[20].Field(1, 5), "W3S02");
    EXPECT_EQ(S.PositList[20].Field(25, 19), "/3930.00N/07645.00W");
    EXPECT_EQ(S.PositList[2].Trimmed(), Posit(Call(3), '!', Lat(3), "07650.00W", "-"));
}

TEST_F(HookFollows, DelDeletesTheHookedStationNotTheOneHeardLast) {
    CursorOn(5);
    Press("\r");
    Hear(Report(2));   // W3S02 goes to the end, W3S05 to entry 4
    Hear("N3NEW>KVOR:!3930.00N/07630.00W-New");
    EXPECT_EQ(S.HookedIndex, 4);
    ASSERT_EQ(S.CurPosit, 21);
    Press(ExtKey(Scan::Del));
    EXPECT_EQ(S.PositCount, 20);
    for (int i = 1; i <= S.PositCount; i++) EXPECT_NE(S.PositList[i].Field(1, 5), "W3S05");
    EXPECT_EQ(S.PositList[20].Field(1, 5), "N3NEW");
    EXPECT_FALSE(S.Hooked);
}

TEST_F(HookFollows, TheHookGoesWithAStationPushedOutOfAFullTable) {
    for (int i = 21; i <= S.MaxPosits; i++) SetPosit(i, Posit("K" + std::to_string(i), '!', "3800.00N", "07700.00W", "-"));
    CursorOn(1);
    Press("\r");
    ASSERT_EQ(S.HookedIndex, 1);
    S.AlarmIndex = 5;
    // The 61st station pushes out entry 1, the hooked one.
    Hear("N3NEW>KVOR:!3930.00N/07630.00W-New");
    EXPECT_EQ(S.PositCount, S.MaxPosits);
    EXPECT_FALSE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 0);
    EXPECT_EQ(S.AlarmIndex, 4);
    EXPECT_EQ(S.PositList[4].Field(1, 5), "W3S05");
    // Ins has no station to move now (the own position is known).
    const Rec80 before = S.PositList[0];
    Press(ExtKey(Scan::Ins), "\n\n\n\n\ny\n");
    EXPECT_EQ(S.PositList[0], before);
}

TEST_F(HookFollows, TheAlarmStaysOnItsStation) {
    Press("P");
    MarkerOnRow(9);   // W3S03
    Press("\r", "A");
    ASSERT_EQ(S.AlarmIndex, 3);
    Hear(Report(3));   // heard again, not moved: to the end
    EXPECT_EQ(S.AlarmIndex, 20);
    EXPECT_FALSE(S.AlarmOn);
    Hear(Report(1));   // another one goes to the end
    EXPECT_EQ(S.AlarmIndex, 19);
    EXPECT_EQ(S.PositList[19].Field(1, 5), "W3S03");
    Hear(Report(3, 10));   // it moves: the alarm is raised
    EXPECT_TRUE(S.AlarmOn);
    // Deleted from the second page, it takes its alarm with it.
    S.PositListStart = 16;
    Press("P");
    MarkerOnRow(9);   // entries 16 to 20 on rows 6 to 10
    Press("\r", "D");
    EXPECT_EQ(S.PositCount, 19);
    EXPECT_EQ(S.AlarmIndex, -1);
    EXPECT_FALSE(S.AlarmOn);
}

TEST_F(HookFollows, ALoadOrZeroMemoryDropsTheHookAndTheAlarm) {
    TestPlatform::Type("\n");
    SaveSituationAs("BACKUP.BK");
    for (bool load : {true, false}) {
        ShowMap();
        CursorOn(4);
        Press("\r");
        ASSERT_EQ(S.HookedIndex, 4);
        S.AlarmIndex = 6;
        S.AlarmOn = true;
        if (load) LoadSituationFile("BACKUP.BK");
        else Press(ExtKey(Scan::AltZ));
        EXPECT_EQ(S.HookedIndex, 0) << load;
        EXPECT_EQ(S.AlarmIndex, -1) << load;
        EXPECT_FALSE(S.AlarmOn) << load;
    }
}

// ---- Nothing is lost while a menu waits --------------------------------

TEST_F(Hooked, WhatTheTncSendsDuringAMenuIsHandledAfterIt) {
    Press("P");
    MarkerOnRow(7);
    const float t0 = Timer();
    TestPlatform::FeedAt(1, t0 + 2, "N3ONE>KVOR:!3920.00N/07620.00W-First\r");
    TestPlatform::FeedAt(1, t0 + 7, "N3TWO>KVOR:>Second, a beacon\r");
    Press("\r");   // no key: the menu waits its ten seconds
    EXPECT_EQ(LatestOf("N3ONE"), -1);   // nothing handled meanwhile
    EXPECT_GT(Loc(1), 0);
    RunFor(1);
    EXPECT_GT(LatestOf("N3ONE"), 0);
    EXPECT_GT(PositOf("N3ONE"), 0);
    EXPECT_GT(LatestOf("N3TWO"), 0);
    EXPECT_EQ(S.LatestList[LatestOf("N3TWO")].From(18).substr(0, 17), ">Second, a beacon");
}
