// The redraw: every change of view ends in ShowMap, which chooses a map,
// brings it into memory, clears the screen and draws the map's polylines
// and place labels, the scale bar and the status items, then the cursor
// and every station.  The feature toggles decide which polylines are drawn:
// roads are colours 12 and 4, water 11 and borders 6; other colours are
// always drawn.
#include <cmath>

#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "map/cursor.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"

namespace {

bool ColourShown(int colour) {
    if ((colour == 12 || colour == 4) && !S.ShowRoads) return false;
    if (colour == 11 && !S.ShowWater) return false;
    if (colour == 6 && !S.ShowBorders) return false;
    return true;
}

// The polylines of a map.  A segment that lies wholly beyond one edge of
// the picture is passed over before it reaches the line drawing, which
// would cut it away to nothing: the pixels drawn are the same.
void DrawMapLines(const MapSlotData& m) {
    bool draw = false, havePrev = false;
    int colour = 0;
    float px = 0, py = 0;
    const float sx = S.Sx, sy = S.Sy, ox = S.Ox, oy = S.Oy;
    for (int j = 1; j <= m.PointCount; j++) {
        if (m.PointX[size_t(j)] == 0) {
            colour = m.PointY[size_t(j)];
            draw = ColourShown(colour);
            havePrev = false;
            continue;
        }
        float x = float(m.PointX[size_t(j)]) * sx + ox;
        float y = float(m.PointY[size_t(j)]) * sy + oy;
        if (draw && havePrev) {
            bool outside = (px < -3 && x < -3) || (px > ScreenW + 3 && x > ScreenW + 3) ||
                           (py < -3 && y < -3) || (py > ScreenH + 3 && y > ScreenH + 3);
            if (!outside) Line(px, py, x, y, colour);
        }
        px = x;
        py = y;
        havePrev = true;
    }
}

}  // namespace

void ShowMap() {
    ChooseMap();
    ShowMapNoChoice();
}

void ShowMapNoChoice() {
    // The map is on screen from here on, also when it is shown without a
    // new choice (the 7 command from a list screen).
    S.CurrentScreen = Screens::Map;
    FindOrLoadMap();
    ClampRange();
    RedrawMap();
    Locate(1, 24);
    if (S.TncMode != TncModes::Tnc) PrintLn("POSITS retrieved at " + S.DownloadLabel);
    S.CursorLon = S.CentreLon;
    S.CursorLat = S.CentreLat;
    ShowCursor();
    PlotAllStations();
    if (S.Hooked) HookAtCursor();
    if (S.OwnPosDefault) ShowOwnPosHint();
}

void RedrawMap() {
    // 1-2.
    Cls();
    S.Slot = S.CurrentSlot;
    const MapSlotData& m = S.MapSlot[S.Slot];
    ComputeScale();
    // An empty slot (no map was ever loaded into it) has no scale and
    // draws nothing.
    S.Sy = m.Scale != 0 ? S.PixPerDeg / m.Scale : 0;
    S.Sx = S.Sy * S.LonFactor;
    S.Ox = 320 - S.LonFactor * (S.PixPerDeg * (m.RefLon - S.CentreLon));
    S.Oy = S.YCentre - S.YScale * (S.PixPerDeg * (m.RefLat - S.CentreLat));
    if (S.ShowAll) {
        Locate(1, 1);
        PrintLn(" ReDrawing ");
        Print(" " + S.MapList[S.ChosenMap].MapName);
    }
    // The clear screen took the message windows with it.
    S.MsgWindowsDrawn = false;
    // 5-6.
    DrawPlaceLabels();
    RefreshTimeGroups();
    // A coarse map vanishes when the view is finer than its detail.
    if (m.Scale != 0 && 160 / m.Scale < S.Range && S.Ox > -32000 && S.Oy > -32000) DrawMapLines(m);
    S.MapSlot[S.Slot].UseCount++;
    // 9-11.
    DrawScaleBar();
    ShowFeaturesOff();
    TrackFill();
    // A map file that could not be used stays marked while its view is shown.
    if (!S.MapFileMark.empty()) {
        Locate(1, 59);
        PrintLn(S.MapFileMark);
    }
}

void DrawPlaceLabels() {
    if (!S.ShowLabels) {
        Locate(24, 1);
        Print("[CtysON off]");
    }
    const MapSlotData& m = S.MapSlot[S.Slot];
    for (int j = 1; j <= m.LabelCount; j++) {
        const MapLabel& l = m.Labels[size_t(j)];
        float x, y;
        ProjectToScreen(l.LabelLat, l.LabelLon, x, y);
        std::string t = RTrim(l.LabelText);
        float len = float(t.size());
        if (S.ShowLabels && S.Range <= l.LabelMaxRange && 14 * S.YScale < y && y < 350 * S.YScale &&
            8 * len + 8 < x && x < 632) {
            Locate(int(Nearest(y / (S.YScale * 14))), int(Nearest(x / 8 - len)));
            Print(t);
        }
    }
}

void ShowFeaturesOff() {
    std::string off;
    if (!S.ShowLabels) off += "L ";
    if (!S.ShowHeadings) off += "H ";
    if (!S.ShowBorders) off += "B ";
    if (!S.ShowRoads) off += "R ";
    if (!S.ShowCalls) off += "C ";
    if (!S.ShowWater) off += "W ";
    if (off.empty()) return;
    Locate(1, 18);
    PrintLn(" Features OFF = " + off);
    Box(136, 0, 384, S.RowHeight - 1, 14);
}

void SetTint(bool on) {
    S.Tinted = on;
    S.ForegroundColour = on ? 8 : 15;
    S.BackgroundColour = on ? 15 : 0;
    Color(S.ForegroundColour, S.BackgroundColour);
}

void TrackFill() {
    Locate(25, 54);
    Print("Track Memory is");
    // Of the memory and the one entry beyond it, as the station has always
    // counted: 200 at today's size, so the figure is half the count.
    PrintNum(double(Int(S.TrackCount * 100.0 / (S.MaxTrack + 1))));
    Print("% full.");
}
