// Scenarios of the simulated net: the reader of the plain-text format of
// docs/sim.md, the movers' positions, and the small text helpers the TNC and
// its logs share (position texts, NMEA checksums, escaping).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "sim/sim.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortestPeriod = 0.1;   // seconds; a shorter one would flood the line

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated word from pos on; pos moves past it.
std::string_view NextWord(std::string_view s, size_t& pos) {
    while (pos < s.size() && IsBlank(s[pos])) pos++;
    size_t start = pos;
    while (pos < s.size() && !IsBlank(s[pos])) pos++;
    // At the end of the text this is an empty view with pos at s.size(), so a missing word needs
    // no test of its own: ParseNumber, ParseTime and PlausibleCall all refuse an empty one.
    return s.substr(start, pos - start);
}

// Takes pos by value, unlike NextWord, so a caller can look at what is left without moving on.
// ReadEntry uses that to test for surplus words and then name them in the fault.
std::string_view RestOf(std::string_view s, size_t pos) {
    while (pos < s.size() && IsBlank(s[pos])) pos++;
    size_t end = s.size();
    while (end > pos && IsBlank(s[end - 1])) end--;
    return s.substr(pos, end - pos);
}

// The whole word must be a number: strtod stops at the first character it cannot use, and anything
// but the terminator there refuses the word, so "12x" fails. The finite test turns away "inf",
// "nan" and values too large for a double. v may be overwritten even when the result is false.
bool ParseNumber(std::string_view w, double& v) {
    if (w.empty()) return false;
    std::string t(w);
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end && *end == 0 && std::isfinite(v);
}

// A time: seconds, or a number followed by s, m or h.
bool ParseTime(std::string_view w, double& v) {
    // "2m" gives 120 and "1.5h" gives 5400. A unit alone, such as "m", leaves an empty word, which
    // ParseNumber refuses.
    double unit = 1;
    if (!w.empty()) {
        char last = w.back();
        if (last == 's') w.remove_suffix(1);
        else if (last == 'm') { unit = 60; w.remove_suffix(1); }
        else if (last == 'h') { unit = 3600; w.remove_suffix(1); }
    }
    if (!ParseNumber(w, v) || v < 0) return false;
    v *= unit;
    return true;
}

// Degrees with an optional hemisphere letter: 39.05N, 76.5W, -76.5.
bool ParseDegrees(std::string_view w, bool latitude, double& v) {
    // Only the letters of the wanted axis are taken off, in either case. "39N" read as a longitude
    // keeps its N and fails in ParseNumber, so latitude and longitude in the wrong order are
    // noticed when they carry letters.
    double sign = 1;
    if (!w.empty()) {
        char h = char(std::toupper(static_cast<unsigned char>(w.back())));
        if (h == (latitude ? 'N' : 'E')) w.remove_suffix(1);
        else if (h == (latitude ? 'S' : 'W')) { sign = -1; w.remove_suffix(1); }
    }
    if (!ParseNumber(w, v)) return false;
    v *= sign;
    return std::fabs(v) <= (latitude ? 90 : 180);
}

// A call sign as a station may send it: letters, digits and an SSID.
bool PlausibleCall(std::string_view c) {
    // Nine characters hold a call of six, a dash and an SSID of two digits. Only length and
    // characters are checked, not where the dash stands, so aliases and hops such as WIDE2-1 pass
    // as well.
    if (c.empty() || c.size() > 9) return false;
    for (char ch : c)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') return false;
    return true;
}

