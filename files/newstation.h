// A new station directory.
#pragma once

#include <string>

// A new station directory dir holding a copy of every file of mapsDir
// (the shipped maps: MAPLIST.map and the map files it names) and nothing
// else.  Returns an error text, empty when the directory is made.
std::string MakeStationDir(const std::string& dir, const std::string& mapsDir);
