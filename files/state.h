// The files' state: the frequency file loaded last, the forced-save flag
// shared by the track history and the beacon log, the file of the current
// minute that each of those two writes and what they could not write yet,
// the BACKUP.BK this run could not load, and what a load left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The log file (beacon log or track history) this run started in a minute:
// the next save of the same minute appends to it, as long as it is as this
// run left it (the same file, of the same length).
struct LogFileNow {
    std::string name;        // "" until this run has started one
    std::string timeGroup;   // the minute it was started in
    uint64_t device = 0, inode = 0, length = 0;
};

struct FilesState {
    std::string FreqFileName;
    bool LogForce = false;
    // Lines of the beacon log and of the track history that a save could
    // not write (a full disk), oldest first: the next file of each begins
    // with them.  At most MaxUnsavedLines each; beyond that the oldest go.
    static constexpr size_t MaxUnsavedLines = 50000;
    std::vector<std::string> UnsavedLog, UnsavedTrack;
    LogFileNow LogFile, TrackFile;
    // The length of the BACKUP.BK that a load in this run refused (0 when
    // none was): a situation that holds less does not replace it.
    size_t RefusedBackupLength = 0;
    // It was loaded in part: the tables could not hold all of it.
    bool BackupLeftOut = false;
    // What the last load left out of a file bigger than the tables.
    std::string LeftOutNote;
};
