// Backup and restore of the station tables, and the ways out of the program
// that save them.
#pragma once

#include <string>

void SaveSituation();
void SaveSituationAs(std::string defaultName);
void LoadSituation();
void LoadSituationFile(std::string name);
void QuitProgram();
// The way out without questions (window closed, SIGTERM, SIGINT): the TNC
// handed back as with an empty answer and BACKUP.BK written.
void QuitQuietly();
