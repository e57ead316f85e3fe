// kvor-fontgen: turns console fonts (PSF 1 or 2, gzipped, 8 pixels wide and
// 14 high) into the station's code page 437 glyph table.
//
// The station prints bytes; each byte is a code page 437 character.  The
// console fonts are indexed by Unicode, so every code is looked up by the
// Unicode character it stands for, first in the main font, then under a
// close stand-in, then in the extra font.  A code that no font has makes the
// build fail, so a missing glyph never slips through as a blank.
//
// Usage: kvor-fontgen MAIN.psf.gz EXTRA.psf.gz OUT.cpp

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/cp437.h"

namespace {

struct Font {
    int height = 0;
    std::vector<std::vector<uint8_t>> glyphs;  // rows of 8 pixels, top first
    std::map<char32_t, int> index;             // Unicode -> glyph number
};

std::vector<uint8_t> ReadGz(const char* path) {
    std::vector<uint8_t> out;
    gzFile f = gzopen(path, "rb");
    if (!f) return out;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 character at d[p], advancing p.
char32_t Utf8(const std::vector<uint8_t>& d, size_t& p) {
    uint8_t c = d[p++];
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t u = more == 3 ? c & 7 : more == 2 ? c & 15 : more == 1 ? c & 31 : c;
    while (more-- > 0 && p < d.size()) u = u << 6 | (d[p++] & 63);
    return u;
}

bool LoadPsf(const char* path, Font& font) {
    std::vector<uint8_t> d = ReadGz(path);
    if (d.size() < 4) return false;
    size_t count, size, start;
    bool psf2 = Le32(d, 0) == 0x864ab572;
    bool hasTable;
    if (psf2) {
        start = Le32(d, 8);
        hasTable = Le32(d, 12) & 1;
        count = Le32(d, 16);
        size = Le32(d, 20);
        font.height = int(Le32(d, 24));
        if (Le32(d, 28) != 8) return false;
    } else if (d[0] == 0x36 && d[1] == 0x04) {
        start = 4;
        count = d[2] & 1 ? 512 : 256;
        hasTable = d[2] & 2;
        size = d[3];
        font.height = int(size);
    } else {
        return false;
    }
    if (d.size() < start + count * size) return false;
    for (size_t g = 0; g < count; g++)
        font.glyphs.emplace_back(d.begin() + long(start + g * size), d.begin() + long(start + g * size + size));
    if (!hasTable) return true;
    size_t p = start + count * size;
    for (size_t g = 0; g < count && p < d.size(); g++) {
        if (psf2) {
            bool inSequence = false;
            while (p < d.size() && d[p] != 0xFF) {
                if (d[p] == 0xFE) { inSequence = true; p++; continue; }
                char32_t u = Utf8(d, p);
                if (!inSequence) font.index.emplace(u, int(g));
            }
            p++;
        } else {
            bool inSequence = false;
            while (p + 1 < d.size()) {
                uint16_t u = uint16_t(d[p] | d[p + 1] << 8);
                p += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) { inSequence = true; continue; }
                if (!inSequence) font.index.emplace(u, int(g));
            }
        }
    }
    return true;
}


// Stand-ins the console fonts carry under a neighbouring code point.
const std::map<char32_t, char32_t> kStandIn = {
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x00A0, 0x0020}, {0x2219, 0x00B7},
};

const std::vector<uint8_t>* Find(const Font& f, char32_t u) {
    auto it = f.index.find(u);
    if (it == f.index.end() || f.height != 14) return nullptr;
    return &f.glyphs[size_t(it->second)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kvor-fontgen MAIN.psf.gz EXTRA.psf.gz OUT.cpp\n");
        return 2;
    }
    Font main, extra;
    if (!LoadPsf(argv[1], main) || !LoadPsf(argv[2], extra)) {
        std::fprintf(stderr, "kvor-fontgen: cannot read %s or %s as an 8 x 14 console font\n", argv[1], argv[2]);
        return 1;
    }
    std::string out =
        "// Made by kvor-fontgen from the system's console fonts; do not edit.\n"
        "#include <cstdint>\n"
        "extern const uint8_t kFont437[256][14];\n"
        "const uint8_t kFont437[256][14] = {\n";
    for (int code = 0; code < 256; code++) {
        char32_t u = kCp437[code];
        const std::vector<uint8_t>* g = Find(main, u);
        auto stand = kStandIn.find(u);
        if (!g && stand != kStandIn.end()) g = Find(main, stand->second);
        if (!g) g = Find(extra, u);
        if (!g && stand != kStandIn.end()) g = Find(extra, stand->second);
        if (!g) {
            std::fprintf(stderr, "kvor-fontgen: no glyph for code %d (U+%04X)\n", code, unsigned(u));
            return 1;
        }
        out += "  {";
        for (int r = 0; r < 14; r++) {
            char b[8];
            std::snprintf(b, sizeof b, "%s0x%02x", r ? "," : "", (*g)[size_t(r)]);
            out += b;
        }
        out += "},\n";
    }
    out += "};\n";
    // The Unicode character of each code, for text dumps of the screen.
    out += "extern const char32_t kCp437Unicode[256];\nconst char32_t kCp437Unicode[256] = {";
    for (int code = 0; code < 256; code++) {
        char b[16];
        std::snprintf(b, sizeof b, "%s0x%04X", code == 0 ? "\n  " : code % 16 ? "," : ",\n  ", unsigned(kCp437[code]));
        out += b;
    }
    out += "\n};\n";
    FILE* f = std::fopen(argv[3], "w");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "kvor-fontgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
