#include "tools/mapgen/mapset.h"

#include <cmath>

namespace mapgen {

// Islands and lakes under this many tolerances across (about 13 pixels at
// a map's finest range) are left out of the set's maps: where the sea is
// strewn with skerries or the land with lakes they would otherwise make
// files of 50000 records and more.
constexpr double kSpeck = 6;

const std::vector<MapSetStep>& MapSetSteps() {
    // A map is chosen while range + distance from its centre < span, so
    // each span leaves room to move the view about at the largest range the
    // map is made for; the next finer map takes over below that range.
    // At its centre each map serves its largest range and the half of it
    // (the next finer map's span is below that half), so it is made for
    // ranges down to that half; the finest serves 4, 2 and all below.
    static const std::vector<MapSetStep> steps = {
        {"1024", 1500, 512},
        {"256", 400, 128},
        {"64", 100, 32},
        {"16", 25, 8},
        {"4", 8, 2},
    };
    return steps;
}

std::vector<MapRequest> MapSetAround(double lat, double lon, const std::string& base) {
    std::vector<MapRequest> out;
    char where[64];
    std::snprintf(where, sizeof where, "%.2f%c %.2f%c", std::fabs(lat), lat < 0 ? 'S' : 'N', std::fabs(lon),
                  lon < 0 ? 'E' : 'W');
    for (const MapSetStep& s : MapSetSteps()) {
        MapRequest r;
        r.File = base + s.Name + ".map";
        r.Lat = lat;
        r.Lon = lon;
        r.HalfSize = s.HalfSize;
        r.Finest = s.Finest;
        r.Speck = kSpeck;
        r.Title = std::string("Around ") + where + ", ranges " + s.Name + " to " + Decimal(s.Finest);
        out.push_back(r);
    }
    return out;
}

}  // namespace mapgen
