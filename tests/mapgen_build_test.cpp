// From database lines to the records of a map file.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/mapgen_fixtures.h"
#include "tools/mapgen/mapbuild.h"
#include "tools/mapgen/mapread.h"
#include "tools/mapgen/preview.h"

using namespace mapgen;
using namespace mapgen_fixtures;

namespace {

std::vector<std::pair<int, int>> Pairs(const std::vector<MapRecord>& records) {
    std::vector<std::pair<int, int>> out;
    for (const MapRecord& r : records) out.emplace_back(r.X, r.Y);
    return out;
}

// A map of 100 units a degree whose reference (its south-east corner) is
// 9 N 19 W, four degrees each way.
MapPlan SmallPlan() {
    MapPlan plan;
    plan.Request.File = "TEST.map";
    plan.Request.Title = "Test map";
    plan.Request.HalfSize = 60;
    plan.Request.Finest = 8;
    plan.Clip = GeoBox{9, 13, 19, 23};
    plan.RefLat = 9;
    plan.RefLon = 19;
    plan.Scale = 100;
    plan.Tolerance = 0.001;
    return plan;
}

const std::map<int, std::string> kCountries = {{1, "Landia"}, {2, "Otherland"}, {3, "Landia:Isle"}};

}  // namespace

TEST(MapgenBuild, DatabaseLinesBecomeTheExpectedRecords) {
    // A coast of Landia that goes on as Otherland's coast, the border between
    // them, a line between Landia and its own island (no border), the
    // island's coast, and a coast that leaves the map to the west.
    LineSet set = ParseLineFile(LineFile({
        DegLine(1, 0, {{10, 20}, {11, 20}, {11, 21}}),
        DegLine(1, 2, {{11, 21}, {12, 22}}),
        DegLine(2, 0, {{11, 21}, {11.5, 21.5}}),
        DegLine(1, 3, {{10, 21}, {10, 22}}),
        DegLine(3, 0, {{12, 20}, {12, 20.5}, {12.5, 20.5}, {12, 20}}),
        DegLine(2, 0, {{10, 22}, {10, 25}}),
    }));
    auto lines = ClassifyLines(set, kCountries, Role::CoastAndBorders);
    MapFile map = BuildMapFile(SmallPlan(), lines, {}, {CountyColour, RiverColour, BorderColour, CoastColour});
    const std::vector<std::pair<int, int>> expected = {
        {0, 6}, {-200, -200}, {-300, -300},                           // the border first
        {0, 11}, {-100, -100}, {-100, -200}, {-200, -200}, {-250, -250},   // two coasts joined into one line
        {0, 11}, {-100, -300}, {-150, -300}, {-150, -350}, {-100, -300},   // the island
        {0, 11}, {-300, -100}, {-400, -100},                          // cut at the map's west edge, 23 W
        {0, -1},
    };
    EXPECT_EQ(Pairs(map.Records), expected);
    EXPECT_EQ(map.Points(), 12u);
}

TEST(MapgenBuild, PointsNeverGetXZero) {
    // The reference meridian 20 W runs through the middle of this map: the
    // points on or next to it move one unit to their own side.
    MapPlan plan = SmallPlan();
    plan.RefLon = 20;
    plan.Clip = GeoBox{9, 13, 19, 21};
    plan.Tolerance = 0;   // keep every point
    std::vector<ColouredLine> lines = {{CoastColour, {{10, 19.998}, {10.5, 20}, {11, 20.002}, {11.5, 20.5}}}};
    MapFile map = BuildMapFile(plan, lines, {}, {CoastColour});
    const std::vector<std::pair<int, int>> expected = {{0, 11}, {1, -100}, {-1, -150}, {-1, -200}, {-50, -250}, {0, -1}};
    EXPECT_EQ(Pairs(map.Records), expected);
}

