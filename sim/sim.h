// The simulated net: a TNC of the family the station drives and the traffic
// of a scenario that it hears.
//
// The station treats its TNC as an outside device, and so does this code:
// nothing here reads or writes the station's state.  The TNC is a plain
// state machine (bytes from the station in, bytes for the station out, the
// clock given with every call), so tests drive it without threads.  Around
// it sit two transports: the in-process endpoint behind `--com1 sim`
// (endpoint.cpp, a socket pair and a thread on the real clock) and the
// kvor-tncsim program (a pseudo-terminal or a TCP port).
//
// A scenario is plain text (docs/sim.md): lines heard at time offsets,
// repeating lines, moving stations whose reports are computed from course
// and speed, and digipeaters that repeat the station's own packets.  Its
// entries stand on one of two sides: the radio (heard by the TNC) or the
// internet feed (served by the feed server as feed lines), so that one
// scenario plays both ends of a gateway.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/feed.h"
#include "tnc/kiss.h"
#include "tnc/tnc.h"

// ---- Packets ---------------------------------------------------------------

// The packets of the simulated air are the TNC's (tnc/tnc.h).
using SimPacket = TncPacket;

// "SOURCE>DEST,DIGI1*,DIGI2:info" into a packet ("*" marks the last digipeater
// that repeated it).  False when the text has no ">" before its first ":".
bool SimParsePacket(std::string_view text, SimPacket& p);
// The packet written out with its full path, for the air log.
std::string SimPacketText(const SimPacket& p);

// ---- Scenarios -------------------------------------------------------------

enum class SimForm { Stamped, Zulu, Plain, Gga, Rmc, Object, Tracker, Compressed };

struct SimMover {
    double lat = 0, lon = 0;          // where it starts: degrees, north and east positive
    double course = 0, speed = 0;     // degrees true, knots
    double range = 0;                 // turns back this many nautical miles out; 0: never
    double altitude = 0;              // metres, for GGA
    char symbol = '>';
    std::vector<SimForm> forms{SimForm::Stamped};
    std::string object;               // the object's name (form object)
    std::string comment;
};

struct SimEntry {
    int line = 0;                     // line of the scenario text
    double at = 0;                    // first time, seconds after the scenario starts
    double every = 0;                 // 0: once
    double jitter = 0;                // each time is late by up to this many seconds
    int times = 0;                    // at most this many times; 0: no limit
    bool answers = false;             // sends again when someone asks "?KVOR?"
    bool wx = false;                  // sends again when someone asks "?WX?"
    bool untilAck = false;            // a message: stops once the station acknowledges it
    bool noAck = false;               // the sender never acknowledges the station's messages
    int ackFrom = 1;                  // it acknowledges a line from its ackFrom-th copy on
    bool raw = false;                 // the line is printed exactly as written
    std::string source;               // the sender, upper case
    std::string text;                 // the monitor line, placeholders unexpanded
    bool moving = false;              // a mover: the fields below make its reports
    std::string dest = "KVOR";
    std::vector<std::string> path;
    int repeated = 0;                 // hops of the path marked used ("W3DIG*,WIDE2-1")
    SimMover mover;
    bool feed = false;                // on the internet feed's side, not the radio's
};

struct SimDigi {
    std::string call;
    std::vector<std::string> aliases;
    double delay = 1;                 // seconds before the repeated copy is heard
};

struct SimScenario {
    std::vector<SimEntry> entries;
    std::vector<SimDigi> digis;
    double answerMin = 3, answerMax = 20;   // delay of the answers to a query
    uint32_t seed = 1;
    // The call the TNC remembers from an earlier session, as a TNC keeps its
    // MYCALL in memory that lasts through power-off; NOCALL when empty.
    std::string myCall;
};

// Reads a scenario.  On a fault returns false with error "line N: ...".
bool SimParseScenario(std::string_view text, SimScenario& out, std::string& error);
// The same from a file; errors begin with the file name.
bool SimLoadScenario(const std::string& path, SimScenario& out, std::string& error);
// The scenario compiled in: a net on the Chesapeake Bay near 39 N, 76.5 W.
std::string_view SimDefaultScenario();
// The gateway's scenario compiled in: a public-service event on the same
// bay, its field stations on the radio and its headquarters and other
// stations on the internet feed.
std::string_view SimGateScenario();
// How many of a scenario's entries are on the feed's side.
size_t SimFeedEntries(const SimScenario& sc);
// A packet as a line of the feed: as it is when its path holds the feed's
// q construct ("qA..."); else with the simulated server's own: a packet
// from the internet ("TCPIP*,qAC,KVORSIM") when it has no path, one a
// gateway heard ("...,qAR,KVORSIM") when it has.
std::string SimFeedLine(const SimPacket& p);

