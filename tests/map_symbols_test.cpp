// Stations on the map: the picture of every symbol, the colour rules, dead
// reckoning, heading strokes, call labels, bearing lines, the age of a time
// stamp, the symbol menu and the decoding of a position record.
//
// The pictures are kept as text art in tests/data/symbols: each is the
// smallest rectangle holding every pixel the symbol lit, '.' for colour 0
// and a hex digit for any other.  Run the tests with KVOR_UPDATE_SYMBOL_ART=1
// to write them afresh (and look at them before keeping them).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/map_helpers.h"

namespace {

struct SymbolCase {
    char symbol;
    const char* name;
};
const SymbolCase kSymbols[] = {
    {'@', "storm"},     {'\'', "air"},      {'[', "bbs"},     {'o', "circle"},   {'#', "digi"},
    {'!', "emergency"}, {':', "fixed"},     {'&', "gateway"}, {')', "hump"},     {'}', "tcpip"},
    {',', "j"},         {'+', "kross"},     {'.', "location"}, {']', "mbox"},    {'x', "node"},
    {'/', "obj"},       {';', "pbbs"},      {'-', "qth"},     {'=', "rail"},     {'~', "ship"},
    {'\\', "triangle"}, {'(', "u"},         {'>', "vehicle"}, {'_', "wx"},       {'%', "dxcluster"},
    {'Y', "y"},         {'z', "z"},         {'*', "snow"},    {'`', "rainstorm"}, {'?', "gridsquare"},
    {'G', "gridsquare-g"}, {'$', "unknown"},
};

constexpr int kX = 200, kY = 150;   // the reference point of the pictures

// The screen as text art around the reference point.
std::string ScreenArt() {
    FlushText();
    int x0 = ScreenW, y0 = ScreenH, x1 = -1, y1 = -1;
    for (int y = 0; y < ScreenH; y++)
        for (int x = 0; x < ScreenW; x++)
            if (Scr.Pix[y][x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return "origin none\n";
    std::string art = "origin " + std::to_string(x0 - kX) + " " + std::to_string(y0 - kY) + "\n";
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            int p = Scr.Pix[y][x];
            art += p ? "0123456789ABCDEF"[p] : '.';
        }
        art += "\n";
    }
    return art;
}

std::string ArtPath(const std::string& name) { return std::string(KVOR_SOURCE_DIR) + "/tests/data/symbols/" + name + ".txt"; }

// The art of a file without its comment lines.
std::string ReadArt(const std::string& path) {
    std::ifstream f(path);
    std::string line, art;
    while (std::getline(f, line))
        if (line.empty() || line[0] != '#') art += line + "\n";
    return art;
}

}  // namespace

class MapSymbols : public MapTest {};

TEST_F(MapSymbols, EverySymbolDrawsItsPicture) {
    bool update = std::getenv("KVOR_UPDATE_SYMBOL_ART") != nullptr;
    for (const auto& c : kSymbols) {
        Cls();
        DrawSymbol(c.symbol, kX, kY, 12);
        std::string art = ScreenArt();
        if (update) {
            std::ofstream f(ArtPath(c.name));
            f << "# The symbol '" << c.symbol << "' drawn in colour 12 with its reference point at\n"
              << "# the offset 0 0; origin is the offset of the top left character.\n"
              << art;
        }
        EXPECT_EQ(art, ReadArt(ArtPath(c.name))) << "symbol " << c.symbol << " (" << c.name << ")";
    }
}

TEST_F(MapSymbols, TheCentreDotFollowsTheTint) {
    DrawSymbol('[', kX, kY, 12);
    EXPECT_EQ(Pixel(kX + 1, kY), 15);
    EXPECT_EQ(Pixel(kX + 3, kY + 3), 12);
    Cls();
    S.ForegroundColour = 8;
    DrawSymbol('[', kX, kY, 12);
    EXPECT_EQ(Pixel(kX + 1, kY), 4);
    EXPECT_EQ(Pixel(kX + 3, kY + 3), 12);
}

