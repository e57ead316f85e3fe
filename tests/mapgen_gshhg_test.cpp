// GSHHG's binned files: the bins and their points, a small file written in
// the same layout, and the installed data where this machine has it.
#include <gtest/gtest.h>

#include <netcdf.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "tools/mapgen/gshhg.h"
#include "tools/mapgen/mapbuild.h"

using namespace mapgen;

namespace {

// A layout of 4 rows of 8 bins, 45 degrees each (bin b: row b / 8 from the
// north pole, column b % 8 east from Greenwich), with one segment in bin 11
// (row 1: 45 N to 0; column 3: 135 E to 180) and two in bin 7 (row 0, the
// column just east of the date line's west side: 315 E to 360).
GshhgArrays SmallArrays() {
    GshhgArrays a;
    a.BinMinutes = 45 * 60;
    a.BinsPerRow = 8;
    a.Rows = 4;
    a.FirstSegment.assign(32, 0);
    a.Segments.assign(32, 0);
    a.FirstSegment[11] = 0;
    a.Segments[11] = 1;
    a.FirstSegment[7] = 1;
    a.Segments[7] = 2;
    a.FirstPoint = {0, 3, 5};
    a.PointCount = {3, 2, 2};
    a.Level = {1, 2, 6};
    // Bin 11: the south-west corner, the middle, and the north-east corner
    // (65535 is the far edge: read unsigned, not as -1).
    a.DLon = {0, 32768, 65535, 0, 65535, 100, 200};
    a.DLat = {0, 32768, 65535, 0, 65535, 100, 200};
    return a;
}

void ExpectPoint(const GeoPoint& p, double lat, double lon) {
    EXPECT_NEAR(p.Lat, lat, 1e-3);
    EXPECT_NEAR(p.Lon, lon, 1e-3);
}

}  // namespace

TEST(MapgenGshhg, BinsAreCountedFromTheNorthPoleAndGreenwich) {
    GshhgArrays a = SmallArrays();
    // A box around bin 11 only: 10..40 N, 140..170 E (longitudes west positive).
    std::vector<GshhgLine> lines = GshhgLinesIn(a, GeoBox{10, 40, -170, -140});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Level, 1);
    ASSERT_EQ(lines[0].Points.size(), 3u);
    ExpectPoint(lines[0].Points[0], 0, -135);
    ExpectPoint(lines[0].Points[1], 22.5003, -157.5003);
    ExpectPoint(lines[0].Points[2], 45, -180);
    // A box that touches no bin with segments gives nothing.
    EXPECT_TRUE(GshhgLinesIn(a, GeoBox{-40, -10, -40, -10}).empty());
}

TEST(MapgenGshhg, PointsComeInTheBoxsOwnTurnOfTheEarth) {
    GshhgArrays a = SmallArrays();
    // Bin 7 lies 315..360 E, that is 45..0 W.  A box across Greenwich from
    // 10 E to 10 W reaches it west of Greenwich: longitudes 0..45 positive
    // west.
    std::vector<GshhgLine> west = GshhgLinesIn(a, GeoBox{50, 80, -10, 10});
    ASSERT_EQ(west.size(), 2u);
    ExpectPoint(west[0].Points[0], 45, 45);
    ExpectPoint(west[0].Points[1], 90, 0);
    EXPECT_EQ(west[1].Level, 6);
    // A box given with longitudes beyond -180 (east of the date line, as
    // the map planner writes an area across it) gets the same bin at -315.
    std::vector<GshhgLine> east = GshhgLinesIn(a, GeoBox{50, 80, -330, -320});
    ASSERT_EQ(east.size(), 2u);
    ExpectPoint(east[0].Points[0], 45, -315);
    // A box all the way round reads every bin once.
    EXPECT_EQ(GshhgLinesIn(a, GeoBox{-90, 90, -400, 400}).size(), 3u);
}

TEST(MapgenGshhg, IndicesOutsideTheArraysAreRefused) {
    struct Case { const char* name; void (*spoil)(GshhgArrays&); };
    const Case cases[] = {
        {"first segment beyond the list", [](GshhgArrays& a) { a.FirstSegment[11] = 5; }},
        {"first point beyond the points", [](GshhgArrays& a) { a.FirstPoint[0] = 6; }},
        {"negative count", [](GshhgArrays& a) { a.PointCount[0] = -1; }},
        {"fewer bins than rows x columns", [](GshhgArrays& a) { a.Segments.resize(20); }},
        {"lists of different lengths", [](GshhgArrays& a) { a.Level.pop_back(); }},
        {"no bins", [](GshhgArrays& a) { a.BinsPerRow = 0; }},
    };
    for (const Case& c : cases) {
        GshhgArrays a = SmallArrays();
        c.spoil(a);
        EXPECT_THROW(GshhgLinesIn(a, GeoBox{-90, 90, -400, 400}), MapgenError) << c.name;
    }
}

