// Making one map: which lines of which databases it takes, in which colour,
// cut to its area, simplified to its resolution and written in the
// station's map file format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapgen/geometry.h"
#include "tools/mapgen/gshhg.h"
#include "tools/mapgen/labels.h"
#include "tools/mapgen/linefile.h"

namespace mapgen {

// The station's colours for map lines.  11 (water) and 6 (borders) are the
// colours its feature toggles W and B switch; 8 and 1 are always drawn.
enum MapColour : int {
    CoastColour = 11,    // coastlines, lake shores
    BorderColour = 6,    // country and state borders
    CountyColour = 8,    // county lines: dark grey, under everything else
    RiverColour = 1,     // rivers: dark blue, so coasts stay the bright lines
};

// What a database's lines mean.
enum class Role {
    CoastAndBorders,   // world: side 0 coast, two countries a border
    Borders,           // world, for maps whose coast comes from worldHires
    Coast,             // worldHires: side 0 or a lake polygon on one side: coast
    Lakes,             // lakes: every line a shore
    States,            // state: two different states: a border
    Counties,          // county: two states a border, two counties of one state a county line
    Rivers,            // rivers: every line
};

struct ColouredLine {
    int Colour = 0;
    Polyline Points;
};

// The lines of one database that a map draws, with their colours.
// skipPolygons: polygons whose lines are left out (lakes that a finer
// database draws already).
std::vector<ColouredLine> ClassifyLines(const LineSet& set, const std::map<int, std::string>& names, Role role,
                                        const std::vector<int>& skipPolygons = {});

// The polygons of a coarse lake database that a finer world database draws
// already as water: those named as one of its lakes ("Lake Baikal" and
// "USSR:Lake Baikal") or covering much the same box.
std::vector<int> DuplicateLakes(const LineSet& lakes, const std::map<int, std::string>& lakeNames,
                                const LineSet& fine, const std::map<int, std::string>& fineNames);

// Whether a polygon name stands for a body of water ("Lake Victoria",
// "Great Lakes:Ontario", "Caspian Sea", "USSR:Ozero Balkhash").
bool IsWaterName(const std::string& name);

// What the user asks for.
struct MapRequest {
    std::string File;        // map file name, e.g. "CHESAPK.map"
    std::string Title;
    double Lat = 0, Lon = 0; // centre; longitude positive west
    double HalfSize = 0;     // minutes of arc: the map list's span
    double Finest = 8;       // the smallest range (miles) the map is made for
    double Scale = 0;        // map units per degree; 0: from Finest
    double Tolerance = 0;    // simplification, degrees; 0: from Finest
    double Speck = 2;        // islands and lakes less than this many tolerances across are left out
    size_t MaxLabels = 200;
    bool Labels = true, Rivers = true;
    int Counties = -1;       // -1: when Finest <= 32
};

// The derived numbers of a map.
struct MapPlan {
    MapRequest Request;
    GeoBox Clip;             // the area whose lines go into the file
    double RefLat = 0, RefLon = 0, Scale = 0, Tolerance = 0;
    bool Fine = false;       // the detailed databases rather than the world ones
    bool Counties = false;
};

// The area a map must cover: every screen for which the station can choose
// it, so half as much again as its half-size each way (the screen of a view
// near the edge of the map reaches beyond it), the longitudes widened by the
// cosine of the latitude halfway to the map's poleward edge.  An area that
// reaches all the way round gets 20 degrees more at each end, so that a view
// near its edge still shows the land beyond.
GeoBox ClipBoxFor(double lat, double lon, double halfSize);

// Scale, tolerance and reference point.  The reference is the south-east
// corner of the clip box: every coordinate is then negative, and the
// station's check that skips a map whose reference lies far left of or
// above the screen never drops this map while it is chosen.
MapPlan PlanMap(const MapRequest& request);

// Whether the plan's coordinates fit 16 bits.
bool FitsSixteenBits(const MapPlan& plan);

// A request whose area does not fit 16 bits at its scale, split into
// overlapping tiles that do, each with its own file and map list entry:
// tiles n x n, each 2/n of the half-size, centres 2/n apart, so every view
// of the area at a range below half-size/n fits one of them.  One request
// that fits comes back unchanged.  Throws when more than maxTiles would be
// needed.
std::vector<MapRequest> SplitRequest(const MapRequest& request, int maxTiles = 64);

struct MapRecord {
    int16_t X = 0, Y = 0;   // X 0: a pen-up record, Y the colour (or -1: the end)
};

struct MapFile {
    MapPlan Plan;
    std::string Sources;               // which databases drew which lines, for the maker's report
    std::vector<MapRecord> Records;    // the first is a pen-up, the last the end record
    std::vector<PlaceLabel> Labels;
    size_t Points() const;             // point records
};

// Turns lines into records: cut to the clip box, simplified, in map units
// (X never 0 for a point), joined where one line ends at the next one's
// start, grouped by colour in the order given.
MapFile BuildMapFile(const MapPlan& plan, const std::vector<ColouredLine>& lines,
                     const std::vector<PlaceLabel>& labels, const std::vector<int>& colourOrder);

// The text of the map file, and its line in the map list.
std::string FormatMapFile(const MapFile& map);
std::string MapListEntry(const MapRequest& request);

// Degrees or ranges written shortly: at most six decimals, no trailing zeros.
std::string Decimal(double x, int decimals = 6);

// GSHHG lines in the station's colours: shores (level 6, Antarctica's
// grounding line, left out), borders between countries and within them
// (borders at sea left out), and the rivers and canals of the given levels.
std::vector<ColouredLine> GshhgShores(const std::vector<GshhgLine>& lines);
std::vector<ColouredLine> GshhgBorders(const std::vector<GshhgLine>& lines, bool internal);
std::vector<ColouredLine> GshhgRivers(const std::vector<GshhgLine>& lines, const std::vector<int>& levels);
// The river levels a map draws: the major rivers (level 1 holds only the
// world's largest, level 2 the next, such as the Murray) on maps for large
// ranges, the minor ones and the canals from FINEST 8 down.  Intermittent rivers and
// irrigation canals are never drawn: they read as water that is not there.
std::vector<int> RiverLevels(double finest);

// Lines of `lines` that another database draws already: a line whose
// points, sampled every half cell along it, lie at least `share` in cells
// (of `cell` degrees) that the lines of `drawn` pass through is dropped.
void DropLinesDrawnBy(std::vector<ColouredLine>& lines, const std::vector<ColouredLine>& drawn, double cell,
                      double share = 0.8);

// The number of points of lines inside the box: how finely a database draws
// an area.
size_t PointsInside(const std::vector<ColouredLine>& lines, const GeoBox& box);

// The databases on disk: R's site library (maps/ and mapdata/ under it)
// and, where it is installed, GSHHG.
class Dataset {
public:
    explicit Dataset(std::string root);
    static std::string DefaultRoot();
    const std::string& Root() const { return root_; }
    // Whether the line databases and the city data sets are there.
    bool Present() const;
    // GSHHG from this directory, when its files are there; "" for none.
    void UseGshhg(const std::string& dir);
    GshhgData* Gshhg() { return gshhg_.get(); }
    const LineSet& Lines(const std::string& db);   // "maps/world", "mapdata/worldHires"
    const std::map<int, std::string>& Names(const std::string& db);
    const std::vector<City>& Cities();

private:
    std::string root_;
    std::map<std::string, LineSet> lines_;
    std::map<std::string, std::map<int, std::string>> names_;
    std::vector<City> cities_;
    bool citiesRead_ = false;
    std::unique_ptr<GshhgData> gshhg_;
    std::string DbPath(const std::string& db) const;
};

// The lines and labels a request draws, gathered from the databases.
//
// Coasts and lakes come from whichever of GSHHG and the detailed world data
// (worldHires) draws the map's area with more points, that is more finely;
// maps for large ranges (FINEST 128 and more) take GSHHG or, without it, the
// coarse world data.  Borders and rivers come from GSHHG where it is
// installed (its own are far finer than those of the R packages), the US
// states and counties from the R state and county data, GSHHG's borders
// within countries elsewhere.
MapFile MakeMap(Dataset& data, const MapRequest& request);

}  // namespace mapgen
