// The map cursor: its moves, the read-out and its pending rule, hooking at
// the cursor and its tolerance, unhooking, stepping through the stations
// with the off-screen question, and the hint for placing the own station.
#include "core/station.h"
#include "core/text.h"
#include "map/cursor.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/map_helpers.h"

class MapCursor : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        WriteMapList(39, 76, "64", 0, {"none.map, 39, 76, 100000"});
        ReadMapList();
        SetView(39, 76, 64);
    }
};

TEST_F(MapCursor, MovingRedrawsTheCircleOrTheListMarker) {
    // A step of 5 / PixPerDegLat degrees of longitude moves the circle
    // 5 x LonFactor pixels sideways.
    MoveCursor(0, -5 / S.PixPerDegLat);
    EXPECT_NEAR(S.CursorLon, 76 - 5 / S.PixPerDegLat, 1e-5f);
    EXPECT_NEAR(S.CursorX, 320 + 5 * S.LonFactor, 1e-3f);
    EXPECT_NEAR(S.CursorY, 200, 1e-3f);
    MoveCursor(20 / S.PixPerDegLat, 0);
    EXPECT_NEAR(S.CursorY, 180, 1e-3f);
    EXPECT_EQ(Pixel(int(Nearest(S.CursorX)) + 4, 180), 14);
    // On the list screens the marker is drawn where the list keeps it, and
    // not the circle.
    for (std::string screen : {"LATEST", "POSITS"}) {
        Cls();
        S.CurrentScreen = screen;
        S.MarkerY = 62 + 2 * 14;
        MoveCursor(5 / S.PixPerDegLat, 0);
        EXPECT_EQ(Pixel(79, 62 + 2 * 14), 14) << screen;
        EXPECT_EQ(Count(14, 100, 0, 639, 349), 0) << screen;
    }
    Cls();
    S.CurrentScreen = Screens::When;
    MoveCursor(5 / S.PixPerDegLat, 0);
    EXPECT_EQ(Count(14, 0, 0, 100, 349), 0);
    EXPECT_GT(Count(14), 0);
}

TEST_F(MapCursor, ReadoutShowsRangeAndPosition) {
    struct Case { float range; std::string row1; } cases[] = {
        {64, " Rng  64 Miles"}, {0.125f, " Rng.125 Miles"}, {8192, " Rng8192 Miles"},
    };
    for (const auto& c : cases) {
        Cls();
        S.Range = c.range;
        S.CursorLat = 38.5f;
        S.CursorLon = 76.25f;
        ShowCursor();
        EXPECT_EQ(Row(1), c.row1);
        EXPECT_EQ(Row(2), " Lat  38 30   N");
        EXPECT_EQ(Row(3), " Lon 076 15   W");
        EXPECT_FALSE(S.ReadoutPending);
        EXPECT_EQ(Pixel(126, 20), 12);
        EXPECT_EQ(Pixel(60, 42), 12);
    }
    EXPECT_EQ(S.CursorPosText, "/3830.00N/07615.00W");
}

TEST_F(MapCursor, ReadoutWaitsForTheKeysToStop) {
    S.LastKeyTime = Timer();
    S.CursorLat = 39.5f;
    ShowCursor();
    EXPECT_TRUE(S.ReadoutPending);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(S.CursorPosText, "/3930.00N/07600.00W");
    // The circle moves at once.
    EXPECT_EQ(Pixel(int(Nearest(S.CursorX)) + 4, int(Nearest(S.CursorY))), 14);
    TestPlatform::Step(1);   // 0.05 s: still pending
    ShowCursor();
    EXPECT_TRUE(S.ReadoutPending);
    TestPlatform::Step(2);
    ShowCursor();
    EXPECT_FALSE(S.ReadoutPending);
    EXPECT_EQ(Row(2), " Lat  39 30   N");
    // Across midnight too.
    TestPlatform::SetTime(23, 59, 59.95);
    S.LastKeyTime = Timer();
    TestPlatform::Step(4);
    ASSERT_LT(Timer(), 1);
    Cls();
    ShowCursor();
    EXPECT_FALSE(S.ReadoutPending);
}