namespace {

// Writes the arrays as a netCDF file of the installed files' layout: the
// shore form packs count and level into one number, the others keep them
// in two variables.
void WriteNetcdf(const std::string& path, const GshhgArrays& a, GshhgKind kind, bool dropLevels = false) {
    int id, scalar, bins, segs, pts;
    ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
    nc_def_dim(id, "Dimension_of_scalar", 1, &scalar);
    nc_def_dim(id, "Dimension_of_bin_arrays", a.FirstSegment.size(), &bins);
    nc_def_dim(id, "Dimension_of_segment_arrays", a.FirstPoint.size(), &segs);
    nc_def_dim(id, "Dimension_of_point_arrays", a.DLon.size(), &pts);
    auto def = [&](const char* name, nc_type t, int dim) {
        int v;
        EXPECT_EQ(nc_def_var(id, name, t, 1, &dim, &v), NC_NOERR) << name;
        return v;
    };
    int vs = def("Bin_size_in_minutes", NC_INT, scalar), vr = def("N_bins_in_360_longitude_range", NC_INT, scalar),
        vc = def("N_bins_in_180_degree_latitude_range", NC_INT, scalar);
    int vfs = def("Id_of_first_segment_in_a_bin", NC_INT, bins), vns = def("N_segments_in_a_bin", NC_SHORT, bins);
    int vfp = def("Id_of_first_point_in_a_segment", NC_INT, segs);
    int vpack = -1, vnp = -1, vlev = -1;
    if (kind == GshhgKind::Shore) {
        vpack = def("Embedded_npts_levels_exit_entry_for_a_segment", NC_INT, segs);
    } else {
        vnp = def("N_points_for_a_segment", NC_SHORT, segs);
        if (!dropLevels) vlev = def("Hierarchial_level_of_a_segment", NC_SHORT, segs);
    }
    int vx = def("Relative_longitude_from_SW_corner_of_bin", NC_SHORT, pts);
    int vy = def("Relative_latitude_from_SW_corner_of_bin", NC_SHORT, pts);
    nc_enddef(id);
    nc_put_var_int(id, vs, &a.BinMinutes);
    nc_put_var_int(id, vr, &a.BinsPerRow);
    nc_put_var_int(id, vc, &a.Rows);
    nc_put_var_int(id, vfs, a.FirstSegment.data());
    nc_put_var_short(id, vns, a.Segments.data());
    nc_put_var_int(id, vfp, a.FirstPoint.data());
    if (kind == GshhgKind::Shore) {
        std::vector<int> packed;
        // Entry and exit sides (here 3 and 5) share the number and must not
        // leak into the count or the level.
        for (size_t i = 0; i < a.PointCount.size(); i++) packed.push_back(a.PointCount[i] << 9 | a.Level[i] << 6 | 5 << 3 | 3);
        nc_put_var_int(id, vpack, packed.data());
    } else {
        std::vector<short> n(a.PointCount.begin(), a.PointCount.end());
        nc_put_var_short(id, vnp, n.data());
        if (vlev >= 0) nc_put_var_short(id, vlev, a.Level.data());
    }
    std::vector<short> x(a.DLon.begin(), a.DLon.end()), y(a.DLat.begin(), a.DLat.end());
    nc_put_var_short(id, vx, x.data());
    nc_put_var_short(id, vy, y.data());
    ASSERT_EQ(nc_close(id), NC_NOERR);
}

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("kvor-gshhg-" + std::to_string(::getpid()) + "-" + name)).string();
}

}  // namespace

TEST(MapgenGshhg, FilesOfBothFormsReadBackAsWritten) {
    GshhgArrays a = SmallArrays();
    for (GshhgKind kind : {GshhgKind::Shore, GshhgKind::River}) {
        std::string path = TempPath(kind == GshhgKind::Shore ? "shore.nc" : "river.nc");
        WriteNetcdf(path, a, kind);
        GshhgArrays b = ReadGshhgFile(path, kind);
        std::remove(path.c_str());
        EXPECT_EQ(b.BinMinutes, a.BinMinutes);
        EXPECT_EQ(b.BinsPerRow, 8);
        EXPECT_EQ(b.Rows, 4);
        EXPECT_EQ(b.FirstSegment, a.FirstSegment);
        EXPECT_EQ(b.Segments, a.Segments);
        EXPECT_EQ(b.FirstPoint, a.FirstPoint);
        EXPECT_EQ(b.PointCount, a.PointCount);
        EXPECT_EQ(b.Level, a.Level);
        EXPECT_EQ(b.DLon, a.DLon);   // 65535 comes back unsigned
        EXPECT_EQ(b.DLat, a.DLat);
    }
}

TEST(MapgenGshhg, AFileWithoutAVariableOrNoFileIsAnError) {
    std::string path = TempPath("nolevels.nc");
    WriteNetcdf(path, SmallArrays(), GshhgKind::Border, true);
    try {
        ReadGshhgFile(path, GshhgKind::Border);
        ADD_FAILURE() << "no error";
    } catch (const MapgenError& e) {
        EXPECT_NE(std::string(e.what()).find("Hierarchial_level_of_a_segment"), std::string::npos) << e.what();
    }
    std::remove(path.c_str());
    EXPECT_THROW(ReadGshhgFile(TempPath("absent.nc"), GshhgKind::Shore), MapgenError);
    GshhgData none(TempPath("nowhere"));
    EXPECT_FALSE(none.Present());
    Dataset data(Dataset::DefaultRoot());
    data.UseGshhg(TempPath("nowhere"));
    EXPECT_EQ(data.Gshhg(), nullptr);
}

