// What the track history and the beacon log share: one file a minute for
// each, which the saves of that minute append to; names that never take the
// place of another file; and the notice on screen that one was written.
#pragma once

#include <string>
#include <string_view>

struct LogFileNow;

// Where the next save of a log goes.
struct LogSave {
    std::string name;
    bool append = false;   // to the file this run started in the minute
    int err = 0;           // no file could be made (the save then fails)
};

// The file the next save of a log goes to: the one this run started in the
// current minute (log), while it is as this run left it; else a new file,
// prefix + TimeGroup + extension ("BL221200.LOG"), or, when another file
// has that name, the same with "_2", "_3", ... before the extension
// ("BL221200_2.LOG"), made now, empty, by an exclusive create.  A busy
// channel that fills its tables many times a minute so leaves one file a
// minute of each kind, and no look at the directory is ever needed.
LogSave NextLogFile(LogFileNow& log, std::string_view prefix, std::string_view extension);
// " | BEACON-LOG=BL221200.LOG" and the like: printed where the cursor is
// when it fits in that row, else at the right end of row 25, over what the
// row showed there; never past column 80, so the screen never scrolls.
void ShowLogNotice(std::string_view text);
