// Log files of the minute and the notices of logs written.
//
// A busy channel fills the beacon list or the track memory more than once a
// minute, and the names carry only the minute: the saves of one minute go
// into one file, each appended in one piece, and a new minute begins a new
// file.  A file of the minute that another program made (or an earlier run)
// is never written to: the log takes the next number instead.  The names
// keep the form the replay lists (*.HST) and older files have.
#include "files/logfiles.h"

#include "core/station.h"
#include "platform/platform.h"

LogSave NextLogFile(LogFileNow& log, std::string_view prefix, std::string_view extension) {
    LogSave to;
    FileStamp now;
    if (!log.name.empty() && log.timeGroup == S.TimeGroup && FsStamp(log.name, now) &&
        now == FileStamp{log.device, log.inode, log.length}) {
        to.name = log.name;
        to.append = true;
        return to;
    }
    const std::string stem = std::string(prefix) + S.TimeGroup;
    const std::string made = FsCreateNew(stem, {extension}, to.err);
    to.name = (made.empty() ? stem : made) + std::string(extension);
    log = LogFileNow{};
    if (!made.empty()) {
        log.name = to.name;
        log.timeGroup = S.TimeGroup;
    }
    return to;
}

void ShowLogNotice(std::string_view text) {
    const int n = int(text.size());
    if (Scr.Col + n - 1 > TextCols) Locate(TextRows, TextCols - n + 1);
    Print(text);
}
