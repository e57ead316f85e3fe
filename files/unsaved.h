// The logs' way through the one save path: the lines a full disk kept from
// their file go first, and what cannot be written now is kept for the next
// attempt, or for the quit and the named save, which write what is still
// kept.
#pragma once

#include <string>
#include <vector>

// Saves unsaved and then lines as the whole file name, one line each with
// CR LF.  On success unsaved is emptied; otherwise lines join it, the
// oldest going once it holds more than its limit.  Returns true when saved.
bool SaveLines(const std::string& name, std::vector<std::string>& unsaved, const std::vector<std::string>& lines);
// The lines kept so far, each kind in a new file of its own (BLddhhmm.LOG
// for the beacon log's, TKddhhmm.HST for the track history's) when there
// are any; log and track say which kinds.  The quit and the named save
// write them, so they are not lost when the station ends.  Returns how many
// lines are still kept: those a station that ends now loses.
size_t SaveKeptLines(bool log, bool track);