TEST(MapgenBuild, LinesAreSimplifiedAndSpecksDropped) {
    MapPlan plan = SmallPlan();
    plan.Tolerance = 0.05;
    std::vector<ColouredLine> lines = {
        // A wobble of 0.01 degrees along a straight coast: only its ends stay.
        {CoastColour, {{10, 20}, {10.01, 20.5}, {9.99, 21}, {10.01, 21.5}, {10, 22}}},
        // An island smaller than the tolerance: gone.
        {CoastColour, {{12, 21}, {12.02, 21}, {12.02, 21.02}, {12, 21}}},
    };
    MapFile map = BuildMapFile(plan, lines, {}, {CoastColour});
    const std::vector<std::pair<int, int>> expected = {{0, 11}, {-100, -100}, {-300, -100}, {0, -1}};
    EXPECT_EQ(Pairs(map.Records), expected);
}

TEST(MapgenBuild, EachDatabaseLineGetsItsColour) {
    const std::map<int, std::string> world = {{1, "USA"}, {2, "Canada"}, {3, "Great Lakes:Ontario"}, {4, "USA:Long Island"}};
    const std::map<int, std::string> counties = {{1, "maryland,kent"}, {2, "maryland,queen anne's"}, {3, "delaware,new castle"}};
    const std::map<int, std::string> states = {{1, "virginia:main"}, {2, "virginia:chesapeake"}, {3, "maryland"}};
    const struct {
        const char* what;
        Role role;
        const std::map<int, std::string>& names;
        uint16_t left, right;
        int colour;   // 0: left out
    } cases[] = {
        {"coast", Role::CoastAndBorders, kCountries, 1, 0, CoastColour},
        {"border", Role::CoastAndBorders, kCountries, 1, 2, BorderColour},
        {"a country and its island", Role::CoastAndBorders, kCountries, 1, 3, 0},
        {"borders only: coast left out", Role::Borders, kCountries, 0, 2, 0},
        {"borders only: border", Role::Borders, kCountries, 2, 1, BorderColour},
        {"fine coast", Role::Coast, world, 1, 0, CoastColour},
        {"fine: an island's coast", Role::Coast, world, 0, 4, CoastColour},
        {"fine: a lake shore", Role::Coast, world, 1, 3, CoastColour},
        {"fine: a lake shore, other side", Role::Coast, world, 3, 2, CoastColour},
        {"fine: a border is not coast", Role::Coast, world, 1, 2, 0},
        {"county line", Role::Counties, counties, 1, 2, CountyColour},
        {"state line between counties", Role::Counties, counties, 1, 3, BorderColour},
        {"county coast left out", Role::Counties, counties, 1, 0, 0},
        {"state border", Role::States, states, 1, 3, BorderColour},
        {"parts of one state", Role::States, states, 1, 2, 0},
        {"state coast left out", Role::States, states, 3, 0, 0},
        {"river", Role::Rivers, kCountries, 0, 0, RiverColour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineSet set = ParseLineFile(LineFile({DegLine(c.left, c.right, {{10, 20}, {11, 21}})}));
        auto lines = ClassifyLines(set, c.names, c.role);
        if (c.colour == 0) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].Colour, c.colour);
        }
    }
}

TEST(MapgenBuild, LakesThatTheFineDataDrawsAreNotDrawnTwice) {
    for (const char* name : {"Lake Victoria", "Great Lakes:Superior, Huron, Michigan", "USSR:Lake Baikal",
                             "Caspian Sea", "USSR:Ozero Balkhash", "Lago Titicaca"})
        EXPECT_TRUE(IsWaterName(name)) << name;
    for (const char* name : {"USA", "Fiji:Lakeba", "South Africa:Walvis Bay", "Lakeland"})
        EXPECT_FALSE(IsWaterName(name)) << name;

    LineSet fine = ParseLineFile(LineFile({
        DegLine(1, 2, {{52, -104}, {53, -106}, {55, -108}}),   // Baikal's shore
        DegLine(3, 4, {{45, 80}, {46, 81}}),                   // a lake the coarse data names otherwise
    }));
    std::map<int, std::string> fineNames = {{1, "USSR:Lake Baikal"}, {2, "USSR"}, {3, "Lake Nemo"}, {4, "Canada"}};
    LineSet coarse = ParseLineFile(LineFile({
        DegLine(1, 0, {{52, -104}, {55, -108}}),
        DegLine(2, 0, {{45.1, 80.1}, {45.9, 80.9}}),
        DegLine(3, 0, {{60, 100}, {61, 101}}),
    }));
    std::map<int, std::string> coarseNames = {{1, "Lake Baikal:2"}, {2, "Nemo Water"}, {3, "Reindeer Lake"}};
    auto dup = DuplicateLakes(coarse, coarseNames, fine, fineNames);
    EXPECT_EQ(dup, (std::vector<int>{1, 2}));   // by name, by box; Reindeer Lake stays
    auto lines = ClassifyLines(coarse, coarseNames, Role::Lakes, dup);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].Points[0].Lat, 60, 1e-5);
}

