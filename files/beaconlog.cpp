// The beacon log: AllList keeps every new beacon text and every message in
// order of receipt.  When it fills, it is written to the beacon log file
// of the minute, BLddhhmm.LOG (appended to when the list fills again in the
// same minute; BLddhhmm_2.LOG when another file has the name), and only the
// newest ten entries stay; a named save writes it at once.  A log
// that cannot be written (a full disk) is marked on row 1 and its lines
// stay in memory: the next log written begins with them.  The receive loop
// does not wait for the disk to take the file.
#include "core/assert.h"
#include "core/station.h"
#include "files/beaconlog.h"
#include "files/logfiles.h"
#include "files/unsaved.h"
#include "platform/platform.h"

void AllAppend() {
    S.AllCount++;
    if (S.AllCount >= S.MaxAll) BeaconLogSave();
    KVOR_ASSERT(S.AllCount >= 1 && S.AllCount <= S.MaxAll);
}

void BeaconLogSave() {
    if (S.AllCount < 1) return;
    if (S.LogOn || S.LogForce) {
        const LogSave to = NextLogFile(S.LogFile, "BL", ".LOG");
        ShowLogNotice(" | BEACON-LOG=" + to.name);
        S.LogForce = false;
        std::vector<std::string> lines;
        for (int i = 1; i <= S.AllCount; i++) lines.push_back(S.AllList[i].Trimmed());
        SaveLines(S.LogFile, to, S.UnsavedLog, lines);
    }
    if (S.AllCount > 10) {
        for (int i = 1; i <= 10; i++) S.AllList[i] = S.AllList[S.AllCount - 10 + i];
        S.AllCount = 10;
    }
    Beep();
}