// Where a mover is t seconds after the scenario starts, and its heading then
// (a mover that has turned back heads the other way).
void SimMoverAt(const SimMover& m, double t, double& lat, double& lon, double& course);
// Degrees (north and east positive) as a position's text: degreeDigits
// digits of degrees, the minutes in two digits and `decimals` decimals,
// then `separator` and the hemisphere letter, pos or neg.  Every position
// text of the simulated net is made here.
std::string SimDegreesText(double v, int degreeDigits, int decimals, const char* separator, char pos, char neg);
// DDMM.mmN and DDDMM.mmW, minutes rounded to hundredths.
std::string SimLatText(double lat);
std::string SimLonText(double lon);
// The NMEA checksum (two hexadecimal digits) of the text between "$" and "*".
std::string SimNmeaChecksum(std::string_view body);
// Today's forms of a position with its course and speed (degrees north and
// east positive; course in degrees, speed in knots).  The compressed form:
// 13 characters, primary table.  The tracker's form: the destination call
// (latitude, north and west flags, message bits "en route") and the
// information field from its "`" to the symbol table; its bytes may be any
// from 28 to 127.
std::string SimCompressed(double lat, double lon, long course, long knots, char symbol);
void SimTrackerReport(double lat, double lon, long course, long knots, char symbol, std::string& dest,
                      std::string& info);
// Degrees as an NMEA field pair: DDMM.mmm (degreeDigits 2) or DDDMM.mmm
// (3), a comma and the hemisphere letter.
std::string SimNmeaDegrees(double v, int degreeDigits, char pos, char neg);
// A scenario's time (seconds, or a number and s, m or h) and degrees (a
// hemisphere letter, or signed with north and east positive).
bool SimParseTime(std::string_view w, double& v);
bool SimParseDegrees(std::string_view w, bool latitude, double& v);

// A placeholder of a scenario line begins at t[i]: "{", a lower-case name
// (letters, digits, ":" and "-") and "}".  Any other "{" is a character of
// the line, like the one before a message number.
bool SimPlaceholderAt(std::string_view t, size_t i, std::string_view& name, size_t& close);

// Bytes made readable for a log: printable characters as they are, "\\" for
// a backslash, "\r", "\n" and "\xHH" for the rest.  SimUnescape undoes it.
std::string SimEscape(std::string_view bytes);
std::string SimUnescape(std::string_view text);

// ---- The TNC ---------------------------------------------------------------

struct SimAirEvent {
    double at;             // scenario seconds
    // "tx" sent by this TNC (or by the feed's client), "rx" heard on the
    // radio, "digi" repeated, "lost" not heard, "net" a line of the feed's
    // side of the scenario (before the server's filter)
    std::string kind;
    std::string text;      // the packet in full
};

// The start of a scenario that several endpoints play together (the radio
// and the feed of one gateway scenario, in kvor-tncsim or in the station's
// process): the first endpoint to start sets it, and the others join the
// scenario where it stands.  Shared between threads.
struct SimSharedStart {
    std::atomic<double> at{-1};
    // The start, set to now when there is none yet.
    double Begin(double now) {
        double none = -1;
        return at.compare_exchange_strong(none, now) ? now : none;
    }
};
// An endpoint that joins a scenario already running hears what fell due in
// this many seconds before it joined; what is older it has missed.
constexpr double SimJoinSeconds = 30;

// A steady load on one side for a load run: `rate` lines a second of the
// clock from many senders, every line different.  On the radio, positions
// and status reports, two senders in three heard directly and the rest
// through a digipeater; on the feed, positions, status reports and
// messages among the senders, from the internet and from other gateways.
// The senders stand within km kilometres of lat, lon.
struct SimLoad {
    double rate = 0;                  // 0: none
    double lat = 38.98, lon = -76.5, km = 20;
    double next = -1;                 // scenario time of the next line
    long sent = 0;
};
// The load's line number i on the radio or the feed side; digi is the call
// of the digipeater that repeats some of the radio's.
SimPacket SimLoadPacket(const SimLoad& load, long i, bool feed, const std::string& digi);

// The TNC of the family the station drives (tnc/tnc.h) with the simulated
// net for its air.  `now` is the clock in seconds (the real clock: seconds
// since 1970; tests give any).  The scenario's own clock starts with Start
// or, failing that, at the first bytes the station sends, so a station that
// comes up late still hears the scenario from its beginning.
//
// With `kiss` set it is a KISS TNC instead: the station sends KISS frames
// and the TNC passes them to the air as they are; every packet heard goes to
// the station as a KISS frame (tnc/kiss.h).
//
// It plays the entries of the radio's side (playsRadio); the feed server's
// TNC plays the feed's side too (playsFeed), or the feed's alone when a
// radio endpoint plays the radio's.  A TNC that plays the feed is the
// feed's air: what its client sends is not digipeated, and nothing it
// hears goes out as a monitor line.
struct SimTnc : Tnc2 {
    explicit SimTnc(SimScenario sc = {});