TEST_F(MapSymbols, FillsStopAtTheirOutlineAndTheScreenEdge) {
    // Half off the left edge: the disc is filled up to the edge and no
    // further.
    DrawSymbol('_', 2, 100, 9);
    EXPECT_EQ(Pixel(0, 100), 9);
    EXPECT_EQ(Pixel(0, 103), 9);
    EXPECT_EQ(Count(9), Count(9, 0, 92, 10, 108));
    EXPECT_GT(Count(9), 60);
    // At the bottom right corner.
    Cls();
    DrawSymbol('[', 637, 348, 12);
    EXPECT_EQ(Pixel(639, 349), 12);
    EXPECT_EQ(Count(12), Count(12, 631, 342, 639, 349));
    // A line of the symbol's colour through the box stops the fill.
    Cls();
    Line(0, kY - 3, 639, kY - 3, 12);
    DrawSymbol('[', kX, kY, 12);
    EXPECT_EQ(Pixel(kX + 3, kY + 3), 12);
    EXPECT_EQ(Pixel(kX + 3, kY - 5), 0);
    EXPECT_EQ(Count(12), 640 + Count(12, kX - 6, kY - 6, kX + 6, kY + 6) - 13);
}

class MapStations : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        SetView(39, 76, 64);   // TimeGroup is 221200
    }
    void One(const std::string& record, bool marked = false) {
        S.PositList[1] = record;
        S.PositMark[1] = marked;
        S.PositCount = 1;
    }
};

TEST_F(MapStations, ColourTellsKindAgeAndUplink) {
    struct Case { char kind; std::string heard; char symbol; std::string rest; int colour; } cases[] = {
        {'!', "221200", '[', "000/000", 15},
        {'@', "221200", '[', "000/000", 15},
        {'z', "221200", '[', "000/000", 15},
        {' ', "221200", '[', "000/000", 12},
        {'*', "221200", '[', "000/000", 13},
        {'!', "221200", '_', "000/000", 9},
        {'!', "220900", '[', "000/000", 7},    // heard 3 hours ago
        {'!', "221000", '[', "000/000", 15},   // 2 hours is not old
        {'+', "220900", '[', "000/000", 14},   // uplinked: yellow whatever its age
        {'!', "221200", '[', "WIDE digi", 10},
        {'!', "221200", '[', "wide digi", 10},
        {'!', "220900", '[', "WIDE digi", 7},
        {'+', "221200", '[', "WIDE digi", 14},
        {'*', "220900", '_', "000/000", 7},
    };
    for (const auto& c : cases) {
        Cls();
        One(Posit("N3ABC", c.heard, c.kind, "******", "3900.00N", "07600.00W", c.symbol, c.rest));
        PlotStation(1);
        EXPECT_EQ(Pixel(323, 203), c.colour) << "kind " << c.kind << " heard " << c.heard << " " << c.symbol << c.rest;
    }
}

TEST_F(MapStations, NoPositionIsNotDrawn) {
    One(Posit("N3ABC", "221200", '@', "******", "0000.00N", "00000.00W", '['));
    PlotStation(1);
    EXPECT_EQ(Count(0), ScreenW * ScreenH);
}

TEST_F(MapStations, DeadReckoningMovesTheSymbolAlongItsCourse) {
    // Course 90, 10 knots, reported 2 hours ago: 20 minutes of arc east.
    One(Posit("N3ABC", "221200", '@', "221000", "3900.00N", "07600.00W", '[', "090/010"));
    PlotStation(1);
    EXPECT_NEAR(S.CourseEndLon, 76 - 20.0f / 60, 1e-4f);
    EXPECT_NEAR(S.CourseEndLat, 39, 1e-4f);
    float x, y;
    ProjectToScreen(39, 76 - 20.0f / 60, x, y);
    int sx = int(Nearest(x));
    // The reported place: a grey circle of radius 3 and a grey line on.
    EXPECT_EQ(Pixel(317, 200), 7);
    EXPECT_EQ(Pixel(320, 198), 7);
    EXPECT_EQ(Pixel(340, 200), 7);
    EXPECT_EQ(Pixel(sx - 10, 200), 7);
    // The symbol, cyan, where the station should be now, and its heading.
    EXPECT_EQ(Pixel(sx + 3, 203), 11);
    EXPECT_EQ(Pixel(sx - 3, 203), 11);
    EXPECT_EQ(Pixel(sx + 15, 200), 15);   // 9 ln 10 = 20.7 pixels east
    EXPECT_EQ(Pixel(sx + 25, 200), 0);
    // A short range cuts the move to twice the range.
    Cls();
    S.Range = 8;
    ComputeScale();
    PlotStation(1);
    EXPECT_NEAR(S.CourseEndLon, 76 - 16.0f / 60, 1e-4f);
    // D draws it at its reported place.
    Cls();
    S.Range = 64;
    ComputeScale();
    PlotReportedPositions();
    EXPECT_EQ(Pixel(323, 203), 15);
    EXPECT_EQ(Pixel(340, 200), 15);   // only the heading stroke
    EXPECT_EQ(Count(7), 0);
    EXPECT_FALSE(S.NoDeadReckoning);
}

