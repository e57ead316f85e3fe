// The line and name files of the map databases.
#include <gtest/gtest.h>

#include "tests/mapgen_fixtures.h"
#include "tools/mapgen/linefile.h"

using namespace mapgen;
using namespace mapgen_fixtures;

namespace {

// Both tests on radian files use these two lines, and the malformed cases patch fixed byte
// positions that hold only while there are two: the headers take 8 + 28 * 2 = 64 bytes and the
// five points 40 more.
const std::vector<FixtureLine> kTwoLines = {
    DegLine(1, 0, {{38.5, 76.25}, {39.0, 76.0}, {39.5, 75.5}}),   // a coast
    DegLine(1, 2, {{10.0, -2.5}, {-33.5, 150.0}}),                // a border, east and west
};

}  // namespace

TEST(MapgenLineFile, ReadsLinesInEitherByteOrder) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The parser gets only the bytes, so it has to find the byte order from the contents.
        LineSet set = ParseLineFile(LineFile(kTwoLines, 2, big));
        ASSERT_EQ(set.Lines.size(), 2u);
        const DataLine& coast = set.Lines[0];
        EXPECT_EQ(coast.Left, 1);
        EXPECT_EQ(coast.Right, 0);
        ASSERT_EQ(coast.Points.size(), 3u);
        // Radians become degrees, longitudes positive west.
        EXPECT_NEAR(coast.Points[0].Lat, 38.5, 1e-5);
        // DegLine stored this as -76.25 degrees east in radians, so the parser must both convert
        // and flip the sign.
        EXPECT_NEAR(coast.Points[0].Lon, 76.25, 1e-5);
        EXPECT_NEAR(coast.Points[2].Lon, 75.5, 1e-5);
        const DataLine& border = set.Lines[1];
        EXPECT_EQ(border.Left, 1);
        EXPECT_EQ(border.Right, 2);
        EXPECT_NEAR(border.Points[0].Lon, -2.5, 1e-5);
        EXPECT_NEAR(border.Points[1].Lat, -33.5, 1e-5);
        // Looser here because 150 degrees is 2.618 radians, where neighbouring floats lie about
        // 1.4e-5 degrees apart.
        EXPECT_NEAR(border.Points[1].Lon, 150.0, 1e-4);
    }
}

TEST(MapgenLineFile, PlainCoordinatesAreTakenAsDegrees) {
    // Built without DegLine, so the values are degrees east as they stand; only the sign of the
    // longitude changes on reading.
    LineSet set = ParseLineFile(LineFile({FixtureLine{3, 4, {{-76.5f, 39.0f}, {-76.0f, 39.25f}}}}, 1));
    ASSERT_EQ(set.Lines.size(), 1u);
    EXPECT_FLOAT_EQ(float(set.Lines[0].Points[0].Lat), 39.0f);
    EXPECT_FLOAT_EQ(float(set.Lines[0].Points[0].Lon), 76.5f);
    EXPECT_FLOAT_EQ(float(set.Lines[0].Points[1].Lat), 39.25f);
}

TEST(MapgenLineFile, MalformedFilesAreRefused) {
    std::vector<uint8_t> good = LineFile(kTwoLines);
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    std::vector<uint8_t> badKind = good;
    // The fixture is little-endian, so byte 0 is the low byte of the kind.
    badKind[0] = 7;
    std::vector<uint8_t> tooManyLines = good;
    tooManyLines[4] = 200;   // 200 line headers in a file that holds 2
    std::vector<uint8_t> pointsOutside = good;
    // The offset goes from 64 to 0xFFF0 = 65520, in a file of 104 bytes.
    pointsOutside[8] = 0xF0;   // first line's offset far beyond the end
    pointsOutside[9] = 0xFF;
    std::vector<uint8_t> nan = good;
    float n = NAN;
    // Byte 64, just past the two headers, is the first point's longitude.
    std::memcpy(&nan[8 + 28 * 2], &n, 4);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header cut short", cut(6)},
        {"unknown coordinate kind", badKind},
        {"more line headers than bytes", tooManyLines},
        {"points outside the file", pointsOutside},
        {"last points cut off", cut(good.size() - 4)},
        {"a point that is not a number", nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ParseLineFile(c.bytes), MapgenError);
    }
}

TEST(MapgenLineFile, NamesFileMapsNumbersToNames) {
    auto names = ParseNameFile("main\t1\r\nmartha's vineyard\t2\nmaryland,anne arundel\t10\nno number here\n");
    // Four lines give three entries: the one without a number is skipped, not refused.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "main");
    EXPECT_EQ(names[2], "martha's vineyard");
    EXPECT_EQ(names[10], "maryland,anne arundel");
}
