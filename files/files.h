// The files' state: the frequency file loaded last and the forced-save flag
// shared by the track history and the beacon log.
#pragma once

#include <string>

#include "core/record.h"

struct FilesState {
    std::string FreqFileName;
    bool LogForce = false;
};

// ---- Routines ----------------------------------------------------------
// Backup and restore.
void SaveSituation();
void SaveSituationAs(std::string defaultName);
void LoadSituation();
void LoadSituationFile(std::string name);
void QuitProgram();
// The way out without questions (window closed, SIGTERM, SIGINT): the TNC
// handed back as with an empty answer and BACKUP.BK written.
void QuitQuietly();

// Track history.
void TrackAppend(const Rec80& record);
void TrackSave();
void TrackFill();
void TrackReplay();

// Beacon log.
void AllAppend();
void BeaconLogSave();
