// The simulated devices of the navigation port: a GPS receiver sending NMEA
// sentences at 4800 baud and a weather station sending its 15-character
// records at 2400 baud.  Each one's settings come from a small text file
// of "keyword values" lines (docs/sim.md); without one they describe a
// boat on the Chesapeake Bay near the built-in net and a weather station
// with a light southerly wind.
//
// Like the TNC they are plain state machines on a clock given from
// outside; the in-process endpoint (endpoint.cpp) and kvor-navsim serve
// them.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>
#include <utility>

#include "core/text.h"
#include "sim/sim.h"

namespace {

// At 4800 baud (8 data bits, no parity, 1 stop bit) 480 characters a
// second.
constexpr double kGpsCharsPerSecond = 480;

// Splits at any white space, which includes the carriage return of a CRLF file; a blank line gives
// an empty list.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> w;
    std::istringstream in{std::string(line)};
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The whole word must be a number: 8kn fails because the parse stops before the end, and inf and
// nan fail as not finite. v may be overwritten even on failure, so callers use it only after true.
bool Number(const std::string& w, double& v) {
    if (w.empty()) return false;
    char* end = nullptr;
    v = std::strtod(w.c_str(), &end);
    return *end == 0 && std::isfinite(v);
}

// Runs each setting line through `one`, which returns a fault or "".
template <class F>
bool EachLine(std::string_view text, std::string& error, F one) {
    // Counts blank and comment lines too, so that the number in an error is the line's number in
    // the file.
    int n = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // One past the size ends the loop after the last line. Empty text therefore runs once as a
        // blank line and succeeds, which leaves the defaults standing.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        n++;
        std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        std::string fault = one(w);
        if (!fault.empty()) {
            error = "line " + std::to_string(n) + ": " + fault;
            return false;
        }
    }
    return true;
}

