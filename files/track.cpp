// The track memory: TrackList holds a copy of a station's record each time
// it moved; the memory is written to the track history file of the minute,
// TKddhhmm.HST (appended to when it fills again in the same minute;
// TKddhhmm_2.HST when another file has the name), when it is nearly full
// and on a named save, and then seeded again with the stations' present
// positions, so each part of a file begins where the previous one ended.  A
// history that cannot be written (a full disk) is marked on row 1 and its
// lines stay in memory: the next history written begins with them.
#include "core/assert.h"
#include "core/station.h"
#include "files/logfiles.h"
#include "files/track.h"
#include "files/unsaved.h"
#include "platform/platform.h"

void TrackAppend(const Rec80& record) {
    if (S.TrackCount >= S.MaxTrack - 1) TrackSave();
    KVOR_ASSERT(S.TrackCount >= 0 && S.TrackCount < S.MaxTrack);
    S.TrackCount++;
    S.TrackList[S.TrackCount] = record;
}

void TrackSave() {
    if (S.TrackCount < 1) return;
    if (S.LogOn || S.LogForce) {
        const LogSave to = NextLogFile(S.TrackFile, "TK", ".HST");
        ShowLogNotice(" | TRACK-HISTORY=" + to.name);
        S.LogForce = false;
        std::vector<std::string> lines;
        for (int i = 1; i <= S.TrackCount; i++) lines.push_back(S.TrackList[i].Trimmed());
        SaveLines(S.TrackFile, to, S.UnsavedTrack, lines);
    }
    // The own station, entry 0, is not part of the memory.
    for (int i = 1; i <= S.PositCount; i++) S.TrackList[i] = S.PositList[i];
    S.TrackCount = S.PositCount;
    Beep();
}