TEST_F(MapStations, WeatherStationsStayPut) {
    One(Posit("WX1", "221200", '@', "221000", "3900.00N", "07600.00W", '_', "090/010"));
    S.ShowHeadings = false;
    PlotStation(1);
    EXPECT_EQ(Count(7), 0);
    EXPECT_EQ(Pixel(323, 202), 9);   // the filled disc, at its place
    EXPECT_EQ(Pixel(321, 200), 15);  // with the centre dot
    EXPECT_EQ(Pixel(327, 200), 9);
}

TEST_F(MapStations, OnlyMarkedAndFilteredStationsWhenNotShowingAll) {
    S.PositList[1] = Posit("MARKED", "221200", '!', "******", "3900.00N", "07630.00W", '[');
    S.PositList[2] = Posit("WX1", "221200", '!', "******", "3900.00N", "07600.00W", '_');
    S.PositList[3] = Posit("OTHER", "221200", '!', "******", "3900.00N", "07530.00W", '[');
    S.PositMark[1] = true;
    S.PositCount = 3;
    S.ShowAll = false;
    S.SymbolFilter = "_";
    PlotAllStations();
    float x1, x3, y;
    ProjectToScreen(39, 76.5f, x1, y);
    ProjectToScreen(39, 75.5f, x3, y);
    EXPECT_EQ(Pixel(int(Nearest(x1)) + 3, 203), 15);
    EXPECT_EQ(Pixel(323, 202), 9);
    EXPECT_EQ(Pixel(int(Nearest(x3)) + 3, 203), 0);
    std::string row = Row(14);
    EXPECT_NE(row.find("MARKED"), std::string::npos);
    EXPECT_NE(row.find("WX1"), std::string::npos);
    EXPECT_EQ(row.find("OTHER"), std::string::npos);
}

TEST_F(MapStations, TheOwnStationIsDrawnLast) {
    S.PositList[0] = Posit("N0CALL", "221200", '!', "******", "3900.00N", "07600.00W", ':');
    S.PositList[1] = Posit("N3ABC", "221200", '*', "******", "3900.00N", "07600.00W", ':');
    S.PositCount = 1;
    PlotAllStations();
    EXPECT_EQ(Pixel(326, 203), 15);
    EXPECT_EQ(Row(14).substr(42, 6), "N0CALL");
}

TEST_F(MapStations, CallLabelsStandRightOfTheSymbolAndAreCutAtTheEdge) {
    One(Posit("N3ABC-12", "221200", '!', "******", "3900.00N", "07600.00W", '['));
    PlotStation(1);
    // Row NEAREST(200 / 14) = 14, column NEAREST(320 / 8 + 3) = 43.
    EXPECT_EQ(RowAt(14, 43, 9), "N3ABC-12 ");
    // Near the right edge only what fits before x 616 is printed: from
    // x 600 two characters; from x 620 none.
    S.CentreLat = 0;
    S.CosCentreLat = 1;
    One(Posit("N3ABC-12", "221200", '!', "******", "0000.00N", "07500.00W", '['));
    for (float target : {600.0f, 620.0f}) {
        Cls();
        S.Range = 10000 * 1.371429f / (target - 320);
        ComputeScale();
        float x, y;
        ProjectToScreen(0, 75, x, y);
        ASSERT_NEAR(x, target, 0.01f);
        PlotStation(1);
        std::string row = Row(int(Nearest(y / 14)));
        EXPECT_EQ(row.find("N3ABC"), std::string::npos);
        if (target == 600) EXPECT_EQ(RowAt(int(Nearest(y / 14)), 78, 3), "N3 ");
        else EXPECT_EQ(row.find("N3"), std::string::npos);
    }
    // No calls when they are switched off.
    Cls();
    S.ShowCalls = false;
    SetView(39, 76, 64);
    One(Posit("N3ABC-12", "221200", '!', "******", "3900.00N", "07600.00W", '['));
    PlotStation(1);
    EXPECT_EQ(Pixel(323, 203), 15);
    for (int r = 1; r <= 25; r++) EXPECT_EQ(Row(r), "") << r;
}

