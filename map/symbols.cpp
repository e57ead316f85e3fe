// Stations on the map: every station and object with a position is drawn as
// a small vector symbol chosen by its symbol character, in a colour that
// tells its kind and age, moved forward along its course by dead reckoning,
// with a heading stroke and its call beside it.
//
// A symbol is drawn in up to three stages: the first outline row of the
// table that names its character, then every filling or overlay row that
// names it, then the centre dot.  A fill spreads from a point up to pixels
// of the symbol's own colour, so a symbol drawn over a line of its colour
// may spill; the fill never leaves the picture.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/assert.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "map/symbols.h"
#include "platform/platform.h"

namespace {

enum OpKind { kLine, kBox, kFillBox, kCircle, kArc, kFill };
struct Op {
    OpKind k;
    float x1, y1, x2, y2;   // ends, corners, or the centre in x1, y1
    float r, a1, a2;
};
Op L(float x1, float y1, float x2, float y2) { return {kLine, x1, y1, x2, y2, 0, 0, 0}; }
Op B(float x1, float y1, float x2, float y2) { return {kBox, x1, y1, x2, y2, 0, 0, 0}; }
Op FB(float x1, float y1, float x2, float y2) { return {kFillBox, x1, y1, x2, y2, 0, 0, 0}; }
Op C(float r, float x, float y) { return {kCircle, x, y, 0, 0, r, 0, 0}; }
Op A(float r, float x, float y, float a1, float a2) { return {kArc, x, y, 0, 0, r, a1, a2}; }
Op F(float x, float y) { return {kFill, x, y, 0, 0, 0, 0, 0}; }

struct Row {
    const char* chars;
    std::vector<Op> ops;
};

// Outlines: only the first row naming the symbol is drawn.
const std::vector<Row>& Outlines() {
    static const std::vector<Row> rows = {
        {"][:", {B(-6, -6, 6, 6)}},
        {"&}x", {L(0, -6, 8, 0), L(0, -6, -8, 0), L(0, 6, 8, 0), L(0, 6, -8, 0)}},
        {";", {L(0, -10, -5, 0), L(0, -10, 5, 0), L(0, -9, -4, 0), L(0, -9, 4, 0)}},
        {"#", {L(0, -6, 6, 6), L(0, -6, -6, 6), L(-6, 6, 8, -1), L(6, 6, -8, -1), L(-8, -1, 8, -1), F(0, 0)}},
        {"=>", {FB(-8, -1, 8, 2), C(3, -4, 4), C(3, 4, 4)}},
        {"'", {L(0, -2, -8, 2), L(0, -2, 8, 2), L(-8, 2, 8, 2), F(0, 0), L(0, -8, -2, 8), L(0, -8, 2, 8),
               L(-2, 8, 2, 8)}},
        {"~", {FB(-8, 3, 8, 5), L(4, -7, 4, 3), L(4, -7, -6, 3)}},
        {"o", {C(8, 0, 0)}},
        {")", {A(8, 0, 0, 0, 3.2f)}},
        {"(", {A(8, 0, 0, 3.2f, 0)}},
        {"!", {FB(-7, -5, -5, 5), FB(-2, -5, 2, 5), FB(5, -5, 7, 5)}},
        {",", {FB(-7, 1, 7, 5), FB(1, -5, 7, 5)}},
        {"+", {FB(-3, -5, 3, 5), FB(-7, -2, 7, 2)}},
        {"-", {L(0, -8, -7, -1), L(0, -8, 7, -1), B(-5, -2, 5, 4)}},
        {"@", {A(18, -7, 0, 0, 2.1f), A(18, 5, -4, 4.2f, 6.2f), A(18, 5, 4, 2.1f, 4.2f)}},
        {"`", {A(14, 3, -3, 0, 3.1f), A(16, 26, 0, 0, 2.5f), A(13, -21, 0, 0, 3.3f), A(18, 8, -16, 0, 2.7f),
               A(10, -12, -12, 0.4f, 3.4f), L(-35, 2, 17, 2), L(-12, 0, 41, 0),
               // the rain
               L(-30, 8, -35, 15), L(-16, 8, -21, 15), L(-2, 8, -7, 15), L(12, 8, 7, 15), L(26, 8, 21, 15),
               L(40, 8, 35, 15)}},
        {"\\", {L(0, -5, -7, 5), L(0, -5, 7, 5), L(-7, 5, 7, 5)}},
        {"%", {C(4, 0, -3), C(4, -4, 3), C(4, 4, 3)}},
        {"Y", {L(-7, -5, 7, -5), L(-7, -5, 0, 1), L(7, -5, 0, 1), B(-2, -5, 2, 5)}},
        {"z", {FB(-7, -5, 7, -4), FB(-7, -1, 7, 1), FB(-7, 4, 7, 5)}},
    };
    return rows;
}

// Fillings and overlays: every row naming the symbol, in this order.
const std::vector<Row>& Overlays() {
    static const std::vector<Row> rows = {
        {"/@", {C(4, 0, 0), F(0, 0)}},
        {".]*", {L(-5, -5, 5, 5), L(-5, 5, 5, -5)}},
        {"*}", {L(-7, 0, 7, 0), L(0, -6, 0, 6)}},
        {"[x\\Y", {F(0, 0)}},
        {">", {C(4, 0, -2)}},
        {"_", {C(8, 0, 0), F(0, 0)}},
    };
    return rows;
}

bool Names(const Row& row, char symbol) { return symbol != 0 && std::strchr(row.chars, symbol) != nullptr; }

// For each symbol character, the outline row that draws it (or none) and
// the overlay rows, found once instead of for every station drawn.
struct SymbolRows {
    const Row* outline = nullptr;
    std::vector<const Row*> overlays;
};
const SymbolRows& RowsOf(char symbol) {
    static const std::vector<SymbolRows> table = [] {
        std::vector<SymbolRows> t(256);
        for (int ch = 0; ch < 256; ch++) {
            const char c = char(ch);
            for (const Row& row : Outlines()) {
                if (Names(row, c)) {
                    t[size_t(ch)].outline = &row;
                    break;
                }
            }
            for (const Row& row : Overlays())
                if (Names(row, c)) t[size_t(ch)].overlays.push_back(&row);
        }
        return t;
    }();
    return table[static_cast<unsigned char>(symbol)];
}

void Draw(const Op& op, float x, float y, int colour) {
    switch (op.k) {
        case kLine: Line(x + op.x1, y + op.y1, x + op.x2, y + op.y2, colour); break;
        case kBox: Box(x + op.x1, y + op.y1, x + op.x2, y + op.y2, colour); break;
        case kFillBox: FillBox(x + op.x1, y + op.y1, x + op.x2, y + op.y2, colour); break;
        case kCircle: Circle(x + op.x1, y + op.y1, op.r, colour); break;
        case kArc: Arc(x + op.x1, y + op.y1, op.r, colour, op.a1, op.a2); break;
        case kFill: Paint(x + op.x1, y + op.y1, colour, colour); break;
    }
}

// A number of a record's columns, in single precision.
float Num(const std::string& s) { return float(std::clamp(Val(s), -double(FLT_MAX), double(FLT_MAX))); }

}  // namespace

