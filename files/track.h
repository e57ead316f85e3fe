// The track memory and its history files.
#pragma once

#include "core/record.h"

void TrackAppend(const Rec80& record);
void TrackSave();
// "Track Memory is N% full." on row 25.
void TrackFill();
