// The station's own packets in today's forms.
//
// The station keeps its own records as it always has (the own position
// with its time stamp "@DDHHMM", objects with theirs, weather as
// "_ddd/sss/Tttt/Rrrr", message lines without a leading ":"); what the
// readers of today's stations need is made from them at the moment a
// packet goes out, so the lists, the map, the files and the setting being
// switched off see nothing of it.
//
// Positions go out as the record holds them (DDMM.mmN, the table, DDDMM.mmW
// and the symbol, columns 26 to 44): the station writes every minute digit
// of the positions it makes, so a blank in them is one the operator typed.
#include "link/ownforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text.h"

namespace {

// A three-character field of the station's own weather text or course and
// speed, read as a number: false when it holds no digit (not known).
bool FieldValue(std::string_view f, double& v) {
    if (std::none_of(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    for (char c : f)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '-')) return false;
    v = Val(f);
    return std::isfinite(v);
}

std::string Digits(double v, int width, long lo, long hi) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*ld", width, std::clamp(std::lrint(v), lo, hi));
    return b;
}

std::string Dots(int n) { return std::string(size_t(n), '.'); }

// Course or speed, wind direction or speed: three digits, or dots.
std::string Three(std::string_view f) {
    double v;
    return FieldValue(f, v) ? Digits(v, 3, 0, 999) : Dots(3);
}

// A temperature in degrees Fahrenheit: three characters, "-05" below 0.
std::string Temperature(std::string_view f) {
    double v;
    if (!FieldValue(f, v)) return Dots(3);
    const long t = std::clamp(std::lrint(v), -99L, 999L);
    return t < 0 ? "-" + Digits(double(-t), 2, 0, 99) : Digits(double(t), 3, 0, 999);
}

// Rain: the record holds inches (".05", "1.2", "005"), today's field
// hundredths of an inch.
std::string Rain(std::string_view f) {
    double v;
    return FieldValue(f, v) ? Digits(v * 100, 3, 0, 999) : Dots(3);
}

// The placeholders a navigation receiver's fix leaves where its course
// and speed go: no course and speed at all.
bool CourseSpeedPlaceholder(std::string_view cs) {
    return cs == "GGA/NUL" || cs == "GLL/NUL" || cs == "BAD/DAT" || cs == "VTG/ERR";
}

// A course and speed as the record holds them: digits, or as a receiver
// sent them ("63./12.").
bool CourseSpeedText(const std::string& cs, double& c, double& s) {
    return cs.size() == 7 && cs[3] == '/' && FieldValue(cs.substr(0, 3), c) && FieldValue(cs.substr(4, 3), s);
}

// After a course and speed the record has a "/" before its comment; in
// today's forms the comment follows the data extension at once, and a "/"
// there would be the comment's own.  An altitude ("/A=") keeps its "/".
std::string AfterCourseSpeed(const std::string& rest) {
    if (!rest.empty() && rest[0] == '/' && rest.compare(1, 2, "A=") != 0) return rest.substr(1);
    return rest;
}

// Columns 45 on of a record: a course and speed as three digits each,
// rounded (a moving station's as its receiver sent them), or nothing
// where a receiver's fix has none.
std::string TodayRest(const std::string& rest, bool moving) {
    if (rest.size() < 7 || rest[3] != '/') return rest;
    const std::string cs = rest.substr(0, 7);
    if (moving && CourseSpeedPlaceholder(cs)) return rest.substr(7);
    double c, s;
    if (!CourseSpeedText(cs, c, s)) return rest;
    return Digits(c, 3, 0, 360) + "/" + Digits(s, 3, 0, 999) + AfterCourseSpeed(rest.substr(7));
}

// Position, symbol and the rest of a record in today's form: the weather
// fields of a weather station, or the record's own columns 45 on.
std::string PositionAndRest(const Rec80& r, bool moving) {
    const std::string position = r.Field(26, 18);
    const char symbol = r.At(44);
    std::string fields, comment;
    if (symbol == '_' && TodayWeatherFields(r.From(44), true, fields, comment))
        return position + "_" + fields + comment;
    return position + std::string(1, symbol) + TodayRest(RTrim(r.From(45)), moving);
}

}  // namespace

bool TodayWeatherFields(std::string_view w, bool afterPosition, std::string& fields, std::string& comment) {
    if (w.size() < 13 || w[0] != '_' || w[4] != '/' || w.substr(8, 2) != "/T") return false;
    const std::string_view direction = w.substr(1, 3), speed = w.substr(5, 3), temperature = w.substr(10, 3);
    std::string_view rain = "...", rest = w.substr(13);
    if (rest.substr(0, 2) == "/R" && rest.size() >= 5) {
        rain = rest.substr(2, 3);
        rest.remove_prefix(5);
    } else if (rest.substr(0, 5) == "/None") {
        rest.remove_prefix(5);
    }
    fields = afterPosition ? Three(direction) + "/" + Three(speed) : "c" + Three(direction) + "s" + Three(speed);
    fields += "g..." + ("t" + Temperature(temperature)) + "r" + Rain(rain) + "p...P...h..b.....";
    comment = RTrim(rest);
    if (!comment.empty() && comment[0] == '/') comment.erase(0, 1);
    return true;
}

std::string TodayOwnPosition(const Rec80& own, bool moving, const FormClock& clock) {
    const std::string head = moving ? "@" + UtcStampOf(own.Field(19, 6), clock) : "=";
    return head + PositionAndRest(own, moving);
}

std::string TodayWeatherReport(const Rec80& own, const FormClock& clock) {
    std::string fields, comment;
    if (own.At(44) != '_' || !TodayWeatherFields(own.From(44), false, fields, comment)) return "";
    return "_" + UtcMonthDayTime(clock) + fields + comment;
}

std::string TodayObject(const Rec80& entry, bool killed, const FormClock& clock) {
    // A kill is a report of now; a live object keeps the time it was placed.
    const std::string stamp = UtcStampOf(killed ? std::string() : entry.Field(19, 6), clock);
    return ";" + entry.Field(1, 9) + (killed ? "_" : "*") + stamp + PositionAndRest(entry, false);
}

std::string TodayStatus(const Rec128& ownLatest) {
    std::string text = RTrim(ownLatest.From(18));
    // The record keeps the time stamp the beacon was set at before the
    // text; a status report needs none.
    if (text.size() >= 8 && (text[0] == '@' || text[0] == 'z') && AllDigits(text.substr(1, 6)) && text[7] == '/')
        text.erase(0, 8);
    return ">" + text;
}

std::string TodayTncBeacon(const Rec80& own) {
    return "!" + own.Field(26, 18) + std::string(1, own.At(44)) + "KVOR off. TNC only";
}

std::string TodayMessage(std::string_view line) { return ":" + std::string(line); }
