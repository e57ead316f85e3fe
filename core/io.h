// The station's file and port operations: the platform's operations with
// every failure handed to the error handler, which retries the operation or
// goes on after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

void OpenCom(int channel, std::string_view settings, int bufsize, FullBuffer full = FullBuffer::Overflows);
int Loc(int channel);
std::string ComInput(int channel, int n);
// At most n waiting characters of one run (SerialReadRun); afterPause tells
// whether they began after a pause on the line.
std::string ComInputRun(int channel, int n, bool& afterPause);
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

// Saves text as the whole of a file the station writes: every file goes
// this way.  The previous copy stays whole unless all of it was written; a
// failure is marked on row 1 after the file name ("-NotSaved", or
// "-BadName"), kept in LastError, and the station goes on.  When previous
// is given, the copy the save replaces is kept under that name.  Returns
// true when the file is saved.  The save waits until the file is safe on
// the disk, unless sync is Background (a log under a new name): then the
// file is in place at once and a background thread waits for the disk.
enum class SaveSync { Wait, Background };
bool SaveWholeFile(int channel, std::string_view name, std::string_view text, std::string_view previous = {},
                   SaveSync sync = SaveSync::Wait);
// Appends text to a file the station writes (the log of the current
// minute) in one piece: a write that fails leaves the file as it was and is
// marked as SaveWholeFile marks it.  Returns true when the text is in it.
bool AppendToFile(int channel, std::string_view name, std::string_view text, SaveSync sync = SaveSync::Wait);
// A save that could not be made is marked on row 1 after the file name
// ("-NotSaved", or "-BadName") and err kept in LastError; returns false.
bool SaveFailed(std::string_view name, int err);

// Print zones for files and screen lines: text padded to the next multiple
// of 14 columns.
std::string Zoned(std::string_view text);
