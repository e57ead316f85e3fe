// NMEA sentences from a GPS or LORAN-C receiver: the read cycle on the
// navigation port, and the sentence handlers that it and the receive loop
// (for sentences sent as packets) share.
#pragma once

#include <string>

// What a handler made of its sentence.
enum class NmeaResult {
    Taken,      // the fix (or its course and speed) was used
    NoFix,      // a receiver without a fix: empty or bad latitude or longitude,
                // RMC status V, GGA quality 0; nothing changed
    Rejected,   // a wrong checksum or a talker not read; nothing changed
    Unused,     // a VTG with no pending fix it belongs to
};

// One read cycle on the navigation port: up to six lines, ending early
// after an RMC, or after a VTG that follows a GGA or GLL of the cycle.
void NmeaFixCycle();

// The handlers.  L is the lead position, the character before the "$" (0 on
// the navigation port, S.Line.colon for a packet); key is the station's
// 10-character key.  HandleVtg takes the cursor on the comma before its
// first field (L + 7, or 7 for a monitor line that is itself a sentence).
NmeaResult HandleGga(const std::string& line, int L, const std::string& key);
NmeaResult HandleGll(const std::string& line, int L, const std::string& key);
NmeaResult HandleRmc(const std::string& line, int L, const std::string& key);
NmeaResult HandleVtg(const std::string& line, int cursor, const std::string& key);
// Hands the pending fix to UpdateStation.
void CommitPendingFix();

// Whether the talker at L+2 and L+3 is one the station reads: GP, LC and
// the GNSS talkers of today's receivers (GN, GL, GA, BD).
bool NmeaTalkerRead(const std::string& line, int L);
// Whether the sentence whose "$" is at position dollar passes its checksum:
// true without one ("*" and two hexadecimal digits), false when it is wrong
// or damaged.
bool NmeaChecksumOk(const std::string& line, int dollar);

// The field routines, on the line, the cursor (a 1-based position) and the
// error flag (0 or -1).
void NextField(const std::string& line, int& cursor, int& err);
std::string ParseFixTime(const std::string& line, int& cursor);
// The 19-character position text.  noFix is set when the latitude or the
// longitude field, or its hemisphere letter, is empty or not in its form.
std::string ParseLatLon(const std::string& line, int& cursor, int& err, bool& noFix);
// The 10-character key's fix symbol.
char FixSymbol(const std::string& key);
