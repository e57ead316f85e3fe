/*
 * Builds a map from database lines, down to the text the station reads. MakeMap drives the work:
 * PlanMap derives clip box, reference point, scale and tolerance, the lines a Dataset supplies
 * become coloured lists, and BuildMapFile cuts, thins, rounds and joins them into 16-bit records
 * for FormatMapFile to print. Clip box, reference and scale are computed from one another in that
 * order, so a change to one moves the limits FitsSixteenBits tests. A large area has to go through
 * SplitRequest first, because MakeMap throws on a plan that does not fit. A Dataset keeps what it
 * has read, so several maps can share one.
 */
#include "tools/mapgen/mapbuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <set>
#include <sys/stat.h>
#include <unordered_map>

namespace mapgen {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Empty parts are kept: "USSR:Ozero Balkhash" gives two parts, a name without sep gives itself,
// and "" gives one empty part. The result therefore has at least one element, which First and
// DuplicateLakes rely on when they take element 0.
std::vector<std::string> Components(const std::string& name, char sep = ':') {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        size_t end = name.find(sep, at);
        parts.push_back(name.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return parts;
}

// ClassifyLines compares these leading parts to tell a border from a line within one country or
// state: with ',' "maryland,calvert" and "maryland,charles" both give "maryland". Callers rule out
// polygon 0 first, as it would come back as "#0".
std::string First(const std::map<int, std::string>& names, int polygon, char sep = ':') {
    auto it = names.find(polygon);
    // A nameless polygon is known by its number, so two of them count as different and the line
    // between them is drawn as a border.
    if (it == names.end()) return "#" + std::to_string(polygon);
    return Components(it->second, sep)[0];
}

// No length test is needed: compare at position 0 takes what there is of a shorter s, which then
// differs from p.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
// The length test must come first: with a shorter s the unsigned subtraction would wrap and
// compare would throw out_of_range.
bool EndsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

}  // namespace

// One matching component is enough, so "Great Lakes:Ontario" is water by its first part and
// "USSR:Ozero Balkhash" by its second. The spaces in the patterns keep words whole: "Lakeland"
// does not match "Lake ".
bool IsWaterName(const std::string& name) {
    for (const std::string& c : Components(name)) {
        for (const char* p : {"Lake ", "Lago ", "Lacul ", "Great Lakes", "Res. ", "Ozero ", "Sea of "})
            if (StartsWith(c, p)) return true;
        for (const char* p : {" Lake", " Sea", " Ozero", " Zaliv"})
            if (EndsWith(c, p)) return true;
        // The suffix " Zaliv" needs a word before it, so the bare word is tested on its own.
        if (c == "Zaliv") return true;
    }
    return false;
}

// Colour 0 stands for "not drawn" throughout the switch, which works because no MapColour has the
// value 0. Names matter to the roles that compare polygons; Lakes and Rivers go without them.
std::vector<ColouredLine> ClassifyLines(const LineSet& set, const std::map<int, std::string>& names, Role role,
                                        const std::vector<int>& skipPolygons) {
    std::set<int> skip(skipPolygons.begin(), skipPolygons.end());
    std::set<int> water;
    if (role == Role::Coast)
        for (const auto& [number, name] : names)
            if (IsWaterName(name)) water.insert(number);
    std::vector<ColouredLine> out;
    for (const DataLine& line : set.Lines) {
        // A single point draws nothing, and later steps take the first and last point of a line.
        if (line.Points.size() < 2) continue;
        const int l = line.Left, r = line.Right;
        int colour = 0;
        switch (role) {
        case Role::CoastAndBorders:
        case Role::Borders:
            // With a side 0 the line is a coast, which Borders leaves to the finer database.
            // Otherwise the leading names decide, so a line between two parts of one country gets
            // no colour.
            if (l == 0 || r == 0) colour = role == Role::CoastAndBorders ? CoastColour : 0;
            else if (First(names, l) != First(names, r)) colour = BorderColour;
            break;
        case Role::Coast: {
            bool wl = water.count(l), wr = water.count(r);
            // Three cases make a shore: nothing on the left and no water on the right, the mirror
            // of that, or water on exactly one of two real sides. A line between two lands is a
            // border and is left out here, as is one between two waters or between water and side
            // 0.
            if ((l == 0 && !wr) || (r == 0 && !wl) || (wl != wr && l != 0 && r != 0)) colour = CoastColour;
            break;
        }
        case Role::Lakes:
            // Touching a skipped polygon on either side is enough to drop the line. Side 0 passes,
            // because DuplicateLakes does not return polygon 0.
            if (!skip.count(l) && !skip.count(r)) colour = CoastColour;
            break;
        case Role::States:
            if (l != 0 && r != 0 && First(names, l) != First(names, r)) colour = BorderColour;
            break;
        case Role::Counties:
            // Splitting at the comma leaves the state, so one database yields both kinds of line:
            // different states give a border, two counties of one state a county line. Lines with
            // a side 0 are left to the coast data.
            if (l != 0 && r != 0)
                colour = First(names, l, ',') != First(names, r, ',') ? BorderColour : CountyColour;
            break;
        case Role::Rivers:
            colour = RiverColour;
            break;
        }
        if (colour) out.push_back(ColouredLine{colour, line.Points});
    }
    return out;
}

// A coarse lake is a duplicate if its leading name is among the name parts of the fine water
// polygons, or if its box matches one of theirs well enough. The numbers returned belong to the
// coarse database and are meant for the skipPolygons of ClassifyLines.
std::vector<int> DuplicateLakes(const LineSet& lakes, const std::map<int, std::string>& lakeNames,
                                const LineSet& fine, const std::map<int, std::string>& fineNames) {
    // Boxes of polygons, from the lines around them.
    auto boxes = [](const LineSet& set) {
        std::map<int, GeoBox> out;
        for (const DataLine& line : set.Lines) {
            for (int side : {line.Left, line.Right}) {
                if (side == 0) continue;
                // The box starts inside out, so the first point sets all four limits. A line
                // counts for the polygons on both its sides, and a polygon's box grows with each
                // line that names it.
                auto [it, fresh] = out.try_emplace(side, GeoBox{1e9, -1e9, 1e9, -1e9});
                for (const GeoPoint& p : line.Points) {
                    it->second.LatMin = std::min(it->second.LatMin, p.Lat);
                    it->second.LatMax = std::max(it->second.LatMax, p.Lat);
                    it->second.LonMin = std::min(it->second.LonMin, p.Lon);
                    it->second.LonMax = std::max(it->second.LonMax, p.Lon);
                }
            }
        }
        return out;
    };
    std::set<std::string> fineLakeNames;
    std::vector<GeoBox> fineBoxes;
    std::map<int, GeoBox> fineAll = boxes(fine);
    for (const auto& [number, name] : fineNames) {
        if (!IsWaterName(name)) continue;
        for (const std::string& c : Components(name)) fineLakeNames.insert(c);
        // A name whose polygon has no lines has no box; it can still match by name.
        if (fineAll.count(number)) fineBoxes.push_back(fineAll[number]);
    }
    // Each extent is held at 0 separately. Boxes apart in both directions give two negative
    // extents, whose product would otherwise pass for a real overlap.
    auto area = [](const GeoBox& b) { return std::max(0.0, b.LatMax - b.LatMin) * std::max(0.0, b.LonMax - b.LonMin); };
    std::vector<int> dup;
    for (const auto& [number, box] : boxes(lakes)) {
        auto it = lakeNames.find(number);
        bool same = it != lakeNames.end() && fineLakeNames.count(Components(it->second)[0]);
        for (const GeoBox& f : fineBoxes) {
            if (same) break;
            GeoBox both{std::max(box.LatMin, f.LatMin), std::min(box.LatMax, f.LatMax),
                        std::max(box.LonMin, f.LonMin), std::min(box.LonMax, f.LonMax)};
            double common = area(both), a = area(box), b = area(f);
            // The overlap must cover half of the smaller box, and the smaller must be at least a
            // quarter of the larger. Areas 8 and 3 with 2 in common match (2 >= 1.5 and 3 >= 2);
            // with 16 in place of 8 they do not (3 < 4), so a pond inside a great lake's box is
            // kept.
            same = a > 0 && b > 0 && common >= 0.5 * std::min(a, b) && std::min(a, b) >= 0.25 * std::max(a, b);
        }
        if (same) dup.push_back(number);
    }
    return dup;
}

// For latitude 60 and half-size 120 minutes, dLat is 3 degrees and the cosine is taken at 61
// degrees (0.485), so dLon is about 6.19. Longitudes are not wrapped: the box may run past 180 or
// -180, and readers of it have to shift points by 360 to compare.
GeoBox ClipBoxFor(double lat, double lon, double halfSize) {
    const double dLat = 1.5 * halfSize / 60;
    GeoBox box;
    box.LatMin = std::max(-90.0, lat - dLat);
    box.LatMax = std::min(90.0, lat + dLat);
    // The cosine halfway between the centre and the map's poleward edge.
    double poleward = std::min(85.0, std::fabs(lat) + halfSize / 120);
    // The limit of 85 degrees above keeps the divisor at 0.087 or more, so dLon stays finite at
    // the poles.
    double dLon = dLat / std::cos(poleward * kDeg);
    if (dLon >= 180) {
        // All the way round, and 20 degrees more at each end, so that a view
        // near the edge shows the land beyond it too.
        box.LonMin = lon - 200;
        box.LonMax = lon + 200;
    } else {
        box.LonMin = lon - dLon;
        box.LonMax = lon + dLon;
    }
    return box;
}

namespace {

// The largest scale at which the far corner of the clip box, measured from the reference, still
// comes within 32767 units. Clip, RefLat and RefLon must be set before the call.
double FitScale(const MapPlan& plan) {
    double extent = std::max(plan.Clip.LatMax - plan.RefLat, plan.Clip.LonMax - plan.RefLon);
    return 32767 / extent;
}

}  // namespace

MapPlan PlanMap(const MapRequest& request) {
    // The tests are written as a negated "in range" so that a NaN, for which every comparison is
    // false, is refused as well.
    if (!(request.HalfSize > 0)) throw MapgenError("the half-size must be above 0 minutes");
    if (!(request.Finest > 0)) throw MapgenError("the finest range must be above 0 miles");
    if (!(std::fabs(request.Lat) <= 90)) throw MapgenError("the latitude must lie within -90..90");
    if (!(std::fabs(request.Lon) <= 360)) throw MapgenError("the longitude must lie within -360..360");
    MapPlan plan;
    plan.Request = request;
    plan.Clip = ClipBoxFor(request.Lat, request.Lon, request.HalfSize);
    // Rounding down to hundredths, also for negative values (-3.0005 becomes -3.01), keeps the
    // reference at or below the clip box's corner. It is done before the scale is fitted, because
    // it can add up to 0.01 degree to the extent.
    plan.RefLat = std::floor(plan.Clip.LatMin * 100) / 100;
    plan.RefLon = std::floor(plan.Clip.LonMin * 100) / 100;
    plan.Fine = request.Finest < 128;
    // A negative value leaves the choice to the range; 0 and above are the user's own no and yes.
    plan.Counties = request.Counties < 0 ? request.Finest <= 32 : request.Counties > 0;
    // Finest 8 gives 0.0008 degree, or about 0.05 minute of arc.
    plan.Tolerance = request.Tolerance > 0 ? request.Tolerance : request.Finest / 10000;
    if (request.Scale > 0) {
        plan.Scale = request.Scale;
    } else {
        // As fine as 16 bits allow (lines then show down to the smallest
        // ranges), in two significant digits, and no finer than 20000 units
        // a degree (5 metres).  Where that is coarser than the tolerance the
        // area is split instead.
        double fit = std::min(20000.0, FitScale(plan));
        // The power of ten one place below the leading digit, so that rounding down to its
        // multiples leaves two digits. Half-size 120 at the equator spans 6.01 degrees: fit is
        // about 5450, unit 100 and the scale 5400. Rounding down, not to nearest, keeps the scale
        // within the fit.
        double unit = std::pow(10.0, std::floor(std::log10(std::max(fit, 1.0))) - 1);
        plan.Scale = std::max(1.0, std::floor(fit / unit) * unit);
    }
    return plan;
}

bool FitsSixteenBits(const MapPlan& plan) {
    if (plan.Scale > FitScale(plan)) return false;
    // A scale lowered to fit must still resolve the tolerance: rounding may
    // then move a point by half of it at most.
    return plan.Request.Scale > 0 || plan.Scale >= std::floor(1 / plan.Tolerance);
}

// Tries ever finer grids and takes the first in which all tiles fit and their number stays within
// maxTiles. Each tile is a full request of its own, so PlanMap gives it its own clip box,
// reference and scale.
std::vector<MapRequest> SplitRequest(const MapRequest& request, int maxTiles) {
    if (FitsSixteenBits(PlanMap(request))) return {request};
    std::string base = request.File, ext;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) {
        ext = base.substr(dot);
        base.resize(dot);
    }
    for (int n = 2; n * n <= maxTiles; n++) {
        std::vector<MapRequest> tiles;
        // Tiles reach twice as far as their spacing needs, hence the overlap. With half-size 120
        // and n = 4 each tile has half-size 60 minutes and the rows lie 1 degree apart, at -1.5,
        // -0.5, 0.5 and 1.5 degrees from the centre.
        const double tileHalf = 2 * request.HalfSize / n;
        const double step = 2 * request.HalfSize / n / 60;   // degrees of latitude between rows
        // The area's half-width in degrees of longitude, taken at its central latitude and used
        // for all rows.
        const double lonHalf = request.HalfSize / 60 / std::cos(request.Lat * kDeg);
        bool fits = true;
        for (int i = 0; i < n && fits; i++) {
            double lat = request.Lat - request.HalfSize / 60 + step * (i + 0.5);
            // Columns spaced for the row's equatorward edge, where a degree
            // of longitude is widest, so no view between them is left out.
            double edge = std::max(0.0, std::fabs(lat) - step / 2);
            double lonStep = step / std::cos(edge * kDeg);
            // The count varies by row, as rows nearer the equator need more columns to span the
            // same longitudes, so the total can differ from n * n. The 1e-9 stops a rounding error
            // from turning an exact 4 into 5.
            int m = std::max(1, int(std::ceil(2 * lonHalf / lonStep - 1e-9)));
            for (int j = 0; j < m && fits; j++) {
                MapRequest t = request;
                t.Lat = lat;
                // Columns lie evenly about the centre: with m = 3 they stand at -1, 0 and +1
                // steps, with m = 2 at half a step each way.
                t.Lon = request.Lon - lonStep * (m - 1) / 2 + lonStep * j;
                t.HalfSize = tileHalf;
                fits = FitsSixteenBits(PlanMap(t));
                tiles.push_back(t);
            }
        }
        // The first tile that does not fit ends both loops and leaves the list incomplete, so fits
        // has to be tested before the list is used.
        if (!fits || int(tiles.size()) > maxTiles) continue;
        for (size_t k = 0; k < tiles.size(); k++) {
            // The number goes before the extension: "CHESAPK.map" becomes "CHESAPK1.map",
            // "CHESAPK2.map" and so on. It is done last because the titles need the final count.
            tiles[k].File = base + std::to_string(k + 1) + ext;
            tiles[k].Title = request.Title + " (part " + std::to_string(k + 1) + " of " + std::to_string(tiles.size()) + ")";
        }
        return tiles;
    }
    throw MapgenError("the area is too large for its finest range: it would take more than " +
                      std::to_string(maxTiles) + " map files; give a larger finest range or a smaller half-size");
}