TEST(MapgenBuild, MapFileTextFollowsTheFormatAndReadsBack) {
    MapPlan plan = SmallPlan();
    std::vector<ColouredLine> lines = {{BorderColour, {{11, 21}, {12, 22}}}, {CoastColour, {{10, 20}, {11, 20}}}};
    std::vector<PlaceLabel> labels = {{"Annapolis", 38.98, 76.49, 64}, {"Oslo", 59.91, -10.75, 1024}};
    MapFile map = BuildMapFile(plan, lines, labels, {BorderColour, CoastColour});
    std::string text = FormatMapFile(map);
    EXPECT_EQ(text,
              "9, reference latitude (the south edge)\r\n"
              "19, reference longitude, west positive (the east edge)\r\n"
              "100, map units per degree\r\n"
              "7, records\r\n"
              "2, place labels\r\n"
              "60, half-size in minutes\r\n"
              "8, finest range in miles\r\n"
              "Test map\r\n"
              "0,0,6\r\n-200,-200\r\n-300,-300\r\n"
              "0,0,11\r\n-100,-100\r\n-100,-200\r\n"
              "0,-1,0\r\n"
              "Annapolis,38.98,76.49,64\r\n"
              "Oslo,59.91,-10.75,1024\r\n");
    LoadedMap back = ParseMapFile(text);
    EXPECT_EQ(back.RefLat, 9);
    EXPECT_EQ(back.RefLon, 19);
    EXPECT_EQ(back.Scale, 100);
    EXPECT_EQ(back.Title, "Test map");
    EXPECT_EQ(Pairs(back.Records), Pairs(map.Records));
    ASSERT_EQ(back.Labels.size(), 2u);
    EXPECT_EQ(back.Labels[1].Text, "Oslo");
    EXPECT_DOUBLE_EQ(back.Labels[1].Lon, -10.75);
    EXPECT_EQ(back.Labels[1].MaxRange, 1024);
    EXPECT_EQ(MapListEntry(plan.Request), "TEST.map,0,0,60");
}

TEST(MapgenBuild, ReaderRefusesFilesOutsideTheFormat) {
    const std::string header = "9\r\n19\r\n100\r\n0\r\n0\r\n0\r\n0\r\ntitle\r\n";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"no end record", "0,0,11\r\n-1,-1\r\n-2,-2\r\n"},
        {"beyond 16 bits", "0,0,11\r\n-40000,-1\r\n-2,-2\r\n0,-1,0\r\n"},
        {"colour beyond 15", "0,0,16\r\n-1,-1\r\n-2,-2\r\n0,-1,0\r\n"},
        {"not a number", "0,0,11\r\nabc,-1\r\n0,-1,0\r\n"},
        {"a label cut short", "0,0,11\r\n-1,-1\r\n-2,-2\r\n0,-1,0\r\nTown,39\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ParseMapFile(header + c.body), MapgenError);
    }
    EXPECT_THROW(ParseMapFile("9\r\n19\r\n0\r\n0\r\n0\r\n0\r\n0\r\nt\r\n0,-1,0\r\n"), MapgenError);   // scale 0
}

