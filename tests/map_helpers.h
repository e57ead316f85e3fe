// What the map's tests share: a station test with a map list and map files
// written into its directory, position records made field by field, and a
// look at the picture around a point.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "platform/platform.h"
#include "tests/harness.h"

class MapTest : public StationTest {
protected:
    // A map list: the start-up view, the time offset and the entries (each
    // "name, lat, lon, span").
    void WriteMapList(float lat, float lon, const std::string& range, float offset,
                      const std::vector<std::string>& entries) {
        std::string t = NumStr(lat) + ", start latitude\r\n" + NumStr(lon) + ", start longitude\r\n" + range +
                        ", range\r\n" + NumStr(offset) + ", hours to add to Z times\r\n";
        for (const auto& e : entries) t += e + "\r\n";
        WriteFile("MAPLIST.map", t);
    }

    // A map file: the header and then the records and labels as given.
    static std::string MapHeader(float refLat, float refLon, const std::string& scale) {
        return NumStr(refLat) + ", reference latitude\r\n" + NumStr(refLon) + ", reference longitude\r\n" + scale +
               ", units per degree\r\n0\r\n0\r\n0\r\n0\r\nA test map\r\n";
    }

    // The map units of a position on a map of the given reference and scale.
    static std::string At(float refLat, float refLon, float scale, float lat, float lon) {
        long x = Nearest((refLon - lon) * scale), y = Nearest((refLat - lat) * scale);
        return std::to_string(x) + "," + std::to_string(y) + "\r\n";
    }

    // A PositList record, field by field.
    static std::string Posit(const std::string& call, const std::string& heard, char kind, const std::string& stamp,
                             const std::string& lat8, const std::string& lon9, char symbol,
                             const std::string& courseSpeed = "000/000", const std::string& comment = "") {
        return Pad(call, 9) + " " + heard + " " + kind + stamp + "/" + lat8 + "/" + lon9 + symbol + courseSpeed +
               " " + comment;
    }

    // A view that redraws without a map: centre, range and the scale of
    // the redraw.
    void SetView(float lat, float lon, float range) {
        S.CentreLat = S.CursorLat = lat;
        S.CentreLon = S.CursorLon = lon;
        S.Range = range;
        S.CosCentreLat = std::cos(lat / 57.296f);
        ComputeScale();
    }

    // Pixels of colour c in the rectangle x0..x1, y0..y1.
    static int Count(int c, int x0 = 0, int y0 = 0, int x1 = ScreenW - 1, int y1 = ScreenH - 1) {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) n += Point(x, y) == c;
        return n;
    }
};