size_t MapFile::Points() const {
    size_t n = 0;
    // Holds because BuildMapFile moves points off X 0, which leaves that value to the pen-up and
    // end records.
    for (const MapRecord& r : Records) n += r.X != 0;
    return n;
}

namespace {

using Piece = std::vector<MapRecord>;

// The casts to 16 bits stop a negative Y from spreading its sign into X's half. The packing loses
// nothing, so equal keys mean equal points.
uint32_t Key(const MapRecord& r) { return uint32_t(uint16_t(r.X)) << 16 | uint16_t(r.Y); }
bool Same(const MapRecord& a, const MapRecord& b) { return a.X == b.X && a.Y == b.Y; }

// Joins pieces that meet end to end into longer ones, so that fewer pen-up
// records are needed.
std::vector<Piece> Chain(std::vector<Piece> pieces) {
    // Both ends of each piece are listed, as a piece can be joined either way round. Entries are
    // not removed when a piece is used; the flags in used make take pass over them.
    std::unordered_multimap<uint32_t, size_t> ends;
    for (size_t i = 0; i < pieces.size(); i++) {
        ends.emplace(Key(pieces[i].front()), i);
        ends.emplace(Key(pieces[i].back()), i);
    }
    std::vector<bool> used(pieces.size(), false);
    auto take = [&](const MapRecord& at) -> long {
        auto [lo, hi] = ends.equal_range(Key(at));
        for (auto it = lo; it != hi; ++it)
            if (!used[it->second]) return long(it->second);
        return -1;
    };
    std::vector<Piece> out;
    for (size_t i = 0; i < pieces.size(); i++) {
        if (used[i]) continue;
        used[i] = true;
        Piece chain = std::move(pieces[i]);
        // Growth happens at the back. The first round extends the end and turns the chain over,
        // the second extends what was the start and turns it back, so the first piece keeps its
        // direction.
        for (int direction = 0; direction < 2; direction++) {
            for (;;) {
                long j = take(chain.back());
                if (j < 0) break;
                used[size_t(j)] = true;
                Piece& next = pieces[size_t(j)];
                if (!Same(next.front(), chain.back())) std::reverse(next.begin(), next.end());
                // The joint is already the chain's last point, so the next piece goes in without
                // its first.
                chain.insert(chain.end(), next.begin() + 1, next.end());
            }
            std::reverse(chain.begin(), chain.end());
        }
        out.push_back(std::move(chain));
    }
    return out;
}

}  // namespace

