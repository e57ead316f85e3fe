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

// A new station directory dir holding a copy of every file of mapsDir
// (the shipped maps: MAPLIST.map and the map files it names) and nothing
// else.  Returns an error text, empty when the directory is made.
std::string MakeStationDir(const std::string& dir, const std::string& mapsDir);

// Track history.
void TrackAppend(const Rec80& record);
void TrackSave();
void TrackFill();
void TrackReplay();

// Beacon log.
void AllAppend();
void BeaconLogSave();
