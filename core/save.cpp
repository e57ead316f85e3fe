// The one save path: every file the station writes (the configuration, a
// backup, the beacon log, the track history) is saved here whole, or for a
// log of the current minute appended to in one piece.  The
// platform writes it under a temporary name and puts it in place only when
// all of it was written, so a save that fails (a full disk, a removed
// directory, a name that cannot be made) leaves the previous copy whole.  A
// failed save is marked on row 1 like the error handler's marks, its number
// kept in LastError, and the station goes on: a disk that is full is no
// reason to end the program and lose what it holds.  The caller keeps what
// it could not save for the next attempt.
#include "core/io.h"
#include "core/station.h"
#include "platform/platform.h"

bool SaveWholeFile(int channel, std::string_view name, std::string_view text, std::string_view previous,
                   SaveSync sync) {
    S.CurrentFileName = std::string(name);
    int err = FsOpen(channel, name, FileMode::Output);
    if (err == 0) {
        if (sync == SaveSync::Background) FsSyncInBackground(channel);
        if (!previous.empty()) err = FsKeepPrevious(channel, previous);
        if (err == 0) err = FsWrite(channel, text);
        int closed = FsClose(channel);
        if (err == 0) err = closed;
    }
    if (err == 0) return true;
    return SaveFailed(name, err);
}

bool AppendToFile(int channel, std::string_view name, std::string_view text, SaveSync sync) {
    S.CurrentFileName = std::string(name);
    int err = FsOpen(channel, name, FileMode::Append);
    if (err == 0) {
        if (sync == SaveSync::Background) FsSyncInBackground(channel);
        err = FsWrite(channel, text);
        int closed = FsClose(channel);
        if (err == 0) err = closed;
    }
    return err == 0 || SaveFailed(name, err);
}

bool SaveFailed(std::string_view name, int err) {
    S.CurrentFileName = std::string(name);
    S.LastError = err;
    Locate(1, 59);
    PrintLn(S.CurrentFileName + (err == ErrBadFileName ? "-BadName" : "-NotSaved"));
    return false;
}
