// The map cursor: a small yellow circle moved with the cursor keys, with a
// read-out of its position at the top left.  It is the centre of the next
// zoom, the place where stations are added or moved to, and the place where
// Enter looks for a station to hook.  Stations can also be stepped through
// one by one with + and -, which hooks each in turn and offers to re-centre
// the map on one that lies off the screen.
//
// The mouse, where there is one, does what keys do: a click moves the
// cursor (with the same read-out rule as the cursor keys), a double click
// hooks as Enter does, the wheel zooms as PgUp and PgDn do.
#include <algorithm>
#include <cmath>

#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "map/cursor.h"
#include "map/geometry.h"
#include "map/hook.h"
#include "map/postext.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"

namespace {

// Seconds since the last command key, across midnight too.
float SinceLastKey() {
    float since = Timer() - S.LastKeyTime;
    if (since < 0) since += 86400;
    return since;
}

// Unhooking without its own mark on row 22.
void UnhookRest() {
    Box(0, 21 * S.RowHeight, 128, 22 * S.RowHeight, 10);
    S.Hooked = false;
    Circle(S.HookCircleX, S.HookCircleY, 20, 0);
    Locate(25, 1);
    Print(Spaces(80));
}

}  // namespace

void MoveCursor(float dLat, float dLon) {
    S.CursorLat = S.CursorLat + dLat;
    S.CursorLon = S.CursorLon + dLon;
    DrawCursor();
}

void DrawCursor() {
    // On the list screens the cursor keys move the list marker instead.
    if (S.CurrentScreen == Screens::Latest || S.CurrentScreen == Screens::Posits) DrawListMarker();
    else ShowCursor();
}

void DrawListMarker() {
    Circle(S.MarkerLastX, S.MarkerLastY, 4, 0);
    S.MarkerLastX = S.MarkerX;
    S.MarkerLastY = S.MarkerY;
    Circle(S.MarkerX, S.MarkerY, 4, 14);
}

void ShowCursor() {
    // Erasing in colour 0 takes whatever lay under the old circle with it.
    Circle(S.CursorX, S.CursorY, 4, 0);
    ProjectToScreen(S.CursorLat, S.CursorLon, S.CursorX, S.CursorY);
    Circle(S.CursorX, S.CursorY, 4, 14);
    // The read-out shows the cut minutes; the position text a station or
    // object is placed at writes every digit, a blank there being a
    // report's ambiguity.
    std::string lat, lon, latDigits, lonDigits;
    FormatPosition(S.CursorLat, S.CursorLon, lat, lon);
    FormatPositionDigits(S.CursorLat, S.CursorLon, latDigits, lonDigits);
    S.CursorPosText = "/" + latDigits + "/" + lonDigits;
    // While keys come quickly only the circle moves; the read-out follows
    // once they stop.
    if (SinceLastKey() > 0.1f && S.ShowAll) {
        Locate(1, 2);
        PrintLn("Rng" + Right("  " + NumStr(S.Range), 4) + " Miles  ");
        Locate(2, 2);
        Print("Lat  " + Left(lat, 2) + " " + Right(lat, 6));
        Locate(3, 2);
        Print("Lon " + Left(lon, 3) + " " + Right(lon, 6));
        Box(0, 0, 126, 3 * S.RowHeight, 12);
        S.ReadoutPending = false;
    } else {
        S.ReadoutPending = true;
    }
}

