// The screen: text cells in colour, print zones, wrapping and scrolling,
// and the drawing operations, checked pixel by pixel.
#include <cstring>
#include <vector>

#include "core/prompt.h"
#include "core/text.h"
#include "platform/platform.h"
#include "tests/harness.h"

class Screen : public StationTest {};

TEST_F(Screen, TextIsDrawnInTheTextColourOverIndexZero) {
    FillBox(0, 0, 639, 349, 4);
    Color(14, 0);
    Locate(2, 3);
    Print("A");
    EXPECT_EQ(Row(2), "  A");
    // Every pixel of the cell is the glyph's colour or index 0.
    int lit = 0;
    for (int y = 14; y < 28; y++)
        for (int x = 16; x < 24; x++) {
            int p = Pixel(x, y);
            EXPECT_TRUE(p == 14 || p == 0) << x << "," << y;
            lit += p == 14;
            EXPECT_EQ(p == 14, (kFont437[uint8_t('A')][y - 14] & (0x80 >> (x - 16))) != 0);
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(Pixel(15, 14), 4);   // the neighbouring cell is untouched
    // The background colour is what index 0 shows, the whole screen over.
    Color(8, 15);
    EXPECT_EQ(Scr.Bg, 15);
}

TEST_F(Screen, PrintZonesAreFourteenColumns) {
    Locate(5, 1);
    PrintNum(3);
    PrintComma();
    PrintNum(-5);
    PrintComma();
    Print("x");
    EXPECT_EQ(Row(5), " 3            -5            x");
    Locate(6, 70);
    PrintComma();
    EXPECT_EQ(Scr.Row, 6);
    EXPECT_EQ(Scr.Col, 71);
    PrintComma();
    EXPECT_EQ(Scr.Row, 7);
    EXPECT_EQ(Scr.Col, 1);
}

TEST_F(Screen, LongTextWrapsAndTheLastRowScrolls) {
    Locate(1, 1);
    Print("top");
    Locate(24, 78);
    Print("abcde");
    EXPECT_EQ(Row(24), std::string(77, ' ') + "abc");
    EXPECT_EQ(Row(25), "de");
    // Eighty characters on the last row do not scroll until more follows.
    Locate(25, 1);
    Print(std::string(80, 'z'));
    EXPECT_EQ(Row(1), "top");
    FillBox(0, 14 * 24, 7, 14 * 24 + 13, 9);   // mark a pixel of row 25
    NewLine();
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(24), std::string(80, 'z'));
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(Pixel(0, 14 * 23), 9);           // the picture moved up with the text
    EXPECT_EQ(Pixel(0, 14 * 24), 0);
    EXPECT_EQ(Scr.Row, 25);
}

TEST_F(Screen, BoxOutlineAndFilledBox) {
    Box(10, 10, 20, 15, 12);
    EXPECT_EQ(Pixel(10, 10), 12);
    EXPECT_EQ(Pixel(20, 15), 12);
    EXPECT_EQ(Pixel(15, 10), 12);
    EXPECT_EQ(Pixel(20, 12), 12);
    EXPECT_EQ(Pixel(15, 12), 0);
    FillBox(30, 30, 25, 25, 3);   // corners in any order
    for (int y = 25; y <= 30; y++)
        for (int x = 25; x <= 30; x++) EXPECT_EQ(Pixel(x, y), 3);
    EXPECT_EQ(Pixel(31, 30), 0);
    // Far-off coordinates are clipped, never written outside.
    Line(-100000, 100, 100000, 100, 5);
    EXPECT_EQ(Pixel(0, 100), 5);
    EXPECT_EQ(Pixel(639, 100), 5);
    FillBox(600, 340, 9000, 9000, 6);
    EXPECT_EQ(Pixel(639, 349), 6);
}

TEST_F(Screen, CoordinatesRoundHalfToEven) {
    PSet(2.5, 3.5, 7);
    EXPECT_EQ(Pixel(2, 4), 7);
    Line(0.5, 0.5, 4.5, 0.5, 9);
    EXPECT_EQ(Pixel(0, 0), 9);
    EXPECT_EQ(Pixel(4, 0), 9);
    EXPECT_EQ(Pixel(5, 0), 0);
}

