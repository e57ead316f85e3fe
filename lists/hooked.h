// The one-key menus of the LATEST and POSITS screens that act on the entry
// the list marker points at, and the ALL beacons of one station.  Hooking
// itself is the map's (map/hook.h).
#pragma once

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