// Works through one colour at a time in the order given, which fixes what is drawn over what.
// Lines whose colour is missing from colourOrder are left out. The order within the input list
// does not affect the layering.
MapFile BuildMapFile(const MapPlan& plan, const std::vector<ColouredLine>& lines,
                     const std::vector<PlaceLabel>& labels, const std::vector<int>& colourOrder) {
    MapFile map;
    map.Plan = plan;
    map.Labels = labels;
    const double scale = plan.Scale;
    auto toUnits = [&](const GeoPoint& p) {
        double x = std::round((plan.RefLon - p.Lon) * scale);
        double y = std::round((plan.RefLat - p.Lat) * scale);
        // Tested on the doubles, because converting a value outside the range to int16_t would not
        // give a usable number.
        if (x < -32768 || x > 32767 || y < -32768 || y > 32767)
            throw MapgenError("a point lies outside the 16-bit range of the map");
        MapRecord r{int16_t(x), int16_t(y)};
        // X 0 would read as a pen-up record: one unit towards the point's side.
        if (r.X == 0) r.X = (plan.RefLon - p.Lon) * scale > 0 ? 1 : -1;
        return r;
    };
    for (int colour : colourOrder) {
        std::vector<Piece> pieces;
        for (const ColouredLine& line : lines) {
            if (line.Colour != colour) continue;
            // Most lines of a world database lie far away: passed over cheaply.
            double latLo = 90, latHi = -90, lonLo = 1e9, lonHi = -1e9;
            for (const GeoPoint& p : line.Points) {
                latLo = std::min(latLo, p.Lat);
                latHi = std::max(latHi, p.Lat);
                lonLo = std::min(lonLo, p.Lon);
                lonHi = std::max(lonHi, p.Lon);
            }
            if (latHi < plan.Clip.LatMin || latLo > plan.Clip.LatMax) continue;
            // The clip box may run past 180, so the line is also tried a full turn either way. A
            // box from 179 to 185 meets a line at -178 with the shift of 360, which puts it at
            // 182.
            bool near = lonHi - lonLo > 180;   // across the date line: unwrapped first
            for (double shift : {-360.0, 0.0, 360.0})
                near |= lonHi + shift >= plan.Clip.LonMin && lonLo + shift <= plan.Clip.LonMax;
            if (!near) continue;
            for (const Polyline& part : DropSeams(Unwrap(line.Points))) {
                for (const Polyline& clipped : ClipWrapped(part, plan.Clip)) {
                    double meanLat = 0;
                    for (const GeoPoint& p : clipped) meanLat += p.Lat;
                    meanLat /= double(clipped.size());
                    // Longitudes shrink by this factor when distances are judged. The floor of
                    // 0.05, reached at about 87 degrees, keeps differences in longitude from
                    // counting for almost nothing near the poles.
                    const double cosLat = std::max(0.05, std::cos(meanLat * kDeg));
                    Polyline simple = Simplify(clipped, plan.Tolerance, cosLat);
                    // Specks: a closed line smaller than the tolerance.
                    if (Same(toUnits(simple.front()), toUnits(simple.back()))) {
                        // The size is taken from the line as it was before simplification. With
                        // the default Speck of 2 and a tolerance of 0.0008, a ring under 0.0016
                        // degree in both directions is left out. Lines with ends apart skip this
                        // test, however short, since they may continue another line.
                        double sLatLo = 90, sLatHi = -90, sLonLo = 1e9, sLonHi = -1e9;
                        for (const GeoPoint& p : clipped) {
                            sLatLo = std::min(sLatLo, p.Lat);
                            sLatHi = std::max(sLatHi, p.Lat);
                            sLonLo = std::min(sLonLo, p.Lon);
                            sLonHi = std::max(sLonHi, p.Lon);
                        }
                        if (std::max(sLatHi - sLatLo, (sLonHi - sLonLo) * cosLat) < plan.Request.Speck * plan.Tolerance) continue;
                    }
                    Piece piece;
                    for (const GeoPoint& p : simple) {
                        MapRecord r = toUnits(p);
                        // Neighbours that round to the same unit become one record. A piece left
                        // with a single record has nothing to draw and is dropped below.
                        if (piece.empty() || !Same(piece.back(), r)) piece.push_back(r);
                    }
                    if (piece.size() >= 2) pieces.push_back(std::move(piece));
                }
            }
        }
        for (Piece& chain : Chain(std::move(pieces))) {
            // Each chain opens with its own pen-up record, so the drawing does not run on from the
            // chain before it.
            map.Records.push_back(MapRecord{0, int16_t(colour)});
            map.Records.insert(map.Records.end(), chain.begin(), chain.end());
        }
    }
    // Y -1 marks the end, so -1 cannot serve as a colour.
    map.Records.push_back(MapRecord{0, -1});
    return map;
}