namespace {

// Columns col..col+len-1 of r into text, keeping its room: the decode runs
// for every station of every redraw.
void Take(std::string& text, const Rec80& r, int col, int len) { text.assign(r.c.data() + col - 1, size_t(len)); }

void DecodeRecord(const Rec80& r, bool marked) {
    DecodedPositValues& d = S.DecodedPosit;
    Take(d.Call, r, 1, 9);
    Take(d.HeardTime, r, 11, 6);
    d.Kind = r.At(18);
    Take(d.ReportStamp, r, 18, 7);
    // A record without a hemisphere letter leaves the latitude as it was.
    char ns = r.At(33);
    if (ns == 'N' || ns == 'S') {
        float lat = LatitudeDegrees(std::string_view(r.c.data() + 25, 7));
        d.Lat = ns == 'S' ? -lat : lat;
    }
    float lon = LongitudeDegrees(std::string_view(r.c.data() + 34, 8));
    d.Lon = r.At(43) == 'E' ? -lon : lon;
    d.Symbol = r.At(44);
    Take(d.CourseText, r, 45, 3);
    Take(d.SpeedText, r, 49, 3);
    // A course and speed are "CCC/SSS": a comment from column 45 (a range
    // and power "PHG5132", a street number) is neither.
    const bool courseSpeed = r.At(48) == '/';
    d.Course = !courseSpeed || d.CourseText.find('%') != std::string::npos ? 0 : Num(d.CourseText);
    d.Speed = !courseSpeed || d.SpeedText.find('%') != std::string::npos ? 0 : Num(d.SpeedText);
    auto upper = [&](int col) {
        const char c = r.At(col);
        return c >= 'a' && c <= 'z' ? char(c - 32) : c;
    };
    d.IsWide = upper(45) == 'W' && upper(46) == 'I' && upper(47) == 'D' && upper(48) == 'E';
    bool course = d.Course != 0 || d.Speed != 0 || (d.CourseText == "000" && d.SpeedText == "000");
    const int from = course ? 53 : 45;
    Take(d.Comment, r, from, 81 - from);
    if (d.Course == 0) d.CourseText = "000";
    if (d.Speed == 0) d.SpeedText = "000";
    d.Marked = marked;
}

// The number of the two characters of s from column col (1-based), as
// Num(Mid(s, col, 2)) reads it.
float TwoDigits(std::string_view s, int col) {
    const size_t i = size_t(col - 1);
    if (i + 2 <= s.size() && std::isdigit(static_cast<unsigned char>(s[i])) &&
        std::isdigit(static_cast<unsigned char>(s[i + 1])))
        return float((s[i] - '0') * 10 + (s[i + 1] - '0'));
    return Num(Mid(s, col, 2));
}

}  // namespace

