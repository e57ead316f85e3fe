// The TNC port: its line reader, the station's own commands and converse
// lines, the initialisation and the short command-mode visit before a
// beacon.
#pragma once

#include <string>
#include <string_view>

// Empties RxBuffer and drops everything waiting on the TNC port.
void FlushTncInput();
// One line from the TNC port into RxLine, waiting at most limit seconds.
// RxContinues tells whether the line is the rest of a heard packet (it
// followed one without a pause); RxInPacket whether it is a heard packet
// or a piece of one.
void ReadTncLine(float limit);
// A complete line into RxLine, as ReadTncLine, if one is there now;
// false, without waiting, when there is none.
bool TakeTncLine();
// Text taken from the port goes back before what RxBuffer holds, to be
// read again.
void PutBackTncText(const std::string& text);
// A line that begins as a heard packet does: a source of 3 to 9 characters,
// ">", and a ":" after it (after the TNC's prompt, if there is one).
bool IsMonitorLine(std::string_view line);
inline void ReadTncLine1() { ReadTncLine(1); }
inline void ReadTncLine4() { ReadTncLine(4); }
// The line reader's limits: a line still without its carriage return at
// this length is cut and the rest of it, up to the carriage return, dropped.
constexpr int RxLineLimit = 512;
// The TNC port's receive buffer: a full minute of a busy 9600-baud channel
// (960 characters a second), held while the station is blocked in a prompt,
// a replay or a visit to the TNC; what it cannot take stays in the device.
// The station was made for a PC whose buffer held 2048 characters, which a
// busy channel fills in two seconds.
constexpr int TncReceiveBuffer = 65536;

// A command of the station's own to the TNC: the text and a carriage return.
void TncCommand(std::string_view text);
// A converse-mode line (a packet): the text with every control character
// removed, and a carriage return.  A gateway gives the feed a copy.
void TncConverse(std::string_view text);
// The same for a third-party packet the gateway puts on the radio: no
// copy of it goes to the feed.
void TncThirdParty(std::string_view text);

void InitialiseTnc(const std::string& path);
// When the TNC port's device came back after it went away (a TNC switched
// off and on, a TCP TNC or a feed that returned), the TNC may have lost its
// settings: it is initialised again, as ctrl-I does.  With transmitting off
// the initialisation waits until it is on again.
void InitialiseReturnedTnc();
// The TNC goes back to the operator's own settings when the station
// quits: its beacon every so many tens of seconds (beaconEvery), echo,
// flow control, the BK and AUTO settings.  A station that never placed
// itself leaves the TNC's beacon off ("B E 0", as the initialisation set
// it): its beacon text would tell the net, or an older text a position
// this station no longer stands at.
void HandBackTnc(std::string beaconEvery);
void PrepareTncForBeacon();
void ShowSendingToTnc();
void ShowNonStandardTncs();
