// Hooked stations: the station the operator selected on the map or in a
// list, its mark and details, and the one-key menus of the LATEST and
// POSITS screens.
#pragma once

// Hooked := TRUE, HookedIndex := CurPosit, then MarkStation.
void HookStation();
// Marks PositList entry CurPosit on the map (the cursor on it, a circle of
// radius 20) and shows its details on rows 22 to 24 (and, while hooked,
// the Ins/Del hint on row 25).
void MarkStation();
// Centres the map on PositList entry CurPosit when its position is known,
// redraws it and hooks the station.
void ShowStationOnMap();
// Enter on the LATEST and POSITS screens: the menu of the entry the list
// marker points at.
void LatestHookMenu();
void PositHookMenu();
// The ALL beacons of LatestList entry CurLatest.
void OnlyFrom();

// How long the menus wait for their key, in seconds; no key within that
// time is no command.
constexpr float LatestMenuWait = 5;
constexpr float PositMenuWait = 10;
