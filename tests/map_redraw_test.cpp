// The redraw: which map lines are drawn by colour and scale, the place
// labels, the features indicator, the banner, the track memory line and the
// tint.
#include <cstdint>
#include <cstring>

#include "core/station.h"
#include "core/text.h"
#include "files/track.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "tests/map_helpers.h"

class MapRedraw : public MapTest {
protected:
    // A map about the view's centre (39 N, 76 W, 1000 units per degree)
    // with one horizontal polyline per colour, at pixel rows that fall on
    // whole pixels at range 64.
    struct Stripe { int colour, y; };
    std::vector<Stripe> stripes = {{12, 50}, {4, 100}, {11, 150}, {6, 250}, {3, 300}};

    void UseMap(const std::string& body, const std::string& scale = "1000", const std::string& labels = "") {
        WriteMapList(39, 76, "64", 0, {"t.map, 39, 76, 1000"});
        ReadMapList();
        WriteFile("t.map", MapHeader(39, 76, scale) + body + "0,-1,0\r\n" + labels);
        ChooseMap();
        FindOrLoadMap();
        S.LastKeyTime = Timer();
    }
    std::string StripeMap() {
        std::string t;
        for (auto s : stripes) {
            int y = (s.y - 200) * 1000 * 64 / 10000;   // map units for the pixel row
            t += "0,0," + std::to_string(s.colour) + "\r\n-1000," + std::to_string(y) + "\r\n1000," + std::to_string(y) + "\r\n";
        }
        return t;
    }
};

TEST_F(MapRedraw, FeatureTogglesHideTheirColours) {
    UseMap(StripeMap());
    struct Case { bool* toggle; std::vector<int> hidden; std::string letters; } cases[] = {
        {nullptr, {}, ""},
        {&S.ShowRoads, {12, 4}, "R "},
        {&S.ShowWater, {11}, "W "},
        {&S.ShowBorders, {6}, "B "},
    };
    for (const auto& c : cases) {
        S.ShowRoads = S.ShowWater = S.ShowBorders = true;
        if (c.toggle) *c.toggle = false;
        RedrawMap();
        for (auto s : stripes) {
            bool hidden = std::find(c.hidden.begin(), c.hidden.end(), s.colour) != c.hidden.end();
            EXPECT_EQ(Pixel(320, s.y), hidden ? 0 : s.colour) << "colour " << s.colour << " off: " << c.letters;
        }
        if (c.letters.empty()) {
            EXPECT_EQ(RowAt(1, 18, 40), Spaces(40));
            EXPECT_EQ(Pixel(136, 5), 0);
        } else {
            EXPECT_EQ(RowAt(1, 18, 18), " Features OFF = " + c.letters);
            EXPECT_EQ(Pixel(136, 5), 14);
            EXPECT_EQ(Pixel(384, 13), 14);
        }
    }
}

TEST_F(MapRedraw, FeaturesOffAreListedInTheirOrder) {
    S.ShowLabels = S.ShowHeadings = S.ShowBorders = S.ShowRoads = S.ShowCalls = S.ShowWater = false;
    ShowFeaturesOff();
    EXPECT_EQ(Row(1), Spaces(17) + " Features OFF = L H B R C W");
    Cls();
    S.ShowLabels = S.ShowBorders = S.ShowRoads = S.ShowWater = true;
    ShowFeaturesOff();
    EXPECT_EQ(Row(1), Spaces(17) + " Features OFF = H C");
}

TEST_F(MapRedraw, ACoarseMapVanishesBelowItsDetail) {
    // Scale 100: a line one unit either side of the centre.
    UseMap("0,0,11\r\n-1,0\r\n1,0\r\n", "100");
    for (float range : {1.6f, 1.0f, 1.7f, 64.0f}) {
        S.Range = range;
        RedrawMap();
        EXPECT_EQ(Pixel(318, 200), range > 1.6f ? 11 : 0) << range;
        // The scale bar is drawn either way.
        EXPECT_EQ(Pixel(220, 348), 14) << range;
    }
}

