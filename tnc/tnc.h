// The TNC of the family the station drives, with its air pluggable.
//
// The station treats its TNC as an outside device: it writes commands and
// converse lines and reads monitor lines.  This is that device's behaviour
// written once: command mode with its "cmd:" prompt and a table of
// settings, converse mode in which every line becomes a packet, the monitor
// line of every packet heard, shaped by the settings (MRPT, HEADERLN,
// MSTAMP, AUTOLF, SCREENLN), the digipeater rule and the TNC's own beacon.
// What lies beyond the TNC (the air) is the owner's: the simulated net
// (sim/), a KISS TNC on a serial line or TCP port, or an internet feed
// (tnc/kiss.h, tnc/feed.h).  The owner derives from Tnc2, says what
// happens to a packet the TNC sends (Transmit, Repeat), and hands it each
// packet heard (Receive).
//
// Nothing here reads or writes the station's state.  The TNC is a plain
// state machine: bytes in, bytes out, the time given with every call (in
// seconds of the owner's clock), so tests drive it without threads.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A packet on the air: the header, the digipeaters in the order they
// repeat it and how many of them have, and the information field.  A raw
// packet is a line that is printed exactly as its text, with no header
// rules (a broken line of the simulated net).
struct TncPacket {
    std::string source, dest;
    std::vector<std::string> path;   // digipeaters in the order they repeat
    int repeated = 0;                // how many of them have repeated it
    std::string info;
    bool raw = false;
    std::string text;
};

// A call sign the TNC takes: 1 to 6 letters and digits, an SSID of 0 to 15.
bool TncValidCall(std::string_view c);

// The digipeater's duplicate check: a packet repeated once is not repeated
// again for this many seconds.
constexpr double TncDupeSeconds = 30;
// Longest line the TNC takes from the station; the rest of a longer one is
// dropped.
constexpr size_t TncLineLimit = 256;

// A packet from outside (a KISS TNC, an internet feed) made fit for the
// monitor line the station reads: a carriage return or line feed in the
// information field becomes a blank (those at its end are dropped), so a
// heard packet is always one line, and a field that would make the
// monitor line longer than TncMonitorLimit is cut.  Every other byte goes
// to the station as it came, as a TNC-2 prints it: the bytes of a
// position encoded in the destination (characters 28 to 31, 127) are
// data, and the station makes control characters blanks itself, where it
// stores or shows text.  The simulated net's packets are printed as its
// scenario wrote them.
constexpr size_t TncMonitorLimit = 480;
void TncCleanForMonitor(TncPacket& p);

struct Tnc2 {
    Tnc2();
    virtual ~Tnc2() = default;

    // ---- The owner's calls ----
    // Bytes from the station at time t.
    void Keys(std::string_view bytes, double t);
    // A packet heard on the air at t: repeated when DIGIPEAT and the next
    // unused digipeater (MYCALL or MYALIAS) ask for it, printed as a
    // monitor line.
    void Receive(const TncPacket& p, double t);
    // The TNC's own beacon (BEACON EVERY n with a BTEXT), when nextBeacon
    // has come.
    void Beacon(double t);
    // What the TNC printed for the station since the last call.
    std::string TakeOutput();
    // A setting as the TNC shows it ("ECHO OFF", "UNPROTO KVOR VIA RELAY").
    std::string Show(std::string_view name) const;
    std::string MyCall() const;
    bool On(const std::string& name) const;
    int Number(const std::string& name) const;

    // ---- The air: the owner's ----
    // A packet this TNC sends: a converse line or its own beacon.
    virtual void Transmit(const TncPacket& p, double t) = 0;
    // A packet this TNC repeats as a digipeater (its hop marked used).
    virtual void Repeat(const TncPacket& p, double t) { Transmit(p, t); }

    // The wall clock (seconds since 1970) for MSTAMP's time stamps, and the
    // local offset from UTC; unset: the machine's.
    double clock = 0;
    std::optional<int> utcOffsetMinutes;

    // ---- Inner working (plain, so tests may look) ----
    bool commandMode = false;
    std::map<std::string, std::string> settings;   // by full command name, as shown
    std::string unprotoDest = "CQ";
    std::vector<std::string> unprotoPath;
    std::string line;                               // the line being typed
    int column = 0;                                 // characters on the output line so far
    std::string out;
    double nextBeacon = -1;                         // owner's time of the next own beacon; -1: none
    std::deque<std::pair<double, std::string>> repeatedLately;   // the duplicate check

    void Emit(std::string_view s);
    void EmitLine(std::string_view s);
    void Prompt();
    void Key(char c, double t);
    void Command(const std::string& text, double t);
    void SendLine(double t);
    void Monitor(const TncPacket& p);
    // The wall clock as text (strftime format), in UTC or local time.
    std::string Stamp(bool utc, const char* fmt) const;
};
