/*
 * Draws a loaded map on the platform's screen and saves that screen as a PNG. The screen is the
 * only link between the two functions, so DrawPreview has to run before WritePreview. Labels are
 * drawn first, then lines, then the range bar and caption on top.
 */
#include "tools/mapgen/preview.h"

#include <cmath>

#include "core/text.h"
#include "platform/platform.h"

namespace mapgen {

long DrawPreview(const LoadedMap& map, double lat, double lon, double range, const std::string& caption) {
    Color(15, 0);
    Cls();
    const double pixPerDeg = 10000 / range;
    const double cosLat = std::cos(lat / 57.296);
    const double lonFactor = 1.371429 * cosLat;
    // Pixels per record unit: at range 100 a degree is 100 pixels high, so with Scale 100 one unit
    // is one pixel.
    const double sy = pixPerDeg / map.Scale, sx = sy * lonFactor;
    const double ox = 320 - lonFactor * (pixPerDeg * (map.RefLon - lon));
    const double oy = 200 - pixPerDeg * (map.RefLat - lat);
    for (const PlaceLabel& l : map.Labels) {
        double x = 320 + (lon - l.Lon) * pixPerDeg * lonFactor, y = 200 + (lat - l.Lat) * pixPerDeg;
        std::string t = RTrim(Pad(l.Text, 12));
        double len = double(t.size());
        // The text ends near x, so x / 8 - len must exceed 1 for it to start on the screen.
        if (range <= l.MaxRange && 14 < y && y < 350 && 8 * len + 8 < x && x < 632) {
            Locate(int(Nearest(y / 14)), int(Nearest(x / 8 - len)));
            Print(t);
        }
    }
    long segments = 0;
    if (160 / map.Scale < range && ox > -32000 && oy > -32000) {
        int colour = 0;
        bool draw = false;
        for (size_t i = 0; i < map.Records.size(); i++) {
            const MapRecord& r = map.Records[i];
            if (r.X == 0) {
                colour = r.Y;
                draw = true;
                continue;
            }
            // draw is set only by an earlier record, so i is at least 1 whenever i - 1 is read.
            if (!draw || map.Records[i - 1].X == 0) continue;   // the first point of a line
            const MapRecord& p = map.Records[i - 1];
            Line(p.X * sx + ox, p.Y * sy + oy, r.X * sx + ox, r.Y * sy + oy, colour);
            segments++;
        }
    }
    Locate(25, 16);
    Print("|<--" + NumItem(range) + "Statute Mi -->");
    Locate(25, 40);
    Print("|");
    Box(120, 348, 320, 349, 14);
    Locate(1, 1);
    Print(Left(caption, 80));
    return segments;
}

void WritePreview(const std::string& path) {
    if (WriteScreenPng(path) != 0) throw MapgenError("cannot write " + path);
}

}  // namespace mapgen
