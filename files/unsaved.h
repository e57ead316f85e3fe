// The logs' way through the one save path: the lines a full disk kept from
// their file go first, and what cannot be written now is kept for the next
// attempt.
#pragma once

#include <string>
#include <vector>

struct LogFileNow;
struct LogSave;

// Saves unsaved and then lines, one line each with CR LF, where to says:
// appended to the file of the minute, or as the whole of the new file made
// for it.  On success unsaved is emptied and log knows the file as it is
// now; otherwise the file is left as it was (a new file made for the save
// is removed again), and lines join unsaved, the oldest going once it holds
// more than its limit.  Returns true when saved.
bool SaveLines(LogFileNow& log, const LogSave& to, std::vector<std::string>& unsaved,
               const std::vector<std::string>& lines);