// Zeros are stripped only after a decimal point, so that 100 with no decimals does not shrink to
// 1. A tiny negative value would leave "-0", which is turned into "0".
std::string Decimal(double x, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

// Eight header lines come first, with the record and label counts ahead of the data they count.
// Lines end in CR LF.
std::string FormatMapFile(const MapFile& map) {
    const MapPlan& plan = map.Plan;
    std::string out;
    out += Decimal(plan.RefLat) + ", reference latitude (the south edge)\r\n";
    out += Decimal(plan.RefLon) + ", reference longitude, west positive (the east edge)\r\n";
    out += Decimal(plan.Scale) + ", map units per degree\r\n";
    out += std::to_string(map.Records.size()) + ", records\r\n";
    out += std::to_string(map.Labels.size()) + ", place labels\r\n";
    out += Decimal(plan.Request.HalfSize) + ", half-size in minutes\r\n";
    out += Decimal(plan.Request.Finest) + ", finest range in miles\r\n";
    out += plan.Request.Title + "\r\n";
    char buf[32];
    for (const MapRecord& r : map.Records) {
        // Records with X 0 get three fields: colour 11 is written "0,0,11" and the end record
        // "0,-1,0". A point has two.
        if (r.X == 0)
            std::snprintf(buf, sizeof buf, "0,%d,%d\r\n", r.Y == -1 ? -1 : 0, r.Y == -1 ? 0 : r.Y);
        else
            std::snprintf(buf, sizeof buf, "%d,%d\r\n", r.X, r.Y);
        out += buf;
    }
    for (const PlaceLabel& l : map.Labels)
        out += l.Text + "," + Decimal(l.Lat, 4) + "," + Decimal(l.Lon, 4) + "," + Decimal(l.MaxRange) + "\r\n";
    return out;
}

std::string MapListEntry(const MapRequest& request) {
    return request.File + "," + Decimal(request.Lat, 4) + "," + Decimal(request.Lon, 4) + "," +
           Decimal(request.HalfSize, 2);
}

Dataset::Dataset(std::string root) : root_(std::move(root)) {}

// An environment variable that is set but empty counts as not set.
std::string Dataset::DefaultRoot() {
    const char* env = std::getenv("KVOR_MAPDATA");
    return env && *env ? env : "/usr/lib/R/site-library";
}

std::string Dataset::DbPath(const std::string& db) const {
    // "maps/world" -> ROOT/maps/mapdata/world
    size_t slash = db.find('/');
    // Without a slash the whole name serves for both parts: npos + 1 wraps to 0, so "x" gives
    // ROOT/x/mapdata/x.
    return root_ + "/" + db.substr(0, slash) + "/mapdata/" + db.substr(slash + 1);
}

// Name files are not asked for, since a missing one reads as an empty map.
bool Dataset::Present() const {
    struct stat st;
    for (const char* db : {"maps/world", "maps/lakes", "maps/state", "maps/county", "mapdata/worldHires",
                           "mapdata/rivers"})
        if (stat((DbPath(db) + ".L").c_str(), &st) != 0) return false;
    return stat((root_ + "/maps/data/Rdata.rdb").c_str(), &st) == 0;
}

// Read at first use and kept. References into a std::map survive later insertions, so MakeMap may
// hold the lines of several databases at once. If reading throws, nothing is stored and the next
// call tries again.
const LineSet& Dataset::Lines(const std::string& db) {
    auto it = lines_.find(db);
    if (it == lines_.end()) it = lines_.emplace(db, ReadLineFile(DbPath(db) + ".L")).first;
    return it->second;
}

const std::map<int, std::string>& Dataset::Names(const std::string& db) {
    auto it = names_.find(db);
    if (it == names_.end()) {
        // world and world2 number their polygons alike, and world2 cuts the
        // countries on the Greenwich meridian into more of them; the lines of
        // world still name those, so names world.N lacks come from world2.N.
        std::map<int, std::string> names = ReadNameFile(DbPath(db) + ".N");
        // try_emplace leaves the database's own names in place. A database without a "2.N"
        // companion adds nothing here.
        for (auto& [number, name] : ReadNameFile(DbPath(db) + "2.N")) names.try_emplace(number, name);
        it = names_.emplace(db, std::move(names)).first;
    }
    return it->second;
}

const std::vector<City>& Dataset::Cities() {
    if (!citiesRead_) {
        LazyLoadDb db(root_ + "/maps/data/Rdata");
        RTable world = AsTable(db.Fetch("world.cities"));
        RTable us = AsTable(db.Fetch("us.cities"));
        cities_ = CitiesFromTables(world, &us);
        // Set last, so a failed read is tried again. A flag is used rather than the list's size,
        // so that an empty list is not read anew.
        citiesRead_ = true;
    }
    return cities_;
}

std::vector<ColouredLine> GshhgShores(const std::vector<GshhgLine>& lines) {
    std::vector<ColouredLine> out;
    for (const GshhgLine& l : lines)
        if (l.Level >= 1 && l.Level <= 5) out.push_back(ColouredLine{CoastColour, l.Points});
    return out;
}

std::vector<ColouredLine> GshhgBorders(const std::vector<GshhgLine>& lines, bool internal) {
    std::vector<ColouredLine> out;
    // Level 1 is taken for borders between countries and level 2 for those within them; other
    // levels appear in neither list.
    for (const GshhgLine& l : lines)
        if (l.Level == (internal ? 2 : 1)) out.push_back(ColouredLine{BorderColour, l.Points});
    return out;
}

std::vector<ColouredLine> GshhgRivers(const std::vector<GshhgLine>& lines, const std::vector<int>& levels) {
    std::vector<ColouredLine> out;
    for (const GshhgLine& l : lines)
        if (std::find(levels.begin(), levels.end(), l.Level) != levels.end())
            out.push_back(ColouredLine{RiverColour, l.Points});
    return out;
}

std::vector<int> RiverLevels(double finest) {
    if (finest >= 128) return {0, 1, 2};
    // Finest 16 up to 128 adds level 3; anything below 16, such as 8 or 12, takes levels 4, 8 and
    // 9 as well.
    if (finest >= 16) return {0, 1, 2, 3};
    return {0, 1, 2, 3, 4, 8, 9};
}

namespace {

// Calls f with points every `step` degrees along the line (its own points
// among them).
template <typename F>
void Sample(const Polyline& line, double step, F f) {
    for (size_t i = 0; i < line.size(); i++) {
        f(line[i]);
        if (i + 1 == line.size()) break;
        const GeoPoint &a = line[i], &b = line[i + 1];
        double d = std::max(std::fabs(b.Lat - a.Lat), std::fabs(b.Lon - a.Lon));
        // Dividing by n + 1 below keeps the spacing under step: a stretch of 0.12 at step 0.05 has
        // n = 2 and is cut into three parts of 0.04. The ceiling of 1e5 bounds the work and keeps
        // the conversion to int in range.
        int n = int(std::min(1e5, std::floor(d / step)));
        for (int k = 1; k <= n; k++) {
            double t = double(k) / double(n + 1);
            f(GeoPoint{a.Lat + (b.Lat - a.Lat) * t, a.Lon + (b.Lon - a.Lon) * t});
        }
    }
}

}  // namespace

// Marks the grid cells the drawn lines pass through, then measures what share of each line's
// samples falls into them. With a share of 0.8, a line with 8 of 10 samples in marked cells goes
// and one with 7 stays.
void DropLinesDrawnBy(std::vector<ColouredLine>& lines, const std::vector<ColouredLine>& drawn, double cell,
                      double share) {
    if (drawn.empty() || lines.empty()) return;
    auto key = [cell](const GeoPoint& p) {
        // floor, unlike a plain cast, keeps the cells on the two sides of 0 apart. Row and column
        // then fill the two halves of the key.
        return uint64_t(uint32_t(int32_t(std::floor(p.Lat / cell)))) << 32 |
               uint32_t(int32_t(std::floor(p.Lon / cell)));
    };
    std::set<uint64_t> cells;
    for (const ColouredLine& l : drawn) Sample(l.Points, cell / 2, [&](const GeoPoint& p) { cells.insert(key(p)); });
    std::vector<ColouredLine> kept;
    for (ColouredLine& l : lines) {
        size_t in = 0, all = 0;
        Sample(l.Points, cell / 2, [&](const GeoPoint& p) {
            all++;
            in += cells.count(key(p));
        });
        // A line without points has no share to judge and is kept.
        if (all == 0 || double(in) < share * double(all)) kept.push_back(std::move(l));
    }
    lines = std::move(kept);
}

// In a box wider than 360 degrees a point can count twice, at -170 and again at 190. MakeMap
// compares two counts over the same box, so both are affected alike.
size_t PointsInside(const std::vector<ColouredLine>& lines, const GeoBox& box) {
    size_t n = 0;
    for (const ColouredLine& l : lines)
        for (const GeoPoint& p : l.Points)
            for (double shift : {-360.0, 0.0, 360.0}) n += box.Contains(GeoPoint{p.Lat, p.Lon + shift});
    return n;
}

void Dataset::UseGshhg(const std::string& dir) {
    // Dropped first, so an empty name or a directory without the files leaves no GSHHG at all.
    // Pointers taken from Gshhg() earlier are invalid after this call.
    gshhg_.reset();
    if (dir.empty()) return;
    auto g = std::make_unique<GshhgData>(dir);
    if (g->Present()) gshhg_ = std::move(g);
}

// Gathers lines in any order, as BuildMapFile sorts them by colour. Each choice of database is
// noted in sources, which ends up as the report text in the map.
MapFile MakeMap(Dataset& data, const MapRequest& request) {
    MapPlan plan = PlanMap(request);
    if (!FitsSixteenBits(plan)) throw MapgenError(request.File + ": the area does not fit 16 bits at its scale");
    std::vector<ColouredLine> lines;
    std::vector<std::string> sources;
    auto add = [&](std::vector<ColouredLine> more) {
        for (ColouredLine& l : more) lines.push_back(std::move(l));
    };
    GshhgData* g = data.Gshhg();
    // The bins of GSHHG around the map, read once for every kind of line.
    std::vector<GshhgLine> shore, border, river;
    if (g) {
        shore = GshhgLinesIn(g->Arrays(GshhgKind::Shore), plan.Clip);
        border = GshhgLinesIn(g->Arrays(GshhgKind::Border), plan.Clip);
        if (request.Rivers) river = GshhgLinesIn(g->Arrays(GshhgKind::River), plan.Clip);
    }
    // Coasts and lakes.
    if (plan.Fine) {
        std::vector<ColouredLine> hires = ClassifyLines(data.Lines("mapdata/worldHires"),
                                                        data.Names("mapdata/worldHires"), Role::Coast);
        std::vector<ColouredLine> gshhgShores = g ? GshhgShores(shore) : std::vector<ColouredLine>{};
        // Equal counts go to GSHHG. Its shores hold the lakes too, so the separate lake database
        // is read only in the other branch, without the lakes worldHires has already drawn.
        if (g && PointsInside(gshhgShores, plan.Clip) >= PointsInside(hires, plan.Clip)) {
            add(std::move(gshhgShores));
            sources.push_back("coasts and lakes GSHHG");
        } else {
            add(std::move(hires));
            add(ClassifyLines(data.Lines("maps/lakes"), data.Names("maps/lakes"), Role::Lakes,
                              DuplicateLakes(data.Lines("maps/lakes"), data.Names("maps/lakes"),
                                             data.Lines("mapdata/worldHires"), data.Names("mapdata/worldHires"))));
            sources.push_back("coasts and lakes worldHires");
        }
        // Neither fine source of coasts supplies country borders, so without GSHHG they come from
        // the coarse world data. With GSHHG they are added further down, whichever coast was
        // chosen.
        if (!g) add(ClassifyLines(data.Lines("maps/world"), data.Names("maps/world"), Role::Borders));
    } else if (g) {
        add(GshhgShores(shore));
        sources.push_back("coasts and lakes GSHHG");
    } else {
        add(ClassifyLines(data.Lines("maps/world"), data.Names("maps/world"), Role::CoastAndBorders));
        add(ClassifyLines(data.Lines("maps/lakes"), data.Names("maps/lakes"), Role::Lakes));
        sources.push_back("coasts and lakes world");
    }
    // Borders: the US states and counties from their own data; GSHHG's
    // borders within countries where that data does not draw them already.
    std::vector<ColouredLine> us = plan.Counties
        ? ClassifyLines(data.Lines("maps/county"), data.Names("maps/county"), Role::Counties)
        : ClassifyLines(data.Lines("maps/state"), data.Names("maps/state"), Role::States);
    if (g) {
        add(GshhgBorders(border, false));
        std::vector<ColouredLine> internal = GshhgBorders(border, true);
        std::vector<ColouredLine> usBorders;
        for (const ColouredLine& l : us)
            if (l.Colour == BorderColour) usBorders.push_back(l);
        DropLinesDrawnBy(internal, usBorders, 0.1);
        add(std::move(internal));
        sources.push_back("borders GSHHG");
    }
    // Only now may the US lines be moved away, since the comparison above reads them.
    add(std::move(us));
    if (request.Rivers) {
        if (g) {
            add(GshhgRivers(river, RiverLevels(request.Finest)));
            sources.push_back("rivers GSHHG");
        } else {
            add(ClassifyLines(data.Lines("mapdata/rivers"), data.Names("mapdata/rivers"), Role::Rivers));
            sources.push_back("rivers mapdata");
        }
    }
    std::vector<PlaceLabel> labels;
    if (request.Labels)
        labels = ChooseLabels(data.Cities(), plan.Clip, std::max(1.0, request.Finest / 2), request.MaxLabels);
    // Drawn in this order, so that coasts lie over the borders that end at
    // them and everything over the county lines.
    MapFile map = BuildMapFile(plan, lines, labels, {CountyColour, RiverColour, BorderColour, CoastColour});
    for (size_t i = 0; i < sources.size(); i++) map.Sources += (i ? ", " : "") + sources[i];
    return map;
}

}  // namespace mapgen
