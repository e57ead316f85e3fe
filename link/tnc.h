// The TNC port: its line reader, the station's own commands and converse
// lines, the initialisation and the short command-mode visit before a
// beacon.
#pragma once

#include <string>
#include <string_view>

// Empties RxBuffer and drops everything waiting on the TNC port.
void FlushTncInput();
// One line from the TNC port into RxLine, waiting at most limit seconds.
void ReadTncLine(float limit);
inline void ReadTncLine1() { ReadTncLine(1); }
inline void ReadTncLine4() { ReadTncLine(4); }
// The line reader's limits: a line still without its carriage return at
// this length is cut and the rest of it, up to the carriage return, dropped.
constexpr int RxLineLimit = 512;

// A command of the station's own to the TNC: the text and a carriage return.
void TncCommand(std::string_view text);
// A converse-mode line (a packet): the text with every control character
// removed, and a carriage return.
void TncConverse(std::string_view text);

void InitialiseTnc(const std::string& path);
// When the TNC port's device came back after it went away (a TNC switched
// off and on, a TCP TNC or a feed that returned), the TNC may have lost its
// settings: it is initialised again, as ctrl-I does.  With transmitting off
// the initialisation waits until it is on again.
void InitialiseReturnedTnc();
void PrepareTncForBeacon();
void ShowSendingToTnc();
void ShowNonStandardTncs();
// The screen shown when the station goes back to work after talk mode or a
// prompt it left: "KVOR HAS RESUMED PROCESSING...".
void ShowResumeScreen();