void DecodePositRecord(const std::string& record, bool marked) { DecodeRecord(Rec80(record), marked); }

void DecodePosit(int index) {
    KVOR_ASSERT(S.PositList.Holds(index));
    if (!S.PositList.Holds(index)) return;
    // Read only: the look-up's index has nothing to learn from a decode.
    const auto& list = S.PositList;
    DecodeRecord(list[index], S.PositMark[index]);
}

float ReportAge(const std::string& stamp) {
    const std::string& tg = S.TimeGroup;
    float now = 24 * TwoDigits(tg, 1) + TwoDigits(tg, 3) + TwoDigits(tg, 5) / 60;
    float then = 24 * TwoDigits(stamp, 2) + TwoDigits(stamp, 4) + TwoDigits(stamp, 6) / 60;
    // A UTC stamp is moved to the clock's time, unless the clock itself
    // runs on UTC.
    if ((!stamp.empty() && (stamp[0] == 'Z' || stamp[0] == 'z')) && !S.ZuluClock) then = then + S.TimeOffset;
    float age = now - then;
    if (age < -0.1f) age = age + 744;
    if (-0.1f < age && age < 0) age = -age;
    if (age > 48) age = 48;
    return age;
}

void DrawCourseLine(float distance, int colour) {
    const DecodedPositValues& d = S.DecodedPosit;
    if (distance > 2 * S.Range) distance = 2 * S.Range;
    float a = (90 - d.Course) / 57.3f;
    S.CourseEndLat = d.Lat + std::sin(a) * distance / 60;
    S.CourseEndLon = d.Lon - std::cos(a) * distance / 60;
    float x1, y1, x2, y2;
    ProjectToScreen(d.Lat, d.Lon, x1, y1);
    ProjectToScreen(S.CourseEndLat, S.CourseEndLon, x2, y2);
    Line(x1, y1, x2, y2, colour);
    Circle(x1, y1, 3, colour);
}

void DrawSymbol(char symbol, float x, float y, int colour) {
    const SymbolRows& rows = RowsOf(symbol);
    bool drawn = false;
    if (rows.outline) {
        for (const Op& op : rows.outline->ops) Draw(op, x, y, colour);
        drawn = true;
    }
    for (const Row* row : rows.overlays) {
        for (const Op& op : row->ops) Draw(op, x, y, colour);
        drawn = true;
    }
    // A grid-square report shows only its call; any other code the station
    // has no picture for (today's stations use many) is a plain square, so
    // that every station is seen.
    if (symbol == '?' || symbol == 'G') return;
    if (!drawn) Box(x - 4, y - 4, x + 4, y + 4, colour);
    Circle(x, y, 1, S.ForegroundColour == 15 ? 15 : 4);
}

