// Monitor lines: every packet the TNC hears arrives as one line,
//   [cmd:]SOURCE>DEST:information field
// without the digipeater path (the TNC is set to "MRPT off"; a gateway's
// TNC shows it, and the loop reads the line without it after the gateway
// has taken it as heard).  A gateway's feed brings lines of the same form
// on a port of its own.  The receive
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
#include <cmath>
#include <cstring>

#include "core/assert.h"
#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/trace.h"
#include "files/beaconlog.h"
#include "link/decode.h"
#include "link/forms.h"
#include "link/gate.h"
#include "link/messages.h"
#include "link/morse.h"
#include "link/receive.h"
#include "link/schedule.h"
#include "link/talk.h"
#include "link/tnc.h"
#include "nav/nmea.h"
#include "platform/platform.h"
#include "tables/update.h"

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
    Rec128& rec = S.LatestList[S.CurLatest];
    const std::string stored = rec.Trimmed();
    const int n = lineLength - S.Line.colon;
    S.SameText = Right(S.Line.info, n) == Right(stored, n);
    const bool toId = S.Line.destPrefix == "ID";
    if (!toId || stored.ends_with("NEW") || S.SameText) {
        S.Line.kind = "BCN:";
        // The entry keeps its own call: for an object the station key is
        // the object's name, but this is the sender's entry.
        rec = rec.Field(1, 10) + S.TimeGroupSp + S.Line.info;
        if (!S.SameText && S.BeaconsOnly) {
            AllAppend();
            S.AllList[S.AllCount] = rec.Str();
            AnnounceNew();
            S.Line.kind = "New:";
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

// The header of the line: its source, destination and the ":" that ends
// it, checked as the monitor line format asks.  False (with its kind set)
// when the line goes no further.
bool ReadHeader(int L, Handled& h) {
    const std::string& line = S.Line.text;
    // The source: 3 to 9 characters before the first ">" from character 4.
    int p = Instr(line, ">", 4) - 1;
    if (p < 3 || p > 9) {
        S.Line.kind = "No>:";
        return false;
    }
    S.Line.source = Left(line, p);
    h.sourced = true;
    // The own packet heard back.  Compared without trailing blanks: a
    // source padded with blanks is still the own call, and nothing from the
    // air may take the own entries.
    if (RTrim(S.Line.source) == S.OwnCall) {
        S.Line.kind = "My:";
        return false;
    }
    S.Line.source9 = Pad(S.Line.source, 9);
    S.Line.key10 = S.Line.source9 + " ";
    S.Line.destPrefix = Mid(line, p + 2, 2);
    if (!AcceptedDestination(S.Line.destPrefix)) {
        S.Line.kind = "To?:";
        return false;
    }
    if (Left(S.Line.source9, 6) == "SATFAC") S.SatfacHeardTime = Timer();
    // The header ends at the first ":" from character 7; a line without one
    // has no header at all.
    S.Line.colon = Instr(line, ":", 7);
    if (S.Line.colon == 0 || S.Line.colon > 21 || S.Line.colon > L - 3) {
        S.Line.kind = "Hdr?";
        return false;
    }
    return true;
}

// A third-party packet ("}" and a whole packet SRC>DST,PATH:info) becomes
// the packet it carries, without its path, as the TNC would have shown it
// had it heard SRC itself.
void UnwrapThirdParty() {
    for (std::string* l : {&S.Line.text, &S.Line.raw}) {
        std::string inner = Mid(*l, S.Line.colon + 2);
        const size_t gt = inner.find('>'), colon = inner.find(':');
        const size_t comma = inner.find(',');
        if (gt != std::string::npos && colon != std::string::npos && comma != std::string::npos && gt < comma &&
            comma < colon)
            inner.erase(comma, colon - comma);
        *l = inner;
    }
}

// The destination call as the header shows it (the SSID included).
std::string DestinationCall() {
    const int p = int(S.Line.source.size());
    return Mid(S.Line.text, p + 2, S.Line.colon - p - 2);
}

// Where an information field goes, once it is known to be sound.
enum class Route { Message, Nmea, Decoded, Today, Kill, Weather, Text };

// Whether a record the station's own decoders built holds a position and a
// time stamp that can be: latitude within 90 degrees, longitude within 180,
// a time stamp of digits naming a day, an hour and a minute there are.
FormFault VetDecoded(const Rec80& r) {
    const float lat = LatitudeDegrees(r.Field(26, 7)), lon = LongitudeDegrees(r.Field(35, 8));
    if (!(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 180)) return FormFault::Position;
    const std::string t = r.Field(19, 6);
    if (AllDigits(t)) {
        const int day = std::stoi(t.substr(0, 2)), hour = std::stoi(t.substr(2, 2)), minute = std::stoi(t.substr(4, 2));
        if (day < 1 || day > 31 || hour > 23 || minute > 59) return FormFault::Time;
    }
    return FormFault::None;
}

// Whether a record's latitude (columns 26-27) and longitude (35-37) each
// have a digit among their degrees.
bool DegreesGiven(const Rec80& r) {
    auto digit = [&](int col, int len) {
        for (int c = col; c < col + len; c++)
            if (r.At(c) >= '0' && r.At(c) <= '9') return true;
        return false;
    };
    return digit(26, 2) && digit(35, 3);
}

const char* FaultLabel(FormFault f) {
    switch (f) {
        case FormFault::Position: return "Pos?";
        case FormFault::Time: return "Tim?";
        default: return "Fmt?";
    }
}

// One line after its prompt prefix is gone: its kind, its sender, and the
// routine that takes its information field.  A return means the line is
// done with.  Everything that can refuse a line does so before the
// sender's entry is found or made, so a refused line changes no table.
void Classify(int L, const std::string& shown, Handled& h) {
    std::string& line = S.Line.text;
    if (L > 128) {
        S.Line.kind = "Long";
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
        S.Line.kind = "LN2:";
        const std::string& key = S.LastStationKey10;
        if (!key.empty() && !IsOwnKey(key)) HandleVtg(line, 7, key);
        return;
    }
    if (!ReadHeader(L, h)) return;
    // A third-party packet is read as a packet from its inner source, its
    // own header checked as any header; the station that passed it on is
    // not counted.  Each round takes a header off, so packets inside
    // packets end.
    while (Mid(line, S.Line.colon + 1, 1) == "}") {
        UnwrapThirdParty();
        L = int(line.size());
        if (!ReadHeader(L, h)) return;
    }
    const std::string senderKey = S.Line.key10;

    auto info = [&](int k, int n = 1) { return Mid(line, S.Line.colon + k, n); };
    S.Today = TodayForm{};
    S.NewPosit.Clear();
    bool unreadable = false;   // it began like one of today's forms and was not
    Route route = Route::Text;
    auto readToday = [&](const TodayFormRow& form) {
        S.Line.info = Mid(line, S.Line.colon + 1);
        // The clock only for the forms that carry a time stamp.
        const FormClock clock = form.stamped ? StationFormClock() : FormClock{};
        S.Today = ReadTodayForm(S.Line.info, Mid(S.Line.raw, S.Line.colon + 1), DestinationCall(), clock);
    };
    // Today's forms first: their fields may hold any character where the
    // station's own forms look for a message's or an object's ":" or "*".
    // The station's own forms are still read by its own decoders, as they
    // always were, unless they are written as today's stations write them
    // (an ambiguous position, an overlay, a UTC stamp, weather fields).
    const std::string kind = info(1);
    const bool ownForm = kind == "!" || kind == "@";
    if (const TodayFormRow* form = kind.empty() ? nullptr : FindTodayForm(kind[0])) readToday(*form);
    const TodayForm& f = S.Today;
    const bool position = f.kind == TodayKind::Position || f.kind == TodayKind::Object ||
                          f.kind == TodayKind::Item || f.kind == TodayKind::Weather;
    if (f.fault == FormFault::Position || f.fault == FormFault::Time) {
        // Refused: no table changes.
        S.Line.kind = FaultLabel(f.fault);
        return;
    }
    if (position && f.fault == FormFault::None && (f.needed || !ownForm)) {
        route = f.kind == TodayKind::Weather ? Route::Weather : f.killed ? Route::Kill : Route::Today;
    } else if (f.fault == FormFault::Form && (f.kind == TodayKind::Object || f.kind == TodayKind::Item)) {
        // An object or item that cannot be read is no report of its
        // sender's own.
        unreadable = true;
    } else if (info(10) == ":" || (info(1) == ":" && info(11) == ":")) {
        // A message in the station's own form, or in today's (a ":" before
        // the addressee).
        route = Route::Message;
    } else {
        if (info(10) == "*") RewriteObjectLine();
        if (info(1) == "$") {
            route = Route::Nmea;
        } else {
            if (info(1) == "@" || info(1) == "*" || info(1) == "z") DecodeStamped();
            int k = Instr(line, "!", 7);
            if (k > 0 && Mid(line, k + 9, 1) == "/" && Mid(line, k + 5, 1) == ".") DecodePlain();
            if (info(1) == "[") DecodeGrid();
            // Degrees without a digit ("!    .  N/     .  W") are no
            // position: the text is a beacon text.
            if (!S.NewPosit.Blank() && !DegreesGiven(S.NewPosit)) S.NewPosit.Clear();
            if (!S.NewPosit.Blank()) {
                route = Route::Decoded;
                const FormFault fault = VetDecoded(S.NewPosit);
                if (fault != FormFault::None) {
                    S.NewPosit.Clear();
                    S.Line.kind = FaultLabel(fault);
                    return;
                }
            } else {
                unreadable = f.fault == FormFault::Form && (!ownForm || f.needed);
            }
        }
    }

    FindLatest(senderKey);
    if (S.CurLatest == 0) {
        S.Line.kind = "My:";
        return;
    }
    if (S.CurLatest < 0) NewLatestEntry(senderKey);
    CountHeard(S.CurLatest);
    h.entry = S.CurLatest;

    switch (route) {
        case Route::Message:
            S.Line.kind = "Msg:";
            ReceiveMessage();
            return;
        case Route::Nmea: {
            // A sentence from a GPS or LORAN at the sender: the type is
            // information characters 4 to 6, the parse position colon + 7.
            const std::string type = info(4, 3);
            S.Line.kind = type + ":";
            if (type == "GGA") HandleGga(line, S.Line.colon, S.Line.key10);
            else if (type == "GLL") HandleGll(line, S.Line.colon, S.Line.key10);
            else if (type == "RMC") HandleRmc(line, S.Line.colon, S.Line.key10);
            else if (type == "VTG") HandleVtg(line, S.Line.colon + 7, S.Line.key10);
            if (S.PacketView) FrameRow23();
            return;
        }
        case Route::Kill:
            // Under its own name; the heard count stays with the sender.
            S.Line.key10 = S.Today.name + " ";
            KillTodayObject();
            return;
        case Route::Weather:
            S.SameText = false;
            StoreTodayWeather();
            return;
        case Route::Today:
            S.Line.kind = "KVO:";
            S.SameText = false;
            if (S.Today.kind == TodayKind::Object || S.Today.kind == TodayKind::Item)
                S.Line.key10 = S.Today.name + " ";
            BuildTodayRecord();
            if (StoreRecord()) RefreshWeatherDisplay();
            break;
        case Route::Decoded:
            S.Line.kind = "KVO:";
            S.SameText = false;
            StorePosition();
            break;
        case Route::Text:
            S.Line.kind = "KVO:";
            S.Line.info = Mid(line, S.Line.colon + 1);
            S.SameText = false;
            break;
    }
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
    if (unreadable) S.Line.kind = "Fmt?";
}

// One line handled: its kind, its sender, its tables, and what row 25 and
// the trace show of it.  A line from the internet feed is marked there
// with "~" for the label's last character.
void HandleLine(std::string& line, bool fromFeed) {
    if (S.PacketView) ShowInPacketView(line);
    if (Left(line, 4) == "cmd:" || Left(line, 4) == "pms:") line.erase(0, 4);
    // A gateway's TNC shows the path (MRPT on): the feed takes the line as
    // heard, the station reads its header without it.
    const bool gated = S.Gate.on && !fromFeed;
    const std::string heard = gated ? line : std::string();
    if (gated || fromFeed) line = WithoutPath(line);
    // The bytes as they came stay in S.Line.raw: a tracker's position is
    // in them, control characters and all.
    S.Line.raw = line;
    const std::string shown = line;
    line = BlankControls(line);
    S.Line.text = line;
    const int L = int(line.size());
    Handled h;
    Classify(L, shown, h);
    if (fromFeed && S.Line.kind.size() == 4) S.Line.kind[3] = '~';
    if (!S.Hooked && L > 12 && S.ShowAll && !S.PacketView) {
        Locate(25, 1);
        Print(S.Line.kind);
    }
    if (TraceOn()) TraceLine(S.Line.kind, h.sourced ? std::string_view(S.Line.source) : std::string_view(), h.entry);
    if (gated) GateRadioLine(heard);
}

void StartHeardLine() {
    // A new line: what the last one named is kept for a VTG sentence that
    // continues it, and nothing else of it.
    if (!S.Line.key10.empty()) S.LastStationKey10 = S.Line.key10;
    S.Line = HeardLine{};
}

void ReceiveLine() {
    StartHeardLine();
    ReadTncLine1();
    // The reader's line keeps its prompt taken off and its control
    // characters made blanks, for the connect report (ReceivePackets); the
    // rewrites of objects and third-party packets go to S.Line.text alone.
    HandleLine(S.RxLine, false);
}

}  // namespace

void ReceivePackets() {
    for (int handled = 0;; handled++) {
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
        if (handled == LinesPerPass) {
            // A pass has done its share: keys, signals, the schedule and
            // the housekeeping come before the next one.  What is left
            // waits in the buffer and the port (and beyond it, in the
            // device), and the next pass goes on with it.
            TraceFlush();
            return;
        }
        ReceiveLine();
    }
}

void ReceiveFeedLines() {
    std::string& rx = S.Gate.rx;
    for (int handled = 0; handled < LinesPerPass; handled++) {
        size_t cr = rx.find('\r');
        if (cr == std::string::npos) {
            const int n = Loc(3);
            if (n <= 0) break;
            rx += ComInput(3, n);
            // The feed's link sends whole lines: anything longer than a
            // feed line without its end is no line of it.
            if (rx.find('\r') == std::string::npos && rx.size() > 2 * RxLineLimit) rx.clear();
            continue;
        }
        std::string line = rx.substr(0, cr);
        rx.erase(0, cr + 1);
        while (!line.empty() && static_cast<unsigned char>(line[0]) < 32) line.erase(0, 1);
        if (line.empty()) continue;
        if (line[0] == '#') {
            GateFeedStatus(line);
            continue;
        }
        const std::string packet = line;
        StartHeardLine();
        HandleLine(line, true);
        GateFeedLine(packet);
    }
    TraceFlush();
}

void RewriteObjectLine() {
    const std::string line = S.Line.text;
    const int p = int(S.Line.source.size()), c = S.Line.colon;
    S.Line.key10 = Mid(line, c + 1, 9) + " ";
    std::string head = S.Line.key10 + Mid(line, p + 1, c - p);
    std::string out = head + Mid(line, c + 10) + Spaces(30);
    // The reporter's mark, which ends up at the end of the object's record.
    if (out.size() > 80) out.replace(74, 5, "<" + Right(S.Line.source, 3) + ">");
    S.Line.text = out;
    S.Line.colon = int(head.size());
}

void ShowNewBeacon() {
    KVOR_ASSERT(S.CurLatest >= 0 && S.CurLatest <= S.MaxLatest);
    if (S.CurLatest < 0 || S.CurLatest > S.MaxLatest) return;
    const Rec128& rec = S.LatestList[S.CurLatest];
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
