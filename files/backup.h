// Backup and restore of the station tables, and the ways out of the program
// that save them.
#pragma once

#include <string>

void SaveSituation();
// The save itself; true when the file is saved.  The second form tells in
// name what the file was saved as.
bool SaveSituationAs(std::string defaultName);
bool SaveSituationNamed(std::string& name);
void LoadSituation();
void LoadSituationFile(std::string name);
void QuitProgram();
// The way out without questions (window closed, SIGTERM, SIGINT):
// BACKUP.BK written and the TNC handed back as with an empty answer.  False
// when the backup could not be saved (said on the terminal).
bool QuitQuietly();
