// The view: projection, range rules, the on-screen test, the scale bar and
// the commands that move the view.
#include "core/station.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "tests/map_helpers.h"

class MapGeometry : public MapTest {};

TEST_F(MapGeometry, ProjectionPutsEastRightAndNorthUp) {
    SetView(0, 0, 100);
    float x, y;
    // One degree east (longitude -1, positive west).
    ProjectToScreen(0, -1, x, y);
    EXPECT_NEAR(x, 457.1429f, 0.001f);
    EXPECT_FLOAT_EQ(y, 200);
    ProjectToScreen(1, 0, x, y);
    EXPECT_FLOAT_EQ(x, 320);
    EXPECT_FLOAT_EQ(y, 100);
    // West and south.
    ProjectToScreen(-0.5f, 2, x, y);
    EXPECT_NEAR(x, 320 - 2 * 137.1429f, 0.001f);
    EXPECT_FLOAT_EQ(y, 250);
    // The 640 x 200 geometry halves every vertical coordinate.
    S.YCentre = 100;
    S.YScale = 0.5f;
    ComputeScale();
    ProjectToScreen(1, 0, x, y);
    EXPECT_FLOAT_EQ(y, 50);
    EXPECT_FLOAT_EQ(S.PixPerDegLat, 50);
}

TEST_F(MapGeometry, LongitudeShrinksWithTheCentreLatitude) {
    SetView(60, 10, 100);
    float x, y;
    ProjectToScreen(60, 9, x, y);
    EXPECT_NEAR(x - 320, 137.1429f * std::cos(60 / 57.296f), 0.001f);
    EXPECT_NEAR(x - 320, 68.57f, 0.01f);
}

TEST_F(MapGeometry, StartUpRangeIsThePowerOfTwoBelow) {
    struct Case { float v, range; } cases[] = {
        {100, 64}, {128, 128}, {0.3f, 0.25f}, {8192, 8192}, {8191, 4096}, {1, 1}, {0.125f, 0.125f}, {600, 512},
    };
    for (auto c : cases) EXPECT_EQ(PowerOfTwoRange(c.v), c.range) << c.v;
}

TEST_F(MapGeometry, RangeIsClampedTo8192AndAnEighth) {
    struct Case { float in, out; } cases[] = {
        {0.0625f, 0.125f}, {16384, 8192}, {0, 0.125f}, {-5, 0.125f}, {64, 64}, {8192, 8192}, {0.125f, 0.125f},
    };
    for (auto c : cases) {
        S.Range = c.in;
        ClampRange();
        EXPECT_EQ(S.Range, c.out) << c.in;
    }
}

TEST_F(MapGeometry, OnScreenBoundsAreInclusive) {
    SetView(39, 76, 38);
    EXPECT_TRUE(IsOnScreen(39, 77));      // 1.0 degree west: 38 / 38
    EXPECT_TRUE(IsOnScreen(39, 75));
    EXPECT_FALSE(IsOnScreen(39, 77.01f));
    EXPECT_FALSE(IsOnScreen(39, 74.99f));
    S.Range = 55;
    EXPECT_TRUE(IsOnScreen(40, 76));      // 1.0 degree north: 55 / 55
    EXPECT_TRUE(IsOnScreen(38, 76));
    EXPECT_FALSE(IsOnScreen(40.01f, 76));
}

TEST_F(MapGeometry, ScaleBarLabelsTheRange) {
    struct Case { float range; std::string text; } cases[] = {
        {64, "|<-- 64 Statute Mi -->  |"},
        {8192, "|<-- 8192 Statute Mi -->|"},
        {0.125f, "|<-- .125 Statute Mi -->|"},
    };
    for (const auto& c : cases) {
        Cls();
        S.Range = c.range;
        DrawScaleBar();
        EXPECT_EQ(RowAt(25, 16, 25), c.text) << c.range;
        EXPECT_EQ(RowAt(25, 40, 1), "|");
    }
    // The bar: 201 pixels by 2 under the text, yellow.
    for (int x : {120, 220, 320}) {
        EXPECT_EQ(Pixel(x, 348), 14) << x;
        EXPECT_EQ(Pixel(x, 349), 14) << x;
    }
    EXPECT_EQ(Pixel(119, 348), 0);
    EXPECT_EQ(Pixel(321, 349), 0);
    EXPECT_EQ(Pixel(220, 347), 0);
}

class MapViewCommands : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // A wide map and a narrower one over the same place: a view of
        // range 8192 fits the second, one of 16384 does not.
        WriteMapList(39, 76, "100", 0, {"wide.map, 39, 76, 100000", "world.map, 39, 76, 9000"});
        ReadMapList();
    }
};

TEST_F(MapViewCommands, ZoomingMultipliesTheRangeAboutTheCursor) {
    struct Case { float from, factor, to; } cases[] = {
        {64, 0.125f, 8}, {8, 8, 64}, {64, 2, 128}, {64, 0.5f, 32}, {0.125f, 0.5f, 0.125f}, {8192, 2, 8192},
    };
    for (auto c : cases) {
        S.Range = c.from;
        S.CursorLat = 40.5f;
        S.CursorLon = 75.25f;
        ZoomAtCursor(c.factor);
        EXPECT_EQ(S.Range, c.to) << c.from << " x " << c.factor;
        EXPECT_EQ(S.CentreLat, 40.5f);
        EXPECT_EQ(S.CentreLon, 75.25f);
        // Every redraw leaves the cursor at the centre.
        EXPECT_EQ(S.CursorLat, S.CentreLat);
        EXPECT_EQ(S.CursorLon, S.CentreLon);
        EXPECT_EQ(S.CurrentScreen, "MAP");
    }
}

TEST_F(MapViewCommands, TheMapIsChosenBeforeTheRangeIsClamped) {
    S.Range = 8192;
    ZoomAtCursor(2);
    // 16384 is too wide for world.map: the first entry is used, the redraw
    // then runs at 8192.
    EXPECT_EQ(S.ChosenMap, 1);
    EXPECT_EQ(S.Range, 8192);
    CentreOnCursor();
    EXPECT_EQ(S.ChosenMap, 2);
}

TEST_F(MapViewCommands, HomeEndAndOneRestoreTheirViews) {
    S.StartupView = MapView{45, 90, 256};
    CentreOnCursor();
    EXPECT_EQ(S.CentreLat, 39);
    EXPECT_EQ(S.Range, 64);
    // Home right after a redraw redraws the same view.
    CentreOnCursor();
    EXPECT_EQ(S.CentreLat, 39);
    EXPECT_EQ(S.CentreLon, 76);
    ShowStartupView();
    EXPECT_EQ(S.CentreLat, 45);
    EXPECT_EQ(S.CentreLon, 90);
    EXPECT_EQ(S.Range, 256);
    // The map list's view keeps its range as read, so 100 is drawn at 100.
    ShowDefaultView();
    EXPECT_EQ(S.CentreLat, 39);
    EXPECT_EQ(S.Range, 100);
    EXPECT_EQ(RowAt(25, 16, 25), "|<-- 100 Statute Mi --> |");
}
