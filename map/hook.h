// Hooked stations on the map: the station the operator selected, its ring
// and its details.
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
// ShowMap hooks at the cursor again when a station was hooked, and that
// search may land on another station near the same spot (or on none): the
// entry being shown is hooked whatever it found.
void ShowMapThenHook();
