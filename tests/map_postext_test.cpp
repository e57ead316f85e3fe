// Position text and grid squares: degrees into the position text, grid
// square reports into positions, the grid lines and the cursor's locator.
#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "map/postext.h"
#include "platform/platform.h"
#include "tests/map_helpers.h"

namespace {

std::string LatText(float lat) {
    std::string a, b;
    FormatPosition(lat, 0, a, b);
    return a;
}

std::string LonText(float lon) {
    std::string a, b;
    FormatPosition(0, lon, a, b);
    return b;
}

}  // namespace

TEST(MapPositionText, MinutesAreCutNotRounded) {
    struct Case { float lat; std::string text; } cases[] = {
        {38.5f, "3830   N"},
        {58.997955f / 60, "0058.99N"},   // not 59.00
        {0.05f / 60, "0000.05N"},
        {0, "0000.00N"},
        {0.5f / 60, "0000.5 N"},
        {5.25f / 60, "0005.25N"},
        {30.25f / 60, "0030.25N"},
        {5.5f / 60, "0005.5 N"},
        {-33.5f, "3330   S"},
        {-38, "3800.00S"},
        {5, "0500.00N"},
        {89.75f, "8945   N"},
    };
    for (const auto& c : cases) EXPECT_EQ(LatText(c.lat), c.text) << c.lat;
}

TEST(MapPositionText, LongitudeHasThreeDegreeDigitsAndWestIsPositive) {
    struct Case { float lon; std::string text; } cases[] = {
        {76.25f, "07615   W"}, {-2.3f, "00218   E"}, {0, "00000.00W"}, {179.5f, "17930   W"}, {-151.21f, "15112.60E"},
    };
    for (const auto& c : cases) EXPECT_EQ(LonText(c.lon), c.text) << c.lon;
}

// The position text of a record the station makes: the same minutes, cut,
// with every digit written, so that no blank says "ambiguous".
TEST(MapPositionText, ARecordsPositionWritesEveryMinuteDigit) {
    struct Case { float lat, lon; std::string lat8, lon9; } cases[] = {
        {38.5f, 76.25f, "3830.00N", "07615.00W"},
        {48.14f, -11.58f, "4808.39N", "01134.80E"},   // Munich: 48.14 is 48.1399994 in single precision
        {40.5f, 3.7f, "4030.00N", "00342.00W"},        // Madrid, 3.7 W
        {0.5f / 60, 5.5f / 60, "0000.50N", "00005.50W"},
        {58.997955f / 60, 0, "0058.99N", "00000.00W"},   // cut, not rounded
        {0.05f / 60, -179.5f, "0000.05N", "17930.00E"},
        {-33.5f, -151.21f, "3330.00S", "15112.60E"},
        {-38, 2, "3800.00S", "00200.00W"},
    };
    for (const auto& c : cases) {
        std::string a, b;
        FormatPositionDigits(c.lat, c.lon, a, b);
        EXPECT_EQ(a, c.lat8) << c.lat;
        EXPECT_EQ(b, c.lon9) << c.lon;
    }
    for (float v : {0.001f, 9.99999f, 99.999f, 123.4f, -1000.5f, 1e-7f}) {
        std::string a, b;
        FormatPositionDigits(v, v, a, b);
        EXPECT_EQ(a.size(), 8u) << v;
        EXPECT_EQ(b.size(), 9u) << v;
        EXPECT_EQ(a.find(' '), std::string::npos) << v;
    }
}

TEST(MapPositionText, AlwaysTheWidthOfItsColumns) {
    // Far outside the earth (a cursor driven over a pole) the texts keep
    // their widths, so a record built from them keeps its columns.
    for (float v : {0.001f, 9.99999f, 99.999f, 123.4f, -1000.5f, 1e-7f}) {
        std::string a, b;
        FormatPosition(v, v, a, b);
        EXPECT_EQ(a.size(), 8u) << v;
        EXPECT_EQ(b.size(), 9u) << v;
    }
}

TEST(MapGridReports, FourCharacterLocator) {
    std::string pos, label;
    float smallest = 0;
    // "[FM19]" after the ":" at position 20 of the line.
    std::string line = std::string(19, 'x') + ":[FM19]";
    GridToPosition(line, 20, "N3XYZ    ", pos, label, smallest);
    // Corner 78 W, 39 N; the call moves it to 76.75 W, 39.1979 N.
    EXPECT_EQ(pos, "/3911   N/07645   W");
    EXPECT_EQ(label, "Grid SQ rept (not shown below 128 mi)");
    EXPECT_EQ(smallest, 128);
    EXPECT_EQ(pos.size(), 19u);
}