namespace {

// Steps 2 to 15 of a plot, for the record just decoded.
void PlotDecoded() {
    const DecodedPositValues& d = S.DecodedPosit;
    S.StrokeDrawn = false;
    if (d.Lat == 0 && d.Lon == 0) return;
    // 2-8. The colour: kind, weather, WIDE, age, uplink.
    int colour = 12;
    if (d.Kind == '@' || d.Kind == '!' || d.Kind == 'z') colour = 15;
    if (d.Kind == '*') colour = 13;
    if (d.Symbol == '_') colour = 9;
    if (d.IsWide) colour = 10;
    if (ReportAge("@" + d.HeardTime) > 2) colour = 7;
    if (d.Kind == '+') colour = 14;
    // 9-10.
    float drAge = ReportAge(d.ReportStamp);
    if (!(S.ShowAll || d.Marked || S.SymbolFilter == std::string(1, d.Symbol))) return;
    // Dead reckoning: the reported position is marked in grey and the
    // symbol drawn where the station should be by now.
    float lat = d.Lat, lon = d.Lon;
    if (d.Speed != 0 && d.Course != 0 && !S.NoDeadReckoning && d.Symbol != '_') {
        DrawCourseLine(d.Speed * drAge, 7);
        lat = S.CourseEndLat;
        lon = S.CourseEndLon;
        colour = 11;
    }
    // 12-13.
    float x, y;
    ProjectToScreen(lat, lon, x, y);
    DrawSymbol(d.Symbol, x, y, colour);
    // The heading stroke grows with the log of the speed.
    if (S.ShowHeadings && d.Speed > 0) {
        float len = 9 * std::log(d.Speed);
        float a = (90 - d.Course) / 57.3f;
        S.StrokeX1 = x;
        S.StrokeY1 = y;
        S.StrokeX2 = x + std::cos(a) * len;
        S.StrokeY2 = y - std::sin(a) * len * S.YScale;
        S.StrokeDrawn = true;
        Line(S.StrokeX1, S.StrokeY1, S.StrokeX2, S.StrokeY2, 15);
    }
    // The call, cut at the right edge; grid-square reports lose theirs
    // at the ranges where their position is too coarse.
    if (S.ShowCalls && 14 * S.YScale < y && y < 350 * S.YScale && 8 < x && x < 616) {
        Locate(int(Nearest(y / (S.YScale * 14))), int(Nearest(x / 8 + 3)));
        if (!((S.Range < 8 && d.Symbol == '?') || (S.Range < 128 && d.Symbol == 'G')))
            Print(RTrim(Left(d.Call, int(Nearest((616 - x) / 8)))));
    }
}

}  // namespace

void PlotStation(int index) {
    DecodePosit(index);
    PlotDecoded();
}

void PlotStationRecord(const std::string& record) {
    DecodePositRecord(record, false);
    PlotDecoded();
}

void PlotAllStations() {
    // From the last entry down, so the own station (entry 0) lies on top.
    for (int i = S.PositCount; i >= 0; i--) PlotStation(i);
}

void PlotReportedPositions() {
    S.NoDeadReckoning = true;
    PlotAllStations();
    S.NoDeadReckoning = false;
}

void DrawBearingLines() {
    for (int i = 0; i <= S.PositCount; i++) {
        DecodePosit(i);
        const DecodedPositValues& d = S.DecodedPosit;
        if (d.Course != 0 && d.Speed == 0 && d.Symbol != '_') DrawCourseLine(4 * S.Range, 11);
    }
}

void AskSymbol(std::string& result) {
    Locate(24, 1);
    Print(" Air Bbs Circle Digi Emergcy Fixed Gatewy Hump tcpIp J Kross Location Mbox Node");
    Locate(25, 1);
    Print(" Obj Pbbs Qth Rail Ship *snow @storm `storm Triangle U Vehicle Wx dXclstr  Y  Z");
    Box(0, 23 * S.RowHeight, 639, 25 * S.RowHeight - 1, 11);
    ClearPromptLine();
    std::string e = UCase(LineEntry("Enter letter indicating object type"));
    if (e >= "@" && e <= "Z") result = std::string(1, SymbolTable[static_cast<unsigned char>(e[0]) - 64]);
    else if (e == "*" || e == "`") result = e;
}
