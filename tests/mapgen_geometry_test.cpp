// Cutting, unwrapping and simplifying lines.
#include <gtest/gtest.h>

#include "tools/mapgen/geometry.h"

using namespace mapgen;

namespace {

Polyline Line(std::vector<std::pair<double, double>> latLon) {
    Polyline p;
    for (auto [lat, lon] : latLon) p.push_back(GeoPoint{lat, lon});
    return p;
}

void ExpectPoint(const GeoPoint& p, double lat, double lon) {
    EXPECT_NEAR(p.Lat, lat, 1e-9);
    EXPECT_NEAR(p.Lon, lon, 1e-9);
}

}  // namespace

TEST(MapgenGeometry, SimplifyDropsOnlyWhatLiesWithinTheTolerance) {
    // A wobble of 0.01 degrees along the equator goes; the top of a bump of
    // 0.5 stays, the points on its flanks go.
    Polyline wobbly = Line({{0, 0}, {0.01, 1}, {-0.01, 2}, {0.01, 3}, {0, 4}});
    Polyline s = Simplify(wobbly, 0.05, 1.0);
    ASSERT_EQ(s.size(), 2u);
    ExpectPoint(s[0], 0, 0);
    ExpectPoint(s[1], 0, 4);
    Polyline bump = Line({{0, 0}, {0.25, 1}, {0.5, 2}, {0.26, 3}, {0, 4}});
    s = Simplify(bump, 0.05, 1.0);
    ASSERT_EQ(s.size(), 3u);
    ExpectPoint(s[1], 0.5, 2);
    // Nothing is dropped with a tolerance below the wobble.
    EXPECT_EQ(Simplify(wobbly, 0.001, 1.0).size(), wobbly.size());
    // A sideways step in longitude counts cos(latitude) as much.
    Polyline eastward = Line({{60, 0}, {61, 0.08}, {62, 0}});
    EXPECT_EQ(Simplify(eastward, 0.05, 1.0).size(), 3u);
    EXPECT_EQ(Simplify(eastward, 0.05, 0.5).size(), 2u);
    // A closed ring keeps its shape.
    Polyline ring = Line({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    EXPECT_EQ(Simplify(ring, 0.1, 1.0).size(), 5u);
}

TEST(MapgenGeometry, ClipCutsLinesAtTheEdges) {
    GeoBox box{0, 10, 0, 10};
    // In, out across the east edge (LonMin), back in: two parts with the cut points.
    Polyline zig = Line({{5, 5}, {5, -5}, {6, 5}});
    auto parts = ClipToBox(zig, box);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].size(), 2u);
    ExpectPoint(parts[0][0], 5, 5);
    ExpectPoint(parts[0][1], 5, 0);
    ASSERT_EQ(parts[1].size(), 2u);
    ExpectPoint(parts[1][0], 5.5, 0);
    ExpectPoint(parts[1][1], 6, 5);
    // A segment that passes through the box from outside to outside.
    parts = ClipToBox(Line({{-5, 5}, {15, 5}}), box);
    ASSERT_EQ(parts.size(), 1u);
    ExpectPoint(parts[0][0], 0, 5);
    ExpectPoint(parts[0][1], 10, 5);
    // Wholly inside: unchanged; wholly outside: nothing.
    Polyline inside = Line({{1, 1}, {2, 2}, {3, 1}});
    parts = ClipToBox(inside, box);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].size(), 3u);
    EXPECT_TRUE(ClipToBox(Line({{20, 20}, {30, 20}}), box).empty());
}

TEST(MapgenGeometry, LinesAcrossTheDateLineStayWhole) {
    // Westward across the date line: 179 W, then 179 E (-179 in the west-positive count).
    Polyline across = Line({{65, 178}, {65.5, 179.5}, {66, -179.5}, {66.5, -178}});
    Polyline u = Unwrap(across);
    ExpectPoint(u[2], 66, 180.5);
    ExpectPoint(u[3], 66.5, 182);
    // A map around 180 gets the whole line; a map east of it the part it
    // holds, moved by a turn of the earth.
    auto parts = ClipWrapped(u, GeoBox{60, 70, 170, 190});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].size(), 4u);
    parts = ClipWrapped(u, GeoBox{60, 70, -185, -170});
    ASSERT_EQ(parts.size(), 1u);
    ExpectPoint(parts[0].back(), 66.5, -178);
}

TEST(MapgenGeometry, SeamsOfTheDataAreDropped) {
    // The polygon closure along the south pole and the meridian at 360.
    Polyline closure = Line({{-71.47, -360}, {-89.99, -360}, {-89.99, -320}, {-89.99, 0}, {-71.47, 0}});
    EXPECT_TRUE(DropSeams(closure).empty());
    // A coast that runs into the seam keeps its real part.
    Polyline coast = Line({{-70, -20}, {-71, -10}, {-89.99, -10}, {-89.99, 10}});
    auto parts = DropSeams(coast);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].size(), 3u);
    // A real line through 180 is no seam.
    EXPECT_EQ(DropSeams(Line({{-17, 180}, {-16.9, 179.9}})).size(), 1u);
}
