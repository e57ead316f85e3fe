// The packet link's state: the TNC port's working values and its line
// reader, the current monitor line and what was found in it, the decoders'
// working values, the schedule of the station's own transmissions, its
// random generator, and the message lists.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <random>
#include <string>

#include "core/table.h"

// Today's packet forms (link/forms.h), as read from one information field.
// What refuses a report: its form cannot be read, its position lies beyond
// the poles or the date line, or its time stamp cannot be.
enum class FormFault { None, Form, Position, Time };

// A position: its texts as a record holds them (DDMM.mmN, DDDMM.mmW), its
// symbol table character ("/", "\\" or an overlay digit or capital letter)
// and symbol code, its course and speed when it carries them, and what its
// form adds to the comment (a range "RNGrrrr", an altitude "/A=nnnnnn").
struct FormPosition {
    std::string lat = "0000.00N";
    std::string lon = "00000.00W";
    char table = '/';
    char symbol = ' ';
    bool hasCourse = false;
    int course = 0, speed = 0;
    std::string extra;
    int ambiguity = 0;   // minute digits left blank by the sender, 0 to 4
};

// A weather report's values as they came (three characters each, dots when
// not known), and its other fields as they came, to be kept.
struct FormWeather {
    std::string direction = "...", speed = "...", temperature = "...";
    std::string rain;        // the rain part of the record: "/R" and 3 characters, or "/None"
    std::string others;      // gust, humidity, pressure and the rest, as received
    bool any = false;        // at least one field was read
};

enum class TodayKind { None, Position, Object, Item, Weather, Status };

// The monitor line being handled and what its header says.  The receive
// loop makes it new at the start of every line (ReceiveLine), so nothing
// of one line is taken for the next's; what is meant to outlive a line is
// kept apart in LinkState.
struct HeardLine {
    // The line as the station reads it: its prompt prefix gone, its
    // control characters blanks.  The object rewrite makes it the object's
    // own line, and a third-party packet the packet it carries.
    std::string text;
    // The line as it came from the air, its prompt prefix gone: the bytes
    // of a position encoded in the destination are read from here.
    std::string raw;
    // Its four-character label on row 25 and in the trace.
    std::string kind = "Hrd:";
    // The source call as the header gives it, and padded to 9 characters;
    // the station key (the sender's call in 10 characters, or an object's
    // name); the destination's first two characters; the position of the
    // ":" that ends the header (information character k is text character
    // colon + k).
    std::string source, source9, key10, destPrefix;
    int colon = 0;
    // The information field, as a beacon text keeps it.
    std::string info;
};

// What one information field in today's forms is.  kind None: not one of
// today's forms (the station's own forms and beacon texts stay with the
// receive loop).  A fault refuses the field; Form means it began like one
// of today's forms and was not one.
struct TodayForm {
    TodayKind kind = TodayKind::None;
    FormFault fault = FormFault::None;
    char reportKind = '!';          // column 18: "!", "@", "z" or "*"
    std::string stamp = "******";   // columns 19-24
    bool stamped = false;           // the form carried a time stamp
    FormPosition pos;
    std::string comment;            // after the position and its extension, cleaned
    std::string name;               // object or item: 9 characters
    bool killed = false;
    bool weather = false;           // a weather report (wx holds it)
    FormWeather wx;
    bool needed = false;            // a form the station's own decoders would misread
};

// Why a packet was not gated, one count each (GateState::dropped).
enum class GateDrop {
    None,
    BadHeader,      // no sound header (calls, path)
    LocalPath,      // TCPIP, TCPXX, NOGATE or RFONLY in the path
    FromInternet,   // a third-party packet that came from the internet
    Query,          // information beginning "?"
    Duplicate,      // the same packet gated less than GateDupSeconds ago
    Own,            // the station's own packet heard back
    LineEnd,        // a carriage return or line feed in the information
    NotVerified,    // the feed has not answered the login as verified
    NotMessage,     // from the feed: no message, acknowledgement or rejection
    NotHeard,       // ... to a station not heard directly on the radio lately
    HeardOnFeed,    // ... to a station heard through the feed since
    TooLong,        // ... longer than the TNC sends as one packet
    NoTransmit,     // ... while the station transmits nothing
    Rate,           // ... beyond the most a minute
    Count
};

