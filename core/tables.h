// The station tables' routines: look-ups, new entries with the push-out of
// the oldest when a table is full, deletions, the hour slots of the heard
// counts, the time groups, and the pixel rows of the text rows.
#pragma once

#include <string>
#include <string_view>

// Pixel rows of text row r (1..25) for framing boxes.
float RowTop(int r);
float RowBottom(int r);

// The capacities of the station tables for n stations (0: today's sizes),
// set at start-up (see core/state.h); the tables keep what fits.
void SizeTables(int n);
// The size a text of --tables or TABLES= names, or -1 when it names none:
// TablesRule says what it must be.
int TablesValue(std::string_view text);
std::string TablesRule();

// Look-ups: CurLatest / CurPosit := the first entry whose columns 1-9 equal
// the first 9 characters of call, or -1.  FindPosit then moves an entry that
// lies more than a page before the end of PositList to the end.
void FindLatest(std::string_view call);
void FindPosit(std::string_view call);

// New entries for a newly heard station (call: 9 characters and a blank).
void NewLatestEntry(std::string_view call10);
void NewPositEntry(std::string_view call10);
// Removing entries: LatestList entry CurLatest (with its heard counts) and
// PositList entry CurPosit.
void DeleteLatestEntry();
void DeletePositEntry();
// HookedIndex and AlarmIndex follow their station whenever PositList
// entries move (FindPosit, NewPositEntry, DeletePositEntry); a station that
// leaves the table takes its hook or alarm with it.  When the table is
// replaced or cleared as a whole, the hook and the alarm are dropped.
void DropAlarm();
void DropHookAndAlarm();

// One more packet heard from LatestList entry i in the current hour slot.
void CountHeard(int i);
// Opens the next hour slot for the clock hour; drops the oldest beyond 23.
void OpenHourSlot(int hour);
// Refreshes TimeGroup and the values made from it from the PC clock.
void RefreshTimeGroups();