// Checks the escapes and placeholders of a monitor line; "" when it is sound.
std::string CheckTemplate(std::string_view t) {
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\\') {
            // Both backslashes are passed over together; otherwise the second would be taken for
            // the start of another escape.
            if (i + 1 < t.size() && t[i + 1] == '\\') { i++; continue; }
            if (i + 3 < t.size() && t[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(t[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(t[i + 3]))) {
                i += 3;
                continue;
            }
            return "bad escape (write \\\\ or \\xHH)";
        }
        std::string_view name;
        size_t close;
        // A brace that opens no placeholder is ordinary text. The message number in "2 riders
        // in{3" stays as it is, because a placeholder's name begins with a lower-case letter.
        if (!SimPlaceholderAt(t, i, name, close)) continue;
        if (name == "time" || name == "ztime" || name == "hms" || name == "date" || name == "mdhm" ||
            name == "mycall" || name == "mycall9") {
        } else if (name == "cs") {
            // An NMEA checksum covers what stands between "$" and "*", so both must come before
            // the placeholder, the star directly before it.
            if (i == 0 || t[i - 1] != '*' || t.substr(0, i).find('$') == std::string_view::npos)
                return "{cs} must follow the \"*\" of an NMEA sentence";
        } else if (name.substr(0, 4) == "rnd:") {
            std::string_view range = name.substr(4);
            size_t dash = range.find('-');
            // Nine digits at most keep std::stol in range, even where long has 32 bits. Both
            // bounds are checked before either is converted, since stol throws on text that is no
            // number.
            auto digits = [](std::string_view d) { return d.size() <= 9 && AllDigits(d); };
            if (dash == std::string_view::npos || !digits(range.substr(0, dash)) || !digits(range.substr(dash + 1)) ||
                std::stol(std::string(range.substr(0, dash))) > std::stol(std::string(range.substr(dash + 1))))
                return "bad {rnd:LOW-HIGH}";
        } else {
            return "unknown placeholder {" + std::string(name) + "}";
        }
        // The loop's own step then moves past the closing brace, so the inside of a placeholder is
        // not scanned again.
        i = close;
    }
    return "";
}

std::string Upper(std::string_view s) { return UCase(s); }

}  // namespace

// Recognises "{name}" at t[i], where the name starts with a lower-case letter and goes on with
// lower-case letters, digits, ":" or "-". On success name is a view into t, valid only as long as
// the text behind it, and close is the index of "}". Otherwise both stay untouched. Whether the
// name is a known one is for the caller to decide.
bool SimPlaceholderAt(std::string_view t, size_t i, std::string_view& name, size_t& close) {
    if (i + 1 >= t.size() || t[i] != '{' || !std::islower(static_cast<unsigned char>(t[i + 1]))) return false;
    for (size_t k = i + 1; k < t.size(); k++) {
        char c = t[k];
        if (c == '}') {
            name = t.substr(i + 1, k - i - 1);
            close = k;
            return true;
        }
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != ':' &&
            c != '-')
            return false;
    }
    return false;
}

// ---- Packets ---------------------------------------------------------------

bool SimParsePacket(std::string_view text, SimPacket& p) {
    // Clearing first means a reused p keeps no hops or flags of an earlier packet, and a refused
    // line leaves it empty, as the header is checked before anything is filled in.
    p = SimPacket{};
    size_t colon = text.find(':');
    size_t gt = text.find('>');
    // The first colon ends the header, so the information part may hold more of them, as a message
    // to ":N3FLD    :" does. A ">" found only after that colon belongs to the text and does not
    // make a packet.
    if (gt == std::string_view::npos || colon == std::string_view::npos || gt > colon || gt == 0) return false;
    p.source = std::string(text.substr(0, gt));
    std::string_view rest = text.substr(gt + 1, colon - gt - 1);
    size_t comma = rest.find(',');
    p.dest = std::string(rest.substr(0, comma));
    while (comma != std::string_view::npos) {
        rest.remove_prefix(comma + 1);
        comma = rest.find(',');
        std::string hop(rest.substr(0, comma));
        if (!hop.empty() && hop.back() == '*') {
            hop.pop_back();
            // Counted from 1, and a later star replaces an earlier one: "W3DIG,W3HIL*" gives two
            // hops and repeated 2. The star itself is not kept in the path.
            p.repeated = int(p.path.size()) + 1;
        }
        p.path.push_back(hop);
    }
    p.info = std::string(text.substr(colon + 1));
    return true;
}

// The reverse of SimParsePacket, except that a raw packet goes out exactly as its text stands.
// Only the hop that repeated names gets a star, so a header read as "A*,B*" comes back as "A,B*".
std::string SimPacketText(const SimPacket& p) {
    if (p.raw) return p.text;
    std::string s = p.source + ">" + p.dest;
    for (size_t i = 0; i < p.path.size(); i++) {
        s += "," + p.path[i];
        if (int(i) + 1 == p.repeated) s += "*";
    }
    return s + ":" + p.info;
}

// ---- Positions -------------------------------------------------------------