    void Start(double now);
    void Input(std::string_view bytes, double now);
    void Tick(double now);
    // Seconds from now until something is due (at most `cap`).
    double NextDue(double now, double cap = 1) const;

    double speed = 1;                           // scenario seconds per clock second
    bool kiss = false;
    bool playsRadio = true, playsFeed = false;
    std::shared_ptr<SimSharedStart> shared;     // the start it shares with other endpoints
    SimLoad load;
    std::vector<SimAirEvent> air;               // the owner takes and clears it

    // ---- inner working (plain, so tests may look) ----
    struct Run {
        double base = 0, due = 0;               // regular time and the time with jitter
        int count = 0;
        bool done = false;
        double answerAt = -1;                   // an extra copy answering a query
    };
    struct Pending {
        double at;
        SimPacket packet;
        bool own = false;                       // a copy of our own packet heard back
        bool net = false;                       // a line of the feed, not a packet on the radio
    };
    SimScenario scenario;
    std::vector<Run> runs;
    std::vector<Pending> pending;
    bool started = false;
    double startClock = 0;
    std::mt19937 rng;
    KissDeframer frames;                        // what the station sends, with kiss set
    std::map<std::string, int> copiesHeard;      // message lines heard, by sender, addressee and text

    double ScenarioTime(double now) const { return (now - startClock) * speed; }
    bool Plays(const SimEntry& e) const { return e.feed ? playsFeed : playsRadio; }
    // The TNC's air: a packet it sends, and one it repeats.
    void Transmit(const SimPacket& p, double st) override;
    void Repeat(const SimPacket& p, double st) override;
    void Hear(const SimPacket& p, double st, bool own);
    // A line of the feed's side; text, when given, is the line as written.
    void HearOnFeed(const SimPacket& p, double st, const std::string* text = nullptr);
    void HeardQuery(const SimPacket& p, double st);
    void Emission(size_t i, double st);
    void LoadLine(double st);
    // Entry i joins late: what fell due before `until` is passed over.
    void PassOver(size_t i, double until);
    std::string Expand(const SimEntry& e);
    double Uniform(double lo, double hi);
};

// ---- The internet feed server ---------------------------------------------

// The feed server kvor-tncsim plays (--feed PORT): it greets the client,
// checks its login line ("user CALL pass PASSCODE vers NAME VERSION
// [filter ...]"), plays the scenario and sends each line of it as a feed
// line when the login's radius filter (r/LAT/LON/KM) passes it: a report
// whose position lies within the radius, a packet of a station last placed
// within it, a message to the logged-in call or to a station whose packets
// the client has passed on from its radio.  Without a radius filter only
// those messages pass.  Served alone it plays both sides of the scenario,
// the radio's as a gateway of its own heard them ("qAR,KVORSIM" after the
// path); beside a radio endpoint (tnc.playsRadio false) only the feed's.
//
// Packet lines from a client with a passcode other than -1 go on the
// feed's air, so that the scenario's stations answer messages: its own
// ("CALL>DEST,TCPIP*:...") and those it passes on from its radio
// ("SRC>DEST,PATH,qAR,CALL:...").  Others are refused.  A "# keepalive"
// line every 20 seconds.  A plain state machine, like the TNC.
struct SimFeedServer {
    explicit SimFeedServer(SimScenario sc = {});

    void Input(std::string_view bytes, double now);
    void Tick(double now);
    std::string TakeOutput();
    double NextDue(double now, double cap = 1) const;
    // A line of the client for a log: the passcode of a login line hidden.
    static std::string ForLog(std::string_view line);

    SimTnc tnc;                                 // the scenario and its air
    bool loggedIn = false, canSend = false, closed = false;
    std::string call;
    bool radius = false;
    double lat = 0, lon = 0, km = 0;            // the radius filter, east positive
    std::map<std::string, bool> placedWithin;   // by station: its last position within the radius
    std::map<std::string, bool> gatedFrom;      // stations whose packets the client passed on
    std::vector<SimAirEvent> air;               // the owner takes and clears it
    std::vector<std::string> said;              // the client's lines as ForLog gives them; the owner clears it
    std::vector<std::string> refusals;          // those of them refused, the same way; the owner clears it
    long served = 0;                            // packet lines sent to the client
    long own = 0, gated = 0;                    // the client's lines taken: its own, passed on from its radio
    long refused = 0;                           // packet lines of the client not put on the air
    double nextKeepalive = -1;
    FeedLineReader reader;
    std::string out;