TEST(MapGridReports, SixCharacterLocator) {
    std::string pos, label;
    float smallest = 0;
    // A call whose terms cancel (q1 + q2 = 110, q3 + q9 = 110) leaves the
    // subsquare's own offsets: l is 55 minutes east of the corner, a is
    // none north, then 0.02 degrees east and 0.01 north.
    GridToPosition("77N>KVOR:[FM19la]", 9, "77N", pos, label, smallest);
    EXPECT_EQ(label, "?Grid SQ rept (not shown below 8 mi)");
    EXPECT_EQ(smallest, 8);
    ASSERT_EQ(pos.size(), 19u);
    EXPECT_EQ(pos[7], ' ');
    EXPECT_EQ(pos[17], ' ');
    float lat = float(Val(pos.substr(1, 2)) + Val(pos.substr(3, 4)) / 60);
    float lon = float(Val(pos.substr(10, 3)) + Val(pos.substr(13, 4)) / 60);
    EXPECT_NEAR(lat, 39.01f, 0.15f / 60);   // cut to tenths of a minute
    EXPECT_NEAR(lon, 78 - 55.0f / 60 - 0.02f, 0.15f / 60);
    EXPECT_EQ(pos.substr(0, 4), "/390");
    EXPECT_EQ(pos.substr(8, 5), "N/077");
    EXPECT_EQ(pos.back(), 'W');
    // The call moves the point: another call, another place in the square.
    std::string other;
    GridToPosition("N3XYZ>KVOR:[FM19la]", 11, "N3XYZ    ", other, label, smallest);
    EXPECT_NE(other, pos);
}

class MapGrid : public MapTest {};

TEST_F(MapGrid, TheCursorsLocator) {
    struct Case { float lat, lon; std::string loc; } cases[] = {
        {39, 76, "FM29aa"}, {39.5f, 76.5f, "FM19sm"}, {-33.87f, -151.21f, "QF56od"}, {48.15f, -11.58f, "JN58sd"},
    };
    for (const auto& c : cases) {
        Cls();
        SetView(c.lat, c.lon, 64);
        ShowGridSquares();
        EXPECT_EQ(Row(4), " Grid-SQ " + c.loc) << c.lat << " " << c.lon;
        EXPECT_EQ(Pixel(126, 50), 10);
    }
}

TEST_F(MapGrid, LinesOnSquaresOrFields) {
    // Range 128 at 39 N: latitudes 39, then 38 and 40 ... one degree apart.
    SetView(39, 76, 128);
    ShowGridSquares();
    EXPECT_EQ(Pixel(600, 200), 1);                                  // 39
    EXPECT_EQ(Pixel(600, int(Nearest(200 - S.PixPerDeg))), 1);     // 40
    EXPECT_EQ(Pixel(600, 160), 0);
    // Longitudes on multiples of 2 degrees: 76 through the centre, 74, 78.
    float k = S.PixPerDeg * S.LonFactor;
    EXPECT_EQ(Pixel(320, 300), 1);
    EXPECT_EQ(Pixel(int(Nearest(320 + 2 * k)), 300), 1);
    EXPECT_EQ(Pixel(int(Nearest(320 - 2 * k)), 300), 1);
    EXPECT_EQ(Pixel(int(Nearest(320 + k)), 300), 0);            // 75 is no line
    // Range 600: fields; latitudes 30, 20 and 40, 10 and 50 ...
    Cls();
    SetView(39, 76, 600);
    ShowGridSquares();
    float p = S.PixPerDeg;
    EXPECT_EQ(Pixel(600, int(Nearest(200 - 1 * p))), 1);     // 40
    EXPECT_EQ(Pixel(600, int(Nearest(200 - 11 * p))), 1);    // 50
    EXPECT_EQ(Pixel(600, 200), 0);                           // 39 is none
    EXPECT_EQ(Pixel(600, int(Nearest(200 - 6 * p))), 0);     // 45 is none
}

TEST_F(MapGrid, GridAtThePolesEnds) {
    // Where the meridians crowd together the lines cannot leave the screen;
    // the grid is drawn all the same and the locator shown.
    for (float lat : {90.0f, 95.0f, -92.0f}) {
        Cls();
        SetView(lat, 76, 8192);
        S.CosCentreLat = std::cos(lat / 57.296f);
        ComputeScale();
        ShowGridSquares();
        EXPECT_EQ(Row(4).substr(0, 9), " Grid-SQ ") << lat;
    }
}
