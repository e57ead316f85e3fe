// A picture of a map as the station would draw it at a given view, on the
// station's own 640 x 350 screen, written as a PNG.
#pragma once

#include <string>

#include "tools/mapgen/mapread.h"

namespace mapgen {

// Draws the map's lines and labels for the view (centre latitude and
// longitude positive west, range in miles) with the station's rules: lines
// only while the range is above 160 / Scale, labels while the range is at
// most their maximum.  Returns how many line segments were drawn.
long DrawPreview(const LoadedMap& map, double lat, double lon, double range, const std::string& caption);

// Writes the screen to path; throws MapgenError when that fails.
void WritePreview(const std::string& path);

}  // namespace mapgen
