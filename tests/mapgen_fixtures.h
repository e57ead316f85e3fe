// Small files in the layouts of the R map databases, built byte by byte, for
// the map generator's tests.
#pragma once

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace mapgen_fixtures {

// A line of a .L file: sides and points as (longitude east, latitude) in
// the file's own units.
struct FixtureLine {
    uint16_t left, right;
    std::vector<std::pair<float, float>> xy;
};

class Bytes {
public:
    explicit Bytes(bool big = false) : big_(big) {}
    void U32(uint32_t v) {
        for (int i = 0; i < 4; i++) Put(uint8_t(v >> (big_ ? 24 - 8 * i : 8 * i)));
    }
    void U16(uint16_t v) {
        Put(uint8_t(big_ ? v >> 8 : v));
        Put(uint8_t(big_ ? v : v >> 8));
    }
    void F32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Put(uint8_t b) { data.push_back(b); }
    std::vector<uint8_t> data;

private:
    bool big_;
};

// A .L file of the given coordinate kind (2: radians) and byte order.
inline std::vector<uint8_t> LineFile(const std::vector<FixtureLine>& lines, uint32_t kind = 2, bool big = false) {
    Bytes b(big);
    b.U32(kind);
    b.U32(uint32_t(lines.size()));
    uint32_t offset = 8 + 28 * uint32_t(lines.size());
    for (const FixtureLine& l : lines) {
        b.U32(offset);
        b.U16(uint16_t(l.xy.size()));
        b.U16(l.left);
        b.U16(l.right);
        b.U16(0);
        float w = 1e9f, s = 1e9f, e = -1e9f, n = -1e9f;
        for (auto [x, y] : l.xy) {
            w = std::min(w, x); e = std::max(e, x);
            s = std::min(s, y); n = std::max(n, y);
        }
        for (float f : {w, s, e, n}) b.F32(f);
        offset += 8 * uint32_t(l.xy.size());
    }
    for (const FixtureLine& l : lines)
        for (auto [x, y] : l.xy) {
            b.F32(x);
            b.F32(y);
        }
    return b.data;
}

inline float Rad(double degrees) { return float(degrees * std::numbers::pi / 180); }

// A line given in degrees (latitude, longitude positive WEST) for a radian file.
inline FixtureLine DegLine(uint16_t left, uint16_t right, std::vector<std::pair<double, double>> latLonWest) {
    FixtureLine l{left, right, {}};
    for (auto [lat, lon] : latLonWest) l.xy.emplace_back(Rad(-lon), Rad(lat));
    return l;
}

// R's XDR serialization, written by hand.
class RStream {
public:
    explicit RStream(int version = 3) {
        raw("X\n");
        Int(version);
        Int(0x040202);
        Int(0x030500);
        if (version == 3) {
            Int(5);
            raw("UTF-8");
        }
    }
    void Int(int32_t v) {
        for (int i = 3; i >= 0; i--) data.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void Real(double x) {
        uint64_t u;
        std::memcpy(&u, &x, 8);
        for (int i = 7; i >= 0; i--) data.push_back(uint8_t(u >> (8 * i)));
    }
    void raw(const std::string& s) { data.insert(data.end(), s.begin(), s.end()); }
    // flags: type | object | attributes | tag | levels
    void Flags(int type, bool attr = false, bool tag = false, int levels = 0, bool object = false) {
        Int(type | (object ? 1 << 8 : 0) | (attr ? 1 << 9 : 0) | (tag ? 1 << 10 : 0) | levels << 12);
    }
    void Char(const std::string& s, int levels = 64) {
        Flags(9, false, false, levels);
        Int(int32_t(s.size()));
        raw(s);
    }
    void NaChar() {
        Flags(9);
        Int(-1);
    }
    void Nil() { Int(254); }
    // A symbol, or a reference to the n-th one seen before.
    void Symbol(const std::string& name) {
        Flags(1);
        Char(name);
    }
    void Ref(int n) { Int(255 | n << 8); }
    std::vector<uint8_t> data;
};

// zlib and gzip, for lazy-load database fixtures.
inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in, bool gzip) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 64);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace mapgen_fixtures
