// The packet link's state: the TNC port's working values, the current
// monitor line and what was found in it, the decoders' working values, the
// schedule of the station's own transmissions and the message lists.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/record.h"

struct LinkState {
    // TNC port.
    std::string PendingTncCommand;     // queued for the next command-mode visit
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
    bool ObjectsSent = false;
    bool MessagesSent = false;

    // Messages: outgoing and incoming lines 1..count, oldest first.
    std::array<std::string, 23> OutMsg;
    int OutCount = 0;
    std::array<std::string, 23> InMsg;
    std::array<int, 23> InRepeat{};
    int InCount = 0;
    int MsgLineNo = 0;
    bool MsgWindowsDrawn = false;

    // Beam heading.
    float BeamTime = 0;
};

// ---- Routines ----------------------------------------------------------
// TNC port and talk mode.
void InitialiseTnc(const std::string& path);
void PrepareTncForBeacon();
void ShowSendingToTnc();
void TalkMode(const std::string& firstLine);
void ChooseTalkPort();
void ShowNonStandardTncs();
// The terminal to the navigation port (the G answer of ChooseTalkPort).
void TalkToNavPort();
// Prints what a device sends as a terminal shows it: carriage return, line
// feed, backspace, tab, bell, form feed and the cursor keys' codes 28 to 31
// act; every other byte is drawn as its glyph.  Used by the talk modes only:
// everywhere else received text is printed with Print, which draws every
// byte as a glyph and interprets none.
void TermPrint(std::string_view text);
// The screen shown when the station goes back to work after talk mode or a
// prompt it left: "KVOR HAS RESUMED PROCESSING...".
void ShowResumeScreen();
// A command of the station's own to the TNC: the text and a carriage return.
void TncCommand(std::string_view text);
// A converse-mode line (a packet): the text with every control character
// removed, and a carriage return.
void TncConverse(std::string_view text);

// Monitor lines.
void ReceivePackets();
void ShowNewBeacon();
// The object rewrite: RxLine becomes the object's own line, keyed by its name.
void RewriteObjectLine();

// Decoders.
void DecodeStamped();
void DecodePlain();
void DecodeGrid();
void StorePosition();

// Own transmissions.
void RunSchedule();
void SendBeacon();
void SendPosition();
void SendObjects();
void SendMessages(int first);
void AnswerQuery(int factor);
void UpdateStation();
void EnterBeaconText();
void ShowBeaconText();
void ShowToGo();
// The ToGo box's form of a time left: " 5" gives "5", 45 "45", 300 "5m",
// 650 ">9".
std::string ToGoText(float left);
// The warning shown while the VHF path goes through a GATE.
void ShowGateWarning();
// A uniform random number in [0, 1).
float Rnd();

// Path, queries and ping.
void ChangePath();
void ReadPathFromTnc();
void SetWideAlias();
void SendPing();
void SendQueries();
void SendWeatherQuery();
// The VIA help screen of ChangePath.
void ShowViaHelp();
