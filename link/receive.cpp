// Monitor lines: every packet the TNC hears arrives as one line,
//   [cmd:]SOURCE>DEST:information field
// without the digipeater path (the TNC is set to "MRPT off").  The receive
// loop checks the header, finds or makes the sender's LatestList entry,
// counts the packet and hands the information field to whoever owns its
// form: messages, objects, NMEA sentences, position reports, queries, and
// last of all plain beacon texts, which it stores itself.  It shows what it
// did on row 25: the line and a four-character label of its kind.
//
// Nothing from the air acts on the screen: Print draws every byte as a
// glyph.  Nor does it break a record: once the packet view and row 25 have
// shown the line as it came, its control characters become blanks, so every record
// made from it (and every file those records go to) keeps one record per
// line, with every column where it was.  A line is at most 128 characters;
// the line reader cuts a line that never ends, so a device that sends no
// carriage returns cannot make the buffer grow.
//
// Talk mode opens by itself only on the TNC's own connect report: a line
// beginning "*** CONN" that is not the rest of a heard packet (the line
// reader knows it by the pause before it, RxContinues).  A packet whose
// text holds a carriage return and "*** CONNECTED to ..." is a packet.
#include <algorithm>
#include <cstring>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/trace.h"
#include "files/beaconlog.h"
#include "link/decode.h"
#include "link/messages.h"
#include "link/morse.h"
#include "link/receive.h"
#include "link/schedule.h"
#include "link/talk.h"
#include "link/tnc.h"
#include "nav/nmea.h"
#include "platform/platform.h"

namespace {

// Rows 1 to 24 move up by one text row and row 24 is left blank; row 25,
// the message line, stays where it is.
void ScrollTextArea() { ScrollRows(1, TextRows - 1); }

// The packet view: the line printed on row 24 and the text area scrolled,
// so the line just printed ends on row 23.
void ShowInPacketView(const std::string& line) {
    size_t at = 0;
    do {
        Locate(24, 1);
        Print(std::string_view(line).substr(at, TextCols));
        ScrollTextArea();
        at += TextCols;
    } while (at < line.size());
}

void FrameRow23() { Box(0, RowTop(23), 639, RowBottom(23), 14); }

// Whether a station key is the own station's (PositList entry 0).
bool IsOwnKey(const std::string& key) { return Pad(Left(key, 9), 9) == S.PositList[0].Field(1, 9); }

bool CompleteLineWaiting() { return S.RxBuffer.find('\r') != std::string::npos; }

bool AcceptedDestination(const std::string& d) {
    for (const char* p : {"BE", "MA", "ID", "CQ", "SK", "QS", "KV"})
        if (d == p) return true;
    return !S.BeaconsOnly;
}

// The information field is a beacon or status text: it becomes the sender's
// LatestList text, except that a packet to ID never replaces a known,
// different text.
void StoreBeacon(int lineLength) {
    Rec128& rec = S.LatestList[size_t(S.CurLatest)];
    const std::string stored = rec.Trimmed();
    const int n = lineLength - S.ColonPos;
    S.SameText = Right(S.InfoField, n) == Right(stored, n);
    const bool toId = S.DestPrefix == "ID";
    if (!toId || stored.ends_with("NEW") || S.SameText) {
        S.LineKind = "BCN:";
        // The entry keeps its own call: for an object the station key is
        // the object's name, but this is the sender's entry.
        rec = rec.Field(1, 10) + S.TimeGroupSp + S.InfoField;
        if (!S.SameText && S.BeaconsOnly) {
            AllAppend();
            S.AllList[size_t(S.AllCount)] = rec.Str();
            AnnounceNew();
            S.LineKind = "New:";
            Tone(1200, 3);
        }
    }
    if (!toId || !S.SameText) ShowNewBeacon();
}

// How far a line got, for the receive trace: whether it had a valid source,
// and the sender's LatestList entry once it was found or made.
struct Handled {
    bool sourced = false;
    int entry = -1;
};

// One line after its prompt prefix is gone: its kind, its sender, and the
// routine that takes its information field.  A return means the line is
// done with.
void Classify(int L, const std::string& shown, Handled& h) {
    std::string& line = S.RxLine;
    if (L > 128) {
        S.LineKind = "Long";
        return;
    }
    if (!S.Hooked && L > 12 && S.ShowAll && !S.PacketView) {
        // Row 25 blanked and the line's first 75 characters from column 5,
        // in one pass over the row, as they came.
        Locate(25, 1);
        Print(Spaces(4) + Pad(Left(shown, 75), 76));
    }
    if (Mid(line, 4, 3) == "VTG" && NmeaTalkerRead(line, 0)) {
        // A VTG sentence continuing the previous packet's report: it adds
        // its course and speed to that station's pending fix.  After an
        // object named like the own station it continues nothing: the own
        // position is the operator's and the navigation receiver's.
        S.LineKind = "LN2:";
        if (!S.StationKey10.empty() && !IsOwnKey(S.StationKey10)) HandleVtg(line, 7, S.StationKey10);
        return;
    }
    // The source: 3 to 9 characters before the first ">" from character 4.
    int p = Instr(line, ">", 4) - 1;
    if (p < 3 || p > 9) {
        S.LineKind = "No>:";
        return;
    }
    S.SourceCall = Left(line, p);
    h.sourced = true;
    // The own packet heard back.  Compared without trailing blanks: a
    // source padded with blanks is still the own call, and nothing from the
    // air may take the own entries.
    if (RTrim(S.SourceCall) == S.OwnCall) {
        S.LineKind = "My:";
        return;
    }
    S.SourceCall9 = Pad(S.SourceCall, 9);
    S.StationKey10 = S.SourceCall9 + " ";
    S.DestPrefix = Mid(line, p + 2, 2);
    if (!AcceptedDestination(S.DestPrefix)) {
        S.LineKind = "To?:";
        return;
    }
    if (Left(S.SourceCall9, 6) == "SATFAC") S.SatfacHeardTime = Timer();
    // The header ends at the first ":" from character 7; a line without one
    // has no header at all.
    S.ColonPos = Instr(line, ":", 7);
    if (S.ColonPos == 0 || S.ColonPos > 21 || S.ColonPos > L - 3) {
        S.LineKind = "Hdr?";
        return;
    }
    FindLatest(S.StationKey10);
    if (S.CurLatest == 0) {
        S.LineKind = "My:";
        return;
    }
    if (S.CurLatest < 0) NewLatestEntry(S.StationKey10);
    CountHeard(S.CurLatest);
    h.entry = S.CurLatest;

    auto info = [&](int k, int n = 1) { return Mid(line, S.ColonPos + k, n); };
    if (info(10) == ":") {
        S.LineKind = "Msg:";
        ReceiveMessage();
        return;
    }
    if (info(10) == "*") RewriteObjectLine();
    if (info(1) == "$") {
        // A sentence from a GPS or LORAN at the sender: the type is
        // information characters 4 to 6, the parse position ColonPos + 7.
        const std::string type = info(4, 3);
        S.LineKind = type + ":";
        if (type == "GGA") HandleGga(line, S.ColonPos, S.StationKey10);
        else if (type == "GLL") HandleGll(line, S.ColonPos, S.StationKey10);
        else if (type == "RMC") HandleRmc(line, S.ColonPos, S.StationKey10);
        else if (type == "VTG") HandleVtg(line, S.ColonPos + 7, S.StationKey10);
        if (S.PacketView) FrameRow23();
        return;
    }
    S.LineKind = "KVO:";
    S.InfoField = Mid(line, S.ColonPos + 1);
    S.SameText = false;
    S.NewPosit.Clear();
    const std::string kind = info(1);
    if (kind == "@" || kind == "*" || kind == "z") DecodeStamped();
    int k = Instr(line, "!", 7);
    if (k > 0 && Mid(line, k + 9, 1) == "/" && Mid(line, k + 5, 1) == ".") DecodePlain();
    if (info(1) == "[") DecodeGrid();
    if (!S.NewPosit.Blank()) {
        if (S.PacketView) FrameRow23();
        return;
    }
    if (UCase(info(1, 6)) == "?KVOR?") {
        AnswerQuery(1);
        return;
    }
    if (info(1, 4) == "?WX?") {
        // Brought forward, never put off.
        S.PosDue = std::min(S.PosDue, Timer() + Rnd() * 10);
        return;
    }
    if (info(1, 6) == "Ping! ") return;
    StoreBeacon(L);
}

void ReceiveLine() {
    S.LineKind = "Hrd:";
    ReadTncLine1();
    std::string& line = S.RxLine;
    if (S.PacketView) ShowInPacketView(line);
    if (Left(line, 4) == "cmd:" || Left(line, 4) == "pms:") line.erase(0, 4);
    const std::string shown = line;
    line = BlankControls(line);
    const int L = int(line.size());
    Handled h;
    Classify(L, shown, h);
    if (!S.Hooked && L > 12 && S.ShowAll && !S.PacketView) {
        Locate(25, 1);
        Print(S.LineKind);
    }
    if (TraceOn()) TraceLine(S.LineKind, h.sourced ? std::string_view(S.SourceCall) : std::string_view(), h.entry);
}

}  // namespace