void SimMoverAt(const SimMover& m, double t, double& lat, double& lon, double& course) {
    double d = m.speed * t / 3600;   // nautical miles run
    course = m.course;
    if (m.range > 0) {
        // With a range the mover shuttles between its start and the far end, one round trip being
        // twice the range. At 12 knots and a range of 5, 2100 seconds make 7 miles run; 7 is past
        // the far end, so the mover is 10 - 7 = 3 miles from the start, heading back.
        double s = std::fmod(d, 2 * m.range);
        if (s > m.range) {
            s = 2 * m.range - s;
            course = std::fmod(m.course + 180, 360);
        }
        // From here d is the distance from the start. The position is laid off along m.course on
        // both legs; only the reported course turns round.
        d = s;
    }
    // A nautical mile is a minute of latitude; longitude shrinks with the
    // cosine of the latitude.  Over the few dozen miles of a local net the
    // flat picture is good to well under the hundredth of a minute shown.
    double a = m.course * kPi / 180;
    lat = m.lat + d * std::cos(a) / 60;
    lon = m.lon + d * std::sin(a) / (60 * std::cos(m.lat * kPi / 180));
}

std::string SimDegreesText(double v, int degreeDigits, int decimals, const char* separator, char pos, char neg) {
    // The whole text is rounded at once, so 59.999 minutes carry into the
    // degrees rather than show as 60.
    long unit = 1;
    for (int i = 0; i < decimals; i++) unit *= 10;
    const long perDegree = 60 * unit;
    // The value becomes a whole number of the smallest minute fraction shown. With two decimals a
    // degree has 6000 of them, so 38.99 gives 233940, which splits into 38 degrees, 59 minutes and
    // 40 hundredths: "3859.40". The sign plays no part here and only picks the letter below.
    const long h = std::lrint(std::fabs(v) * double(perDegree));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%0*ld%02ld.%0*ld%s%c", degreeDigits, h / perDegree, h % perDegree / unit, decimals,
                  h % unit, separator, v < 0 ? neg : pos);
    return buf;
}

// SimTrackerReport cuts these texts at fixed columns and SimFindPosition expects exactly two
// decimals in this form, so the widths must not change without them.
std::string SimLatText(double lat) { return SimDegreesText(lat, 2, 2, "", 'N', 'S'); }
std::string SimLonText(double lon) { return SimDegreesText(lon, 3, 2, "", 'E', 'W'); }
std::string SimNmeaDegrees(double v, int degreeDigits, char pos, char neg) {
    return SimDegreesText(v, degreeDigits, 3, ",", pos, neg);
}

namespace {

// Fills the digits from the last to the first, with "!" as zero. A value of 91 to the power of
// digits or more loses its upper part without notice, so the caller has to keep it in range.
std::string Base91(long v, int digits) {
    std::string s(size_t(digits), '!');
    for (int i = digits - 1; i >= 0; i--, v /= 91) s[size_t(i)] = char(33 + v % 91);
    return s;
}

}  // namespace

std::string SimCompressed(double lat, double lon, long course, long knots, char symbol) {
    // The clamps keep both numbers between 0 and 68566680, just below the 68574961 values that
    // four base 91 digits can hold. Latitude counts down from the north pole, longitude up from
    // 180 degrees west.
    long y = std::lrint((90 - std::clamp(lat, -90.0, 90.0)) * 380926);
    long x = std::lrint((180 + std::clamp(lon, -180.0, 180.0)) * 190463);
    // Course in 4 degrees, speed as a power of 1.08; the type names no altitude.
    char c = char(33 + (course % 360 + 360) % 360 / 4);
    // 36 knots give log(37) / log(1.08), about 46.9, so 47 and the character "P". The upper limit
    // of 90 ends at "{", still printable. knots must not be negative.
    char s = char(33 + std::clamp(std::lrint(std::log(double(knots) + 1) / std::log(1.08)), 0L, 90L));
    return "/" + Base91(y, 4) + Base91(x, 4) + symbol + c + s + "!";
}