// The gateway between the radio (COM1) and the internet feed (COM3): what
// it knows of the stations on each side, what it gated lately, and its
// counts.  Times are seconds of the gateway's own clock, which goes on
// through midnight (link/gate.h).
struct GateState {
    bool on = false;                          // the station has a feed beside its radio
    enum class Login { Away, Unverified, Verified } login = Login::Away;
    bool wasVerified = false;                 // the login was verified once in this run
    // The line of the feed being read, not yet ended.
    std::string rx;
    // Stations heard directly on the radio (no digipeater had repeated the
    // packet), and stations whose packets came through the feed from the
    // internet (not from another gateway's radio): when, by call.
    std::map<std::string, double> heardDirect, heardOnFeed;
    // The packets gated each way: when first, by source, destination and
    // information.
    std::map<std::string, double> gatedToFeed, gatedToRadio;
    // The last position report of each station of the feed: when, and
    // "DEST:info"; and when that station's position last went out on the
    // radio.
    std::map<std::string, std::pair<double, std::string>> feedPosition;
    std::map<std::string, double> positionSent;
    // The times the packets gated to the radio went out, the last minute's.
    std::deque<double> toRadioTimes;
    double lastPrune = 0;
    // The clock: the last reading of the station's (seconds since
    // midnight) and the days gone by since the start.
    float lastTimer = -1;
    double days = 0;
    // Counts.
    long toFeed = 0, ownToFeed = 0, toRadio = 0, positionsToRadio = 0, feedHeard = 0;
    std::array<long, size_t(GateDrop::Count)> dropped{};
    std::array<long, size_t(GateDrop::Count)> droppedFromFeed{};
};

struct LinkState {
    // TNC port.
    std::string PendingTncCommand;     // queued for the next command-mode visit
    // The TNC line reader: characters taken from the port but not yet
    // returned as a line, and the line returned last (the receive loop
    // takes its prompt off and blanks its control characters; the connect
    // report is looked for in it once the loop has taken every line).
    std::string RxBuffer;
    std::string RxLine;
    bool RxTimedOut = false;
    bool RxOverlong = false;   // the line being read ran past its limit
    // Whether the first character in RxBuffer began after a pause on the
    // port, whether RxLine did, whether RxLine is the rest of a heard
    // packet, and whether it is a heard packet or a piece of one.
    bool RxStartAfterPause = false;
    bool RxLineFresh = false;
    bool RxContinues = false;
    bool RxInPacket = false;
    // The TNC's answer to "UN " as read last, and the position of its "VIA"
    // (0 when it had none).
    std::string PathAnswer;
    int PathVia = 0;

    // The monitor line being handled.
    HeardLine Line;
    // The station key of the last line that named a station: a VTG
    // sentence on a line of its own continues that station's report.
    std::string LastStationKey10;
    // Whether the beacon text just stored is the one the entry had (the
    // new-beacon line is not shown again for it).
    bool SameText = false;
    float SatfacHeardTime = 0;

    // Decoders.
    std::string CommentPrefix;
    int CommentStart = 0;
    std::string Comment;
    int CommentLen = 0;
    // The current line's information field in today's forms.
    TodayForm Today;

    // Schedule of own transmissions: periods in seconds, due times in
    // seconds since midnight.
    float BcnPeriod = 5, PosPeriod = 5, ObjPeriod = 5, MsgPeriod = 5;
    float BcnDue = 0, PosDue = 0, ObjDue = 0, MsgDue = 0;
    float LastScheduleRun = 0;
    std::string LastPositSent;
    // The clock reading (seconds since midnight) at which a temporary beam
    // heading was entered; 0 when no withdrawal is pending.
    float BeamTime = 0;
    bool ObjectsSent = false;
    bool MessagesSent = false;
    // The random delays (the answer to a query, the weather query's): a
    // fresh station draws the same numbers every time, so tests can tell
    // them; the program seeds it from the system when it starts.
    static constexpr uint32_t RandomSeed = 1;
    std::mt19937 Rng{RandomSeed};

    // Messages: the outgoing lines 1..OutCount and the incoming lines
    // 1..InCount, oldest first (entry 0 stays empty).  An outgoing line is
    // in its form on the air, the addressee in characters 1 to 9; once it is
    // acknowledged its characters 10 to 15 read "*ACK* " or "*REJ* ".  An
    // incoming line is the sender's call in 9 characters and the received
    // line from its ":" on; InRepeat counts the further copies of it.  The
    // two windows share the rows above row 24, MsgRows of them in all.
    static constexpr int MsgRows = 22;
    static constexpr int MaxOutLines = 9;   // S makes room beyond this many
    Table<std::string> OutMsg{MsgRows + 1};
    int OutCount = 0;
    Table<std::string> InMsg{MsgRows + 1};
    Table<int> InRepeat{MsgRows + 1};
    // Whether incoming line i is a bulletin (to everybody): a bulletin
    // gives its row to a line addressed to this station.
    Table<char> InBulletin{MsgRows + 1};
    int InCount = 0;
    int MsgLineNo = 0;           // the number of the last line sent, 1 to 9
    bool MsgWindowsDrawn = false;

    // The gateway between the radio and the internet feed.
    GateState Gate;
};
