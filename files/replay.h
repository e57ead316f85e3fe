// The replay of the track memory or of a track history file on the map.
#pragma once

// alt-R: asks for the source, the file and the unit, then plots each
// position in turn until the end, or Q.
void TrackReplay();

// The pace of a replay: seconds between two points shown.
constexpr float ReplaySlow = 0.4f;
constexpr float ReplayFast = 0.04f;
