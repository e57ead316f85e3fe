// The map drawing: the one way the map is shown.
#pragma once

void ShowMap();
// ShowMap from its second step, without a new choice of map.
void ShowMapNoChoice();
void RedrawMap();
void DrawPlaceLabels();
void ShowFeaturesOff();
// "Track Memory is N% full." on row 25, shown with every redraw: how full
// the track memory (files/track.h) is.
void TrackFill();
// The tint on or off: the foreground and background colours (15 on 0, or 8
// on 15 while tinted) and the screen's text colours set to them.
void SetTint(bool on);
