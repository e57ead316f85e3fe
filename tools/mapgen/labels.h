// Place labels: towns and cities with the largest range at which each shows.
#pragma once

#include <string>
#include <vector>

#include "tools/mapgen/geometry.h"
#include "tools/mapgen/rdata.h"

namespace mapgen {

struct City {
    std::string Name;
    double Lat = 0, Lon = 0;   // longitude positive west
    long Population = 0;
    bool Capital = false;      // a country's or a state's capital
};

struct PlaceLabel {
    std::string Text;          // at most 12 characters, no commas
    double Lat = 0, Lon = 0;
    double MaxRange = 0;       // shown while the range is at most this
};

// The cities of the R maps package's world.cities and us.cities data sets
// (both data frames: name, country.etc, pop, lat, long, capital).  US
// cities the world list lacks (smaller state capitals) are added from
// us.cities, without its state suffix.
std::vector<City> CitiesFromTables(const RTable& world, const RTable* us);

// A place name made fit for a label: plain printable ASCII without commas
// or quotes (they would end or open the label's item), common words
// abbreviated and, if still too long, cut to 12 characters.
std::string LabelText(const std::string& name);

// The range up to which a city of this size is labelled: 4096 miles for
// cities of five million and more down to 8 for villages, each step a
// little over twice the people of the one below; a capital one step
// further out.
double BaseRange(long population, bool capital);

// Labels for the cities inside the box: the biggest places first (a capital
// before a town of the same step), each at
// its base range or, where it would overlap a label already placed, at the
// largest smaller range (halving) at which it stands clear; places that
// would only show below minRange are left out, and at most maxLabels kept.
std::vector<PlaceLabel> ChooseLabels(const std::vector<City>& cities, const GeoBox& box,
                                     double minRange, size_t maxLabels);

}  // namespace mapgen
