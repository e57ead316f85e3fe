// Log file names and the notices of logs written.
//
// A busy channel fills the beacon list or the track memory more than once a
// minute, and the names carry only the minute: the second file of a minute
// gets a number of its own instead of replacing the first.  The names keep
// the form the replay lists (*.HST) and older files have.
#include "files/logfiles.h"

#include "core/station.h"
#include "platform/platform.h"

std::string NewLogFileName(std::string_view prefix, std::string_view extension) {
    return FsNewName(std::string(prefix) + S.TimeGroup, {extension}) + std::string(extension);
}

void ShowLogNotice(std::string_view text) {
    const int n = int(text.size());
    if (Scr.Col + n - 1 > TextCols) Locate(TextRows, TextCols - n + 1);
    Print(text);
}
