/*
 * Reworks longitude/latitude polylines in degrees: it makes longitudes continuous, removes edges
 * that lie on a seam, cuts lines to a box and thins their points. The functions share no state and
 * return new lines, leaving their input untouched, so a caller can chain them. Clipping treats
 * each pair of neighbouring points as a straight segment, so longitudes must already be
 * continuous, as Unwrap leaves them, or a step from 179 to -179 would sweep across the whole map.
 */
#include "tools/mapgen/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mapgen {

Polyline Unwrap(const Polyline& line) {
    Polyline out;
    out.reserve(line.size());
    double shift = 0;
    for (size_t i = 0; i < line.size(); i++) {
        GeoPoint p = line[i];
        if (i > 0) {
            // Measured against the point already shifted, so one crossing carries on to all later
            // points: 179, -179, -178 becomes 179, 181, 182.
            double step = p.Lon + shift - out.back().Lon;
            while (step > 180) { shift -= 360; step -= 360; }
            while (step < -180) { shift += 360; step += 360; }
        }
        p.Lon += shift;
        out.push_back(p);
    }
    return out;
}

namespace {

bool OnSeamMeridian(double lon) {
    double k = std::round(lon / 180.0);
    return std::fabs(lon - k * 180.0) < 1e-4;
}

bool IsSeam(const GeoPoint& a, const GeoPoint& b) {
    if (a.Lat < -89.9 && b.Lat < -89.9) return true;
    return OnSeamMeridian(a.Lon) && std::fabs(a.Lon - b.Lon) < 1e-4;
}

}  // namespace

std::vector<Polyline> DropSeams(const Polyline& line) {
    std::vector<Polyline> out;
    Polyline cur;
    for (size_t i = 0; i < line.size(); i++) {
        // Only the edge goes; its two end points stay, one closing the current piece and the other
        // opening the next. A piece left with a single point is discarded.
        if (i > 0 && IsSeam(line[i - 1], line[i])) {
            if (cur.size() >= 2) out.push_back(std::move(cur));
            cur.clear();
        }
        cur.push_back(line[i]);
    }
    if (cur.size() >= 2) out.push_back(std::move(cur));
    return out;
}

std::vector<Polyline> ClipToBox(const Polyline& line, const GeoBox& box) {
    std::vector<Polyline> out;
    Polyline cur;
    auto flush = [&] {
        if (cur.size() >= 2) out.push_back(std::move(cur));
        cur.clear();
    };
    bool open = false;   // the last segment ended inside the box, at its end point
    for (size_t i = 0; i + 1 < line.size(); i++) {
        const GeoPoint& a = line[i];
        const GeoPoint& b = line[i + 1];
        // Liang-Barsky: the part t0..t1 of a->b that lies in the box.
        double t0 = 0, t1 = 1;
        double dx = b.Lon - a.Lon, dy = b.Lat - a.Lat;
        bool inside = true;
        // p < 0 means the segment heads into this side and can raise t0; p > 0 means it heads out
        // and can lower t1. With longitudes 0 to 10, a segment from -5 to 15 gets t0 = 0.25 and t1
        // = 0.75.
        auto edge = [&](double p, double q) {
            if (p == 0) {
                if (q < 0) inside = false;
                return;
            }
            double r = q / p;
            if (p < 0) {
                if (r > t1) inside = false; else if (r > t0) t0 = r;
            } else {
                if (r < t0) inside = false; else if (r < t1) t1 = r;
            }
        };
        edge(-dx, a.Lon - box.LonMin);
        edge(dx, box.LonMax - a.Lon);
        edge(-dy, a.Lat - box.LatMin);
        edge(dy, box.LatMax - a.Lat);
        if (!inside) {
            flush();
            open = false;
            continue;
        }
        auto at = [&](double t) {
            // Whole end points are returned unchanged, free of rounding.
            if (t == 0) return a;
            if (t == 1) return b;
            return GeoPoint{a.Lat + dy * t, a.Lon + dx * t};
        };
        // A segment continues the current piece only if both it and its predecessor are uncut at
        // the shared point, which is then not stored twice.
        if (!(open && t0 == 0)) {
            flush();
            cur.push_back(at(t0));
        }
        cur.push_back(at(t1));
        open = t1 == 1;
        if (!open) flush();
    }
    flush();
    return out;
}

std::vector<Polyline> ClipWrapped(const Polyline& line, const GeoBox& box) {
    std::vector<Polyline> out;
    double lo = box.LonMin, hi = box.LonMax;
    // For an empty line these limits fail the overlap test at every shift, so the result is empty.
    double lineLo = 1e9, lineHi = -1e9;
    for (const GeoPoint& p : line) {
        lineLo = std::min(lineLo, p.Lon);
        lineHi = std::max(lineHi, p.Lon);
    }
    // Points at 181 to 182 reach a box of -180 to -170 through the -360 shift, as -179 to -178.
    for (double shift : {-360.0, 0.0, 360.0}) {
        if (lineHi + shift < lo || lineLo + shift > hi) continue;
        Polyline moved = line;
        for (GeoPoint& p : moved) p.Lon += shift;
        for (Polyline& part : ClipToBox(moved, box)) out.push_back(std::move(part));
    }
    return out;
}

// Douglas-Peucker with an explicit stack instead of recursion. Longitudes are scaled by cosLat, so
// tolerance is in degrees of latitude.
Polyline Simplify(const Polyline& line, double tolerance, double cosLat) {
    if (line.size() <= 2 || tolerance <= 0) return line;
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    const double tol2 = tolerance * tolerance;
    std::vector<std::pair<size_t, size_t>> todo{{0, line.size() - 1}};
    while (!todo.empty()) {
        auto [first, last] = todo.back();
        todo.pop_back();
        if (last <= first + 1) continue;
        double ax = line[first].Lon * cosLat, ay = line[first].Lat;
        double bx = line[last].Lon * cosLat, by = line[last].Lat;
        double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
        double worst = -1;
        size_t worstAt = first;
        for (size_t i = first + 1; i < last; i++) {
            double px = line[i].Lon * cosLat - ax, py = line[i].Lat - ay;
            double d2;
            // The ends coincide, as in a closed ring, so distance is taken to that point and
            // division by zero is avoided.
            if (len2 == 0) {
                d2 = px * px + py * py;
            } else {
                double t = std::clamp((px * vx + py * vy) / len2, 0.0, 1.0);
                double ex = px - t * vx, ey = py - t * vy;
                d2 = ex * ex + ey * ey;
            }
            if (d2 > worst) {
                worst = d2;
                worstAt = i;
            }
        }
        if (worst > tol2) {
            keep[worstAt] = true;
            todo.emplace_back(first, worstAt);
            todo.emplace_back(worstAt, last);
        }
    }
    Polyline out;
    for (size_t i = 0; i < line.size(); i++)
        if (keep[i]) out.push_back(line[i]);
    return out;
}

}  // namespace mapgen
