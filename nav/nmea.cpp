// NMEA sentences: GGA, GLL, RMC and VTG turned into PositList records.
//
// Nothing numeric is worked out here.  Latitude, longitude, time, course
// and speed are cut out of the sentence as text and set into the columns of
// the 80-character record:
//
//   1-10 key, 11-17 TimeGroupSp, 18-24 fix time, 25-43 position,
//   44 symbol, 45-51 course/speed, 52- altitude text (GGA) and a label.
//
// Characters are addressed from the lead position L, the character before
// the "$": 0 on the navigation port (a line read from it begins with the
// "$", whatever line end the receiver sends), the ":" that ends the monitor
// header for a packet.  A GGA or GLL fix is staged as the pending fix, so
// that the VTG that follows within 4 seconds can add its course and speed;
// an RMC carries both and is stored at once.
//
// A receiver without a fix still sends its sentences, with empty fields, an
// RMC status V or a GGA quality 0: those move nothing, and neither does a
// sentence whose checksum is wrong, so the own position never becomes the
// commas and blanks of an empty field.  Course and speed fields that are
// empty or not numbers give "000".
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/secondhook.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "nav/navport.h"
#include "nav/nmea.h"
#include "platform/platform.h"
#include "tables/update.h"

namespace {

const char kZeroPosition[] = "/0000.00N/00000.00W";

// The pieces of a fix, all text.
struct Fix {
    std::string time;       // 7
    std::string position;   // 19
    std::string course;     // 7: course "/" speed
    std::string altitude;   // GGA only
    // The GGA's altitude field and its unit, as sent.
    std::string altitudeField, altitudeUnit;
    std::string label;
    bool noFix = false;
};

// The text of the field that begins at cursor: up to the next comma, "*"
// or the end of the line.
std::string FieldAt(const std::string& line, int cursor) {
    std::string f;
    for (int i = cursor; i >= 1 && i <= int(line.size()); i++) {
        char c = line[size_t(i - 1)];
        if (c == ',' || c == '*') break;
        f += c;
    }
    return f;
}

bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A latitude (4 whole digits) or longitude (5) in the receiver's form
// DDMM.mmm... as the 7 or 8 characters of the record: its first characters,
// the hundredths completed with zeros when the receiver sends fewer.  Empty
// when the field is not in that form.
std::string Coordinate(const std::string& field, int whole) {
    size_t dot = field.find('.');
    std::string w = field.substr(0, dot), frac = dot == std::string::npos ? "" : field.substr(dot + 1);
    if (int(w.size()) != whole || !Digits(w) || (!frac.empty() && !Digits(frac))) return "";
    if (dot != std::string::npos && frac.empty()) return "";
    return w + "." + Left(frac + "00", 2);
}

// Course or speed: three characters as sent; a shorter number with zeros
// before it; "000" for a field that is empty or not a number.
std::string Three(const std::string& field) {
    size_t dot = field.find('.');
    std::string digits = field;
    if (dot != std::string::npos) digits.erase(dot, 1);
    if (!Digits(digits) || digits.find('.') != std::string::npos) return "000";
    return field.size() < 3 ? Right("000" + field, 3) : Left(field, 3);
}

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// GGA: time, latitude, N/S, longitude, E/W, quality, satellites, HDOP,
// altitude, units ...
void ParseGga(const std::string& line, int& cursor, Fix& f) {
    int err = 0;
    f.time = ParseFixTime(line, cursor);
    f.position = ParseLatLon(line, cursor, err, f.noFix);
    if (err) {
        f.position = kZeroPosition;
        f.time = "*******";
        f.altitude = "";
        f.label = "/Bad LL";
        f.noFix = false;
        return;
    }
    f.label = "/Last gps fix";
    const std::string quality = FieldAt(line, cursor + 2);
    if (Left(quality, 1) == "1") f.label = "/GGA FIX";
    if (quality == "0") f.noFix = true;
    cursor += 7;
    NextField(line, cursor, err);
    const int a = cursor;
    NextField(line, cursor, err);
    f.altitudeField = Mid(line, a, cursor - 1 - a);
    f.altitudeUnit = FieldAt(line, cursor);
    f.altitude = "'" + f.altitudeField + " Altitude";
}

// The own station's altitude as today's reports carry it: "/A=" and six
// digits of feet (a minus sign first below the sea), from a GGA altitude
// in metres (or feet, when its unit says F); empty when it sends none.
std::string AltitudeFeet(const Fix& f) {
    const std::string v = Trim(f.altitudeField);
    if (v.empty() || v.find_first_not_of("0123456789.-") != std::string::npos) return "";
    if (v.find_first_of("0123456789") == std::string::npos) return "";
    const double feet = std::clamp(Val(v) * (UCase(f.altitudeUnit) == "F" ? 1.0 : 3.2808399), -99999.0, 999999.0);
    const long n = std::lrint(feet);
    char b[32];
    if (n < 0) std::snprintf(b, sizeof b, "/A=-%05ld", -n);
    else std::snprintf(b, sizeof b, "/A=%06ld", n);
    return b;
}

// With today's forms the own station keeps the symbol its operator gave
// it, not one chosen from its call, and its reports carry the altitude.
bool OwnFixOfToday(const std::string& key) { return S.TodaysForms && Pad(Left(key, 9), 9) == S.PositList[0].Field(1, 9); }

// RMC: time, status, latitude, N/S, longitude, E/W, speed, course ...
void ParseRmc(const std::string& line, int& cursor, Fix& f) {
    f.time = ParseFixTime(line, cursor);
    int err = 0;
    NextField(line, cursor, err);
    if (FieldAt(line, cursor) == "V") f.noFix = true;
    f.position = ParseLatLon(line, cursor, err, f.noFix);
    NextField(line, cursor, err);
    const std::string speed = Three(FieldAt(line, cursor));
    NextField(line, cursor, err);
    const std::string course = Three(FieldAt(line, cursor));
    f.course = err ? "BAD/DAT" : course + "/" + speed;
}

// VTG: true course, T, magnetic course, M, speed in knots ...
std::string ParseVtg(const std::string& line, int& cursor) {
    int err = 0;
    NextField(line, cursor, err);
    const std::string course = Three(FieldAt(line, cursor));
    for (int i = 0; i < 4; i++) NextField(line, cursor, err);
    const std::string speed = Three(FieldAt(line, cursor));
    return err ? "VTG/ERR" : course + "/" + speed;
}

// The station's PositList entry, found or made, in CurPosit.
void FindOrAdd(const std::string& key) {
    FindPosit(key);
    if (S.CurPosit < 0) NewPositEntry(key);
}

// A GGA or GLL fix becomes the pending fix.
void Stage(const std::string& key, const Fix& f) {
    FindOrAdd(key);
    std::string altitude = f.altitude;
    char symbol = FixSymbol(key);
    if (symbol != '\'') altitude.clear();
    if (OwnFixOfToday(key)) {
        symbol = S.PositList[0].At(44);
        altitude = AltitudeFeet(f);
    }
    S.PendingFix = Pad(key, 10) + S.TimeGroupSp + f.time + f.position + std::string(1, symbol) + f.course + altitude + f.label;
    S.PendingIndex = S.CurPosit;
    S.PendingTime = Timer();
}

bool FixPending() { return S.PendingTime != 0; }

// Checks common to every sentence: its talker and its checksum.
bool Readable(const std::string& line, int L) { return NmeaTalkerRead(line, L) && NmeaChecksumOk(line, L + 1); }

}  // namespace

