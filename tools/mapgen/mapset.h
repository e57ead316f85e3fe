// The set of maps a new station gets around its position: one map for each
// step of ranges from 1024 miles down to 2, each a smaller area drawn more
// finely, so that every range at and around the station shows a map made
// for it while every file stays small enough for a quick redraw.
#pragma once

#include <string>
#include <vector>

#include "tools/mapgen/mapbuild.h"

namespace mapgen {

struct MapSetStep {
    const char* Name;     // the file name's tail: the largest range the map is made for
    double HalfSize;      // minutes of arc: the map list's span
    double Finest;        // miles
};

// From the coarsest to the finest, as the map list wants them.
const std::vector<MapSetStep>& MapSetSteps();

// The requests for a set around lat, lon (longitude positive west): files
// BASE1024.map, BASE128.map, ... with titles that say where and for which
// ranges.
std::vector<MapRequest> MapSetAround(double lat, double lon, const std::string& base);

}  // namespace mapgen
