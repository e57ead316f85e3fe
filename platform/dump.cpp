// The screen dump: the picture as a PNG of the 16 palette colours and the
// shadow text grid as a text file, written into the station directory as
// SCddhhmm.PNG and SCddhhmm.TXT.  The names carry only the minute: a second
// dump in the same minute is SCddhhmm_2, the next SCddhhmm_3, so that no
// dump takes the place of another (the form the station's logs take).  The
// names are made by exclusive creates, from the number after the last dump
// of the minute on, never by a look at the whole directory.
#include <png.h>

#include <algorithm>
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

namespace {

void AppendPng(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

void NoFlush(png_structp) {}

// The picture as a PNG of the 16 palette colours, in memory.
bool ScreenPng(std::string& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    FlushText();
    png_set_write_fn(png, &out, AppendPng, NoFlush);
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
    return true;
}

// The text rows, trailing blanks removed, in UTF-8.
std::string ScreenTextUtf8() {
    std::string out;
    for (int r = 1; r <= TextRows; r++) {
        std::string row = ScreenRow(r);
        size_t n = row.find_last_not_of(' ');
        row.resize(n == std::string::npos ? 0 : n + 1);
        for (char c : row) AppendUtf8(out, kCp437Unicode[static_cast<uint8_t>(c)]);
        out += '\n';
    }
    return out;
}

// Writes bytes as the whole of a file outside the station directory.
int WritePath(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return ErrDeviceIO;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return ErrDeviceIO;
    }
    return 0;
}

// Writes bytes as the whole of a station file, the way every station file
// is written: under a temporary name, put in place when all of it is there.
int SaveStationFile(const std::string& name, const std::string& bytes) {
    constexpr int channel = 255;
    int err = FsOpen(channel, name, FileMode::Output);
    if (err) return err;
    err = FsWrite(channel, bytes);
    int closed = FsClose(channel);
    return err ? err : closed;
}

}  // namespace

int WriteScreenPng(const std::string& path) {
    std::string png;
    if (!ScreenPng(png)) return ErrDeviceIO;
    return WritePath(path, png);
}

int WriteScreenText(const std::string& path) { return WritePath(path, ScreenTextUtf8()); }

void DumpScreen() {
    // The minute (and the directory) of the last dump, and the number it
    // took.
    static std::string lastMinute;
    static long lastNumber = 0;
    const std::string tg = ClockTimeGroup();
    if (StationDir() + "/" + tg != lastMinute) lastNumber = 0;
    int err = 0;
    std::string base = FsCreateNew("SC" + tg, {".PNG", ".TXT"}, err, lastNumber + 1);
    int e1 = err, e2 = err;
    if (!base.empty()) {
        std::string png;
        e1 = ScreenPng(png) ? SaveStationFile(base + ".PNG", png) : ErrDeviceIO;
        e2 = SaveStationFile(base + ".TXT", ScreenTextUtf8());
        if (e1 || e2) {
            // A dump is the pair or nothing: the names made for it are let
            // go, for the next dump to take.
            FsKill(base + ".PNG");
            FsKill(base + ".TXT");
        } else {
            lastMinute = StationDir() + "/" + tg;
            lastNumber = base.size() > 8 ? std::stol(base.substr(9)) : 1;
        }
    } else {
        base = "SC" + tg;
    }
    if (e1 || e2) {
        TerminalLine("could not write the screen dump " + base + ".PNG/.TXT" +
                     (e1 == ErrDiskFull || e2 == ErrDiskFull ? " (the disk is full)" : ""));
        // Marked on row 1 like any file that could not be saved; the cursor
        // stays where the station had it.
        int row = Scr.Row, col = Scr.Col;
        const std::string mark = base + (e1 ? ".PNG" : ".TXT") + "-NotSaved";
        Locate(1, std::min(59, TextCols + 1 - int(mark.size())));
        Print(mark);
        Locate(row, col);
    }
}