namespace {

// The PositList entry Enter finds at the cursor: the first one in index
// order within the reach of Range x 0.0008 degrees, or with nearest the one
// of those nearest the cursor on the screen; -1 when there is none.
int StationAtCursor(bool nearest) {
    const float t = S.Range * 0.0008f;
    float cx, cy;
    ProjectToScreen(S.CursorLat, S.CursorLon, cx, cy);
    int found = -1;
    float best = 0;
    for (int i = 0; i <= S.PositCount; i++) {
        DecodePosit(i);
        const float lat = S.DecodedPosit.Lat, lon = S.DecodedPosit.Lon;
        if (!(std::fabs(lat - S.CursorLat) < t && std::fabs(lon - S.CursorLon) < t)) continue;
        if (!nearest) return i;
        float x, y;
        ProjectToScreen(lat, lon, x, y);
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (found < 0 || d < best) {
            found = i;
            best = d;
        }
    }
    return found;
}

void HookFound(int found) {
    S.CurPosit = found;
    if (S.CurPosit >= 0) {
        // The hook display moves the cursor onto the station, rings it and
        // shows its details.
        HookStation();
        return;
    }
    S.CurPosit = 0;
    Locate(22, 1);
    Print("Nothing found...");
    UnhookRest();
}

}  // namespace

void HookAtCursor() { HookFound(StationAtCursor(false)); }

void HookNearestAtCursor() { HookFound(StationAtCursor(true)); }

void CursorToPixel(int x, int y) {
    ScreenToPosition(float(x), float(y), S.CursorLat, S.CursorLon);
    DrawCursor();
}

void MapMouse(const MouseEvent& e) {
    switch (e.kind) {
        case MouseKind::Click:
            if (e.button == 1) CursorToPixel(e.x, e.y);
            break;
        case MouseKind::DoubleClick:
            // The first click of it has moved the cursor there already.
            if (e.button == 1) {
                CursorToPixel(e.x, e.y);
                HookNearestAtCursor();
            }
            break;
        case MouseKind::Wheel:
            // A step away from the user zooms in (PgDn), toward out (PgUp);
            // steps that come together make one redraw.
            ZoomAtCursor(std::ldexp(1.0f, -std::clamp(e.steps, -16, 16)));
            break;
    }
}

void Unhook() {
    Locate(22, 1);
    Print("Cursr@");
    S.AlarmOn = false;
    UnhookRest();
}

void StepStation(int d) {
    S.StepIndex += d;
    if (S.StepIndex > S.PositCount) S.StepIndex = 0;
    if (S.StepIndex < 0) S.StepIndex = S.PositCount;
    S.CurPosit = S.StepIndex;
    DecodePosit(S.CurPosit);
    const float lat = S.DecodedPosit.Lat, lon = S.DecodedPosit.Lon;
    const std::string call = S.PositList[S.CurPosit].Field(1, 9);
    if (lat == 0 || lon == 0) {
        Locate(25, 1);
        Print(Spaces(80));
        Locate(25, 1);
        Print(" Next station, " + call + "has invalid position report.");
        return;
    }
    HookStation();
    if (!IsOnScreen(lat, lon)) {
        Locate(25, 1);
        Print("*****|  THIS STATION " + call + "IS OFF SCREEN.  REDRAW MAP (CR=N or Y)?  |*****");
        Box(0, 24 * S.RowHeight, 639, 25 * S.RowHeight - 1, 11);
        // No answer within a few seconds counts as No.
        if (UCase(WaitForKey(5)) == "Y") {
            S.CentreLon = lon;
            S.CentreLat = lat;
            S.Range = S.Range * 2;
            ShowMap();
        }
        Locate(25, 1);
        Print(Spaces(79));
    }
}

void ShowOwnPosHint() {
    Locate(3, 51);
    Print("Move cursor to your  QTH with");
    Locate(4, 51);
    Print("(shift)arrows, NumLok off and");
    Locate(5, 51);
    Print("(ctrl) PgDn.  Then press INS.");
    Box(396, 2 * S.RowHeight, 639, 5 * S.RowHeight, 10);
    Locate(20, 67);
    Print("ALT-M to show");
    Locate(21, 67);
    Print("map  boarders");
    Box(524, 19 * S.RowHeight, 639, 21 * S.RowHeight, 15);
    Locate(25, 1);
    Print("*****  Hit H for Help...                    ");
    Box(0, 24 * S.RowHeight, 200, 25 * S.RowHeight - 1, 14);
}
