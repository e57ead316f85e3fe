// The logs' way through the one save path (see unsaved.h).
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "files/logfiles.h"
#include "files/unsaved.h"

bool SaveLines(const std::string& name, std::vector<std::string>& unsaved, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : unsaved) text += l + "\r\n";
    // A record holds one line, whatever it holds.
    for (const std::string& l : lines) text += RTrim(BlankControls(l)) + "\r\n";
    // A log takes a name of its own: the receive loop does not wait for
    // the disk to take it.
    if (SaveWholeFile(4, name, text, {}, SaveSync::Background)) {
        unsaved.clear();
        return true;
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
        const std::string name = NewLogFileName("BL", ".LOG");
        ShowLogNotice(" | BEACON-LOG=" + name);
        SaveLines(name, S.UnsavedLog, {});
    }
    if (track && !S.UnsavedTrack.empty()) {
        const std::string name = NewLogFileName("TK", ".HST");
        ShowLogNotice(" | TRACK-HISTORY=" + name);
        SaveLines(name, S.UnsavedTrack, {});
    }
    return S.UnsavedLog.size() + S.UnsavedTrack.size();
}
