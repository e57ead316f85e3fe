// Reading map files and map lists back, as the station reads them: item by
// item, an item ending at a comma or at the end of a line.  The tool uses
// this to preview a map and to check which map a map list gives at which
// range.
#pragma once

#include <string>
#include <vector>

#include "tools/mapgen/mapbuild.h"

namespace mapgen {

struct LoadedMap {
    double RefLat = 0, RefLon = 0, Scale = 0;
    std::string Title;
    std::vector<MapRecord> Records;   // pen-up: X 0 and Y the colour; the end record: X 0, Y -1
    std::vector<PlaceLabel> Labels;
};

// Throws MapgenError for a file that does not follow the format (a bad
// number, a coordinate beyond 16 bits, a colour beyond 0..15, no end record).
LoadedMap ParseMapFile(const std::string& text);

struct MapListFile {
    double Lat = 0, Lon = 0, Range = 0, TimeOffset = 0;
    std::vector<MapRequest> Entries;   // File, Lat, Lon, HalfSize
};
MapListFile ParseMapList(const std::string& text);

// The station's choice: the last entry that contains the view, 0-based;
// the first entry when none does.
size_t ChooseEntry(const MapListFile& list, double lat, double lon, double range);

std::string ReadText(const std::string& path);

}  // namespace mapgen