    void Line(const std::string& l, double now);
    void Pass(const SimAirEvent& e);
};
// The call after the q construct of a feed line ("qAR,K3GATE" gives
// K3GATE), upper case; "" when its header has none.
std::string SimFeedGate(std::string_view line);
// The position in a packet's information field, in the station's forms
// (DDMM.mmN/DDDMM.mmW with any separator) or an NMEA sentence's; false
// when there is none.  Degrees, north and east positive.
bool SimFindPosition(std::string_view info, double& lat, double& lon);

// ---- The navigation devices for COM2 ---------------------------------------

// A GPS receiver: NMEA sentences at 4800 baud, a fix every `every` seconds,
// of a position moving with course and speed (docs/sim.md).
struct SimGpsSetup {
    SimMover mover;                    // where it starts, course, speed, range, altitude
    double every = 1;                  // seconds between fixes
    std::vector<std::string> sentences{"GGA", "GSA", "VTG", "RMC", "GLL"};
    std::string talker = "GP";
    double noFixFrom = -1, noFixFor = 0;   // a stretch without a fix
};
// A weather station: a 15-character record of hexadecimal digits and a
// carriage return every `every` seconds at 2400 baud.
struct SimWxSetup {
    double direction = 200;            // degrees the wind comes from
    double speed = 8;                  // miles per hour
    double temperature = 45;           // degrees Fahrenheit
    double rain = 0;                   // the rain counter's start, inches
    double rainRate = 0;               // inches per hour
    double every = 2;
    bool steady = false;               // wind and temperature do not wander
    uint32_t seed = 1;
};
// Read a device's settings; on a fault false with error "line N: ...".
bool SimParseGps(std::string_view text, SimGpsSetup& out, std::string& error);
bool SimParseWx(std::string_view text, SimWxSetup& out, std::string& error);

// The devices as plain state machines, like the TNC: the clock given with
// every call (seconds; they start at the first Tick), what they send taken
// with TakeOutput.  What the station sends them is ignored.
struct SimGps {
    explicit SimGps(SimGpsSetup s = {});
    void Input(std::string_view, double) {}
    void Tick(double now);
    std::string TakeOutput();
    double NextDue(double now, double cap = 1) const;
    // The sentences of the fix at t seconds after the start, each with its
    // carriage return and line feed; utc is the time they carry (seconds
    // since 1970).
    std::vector<std::string> Fix(double t, double utc) const;

    SimGpsSetup setup;
    bool started = false;
    double start = 0;
    int fixes = 0;                     // fixes whose sentences are all out
    std::vector<std::pair<double, std::string>> queue;   // lines due, by clock
    std::string out;
};

struct SimWeatherStation {
    explicit SimWeatherStation(SimWxSetup s = {});
    void Input(std::string_view, double) {}
    void Tick(double now);
    std::string TakeOutput();
    double NextDue(double now, double cap = 1) const;
    // The record of the present readings, without its carriage return.
    std::string Record() const;

    SimWxSetup setup;
    double direction, speed, temperature, rain;
    bool started = false;
    double start = 0;
    int records = 0;
    std::string out;
    std::mt19937 rng;
};

// ---- The in-process endpoint -----------------------------------------------

// Starts a simulated device on a thread of its own and returns the endpoint
// the platform opens ("fd:N"): the TNC and its net for "sim" or
// "sim:SCENARIO", the GPS for "sim-gps" or "sim-gps:FILE", the weather
// station for "sim-wx" or "sim-wx:FILE".  On a fault returns "" with error
// set.
// myCall, when not empty, is the call the TNC remembers (see SimScenario).
std::string StartSimEndpoint(const std::string& endpoint, std::string& error, const std::string& myCall = "");
// The same for the radio of the built-in gateway's scenario
// (SimGateScenario), beside its feed server (SimStartFeedServer).
std::string StartSimGateRadio(std::string& error, const std::string& myCall = "");
// Starts the feed server of a scenario (SimFeedServer) on a thread of its
// own, listening on a free port of the loopback interface, and returns
// "127.0.0.1:PORT"; "" with error set on a fault.  The scenario is "" or
// "sim" for the built-in gateway scenario, "sim:FILE" or FILE for a file.
// It serves the feed's side of the scenario only, one client at a time,
// and shares the scenario's clock with the simulated TNCs of this process:
// give --com1 the same scenario, and the radio's side is heard there.
std::string SimStartFeedServer(const std::string& scenario, std::string& error);
// Stops every simulated TNC and feed server started in this process; those
// started after it begin a scenario clock of their own.
void StopSimEndpoints();
// Whether an endpoint names a simulated device.
bool IsSimEndpoint(const std::string& endpoint);
