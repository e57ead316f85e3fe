// Polylines on the sphere treated as the station draws them: latitude and
// longitude (positive west) on a plane, with one degree of longitude
// cos(latitude) as wide as a degree of latitude.
#pragma once

#include <vector>

#include "tools/mapgen/linefile.h"

namespace mapgen {

using Polyline = std::vector<GeoPoint>;

// A rectangle of latitude and longitude; longitudes positive west, so
// LonMin is the east edge.  LonMin may be below -180 or LonMax above 180
// for an area across the date line.
struct GeoBox {
    double LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;
    bool Contains(const GeoPoint& p) const {
        return p.Lat >= LatMin && p.Lat <= LatMax && p.Lon >= LonMin && p.Lon <= LonMax;
    }
};

// Makes the longitudes of a line continuous: no step between neighbours of
// more than 180 degrees (a line across the date line gets longitudes beyond
// +-180 instead of a jump across the whole map).
Polyline Unwrap(const Polyline& line);

// Cuts out the segments that are no coast or border but seams of the data:
// segments along the meridians 0, 180 and 360 and segments at the south
// pole, where the data closes its polygons.
std::vector<Polyline> DropSeams(const Polyline& line);

// The parts of a line inside the box, cut at its edges.
std::vector<Polyline> ClipToBox(const Polyline& line, const GeoBox& box);
// The same for a line that may lie one turn of the earth away from the box:
// its copies shifted by -360, 0 and +360 degrees are clipped.
std::vector<Polyline> ClipWrapped(const Polyline& line, const GeoBox& box);

// Douglas-Peucker: drops the points that lie within tolerance (degrees of
// latitude) of the line through their neighbours that are kept; longitudes
// count cosLat as much.  The ends are always kept.
Polyline Simplify(const Polyline& line, double tolerance, double cosLat);

}  // namespace mapgen
