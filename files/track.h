// The track memory and its history files.
#pragma once

#include "core/record.h"

void TrackAppend(const Rec80& record);
void TrackSave();
