// The core's routines: start-up, the main loop and its housekeeping, the
// small routines every part uses, line entry, the error handler and the
// station's file and port operations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/station.h"
#include "platform/platform.h"

// ---- Start-up and main loop ----------------------------------------------
void SelectEdition(Edition e);
void StartUp();
[[noreturn]] void MainLoop();
// One pass of the main loop.
void MainLoopPass();
void Housekeeping();
// True when the clock reading is a whole second.
bool WholeSecond();

// Row 23 blanked and framed in colour 11, the cursor at row 23, column 2.
void ClearPromptLine();
// Waits until the clock has moved on by seconds (midnight allowed for).
void Delay(float seconds);
// Empties RxBuffer and drops everything waiting on the TNC port.
void FlushTncInput();
// One line from the TNC port into RxLine, waiting at most limit seconds.
void ReadTncLine(float limit);
inline void ReadTncLine1() { ReadTncLine(1); }
inline void ReadTncLine4() { ReadTncLine(4); }
// The line reader's limits: a line still without its carriage return at
// this length is cut and the rest of it, up to the carriage return, dropped.
constexpr int RxLineLimit = 512;

// The quiet way out when the window is closed or a SIGTERM arrives: the
// files are closed and the ports handed back.
void CloseDown();

// ---- Dispatcher and configuration ------------------------------------------
void DispatchKey();
void ControlsLine();
void ShowArraysFull();
void ReadConfig();
void StartupQueries();
void SetPeriods();
void SaveOrAlterConfig();
void SaveConfig();

// ---- Line entry ------------------------------------------------------------
// LineEntry prints the prompt and reads a whole line; Ask prints the prompt
// and "? " and reads one field (leading blanks skipped, ending at a comma);
// AskNumber repeats "Redo from start" until a number is typed.
std::string LineEntry(std::string_view prompt = "");
std::string Ask(std::string_view prompt = "");
double AskNumber(std::string_view prompt = "");
// A line typed at the cursor, without a prompt.
std::string ReadTypedLine();
// The first field of a typed line.
std::string FirstField(std::string_view line);

// ---- Errors ----------------------------------------------------------------
// Every platform failure comes here by its number.  Returns true when the
// failed operation is to be done again, false to go on after it; the crash
// does not return.
bool ErrorHandler(int err);
[[noreturn]] void Crash(int err);
// Retries of one operation before it is given up as for error 62.
constexpr int RetryLimit = 3;

// ---- The station's file and port operations --------------------------------
// Each failure goes to ErrorHandler, which retries or goes on.
void OpenCom(int channel, std::string_view settings, int bufsize);
int Loc(int channel);
std::string ComInput(int channel, int n);
void ComPrint(int channel, std::string_view text);

// Returns true when the file is open; otherwise LastError tells why.
bool OpenFile(int channel, std::string_view name, FileMode mode);
std::string LineInputFile(int channel);
std::string InputItemFile(int channel);
// bad is set when the item is not a number.
double InputNumberFile(int channel, bool* bad = nullptr);
bool EofFile(int channel);
void PrintFile(int channel, std::string_view text);
void PrintFileLn(int channel, std::string_view text = "");
// Returns false when what was written could not be put in place.
bool CloseFile(int channel);
void CloseAllFiles();
void KillFile(std::string_view name);
std::vector<std::string> FilesMatching(std::string_view pattern);

// Saves text as the whole of a file that holds the station's state.  The
// previous copy stays whole unless all of it was written; a failure is
// marked on row 1 after the file name ("-NotSaved", or "-BadName"), kept in
// LastError, and the station goes on.  Returns true when the file is saved.
bool SaveWholeFile(int channel, std::string_view name, std::string_view text);

// Print zones for files and screen lines: text padded to the next multiple
// of 14 columns.
std::string Zoned(std::string_view text);
