// The internet feed: the TNC of tnc/tnc.h with a feed server for its air.
//
// A feed server carries the packets that gateways have heard, one line of
// text each ("N3ABC>XNET,WIDE2-1,qAR,K3GATE:information", ended by a
// carriage return and line feed), and lines beginning with "#" that are the
// server's own (greeting, login answer, keepalive).  A client logs in with
// one line, "user CALL pass PASSCODE vers NAME VERSION filter FILTER"; with
// the passcode -1 it may only listen.
//
// Every packet line is handed to the station as a monitor line, with the
// server's own path entries (the q construct and what follows it, TCPIP,
// TCPXX) removed, so that MRPT off leaves the header alone.  With a
// passcode the station's own converse lines go to the server as
// "CALL>DEST,TCPIP*:information"; without one (or with -1) no packet is
// ever sent: only the login line, which says that the client listens.  The
// feed never digipeats.
//
// As a gateway's feed (gateway set; the station's --feed, beside its radio
// on COM1) it is no TNC to the station but a line link: every packet of the
// server goes to the station as "SOURCE>DEST,PATH:information" and a
// carriage return, the server's own path entries removed as above and
// "TCPIP*" after its path when it came from the internet (FeedFromInternet)
// rather than from a gateway's radio; the server's
// answer to the login goes to the station as a line of the feed's own,
// "#GATE VERIFIED" or "#GATE UNVERIFIED", and a lost connection as
// "#GATE DOWN" (no line of the server's reaches the station beginning with
// "#").  What the station writes are whole feed lines, each ended by a
// carriage return: packets it heard on its radio
// ("SRC>DEST,PATH,qAR,CALL:information") and its own ("CALL>DEST,TCPIP*:
// information").  They go to the server only once it has answered the
// login as verified; a line of any other form is refused and counted.
//
// The passcode stays in the login line: it is never printed for the
// station, never part of a report, and the login line is never echoed.
// The TNC holds it in login.passcode only; every other copy (the login
// line, what was sent of it) is wiped, and so is that one when the TNC
// ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tnc/tnc.h"

// The longest feed line kept (servers send at most 512 bytes with the line
// end); the rest of a longer line is dropped with it.
constexpr size_t FeedLineLimit = 512;
constexpr int FeedDefaultPort = 14580;

struct FeedLogin {
    std::string call;        // the station's call
    std::string passcode;    // "" or "-1": listen only
    std::string version;     // the station's version
    std::string filter;      // the server's filter, e.g. r/39.00/-76.50/100
};

// Whether the passcode lets the station send (a number other than -1).
bool FeedCanSend(const FeedLogin& login);
// What is wrong with a login's parts, or "": a call of letters, digits and
// "-", a passcode of digits (or -1), a filter without control characters.
// Nothing of the passcode is in the answer.
std::string FeedLoginProblem(const FeedLogin& login);
// What is wrong with a passcode alone (digits, up to 5, or -1), or "".
std::string FeedPasscodeProblem(std::string_view passcode);
// The login line, with its carriage return and line feed.
std::string FeedLoginLine(const FeedLogin& login);
// A packet line of the feed as a packet, the server's own path entries
// removed; false for a line that is no packet (no ">" before the first
// ":", an empty or overlong call, more than 8 digipeaters).
bool FeedParseLine(std::string_view line, TncPacket& p);
// The server's answer to the login, "# logresp CALL verified, ..." or
// "... unverified, ...": Verified or Unverified when the line is one for
// this call (letter case aside), else None.
enum class FeedAnswer { None, Unverified, Verified };
FeedAnswer FeedLoginAnswer(std::string_view line, std::string_view call);
// What is wrong with a line a gateway's station hands its feed, or "": one
// of the station's own packets ("CALL>DEST,TCPIP*:information") or a
// packet its radio heard with the station's call after "qAR"
// ("SRC>DEST,PATH,qAR,CALL:information"), calls and path entries of 1 to
// 9 printable characters, no other q construct, TCPIP or TCPXX in the
// path, no line end, and at most FeedLineLimit bytes with its own.
std::string FeedGateLineProblem(std::string_view line, std::string_view call);
// Whether a packet line of the feed came from the internet: its header
// holds TCPIP or TCPXX, or a q construct other than those a gateway puts
// after a packet it heard on its radio (qAR, qAr, qAo, qAO).
bool FeedFromInternet(std::string_view line);
// The line a packet of the station goes to the server as.
std::string FeedPacketLine(std::string_view call, const TncPacket& p);

// Cuts the feed's bytes into lines: the line end is a line feed, a carriage
// return before it is dropped; a line longer than FeedLineLimit is dropped
// whole and counted.
struct FeedLineReader {
    std::string partial;
    bool overlong = false;
    long dropped = 0;
    // Complete lines from these bytes, in order.
    void Feed(std::string_view bytes, std::vector<std::string>& lines);
    void Reset();
};

struct FeedTnc : Tnc2 {
    ~FeedTnc() override;
    // The server answers: the login line goes out first.
    void Connected(double t);
    void Disconnected();
    // The first n bytes of toServer were sent: dropped, and wiped.
    void TakeSent(size_t n);
    void FromServer(std::string_view bytes, double t);

    void Transmit(const TncPacket& p, double t) override;
    void Repeat(const TncPacket&, double) override {}

    FeedLogin login;
    bool connected = false;
    std::string toServer;
    static constexpr size_t ServerBacklog = 64 * 1024;
    FeedLineReader reader;
    double lastHeard = 0;          // when the server last said anything
    long heard = 0;                // packets passed on as monitor lines
    long comments = 0;             // the server's own lines, skipped
    long bad = 0;                  // lines that are no packet, dropped
    long sent = 0;                 // the station's packets sent to the server
    long notSent = 0;              // packets not sent (no passcode, away)

    // ---- As a gateway's feed ----
    // The station's lines (see above), in order; they go to the server
    // once it has answered the login as verified.
    void GateInput(std::string_view bytes);
    bool gateway = false;
    FeedAnswer answer = FeedAnswer::None;   // the login's answer on this connection
    FeedAnswer lastAnswer = FeedAnswer::None;   // ... on the last connection answered
    std::string fromStation;                // the station's line not yet ended
    long gateSent = 0;                      // the station's lines sent to the server
    long gateNotSent = 0;                   // ... not sent: not verified, away, backlog full
    long gateRefused = 0;                   // ... refused: of no form a gateway sends
};
