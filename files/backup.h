// Backup and restore of the station tables.
#pragma once

#include <string>

void SaveSituation();
// The save itself; true when the file is saved.  The second form tells in
// name what the file was saved as.
bool SaveSituationAs(std::string defaultName);
bool SaveSituationNamed(std::string& name);
// ctrl-L: the list of backup files and the one to load; true when a file
// was loaded (the caller then shows the LATEST list).
bool LoadSituation();
// Loads a backup file, checked whole before any table changes; false (with
// LastError set) when it is missing or not a whole backup.
bool LoadSituationFile(std::string name);
// A load of a file bigger than the tables keeps the newest entries of each
// table (with their heard counts) and says on row 25 how many of the oldest
// it left out (LeftOutNote, "" when none); the dispatcher calls this once
// the loaded list is shown.
void ShowLeftOut();
// Why a BACKUP.BK was kept on the way out: it could not be loaded, or it
// did not fit the tables.
std::string KeptBackupReason();
// The restart backup BACKUP.BK as the quiet way out writes it, without a
// question; name tells what the situation was saved as (kept: a BACKUP.BK
// this run could not load stayed, and the dated file took the situation).
bool SaveRestartBackup(std::string& name, bool& kept);
// The terminal's line for a backup that could not be saved.
std::string BackupFailure(const std::string& name);
// What of the beacon log and the track history a full disk kept and no
// save could write ("98 lines of the beacon log and 12 of the track
// history"); "" when nothing is kept.
std::string KeptLinesText();
// The terminal's line for those lines when the station ends without them.
std::string KeptLinesFailure();
