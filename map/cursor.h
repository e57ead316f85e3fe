// The map cursor and its form on the list screens, the list marker;
// finding stations at the cursor to hook them, and what the mouse does on
// the map.
#pragma once

struct MouseEvent;

void MoveCursor(float dLat, float dLon);
// The cursor's mark: on the LATEST and POSITS screens the cursor keys move
// the list marker (DrawListMarker), on every other screen the map cursor
// (ShowCursor).
void DrawCursor();
// The list marker erased at its last place and drawn at (MarkerX, MarkerY).
void DrawListMarker();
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