// gmtime_r fills the caller's own tm instead of a shared one, which matters because each
// in-process device runs on its own thread. The floor drops the fraction of a second.
std::string Utc(double utc, const char* fmt) {
    std::time_t t = std::time_t(std::floor(utc));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

std::string Fixed(const char* fmt, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// digits is a least width, not a limit: 9 in two digits gives 09, but a larger value would make
// the field longer. Callers must bring the value into range first.
std::string Hex(long v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*lX", digits, v);
    return buf;
}

}  // namespace

// Works on a local setup that starts with the default boat and copies it to out only when every
// line was good, so a fault leaves out untouched.
bool SimParseGps(std::string_view text, SimGpsSetup& out, std::string& error) {
    SimGpsSetup s;
    s.mover.lat = 38.95;
    s.mover.lon = -76.42;
    s.mover.course = 20;
    s.mover.speed = 8;
    s.mover.range = 3;
    s.mover.altitude = 12;
    bool ok = EachLine(text, error, [&](const std::vector<std::string>& w) -> std::string {
        const std::string& k = w[0];
        double v = 0;
        // Demands exactly one value and, as a side effect, leaves it in v for the branch that
        // called it.
        auto one = [&](double lo, double hi) { return w.size() == 2 && Number(w[1], v) && v >= lo && v <= hi; };
        if (k == "start") {
            if (w.size() != 3 || !SimParseDegrees(w[1], true, s.mover.lat) || !SimParseDegrees(w[2], false, s.mover.lon))
                return "start needs a latitude and a longitude (38.95N 76.42W)";
        } else if (k == "course") {
            if (!one(0, 360)) return "bad course (0 to 360 degrees)";
            s.mover.course = v;
        } else if (k == "speed") {
            if (!one(0, 999)) return "bad speed (0 to 999 knots)";
            s.mover.speed = v;
        } else if (k == "range") {
            if (!one(0, 10000)) return "bad range (nautical miles)";
            s.mover.range = v;
        } else if (k == "altitude") {
            if (!one(-500, 50000)) return "bad altitude (metres)";
            s.mover.altitude = v;
        } else if (k == "every") {
            // The period must stay above zero: Tick steps by it until it passes the present, and
            // with a step of zero would never get there.
            if (w.size() != 2 || !SimParseTime(w[1], s.every) || s.every < 0.2) return "bad period (at least 0.2 s)";
        } else if (k == "sentences") {
            // A sentences line replaces the list instead of adding to it. The order given is the
            // order in which each fix sends them, and a repeated name is sent twice.
            s.sentences.clear();
            for (size_t i = 1; i < w.size(); i++) {
                std::string t = UCase(w[i]);
                if (t != "GGA" && t != "GSA" && t != "VTG" && t != "RMC" && t != "GLL") return "unknown sentence " + w[i];
                s.sentences.push_back(t);
            }
            if (s.sentences.empty()) return "sentences needs at least one of gga gsa vtg rmc gll";
        } else if (k == "talker") {
            if (w.size() != 2 || w[1].size() != 2) return "talker needs two letters (GP, GN, LC ...)";
            s.talker = UCase(w[1]);
        } else if (k == "nofix") {
            if (w.size() != 3 || !SimParseTime(w[1], s.noFixFrom) || !SimParseTime(w[2], s.noFixFor))
                return "nofix needs a start and a length";
        } else {
            return "unknown setting " + k;
        }
        return "";
    });
    if (ok) out = s;
    return ok;
}

// Same scheme as SimParseGps: a local copy, taken over only when no line had a fault.
bool SimParseWx(std::string_view text, SimWxSetup& out, std::string& error) {
    SimWxSetup s;
    bool ok = EachLine(text, error, [&](const std::vector<std::string>& w) -> std::string {
        const std::string& k = w[0];
        double v = 0;
        auto one = [&](double lo, double hi) { return w.size() == 2 && Number(w[1], v) && v >= lo && v <= hi; };
        if (k == "direction") {
            if (!one(0, 360)) return "bad direction (0 to 360 degrees)";
            s.direction = v;
        } else if (k == "speed") {
            // The limits of wind, temperature and rain are those of the record's fields: 255 fills
            // two hex digits, 199 + 56 is 255 again, and 6553.5 inches are 65535 tenths, which
            // fill four.
            if (!one(0, 255)) return "bad wind speed (0 to 255 miles per hour)";
            s.speed = v;
        } else if (k == "temperature") {
            if (!one(-56, 199)) return "bad temperature (-56 to 199 degrees F)";
            s.temperature = v;
        } else if (k == "rain") {
            if (!one(0, 6553.5)) return "bad rain (0 to 6553.5 inches)";
            s.rain = v;
        } else if (k == "rainrate") {
            if (!one(0, 100)) return "bad rain rate (inches per hour)";
            s.rainRate = v;
        } else if (k == "every") {
            if (w.size() != 2 || !SimParseTime(w[1], s.every) || s.every < 0.2) return "bad period (at least 0.2 s)";
        } else if (k == "steady") {
            if (w.size() != 1) return "steady takes no value";
            s.steady = true;
        } else if (k == "seed") {
            // The upper limit is the largest 32-bit value, so the cast below cannot overflow; a
            // fraction is cut off.
            if (!one(0, 4294967295.0)) return "bad seed";
            s.seed = uint32_t(v);
        } else {
            return "unknown setting " + k;
        }
        return "";
    });
    if (ok) out = s;
    return ok;
}

// ---- The GPS -------------------------------------------------------------------

SimGps::SimGps(SimGpsSetup s) : setup(std::move(s)) {}

// Builds the sentences of one fix: t, in seconds since the start, places the mover and decides
// whether there is a fix, while utc only supplies the time and date printed.
std::vector<std::string> SimGps::Fix(double t, double utc) const {
    double lat, lon, course;
    SimMoverAt(setup.mover, t, lat, lon, course);
    // Brings the course into 0 up to but not including 360: -10 becomes 350, and 360 becomes 0.
    course = std::fmod(course + 360, 360);
    // A negative start means no gap at all. The end is not part of the gap: a start of 60 s and a
    // length of 30 s lose the fix from 60 until just before 90.
    const bool fix = !(setup.noFixFrom >= 0 && t >= setup.noFixFrom && t < setup.noFixFrom + setup.noFixFor);
    const std::string hms = Utc(utc, "%H%M%S"), date = Utc(utc, "%d%m%y");
    const std::string la = SimNmeaDegrees(lat, 2, 'N', 'S'), lo = SimNmeaDegrees(lon, 3, 'E', 'W');
    const std::string knots = Fixed("%05.1f", setup.mover.speed), heading = Fixed("%05.1f", course);
    std::vector<std::string> lines;
    for (const std::string& type : setup.sentences) {
        std::string body = setup.talker + type + ",";
        if (type == "GGA") {
            // Without a fix the values are left out but their commas stay, since a reader finds
            // NMEA fields by counting commas. The same holds for the other types below.
            body += fix ? hms + "," + la + "," + lo + ",1,08,1.0," + Fixed("%.1f", setup.mover.altitude) + ",M,-34.0,M,,"
                        : hms + ",,,,,0,00,99.99,,,,,,";
        } else if (type == "GSA") {
            body += fix ? "A,3,04,05,09,12,17,24,,,,,,,2.5,1.0,2.1" : "A,1,,,,,,,,,,,,,99.99,99.99,99.99";
        } else if (type == "VTG") {
            // A knot is 1.852 km/h, so 8 knots are sent as 008.0 and 014.8.
            body += fix ? heading + ",T,,M," + knots + ",N," + Fixed("%05.1f", setup.mover.speed * 1.852) + ",K,A"
                        : ",T,,M,,N,,K,N";
        } else if (type == "RMC") {
            body += fix ? hms + ",A," + la + "," + lo + "," + knots + "," + heading + "," + date + ",,,A"
                        : hms + ",V,,,,,,," + date + ",,,N";
        } else if (type == "GLL") {
            body += fix ? la + "," + lo + "," + hms + ",A,A" : ",,,," + hms + ",V,N";
        }
        // The checksum covers what stands between the dollar sign and the star, so it is taken
        // from body before either is added.
        lines.push_back("$" + body + "*" + SimNmeaChecksum(body) + "\r\n");
    }
    return lines;
}

void SimGps::Tick(double now) {
    if (!started) {
        started = true;
        start = now;
    }
    // The sentences of each fix due by now, one after the other at the
    // line's speed.
    for (;;) {
        // Multiplied out from the start each time, so rounding errors do not add up over a long
        // run. After a late Tick the loop makes up every fix missed.
        const double at = start + fixes * setup.every;
        if (at > now) break;
        double t = at;
        for (std::string& l : Fix(at - start, at)) {
            queue.push_back({t, l});
            // The next sentence begins when this one has left the line: 72 characters take 72 /
            // 480 = 0.15 s.
            t += double(l.size()) / kGpsCharsPerSecond;
        }
        fixes++;
    }
    size_t i = 0;
    while (i < queue.size() && queue[i].first <= now) out += queue[i++].second;
    // Removes what was sent in one step; the loop stopped at the first entry not yet due, so
    // sentences leave in the order they were queued.
    queue.erase(queue.begin(), queue.begin() + long(i));
}

std::string SimGps::TakeOutput() { return std::exchange(out, std::string()); }

double SimGps::NextDue(double now, double cap) const {
    // Zero asks for a Tick at once, since the first Tick sets the start of the clock.
    if (!started) return 0;
    double next = queue.empty() ? start + fixes * setup.every : queue.front().first;
    return std::clamp(next - now, 0.0, cap);
}

// ---- The weather station ------------------------------------------------------

SimWeatherStation::SimWeatherStation(SimWxSetup s)
    : setup(s), direction(s.direction), speed(s.speed), temperature(s.temperature), rain(s.rain), rng(s.seed) {}

// The 15 characters are 2 + 1 + 2 + 2 + 4 + 4. Direction 180, wind 8, 60 degrees F and 1.2 inches
// of rain give 00, 8, 08, 74, 0000 and 000C. The clamps keep each number within its width.
std::string SimWeatherStation::Record() const {
    // The modulo joins the circle: 350 degrees are 15.56 sixteenths, rounded to 16, which is north
    // again and so 0.
    const long sixteenth = std::lrint(std::fmod(direction + 360, 360) / 22.5) % 16;
    const long wind = std::clamp(std::lrint(speed), 0L, 255L);
    const long temp = std::clamp(std::lrint(temperature), -56L, 199L) + 56;
    const long counter = std::clamp(std::lrint(rain * 10), 0L, 65535L);
    return "00" + Hex(sixteenth, 1) + Hex(wind, 2) + Hex(temp, 2) + "0000" + Hex(counter, 4);
}

void SimWeatherStation::Tick(double now) {
    if (!started) {
        started = true;
        start = now;
    }
    while (start + records * setup.every <= now) {
        out += Record() + "\r";
        records++;
        // Inches per hour for one period: 1.8 at a period of 2 s adds 0.001. The sum keeps such
        // small parts, though the record shows only tenths, and it grows in steady mode too.
        rain += setup.rainRate * setup.every / 3600;
        if (!setup.steady) {
            // The wind veers and backs a little and gusts; the temperature
            // drifts slowly about its start.
            std::uniform_real_distribution<double> u(-1, 1);
            // Adding 360 keeps the value positive when a swing of up to 10 degrees crosses north.
            // The three draws share one generator, so changing their order changes the weather a
            // given seed produces.
            direction = std::fmod(direction + 10 * u(rng) + 360, 360);
            // Besides the random step, a tenth of the distance to the set speed is taken back each
            // time: at 12 with 8 set, the pull is -0.4. The temperature is pulled by a fiftieth,
            // so it wanders more slowly.
            speed = std::clamp(speed + 1.5 * u(rng) + (setup.speed - speed) * 0.1, 0.0, 255.0);
            temperature = std::clamp(temperature + 0.2 * u(rng) + (setup.temperature - temperature) * 0.02, -56.0, 199.0);
        }
    }
}

std::string SimWeatherStation::TakeOutput() { return std::exchange(out, std::string()); }

double SimWeatherStation::NextDue(double now, double cap) const {
    if (!started) return 0;
    // An overdue record gives 0 instead of a negative wait, and cap bounds the longest wait.
    return std::clamp(start + records * setup.every - now, 0.0, cap);
}