TEST(MapgenBuild, ScaleComesFromTheFinestRangeAndFitsSixteenBits) {
    MapRequest bay;
    bay.File = "BAY.map";
    bay.Lat = 39;
    bay.Lon = 76.5;
    bay.HalfSize = 150;
    bay.Finest = 8;
    MapPlan plan = PlanMap(bay);
    EXPECT_TRUE(FitsSixteenBits(plan));
    // Lines must show at the finest range: the station draws them while the
    // range is above 160 / Scale.
    EXPECT_LT(160 / plan.Scale, bay.Finest / 16);
    // The reference is the south-east corner: every coordinate of the area
    // comes out at or below 0 and above -32768.
    EXPECT_LE(plan.RefLat, plan.Clip.LatMin);
    EXPECT_LE(plan.RefLon, plan.Clip.LonMin);
    EXPECT_LE((plan.Clip.LatMax - plan.RefLat) * plan.Scale, 32767);
    EXPECT_LE((plan.Clip.LonMax - plan.RefLon) * plan.Scale, 32767);
    // The area is larger than the half-size: views near the edge see beyond it.
    EXPECT_GT(plan.Clip.LatMax - bay.Lat, bay.HalfSize / 60);

    MapRequest world = bay;
    world.Lat = world.Lon = 0;
    world.HalfSize = 20000;
    world.Finest = 1024;
    plan = PlanMap(world);
    EXPECT_TRUE(FitsSixteenBits(plan));
    EXPECT_EQ(plan.Clip.LatMin, -90);
    EXPECT_EQ(plan.Clip.LatMax, 90);
    EXPECT_GE(plan.Clip.LonMax - plan.Clip.LonMin, 360);

    MapRequest bad = bay;
    bad.HalfSize = 0;
    EXPECT_THROW(PlanMap(bad), MapgenError);
    bad = bay;
    bad.Lat = 91;
    EXPECT_THROW(PlanMap(bad), MapgenError);
}

TEST(MapgenBuild, AreasTooLargeForSixteenBitsAreSplitIntoTilesThatCoverThem) {
    MapRequest big;
    big.File = "EAST.map";
    big.Title = "East";
    big.Lat = 39;
    big.Lon = 76.5;
    big.HalfSize = 600;
    big.Finest = 4;
    ASSERT_FALSE(FitsSixteenBits(PlanMap(big)));
    std::vector<MapRequest> tiles = SplitRequest(big);
    ASSERT_GT(tiles.size(), 1u);
    MapListFile list;
    std::set<std::string> files;
    for (const MapRequest& t : tiles) {
        EXPECT_TRUE(FitsSixteenBits(PlanMap(t))) << t.File;
        files.insert(t.File);
        list.Entries.push_back(t);
    }
    EXPECT_EQ(files.size(), tiles.size());
    EXPECT_EQ(tiles[0].File, "EAST1.map");
    // Every view of the area at a range below half-size / n picks a tile that
    // holds it (by the station's rule), not a fallback.
    const int n = int(std::lround(2 * big.HalfSize / tiles[0].HalfSize));
    const double range = big.HalfSize / n * 0.95;
    for (double dLat = -1; dLat <= 1; dLat += 0.1) {
        for (double dLon = -1; dLon <= 1; dLon += 0.1) {
            double lat = big.Lat + dLat * big.HalfSize / 60 * 0.99;
            double lon = big.Lon + dLon * big.HalfSize / 60 / std::cos(big.Lat / 57.296) * 0.99;
            const MapRequest& e = list.Entries[ChooseEntry(list, lat, lon, range)];
            float cosLat = std::cos(float(lat) / 57.296f);
            EXPECT_LT(std::fabs(lon - e.Lon) * 60 * cosLat + range, e.HalfSize) << lat << " " << lon;
            EXPECT_LT(std::fabs(lat - e.Lat) * 60 + range, e.HalfSize) << lat << " " << lon;
        }
    }
    // An area that fits comes back as it is; one that would need too many
    // files is refused.
    MapRequest small = big;
    small.HalfSize = 60;
    ASSERT_EQ(SplitRequest(small).size(), 1u);
    EXPECT_EQ(SplitRequest(small)[0].File, "EAST.map");
    EXPECT_THROW(SplitRequest(big, 3), MapgenError);
}

TEST(MapgenBuild, PreviewDrawsLinesOnlyAboveTheirScalesRange) {
    MapPlan plan = SmallPlan();
    MapFile map = BuildMapFile(plan, {{CoastColour, {{10, 20}, {11, 21}}}}, {}, {CoastColour});
    LoadedMap loaded = ParseMapFile(FormatMapFile(map));
    // Scale 100: lines show above 1.6 miles.
    EXPECT_EQ(DrawPreview(loaded, 10.5, 20.5, 64, "t"), 1);
    EXPECT_EQ(DrawPreview(loaded, 10.5, 20.5, 1.6, "t"), 0);
}