void ReceivePackets() {
    for (;;) {
        // Lines already taken from the port are handled too, so a burst
        // read at once does not wait for the next packet to arrive.
        if (!CompleteLineWaiting()) {
            // The next read may wait for the rest of a line, or the batch
            // is over: what was traced goes to the file first.
            TraceFlush();
            if (Loc(1) == 0) {
                if (Left(S.RxLine, 8) == "*** CONN" && !S.RxContinues) TalkMode(S.RxLine);
                return;
            }
        }
        ReceiveLine();
    }
}

void RewriteObjectLine() {
    const std::string line = S.RxLine;
    const int p = int(S.SourceCall.size()), c = S.ColonPos;
    S.StationKey10 = Mid(line, c + 1, 9) + " ";
    std::string head = S.StationKey10 + Mid(line, p + 1, c - p);
    std::string out = head + Mid(line, c + 10) + Spaces(30);
    // The reporter's mark, which ends up at the end of the object's record.
    if (out.size() > 80) out.replace(74, 5, "<" + Right(S.SourceCall, 3) + ">");
    S.RxLine = out;
    S.ColonPos = int(head.size());
}

void ShowNewBeacon() {
    if (S.CurLatest < 0 || S.CurLatest > MaxLatest) return;
    const Rec128& rec = S.LatestList[size_t(S.CurLatest)];
    if (S.CurrentScreen != Screens::Latest) {
        if (!S.SameText && S.ShowAll) {
            Locate(24, 1);
            Print("NewBcn:" + rec.Field(1, 72));
            Box(0, RowTop(24), 639, RowBottom(24), 10);
        }
        return;
    }
    int r = S.CurLatest - S.ListStart + 6;
    if (r > 23 || r < 1) r = 24;
    if (r < 24 - S.InCount - S.OutCount || !S.MsgWindowsDrawn) {
        Locate(r, 1);
        Print(rec.Field(1, 80));
    }
}
