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

    // Messages: the outgoing lines 1..OutCount, oldest first, and the count
    // of incoming ones; the message windows take rows above row 24.
    std::array<std::string, 23> OutMsg;
    int OutCount = 0;
    int InCount = 0;
    bool MsgWindowsDrawn = false;
};
