// A new station directory, and where the shipped maps it copies are.
#pragma once

#include <ctime>
#include <string>

// The places the shipped maps may be.
struct MapsPlaces {
    std::string fromEnvironment;   // KVOR_MAPS_DIR; "" when it is not set
    std::string program;           // the running program's own path
    std::string besideProgram;     // the maps relative to the program's directory once installed
    std::string buildDir;          // the build tree the program was built in
    std::string sourceMaps;        // the maps of the sources it was built from
    std::string dataDir;           // the maps in the data directory it was configured to install into
};
// Where the shipped maps are: KVOR_MAPS_DIR when it is set; else the maps
// installed beside the program (share/kvor/maps next to its bin/, wherever
// the installed tree was moved) when they hold a map list; else the maps of
// the sources when the program runs from the build tree it was built in;
// else the configured data directory.
std::string ShippedMapsDir(const MapsPlaces& places);

// A new station directory dir holding a copy of every file of mapsDir
// (the shipped maps: MAPLIST.map and the map files it names) and nothing
// else.  Returns an error text, empty when the directory is made.
std::string MakeStationDir(const std::string& dir, const std::string& mapsDir);

// A new station's position as given on the command line: "LAT,LON" in
// decimal degrees, north and east positive.  Gives the latitude and the
// longitude positive west, as the station counts it, or an error text.
std::string ParseStationPosition(const std::string& text, double& lat, double& lonWest);
// The machine's offset from UTC at that time, in hours (local = UTC +
// offset), with its summer time; a fraction for half- and quarter-hour zones.
double UtcOffsetHours(std::time_t when);
// A map list centred at the position, with the range and time offset given,
// holding the map entries of the shipped list (its lines 5 on).
std::string NewStationMapList(const std::string& shipped, double lat, double lonWest, double range, double offset);
// The own station's record at the position, as line 1 of the configuration.
std::string OwnRecordAt(double lat, double lonWest, const std::string& timeGroup);
// Makes the station directory's map list centred at the position and its
// configuration (configFile) the own record there alone.  Returns an error
// text, empty when both are written.
std::string WriteStationPosition(const std::string& dir, const std::string& configFile, double lat, double lonWest,
                                 double range, double offset, std::time_t now);
