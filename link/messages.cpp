// Messages: operators exchange one-line messages through the station.
//
// On the air a message is the addressee's call in 9 characters, ":", the
// text (at most 67 characters), "{" and the line number 1 to 9:
//
//   N3ABC    :see you at the field day{3
//
// and its acknowledgement is the sender's call in 9 characters, ":ack" and
// that number (":rej" when the receiving station's list is full; ":ack"
// alone for a line that came without a number).  Every copy of a line
// addressed to this station is answered, and only its first copy is kept.
// An outgoing line is repeated on the message schedule until its addressee
// acknowledges it; the acknowledgement overwrites its characters 10 to 15
// with "*ACK* " (or "*REJ* "), and the next line to the same station goes
// out at once.
//
// Stations of today write the same line with a ":" before the addressee
// (":N3ABC    :text{12AB5"), number their lines with 1 to 5 letters and
// digits, and are answered in their own form (":N3ABC    :ack12AB5"); an
// acknowledgement's number is compared whole.  A line to BLN0 to BLN9 or
// BLNA to BLNZ is a bulletin to everybody: it is shown and kept like a
// line to this station, but never answered, and a full list keeps it out
// without a word.
//
// Incoming lines are shown in a window on the rows just above the status
// rows, the outgoing ones in a window above that; the two share 22 rows.
// What came from the air is printed with Print, which draws every byte as
// its glyph, and goes back on the air only through TncConverse, which keeps
// control characters off the TNC.  The same holds for what the operator
// types.
#include <algorithm>
#include <string>

#include "core/lineentry.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/beaconlog.h"
#include "link/messages.h"
#include "link/morse.h"
#include "link/schedule.h"
#include "link/tnc.h"
#include "platform/platform.h"

