// Placing stations and objects by hand: the own position typed (ctrl-F), a
// new station or object at a typed position (alt-D) or at the map cursor
// (alt-A), the hooked station moved to the cursor (Ins), and the dialogue
// they all end in.
#pragma once

#include <string>

// Asks for a latitude and a longitude until they make a 19-character
// position text, or both are left empty (a text of 2 characters).
std::string AskLatLon();
void FixOwnPosition();
void AddAtTypedPosition();
// alt-A: only on the map, a new entry at the cursor.
void AddAtCursor();
// A new entry (beyond the counts until it is confirmed) named by the
// operator, placed at PosText, then the dialogue.
void AddStation();
// Ins: the hooked station (the own station while its position is still the
// default one and nothing is hooked) moved to the map cursor.
void MoveToCursor();
// The dialogue for PositList entry CurPosit at PosText: symbol, course,
// speed, comment and time, the confirmation, and the store.
void EditStationDialogue();
void ShowNewPosit();
void ClearStatusRow();
// Before PositList entry CurPosit is deleted by the operator: an object
// the station sends (report kind "+"), with today's forms on, is kept to
// go out killed on the object schedule, KillRepeats times, so that the
// stations that have it take it away.  The oldest such kill gives way
// when MaxKilled wait.
void KeepKilledObject();
