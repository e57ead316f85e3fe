// The shorelines, borders and rivers of GSHHG, as Debian's gmt-gshhg-high
// installs them: three netCDF files in /usr/share/gmt-gshhg.
//
// What the files hold (read from the files themselves with ncdump; the
// package's README says only that they are "subdivided and indexed" for
// map making, so the layout below was worked out from the variables, their
// units attributes and the totals they must add up to):
//
//   binned_GSHHS_h.nc   the shores of the sea, lakes, islands in lakes and
//                       ponds in those islands
//   binned_border_h.nc  borders: 1 between countries, 2 within a country
//                       (states, provinces), 3 at sea
//   binned_river_h.nc   rivers: 0 river-lakes (both banks), 1 to 4 permanent
//                       rivers from the major to the minor, 5 to 7
//                       intermittent ones, 8 to 10 canals
//
// The earth is cut into bins of Bin_size_in_minutes (120: 2 degrees), 180
// in a row of longitude and 90 rows, bin b in row b / 180 counted from the
// north pole and column b % 180 counted east from Greenwich.  Each bin
// holds N_segments_in_a_bin segments from Id_of_first_segment_in_a_bin on;
// each segment its points from Id_of_first_point_in_a_segment on, every
// point two 16-bit numbers read unsigned, 0..65535 across the bin from its
// south-west corner.  A segment's number of points and its level are packed
// into Embedded_npts_levels_exit_entry_for_a_segment in the shore file
// (points << 9 | level << 6 | exit side << 3 | entry side; the points add
// up to N_points_in_file exactly) and are two variables of their own in the
// other files (N_points_for_a_segment, Hierarchial_level_of_a_segment).
// Shore level 6 is Antarctica's grounding line, an alternative to its ice
// front (level 1): a map of coasts leaves it out.
//
// Segments end where a line leaves its bin, so the pieces of one line meet
// at the bins' edges; the map builder joins them again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/geometry.h"

namespace mapgen {

enum class GshhgKind { Shore, Border, River };

// One file's arrays, as read.
struct GshhgArrays {
    int BinMinutes = 120, BinsPerRow = 180, Rows = 90;
    std::vector<int32_t> FirstSegment;   // per bin
    std::vector<int16_t> Segments;       // per bin
    std::vector<int32_t> FirstPoint;     // per segment
    std::vector<int32_t> PointCount;     // per segment
    std::vector<int16_t> Level;          // per segment
    std::vector<uint16_t> DLon, DLat;    // per point
};

struct GshhgLine {
    int Level = 0;
    Polyline Points;   // longitudes positive west, in the box's own turn
};

// The segments of the bins that touch the box (longitudes positive west;
// the box may reach beyond +-180).  Throws MapgenError for arrays whose
// indices point outside them.
std::vector<GshhgLine> GshhgLinesIn(const GshhgArrays& a, const GeoBox& box);

// Reads one file; throws MapgenError when it cannot be read or lacks a
// variable.
GshhgArrays ReadGshhgFile(const std::string& path, GshhgKind kind);

// The three files of one resolution in a directory.
class GshhgData {
public:
    explicit GshhgData(std::string dir);
    // $KVOR_GSHHG, else /usr/share/gmt-gshhg.
    static std::string DefaultDir();
    bool Present() const;
    const std::string& Dir() const { return dir_; }
    const GshhgArrays& Arrays(GshhgKind kind);

private:
    std::string dir_;
    GshhgArrays shore_, border_, river_;
    bool read_[3] = {false, false, false};
    std::string Path(GshhgKind kind) const;
};

}  // namespace mapgen