TEST_F(MapStations, GridSquareStationsLoseTheirLabelWhenZoomedIn) {
    struct Case { char symbol; float range; bool label; } cases[] = {
        {'G', 100, false}, {'G', 128, true}, {'?', 4, false}, {'?', 8, true}, {'?', 100, true},
    };
    for (auto c : cases) {
        Cls();
        SetView(39, 76, c.range);
        One(Posit("N3GRID", "221200", '!', "******", "3900.00N", "07600.00W", c.symbol, "Grid SQ rept"));
        PlotStation(1);
        EXPECT_EQ(RowAt(14, 43, 6) == "N3GRID", c.label) << c.symbol << " at " << c.range;
        // Neither draws a symbol, not even the dot.
        EXPECT_EQ(Pixel(320, 200), 0);
    }
}

TEST_F(MapStations, SlowStationsStrokeBackwards) {
    // 9 ln 0.5 = -6.2 pixels: the stroke points against the course.
    S.ShowCalls = false;
    One(Posit("N3SLOW", "221200", '@', "221200", "3900.00N", "07600.00W", '?', "090/0.5"));
    PlotStation(1);
    EXPECT_EQ(Pixel(315, 200), 15);
    EXPECT_EQ(Pixel(325, 200), 0);
    // No speed, no stroke.
    Cls();
    One(Posit("N3SLOW", "221200", '@', "221200", "3900.00N", "07600.00W", '?', "090/000"));
    PlotStation(1);
    EXPECT_EQ(Count(15), 0);
}

TEST_F(MapStations, BearingLinesForCoursesWithoutSpeed) {
    S.PositList[1] = Posit("DF1", "221200", '!', "******", "3900.00N", "07600.00W", '[', "045/000");
    S.PositList[2] = Posit("WX1", "221200", '!', "******", "3830.00N", "07630.00W", '_', "045/000");
    S.PositList[3] = Posit("MOVING", "221200", '!', "******", "3830.00N", "07530.00W", '[', "045/010");
    S.PositCount = 3;
    DrawBearingLines();
    // 4 x 64 cut to 128 minutes along 045: up and to the right.
    EXPECT_NEAR(S.CourseEndLat, 39 + std::sin(45 / 57.3f) * 128 / 60, 1e-4f);
    EXPECT_GE(Count(11, 420, 100, 433, 100), 1);
    EXPECT_GE(Count(11, 317, 197, 323, 203), 4);   // the circle at its start
    // Neither the weather station nor the moving one has a line.
    EXPECT_EQ(Count(11, 0, 210, 639, 349), 0);
}

TEST_F(MapStations, ReportAgeInHours) {
    struct Case { std::string now, stamp; float offset, age; bool zulu = false; } cases[] = {
        {"010030", "@302330", 0, 25},    // over the end of a month: 744 hours added
        {"010030", "z302330", -5, 30},   // Z times move by the offset
        {"010030", "Z302330", -5, 30},
        {"221200", "@221130", 0, 0.5f},
        {"221200", "@221000", 0, 2},
        {"221200", "@221203", 0, 0.05f},   // a little in the future counts as past
        {"221200", "@231200", 0, 48},      // capped
        {"221200", "!******", 0, 48},      // no stamp: 540 hours, capped
        {"220100", "@212300", 0, 2},
        // A clock that runs on UTC reads Z times as they are.
        {"010030", "z302330", -5, 25, true},
        {"221200", "z221130", 1, 0.5f, true},
    };
    for (const auto& c : cases) {
        S.TimeGroup = c.now;
        S.TimeOffset = c.offset;
        S.ZuluClock = c.zulu;
        EXPECT_NEAR(ReportAge(c.stamp), c.age, 1e-4f) << c.now << " " << c.stamp;
    }
}