bool NmeaTalkerRead(const std::string& line, int L) {
    if (Mid(line, L + 1, 1) != "$") return false;
    const std::string t = Mid(line, L + 2, 2);
    for (const char* ok : {"GP", "LC", "GN", "GL", "GA", "BD"})
        if (t == ok) return true;
    return false;
}

bool NmeaChecksumOk(const std::string& line, int dollar) {
    if (dollar < 1 || dollar > int(line.size()) || line[size_t(dollar - 1)] != '$') return false;
    const size_t star = line.find('*', size_t(dollar));
    if (star == std::string::npos) return true;   // a sentence without one is taken
    if (star + 2 >= line.size()) return false;
    const char h1 = line[star + 1], h2 = line[star + 2];
    if (!HexDigit(h1) || !HexDigit(h2)) return false;
    unsigned sum = 0;
    for (size_t i = size_t(dollar); i < star; i++) sum ^= static_cast<unsigned char>(line[i]);
    auto v = [](char c) { return unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    return sum == v(h1) * 16 + v(h2);
}

void NextField(const std::string& line, int& cursor, int& err) {
    if (cursor > 0 && cursor < 100) {
        int c = Instr(line, ",", cursor);
        if (c > 0) cursor = c + 1;
        else err = -1;
        return;
    }
    err = -1;
    PrintLn(" Can't find comma ");
    cursor = 1;
}

std::string ParseFixTime(const std::string& line, int& cursor) {
    bool bad = false;
    int c = cursor > 0 ? Instr(line, ",", cursor) : 0;
    if (c > 0) cursor = c + 1;
    else bad = true;
    if (bad) return "*******";
    std::string day = Left(S.TimeGroup, 2);
    if (!S.ZuluClock && Val(Mid(line, cursor, 2)) + S.TimeOffset < 0) {
        int d = int(Val(day)) + 1;
        if (d == 32) d = 1;
        day = Right("0" + std::to_string(d), 2);
    }
    // Hours and minutes that are not digits (a receiver without its time,
    // noise) are the error's "*******", not characters in the record.
    const std::string hhmm = Mid(line, cursor, 4);
    if (hhmm.size() != 4 || !Digits(hhmm)) return "*******";
    return "z" + day + hhmm;
}

std::string ParseLatLon(const std::string& line, int& cursor, int& err, bool& noFix) {
    NextField(line, cursor, err);
    const std::string lat = Coordinate(FieldAt(line, cursor), 4);
    std::string pos = "/" + Pad(Mid(line, cursor, 7), 7);
    NextField(line, cursor, err);
    const std::string ns = Mid(line, cursor, 1);
    pos += Pad(ns, 1) + "/";
    NextField(line, cursor, err);
    const std::string lon = Coordinate(FieldAt(line, cursor), 5);
    pos += Pad(Mid(line, cursor, 8), 8);
    NextField(line, cursor, err);
    const std::string ew = Mid(line, cursor, 1);
    pos += Pad(ew, 1);
    if (err) return kZeroPosition;
    if (lat.empty() || lon.empty() || (ns != "N" && ns != "S") || (ew != "E" && ew != "W") ||
        FieldAt(line, cursor) != ew) {
        noFix = true;
        return kZeroPosition;
    }
    return "/" + lat + ns + "/" + lon + ew;
}

char FixSymbol(const std::string& key) {
    const std::string call = RTrim(Left(key, 9));
    char symbol = 'o';
    if (!call.empty()) {
        switch (call.back()) {
            case '7': symbol = '\''; break;
            case '8': symbol = '~'; break;
            case '9': symbol = '>'; break;
        }
    }
    // A station whose beacon text names its symbol in braces ("{>}" in
    // columns 18 to 20) keeps it.  Fixes from the navigation port are the
    // own station's, entry 0, which never takes this.
    const bool own = Pad(Left(key, 9), 9) == S.PositList[0].Field(1, 9);
    if (!own && S.CurLatest > 0 && S.CurLatest <= S.MaxLatest) {
        const Rec128& r = S.LatestList[S.CurLatest];
        if (r.At(18) == '{' && r.At(20) == '}') symbol = r.At(19);
    }
    return symbol;
}

NmeaResult HandleGga(const std::string& line, int L, const std::string& key) {
    if (!Readable(line, L)) return NmeaResult::Rejected;
    Fix f;
    f.course = "GGA/NUL";
    int cursor = L + 7;
    ParseGga(line, cursor, f);
    if (f.noFix) return NmeaResult::NoFix;
    if (FixPending()) CommitPendingFix();
    Stage(key, f);
    return NmeaResult::Taken;
}

NmeaResult HandleGll(const std::string& line, int L, const std::string& key) {
    if (!Readable(line, L)) return NmeaResult::Rejected;
    Fix f;
    f.label = "/Last NMEA fix";
    f.time = S.TimeStamp7;
    f.course = "GLL/NUL";
    int cursor = L + 7, err = 0;
    f.position = ParseLatLon(line, cursor, err, f.noFix);
    if (f.noFix) return NmeaResult::NoFix;
    if (FixPending()) CommitPendingFix();
    if (Mid(line, L + 2, 2) == "LC") {
        f.label = "/Last LORAN fix";
        S.Line.kind = "LOR:";
    }
    Stage(key, f);
    return NmeaResult::Taken;
}

NmeaResult HandleRmc(const std::string& line, int L, const std::string& key) {
    if (!Readable(line, L)) return NmeaResult::Rejected;
    Fix f;
    int cursor = L + 7;
    ParseRmc(line, cursor, f);
    if (f.noFix) return NmeaResult::NoFix;
    FindOrAdd(key);
    const char symbol = OwnFixOfToday(key) ? S.PositList[0].At(44) : FixSymbol(key);
    S.NewPosit = Pad(key, 10) + S.TimeGroupSp + f.time + f.position + std::string(1, symbol) + f.course + "/RMC Fix";
    UpdateStation();
    return NmeaResult::Taken;
}

NmeaResult HandleVtg(const std::string& line, int cursor, const std::string& key) {
    // The sentence's "$" is six characters before the comma.
    if (!Readable(line, cursor - 7)) return NmeaResult::Rejected;
    FindPosit(key);
    if (S.CurPosit < 0 || !FixPending()) return NmeaResult::Unused;
    NmeaResult r = NmeaResult::Unused;
    if (Timer() - S.PendingTime < 4 && S.PendingIndex == S.CurPosit) {
        S.PendingFix.SetField(45, ParseVtg(line, cursor));
        r = NmeaResult::Taken;
    }
    CommitPendingFix();
    return r;
}

void CommitPendingFix() {
    // The entry the fix was staged for, unless the table has moved since:
    // the fix goes to its own station's entry or nowhere.
    int i = S.PendingIndex;
    const std::string call = S.PendingFix.Field(1, 9);
    if (i < 0 || i > S.MaxPosits || S.PositList[i].Field(1, 9) != call) {
        FindPosit(call);
        i = S.CurPosit;
    }
    if (i < 0) {
        S.PendingTime = 0;
        return;
    }
    S.CurPosit = i;
    S.NewPosit = S.PendingFix;
    UpdateStation();
}

void NmeaFixCycle() {
    Locate(1, 60);
    Print(" Getting NMEA fix... ");
    Box(404, 0, 639, S.RowHeight, 10);
    FlushNavInput();
    const std::string key = S.PositList[0].Field(1, 10);
    bool seen = false, good = false, noFix = false;
    for (int n = 1; n <= 6; n++) {
        if (!ReadNavLine()) break;   // no whole line in time: the cycle ends
        if (S.NavLineOverlong) continue;
        const std::string line = S.NavLine;
        const std::string type = Mid(line, 4, 3);
        NmeaResult r = NmeaResult::Rejected;
        bool last = false;
        if (type == "GGA" || type == "GLL") {
            r = type == "GGA" ? HandleGga(line, 0, key) : HandleGll(line, 0, key);
            if (r == NmeaResult::Taken) {
                S.OwnPosDefault = false;
                seen = true;
            }
        } else if (type == "RMC") {
            r = HandleRmc(line, 0, key);
            if (r == NmeaResult::Taken) S.OwnPosDefault = false;
            last = r != NmeaResult::Rejected;
        } else if (type == "VTG") {
            r = HandleVtg(line, 7, key);
            last = seen && r != NmeaResult::Rejected;
        }
        good = good || (r == NmeaResult::Taken && type != "VTG");
        noFix = noFix || r == NmeaResult::NoFix;
        if (last) break;
    }
    S.LastNavRead = Timer();
    RunSecondWork();
    S.NavNoFix = noFix && !good;
    if (S.NavNoFix) {
        // The receiver is there but has no fix: the last good fix stays.
        Locate(1, 60);
        Print(" GPS has no fix      ");
        Box(404, 0, 639, S.RowHeight, 12);
    }
}
