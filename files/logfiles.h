// What the track history and the beacon log share: file names that never
// take the place of an older file, and the notice on screen that one was
// written.
#pragma once

#include <string>
#include <string_view>

// The name of a new log file of the current minute: prefix + TimeGroup +
// extension ("BL221200.LOG"), or, when a file of that name is there
// already, the same with "_2", "_3", ... before the extension
// ("BL221200_2.LOG"), the first of these that is free.
std::string NewLogFileName(std::string_view prefix, std::string_view extension);
// " | BEACON-LOG=BL221200.LOG" and the like: printed where the cursor is
// when it fits in that row, else at the right end of row 25, over what the
// row showed there; never past column 80, so the screen never scrolls.
void ShowLogNotice(std::string_view text);
