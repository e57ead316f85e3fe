// A new station directory, and where the shipped maps it copies are.
#pragma once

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
