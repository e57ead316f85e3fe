// The beacon log: AllList keeps every new beacon text and every message in
// order of receipt.  When it fills, it is written to a beacon log file
// BLddhhmm.LOG (BLddhhmm_2.LOG for a second one in the same minute) and
// only the newest ten entries stay; a named save writes it at once.  A log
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
        const std::string name = NewLogFileName("BL", ".LOG");
        ShowLogNotice(" | BEACON-LOG=" + name);
        S.LogForce = false;
        std::vector<std::string> lines;
        for (int i = 1; i <= S.AllCount; i++) lines.push_back(S.AllList[i].Trimmed());
        SaveLines(name, S.UnsavedLog, lines);
    }
    if (S.AllCount > 10) {
        for (int i = 1; i <= 10; i++) S.AllList[i] = S.AllList[S.AllCount - 10 + i];
        S.AllCount = 10;
    }
    Beep();
}