TEST_F(MapCursor, NoReadoutWhileShowingOnlyMarkedStations) {
    S.ShowAll = false;
    S.CursorLat = 38;
    ShowCursor();
    EXPECT_TRUE(S.ReadoutPending);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(S.CursorPosText, "/3800.00N/07600.00W");
}

TEST_F(MapCursor, ErasingTheCursorTakesWhatLayUnderIt) {
    ShowCursor();
    Line(300, 200, 340, 200, 11);
    S.CursorLat = 38;
    ShowCursor();
    EXPECT_EQ(Pixel(324, 200), 0);
    EXPECT_EQ(Pixel(330, 200), 11);
}

TEST_F(MapCursor, HookingFindsTheFirstStationWithinTheTolerance) {
    // Range 100: 0.08 degrees.  4.74 minutes is 0.079 degrees; 4.8 is 0.08.
    SetView(39, 76, 100);
    struct Case { std::string lat, lon; bool hooked; } cases[] = {
        {"3904.74N", "07604.74W", true},  {"3855.26N", "07555.26W", true},
        {"3904.80N", "07600.00W", false}, {"3900.00N", "07604.80W", false},
    };
    // A hook moves the cursor onto the station: each search starts again
    // from the centre.
    auto atCentre = [] {
        S.CursorLat = 39;
        S.CursorLon = 76;
    };
    for (const auto& c : cases) {
        S.Hooked = false;
        atCentre();
        S.PositList[0] = Posit("N0CALL", "221200", '!', "******", "0000.00N", "00000.00W", '-');
        S.PositList[1] = Posit("N3ABC", "221200", '!', "******", c.lat, c.lon, '[');
        S.PositCount = 1;
        HookAtCursor();
        EXPECT_EQ(S.Hooked, c.hooked) << c.lat << " " << c.lon;
        EXPECT_EQ(S.CurPosit, c.hooked ? 1 : 0);
        if (c.hooked) {
            EXPECT_EQ(S.HookedIndex, 1);
        }
    }
    // Two within reach: the lower index.
    S.PositList[2] = Posit("N3XYZ", "221200", '!', "******", "3900.00N", "07600.00W", '[');
    S.PositList[3] = Posit("N3DEF", "221200", '!', "******", "3900.01N", "07600.01W", '[');
    S.PositCount = 3;
    atCentre();
    HookAtCursor();
    EXPECT_EQ(S.CurPosit, 2);
    // The own station is tried first.
    S.PositList[0] = Posit("N0CALL", "221200", '!', "******", "3900.02N", "07600.00W", '-');
    atCentre();
    HookAtCursor();
    EXPECT_EQ(S.CurPosit, 0);
    EXPECT_TRUE(S.Hooked);
}

TEST_F(MapCursor, NothingFoundUnhooks) {
    S.Hooked = true;
    S.HookCircleX = 400;
    S.HookCircleY = 100;
    Circle(400, 100, 20, 14);
    S.PositCount = 0;
    HookAtCursor();
    EXPECT_FALSE(S.Hooked);
    EXPECT_EQ(S.CurPosit, 0);
    EXPECT_EQ(RowAt(22, 1, 16), "Nothing found...");
    EXPECT_EQ(Pixel(0, 21 * 14), 10);
    EXPECT_EQ(Pixel(128, 22 * 14), 10);
    EXPECT_EQ(Count(14), 0);   // the hook marker is gone
}

TEST_F(MapCursor, UnhookDisarmsTheAlarmAndClearsRow25) {
    Locate(25, 1);
    Print("*****|  Move cursor then INS key to re-position   |   DEL key to delete  |*****");
    S.Hooked = true;
    S.AlarmOn = true;
    Unhook();
    EXPECT_FALSE(S.Hooked);
    EXPECT_FALSE(S.AlarmOn);
    EXPECT_EQ(Row(22), "Cursr@");
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(Scr.Row, 25);   // nothing scrolled
}

