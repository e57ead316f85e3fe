// The gateway between the radio (the TNC on COM1) and the internet feed
// (COM3, kvor --feed): what the radio hears goes to the feed, and messages
// from the feed to stations heard on the radio go out on the radio.
//
// The rules are plain functions of a GateState, a line and the time, so
// that tests can drive them without the station; the routines below them
// join them to the station: the receive loop hands them its lines, and
// they write to the feed's port and to the TNC.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/state.h"

// The same packet (source, destination, information) goes to the feed or
// to the radio once in this many seconds.
constexpr double GateDupSeconds = 30;
// A station counts as on the radio this long after it was last heard
// directly.
constexpr double GateHeardSeconds = 30 * 60;
// The longest third-party packet put on the radio: the TNC's PACLEN, as
// the station sets it; a longer line would go out as two packets.
constexpr size_t GateRadioLimit = 128;
// What GATERATE= takes: packets a minute onto the radio, at most and by
// default (a third-party packet takes about a second of a 1200-baud
// channel: ten a minute leave it most of its time).
constexpr int GateRateMost = 60;
constexpr int GateRateDefault = 10;

// A packet as the gateway reads it.
struct GatePacket {
    std::string source, dest;
    std::vector<std::string> path;   // as heard, with the "*" of a repeating digipeater
    std::string info;
};
// "SOURCE>DEST,PATH:info", the header as a TNC prints it with its path: the
// source, destination and up to 8 digipeaters radio calls (1 to 6 letters
// and digits, an SSID of 0 to 15; a digipeater's "*" after it).  False
// when the header is not sound.
bool GateParseRadio(std::string_view line, GatePacket& p);
// "SOURCE>DEST,PATH:info" as the feed's link prints it: calls and path
// entries of 1 to 9 printable characters, "TCPIP*" last in the path of a
// packet that came from the internet.
bool GateParseFeed(std::string_view line, GatePacket& p);
// Whether no digipeater has repeated the packet (no "*" in its path).
bool GateHeardDirectly(const GatePacket& p);
// The addressee of a message in today's form (":ADDRESSEE:text"), blanks
// taken off; "" when the information is no message.
std::string GateAddressee(std::string_view info);
const char* GateDropName(GateDrop d);

// The gateway's clock from the station's (seconds since midnight): it goes
// on through midnight.
double GateClock(GateState& g, float timer);

// A line heard on the radio (the TNC's, with its path): the line for the
// feed in out ("" when it is not gated) and why not.  Notes the stations
// heard directly.
GateDrop GateFromRadio(GateState& g, std::string_view line, std::string_view ownCall, double now, std::string& out);
// One of the station's own transmissions (its information field) for the
// feed.
GateDrop GateOwn(GateState& g, std::string_view info, std::string_view ownCall, std::string& out);
// A packet line of the feed: the third-party packets for the radio in out
// (a message, and after it its sender's position when the gateway holds
// one that has not gone out lately), none when it is not gated, and why.
// Notes the stations heard on the feed from the internet (a station that
// another gateway heard on its radio is not one of them) and the
// positions of all.
GateDrop GateFromFeed(GateState& g, std::string_view line, std::string_view ownCall, double now, int perMinute,
                      bool transmitting, std::vector<std::string>& out);
// Forgets what no rule needs any longer.
void GatePrune(GateState& g, double now);
// The gateway's counts in one line.
std::string GateSummary(const GateState& g);

// ---- The station's gateway ----
// Whether the feed's port has lines for the receive loop.
bool FeedLinesWaiting();
// A line of the feed's own about the login ("#GATE ...").
void GateFeedStatus(std::string_view line);
// What the receive loop heard on the radio, as the TNC printed it (its
// prompt taken off), and a line of the feed.
void GateRadioLine(const std::string& line);
void GateFeedLine(const std::string& line);
// The station's own converse line, as it went to the TNC.
void GateOwnTransmission(std::string_view info);
// The receive loop's line without its path: the header as the station
// reads it.
std::string WithoutPath(const std::string& line);
// The gateway's screen: its state and counts (alt-G).
void ShowGateInfo();
