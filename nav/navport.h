// The navigation port's line reader (channel 2): the GPS or LORAN
// receiver, the weather station and the satellite-navigation receiver each
// send lines ended by a carriage return, a line feed, or both.
#pragma once

// How long one line read waits for its line end, in seconds.  At
// 4800 baud a receiver that sends once a second has its next sentence out
// well within this; a line that never ends gives up here.
constexpr float NavLineTimeout = 2;
// A line still without its line end at this length is cut; the rest of
// it, up to the line end, is dropped.  NMEA sentences are at most
// 82 characters, weather records 15.
constexpr int NavLineLimit = 160;

// One line from the navigation port into NavLine, waiting at most limit
// seconds: what came before its line end (a carriage return, a line feed,
// or both), without either; empty lines between are passed over.  Returns
// false when no whole line came in time (NavTimedOut is then set and the
// part read dropped).
// A line that ran past NavLineLimit comes back cut, NavLineOverlong set.
bool ReadNavLine(float limit = NavLineTimeout);
// Drops everything waiting on the navigation port: read in pieces of at
// most 250 characters, then the rest.
void FlushNavInput();
