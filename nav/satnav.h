// The fleet's satellite-navigation receiver: latitude, longitude and
// speed-with-heading lines, each speed line completing a fix of the own
// station.
#pragma once

#include <string>

void SatnavFix(const std::string& line);