namespace {

constexpr int kTextMax = 67;   // characters of text in a line

constexpr size_t kNumberMax = 5;   // characters of a line number from stations of today

bool Acknowledged(const std::string& line) { return Mid(line, 14, 2) == "* "; }

bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the line number a text ends with: after its last "{", one
// character (the station's own rule), or 2 to 5 letters and digits; 0 when
// it has none.
size_t NumberLength(std::string_view text) {
    const size_t brace = text.rfind('{');
    if (brace == std::string_view::npos) return 0;
    const std::string_view n = text.substr(brace + 1);
    if (n.size() == 1) return 1;
    if (n.size() > kNumberMax || n.empty()) return 0;
    for (char c : n)
        if (!IsAlnum(c)) return 0;
    return n.size();
}

// The stored text as a window shows it: without its number.
std::string WithoutNumber(const std::string& text) {
    const size_t n = NumberLength(text);
    return n == 0 ? text : text.substr(0, text.size() - n - 1);
}

bool IsBulletin(const std::string& addressee) {
    if (addressee.size() != 9 || addressee.compare(0, 3, "BLN") != 0 || addressee.compare(4, 5, "     ") != 0) return false;
    const char c = addressee[3];
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

std::string WindowLine(const char* prefix, const std::string& text) {
    return prefix + Pad(WithoutNumber(text), 77);
}

float WindowTop() { return float(23 - S.InCount - S.OutCount) * S.RowHeight; }

void FrameOutgoing(int colour) {
    Box(0, WindowTop(), 638, WindowTop() + S.RowHeight * float(S.OutCount), colour);
}

// The acknowledgement names line `number` of ours to its sender.
bool AcknowledgementMatches(const std::string& line, const MessageLine& m) {
    const size_t n = NumberLength(line);
    return !m.number.empty() && n > 0 && Right(line, int(n)) == m.number && Left(line, 9) == S.Line.source9;
}

void AcknowledgementReceived(const MessageLine& m) {
    for (int i = 1; i <= S.OutCount; i++) {
        std::string& line = S.OutMsg[i];
        if (Acknowledged(line) || !AcknowledgementMatches(line, m)) continue;
        if (line.size() < 15) line.resize(15, ' ');
        line.replace(9, 6, "*" + m.key + "* ");
        StartMessageRound(i);
        DrawMessageWindows();
        Tone(500, 2);
        return;
    }
    // An acknowledgement that matches no waiting line changes nothing.
}

// The AllList entry of a received line: the call, a blank and the text
// without its number.
std::string AllEntry(const std::string& stored) {
    return Left(stored, 9) + " " + WithoutNumber(Mid(stored, 10));
}

void RemoveOutLine(int i) {
    S.OutCount--;
    for (int k = i; k <= S.OutCount; k++) S.OutMsg[k] = S.OutMsg[k + 1];
    S.OutMsg[S.OutCount + 1].clear();
    Locate(23 - S.InCount - S.OutCount, 1);
    Print(Spaces(80));
}

}  // namespace

MessageLine ParseMessageLine(std::string_view info) {
    MessageLine m;
    if (info.size() >= 11 && info[0] == ':' && info[10] == ':') {
        m.today = true;
        info.remove_prefix(1);
    }
    m.addressee = UCase(Left(info, 9));
    m.key = UCase(Mid(info, 11, 3));
    // An acknowledgement's number: the letters and digits from character
    // 14 on, all of them, so that a longer number never matches a shorter.
    size_t end = 13;
    while (end < info.size() && IsAlnum(info[end])) end++;
    m.number = info.size() > 13 ? std::string(info.substr(13, end - 13)) : std::string();
    m.body = Mid(info, 10);
    const size_t n = NumberLength(info.substr(std::min<size_t>(info.size(), 10)));
    if (n > 0 && IsAlnum(info.back())) m.lineNo = Right(info, int(n));
    return m;
}

void ReceiveMessage() {
    const MessageLine m = ParseMessageLine(Mid(S.Line.text, S.Line.colon + 1));
    const bool bulletin = IsBulletin(m.addressee);
    // Lines to other stations are not kept.
    if (m.addressee != Pad(S.OwnCall, 9) && !bulletin) return;
    if (bulletin) S.Line.kind = "Bln:";
    if (!bulletin && (m.key == "ACK" || m.key == "REJ")) {
        AcknowledgementReceived(m);
        return;
    }
    // A query to this station alone: all four transmissions in 10 seconds.
    // The line is kept and answered like any other.
    if (!bulletin && m.key == "?KV") AnswerQuery(0);

    const std::string stored = S.Line.source9 + Left(m.body, kTextMax);
    int copy = 0;
    for (int i = 1; i <= S.InCount; i++)
        if (S.InMsg[i] == stored) copy = i;
    std::string reply = ":ack" + m.lineNo;
    if (copy == 0) {
        if (S.InCount + 1 > S.MsgRows - S.OutCount) {
            // No room: the sender marks its line rejected and stops.  A
            // bulletin is simply not kept.
            if (bulletin) return;
            reply = ":rej" + m.lineNo;
            Tone(1000, 3);
        } else {
            S.InCount++;
            S.InMsg[S.InCount] = stored;
            S.InRepeat[S.InCount] = 0;
            if (S.ShowAll) {
                S.MsgWindowsDrawn = false;
                DrawMessageWindows();
            }
            AllAppend();
            S.AllList[S.AllCount] = AllEntry(stored);
            AnnounceNew();
            Tone(1000, 3);
        }
    } else {
        S.InRepeat[copy]++;
        S.Line.kind = "[" + std::to_string(S.InRepeat[copy]) + "]";
    }
    // Every copy, new, repeated or rejected, is answered at once, in the
    // form it came in; a bulletin never is.
    if (S.XmtOn && !bulletin) TncConverse((m.today ? ":" : "") + S.Line.source9 + reply);
}

void StartMessageRound(int first) {
    S.MsgDue = Timer();
    S.MsgPeriod = 8;
    SendMessages(first);
}

void DrawMessageWindows() {
    for (int i = 1; i <= S.OutCount; i++) {
        Locate(23 - S.InCount - S.OutCount + i, 1);
        Print(WindowLine("To ", S.OutMsg[i]));
    }
    const float top = WindowTop();
    if (!S.MsgWindowsDrawn || S.PacketView) {
        for (int i = 1; i <= S.InCount; i++) {
            Locate(23 - S.InCount + i, 1);
            Print(WindowLine("Fm ", S.InMsg[i]));
        }
        Box(0, top, 638, 23 * S.RowHeight, 13);
        S.MsgWindowsDrawn = true;
        S.Hooked = false;
    }
    FrameOutgoing(13);
    Beep();
}

void SendMessageCommand() {
    if (S.OutCount >= S.MaxOutLines && !EraseSentLine()) return;   // none acknowledged: no room
    Locate(25, 1);
    Print(" ***  KVOR msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  *** ");
    Box(0, RowTop(25), 630, RowBottom(25), 12);
    S.OutCount++;
    if (S.OutCount + S.InCount > S.MsgRows) {
        S.OutCount--;
        return;
    }
    DrawMessageWindows();

    // The questions are asked on the new line itself, the last row of the
    // outgoing window; the previous line's addressee is offered.
    const int row = 23 - S.InCount;
    const std::string previous = Left(S.OutMsg[S.OutCount - 1], 9);
    Locate(row, 1);
    Print("To:" + previous + Spaces(68));
    FrameOutgoing(11);
    Beep();
    Locate(row, 4);
    std::string to = ReadTypedLine();
    if (Left(to, 1) == " ") to.erase(0, 1);
    if (to.empty()) to = previous;
    const std::string addressee = UCase(Left(to + Spaces(10), 9));

    Locate(row, 1);
    Print("Entr MsgText:           ");
    FrameOutgoing(11);
    Beep();
    Locate(row, 14);
    const std::string text = ReadTypedLine();
    if (text.empty()) {
        S.OutMsg[S.OutCount].clear();
        S.OutCount--;
        // The window shrinks back: its top row, which the new line had
        // pushed up, is blanked as when a line is erased.
        Locate(23 - S.InCount - S.OutCount, 1);
        Print(Spaces(80));
        S.MsgWindowsDrawn = false;
        DrawMessageWindows();
        return;
    }
    if (++S.MsgLineNo > 9) S.MsgLineNo = 1;
    S.OutMsg[S.OutCount] = addressee + ":" + Left(text, kTextMax) + "{" + std::to_string(S.MsgLineNo);
    StartMessageRound(1);
    S.MsgWindowsDrawn = false;
    DrawMessageWindows();
    AllAppend();
    S.AllList[S.AllCount] = ">" + S.OutMsg[S.OutCount];
}

bool EraseSentLine() {
    bool removed = false;
    for (int i = 1; i <= S.OutCount && !removed; i++) {
        if (Acknowledged(S.OutMsg[i])) {
            RemoveOutLine(i);
            removed = true;
        }
    }
    // With none acknowledged, E takes the oldest line, waiting or not; S
    // only makes room by acknowledged ones.
    if (!removed && S.OutCount >= 1 && S.LastCommand != "S") {
        RemoveOutLine(1);
        StartMessageRound(1);
        removed = true;
    }
    DrawMessageWindows();
    return removed;
}

void KillReceivedLine() {
    S.InCount = std::max(S.InCount - 1, 0);
    for (int i = 1; i <= S.InCount; i++) {
        S.InMsg[i] = S.InMsg[i + 1];
        S.InRepeat[i] = S.InRepeat[i + 1];
    }
    S.InMsg[S.InCount + 1].clear();
    S.InRepeat[S.InCount + 1] = 0;
    Locate(23 - S.InCount - S.OutCount, 1);
    Print(Spaces(80));
    DrawMessageWindows();
}
