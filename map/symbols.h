// Station symbols, course lines, calls and labels on the map.
#pragma once

#include <string>

// The symbol characters of the menu letters "@" and "A" to "Z", in order;
// "*" and the grave accent are symbols too, chosen by typing them.
inline constexpr char SymbolTable[] = "@'[o#!:&)},+.]x/;-=~\\(>_%Yz";

void DecodePosit(int index);
void DecodePositRecord(const std::string& record, bool marked);
void PlotStation(int index);
// A record that is not in PositList (a replayed track point), plotted as
// PlotStation plots an entry.
void PlotStationRecord(const std::string& record);
void PlotAllStations();
void DrawSymbol(char symbol, float x, float y, int colour);
void DrawCourseLine(float distance, int colour);
float ReportAge(const std::string& stamp);
void AskSymbol(std::string& result);
void DrawBearingLines();
// The D command: every station drawn once more at its reported position.
void PlotReportedPositions();
