// Today's packet forms.  Stations on today's net send their positions in
// forms the station's own decoders do not know: with "=" (the sender takes
// messages) or "/" in front, with a time stamp in UTC ("DDHHMMz", or
// "HHMMSSh" for today), with the alternate symbol table or an overlay
// where the record has its separator, compressed into 13 characters, or
// encoded in the destination call by mobile trackers; objects come with a
// leading ";" and items with ")"; weather stations send their values in
// lettered fields, with or without a position; third-party packets carry a
// whole packet from another station.
//
// The readers here turn each into the parts of the station's own record:
// report kind, time stamp, position text, symbol, course and speed,
// comment.  The record is then laid out as the station's own decoders lay
// out its own forms (the time-stamped report and the plain "!" report), so
// that nothing downstream of the staging record knows the difference.
// Numbers are computed here, unlike in the station's own decoders: a
// compressed or encoded position has no text to copy.
//
// Nothing read here may break a record: names, comments and weather
// fields have their control characters made blanks, and every record is
// cut at 80 characters by its type.  A report whose position lies beyond
// the poles or the date line, or whose time stamp names a day, hour or
// minute that cannot be, is refused before any table changes.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/assert.h"
#include "core/civil.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/decode.h"
#include "link/forms.h"
#include "map/cursor.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "nav/weather.h"
#include "platform/platform.h"
#include "tables/update.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


