// Position text and grid squares.
#pragma once

#include <string>

// Longitude is positive west; zero gives N or W.
void FormatPosition(float lat, float lon, std::string& latText, std::string& lonText);
// The locator starts at c + 2; without its closing "]", label stays empty and smallestRange 0.
void GridToPosition(const std::string& line, int c, const std::string& sender9,
                    std::string& position, std::string& label, float& smallestRange);
void ShowGridSquares();