TEST_F(Screen, CirclesAreRoundOnAFourByThreePicture) {
    Circle(100, 100, 20, 14);
    // Twenty pixels across, twenty times the aspect up and down.
    EXPECT_EQ(Pixel(120, 100), 14);
    EXPECT_EQ(Pixel(80, 100), 14);
    int ry = int(Nearest(20 * Aspect));
    EXPECT_EQ(ry, 15);
    EXPECT_EQ(Pixel(100, 100 - ry), 14);
    EXPECT_EQ(Pixel(100, 100 + ry), 14);
    EXPECT_EQ(Pixel(100, 100 - 20), 0);
    EXPECT_EQ(Pixel(100, 100), 0);
    // The upper half arc, 0 to pi: the top is drawn, the bottom is not.
    Arc(300, 100, 10, 11, 0, 3.14159);
    EXPECT_EQ(Pixel(300, 100 - int(Nearest(10 * Aspect))), 11);
    EXPECT_EQ(Pixel(300, 100 + int(Nearest(10 * Aspect))), 0);
    EXPECT_EQ(Pixel(310, 100), 11);
    // From 3.2 round through 0: the lower half.
    Arc(400, 100, 10, 11, 3.2, 0);
    EXPECT_EQ(Pixel(400, 100 + int(Nearest(10 * Aspect))), 11);
    EXPECT_EQ(Pixel(400, 100 - int(Nearest(10 * Aspect))), 0);
}

// A whole circle is the arc all round its centre rounded to a pixel,
// wherever that centre lies: on the picture, half off it, or with text
// still to be drawn under it.
TEST_F(Screen, ACircleIsTheWholeArcAboutItsCentre) {
    const double radii[] = {1, 1.5, 2, 3, 4, 5, 7.3, 8, 12, 18, 25, 40};
    const double centres[][2] = {{100, 100}, {100.5, 99.5}, {101.5, 98.49}, {0.2, 3}, {638.7, 349.2},
                                 {-3, 120}, {320, -2.5}, {320.5, 351}, {7, 13.5}, {55.25, 170.75}};
    std::vector<uint8_t> circle(sizeof Scr.Pix);
    for (double r : radii) {
        for (const auto& c : centres) {
            SCOPED_TRACE(std::to_string(r) + " at " + std::to_string(c[0]) + "," + std::to_string(c[1]));
            for (int pass = 0; pass < 2; pass++) {
                Cls();
                Locate(8, 10);
                Print("text under it");
                if (pass == 0) Circle(c[0], c[1], r, 13);
                else Arc(double(Nearest(c[0])), double(Nearest(c[1])), r, 13, 0, 6.283185307179586);
                FlushText();
                if (pass == 0) std::memcpy(circle.data(), Scr.Pix, sizeof Scr.Pix);
                else EXPECT_EQ(std::memcmp(circle.data(), Scr.Pix, sizeof Scr.Pix), 0);
            }
        }
    }
}

TEST_F(Screen, FloodFillStopsAtItsBorder) {
    Circle(200, 200, 12, 10);
    Paint(200, 200, 10, 10);
    EXPECT_EQ(Pixel(200, 200), 10);
    EXPECT_EQ(Pixel(205, 202), 10);
    EXPECT_EQ(Pixel(215, 200), 0);   // outside the circle
    EXPECT_EQ(Pixel(200, 215), 0);
    // A fill of another colour than the border stops at the border too.
    Box(300, 50, 320, 60, 4);
    Paint(310, 55, 2, 4);
    EXPECT_EQ(Pixel(310, 55), 2);
    EXPECT_EQ(Pixel(301, 51), 2);
    EXPECT_EQ(Pixel(300, 55), 4);
    EXPECT_EQ(Pixel(299, 55), 0);
    // A fill with no border in reach covers the picture and no more.
    Cls();
    Paint(5, 5, 3, 12);
    EXPECT_EQ(Pixel(0, 0), 3);
    EXPECT_EQ(Pixel(639, 349), 3);
}

TEST_F(Screen, DumpWritesThePictureAndTheText) {
    Locate(25, 1);
    Print("bottom row  ");
    Locate(1, 1);
    Print(std::string(1, char(248)) + "F");
    DumpScreen();
    std::string tg = ClockTimeGroup();
    ASSERT_TRUE(Exists("SC" + tg + ".PNG"));
    std::string text = ReadFile("SC" + tg + ".TXT");
    EXPECT_EQ(text.substr(0, 4), "\xC2\xB0" "F\n");
    EXPECT_NE(text.find("\nbottom row\n"), std::string::npos);
    std::string png = ReadFile("SC" + tg + ".PNG");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height in the header.
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 350u);
}

