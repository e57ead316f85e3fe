// Reading the binary line files of the R maps databases.
//
// What the bytes hold (worked out from the files themselves; every file of
// maps 3.4 and mapdata 2.3 reads this way, all in the byte order of the
// machine that installed the package, little-endian on Debian's amd64):
//
//   .L   header   int32 coordinate kind: 1 plain x/y, 2 longitude/latitude
//                 in radians (east and north positive)
//                 int32 number of lines, n
//        n line headers of 28 bytes each, line 1 first:
//                 int32  offset of the line's points from the start of file
//                 uint16 number of points
//                 uint16 polygon on the left, uint16 polygon on the right
//                        (0: no polygon, the sea or the edge of the data)
//                 uint16 padding (0)
//                 float32 x 4 bounding box: west, south, east, north
//        the points: float32 pairs (x, y) = (longitude, latitude), the lines
//                 one after the other, each exactly where its header says.
//   .G   header   uint16 number of polygons, m
//        m polygon headers of 24 bytes: int32 offset of its line list,
//                 uint16 number of lines, uint16 padding, float32 x 4 box
//        the line lists: int32 line numbers, negative for a line run
//                 backwards.  (Not needed here: the sides of each line say
//                 everything a map needs.)
//   .N   text     "polygon name<TAB>polygon number<LF>", names such as
//                 "Canada:Baffin Island", "maryland,anne arundel".
//
// The byte order is told by the coordinate kind, which reads as 1 or 2 in
// the right order only.  Longitudes come out positive west.
#include "tools/mapgen/linefile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <fstream>
#include <iterator>

namespace mapgen {

namespace {

struct ByteReader {
    const std::vector<uint8_t>& d;
    bool big;
    uint32_t U32(size_t at) const {
        if (at + 4 > d.size()) throw MapgenError("line file cut short");
        uint32_t b0 = d[at], b1 = d[at + 1], b2 = d[at + 2], b3 = d[at + 3];
        return big ? b0 << 24 | b1 << 16 | b2 << 8 | b3 : b3 << 24 | b2 << 16 | b1 << 8 | b0;
    }
    uint16_t U16(size_t at) const {
        if (at + 2 > d.size()) throw MapgenError("line file cut short");
        return uint16_t(big ? d[at] << 8 | d[at + 1] : d[at + 1] << 8 | d[at]);
    }
    float F32(size_t at) const {
        uint32_t u = U32(at);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
};

}  // namespace

LineSet ParseLineFile(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 8) throw MapgenError("line file too short for its header");
    ByteReader r{bytes, false};
    uint32_t kind = r.U32(0);
    if (kind != 1 && kind != 2) {
        r.big = true;
        kind = r.U32(0);
        if (kind != 1 && kind != 2) throw MapgenError("not a line file (unknown coordinate kind)");
    }
    uint32_t n = r.U32(4);
    const size_t headerEnd = 8 + size_t(n) * 28;
    if (n > bytes.size() / 28 || headerEnd > bytes.size())
        throw MapgenError("line file holds fewer line headers than it says");
    const double toDeg = kind == 2 ? 180.0 / std::numbers::pi : 1.0;
    LineSet set;
    set.Lines.resize(n);
    for (uint32_t i = 0; i < n; i++) {
        size_t h = 8 + size_t(i) * 28;
        size_t offset = r.U32(h);
        size_t count = r.U16(h + 4);
        DataLine& line = set.Lines[i];
        line.Left = r.U16(h + 6);
        line.Right = r.U16(h + 8);
        if (offset < headerEnd || offset > bytes.size() || count > (bytes.size() - offset) / 8)
            throw MapgenError("line " + std::to_string(i + 1) + " points outside the file");
        line.Points.reserve(count);
        for (size_t k = 0; k < count; k++) {
            double x = r.F32(offset + 8 * k), y = r.F32(offset + 8 * k + 4);
            if (!std::isfinite(x) || !std::isfinite(y))
                throw MapgenError("line " + std::to_string(i + 1) + " has a point that is not a number");
            line.Points.push_back(GeoPoint{y * toDeg, -x * toDeg});
        }
    }
    return set;
}

std::map<int, std::string> ParseNameFile(const std::string& text) {
    std::map<int, std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        int number = std::atoi(line.c_str() + tab + 1);
        if (number > 0) names[number] = line.substr(0, tab);
    }
    return names;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw MapgenError("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

LineSet ReadLineFile(const std::string& path) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    try {
        return ParseLineFile(bytes);
    } catch (const MapgenError& e) {
        throw MapgenError(path + ": " + e.what());
    }
}

std::map<int, std::string> ReadNameFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    return ParseNameFile(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}

}  // namespace mapgen