TEST_F(MapRedraw, SkippingOffScreenSegmentsDrawsTheSamePixels) {
    // Long strokes in every direction, most of them off the picture.
    std::string t = "0,0,11\r\n";
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return int((seed >> 8) % 60001) - 30000; };
    for (int i = 0; i < 3000; i++) {
        if (i % 97 == 0) t += "0,0," + std::to_string(1 + i % 15) + "\r\n";
        int x = next(), y = next() / (1 + i % 7);
        if (x == 0) x = 1;
        t += std::to_string(x) + "," + std::to_string(y) + "\r\n";
    }
    UseMap(t);
    S.ShowAll = false;
    RedrawMap();
    static uint8_t drawn[ScreenH][ScreenW];
    FlushText();
    std::memcpy(drawn, Scr.Pix, sizeof drawn);
    int lit = Count(0);
    // The same strokes, every one of them handed to the line drawing.
    Cls();
    const MapSlotData& m = S.MapSlot[S.CurrentSlot];
    int colour = 0;
    for (int j = 2; j <= m.PointCount; j++) {
        if (m.PointX[size_t(j - 1)] == 0) colour = m.PointY[size_t(j - 1)];
        if (m.PointX[size_t(j)] == 0 || m.PointX[size_t(j - 1)] == 0) continue;
        Line(m.PointX[size_t(j - 1)] * S.Sx + S.Ox, m.PointY[size_t(j - 1)] * S.Sy + S.Oy,
             m.PointX[size_t(j)] * S.Sx + S.Ox, m.PointY[size_t(j)] * S.Sy + S.Oy, colour);
    }
    DrawScaleBar();
    TrackFill();
    FlushText();
    EXPECT_EQ(std::memcmp(drawn, Scr.Pix, sizeof drawn), 0);
    EXPECT_LT(lit, ScreenW * ScreenH - 2000);   // many pixels were drawn
}

TEST_F(MapRedraw, APenUpAfterAPenUpDrawsNoStrayLine) {
    UseMap("0,0,11\r\n0,0,6\r\n100,100\r\n200,100\r\n");
    RedrawMap();
    // Nothing from the reference meridian (x 320) to the first point.
    EXPECT_EQ(Count(6, 305, 190, 335, 214) + Count(11, 305, 190, 335, 214), 0);
    // The stroke itself is in the second colour.
    EXPECT_EQ(Pixel(345, 216), 6);
}

TEST_F(MapRedraw, PlaceLabelsShowUpToTheirRangeLeftOfTheirPoint) {
    UseMap("", "1000", "Annapolis, 38.9, 76.25, 16\r\nFar West Place, 38.5, 77.5, 64\r\nNear, 38.6, 77.5, 64\r\n");
    S.Range = 16;
    RedrawMap();
    float x, y;
    ProjectToScreen(38.9f, 76.25f, x, y);
    int row = int(Nearest(y / 14)), col = int(Nearest(x / 8 - 9));
    EXPECT_EQ(RowAt(row, col, 9), "Annapolis");
    EXPECT_LE((col + 8) * 8, int(x));   // it ends left of its point
    S.Range = 32;
    RedrawMap();
    EXPECT_EQ(RowAt(row, col, 9), Spaces(9));
    // A text that would start left of column 1 is not printed at all; a
    // shorter one at the same place is.
    S.Range = 64;
    RedrawMap();
    ProjectToScreen(38.5f, 77.5f, x, y);
    ASSERT_LT(x, 8 * 14 + 8);
    ASSERT_GT(x, 8 * 4 + 8);
    std::string all;
    for (int r = 1; r <= 25; r++) all += Row(r);
    EXPECT_EQ(all.find("Far West"), std::string::npos);
    EXPECT_NE(all.find("Near"), std::string::npos);
    // Labels switched off: the mark on row 24 and no labels.
    S.ShowLabels = false;
    RedrawMap();
    EXPECT_EQ(Row(24), "[CtysON off]");
    all.clear();
    for (int r = 1; r <= 25; r++) all += Row(r);
    EXPECT_EQ(all.find("Near"), std::string::npos);
}

TEST_F(MapRedraw, BannerAndTrackMemoryLine) {
    UseMap("");
    S.TrackCount = 37;
    RedrawMap();
    EXPECT_EQ(Row(1), " ReDrawing");
    EXPECT_EQ(Row(2), " t.map");
    EXPECT_EQ(RowAt(25, 54, 26), "Track Memory is 18 % full.");
    S.ShowAll = false;
    RedrawMap();
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
}

TEST_F(MapRedraw, ShowMapEndsWithTheCursorAtTheCentre) {
    UseMap("");
    S.CursorLat = 40;
    S.CursorLon = 77;
    ShowMap();
    EXPECT_EQ(S.CursorLat, 39);
    EXPECT_EQ(S.CursorLon, 76);
    EXPECT_EQ(S.CursorX, 320);
    EXPECT_EQ(S.CursorY, 200);
    EXPECT_EQ(Pixel(324, 200), 14);
    EXPECT_EQ(S.CurrentScreen, "MAP");
}

TEST_F(MapRedraw, TintSetsTheColours) {
    SetTint(true);
    EXPECT_TRUE(S.Tinted);
    EXPECT_EQ(S.ForegroundColour, 8);
    EXPECT_EQ(S.BackgroundColour, 15);
    EXPECT_EQ(Scr.Fg, 8);
    EXPECT_EQ(Scr.Bg, 15);
    SetTint(false);
    EXPECT_EQ(S.ForegroundColour, 15);
    EXPECT_EQ(Scr.Fg, 15);
    EXPECT_EQ(Scr.Bg, 0);
}
