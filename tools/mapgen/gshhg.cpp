/*
 * Turns binned netCDF files of shores, borders and rivers into lines of latitude and west-positive
 * longitude. GshhgData locates the three files and reads one through ReadGshhgFile when its kind
 * is first asked for; that function brings two ways of storing point counts and levels into one
 * GshhgArrays. GshhgLinesIn then works on the arrays alone, going from bin to segment to point and
 * checking the index ranges before it follows them.
 */
#include "tools/mapgen/gshhg.h"

#include <netcdf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/mapgen/linefile.h"

namespace mapgen {

// Bins are taken whole: segments are not cut at the box, so a line may reach up to a bin beyond
// it.
std::vector<GshhgLine> GshhgLinesIn(const GshhgArrays& a, const GeoBox& box) {
    std::vector<GshhgLine> out;
    if (a.BinsPerRow <= 0 || a.Rows <= 0 || a.BinMinutes <= 0) throw MapgenError("GSHHG: bad bin layout");
    const double size = a.BinMinutes / 60.0;
    const size_t bins = size_t(a.BinsPerRow) * size_t(a.Rows);
    if (a.FirstSegment.size() < bins || a.Segments.size() < bins) throw MapgenError("GSHHG: fewer bins than the layout");
    if (a.FirstPoint.size() != a.PointCount.size() || a.Level.size() != a.PointCount.size() ||
        a.DLon.size() != a.DLat.size())
        throw MapgenError("GSHHG: arrays of different lengths");
    // Columns in the box's own turn of the earth: east longitudes.
    const double eastMin = -box.LonMax, eastMax = -box.LonMin;
    // Columns may be negative here. With 2-degree bins a box from 70 to 80 west gives columns -40
    // to -35; the loop reads column -40 from stored column 140 but keeps its west edge at -80, in
    // the box's turn.
    long c0 = long(std::floor(eastMin / size)), c1 = long(std::floor(eastMax / size));
    // At most one full turn, so that no bin comes out twice.
    if (c1 - c0 + 1 > a.BinsPerRow) c1 = c0 + a.BinsPerRow - 1;
    // Row 0 is the northernmost: 48.5 north falls in row floor(41.5 / 2) = 20, which spans 48 to
    // 50. At the south pole 180 / 2 = 90 is one past the last row, hence the clamp.
    int r0 = std::clamp(int(std::floor((90 - box.LatMax) / size)), 0, a.Rows - 1);
    int r1 = std::clamp(int(std::floor((90 - box.LatMin) / size)), 0, a.Rows - 1);
    for (int r = r0; r <= r1; r++) {
        const double south = 90 - size * (r + 1);
        for (long c = c0; c <= c1; c++) {
            long col = ((c % a.BinsPerRow) + a.BinsPerRow) % a.BinsPerRow;
            size_t bin = size_t(r) * size_t(a.BinsPerRow) + size_t(col);
            const double west = size * double(c);
            int32_t first = a.FirstSegment[bin];
            int n = a.Segments[bin];
            if (n <= 0) continue;
            if (first < 0 || size_t(first) + size_t(n) > a.FirstPoint.size())
                throw MapgenError("GSHHG: a bin's segments lie outside the file");
            for (int s = first; s < first + n; s++) {
                int32_t p0 = a.FirstPoint[size_t(s)], np = a.PointCount[size_t(s)];
                // Negative values go first, since size_t would make them huge; the sum in size_t
                // cannot overflow as two large int32 values could.
                if (p0 < 0 || np < 0 || size_t(p0) + size_t(np) > a.DLon.size())
                    throw MapgenError("GSHHG: a segment's points lie outside the file");
                if (np < 2) continue;
                GshhgLine line;
                line.Level = a.Level[size_t(s)];
                line.Points.reserve(size_t(np) + 1);
                for (int32_t p = p0; p < p0 + np; p++) {
                    // Dividing by 65535 puts the largest offset exactly on the bin's far edge,
                    // where the next bin's offset 0 lies, so pieces of one line can meet.
                    double lon = west + a.DLon[size_t(p)] * size / 65535;
                    double lat = south + a.DLat[size_t(p)] * size / 65535;
                    line.Points.push_back(GeoPoint{lat, -lon});
                }
                out.push_back(std::move(line));
            }
        }
    }
    return out;
}

namespace {

// Owns one open netCDF id and closes it on every way out, exceptions included. A copy would close
// the same id twice, so copying is off.
struct NcFile {
    int id = -1;
    std::string path;
    explicit NcFile(const std::string& p) : path(p) {
        int err = nc_open(p.c_str(), NC_NOWRITE, &id);
        if (err != NC_NOERR) throw MapgenError("cannot read " + p + ": " + nc_strerror(err));
    }
    ~NcFile() {
        if (id >= 0) nc_close(id);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;

    int Var(const char* name, size_t& length) const {
        int var, ndims, dims[NC_MAX_VAR_DIMS];
        if (nc_inq_varid(id, name, &var) != NC_NOERR) throw MapgenError(path + " has no variable " + name);
        if (nc_inq_varndims(id, var, &ndims) != NC_NOERR || ndims != 1)
            throw MapgenError(path + ": " + name + " is not a list");
        nc_inq_vardimid(id, var, dims);
        nc_inq_dimlen(id, dims[0], &length);
        return var;
    }
    int Scalar(const char* name) const {
        size_t n;
        int var = Var(name, n), v = 0;
        if (n != 1 || nc_get_var_int(id, var, &v) != NC_NOERR) throw MapgenError(path + ": cannot read " + name);
        return v;
    }
    // T must be a 2- or 4-byte integer, as its size alone picks the netCDF call. Both calls read
    // signed numbers; unsigned ones are recovered by the caller.
    template <typename T>
    std::vector<T> List(const char* name) const {
        size_t n;
        int var = Var(name, n);
        std::vector<T> v(n);
        int err = NC_NOERR;
        if (n == 0) return v;
        if constexpr (sizeof(T) == 4) err = nc_get_var_int(id, var, reinterpret_cast<int*>(v.data()));
        else err = nc_get_var_short(id, var, reinterpret_cast<short*>(v.data()));
        if (err != NC_NOERR) throw MapgenError(path + ": cannot read " + name + ": " + nc_strerror(err));
        return v;
    }
};

}  // namespace

GshhgArrays ReadGshhgFile(const std::string& path, GshhgKind kind) {
    NcFile f(path);
    GshhgArrays a;
    a.BinMinutes = f.Scalar("Bin_size_in_minutes");
    a.BinsPerRow = f.Scalar("N_bins_in_360_longitude_range");
    a.Rows = f.Scalar("N_bins_in_180_degree_latitude_range");
    a.FirstSegment = f.List<int32_t>("Id_of_first_segment_in_a_bin");
    a.Segments = f.List<int16_t>("N_segments_in_a_bin");
    a.FirstPoint = f.List<int32_t>("Id_of_first_point_in_a_segment");
    if (kind == GshhgKind::Shore) {
        std::vector<int32_t> packed = f.List<int32_t>("Embedded_npts_levels_exit_entry_for_a_segment");
        a.PointCount.resize(packed.size());
        a.Level.resize(packed.size());
        for (size_t i = 0; i < packed.size(); i++) {
            // Shifting as unsigned keeps a set top bit from making the count negative. 100 points
            // at level 2 are packed as 51200 + 128 = 51328 (sides 0): >> 9 gives 100, >> 6 gives
            // 802, and & 7 leaves 2.
            a.PointCount[i] = int32_t(uint32_t(packed[i]) >> 9);
            a.Level[i] = int16_t((packed[i] >> 6) & 7);
        }
    } else {
        std::vector<int16_t> n = f.List<int16_t>("N_points_for_a_segment");
        // Widening keeps the sign, so a count of 40000 is -25536 until the loop below restores it.
        a.PointCount.assign(n.begin(), n.end());
        // The unsigned count of a segment of more than 32767 points.
        for (int32_t& c : a.PointCount) c = int32_t(uint16_t(c));
        a.Level = f.List<int16_t>("Hierarchial_level_of_a_segment");
    }
    std::vector<int16_t> lon = f.List<int16_t>("Relative_longitude_from_SW_corner_of_bin");
    std::vector<int16_t> lat = f.List<int16_t>("Relative_latitude_from_SW_corner_of_bin");
    // Conversion to uint16_t is modulo 65536: a stored -1 becomes 65535, the bin's far edge.
    a.DLon.assign(lon.begin(), lon.end());
    a.DLat.assign(lat.begin(), lat.end());
    if (a.DLon.size() != a.DLat.size()) throw MapgenError(path + ": the point lists differ in length");
    if (a.PointCount.size() != a.FirstPoint.size() || a.Level.size() != a.FirstPoint.size())
        throw MapgenError(path + ": the segment lists differ in length");
    return a;
}

GshhgData::GshhgData(std::string dir) : dir_(std::move(dir)) {}

std::string GshhgData::DefaultDir() {
    const char* env = std::getenv("KVOR_GSHHG");
    return env && *env ? env : "/usr/share/gmt-gshhg";
}

std::string GshhgData::Path(GshhgKind kind) const {
    const char* name = kind == GshhgKind::Shore ? "binned_GSHHS_h.nc"
                       : kind == GshhgKind::Border ? "binned_border_h.nc" : "binned_river_h.nc";
    return dir_ + "/" + name;
}

// Tests only that the three files exist; reading them can still throw.
bool GshhgData::Present() const {
    struct stat st;
    for (GshhgKind k : {GshhgKind::Shore, GshhgKind::Border, GshhgKind::River})
        if (stat(Path(k).c_str(), &st) != 0) return false;
    return true;
}

// The flag is set only after a successful read, so a call that threw is tried afresh next time.
// The reference stays good as long as this object lives.
const GshhgArrays& GshhgData::Arrays(GshhgKind kind) {
    int i = int(kind);
    GshhgArrays& a = kind == GshhgKind::Shore ? shore_ : kind == GshhgKind::Border ? border_ : river_;
    if (!read_[i]) {
        a = ReadGshhgFile(Path(kind), kind);
        read_[i] = true;
    }
    return a;
}

}  // namespace mapgen