// The value of a run of digits (the caller has checked them).
int Digits(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

bool Base91(char c) { return c >= 33 && c <= 123; }

double Base91Value(std::string_view s) {
    double v = 0;
    for (char c : s) v = v * 91 + (c - 33);
    return v;
}

// A symbol table character as a record keeps it: the primary or alternate
// table, or an overlay digit or capital letter.
bool TableChar(char c) { return c == '/' || c == '\\' || IsDigit(c) || (c >= 'A' && c <= 'Z'); }
// A symbol code: any printable character.
bool SymbolChar(char c) { return c > 32 && c < 127; }

// ---- Dates -------------------------------------------------------------------

std::string TwoDigits(long v) {
    char b[32];
    std::snprintf(b, sizeof b, "%02ld", v % 100);
    return b;
}

// A moment in minutes since 1970 as a time group DDHHMM.
std::string GroupOf(long minutes) {
    int y, m, d;
    const long day = FloorDiv(minutes, 1440);
    CivilFromDays(day, y, m, d);
    const long inDay = minutes - day * 1440;
    return TwoDigits(d) + TwoDigits(inDay / 60) + TwoDigits(inDay % 60);
}

// ---- Positions ---------------------------------------------------------------

// Degrees (never negative) as DDMM.mm or DDDMM.mm and a hemisphere letter,
// rounded to hundredths of a minute.
std::string DegreeText(double v, int degreeDigits, char hemisphere) {
    const long h = std::lrint(std::fabs(v) * 6000);
    char b[32];
    std::snprintf(b, sizeof b, "%0*ld%02ld.%02ld%c", degreeDigits, h / 6000, (h % 6000) / 100, h % 100, hemisphere);
    return b;
}

std::string LatText(double lat) { return DegreeText(lat, 2, lat < 0 ? 'S' : 'N'); }
// Longitude east positive, as the forms give it.
std::string LonText(double lon) { return DegreeText(lon, 3, lon > 0 ? 'E' : 'W'); }

// The minutes an ambiguous position stands for: the middle of the area its
// blanked digits leave (a tenth, one or ten minutes, or the whole degree).
double MiddleMinutes(double minutes, int blanks) {
    static const double unit[] = {0, 0.1, 1, 10, 60};
    if (blanks <= 0) return minutes;
    const double u = unit[std::min(blanks, 4)];
    return std::floor(minutes / u + 1e-9) * u + u / 2;
}

// One half of an uncompressed position: degrees, minutes "MM.mm" whose
// last digits may be blanks, and a hemisphere letter.  Fills the degrees
// (blanks read as 0) and the count of blanks.
bool PositionHalf(std::string_view t, int degreeDigits, const char* hemispheres, int& degrees, double& minutes,
                  int& blanks, char& hemisphere) {
    const int dd = degreeDigits;
    if (int(t.size()) != dd + 6 || t[size_t(dd + 2)] != '.') return false;
    hemisphere = t[size_t(dd + 5)];
    if (hemisphere != hemispheres[0] && hemisphere != hemispheres[1]) return false;
    if (!AllDigits(t.substr(0, size_t(dd)))) return false;
    // The minute digits from the right: a blank may stand only where every
    // digit to its right is blank too.
    const int order[] = {dd + 4, dd + 3, dd + 1, dd};
    blanks = 0;
    bool digitSeen = false;
    for (int k : order) {
        char c = t[size_t(k)];
        if (c == ' ' && !digitSeen) blanks++;
        else if (IsDigit(c)) digitSeen = true;
        else return false;
    }
    std::string m(t.substr(size_t(dd), 5));
    std::replace(m.begin(), m.end(), ' ', '0');
    degrees = Digits(t.substr(0, size_t(dd)));
    minutes = Digits(m.substr(0, 2)) + Digits(m.substr(3, 2)) / 100.0;
    return true;
}

// The altitude in feet as the comment carries it: "/A=" and six
// characters, a minus sign first when below the sea.
std::string AltitudeText(double feet) {
    long f = std::lrint(std::clamp(feet, -99999.0, 999999.0));
    char b[32];
    if (f < 0) std::snprintf(b, sizeof b, "/A=-%05ld", -f);
    else std::snprintf(b, sizeof b, "/A=%06ld", f);
    return b;
}

std::string Three(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d", std::clamp(v, 0, 999));
    return b;
}

// "CCC/SSS": a course and a speed in digits.
bool CourseSpeed(std::string_view s, int& course, int& speed) {
    if (s.size() < 7 || s[3] != '/' || !AllDigits(s.substr(0, 3)) || !AllDigits(s.substr(4, 3))) return false;
    course = Digits(s.substr(0, 3));
    speed = Digits(s.substr(4, 3));
    return true;
}

// A weather value of n characters: digits, or dots or blanks when not
// known; a temperature may be negative.
bool WeatherValue(std::string_view v, bool signedValue) {
    if (std::all_of(v.begin(), v.end(), [](char c) { return c == '.' || c == ' '; })) return true;
    std::string_view d = v;
    if (signedValue && !d.empty() && d[0] == '-') d.remove_prefix(1);
    return AllDigits(d);
}

bool Known(std::string_view v) { return AllDigits(v); }

// Rain in hundredths of an inch as the record's three characters of
// inches: ".05", "1.2", or whole inches from 10 on.
std::string RainField(int hundredths) {
    if (hundredths < 100) return "." + TwoDigits(hundredths);
    if (hundredths < 1000) return std::to_string(hundredths / 100) + "." + std::to_string(hundredths / 10 % 10);
    return Three(std::min(hundredths / 100, 999));
}

// The symbol table as the record keeps it, from a compressed position's
// first character: "a" to "j" are the overlay digits 0 to 9.
char RecordTable(char c) { return c >= 'a' && c <= 'j' ? char('0' + (c - 'a')) : c; }

// The one character some trackers put first in their comment to tell their
// make; it is not shown.
bool TrackerTypeChar(char c) { return c == '>' || c == ']' || c == '`' || c == '\''; }

// What the three message bits of a tracker's destination say of it.
std::string TrackerState(const int bits[3]) {
    for (int i = 0; i < 3; i++)
        if (bits[i] == 2) return "Custom";
    static const char* const states[] = {"Emergency", "Priority",  "Special",  "Committed",
                                         "Returning", "In service", "En route", "Off duty"};
    return states[bits[0] * 4 + bits[1] * 2 + bits[2]];
}

// The position part of a report from its first character: uncompressed
// (with its data extension, or a weather station's wind and fields) or
// compressed.  `rest` is what follows, the comment.
FormFault ReadPositionPart(std::string_view s, TodayForm& f, std::string_view& rest) {
    FormPosition& p = f.pos;
    const bool plain = !s.empty() && IsDigit(s[0]);
    FormFault fault = plain ? ReadPlainPosition(s, p) : ReadCompressedPosition(s, p);
    if (fault != FormFault::None) return fault;
    rest = s.substr(plain ? 19 : 13);
    if (p.symbol == '_') {
        // A weather station: its wind in place of a course and speed, then
        // its fields.
        FormWeather& w = f.wx;
        if (plain && rest.size() >= 9 && rest.substr(7, 2) == "/T" && CourseSpeed(rest, p.course, p.speed)) {
            // The station's own weather text ("_090/005/T104/None/..."):
            // wind in the course and speed columns, the rest as it came.
            p.hasCourse = true;
            rest.remove_prefix(8);
            return FormFault::None;
        }
        if (plain && rest.size() >= 7 && rest[3] == '/' && WeatherValue(rest.substr(0, 3), false) &&
            WeatherValue(rest.substr(4, 3), false)) {
            w.direction = std::string(rest.substr(0, 3));
            w.speed = std::string(rest.substr(4, 3));
            w.any = true;
            rest.remove_prefix(7);
        } else if (!plain && p.hasCourse) {
            w.direction = Three(p.course);
            w.speed = Three(p.speed);
            w.any = true;
        }
        rest.remove_prefix(ReadWeatherFields(rest, w));
        if (w.any) {
            f.weather = true;
            p.hasCourse = false;
        }
        if (w.rain.empty()) w.rain = "/None";
        return FormFault::None;
    }
    if (plain && CourseSpeed(rest, p.course, p.speed)) {
        p.hasCourse = true;
        rest.remove_prefix(7);
    }
    return FormFault::None;
}

// The comment a report leaves: what its form adds, then its own text.
std::string CommentOf(const FormPosition& p, std::string_view rest) {
    std::string c = BlankControls(rest);
    if (p.extra.empty()) return c;
    return c.empty() ? p.extra : p.extra + " " + c;
}

// A report with a position: type character and, for the stamped forms, a
// time stamp first.
void ReadPositionReport(std::string_view info, bool stamped, const FormClock& clock, TodayForm& f) {
    size_t at = 1;
    if (stamped) {
        if (info.size() < 8) {
            f.fault = FormFault::Form;
            return;
        }
        f.stamped = true;
        char kind = '@';
        FormStamp st = ReadTimeStamp(info.substr(1, 7), clock, f.stamp, kind);
        if (st == FormStamp::Impossible) {
            f.fault = FormFault::Time;
            return;
        }
        f.reportKind = st == FormStamp::Read ? kind : '!';
        if (info[7] != '/') f.needed = true;
        at = 8;
    }
    std::string_view rest;
    f.fault = ReadPositionPart(info.substr(at), f, rest);
    if (f.fault != FormFault::None) return;
    f.comment = CommentOf(f.pos, rest);
    const char first = at < info.size() ? info[at] : ' ';
    if (!IsDigit(first) || f.pos.table != '/' || f.pos.ambiguity > 0 || f.weather) f.needed = true;
}

// ";" name (9 characters) "*" or "_", a time stamp, a position.
void ReadObject(std::string_view info, const FormClock& clock, TodayForm& f) {
    f.needed = true;
    if (info.size() < 18 + 13 || (info[10] != '*' && info[10] != '_')) {
        f.fault = FormFault::Form;
        return;
    }
    f.name = BlankControls(info.substr(1, 9));
    if (Trim(f.name).empty()) {
        f.fault = FormFault::Form;
        return;
    }
    f.killed = info[10] == '_';
    f.stamped = true;
    char kind = '*';
    if (ReadTimeStamp(info.substr(11, 7), clock, f.stamp, kind) == FormStamp::Impossible) {
        f.fault = FormFault::Time;
        return;
    }
    f.reportKind = '*';
    std::string_view rest;
    f.fault = ReadPositionPart(info.substr(18), f, rest);
    if (f.fault == FormFault::None) f.comment = CommentOf(f.pos, rest);
}

// ")" name (3 to 9 characters) "!" or "_", a position.
void ReadItem(std::string_view info, TodayForm& f) {
    f.needed = true;
    const size_t end = info.find_first_of("!_", 1);
    if (end == std::string_view::npos || end < 4 || end > 10) {
        f.fault = FormFault::Form;
        return;
    }
    f.name = Pad(BlankControls(info.substr(1, end - 1)), 9);
    if (Trim(f.name).empty()) {
        f.fault = FormFault::Form;
        return;
    }
    f.killed = info[end] == '_';
    f.reportKind = '*';
    std::string_view rest;
    f.fault = ReadPositionPart(info.substr(end + 1), f, rest);
    if (f.fault == FormFault::None) f.comment = CommentOf(f.pos, rest);
}

// "_" MMDDHHMM and the weather fields, without a position.
void ReadWeatherReport(std::string_view info, TodayForm& f) {
    f.needed = true;
    f.weather = true;
    if (info.size() < 9 || !AllDigits(info.substr(1, 8))) {
        f.fault = FormFault::Form;
        return;
    }
    const int month = Digits(info.substr(1, 2)), day = Digits(info.substr(3, 2));
    const int hour = Digits(info.substr(5, 2)), minute = Digits(info.substr(7, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) {
        f.fault = FormFault::Time;
        return;
    }
    std::string_view rest = info.substr(9);
    rest.remove_prefix(ReadWeatherFields(rest, f.wx));
    if (!f.wx.any) {
        f.fault = FormFault::Form;
        return;
    }
    if (f.wx.rain.empty()) f.wx.rain = "/None";
    f.comment = BlankControls(rest);
}

// ">" and an optional time stamp DDHHMMz, then the text.
void ReadStatus(const FormText& t, TodayForm& f) {
    std::string ddhhmm;
    char kind;
    if (t.info.size() >= 8 && t.info[7] == 'z' &&
        ReadTimeStamp(t.info.substr(1, 7), t.clock, ddhhmm, kind) == FormStamp::Impossible)
        f.fault = FormFault::Time;
}

// "`" or "'": the position in the destination call and the first bytes of
// the field as they came from the air.
void ReadTracker(const FormText& t, TodayForm& f) {
    f.needed = true;
    std::string comment;
    f.fault = ReadDestinationPosition(t.dest, t.raw.size() == t.info.size() ? t.raw : t.info, f.pos, comment);
    f.comment = comment;
}

// The readers as the table calls them.
void ReadReport(const FormText& t, TodayForm& f) { ReadPositionReport(t.info, false, t.clock, f); }
void ReadStampedReport(const FormText& t, TodayForm& f) { ReadPositionReport(t.info, true, t.clock, f); }
void ReadObjectForm(const FormText& t, TodayForm& f) { ReadObject(t.info, t.clock, f); }
void ReadItemForm(const FormText& t, TodayForm& f) { ReadItem(t.info, f); }
void ReadWeatherForm(const FormText& t, TodayForm& f) { ReadWeatherReport(t.info, f); }

// Today's forms (see forms.h).  The station's own forms begin with "!" or
// "@" too: the readers say when such a field needs them (TodayForm::needed).
constexpr TodayFormRow kTodayForms[] = {
    {"!=", false, TodayKind::Position, ReadReport},
    {"/@", true, TodayKind::Position, ReadStampedReport},
    {";", true, TodayKind::Object, ReadObjectForm},
    {")", false, TodayKind::Item, ReadItemForm},
    {"`'", false, TodayKind::Position, ReadTracker},
    {"_", false, TodayKind::Weather, ReadWeatherForm},
    {">", true, TodayKind::Status, ReadStatus},
};

}  // namespace

// ---- Readers -----------------------------------------------------------------

FormClock StationFormClock() {
    FormClock c;
    const std::string date = DateText(), time = TimeText();   // mm-dd-yyyy, hh:mm:ss
    c.month = int(Val(date.substr(0, 2)));
    c.day = int(Val(date.substr(3, 2)));
    c.year = int(Val(date.substr(6, 4)));
    c.hour = int(Val(time.substr(0, 2)));
    c.minute = int(Val(time.substr(3, 2)));
    c.month = std::clamp(c.month, 1, 12);
    c.day = std::clamp(c.day, 1, 31);
    // The map list's offset is local time's lead on UTC; a clock that runs
    // on UTC has none.
    c.offsetMinutes = S.ZuluClock ? 0 : int(std::lrint(std::clamp(double(S.TimeOffset), -24.0, 24.0) * 60));
    c.stampKind = S.ZuluClock ? 'z' : '@';
    return c;
}

FormStamp ReadTimeStamp(std::string_view s, const FormClock& c, std::string& ddhhmm, char& kind) {
    ddhhmm = "******";
    if (s.size() < 7) return FormStamp::Unknown;
    const char form = s[6];
    const std::string_view digits = s.substr(0, 6);
    if ((form != 'z' && form != '/' && form != 'h') || !AllDigits(digits)) return FormStamp::Unknown;
    const int a = Digits(digits.substr(0, 2)), b = Digits(digits.substr(2, 2)), e = Digits(digits.substr(4, 2));
    if (form == 'h' ? (a > 23 || b > 59 || e > 59) : (a < 1 || a > 31 || b > 23 || e > 59))
        return FormStamp::Impossible;
    if (form == '/') {
        // The sender's local time stays as it came.
        ddhhmm = std::string(digits);
        kind = '@';
        return FormStamp::Read;
    }
    // A UTC time: the moment nearest to now that it names (this month or a
    // month either side for a day; today or a day either side for an hour),
    // then moved by the clock's offset.
    const long nowLocal = DaysFromCivil(c.year, c.month, c.day) * 1440 + c.hour * 60 + c.minute;
    const long nowUtc = nowLocal - c.offsetMinutes;
    long best = 0;
    bool found = false;
    auto consider = [&](long t) {
        if (!found || std::labs(t - nowUtc) < std::labs(best - nowUtc)) best = t;
        found = true;
    };
    const long today = FloorDiv(nowUtc, 1440);
    if (form == 'z') {
        int y, m, d;
        CivilFromDays(today, y, m, d);
        for (int k = -1; k <= 1; k++) {
            int yy = y, mm = m + k;
            if (mm < 1) mm = 12, yy--;
            if (mm > 12) mm = 1, yy++;
            if (a <= DaysInMonth(yy, mm)) consider(DaysFromCivil(yy, mm, a) * 1440 + b * 60 + e);
        }
    } else {
        for (long k = -1; k <= 1; k++) consider((today + k) * 1440 + a * 60 + b);
    }
    ddhhmm = GroupOf(best + c.offsetMinutes);
    kind = c.stampKind;
    return FormStamp::Read;
}

std::string UtcStampOf(std::string_view ddhhmm, const FormClock& c) {
    const long nowLocal = DaysFromCivil(c.year, c.month, c.day) * 1440 + c.hour * 60 + c.minute;
    long best = nowLocal;
    if (ddhhmm.size() == 6 && AllDigits(ddhhmm)) {
        const int d = Digits(ddhhmm.substr(0, 2)), h = Digits(ddhhmm.substr(2, 2)), m = Digits(ddhhmm.substr(4, 2));
        if (d >= 1 && h <= 23 && m <= 59) {
            bool found = false;
            for (int k = -1; k <= 1; k++) {
                int yy = c.year, mm = c.month + k;
                if (mm < 1) mm = 12, yy--;
                if (mm > 12) mm = 1, yy++;
                if (d > DaysInMonth(yy, mm)) continue;
                const long t = DaysFromCivil(yy, mm, d) * 1440 + h * 60 + m;
                if (!found || std::labs(t - nowLocal) < std::labs(best - nowLocal)) best = t;
                found = true;
            }
        }
    }
    return GroupOf(best - c.offsetMinutes) + "z";
}

std::string UtcMonthDayTime(const FormClock& c) {
    const long utc = DaysFromCivil(c.year, c.month, c.day) * 1440 + c.hour * 60 + c.minute - c.offsetMinutes;
    int y, m, d;
    const long day = FloorDiv(utc, 1440);
    CivilFromDays(day, y, m, d);
    return TwoDigits(m) + GroupOf(utc);
}

FormFault ReadPlainPosition(std::string_view s, FormPosition& p) {
    if (s.size() < 19) return FormFault::Form;
    int latDeg, lonDeg, latBlanks, lonBlanks;
    double latMin, lonMin;
    char ns, ew;
    if (!PositionHalf(s.substr(0, 8), 2, "NS", latDeg, latMin, latBlanks, ns) ||
        !PositionHalf(s.substr(9, 9), 3, "EW", lonDeg, lonMin, lonBlanks, ew) || !TableChar(s[8]) ||
        !SymbolChar(s[18]))
        return FormFault::Form;
    if (latMin >= 60 || lonMin >= 60) return FormFault::Position;
    if (latDeg + latMin / 60 > 90 || lonDeg + lonMin / 60 > 180) return FormFault::Position;
    p.table = s[8];
    p.symbol = s[18];
    p.ambiguity = std::max(latBlanks, lonBlanks);
    if (latBlanks == 0) p.lat = std::string(s.substr(0, 8));
    else p.lat = DegreeText(std::min(90.0, latDeg + MiddleMinutes(latMin, latBlanks) / 60), 2, ns);
    if (lonBlanks == 0) p.lon = std::string(s.substr(9, 9));
    else p.lon = DegreeText(std::min(180.0, lonDeg + MiddleMinutes(lonMin, lonBlanks) / 60), 3, ew);
    return FormFault::None;
}

FormFault ReadCompressedPosition(std::string_view s, FormPosition& p) {
    if (s.size() < 13) return FormFault::Form;
    const char t = s[0];
    if (!(t == '/' || t == '\\' || (t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'j'))) return FormFault::Form;
    for (size_t i = 1; i <= 8; i++)
        if (!Base91(s[i])) return FormFault::Form;
    if (!SymbolChar(s[9])) return FormFault::Form;
    const double lat = 90 - Base91Value(s.substr(1, 4)) / 380926;
    const double lon = -180 + Base91Value(s.substr(5, 4)) / 190463;
    if (lat < -90 || lat > 90 || lon < -180 || lon > 180) return FormFault::Position;
    p.table = RecordTable(t);
    p.symbol = s[9];
    p.lat = LatText(lat);
    p.lon = LonText(lon);
    const char c = s[10], sp = s[11], type = s[12];
    if (c == ' ' || !Base91(c) || !Base91(sp) || !Base91(type)) return FormFault::None;
    if ((((type - 33) >> 3) & 3) == 2) {
        p.extra = AltitudeText(std::pow(1.002, (c - 33) * 91 + (sp - 33)));
    } else if (c - 33 <= 89) {
        p.hasCourse = true;
        p.course = (c - 33) * 4;
        p.speed = int(std::min(999L, std::lrint(std::pow(1.08, sp - 33) - 1)));
    } else if (c == '{') {
        char b[32];
        std::snprintf(b, sizeof b, "RNG%04ld", std::min(9999L, std::lrint(2 * std::pow(1.08, sp - 33))));
        p.extra = b;
    }
    return FormFault::None;
}

FormFault ReadDestinationPosition(std::string_view dest, std::string_view info, FormPosition& p,
                                  std::string& comment) {
    dest = dest.substr(0, dest.find('-'));
    if (dest.size() != 6 || info.size() < 9) return FormFault::Form;
    // Each character of the destination: a latitude digit (or a blank), a
    // message bit (0, 1 standard, 2 custom) and, in characters 4 to 6, a flag.
    int digit[6], bit[6];
    bool flag[6], blank[6];
    for (size_t i = 0; i < 6; i++) {
        const char ch = dest[i];
        blank[i] = false;
        if (IsDigit(ch)) digit[i] = ch - '0', bit[i] = 0, flag[i] = false;
        else if (ch >= 'A' && ch <= 'J') digit[i] = ch - 'A', bit[i] = 2, flag[i] = false;
        else if (ch >= 'P' && ch <= 'Y') digit[i] = ch - 'P', bit[i] = 1, flag[i] = true;
        else if (ch == 'K') digit[i] = 0, bit[i] = 2, flag[i] = false, blank[i] = true;
        else if (ch == 'L') digit[i] = 0, bit[i] = 0, flag[i] = false, blank[i] = true;
        else if (ch == 'Z') digit[i] = 0, bit[i] = 1, flag[i] = true, blank[i] = true;
        else return FormFault::Form;
        // The custom characters carry no flag.
        if (i >= 3 && bit[i] == 2) return FormFault::Form;
    }
    // Blanks stand for the last digits only.
    int blanks = 0;
    for (int i = 5; i >= 0 && blank[i]; i--) blanks++;
    for (int i = 0; i < 6 - blanks; i++)
        if (blank[i]) return FormFault::Form;
    if (blanks > 4) return FormFault::Form;
    const int latDeg = digit[0] * 10 + digit[1];
    const double latMin = digit[2] * 10 + digit[3] + (digit[4] * 10 + digit[5]) / 100.0;
    if (latMin >= 60 || latDeg + latMin / 60 > 90) return FormFault::Position;
    const bool north = flag[3], hundred = flag[4], west = flag[5];

    if (info[0] != '`' && info[0] != '\'') return FormFault::Form;
    auto byte = [&](size_t k) { return int(static_cast<unsigned char>(info[k])) - 28; };
    for (size_t k = 1; k <= 6; k++)
        if (byte(k) < 0) return FormFault::Form;
    int lonDeg = byte(1) + (hundred ? 100 : 0);
    if (lonDeg >= 180 && lonDeg <= 189) lonDeg -= 80;
    else if (lonDeg >= 190 && lonDeg <= 199) lonDeg -= 190;
    int lonMin = byte(2);
    if (lonMin >= 60) lonMin -= 60;
    const int lonHun = byte(3);
    if (lonMin > 59 || lonHun > 99) return FormFault::Position;
    const double lonMinutes = lonMin + lonHun / 100.0;
    if (lonDeg + lonMinutes / 60 > 180) return FormFault::Position;
    int speed = byte(4) * 10 + byte(5) / 10;
    if (speed >= 800) speed -= 800;
    int course = byte(5) % 10 * 100 + byte(6);
    if (course >= 400) course -= 400;
    if (course > 360) course = 0;   // no course at all
    const char symbol = info[7], table = info[8];
    if (!SymbolChar(symbol) || !TableChar(table)) return FormFault::Form;

    // The sender blurs its whole position, so the longitude's area is as
    // wide as the latitude's.
    const double lat = latDeg + MiddleMinutes(latMin, blanks) / 60;
    const double lon = lonDeg + MiddleMinutes(lonMinutes, blanks) / 60;
    p.lat = DegreeText(std::min(lat, 90.0), 2, north ? 'N' : 'S');
    p.lon = DegreeText(std::min(lon, 180.0), 3, west ? 'W' : 'E');
    p.table = table;
    p.symbol = symbol;
    p.ambiguity = blanks;
    p.course = course;
    p.speed = speed;
    p.hasCourse = course != 0 || speed != 0;

    // The altitude: three base-91 digits and "}" (after the tracker's type
    // character, where it has one), metres above 10 km below the sea.
    std::string_view rest = info.substr(9);
    auto altitudeAt = [&](size_t k) {
        return rest.size() >= k + 4 && rest[k + 3] == '}' && Base91(rest[k]) && Base91(rest[k + 1]) && Base91(rest[k + 2]);
    };
    size_t skip = 0;
    if (altitudeAt(0)) skip = 0;
    else if (!rest.empty() && TrackerTypeChar(rest[0]) && altitudeAt(1)) skip = 1;
    else skip = std::string_view::npos;
    if (skip != std::string_view::npos) {
        const double metres = Base91Value(rest.substr(skip, 3)) - 10000;
        p.extra = AltitudeText(metres * 3.2808399);
        rest.remove_prefix(skip + 4);
    }
    if (!rest.empty() && TrackerTypeChar(rest[0])) rest.remove_prefix(1);
    const int bits[3] = {bit[0], bit[1], bit[2]};
    comment = TrackerState(bits);
    if (!p.extra.empty()) comment += " " + p.extra;
    const std::string text = BlankControls(rest);
    if (!Trim(text).empty()) comment += " " + text;
    p.extra.clear();
    return FormFault::None;
}

size_t ReadWeatherFields(std::string_view s, FormWeather& w) {
    size_t i = 0;
    std::string rainHour, rainMidnight, rainDay;
    while (i < s.size()) {
        const char f = s[i];
        size_t len = 0;
        if (f == 'g' || f == 't' || f == 'r' || f == 'p' || f == 'P' || f == 'c' || f == 's') len = 3;
        else if (f == 'h') len = 2;
        else if (f == 'b') len = 5;
        if (len == 0 || i + 1 + len > s.size()) break;
        const std::string v(s.substr(i + 1, len));
        if (!WeatherValue(v, f == 't')) break;
        const std::string field = f + BlankControls(v);
        if (f == 'c') w.direction = v;
        else if (f == 's') w.speed = v;
        else if (f == 't') w.temperature = v;
        else if (f == 'r') rainHour = v;
        else if (f == 'P') rainMidnight = v;
        else if (f == 'p') rainDay = v;
        if (f != 'c' && f != 's' && f != 't' && f != 'r') w.others += field;
        w.any = true;
        i += 1 + len;
    }
    // The rain the station shows: the last hour's, or failing that the
    // day's since midnight or over 24 hours.
    for (const std::string* r : {&rainHour, &rainMidnight, &rainDay}) {
        if (Known(*r)) {
            w.rain = "/R" + RainField(Digits(*r));
            break;
        }
    }
    return i;
}

std::string WeatherRecordText(const FormWeather& w) {
    // The layout the weather line reads, as the station's own weather
    // station writes it; the fields it does not show follow.
    return WeatherText(w.direction, w.speed, w.temperature, w.rain.empty() ? "/None" : w.rain,
                       w.others.empty() ? "" : "/" + w.others);
}

const TodayFormRow* FindTodayForm(char first) {
    for (const TodayFormRow& row : kTodayForms)
        if (row.firsts.find(first) != std::string_view::npos) return &row;
    return nullptr;
}

TodayForm ReadTodayForm(std::string_view info, std::string_view raw, std::string_view dest, const FormClock& clock) {
    TodayForm f;
    const TodayFormRow* row = info.empty() ? nullptr : FindTodayForm(info[0]);
    if (!row) return f;
    f.kind = row->kind;
    row->read(FormText{info, raw, dest, clock}, f);
    return f;
}

// ---- Records -----------------------------------------------------------------

void BuildTodayRecord() {
    const TodayForm& f = S.Today;
    const FormPosition& p = f.pos;
    const std::string position = "/" + p.lat + std::string(1, p.table) + p.lon + std::string(1, p.symbol);
    // Columns 45 on: a weather station's values, or a course and speed and
    // the comment after them, or the comment alone (as a report without a
    // course and speed carries it).
    std::string tail = f.comment;
    if (f.weather) tail = WeatherRecordText(f.wx).substr(1) + (f.comment.empty() ? "" : "/" + f.comment);
    else if (p.hasCourse) tail = Three(p.course) + "/" + Three(p.speed) + "/" + f.comment;
    S.NewPosit = S.Line.key10 + S.TimeGroupSp + std::string(1, f.reportKind) + f.stamp + position + tail;
    // An object or item carries the mark of the station that reported it.
    if (f.kind == TodayKind::Object || f.kind == TodayKind::Item)
        S.NewPosit.SetField(76, "<" + Right(S.Line.source, 3) + ">");
    // The comment, as the station's own decoders cut it: after the kind
    // and time stamp of a stamped report, everything after the symbol of
    // a plain one.
    S.CommentPrefix = f.reportKind == '!' ? "" : std::string(1, f.reportKind) + f.stamp + "/";
    const std::string text = f.reportKind != '!' && p.hasCourse && !f.weather ? f.comment : tail;
    S.Comment = S.CommentPrefix + text;
    S.CommentLen = int(text.size());
}

void KillTodayObject() {
    S.Line.kind = "Kill";
    FindPosit(S.Line.key10);
    // Only an object or item reported from the air is taken away: a station
    // of that name, and the station's own objects, stay.
    if (S.CurPosit < 1 || S.PositList[S.CurPosit].At(18) != '*') return;
    const bool keepHook = S.Hooked && S.HookedIndex != S.CurPosit;
    DeletePositEntry();
    if (keepHook) S.Hooked = true;
    // The map draws over its old picture: it is drawn again without the
    // object, the cursor where it was.
    if (S.CurrentScreen == Screens::Map) {
        RedrawMap();
        ShowCursor();
        PlotAllStations();
    }
}

void StoreTodayWeather() {
    S.Line.kind = "Wx:";
    KVOR_ASSERT(S.CurLatest >= 1 && S.CurLatest <= S.MaxLatest);
    if (S.CurLatest < 1 || S.CurLatest > S.MaxLatest) return;
    // The sender's weather text, as its beacon text is kept.
    Rec128& rec = S.LatestList[S.CurLatest];
    rec = rec.Field(1, 10) + S.TimeGroupSp + BlankControls(S.Line.info);
    FindPosit(S.Line.key10);
    if (S.CurPosit < 1) return;
    // Shown where its position is known: the record's weather from column
    // 44, its position as it was.
    S.NewPosit = S.PositList[S.CurPosit];
    S.NewPosit.SetField(11, S.TimeGroup);
    S.NewPosit = S.NewPosit.Field(1, 43) + WeatherRecordText(S.Today.wx);
    UpdateStation();
    RefreshWeatherDisplay();
}
