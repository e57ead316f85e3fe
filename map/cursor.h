// The map cursor, finding and hooking stations on the map, and what the
// mouse does on the map.
#pragma once

struct MouseEvent;

void MoveCursor(float dLat, float dLon);
void DrawCursor();
void ShowCursor();
void HookAtCursor();
void Unhook();
void StepStation(int d);
void ShowOwnPosHint();
// The cursor to the position under the pixel (x, y), then DrawCursor.
void CursorToPixel(int x, int y);
// As HookAtCursor, but of the stations within its reach the one nearest
// the cursor on the screen.
void HookNearestAtCursor();
// The mouse on the map: a click of the left button moves the cursor under
// it, a double click hooks the station nearest to it as Enter does, the
// wheel zooms about the cursor as PgDn (away from the user) and PgUp do.
void MapMouse(const MouseEvent& e);