TEST(MapgenGshhg, LinesTakeTheColoursAndLevelsOfTheirKind) {
    std::vector<GshhgLine> lines;
    for (int level = 0; level <= 10; level++) lines.push_back(GshhgLine{level, {{0, 1}, {1, 1}}});
    auto colours = [](const std::vector<ColouredLine>& out, int colour) {
        for (const ColouredLine& l : out) EXPECT_EQ(l.Colour, colour);
    };
    for (GshhgLine& l : lines) l.Points[0].Lat = l.Level;   // tell the lines apart
    auto levelsOf = [](const std::vector<ColouredLine>& out) {
        std::vector<int> v;
        for (const ColouredLine& l : out) v.push_back(int(l.Points[0].Lat));
        return v;
    };
    // Shores: sea, lakes, islands in lakes, ponds, Antarctica's ice front;
    // not its grounding line.
    EXPECT_EQ(levelsOf(GshhgShores(lines)), (std::vector<int>{1, 2, 3, 4, 5}));
    colours(GshhgShores(lines), CoastColour);
    EXPECT_EQ(levelsOf(GshhgBorders(lines, false)), (std::vector<int>{1}));
    EXPECT_EQ(levelsOf(GshhgBorders(lines, true)), (std::vector<int>{2}));
    colours(GshhgBorders(lines, true), BorderColour);
    colours(GshhgBorders(lines, false), BorderColour);
    EXPECT_EQ(levelsOf(GshhgRivers(lines, RiverLevels(2))), (std::vector<int>{0, 1, 2, 3, 4, 8, 9}));
    colours(GshhgRivers(lines, RiverLevels(2)), RiverColour);
    // Fewer and bigger rivers as the maps get coarser.
    struct Case { double finest; std::vector<int> levels; };
    const Case cases[] = {{512, {0, 1, 2}}, {128, {0, 1, 2}}, {64, {0, 1, 2, 3}}, {16, {0, 1, 2, 3}},
                          {8, {0, 1, 2, 3, 4, 8, 9}}, {2, {0, 1, 2, 3, 4, 8, 9}}};
    for (const Case& c : cases) EXPECT_EQ(RiverLevels(c.finest), c.levels) << c.finest;
}

TEST(MapgenGshhg, LinesAnotherDatabaseDrawsAreDropped) {
    // The reference: a state line along 40 N from 100 to 102 W, with only
    // its two ends as points.
    std::vector<ColouredLine> drawn{{BorderColour, {{40, 100}, {40, 102}}}};
    struct Case { const char* name; Polyline line; bool kept; };
    const Case cases[] = {
        {"the same border, a little off and cut at a bin edge", {{40.02, 100.5}, {40.03, 101}, {40.01, 102}}, false},
        {"a border that only starts at it", {{40, 101}, {41, 101}}, true},
        {"a border far away", {{45, 100}, {45, 102}}, true},
        {"a border crossing it", {{39, 101}, {41, 101.2}}, true},
    };
    for (const Case& c : cases) {
        std::vector<ColouredLine> lines{{BorderColour, c.line}};
        DropLinesDrawnBy(lines, drawn, 0.1);
        EXPECT_EQ(lines.size(), c.kept ? 1u : 0u) << c.name;
    }
    // Nothing to compare with: everything stays.
    std::vector<ColouredLine> lines{{BorderColour, {{40, 100}, {40, 102}}}};
    DropLinesDrawnBy(lines, {}, 0.1);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(MapgenGshhg, TheInstalledFilesAddUp) {
    GshhgData g(GshhgData::DefaultDir());
    if (!g.Present()) GTEST_SKIP() << "gmt-gshhg-high is not installed";
    for (GshhgKind kind : {GshhgKind::Shore, GshhgKind::Border, GshhgKind::River}) {
        const GshhgArrays& a = g.Arrays(kind);
        EXPECT_EQ(a.BinMinutes, 120);
        EXPECT_EQ(a.FirstSegment.size(), size_t(a.BinsPerRow * a.Rows));
        // The segments' counts cover the points exactly, one after another.
        size_t total = 0;
        for (size_t s = 0; s < a.PointCount.size(); s++) {
            ASSERT_EQ(size_t(a.FirstPoint[s]), total) << s;
            total += size_t(a.PointCount[s]);
        }
        EXPECT_EQ(total, a.DLon.size());
    }
    // The shore of Annapolis, 38.98 N 76.46 W, within a few hundred metres.
    std::vector<GshhgLine> lines = GshhgLinesIn(g.Arrays(GshhgKind::Shore), GeoBox{38.9, 39.1, 76.4, 76.6});
    double best = 1e9;
    for (const GshhgLine& l : lines)
        for (const GeoPoint& p : l.Points) best = std::min(best, std::hypot(p.Lat - 38.975, (p.Lon - 76.457) * 0.78));
    EXPECT_LT(best, 0.005);
}
