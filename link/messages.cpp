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
// acknowledgement's number is compared whole.  A line of today without a
// number asks for no answer and gets none.  In their reply form a line
// carries two numbers, "{MM}AA": MM is its own (answered "ackMM"), AA
// acknowledges the receiver's line AA, which then counts as acknowledged.
// A line to BLN0 to BLN9 or BLNA to BLNZ, to a group (BLN4WX) or from a
// weather service (NWS-WARN) is a bulletin to everybody: it is shown and
// kept like a line to this station, but never answered, and a full list
// keeps it out without a word.  A line to this station never is: the
// oldest bulletin gives its row first.
//
// With today's forms on (S.TodaysForms) the station writes its own lines
// as today's stations do, with the ":" before the addressee
// (SendMessages); it keeps them in its own form.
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

bool Alnums(std::string_view s, size_t most) {
    return s.size() <= most && std::all_of(s.begin(), s.end(), IsAlnum);
}

// The numbers a text ends with, after its last "{": one character (the
// station's own rule), 2 to 5 letters and digits, or the reply form of
// today, "MM}AA" (MM 1 to 5 letters and digits, AA up to 5).
struct Numbers {
    size_t brace = std::string_view::npos;   // where they begin; npos: none
    std::string own, reply;
};
Numbers NumbersOf(std::string_view text) {
    Numbers n;
    const size_t brace = text.rfind('{');
    if (brace == std::string_view::npos) return n;
    const std::string_view after = text.substr(brace + 1);
    const size_t close = after.find('}');
    if (after.size() == 1) {
        n.own = std::string(after);
    } else if (close == std::string_view::npos) {
        if (after.empty() || !Alnums(after, kNumberMax)) return n;
        n.own = std::string(after);
    } else {
        const std::string_view own = after.substr(0, close), reply = after.substr(close + 1);
        if (own.empty() || !Alnums(own, kNumberMax) || !Alnums(reply, kNumberMax)) return n;
        n.own = std::string(own);
        n.reply = std::string(reply);
    }
    n.brace = brace;
    return n;
}

// The stored text as a window shows it: without its numbers.
std::string WithoutNumber(const std::string& text) {
    const Numbers n = NumbersOf(text);
    return n.brace == std::string_view::npos ? text : text.substr(0, n.brace);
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
    const Numbers n = NumbersOf(line);
    return !m.number.empty() && !n.own.empty() && n.own == m.number && Left(line, 9) == S.Line.source9;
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

// Incoming line i goes; the lines after it move up.
void RemoveInLine(int i) {
    for (int k = i; k < S.InCount; k++) {
        S.InMsg[k] = S.InMsg[k + 1];
        S.InRepeat[k] = S.InRepeat[k + 1];
        S.InBulletin[k] = S.InBulletin[k + 1];
    }
    S.InMsg[S.InCount].clear();
    S.InRepeat[S.InCount] = 0;
    S.InBulletin[S.InCount] = 0;
    S.InCount--;
}

// The oldest incoming bulletin, 0 when none is kept.
int OldestBulletin() {
    for (int i = 1; i <= S.InCount; i++)
        if (S.InBulletin[i]) return i;
    return 0;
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
    const Numbers n = NumbersOf(info.substr(std::min<size_t>(info.size(), 10)));
    if (!n.own.empty() && std::all_of(n.own.begin(), n.own.end(), IsAlnum)) {
        m.lineNo = n.own;
        m.replyAck = n.reply;
    }
    return m;
}

bool IsBulletin(const std::string& addressee) {
    const std::string a = RTrim(addressee);
    if (a.size() < 4 || a.size() > 9) return false;
    if (a.compare(0, 3, "BLN") == 0) {
        const char c = a[3];
        if (a.size() == 4) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        return c >= '0' && c <= '9' && Alnums(std::string_view(a).substr(4), kNumberMax);
    }
    return a.size() > 4 && a.compare(0, 4, "NWS-") == 0 && Alnums(std::string_view(a).substr(4), kNumberMax);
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
    auto full = [] { return S.InCount + 1 > S.MsgRows - S.OutCount; };
    if (copy == 0) {
        // A line to this station takes the row of the oldest bulletin.
        if (full() && !bulletin && OldestBulletin() > 0) RemoveInLine(OldestBulletin());
        if (full()) {
            // No room: the sender marks its line rejected and stops.  A
            // bulletin is simply not kept.
            if (bulletin) return;
            reply = ":rej" + m.lineNo;
            Tone(1000, 3);
        } else {
            S.InCount++;
            S.InMsg[S.InCount] = stored;
            S.InRepeat[S.InCount] = 0;
            S.InBulletin[S.InCount] = bulletin;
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
    // form it came in; a bulletin never is, nor a line of today without a
    // number.
    if (S.XmtOn && !bulletin && !(m.today && m.lineNo.empty()))
        TncConverse((m.today ? ":" : "") + S.Line.source9 + reply);
    // The reply form acknowledges one of the station's own lines too.
    if (!bulletin && !m.replyAck.empty()) {
        MessageLine ack;
        ack.key = "ACK";
        ack.number = m.replyAck;
        AcknowledgementReceived(ack);
    }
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
        S.InBulletin[i] = S.InBulletin[i + 1];
    }
    S.InMsg[S.InCount + 1].clear();
    S.InRepeat[S.InCount + 1] = 0;
    S.InBulletin[S.InCount + 1] = 0;
    Locate(23 - S.InCount - S.OutCount, 1);
    Print(Spaces(80));
    DrawMessageWindows();
}
