// The lists' state: the entries shown and the list marker, the hooked
// station's mark, and the hand placement of stations with its corrections.
#pragma once

#include <array>
#include <string>

#include "core/record.h"
#include "core/table.h"

// PosCorList holds corrections 1..MaxPosCor.
constexpr int MaxPosCor = 10;
// Objects deleted while the station sends today's forms: KilledList holds
// 1..MaxKilled of them, each sent killed KillRepeats times.
constexpr int MaxKilled = 10;
constexpr int KillRepeats = 3;

struct ListsState {
    int ListEnd = 0;
    float MarkerX = 75, MarkerY = 62;
    float MarkerLastX = 0, MarkerLastY = 0;

    // 14 for a hooked station, 9 for a station only shown (alt-W).
    int HookColour = 14;

    // Hand placement: the position text (19 characters: "/", latitude,
    // "/", longitude) the station or object is placed at, and the
    // operator's corrections, kept between dialogues only in the fleet
    // display edition.
    std::string PosText;
    Table<Rec80> PosCorList{MaxPosCor + 1};   // 0..10
    int PosCorCount = 0;

    // The objects the station sent and the operator deleted, with today's
    // forms on: their records as they were, and how many more times each
    // goes out killed on the object schedule before it is forgotten.
    Table<Rec80> KilledList{MaxKilled + 1};   // 0..10
    Table<int> KilledLeft{MaxKilled + 1};
    int KilledCount = 0;
};
