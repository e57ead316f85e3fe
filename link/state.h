// The packet link's state: the TNC port's working values and its line
// reader, the current monitor line and what was found in it, the decoders'
// working values, the schedule of the station's own transmissions, its
// random generator, and the message lists.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>

struct LinkState {
    // TNC port.
    std::string PendingTncCommand;     // queued for the next command-mode visit
    // The TNC line reader: characters taken from the port but not yet
    // returned as a line, and the line returned last.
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
    std::string LineKind = "Hrd:";
    std::string SourceCall;
    std::string SourceCall9;
    std::string StationKey10;
    std::string DestPrefix;
    int ColonPos = 0;
    std::string InfoField;
    bool SameText = false;
    float SatfacHeardTime = 0;

    // Decoders.
    std::string CommentPrefix;
    int CommentStart = 0;
    std::string Comment;
    int CommentLen = 0;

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
    std::array<std::string, MsgRows + 1> OutMsg;
    int OutCount = 0;
    std::array<std::string, MsgRows + 1> InMsg;
    std::array<int, MsgRows + 1> InRepeat{};
    int InCount = 0;
    int MsgLineNo = 0;           // the number of the last line sent, 1 to 9
    bool MsgWindowsDrawn = false;
};