// Splits one report over two fields: the latitude and the flags go into the destination address,
// while longitude, speed, course and symbol go into the information part. The caller must send
// both together, since neither gives the position alone.
void SimTrackerReport(double lat, double lon, long course, long knots, char symbol, std::string& dest,
                      std::string& info) {
    // The digits of the position as its text rounds them: DDMMmm, and
    // the longitude's degrees, minutes and hundredths.
    const std::string la = SimLatText(lat), lo = SimLonText(lon);
    // Leaves out the decimal point: "3859.40N" becomes "385940", one digit for each of the six
    // characters of the destination.
    const std::string digits = la.substr(0, 4) + la.substr(5, 2);
    const long deg = std::stol(lo.substr(0, 3)) % 360, min = std::stol(lo.substr(3, 2)), hun = std::stol(lo.substr(6, 2));
    // Message bits 1 1 0 ("en route"), then north, the +100 offset and west.
    const bool flags[6] = {true, true, false, lat >= 0, deg >= 100 || deg <= 9, lon < 0};
    dest.clear();
    // A set flag moves its digit from 0-9 to P-Y. For 38.99N 76.55W the digits 385940 become
    // "SX5Y4P": the first two and the fourth are always raised here for a northern position, the
    // fifth is not because 76 needs no offset, and the last marks west.
    for (size_t i = 0; i < 6; i++) dest += flags[i] ? char('P' + (digits[i] - '0')) : digits[i];
    // The four ranges land on separate bytes for a given offset flag: 10-99 on 38-127 without it,
    // and with it 0-9 on 118-127, 100-109 on 108-117 and 110-179 on 38-107. The limits must agree
    // with the offset flag above, or a receiver reads another longitude.
    long b1 = deg <= 9 ? deg + 118 : deg <= 99 ? deg + 28 : deg <= 109 ? deg + 8 : deg - 72;
    // Minutes below 10 would fall on bytes 28 to 37, so they are moved up to 88-97, just after the
    // 38-87 of the others.
    long b2 = min < 10 ? min + 88 : min + 28;
    // The middle byte is shared by the units of the speed and the hundreds of the course. 12 knots
    // on course 275 give 1 + 28 = 29, then 20 + 2 + 28 = 50, then 75 + 28 = 103. Speed starts
    // again from 0 at 800 knots.
    long sp = knots % 800 / 10 + 28, dc = knots % 10 * 10 + course % 360 / 100 + 28, se = course % 100 + 28;
    info = "`";
    for (long b : {b1, b2, hun + 28, sp, dc, se}) info += char(b);
    info += symbol;
    info += '/';
}

// XOR over the bytes of body, as two upper-case hex digits. The caller passes the sentence without
// its "$" and "*", which are not part of the sum.
std::string SimNmeaChecksum(std::string_view body) {
    unsigned x = 0;
    for (char c : body) x ^= static_cast<unsigned char>(c);
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", x & 0xFF);
    return buf;
}

// ---- Escaping --------------------------------------------------------------

std::string SimEscape(std::string_view bytes) {
    // The result is one line of printable ASCII. The backslash is escaped too, so SimUnescape can
    // tell an escape from text that merely looks like one and gives the same bytes back.
    std::string s;
    for (char ch : bytes) {
        // Without the cast a byte above 127 could be negative where char is signed, and would
        // print as more than two hex digits.
        auto c = static_cast<unsigned char>(ch);
        if (c == '\\') s += "\\\\";
        else if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else if (c >= 32 && c < 127) s += ch;
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            s += buf;
        }
    }
    return s;
}

