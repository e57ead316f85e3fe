// The map cursor, finding and hooking stations on the map.
#pragma once

void MoveCursor(float dLat, float dLon);
void DrawCursor();
void ShowCursor();
void HookAtCursor();
void Unhook();
void StepStation(int d);
void ShowOwnPosHint();