TEST_F(MapStations, DecodingARecord) {
    DecodePositRecord(Posit("N3ABC-12", "221159", 'z', "221158", "3830.00N", "07615.00W", '>', "270/035", "mobile"), true);
    const auto& d = S.DecodedPosit;
    EXPECT_EQ(d.Call, "N3ABC-12 ");
    EXPECT_EQ(d.HeardTime, "221159");
    EXPECT_EQ(d.Kind, 'z');
    EXPECT_EQ(d.ReportStamp, "z221158");
    EXPECT_EQ(d.Lat, 38.5f);
    EXPECT_EQ(d.Lon, 76.25f);
    EXPECT_EQ(d.Symbol, '>');
    EXPECT_EQ(d.Course, 270);
    EXPECT_EQ(d.Speed, 35);
    EXPECT_EQ(RTrim(d.Comment), "mobile");
    EXPECT_TRUE(d.Marked);
    EXPECT_FALSE(d.IsWide);
    // South and east are negative; a comment from column 45.
    DecodePositRecord(Posit("VK2XYZ", "221200", '!', "******", "3352.20S", "15112.60E", '-', "Sydney QTH"), false);
    EXPECT_NEAR(d.Lat, -33.87f, 1e-5f);
    EXPECT_NEAR(d.Lon, -151.21f, 1e-4f);
    EXPECT_EQ(RTrim(d.Comment), "Sydney QTH");
    EXPECT_EQ(d.CourseText, "000");
    EXPECT_EQ(d.SpeedText, "000");
    // "%" makes a course or speed 0; no hemisphere letter keeps the last
    // latitude.
    DecodePositRecord(Posit("X", "221200", '!', "******", "4000.00 ", "07000.00W", '[', "%%%/012"), false);
    EXPECT_EQ(d.Course, 0);
    EXPECT_EQ(d.CourseText, "000");
    EXPECT_EQ(d.Speed, 12);
    EXPECT_NEAR(d.Lat, -33.87f, 1e-5f);
    EXPECT_EQ(d.Lon, 70);
}

TEST_F(MapStations, ACommentFromColumn45IsNoCourseOrSpeed) {
    // Today's power and range extension, a text with digits: no heading
    // stroke, no bearing line, the comment from column 45.
    for (std::string comment : {"PHG5132 hilltop", "RNG0050", "123 Main Street", "WIDE1-1 digi"}) {
        SCOPED_TRACE(comment);
        DecodePositRecord(Posit("N3ABC", "221200", '!', "******", "3830.00N", "07615.00W", '#', comment), false);
        const auto& d = S.DecodedPosit;
        EXPECT_EQ(d.Course, 0);
        EXPECT_EQ(d.Speed, 0);
        EXPECT_EQ(RTrim(d.Comment), comment);
    }
    EXPECT_TRUE(S.DecodedPosit.IsWide);
}

TEST_F(MapSymbols, ACodeWithoutAPictureIsAPlainSquare) {
    // Today's codes the station has no picture for: a square in the colour
    // of the rules, with the centre dot.
    for (char code : {'k', 'A', '5', '<', '^', 'j', ' '}) {
        SCOPED_TRACE(std::string(1, code));
        Cls();
        DrawSymbol(code, kX, kY, 13);
        EXPECT_EQ(Pixel(kX - 4, kY - 4), 13);
        EXPECT_EQ(Pixel(kX + 4, kY), 13);
        EXPECT_EQ(Pixel(kX, kY + 4), 13);
        EXPECT_EQ(Pixel(kX + 1, kY), 15);
        EXPECT_EQ(Pixel(kX - 3, kY - 3), 0);
    }
    // A grid-square report's "?" and "G" still show only their call.
    for (char code : {'?', 'G'}) {
        Cls();
        DrawSymbol(code, kX, kY, 13);
        EXPECT_EQ(ScreenArt(), "origin none\n");
    }
}

TEST_F(MapStations, TheSymbolMenu) {
    struct Case { std::string typed, result; } cases[] = {
        {"a", "'"}, {"A", "'"}, {"@", "@"}, {"w", "_"}, {"Z", "z"}, {"t", "\\"}, {"*", "*"}, {"`", "`"},
        {"[", "keep"}, {"", "keep"}, {"za", "keep"}, {"1", "keep"}, {"**", "keep"},
    };
    for (const auto& c : cases) {
        Cls();
        std::string result = "keep";
        TestPlatform::Type(c.typed + "\n");
        AskSymbol(result);
        EXPECT_EQ(result, c.result) << "typed " << c.typed;
        EXPECT_EQ(Row(24), " Air Bbs Circle Digi Emergcy Fixed Gatewy Hump tcpIp J Kross Location Mbox Node");
        EXPECT_EQ(Row(25), " Obj Pbbs Qth Rail Ship *snow @storm `storm Triangle U Vehicle Wx dXclstr  Y  Z");
        EXPECT_EQ(Row(23).substr(0, 36), " Enter letter indicating object type");
        EXPECT_EQ(Pixel(0, 23 * 14), 11);
    }
}