class MapStepping : public MapCursor {
protected:
    void SetUp() override {
        MapCursor::SetUp();
        S.PositList[0] = Posit("N0CALL", "221200", '!', "******", "3900.00N", "07600.00W", '-');
        for (int i = 1; i <= 5; i++)
            S.PositList[i] = Posit("N3S" + std::to_string(i), "221200", '!', "******", "390" + std::to_string(i) + ".00N",
                                           "07600.00W", '[');
        S.PositCount = 5;
    }
};

TEST_F(MapStepping, PlusAndMinusWrapAround) {
    S.StepIndex = 5;
    StepStation(1);
    EXPECT_EQ(S.StepIndex, 0);
    EXPECT_EQ(S.CurPosit, 0);
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 0);
    StepStation(-1);
    EXPECT_EQ(S.StepIndex, 5);
    StepStation(-1);
    EXPECT_EQ(S.HookedIndex, 4);
    // Stepping goes on from its own place, not from a station hooked with
    // Enter.
    S.HookedIndex = 1;
    StepStation(1);
    EXPECT_EQ(S.CurPosit, 5);
}

TEST_F(MapStepping, AStationWithoutPositionIsReported) {
    S.PositList[2] = Posit("N3S2", "221200", '@', "******", "0000.00N", "07600.00W", '[');
    S.StepIndex = 1;
    StepStation(1);
    EXPECT_FALSE(S.Hooked);
    EXPECT_EQ(Row(25), " Next station, N3S2     has invalid position report.");
}

TEST_F(MapStepping, AnOffScreenStationOffersARedraw) {
    // Range 38: 1.2 degrees of longitude is beyond the 1 degree shown.
    S.PositList[3] = Posit("N3FAR", "221200", '!', "******", "3900.00N", "07712.00W", '[');
    struct Case { std::string key; bool redraw; } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"\r", false}, {"", false}};
    for (const auto& c : cases) {
        Cls();
        SetView(39, 76, 38);
        S.StepIndex = 2;
        if (!c.key.empty()) TestPlatform::Type(c.key);
        float before = Timer();
        StepStation(1);
        EXPECT_TRUE(S.Hooked);
        EXPECT_EQ(S.CentreLon, c.redraw ? 77.2f : 76) << c.key;
        EXPECT_EQ(S.Range, c.redraw ? 76 : 38) << c.key;
        EXPECT_EQ(Row(25), "") << c.key;   // the question is taken away
        // Its frame stays, unless the redraw took it and the hook drew its
        // hint's frame there again.
        EXPECT_EQ(Pixel(639, 340), c.redraw ? 14 : 11) << c.key;
        // No key counts as No after a few seconds.
        float waited = Timer() - before;
        if (c.key.empty()) EXPECT_GE(waited, 4.9f);
        else EXPECT_LT(waited, 0.5f);
    }
    // On screen: no question, only the hook's hint.
    Cls();
    SetView(39, 76, 38);
    S.StepIndex = 0;
    StepStation(1);
    EXPECT_EQ(Row(25), "*****|  Move cursor then INS key to re-position   |   DEL key to delete  |*****");
    EXPECT_EQ(Pixel(639, 340), 14);
}

TEST_F(MapCursor, OwnPositionHint) {
    ShowOwnPosHint();
    EXPECT_EQ(RowAt(3, 51, 29), "Move cursor to your  QTH with");
    EXPECT_EQ(RowAt(4, 51, 29), "(shift)arrows, NumLok off and");
    EXPECT_EQ(RowAt(5, 51, 29), "(ctrl) PgDn.  Then press INS.");
    EXPECT_EQ(RowAt(20, 67, 13), "ALT-M to show");
    EXPECT_EQ(RowAt(21, 67, 13), "map  boarders");
    EXPECT_EQ(Row(25), "*****  Hit H for Help...");
    EXPECT_EQ(Pixel(396, 28), 10);
    EXPECT_EQ(Pixel(524, 266), 15);
    EXPECT_EQ(Pixel(200, 340), 14);
}
