/*
 * Turns fixed-column station records into points with full UTC times, and writes the collected
 * points out as GPX or KML text. A TimeContext steers all the time work: StationTimes fills in the
 * zone settings, WrittenTime needs those but not WrittenUtc, and WrittenUtc must be set before
 * records are read, because it bounds the month search. AddTrackHistory and AddBackup split a file
 * into lines, pass each record through RecordPoint and append to the caller's Collection, counting
 * refused records in Skipped. Gpx and Kml only read that Collection, and share XmlText, Degrees
 * and Describe for their output.
 */
#include "tools/export/export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/civil.h"
#include "core/record.h"
#include "core/text.h"
#include "tools/cp437.h"

namespace kvorexport {

namespace {

// Rounds to whole seconds so that offsets with part hours work: 5.5 hours gives 19800. A PC clock
// on UTC makes the configured offset irrelevant.
int64_t OffsetSeconds(const TimeContext& ctx) {
    return ctx.ZuluClock ? 0 : int64_t(std::llround(ctx.OffsetHours * 3600));
}

constexpr int64_t kSlack = 86400;

}  // namespace

int64_t CivilSeconds(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Starts in the month of limit and steps back a month at a time, passing over months too short for
// the day. With day 31 and a limit of 10 March, 31 March is too late, February has no 31st, and 31
// January is the answer.
int64_t LatestAtOrBefore(int day, int hour, int minute, int64_t limit) {
    if (day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return -1;
    int y, m, d;
    CivilFromDays(FloorDiv(limit, 86400), y, m, d);
    for (int back = 0; back <= 12; back++) {
        if (day <= DaysInMonth(y, m)) {
            int64_t t = CivilSeconds(y, m, day, hour, minute);
            if (t <= limit) return t;
        }
        // January steps back to December of the year before.
        if (--m == 0) {
            m = 12;
            y--;
        }
    }
    return -1;
}

std::string IsoTime(int64_t utc) {
    int y, m, d;
    CivilFromDays(FloorDiv(utc, 86400), y, m, d);
    // What is left after whole days are taken off, so 61200 prints as 17:00:00.
    int64_t s = utc - FloorDiv(utc, 86400) * 86400;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, int(s / 3600), int(s / 60 % 60),
                  int(s % 60));
    return buf;
}

// The search runs in wall-clock seconds, so the offset is added to the limit and taken off the
// result. With an offset of -5 hours and a file written on 22 December at 17:00 UTC, local group
// 221200 is sought up to 23 December 12:00 and comes back as 22 December 17:00 UTC.
int64_t GroupTime(const std::string& group, bool utc, const TimeContext& ctx) {
    if (group.size() != 6 || !AllDigits(group)) return -1;
    int day = int(Val(group.substr(0, 2))), hour = int(Val(group.substr(2, 2))), minute = int(Val(group.substr(4, 2)));
    const int64_t offset = utc ? 0 : OffsetSeconds(ctx);
    int64_t wall = LatestAtOrBefore(day, hour, minute, ctx.WrittenUtc + offset + kSlack);
    return wall < 0 ? -1 : wall - offset;
}

int64_t WrittenTime(const std::string& fileName, int64_t mtimeUtc, const TimeContext& ctx,
                    const std::string& dateOverride) {
    const int64_t offset = OffsetSeconds(ctx);
    std::string base = fileName.substr(fileName.find_last_of('/') == std::string::npos ? 0 : fileName.find_last_of('/') + 1);
    std::string upper = UCase(base);
    // TKddhhmm.HST and BKddhhmm.BK: the PC clock's time group of the save.
    std::string group;
    // The six digits must end the name or be followed by a dot, so a longer run of digits or
    // another suffix is not taken for a time group. The size test comes first and guards the look
    // at upper[8].
    if ((upper.rfind("TK", 0) == 0 || upper.rfind("BK", 0) == 0) && upper.size() >= 8 && AllDigits(upper.substr(2, 6)) &&
        (upper.size() == 8 || upper[8] == '.'))
        group = upper.substr(2, 6);
    int64_t limit = mtimeUtc + offset;
    if (!dateOverride.empty()) {
        int y, m, d;
        char rest;
        // The trailing %c catches anything after the date: exactly 3 conversions means that the
        // text ended there, while a fourth means extra characters.
        if (std::sscanf(dateOverride.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &rest) != 3 || m < 1 || m > 12 || d < 1 ||
            d > DaysInMonth(y, m))
            throw std::runtime_error("--date takes YYYY-MM-DD, not " + dateOverride);
        // The last second of the day, so that any hour and minute in the file name can still fall
        // on the given date. Without a time group in the name, this second itself becomes the
        // result.
        limit = CivilSeconds(y, m, d, 23, 59, 59);
    } else if (!group.empty()) {
        // The name's clock may run ahead of the modification time. For TK010005 modified on 28
        // February at 23:50, the added day lets 1 March 00:05 match; without it the search would
        // fall back to 1 February.
        limit += kSlack;
    }
    if (!group.empty()) {
        int64_t wall = LatestAtOrBefore(int(Val(group.substr(0, 2))), int(Val(group.substr(2, 2))),
                                        int(Val(group.substr(4, 2))), limit);
        // A group that is six digits but no real time, such as hour 24, gives -1 and leaves the
        // limit to decide.
        if (wall >= 0) return wall - offset;
    }
    return limit - offset;
}

// The text checks come before p is touched, but the final range check comes after it is filled, so
// callers must not use p when the result is false.
bool RecordPoint(const std::string& text, const TimeContext& ctx, Point& p) {
    Rec80 r(text);
    // A position text the station can read: digits, the hemispheres, and
    // not the default position that stands for none yet.
    auto digits = [&](int col, int len) {
        // Skips the place of the decimal point, third from the end, which is tested on its own
        // below: column 30 for latitude 3858.50, column 40 for longitude 07629.00.
        for (int c = col; c < col + len; c++)
            if (c != col + len - 3 && !std::isdigit(static_cast<unsigned char>(r.At(c)))) return false;
        return r.At(col + len - 3) == '.';
    };
    if (!(r.At(33) == 'N' || r.At(33) == 'S') || !(r.At(43) == 'E' || r.At(43) == 'W') || !digits(26, 7) ||
        !digits(35, 8))
        return false;
    if (r.Field(26, 7) == "0000.00" && r.Field(35, 8) == "00000.00") return false;
    // Columns 28 and 38 start the minutes, after two digits of latitude degrees and three of
    // longitude degrees.
    if (Val(r.Field(28, 5)) >= 60 || Val(r.Field(38, 5)) >= 60) return false;
    // The station's own reading of the position text.
    p = Point{};
    p.Name = RTrim(r.Field(1, 9));
    float lat = LatitudeDegrees(r.Field(26, 7)), lon = LongitudeDegrees(r.Field(35, 8));
    p.Lat = r.At(33) == 'S' ? -double(lat) : double(lat);
    // The station counts longitude positive west; GPX and KML east.
    p.Lon = r.At(43) == 'E' ? double(lon) : -double(lon);
    // Negating a zero longitude gives -0.0, which would print as -0.000000; the assignment makes
    // it plain zero.
    if (p.Lon == 0) p.Lon = 0;
    // Digits alone do not bound the degrees: 9959.00N passes the checks above, yet lies beyond the
    // pole.
    if (std::fabs(p.Lat) > 90 || std::fabs(p.Lon) > 180) return false;
    p.Kind = r.At(18);
    p.Symbol = r.At(44);
    // The comment follows course and speed ("ccc/sss/") when the record has
    // them, else it starts in column 45, as the map reads it.
    std::string course = r.Field(45, 3), speed = r.Field(49, 3);
    auto value = [](const std::string& t) { return t.find('%') != std::string::npos ? 0.0 : Val(t); };
    // "000/000/" needs the test on the text, since both values are zero just as they are for a
    // plain comment. With course and speed the comment begins after the second slash, in column
    // 53.
    bool withCourse = value(course) != 0 || value(speed) != 0 || (course == "000" && speed == "000");
    p.Comment = Trim(r.From(withCourse ? 53 : 45));
    p.Record = r.Trimmed();
    if (p.Kind == 'z' || p.Kind == '@') p.Time = GroupTime(r.Field(19, 6), p.Kind == 'z', ctx);
    // Time is still -1 here if the record has no stamp of its own or if that stamp was refused, so
    // this covers both cases.
    if (p.Time < 0) p.Time = GroupTime(r.Field(11, 6), ctx.ZuluClock, ctx);
    return true;
}

namespace {

// Blank lines are kept as entries, because AddBackup and StationTimes find their data by line
// number.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Files with CR LF line ends would otherwise keep the CR as part of the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace

void AddTrackHistory(const std::string& text, const TimeContext& ctx, Collection& c) {
    std::map<std::string, size_t> index;
    // Seeded from the tracks already there, so a second file continues a station's track instead
    // of starting another. Positions are stored rather than pointers, which would dangle when the
    // vector grows.
    for (size_t i = 0; i < c.Tracks.size(); i++) index[c.Tracks[i].Name] = i;
    for (const std::string& line : Lines(text)) {
        if (Trim(line).empty()) continue;
        Point p;
        if (!RecordPoint(line, ctx, p)) {
            c.Skipped++;
            continue;
        }
        // The size before the push is the position that the new track will get. Points stay in
        // file order and are not sorted by time.
        auto [it, fresh] = index.try_emplace(p.Name, c.Tracks.size());
        if (fresh) c.Tracks.push_back(Track{p.Name, {}});
        c.Tracks[it->second].Points.push_back(p);
    }
}

void AddBackup(const std::string& text, const TimeContext& ctx, Collection& c) {
    std::vector<std::string> lines = Lines(text);
    // Line 1: LatestCount, PositCount, AllCount, HourSlot in print zones.
    if (lines.empty()) throw std::runtime_error("the backup is empty");
    std::istringstream counts(lines[0]);
    double latest = -1, posits = -1;
    // Negative counts are refused here because the conversion to size_t below could not represent
    // them.
    if (!(counts >> latest >> posits) || latest < 0 || posits < 0)
        throw std::runtime_error("the backup's first line holds no counts");
    // The station's tables hold at most 80 and 60 entries.
    size_t first = 2 + size_t(std::min(latest, 80.0));
    // Capped while still a double, so a huge count cannot overflow the conversion. With counts 12
    // and 5, the loop reads lines[14] to lines[18], and it stops early if the file is shorter.
    size_t n = size_t(std::min(posits, 60.0));
    for (size_t i = first; i < first + n && i < lines.size(); i++) {
        Point p;
        if (RecordPoint(lines[i], ctx, p)) c.Waypoints.push_back(p);
        else c.Skipped++;
    }
}

TimeContext StationTimes(const std::string& dir, bool& found) {
    TimeContext ctx;
    auto lines = [&](const std::string& name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        // A file that could not be opened gives an empty list, the same as an empty file.
        return f ? Lines(ss.str()) : std::vector<std::string>{};
    };
    std::vector<std::string> list = lines("MAPLIST.map");
    found = list.size() >= 4;
    if (found) ctx.OffsetHours = Val(list[3]);
    // The first of these files with any lines decides, and later ones are not consulted. If it has
    // fewer than 21 lines, the clock counts as local.
    for (const char* name : {"CFIG212.KVO", "CFIG212.YP", "CFIG212.TVN"}) {
        std::vector<std::string> config = lines(name);
        if (config.empty()) continue;
        ctx.ZuluClock = config.size() >= 21 && Val(config[20]) != 0;
        break;
    }
    return ctx;
}

// Takes each byte as one code page 437 character, so text that is already UTF-8 must not be passed
// in.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        const unsigned char ch = static_cast<unsigned char>(c);
        switch (ch) {
        // The continue belongs to the for loop, so an escaped character skips the table lookup
        // below.
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        }
        char32_t u = kCp437[ch];
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            // Two bytes, six low bits in the second: U+00E9 becomes C3 A9. The branch below
            // spreads larger values over three bytes, so U+25BA becomes E2 96 BA.
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

namespace {

std::string Degrees(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// The symbol and record are still raw station bytes, so the result has to go through XmlText, as
// both writers do.
std::string Describe(const Point& p) {
    std::string kind = p.Kind == '!'   ? "fixed site"
                       : p.Kind == 'z' ? "report time-stamped in UTC"
                       : p.Kind == '@' ? "report time-stamped in local time"
                       : p.Kind == '*' ? "object"
                       : p.Kind == '+' ? "object sent by this station"
                                       : "report";
    return kind + ", symbol " + std::string(1, p.Symbol) + "; record: " + p.Record;
}

}  // namespace

std::string Gpx(const Collection& c, const std::string& title) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"kvor-export\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "  <metadata><name>" + XmlText(title) + "</name></metadata>\n";
    // GPX 1.1 fixes the order of child elements (time, name, cmt, desc, type), so these appends
    // must not be rearranged.
    auto point = [&](const char* tag, const Point& p, const std::string& indent, bool full) {
        out += indent + "<" + tag + " lat=\"" + Degrees(p.Lat) + "\" lon=\"" + Degrees(p.Lon) + "\">";
        if (p.Time >= 0) out += "<time>" + IsoTime(p.Time) + "</time>";
        if (full) {
            out += "<name>" + XmlText(p.Name) + "</name>";
            if (!p.Comment.empty()) out += "<cmt>" + XmlText(p.Comment) + "</cmt>";
            out += "<desc>" + XmlText(Describe(p)) + "</desc>";
            out += std::string("<type>") + (p.Object() ? "object" : "station") + "</type>";
        }
        out += std::string("</") + tag + ">\n";
    };
    for (const Point& p : c.Waypoints) point("wpt", p, "  ", true);
    for (const Track& t : c.Tracks) {
        out += "  <trk><name>" + XmlText(t.Name) + "</name><trkseg>\n";
        for (const Point& p : t.Points) point("trkpt", p, "    ", false);
        out += "  </trkseg></trk>\n";
    }
    out += "</gpx>\n";
    return out;
}

std::string Kml(const Collection& c, const std::string& title) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n  <name>" + XmlText(title) + "</name>\n";
    // KML wants longitude first, the reverse of the attribute order in Gpx.
    auto coordinates = [](const Point& p) { return Degrees(p.Lon) + "," + Degrees(p.Lat); };
    if (!c.Waypoints.empty()) {
        out += "  <Folder><name>Stations and objects</name>\n";
        for (const Point& p : c.Waypoints) {
            out += "    <Placemark><name>" + XmlText(p.Name) + "</name><description>" + XmlText(Describe(p)) +
                   "</description>";
            if (p.Time >= 0) out += "<TimeStamp><when>" + IsoTime(p.Time) + "</when></TimeStamp>";
            out += "<Point><coordinates>" + coordinates(p) + "</coordinates></Point></Placemark>\n";
        }
        out += "  </Folder>\n";
    }
    if (!c.Tracks.empty()) {
        out += "  <Folder><name>Tracks</name>\n";
        for (const Track& t : c.Tracks) {
            int64_t begin = -1, end = -1;
            for (const Point& p : t.Points) {
                if (p.Time < 0) continue;
                // Since -1 marks "none yet", a bare min would keep it; max needs no such care.
                // Times 500, -1 and 300 give a span of 300 to 500.
                begin = begin < 0 ? p.Time : std::min(begin, p.Time);
                end = std::max(end, p.Time);
            }
            out += "    <Placemark><name>" + XmlText(t.Name) + "</name>";
            if (begin >= 0)
                out += "<TimeSpan><begin>" + IsoTime(begin) + "</begin><end>" + IsoTime(end) + "</end></TimeSpan>";
            // A track of one point is a point: a line needs two.
            if (t.Points.size() == 1) {
                out += "<Point><coordinates>" + coordinates(t.Points[0]) + "</coordinates></Point>";
            } else {
                out += "<LineString><coordinates>";
                // Spaces separate the coordinate pairs, so none may appear inside a pair.
                for (size_t i = 0; i < t.Points.size(); i++) out += (i ? " " : "") + coordinates(t.Points[i]);
                out += "</coordinates></LineString>";
            }
            out += "</Placemark>\n";
        }
        out += "  </Folder>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

}  // namespace kvorexport
