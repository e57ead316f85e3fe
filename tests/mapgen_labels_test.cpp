// Place labels: their texts, their ranges and the data they come from.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/mapgen/labels.h"

using namespace mapgen;

TEST(MapgenLabels, TextsFitTwelveCharactersAndTheItemReader) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"Annapolis", "Annapolis"},
        {"Philadelphia", "Philadelphia"},        // exactly 12
        {"San Francisco", "S Francisco"},        // leading word to its initial
        {"Ellicott City", "Ellicott"},           // a cut word goes
        {"Silver Spring", "Silver Spg"},         // a common word shortened
        {"North Bethesda", "N Bethesda"},
        {"Rio de Janeiro", "R de Janeiro"},
        {"Wheaton-Glenmont", "Wheaton-Glen"},    // one long word: cut
        {"Washington, D.C.", "Washington"},      // a comma would end the item
        {"\"Quoted\" Town", "Quoted Town"},      // a quote would open one
        {"Sa\xc3\xb5 Tom\xc3\xa9", "Sa Tom"},    // plain ASCII only
        {"  Spaced   Out  ", "Spaced Out"},
    };
    for (const auto& c : cases) {
        std::string t = LabelText(c.name);
        EXPECT_EQ(t, c.text) << c.name;
        EXPECT_LE(t.size(), 12u);
    }
}

TEST(MapgenLabels, RangeGrowsWithPopulationAndCapitalsReachFurther) {
    const struct {
        long population;
        bool capital;
        double range;
    } cases[] = {
        {0, false, 8},        {4999, false, 8},      {5000, false, 16},     {36300, false, 32},
        {36300, true, 64},    {50000, false, 64},    {602658, false, 512},  {548359, true, 1024},
        {2000000, false, 2048}, {15000000, false, 4096}, {15000000, true, 4096},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseRange(c.population, c.capital), c.range) << c.population << (c.capital ? " capital" : "");
}

namespace {

City At(const char* name, double lat, double lon, long pop, bool capital = false) {
    City c;
    c.Name = name;
    c.Lat = lat;
    c.Lon = lon;
    c.Population = pop;
    c.Capital = capital;
    return c;
}

}  // namespace

TEST(MapgenLabels, CrowdedPlacesShowOnlyFurtherIn) {
    // On the equator a degree of longitude is 13714 / r pixels at range r.
    // Town lies 0.1 degrees west of Bigcity, on the same row: its label
    // (32 pixels, ending at the point) clears Bigcity's (56 pixels) by a
    // column only when 1371 / r >= 72, below range 19.
    std::vector<City> cities = {
        At("Town", 0, 20.1, 60000),          // 64 on its own
        At("Bigcity", 0, 20.0, 600000),      // 512
        At("Faraway", 5, 25, 60000),
        At("Outside", 30, 20, 9000000),
        At("Hamlet", 2, 22, 100),            // 8: below the map's smallest range
    };
    GeoBox box{-10, 10, 10, 30};
    auto labels = ChooseLabels(cities, box, 16, 100);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].Text, "Bigcity");
    EXPECT_EQ(labels[0].MaxRange, 512);
    EXPECT_EQ(labels[1].Text, "Town");
    EXPECT_EQ(labels[1].MaxRange, 16);
    EXPECT_EQ(labels[2].Text, "Faraway");
    EXPECT_EQ(labels[2].MaxRange, 64);
    EXPECT_DOUBLE_EQ(labels[1].Lon, 20.1);
    // At most as many as asked for, the biggest first.
    labels = ChooseLabels(cities, box, 16, 1);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Text, "Bigcity");
}

TEST(MapgenLabels, CitiesComeFromBothDataSets) {
    auto column = [](int type) {
        auto o = std::make_shared<RObject>();
        o->Type = type;
        return o;
    };
    auto table = [&](std::vector<std::string> names, std::vector<std::string> country, std::vector<int32_t> pop,
                     std::vector<double> lat, std::vector<double> lon, std::vector<int32_t> capital) {
        RTable t;
        auto n = column(RString);
        n->Strings = names;
        n->StringNA.assign(names.size(), false);
        auto c = column(RString);
        c->Strings = country;
        c->StringNA.assign(country.size(), false);
        auto p = column(RInteger);
        p->Ints = pop;
        auto la = column(RReal);
        la->Reals = lat;
        auto lo = column(RReal);
        lo->Reals = lon;
        auto ca = column(RInteger);
        ca->Ints = capital;
        t.Names = {"name", "country.etc", "pop", "lat", "long", "capital"};
        t.Columns = {n, c, p, la, lo, ca};
        t.Rows = names.size();
        return t;
    };
    RTable world = table({"Washington", "Oslo", "Nowhere"}, {"USA", "Norway", "X"}, {548359, 821445, 10},
                         {38.91, 59.91, 95}, {-77.02, 10.75, 0}, {1, 1, 0});
    RTable us = table({"WASHINGTON DC", "Annapolis MD", "Dover DE"}, {"DC", "MD", "DE"}, {548359, 36300, RNaInteger},
                      {38.91, 38.98, 39.16}, {-77.02, -76.49, -75.53}, {0, 2, 2});
    std::vector<City> cities = CitiesFromTables(world, &us);
    ASSERT_EQ(cities.size(), 4u);   // the latitude 95 is dropped, Washington not added twice
    EXPECT_EQ(cities[0].Name, "Washington");
    EXPECT_TRUE(cities[0].Capital);
    EXPECT_DOUBLE_EQ(cities[0].Lon, 77.02);   // positive west
    EXPECT_DOUBLE_EQ(cities[1].Lon, -10.75);
    EXPECT_EQ(cities[2].Name, "Annapolis");
    EXPECT_TRUE(cities[2].Capital);           // a state capital
    EXPECT_EQ(cities[3].Name, "Dover");
    EXPECT_EQ(cities[3].Population, 0);
}
