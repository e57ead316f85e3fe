// Hooking a station on the map: the hooked station is ringed on the map,
// the cursor stands on it, and its position record and last beacon are
// shown on rows 22 to 24.  The operator hooks with the cursor and Enter, +
// and - (map/cursor.cpp), or from the LATEST and POSITS screens' menus
// (lists/hooked.cpp); every redraw of the map hooks the station at the
// cursor again.
#include "core/assert.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "map/cursor.h"
#include "map/hook.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"

void ShowMapThenHook() {
    const int entry = S.CurPosit;
    ShowMap();
    S.CurPosit = entry;
    HookStation();
}

void HookStation() {
    S.Hooked = true;
    S.HookedIndex = S.CurPosit;
    MarkStation();
}

void MarkStation() {
    KVOR_ASSERT(S.CurPosit >= 0 && S.CurPosit <= S.PositCount);
    if (S.CurPosit < 0 || S.CurPosit > S.PositCount) return;
    DecodePosit(S.CurPosit);
    // A station at the default position has none: the cursor goes to the
    // centre of the map.
    if (S.DecodedPosit.Lat == 0 && S.DecodedPosit.Lon == 0) {
        S.CursorLat = S.CentreLat;
        S.CursorLon = S.CentreLon;
    } else {
        S.CursorLat = S.DecodedPosit.Lat;
        S.CursorLon = S.DecodedPosit.Lon;
    }
    DrawCursor();
    S.HookColour = S.Hooked ? 14 : 9;
    Circle(S.HookCircleX, S.HookCircleY, 20, 0);
    Circle(S.CursorX, S.CursorY, 20, S.HookColour);
    S.HookCircleX = S.CursorX;
    S.HookCircleY = S.CursorY;
    // The dispatcher's closing steps see no further command.
    S.ScratchKey.clear();
    const Rec80& r = S.PositList[S.CurPosit];
    Locate(22, 1);
    Print("Hooked " + r.Field(1, 9));
    Box(0, RowTop(22), 128, RowTop(23), S.HookColour);
    Locate(23, 1);
    Print("Pos:" + Left(r.From(18), 76));
    FindLatest(r.Field(1, 10));
    if (S.CurLatest >= 0) {
        Locate(24, 1);
        Print("Bcn:" + Left(S.LatestList[S.CurLatest].From(18), 75));
    }
    Box(0, RowTop(23), 639, RowBottom(24), S.HookColour);
    if (S.Hooked) {
        Locate(25, 1);
        Print("*****|  Move cursor then INS key to re-position   |   DEL key to delete  |*****");
        Box(0, RowTop(25), 639, RowBottom(25), 14);
    }
}

void ShowStationOnMap() {
    KVOR_ASSERT(S.CurPosit >= 0 && S.CurPosit <= S.PositCount);
    if (S.CurPosit < 0 || S.CurPosit > S.PositCount) return;
    DecodePosit(S.CurPosit);
    if (S.DecodedPosit.Lon != 0 && S.DecodedPosit.Lat != 0) {
        S.CentreLat = S.DecodedPosit.Lat;
        S.CentreLon = S.DecodedPosit.Lon;
    }
    ShowMapThenHook();
}
