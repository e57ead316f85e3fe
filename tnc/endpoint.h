// The station's own TNC behind the endpoints of today's TNCs and feeds:
//
//   kiss:DEVICE           a KISS TNC on a serial device, at the station's
//                         configured baud rate
//   kiss-tcp:HOST[:PORT]  a KISS TNC on a TCP port (a software TNC; 8001 by
//                         default)
//   feed:HOST[:PORT]      an internet feed server (14580 by default)
//
// Each runs the TNC of tnc/tnc.h on a thread of its own, which serves the
// station's port itself (the platform's served endpoint "served:N"): to the
// station it is a TNC on a serial line like any other, and it knows nothing
// of the station's state.  The thread opens the device or the connection
// once the station has said what it needs to know (ConfigureTncEndpoints),
// and opens it again with a growing pause when it goes away.  Each outage
// is reported once: a line on the terminal, and to the station as a device
// that failed (error 57); when the device is back the station is told so
// (SerialTakeReturned) and initialises its TNC again.  What the station's
// port has no room for waits in the KISS TNC's device; a feed's lines wait
// up to a limit and beyond it are dropped and counted.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

constexpr int KissDefaultPort = 8001;

// What an endpoint's thread drives: a KISS TNC on a serial device or at a
// TCP port, or an internet feed server.
enum class TncAir { KissDevice, KissTcp, Feed };

// The kinds of endpoint, one row a kind: the prefix that names it, the
// default port of its HOST[:PORT] (0: it names a device), what its thread
// drives, its form and what it is for kvor's --help, and what is said of
// one that is malformed (after the endpoint as written).  kvor's list of
// endpoints and its --help take their rows from here, and a test keeps
// the manual page and the README naming every one: a new kind is a row
// here, its air in the thread (endpoint.cpp), and its words in the docs.
struct TncEndpointKind {
    std::string_view prefix;
    int defaultPort;
    TncAir air;
    std::string_view form;
    std::string_view help;
    std::string_view problem;
};
std::span<const TncEndpointKind> TncEndpointKinds();
// The kind an endpoint names by its prefix; null when none does.
const TncEndpointKind* FindTncEndpointKind(std::string_view endpoint);

struct TncEndpointOptions {
    // The feed: the passcode ("" or "-1": listen only) and the filter (""
    // for a radius around the map's centre).
    std::string passcode;
    std::string filter;
    // Seconds between attempts to reach the device: the first pause, then
    // twice as long each time, up to the longest.
    double retryFirst = 1, retryMost = 60;
    // A feed server that says nothing for this long (they send a keepalive
    // line every 20 seconds or so) is taken as gone.
    double silentLimit = 120;
    // A line for the terminal; by default the platform's TerminalLine.
    std::function<void(const std::string&)> report;
};

// What the endpoints need of the station once it has read its
// configuration.
struct TncStationFacts {
    std::string call;                 // the own call, for the feed's login
    std::string version;
    long baud = 9600;                 // the TNC port's baud rate, for kiss:DEVICE
    double lat = 0, lonEast = 0;      // the map's centre, degrees, north and east positive
    double rangeMiles = 64;           // the map's range
};

// Whether an endpoint is one of these kinds (by its prefix).
bool IsTncEndpoint(std::string_view endpoint);
// What is wrong with such an endpoint, or "".
std::string TncEndpointProblem(const std::string& endpoint);
// The feed's default filter: a radius of the map's range around its centre,
// "r/LAT/LON/KM" with east positive.
std::string FeedRadiusFilter(double lat, double lonEast, double rangeMiles);

// Starts the TNC of an endpoint on a thread of its own and returns the
// endpoint the platform opens ("served:N"); "" with error set when the
// endpoint is malformed or nothing could be started.
std::string StartTncEndpoint(const std::string& endpoint, const TncEndpointOptions& options, std::string& error);
// Starts a gateway's feed (the station's --feed HOST[:PORT], 14580 by
// default) on a thread of its own: the feed of tnc/feed.h as a line link
// (FeedTnc::gateway) beside the station's radio, served to the station
// on a port of its own ("served:N", for COM3).  "" with error set when
// HOST[:PORT] or the options are malformed.
std::string StartFeedGateway(const std::string& hostPort, const TncEndpointOptions& options, std::string& error);
// The station's facts for every endpoint started: they may now open their
// devices and connections.
void ConfigureTncEndpoints(const TncStationFacts& facts);
// Whether a feed endpoint started in this process holds a passcode that
// lets it send: the feed takes its own copy at the start (the options'
// copy is the caller's to wipe) and wipes it when the login is refused or
// the feed ends.
bool TncEndpointsHoldPasscode();
// Stops every endpoint started in this process; each says on the terminal
// what it heard, dropped and sent.
void StopTncEndpoints();
