// The line and polygon databases of the R maps and mapdata packages.
//
// A database is three files that share a base name: NAME.L (the lines),
// NAME.G (the polygons, as lists of line numbers) and NAME.N (the polygon
// names).  Only the lines and the names are needed to make maps: every line
// carries the numbers of the polygons on its two sides, so a line with one
// side 0 is a coast (or the outer edge of the data) and a line between two
// polygons is a border between them.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace mapgen {

struct MapgenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A point in degrees, longitude positive west as the station counts it.
struct GeoPoint {
    double Lat = 0, Lon = 0;
};

struct DataLine {
    int Left = 0, Right = 0;       // polygon numbers, 0 for none
    std::vector<GeoPoint> Points;
};

struct LineSet {
    std::vector<DataLine> Lines;   // line n of the file is Lines[n - 1]
};

// Parses the bytes of a .L file; throws MapgenError on a malformed file.
LineSet ParseLineFile(const std::vector<uint8_t>& bytes);
// Parses a .N file: one "name<TAB>number" per line.
std::map<int, std::string> ParseNameFile(const std::string& text);

// Reads NAME.L and NAME.N (the names may be missing: an empty map).
LineSet ReadLineFile(const std::string& path);
std::map<int, std::string> ReadNameFile(const std::string& path);

std::vector<uint8_t> ReadBytes(const std::string& path);

}  // namespace mapgen
