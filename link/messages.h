// Messages: one-line messages between operators, their acknowledgements,
// the two message lists and their windows above the status rows, and the
// S, E, K and M commands.
#pragma once

#include <string>
#include <string_view>

// A message packet's information field as the station reads it.  The one
// place that knows the form of a message line: the receive path, the
// acknowledgements and the replies all take their parts from here.
// Characters are counted after the ":" a line of today begins with.
struct MessageLine {
    bool today = false;      // written with a ":" before the addressee
    std::string addressee;   // characters 1 to 9, upper case
    std::string key;         // characters 11 to 13, upper case ("ACK", "REJ", or the text's start)
    std::string number;      // the letters and digits from character 14: the number an acknowledgement names
    std::string body;        // the line from character 10 on: ":", the text and its number
    std::string lineNo;      // the line's own number after its last "{" (1 to 5 letters and digits), or ""
    // In the reply form of today ("{MM}AA"): the number of a line of the
    // receiver's that this line acknowledges (AA), or "".
    std::string replyAck;
};
MessageLine ParseMessageLine(std::string_view info);

// A line addressed to this station, or an acknowledgement of one of its
// own: called by the receive loop for a line whose information character
// 10 is ":", with S.Line set: its text, colon and source9.
void ReceiveMessage();
// Whether an addressee (9 characters, upper case) names a bulletin to
// everybody: BLN0 to BLN9 and BLNA to BLNZ, a group's bulletin (BLN, a
// digit and the group's name of up to 5 letters and digits, BLN4WX), or a
// weather service's (NWS-WARN, NWS-ADVIS).
bool IsBulletin(const std::string& addressee);
// The S key: a new outgoing line, asked for in the message rows.
void SendMessageCommand();
// The E key (also used by S): removes the first acknowledged outgoing line;
// failing that, unless S is the current command, the oldest line.  True when
// a line was removed.
bool EraseSentLine();
// The K key: the oldest incoming line goes.
void KillReceivedLine();
// Draws the outgoing window and, when it is not on the screen, the incoming
// one.
void DrawMessageWindows();
// A new round of the message schedule from outgoing line `first`, at once.
void StartMessageRound(int first);
