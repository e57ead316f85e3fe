// The top of the station: start-up, the main loop, the keyboard command
// dispatcher and the configuration.  The top calls the subsystems; nothing
// but the program (app/), the tests, the benchmarks and the fuzz targets
// calls the top.
#pragma once

#include "core/state.h"

// ---- Start-up and main loop ----------------------------------------------
void SelectEdition(Edition e);
void StartUp();
[[noreturn]] void MainLoop();
// One pass of the main loop.
void MainLoopPass();
// The main loop's read of the navigation port: a satellite-navigation line,
// an NMEA read cycle or a weather-station reading, whichever the station
// has, once enough characters wait (and, for NMEA and weather, once the
// refresh period has passed).
void NavigationStep();
// The quiet way out when the window is closed or a SIGTERM arrives: the
// files are closed and the ports handed back.
void CloseDown();

// ---- Quitting ----------------------------------------------------------------
// Q: the questions, BACKUP.BK, the TNC handed back, the end.
void QuitProgram();
// The way out without questions (window closed, SIGTERM, SIGINT):
// BACKUP.BK and the lines a full disk kept from the logs written, and the
// TNC handed back as with an empty answer.  False when the backup or those
// lines could not be saved (said on the terminal).
bool QuitQuietly();

// ---- Dispatcher --------------------------------------------------------------
void DispatchKey();

// ---- Configuration -----------------------------------------------------------
void ReadConfig();
void StartupQueries();
void SetPeriods();
void SaveOrAlterConfig();
void SaveConfig();
// At the quit: an own position changed in this run (placed with Ins or
// ctrl-F, from a GPS) goes into line 1 of the configuration, and the map
// view of lines 7 and 8 is centred on it, so that the next start begins
// where this one ended.  Nothing happens when the position is the one the
// file holds, when it is the default one, or when there is no file.
void KeepOwnPositionInConfig();
