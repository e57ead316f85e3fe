// The receive trace: when asked for (kvor --trace FILE), the receive loop
// writes one line for every monitor line it has handled, so that the time a
// line takes from the serial port to the station tables can be measured from
// outside the running program.  Each line is
//
//   MICROSECONDS <tab> KIND <tab> SOURCE <tab> ENTRY
//
// MICROSECONDS is CLOCK_MONOTONIC, the clock every process on the machine
// shares; KIND the four-character label the line got (row 25 shows the
// same); SOURCE the sender's call ("-" when the line had no valid one);
// ENTRY the sender's LatestList index (-1 when the line changed no table).
// The receive loop flushes the trace at the end of each batch of lines, so
// a line is in the file by the time the station turns to anything else.
// Off, the trace costs one test of a pointer per monitor line.
#pragma once

#include <string>
#include <string_view>

// Opens (replacing) the trace file; false with a reason when it cannot.
bool TraceOpen(const std::string& path, std::string& error);
void TraceClose();
bool TraceOn();
void TraceLine(std::string_view kind, std::string_view source, int entry);
// Hands what was traced to the file.
void TraceFlush();
