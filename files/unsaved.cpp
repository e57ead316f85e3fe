// The logs' way through the one save path (see unsaved.h).
#include "files/unsaved.h"

#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "files/logfiles.h"
#include "platform/platform.h"

bool SaveLines(LogFileNow& log, const LogSave& to, std::vector<std::string>& unsaved,
               const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : unsaved) text += l + "\r\n";
    // A record holds one line, whatever it holds.
    for (const std::string& l : lines) text += RTrim(BlankControls(l)) + "\r\n";
    // The receive loop does not wait for the disk to take it.
    bool saved = false;
    if (to.err) saved = SaveFailed(to.name, to.err);
    else if (to.append) saved = AppendToFile(4, to.name, text, SaveSync::Background);
    else saved = SaveWholeFile(4, to.name, text, {}, SaveSync::Background);
    FileStamp now;
    if (saved && FsStamp(to.name, now)) {
        log.device = now.device;
        log.inode = now.inode;
        log.length = now.length;
        unsaved.clear();
        return true;
    }
    if (saved) {
        // Saved, and gone already (removed by hand): the next save makes a
        // file of its own.
        log = LogFileNow{};
        unsaved.clear();
        return true;
    }
    if (!to.append && !to.err) {
        // The empty file made for this save is let go; the next save makes
        // a file again.
        FsKill(to.name);
        log = LogFileNow{};
    }
    for (const std::string& l : lines) unsaved.push_back(RTrim(BlankControls(l)));
    if (unsaved.size() > FilesState::MaxUnsavedLines)
        unsaved.erase(unsaved.begin(), unsaved.begin() + long(unsaved.size() - FilesState::MaxUnsavedLines));
    return false;
}

size_t SaveKeptLines(bool log, bool track) {
    // Kept lines were refused by a disk while logging was allowed: they are
    // written whatever LogOn says now.
    if (log && !S.UnsavedLog.empty()) {
        const LogSave to = NextLogFile(S.LogFile, "BL", ".LOG");
        ShowLogNotice(" | BEACON-LOG=" + to.name);
        SaveLines(S.LogFile, to, S.UnsavedLog, {});
    }
    if (track && !S.UnsavedTrack.empty()) {
        const LogSave to = NextLogFile(S.TrackFile, "TK", ".HST");
        ShowLogNotice(" | TRACK-HISTORY=" + to.name);
        SaveLines(S.TrackFile, to, S.UnsavedTrack, {});
    }
    return S.UnsavedLog.size() + S.UnsavedTrack.size();
}
