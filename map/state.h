// The map's state: the view and its scale, the screen geometry, the map list
// and the maps held in memory, the feature toggles, the cursor and the values
// decoded from the position record being drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/table.h"

struct MapView {
    float Lat = 0, Lon = 0, Range = 0;
};

struct MapListEntry {
    std::string MapName;
    float MapLat = 0, MapLon = 0, MapSpan = 0;
};

struct MapLabel {
    std::string LabelText;   // exactly 12 characters
    float LabelLat = 0, LabelLon = 0, LabelMaxRange = 0;
};

struct MapSlotData {
    std::string SlotName;
    float RefLat = 0, RefLon = 0, Scale = 0;
    int UseCount = 0;
    // Records 1..PointCount are PointX[1..], PointY[1..]; PointX = 0 marks a
    // pen-up record whose PointY is the colour of the lines that follow.
    std::vector<int16_t> PointX{0}, PointY{0};
    int PointCount = 0;
    std::vector<MapLabel> Labels{MapLabel{}};   // labels 1..LabelCount
    int LabelCount = 0;
};

struct DecodedPositValues {
    std::string Call, HeardTime, ReportStamp, CourseText, SpeedText, Comment;
    char Kind = ' ', Symbol = ' ';
    float Lat = 0, Lon = 0, Course = 0, Speed = 0;
    bool IsWide = false, Marked = false;
};

struct MapState {
    // The view (longitude positive west).
    float CentreLat = 0, CentreLon = 0, Range = 64;
    float CosCentreLat = 1;
    float PixPerDeg = 10000.0f / 64, LonFactor = 1.371429f, PixPerDegLat = 10000.0f / 64;
    MapView StartupView, DefaultView;

    // Screen geometry of the 640 x 350 screen.
    float YCentre = 200, YScale = 1;

    // Map list and loaded maps.
    Table<MapListEntry> MapList{71};   // entries 1..MapCount
    int MapCount = 0;
    int ChosenMap = 1, AltMap = 1;
    Table<MapSlotData> MapSlot{4};
    int CurrentSlot = 0, NextSlot = 0;
    float TimeOffset = 0;
    // The mark of a map file that could not be used for the present view
    // (its name and "-NotFound" or "-Bad#"), printed again on row 1 after
    // the redraw so that it stays on screen; empty when the map loaded.
    std::string MapFileMark;

    // Working values of one redraw: the slot drawn and the factors that take
    // a map record (X, Y) to the pixel (X * Sx + Ox, Y * Sy + Oy).
    int Slot = 0;
    float Sx = 0, Sy = 0, Ox = 0, Oy = 0;

    // Feature toggles and colours.
    bool ShowBorders = true, ShowCalls = true, ShowHeadings = true;
    bool ShowLabels = true, ShowRoads = true, ShowWater = true;
    bool Tinted = false;
    int ForegroundColour = 15, BackgroundColour = 0;

    // Symbols.
    DecodedPositValues DecodedPosit;
    bool NoDeadReckoning = false;
    // Where the last course line ended (degrees, longitude positive west).
    float CourseEndLat = 0, CourseEndLon = 0;
    // The heading stroke of the station plotted last (pixels), when it had
    // one: the track replay erases it before the next point.
    bool StrokeDrawn = false;
    float StrokeX1 = 0, StrokeY1 = 0, StrokeX2 = 0, StrokeY2 = 0;

    // Cursor and hooking.
    float CursorLat = 0, CursorLon = 0;
    float CursorX = 0, CursorY = 0;
    std::string CursorPosText = "/0000.00N/00000.00W";
    bool ReadoutPending = false;
    int StepIndex = 0;
    float HookCircleX = 0, HookCircleY = 0;
};