// Two dumps in the same minute are two dumps: the second takes a number of
// its own and the first stays as it was.  A name taken by either of the
// pair (a picture or a text left alone) counts as taken, in small letters
// too (the station matches names without regard to case).
TEST_F(Screen, DumpsNeverTakeThePlaceOfEarlierOnes) {
    TestPlatform::SetTime(14, 7, 10);
    RefreshTimeGroups();
    ASSERT_EQ(ClockTimeGroup(), "221407");
    WriteFile("SC221407.TXT", "a text alone");
    WriteFile("sc221407_2.png", "a picture in small letters");
    const std::vector<std::string> texts = {"first", "second", "third"};
    for (const std::string& t : texts) {
        Locate(1, 1);
        Print(t + "  ");
        DumpScreen();
    }
    EXPECT_EQ(ReadFile("SC221407_3.TXT").substr(0, 6), "first\n");
    EXPECT_EQ(ReadFile("SC221407_4.TXT").substr(0, 7), "second\n");
    EXPECT_EQ(ReadFile("SC221407_5.TXT").substr(0, 6), "third\n");
    for (const char* png : {"SC221407_3.PNG", "SC221407_4.PNG", "SC221407_5.PNG"}) EXPECT_TRUE(Exists(png)) << png;
    EXPECT_EQ(ReadFile("SC221407.TXT"), "a text alone");
    EXPECT_EQ(ReadFile("sc221407_2.png"), "a picture in small letters");
    for (const char* none : {"SC221407.PNG", "SC221407_2.PNG", "SC221407_2.TXT", "SC221407_6.PNG"})
        EXPECT_FALSE(Exists(none)) << none;
    // The next minute begins again with the plain name.
    TestPlatform::SetTime(14, 8, 0);
    DumpScreen();
    EXPECT_TRUE(Exists("SC221408.PNG"));
    EXPECT_TRUE(Exists("SC221408.TXT"));
}

// Lines drawn over text not yet drawn into the picture: the text stays
// pending (a frame round a row printed again and again costs only its
// characters), and the picture comes out as if the text had been drawn
// first, for every mix of printing and drawing over it.
TEST_F(Screen, LinesOverTextNotYetDrawnShowAsIfItWereDrawnFirst) {
    struct Step { enum Kind { Text, Frame, Diagonal, CircleAt } kind; int row, col, colour; const char* text; };
    struct Case { const char* name; std::vector<Step> steps; };
    const std::vector<Case> cases = {
        {"a frame round a row", {{Step::Text, 24, 1, 15, "NewBcn:N3ABC     221200 a beacon text"}, {Step::Frame, 24, 0, 10, ""}}},
        {"printed again over the frame",
         {{Step::Text, 24, 1, 15, "NewBcn:N3ABC     221200 a beacon text"}, {Step::Frame, 24, 0, 10, ""},
          {Step::Text, 24, 5, 14, "over"}}},
        {"two frames in turn",
         {{Step::Text, 23, 1, 15, "Enter a call"}, {Step::Frame, 23, 0, 11, ""}, {Step::Frame, 23, 0, 14, ""}}},
        {"a line across and a circle",
         {{Step::Text, 3, 10, 12, "LABEL"}, {Step::Diagonal, 3, 0, 9, ""}, {Step::CircleAt, 3, 0, 13, ""},
          {Step::Text, 3, 11, 7, "ab"}}},
    };
    auto run = [](const Case& c, bool eager) {
        Cls();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Text:
                    Color(s.colour, 0);
                    Locate(s.row, s.col);
                    Print(s.text);
                    if (eager) FlushText();
                    break;
                case Step::Frame: Box(0, (s.row - 1) * 14, 639, s.row * 14 - 1, s.colour); break;
                case Step::Diagonal: Line(60, 20, 130, 45, s.colour); break;
                case Step::CircleAt: Circle(90, 35, 6, s.colour); break;
            }
        }
        FlushText();
        return std::vector<uint8_t>(&Scr.Pix[0][0], &Scr.Pix[0][0] + ScreenW * ScreenH);
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> drawnFirst = run(c, true), lazy = run(c, false);
        EXPECT_TRUE(drawnFirst == lazy) << c.name;
    }
    // The frame leaves the row's text pending.
    Cls();
    Locate(24, 1);
    Print("NewBcn:N3ABC");
    Box(0, 23 * 14, 639, 24 * 14 - 1, 10);
    EXPECT_TRUE(Scr.CellPending[23][0]);
    EXPECT_EQ(Point(0, 23 * 14), 10);   // and reading a pixel draws it
    EXPECT_FALSE(Scr.CellPending[23][0]);
}
