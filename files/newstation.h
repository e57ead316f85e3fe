// A new station directory.
#pragma once

#include <ctime>
#include <string>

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
