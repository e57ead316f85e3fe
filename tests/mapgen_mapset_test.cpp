// The set of maps a new station gets around its position, made from the
// installed data for places on five continents and put behind the shipped
// maps in a new station's map list: at every range from 1024 down to 2
// miles the station chooses one of the set, its lines show there, and it
// stays small enough for a quick redraw.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "files/newstation.h"
#include "tools/mapgen/mapread.h"
#include "tools/mapgen/mapset.h"

using namespace mapgen;

namespace {

struct Place {
    const char* name;
    double lat, lonWest;
};

// London (Europe), Denver (North America), Tokyo (Asia), Sydney
// (Australia), Cape Town (Africa).
const Place kPlaces[] = {
    {"London", 51.507, 0.128}, {"Denver", 39.739, 104.990}, {"Tokyo", 35.681, -139.767},
    {"Sydney", -33.868, -151.209}, {"Cape Town", -33.925, -18.424},
};

class MapSet : public ::testing::Test {
protected:
    // The data is read once for every place.
    static Dataset* data;
    static void SetUpTestSuite() {
        data = new Dataset(Dataset::DefaultRoot());
        data->UseGshhg(GshhgData::DefaultDir());
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    void SetUp() override {
        if (!data->Present()) GTEST_SKIP() << "r-cran-maps and r-cran-mapdata are not installed";
        if (!data->Gshhg()) GTEST_SKIP() << "gmt-gshhg-high is not installed";
    }
};
Dataset* MapSet::data = nullptr;

std::string ShippedList() {
    std::ifstream f(std::string(KVOR_SOURCE_DIR) + "/maps/MAPLIST.map", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST(MapSetSteps, EachMapServesItsRangesAtItsCentre) {
    // At the centre, the set's maps take over from one another exactly at
    // the ranges they are named for, each made for the half of that range.
    const std::vector<MapSetStep>& steps = MapSetSteps();
    ASSERT_EQ(steps.size(), 5u);
    for (size_t i = 0; i < steps.size(); i++) {
        double largest = std::stod(steps[i].Name);
        EXPECT_GT(steps[i].HalfSize, largest) << steps[i].Name;
        EXPECT_EQ(steps[i].Finest, i + 1 < steps.size() ? largest / 2 : 2) << steps[i].Name;
        if (i + 1 < steps.size()) {
            EXPECT_LE(steps[i + 1].HalfSize, largest / 2) << steps[i].Name;
            EXPECT_GT(steps[i + 1].HalfSize, largest / 4) << steps[i].Name;
        }
    }
    std::vector<MapRequest> set = MapSetAround(-33.868, -151.209, "HOME");
    ASSERT_EQ(set.size(), 5u);
    EXPECT_EQ(set[0].File, "HOME1024.map");
    EXPECT_EQ(set[4].File, "HOME4.map");
    EXPECT_EQ(set[4].Title, "Around 33.87S 151.21E, ranges 4 to 2");
    for (const MapRequest& r : set) {
        EXPECT_EQ(r.Lat, -33.868);
        EXPECT_EQ(r.Lon, -151.209);
    }
}

TEST_F(MapSet, EveryRangeFrom1024To2ShowsAMapOfTheSetAtFivePlaces) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.name);
        // The new station's list: the shipped maps, then the set.
        std::string list = NewStationMapList(ShippedList(), p.lat, p.lonWest, 32, 0);
        std::map<std::string, MapFile> maps;
        for (const MapRequest& r : MapSetAround(p.lat, p.lonWest, "HOME")) {
            for (const MapRequest& part : SplitRequest(r)) {
                MapFile m = MakeMap(*data, part);
                // Small enough for a quick redraw.
                EXPECT_LE(m.Records.size(), 50000u) << part.File;
                EXPECT_GE(m.Points(), 2u) << part.File;
                list += mapgen::MapListEntry(part) + "\r\n";
                maps.emplace(part.File, std::move(m));
            }
        }
        MapListFile parsed = ParseMapList(list);
        EXPECT_NEAR(parsed.Lat, p.lat, 1e-4);
        EXPECT_NEAR(parsed.Lon, p.lonWest, 1e-4);
        for (double range = 1024; range >= 2; range /= 2) {
            size_t i = ChooseEntry(parsed, p.lat, p.lonWest, range);
            const std::string& file = parsed.Entries[i].File;
            ASSERT_TRUE(maps.count(file)) << "range " << range << ": " << file;
            const MapFile& m = maps.at(file);
            EXPECT_LT(160 / m.Plan.Scale, range) << file;          // its lines show
            EXPECT_LE(m.Plan.Request.Finest, range) << file;        // it is made for this range
            // Labels for the range: at least one place shows at the centre's map.
            bool label = std::any_of(m.Labels.begin(), m.Labels.end(),
                                     [&](const PlaceLabel& l) { return l.MaxRange >= range; });
            EXPECT_TRUE(label) << file << " at " << range;
        }
        // What the maps draw: coasts (all five places have sea or a lake
        // within the 1024 map), borders and rivers.
        auto colours = [](const MapFile& m) {
            std::set<int> c;
            for (const MapRecord& r : m.Records)
                if (r.X == 0 && r.Y >= 0) c.insert(r.Y);
            return c;
        };
        std::set<int> coarse = colours(maps.at("HOME1024.map"));
        EXPECT_TRUE(coarse.count(CoastColour));
        EXPECT_TRUE(coarse.count(BorderColour));
        EXPECT_TRUE(coarse.count(RiverColour));
    }
}
