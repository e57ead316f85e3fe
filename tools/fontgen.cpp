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

// The Unicode character of each code page 437 code; codes 1 to 31 and 127
// are shown as the PC's glyphs, code 0 as a blank.
const char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