std::string SimUnescape(std::string_view t) {
    std::string s;
    for (size_t i = 0; i < t.size(); i++) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (t[i] != '\\' || i + 1 >= t.size()) {
            s += t[i];
            continue;
        }
        char n = t[i + 1];
        if (n == '\\') { s += '\\'; i++; }
        else if (n == 'r') { s += '\r'; i++; }
        else if (n == 'n') { s += '\n'; i++; }
        else if (n == 'x' && i + 3 < t.size() && std::isxdigit(static_cast<unsigned char>(t[i + 2])) &&
                 std::isxdigit(static_cast<unsigned char>(t[i + 3]))) {
            s += char(std::stoi(std::string(t.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            // An unknown or cut-off escape keeps its backslash, and the characters after it are
            // then read as ordinary text. CheckTemplate is stricter and refuses such a line in a
            // scenario.
            s += t[i];
        }
    }
    return s;
}

// ---- The reader ------------------------------------------------------------

namespace {

// Reads the options of an entry from pos on.  Returns "" or the fault; pos
// is left at the first word that is not an option (the monitor line).
std::string ReadOptions(std::string_view s, size_t& pos, SimEntry& e, bool mover) {
    for (;;) {
        size_t before = pos;
        std::string_view w = NextWord(s, pos);
        if (w.empty()) { pos = before; return ""; }
        // Moves the same pos on, so each call consumes one word. When the value is missing the
        // word is empty, which ParseTime and ParseNumber report as a fault.
        auto value = [&] { return NextWord(s, pos); };
        double v;
        if (w == "from") {
            if (!ParseTime(value(), e.at)) return "bad time after from";
        } else if (w == "every" && mover) {
            if (!ParseTime(value(), e.every) || e.every < kShortestPeriod) return "bad period after every";
        } else if (w == "jitter") {
            if (!ParseTime(value(), e.jitter)) return "bad time after jitter";
        } else if (w == "times") {
            // The limit of 1e9 keeps the conversion to int below in range; fractions and zero are
            // refused.
            if (!ParseNumber(value(), v) || v < 1 || v != std::floor(v) || v > 1e9) return "bad count after times";
            e.times = int(v);
        } else if (w == "quiet") {
            e.answers = false;
        } else if (w == "wx") {
            e.wx = true;
        } else if (w == "until-ack" && !mover) {
            e.untilAck = true;
            e.answers = false;
        } else if (w == "no-ack") {
            e.noAck = true;
        } else if (w == "ack-from") {
            if (!ParseNumber(value(), v) || v < 1 || v != std::floor(v) || v > 1e9) return "bad count after ack-from";
            e.ackFrom = int(v);
        } else if (w == "raw" && !mover) {
            e.raw = true;
            e.answers = false;
        } else if (mover && w == "dest") {
            e.dest = Upper(value());
            if (!PlausibleCall(e.dest)) return "bad destination " + e.dest;
        } else if (mover && w == "path") {
            std::string p = Upper(value());
            // A second path option replaces the first rather than adding to it.
            e.path.clear();
            e.repeated = 0;
            std::stringstream ss(p);
            std::string hop;
            while (std::getline(ss, hop, ',')) {
                // "W3DIG*": heard as repeated up to this hop.
                std::string call = hop;
                if (!call.empty() && call.back() == '*') call.pop_back();
                if (!PlausibleCall(call)) return "bad digipeater " + hop + " in path";
                e.path.push_back(call);
                if (call != hop) e.repeated = int(e.path.size());
            }
        } else if (mover && w == "symbol") {
            std::string_view c = value();
            if (c.size() != 1) return "symbol takes one character";
            e.mover.symbol = c[0];
        } else if (mover && w == "form") {
            std::string f(value());
            e.mover.forms.clear();
            std::stringstream ss(f);
            std::string one;
            while (std::getline(ss, one, ',')) {
                if (one == "stamped") e.mover.forms.push_back(SimForm::Stamped);
                else if (one == "zulu") e.mover.forms.push_back(SimForm::Zulu);
                else if (one == "plain") e.mover.forms.push_back(SimForm::Plain);
                else if (one == "gga") e.mover.forms.push_back(SimForm::Gga);
                else if (one == "rmc") e.mover.forms.push_back(SimForm::Rmc);
                else if (one == "tracker") e.mover.forms.push_back(SimForm::Tracker);
                else if (one == "compressed") e.mover.forms.push_back(SimForm::Compressed);
                else return "unknown form " + one + " (stamped, zulu, plain, gga, rmc, tracker or compressed)";
            }
            if (e.mover.forms.empty()) return "form needs a form";
        } else if (mover && w == "object") {
            std::string name(value());
            if (name.empty()) return "object needs a name";
            if (name.size() > 9) return "an object name has at most 9 characters";
            e.mover.object = name;
            // Both object and form set the list of forms, so whichever comes later on the line
            // decides.
            e.mover.forms = {SimForm::Object};
        } else if (mover && w == "range") {
            if (!ParseNumber(value(), e.mover.range) || e.mover.range < 0) return "bad range";
        } else if (mover && w == "alt") {
            if (!ParseNumber(value(), e.mover.altitude)) return "bad altitude";
        } else if (mover && w == "comment") {
            // A comment takes the rest of the line, blanks and option names included, so it has to
            // be the last option of an entry.
            e.mover.comment = std::string(RestOf(s, pos));
            pos = s.size();
            return "";
        } else {
            if (mover) return "unknown option " + std::string(w);
            // For at and every entries the first word that is no option starts the monitor line,
            // so it is given back for ReadLineText to read whole.
            pos = before;
            return "";
        }
    }
}

std::string ReadLineText(std::string_view s, size_t pos, SimEntry& e) {
    e.text = std::string(RestOf(s, pos));
    if (e.text.empty()) return "missing monitor line";
    std::string fault = CheckTemplate(e.text);
    if (!fault.empty()) return fault;
    size_t gt = e.text.find('>');
    // The source is kept in upper case while the text stays as written. It is also set for a raw
    // line that has a ">" but is no packet, such as "N3X>XNET".
    if (gt != std::string::npos) e.source = Upper(e.text.substr(0, gt));
    // Queries and lines that are no packet never answer a query.
    SimPacket p;
    if (!SimParsePacket(e.text, p)) e.answers = false;
    else if (!p.info.empty() && p.info[0] == '?') e.answers = false;
    return "";
}

// One entry; `feedSide` is the side that `side` last named, and a `side`
// line changes it.
std::string ReadEntry(std::string_view s, SimScenario& sc, int lineNo, bool& feedSide) {
    size_t pos = 0;
    std::string kind(NextWord(s, pos));
    // A copy, so that a "feed" or "radio" in front of an entry holds for that entry only;
    // feedSide, which the next lines see, is changed by a side line alone.
    bool feed = feedSide;
    if (kind == "side") {
        std::string which(NextWord(s, pos));
        if (which != "radio" && which != "feed") return "side needs radio or feed";
        feedSide = which == "feed";
    } else if (kind == "radio" || kind == "feed") {
        // The side of this entry alone.
        feed = kind == "feed";
        kind = std::string(NextWord(s, pos));
        if (kind != "at" && kind != "every" && kind != "mobile")
            return "radio and feed go before an entry of at, every or mobile";
    }
    if (kind == "side") {
    } else if (kind == "mycall") {
        std::string call = UCase(NextWord(s, pos));
        if (!PlausibleCall(call)) return "mycall needs a call sign";
        sc.myCall = call;
    } else if (kind == "seed") {
        double v;
        // The upper bound is the largest value of uint32_t, so the conversion below cannot
        // overflow. A fraction is cut off.
        if (!ParseNumber(NextWord(s, pos), v) || v < 0 || v > 4294967295.0) return "bad seed";
        sc.seed = uint32_t(v);
    } else if (kind == "answer") {
        double lo, hi;
        if (!ParseTime(NextWord(s, pos), lo) || !ParseTime(NextWord(s, pos), hi) || hi < lo)
            return "answer needs the shortest and the longest delay";
        sc.answerMin = lo;
        sc.answerMax = hi;
    } else if (kind == "digi") {
        if (feed) return "a digipeater is on the radio's side (put it before side feed)";
        SimDigi d;
        d.call = Upper(NextWord(s, pos));
        if (!PlausibleCall(d.call)) return "digi needs a call sign";
        for (;;) {
            std::string w(NextWord(s, pos));
            if (w.empty()) break;
            // Compared before the word is put in upper case: "delay" in lower case is the option,
            // any other plausible word an alias. The two may be mixed in any order.
            if (w == "delay") {
                if (!ParseTime(NextWord(s, pos), d.delay)) return "bad delay";
                continue;
            }
            w = Upper(w);
            if (!PlausibleCall(w)) return "bad alias " + w;
            d.aliases.push_back(w);
        }
        sc.digis.push_back(d);
        return "";
    } else if (kind == "at") {
        SimEntry e;
        e.line = lineNo;
        if (!ParseTime(NextWord(s, pos), e.at)) return "at needs a time";
        std::string fault = ReadOptions(s, pos, e, false);
        if (fault.empty()) fault = ReadLineText(s, pos, e);
        if (!fault.empty()) return fault;
        e.answers = false;
        e.feed = feed;
        sc.entries.push_back(e);
    } else if (kind == "every") {
        SimEntry e;
        e.line = lineNo;
        // Has to be set before ReadOptions and ReadLineText, which can only turn it off (quiet,
        // until-ack, raw, a query or a line that is no packet).
        e.answers = true;
        if (!ParseTime(NextWord(s, pos), e.every) || e.every < kShortestPeriod)
            return "every needs a period of at least 0.1 seconds";
        std::string fault = ReadOptions(s, pos, e, false);
        if (fault.empty()) fault = ReadLineText(s, pos, e);
        if (!fault.empty()) return fault;
        e.feed = feed;
        sc.entries.push_back(e);
    } else if (kind == "mobile") {
        SimEntry e;
        e.line = lineNo;
        e.moving = true;
        e.answers = true;
        // A period of 60 seconds and a start at 1 are defaults, set before the options are read so
        // that every and from can replace them.
        e.every = 60;
        e.at = 1;
        e.source = Upper(NextWord(s, pos));
        if (!PlausibleCall(e.source)) return "mobile needs a call sign";
        if (!ParseDegrees(NextWord(s, pos), true, e.mover.lat)) return "bad latitude";
        if (!ParseDegrees(NextWord(s, pos), false, e.mover.lon)) return "bad longitude";
        if (!ParseNumber(NextWord(s, pos), e.mover.course) || e.mover.course < 0 || e.mover.course > 360)
            return "bad course (0 to 360 degrees)";
        if (!ParseNumber(NextWord(s, pos), e.mover.speed) || e.mover.speed < 0 || e.mover.speed > 999)
            return "bad speed (0 to 999 knots)";
        std::string fault = ReadOptions(s, pos, e, true);
        if (!fault.empty()) return fault;
        e.feed = feed;
        sc.entries.push_back(e);
    } else {
        return "unknown entry " + kind + " (at, every, mobile, digi, answer, mycall, seed or side)";
    }
    // The other entries have fixed words, and anything after them is a mistake worth reporting.
    // The three named here are left out because their rest is the monitor line, which does not
    // move pos, or was already read as options.
    if (kind != "at" && kind != "every" && kind != "mobile" && !RestOf(s, pos).empty())
        return "unexpected " + std::string(RestOf(s, pos));
    return "";
}

}  // namespace

bool SimParseScenario(std::string_view text, SimScenario& out, std::string& error) {
    // Built apart and moved to out only at the end, so a fault on any line leaves the caller's
    // scenario as it was.
    SimScenario sc;
    bool feedSide = false;   // entries are on the radio's side until a "side feed"
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view s = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and "#" lines are skipped, so the number in a fault is the
        // line of the text itself. Entries keep it too.
        lineNo++;
        // Accepts text with CR LF line ends. SimLoadScenario reads in binary mode, so the CR does
        // reach this point.
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        std::string_view body = RestOf(s, 0);
        if (body.empty() || body[0] == '#') {
            if (end == text.size()) break;
            continue;
        }
        std::string fault = ReadEntry(body, sc, lineNo, feedSide);
        if (!fault.empty()) {
            error = "line " + std::to_string(lineNo) + ": " + fault;
            return false;
        }
        if (end == text.size()) break;
    }
    out = std::move(sc);
    return true;
}

bool SimLoadScenario(const std::string& path, SimScenario& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!SimParseScenario(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

size_t SimFeedEntries(const SimScenario& sc) {
    return size_t(std::count_if(sc.entries.begin(), sc.entries.end(), [](const SimEntry& e) { return e.feed; }));
}

std::string SimFeedLine(const SimPacket& p) {
    if (p.raw) return p.text;
    // A path that already has a q construct is a feed line as it stands, such as
    // "TCPIP*,qAC,KVORSIM" in the scenario; a second one must not be added.
    for (const std::string& hop : p.path)
        if (hop.size() >= 2 && hop[0] == 'q' && hop[1] == 'A') return SimPacketText(p);
    SimPacket q = p;
    // Without a path the station is taken to be on the internet itself: "K3WEB>XNET" gets
    // ",TCPIP*,qAC,KVORSIM". With one it counts as heard by a gateway, so "W3DIG*,WIDE2-1" keeps
    // its star and gets ",qAR,KVORSIM" at the end.
    if (q.path.empty()) {
        q.path = {"TCPIP", "qAC", "KVORSIM"};
        q.repeated = 1;
    } else {
        q.path.push_back("qAR");
        q.path.push_back("KVORSIM");
    }
    return SimPacketText(q);
}

// These two make the file-local parsers available elsewhere, so times and degrees follow the same
// rules as in a scenario. Use v only when the result is true.
bool SimParseTime(std::string_view w, double& v) { return ParseTime(w, v); }
bool SimParseDegrees(std::string_view w, bool latitude, double& v) { return ParseDegrees(w, latitude, v); }
