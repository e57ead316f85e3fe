// Position text and grid squares.
#pragma once

#include <string>

// Degrees (latitude north, longitude west positive) as the latitude and
// longitude texts of a position, the minutes cut to hundredths: 30.25
// gives "30.25", 30.5 gives "30.5 " and 30 "30   ", as the cursor's
// read-out shows them.
void FormatPosition(float lat, float lon, std::string& latText, std::string& lonText);
// The same with every minute digit written (30.5 gives "30.50", 30
// "30.00"): the position text of a record the station makes, since a blank
// among the minutes of a report says the position is ambiguous.
void FormatPositionDigits(float lat, float lon, std::string& latText, std::string& lonText);
void GridToPosition(const std::string& line, int c, const std::string& sender9,
                    std::string& position, std::string& label, float& smallestRange);
void ShowGridSquares();
