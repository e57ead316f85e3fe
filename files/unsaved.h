// The logs' way through the one save path: the lines a full disk kept from
// their file go first, and what cannot be written now is kept for the next
// attempt, or for the quit and the named save, which write what is still
// kept.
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
// The lines kept so far, each kind in the file of the minute (BLddhhmm.LOG
// for the beacon log's, TKddhhmm.HST for the track history's) when there
// are any; log and track say which kinds.  The quit and the named save
// write them, so they are not lost when the station ends.  Returns how many
// lines are still kept: those a station that ends now loses.
size_t SaveKeptLines(bool log, bool track);
