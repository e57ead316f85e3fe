// The screen dump: the picture as a PNG of the 16 palette colours and the
// shadow text grid as a text file, written into the station directory as
// SCddhhmm.PNG and SCddhhmm.TXT.
#include <png.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 63));
    } else {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 63));
        out += char(0x80 | (u & 63));
    }
}

}  // namespace

int WriteScreenPng(const std::string& path) {
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return ErrDeviceIO;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(tmp.c_str());
        return ErrDeviceIO;
    }
    FlushText();
    png_init_io(png, f);
    png_set_IHDR(png, info, ScreenW, ScreenH, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color pal[16];
    for (int i = 0; i < 16; i++) {
        uint32_t rgb = kPalette[i == 0 ? Scr.Bg : i];
        pal[i].red = png_byte(rgb >> 16);
        pal[i].green = png_byte(rgb >> 8);
        pal[i].blue = png_byte(rgb);
    }
    png_set_PLTE(png, info, pal, 16);
    png_write_info(png, info);
    for (int y = 0; y < ScreenH; y++) png_write_row(png, Scr.Pix[y]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        std::remove(tmp.c_str());
        return ErrDeviceIO;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0 ? 0 : ErrDeviceIO;
}

int WriteScreenText(const std::string& path) {
    std::string out;
    for (int r = 1; r <= TextRows; r++) {
        std::string row = ScreenRow(r);
        size_t n = row.find_last_not_of(' ');
        row.resize(n == std::string::npos ? 0 : n + 1);
        for (char c : row) AppendUtf8(out, kCp437Unicode[static_cast<uint8_t>(c)]);
        out += '\n';
    }
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return ErrDeviceIO;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return ErrDeviceIO;
    }
    return 0;
}

void DumpScreen() {
    std::string base = StationDir() + "/SC" + ClockTimeGroup();
    int e1 = WriteScreenPng(base + ".PNG");
    int e2 = WriteScreenText(base + ".TXT");
    if (e1 || e2) std::fprintf(stderr, "kvor: could not write the screen dump %s.PNG/.TXT\n", base.c_str());
}
