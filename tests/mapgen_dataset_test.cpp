// The real map data of the R packages, where this machine has them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "tools/mapgen/linefile.h"
#include "tools/mapgen/mapbuild.h"
#include "tools/mapgen/rdata.h"

using namespace mapgen;

namespace {

bool HaveData(Dataset& d) { return d.Present(); }

}  // namespace

TEST(MapgenDataset, LineFilesAccountForEveryByte) {
    Dataset data(Dataset::DefaultRoot());
    // GTEST_SKIP returns from the function it stands in, so it has to be in the test body; inside
    // HaveData it would not end the test.
    if (!HaveData(data)) GTEST_SKIP() << "r-cran-maps and r-cran-mapdata are not installed";
    for (const char* db : {"maps/world", "maps/lakes", "maps/state", "maps/county", "mapdata/worldHires",
                           "mapdata/rivers"}) {
        SCOPED_TRACE(db);
        const LineSet& set = data.Lines(db);
        // Header, line headers and points fill the file exactly.
        std::string path = Dataset::DefaultRoot() + "/" + std::string(db).insert(std::string(db).find('/'), "/mapdata") + ".L";
        // The path puts "/mapdata" before the slash of the set's name: "maps/world" is read from
        // maps/mapdata/world.L under the root.
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
        size_t points = 0;
        for (const DataLine& l : set.Lines) points += l.Points.size();
        // 8 bytes of file header, 28 for each line's header and 8 for each point: one line of
        // three points would take 8 + 28 + 24 = 60 bytes. A line or point lost or read twice
        // breaks the sum.
        EXPECT_EQ(8 + 28 * set.Lines.size() + 8 * points, size_t(st.st_size));
        for (const DataLine& l : set.Lines)
            for (const GeoPoint& p : l.Points) ASSERT_LE(std::fabs(p.Lat), 90.0001);
        // Every polygon a line names has a name.
        const auto& names = data.Names(db);
        // The names are fetched before this test, so the rivers' names must still load; only the
        // check of the sides is passed over.
        if (std::string(db) == "mapdata/rivers") continue;
        for (const DataLine& l : set.Lines)
            for (int side : {l.Left, l.Right})
                if (side) {
                    // Side 0 stands for no polygon and needs no name.
                    ASSERT_TRUE(names.count(side)) << side;
                }
    }
}

TEST(MapgenDataset, CitiesAreReadFromTheRDataSets) {
    Dataset data(Dataset::DefaultRoot());
    if (!HaveData(data)) GTEST_SKIP() << "r-cran-maps and r-cran-mapdata are not installed";
    const std::vector<City>& cities = data.Cities();
    EXPECT_GT(cities.size(), 40000u);
    // Gives the first city of exactly that name, or end() when there is none, so check the result
    // before dereferencing it.
    auto find = [&](const std::string& name) {
        return std::find_if(cities.begin(), cities.end(), [&](const City& c) { return c.Name == name; });
    };
    // The name alone could stop at another Washington; the Capital flag picks the right one.
    auto wash = std::find_if(cities.begin(), cities.end(), [](const City& c) { return c.Name == "Washington" && c.Capital; });
    ASSERT_NE(wash, cities.end());
    EXPECT_NEAR(wash->Lat, 38.9, 0.1);
    EXPECT_NEAR(wash->Lon, 77.0, 0.1);   // positive west
    // The state capital comes from the US list, without its state.
    auto annapolis = find("Annapolis");
    ASSERT_NE(annapolis, cities.end());
    EXPECT_TRUE(annapolis->Capital);
    EXPECT_GT(annapolis->Population, 10000);
}

TEST(MapgenDataset, MakesAMapOfASmallArea) {
    Dataset data(Dataset::DefaultRoot());
    if (!HaveData(data)) GTEST_SKIP() << "r-cran-maps and r-cran-mapdata are not installed";
    MapRequest r;
    r.File = "ANNAPOLIS.map";
    r.Title = "Annapolis";
    r.Lat = 38.98;
    r.Lon = 76.49;
    // In minutes: 20 reaches a third of a degree north and south, about 38.65 to 39.31.
    r.HalfSize = 20;
    r.Finest = 4;
    MapFile map = MakeMap(data, r);
    bool coast = false, county = false;
    for (const MapRecord& rec : map.Records) {
        // X is 0 only in records that start a line, where Y is the colour, and in the end record
        // 0,-1, which matches neither colour. Points are moved off X 0 when the map is built, so
        // none can pass for a colour here.
        coast |= rec.X == 0 && rec.Y == CoastColour;
        county |= rec.X == 0 && rec.Y == CountyColour;
    }
    EXPECT_TRUE(coast);
    EXPECT_TRUE(county);
    EXPECT_TRUE(std::any_of(map.Labels.begin(), map.Labels.end(), [](const PlaceLabel& l) { return l.Text == "Annapolis"; }));
}
