// The internet feed server of the simulated net (see SimFeedServer in
// sim.h): the scenario's lines as feed lines, filtered by the radius of
// the client's login, and the client's lines (its own, and those it passes
// on from its radio as a gateway) on the feed's simulated air.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/text.h"
#include "sim/sim.h"

namespace {

// Serves one client from a SimTnc that it owns and drives. Input cuts the client's bytes into
// lines; Line takes the first as the login and later ones as packets to transmit. Tick advances
// the TNC, and Pass filters what was on its air into out, which the caller collects with
// TakeOutput. Until the login succeeds Tick does nothing, because only the login starts the TNC.
// After a failed login closed stays set and the last text in out is the reason.
constexpr double kKeepaliveSeconds = 20;
constexpr double kEarthKm = 6371.0;
constexpr double kPi = 3.14159265358979323846;

bool Digits(std::string_view s, size_t at, size_t n) {
    return at + n <= s.size() && AllDigits(s.substr(at, n));
}

// DDMM.mm... (or DDDMM.mm...) at s[at] with `whole` digits before the point
// and at least two after; its end goes to `end`.
bool Minutes(std::string_view s, size_t at, int whole, double& deg, size_t& end) {
    size_t w = size_t(whole);
    if (!Digits(s, at, w) || at + w >= s.size() || s[at + w] != '.' || !Digits(s, at + w + 1, 2)) return false;
    end = at + w + 1;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) end++;
    // strtod needs a terminated string, which a view does not promise, hence the copy. For 3859.40
    // the division by 100 gives 38 degrees, the remaining 59.40 minutes give 0.99, together 38.99.
    double v = std::strtod(std::string(s.substr(at, end - at)).c_str(), nullptr);
    double d = std::floor(v / 100);
    deg = d + (v - d * 100) / 60;
    return true;
}

// Great-circle distance by the haversine formula, in kilometres. The min keeps rounding from
// pushing the argument of asin above 1, which would give NaN for points on opposite sides of the
// globe.
double DistanceKm(double lat1, double lon1, double lat2, double lon2) {
    double r = kPi / 180;
    double a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
    double h = a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b;
    return 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace

// Tries every offset, so a type character or a time stamp before the position is stepped over; the
// first complete match wins. South and west come out negative. On false, lat and lon are left as
// they were.
bool SimFindPosition(std::string_view s, double& lat, double& lon) {
    for (size_t i = 0; i < s.size(); i++) {
        size_t e;
        double la, lo;
        if (!Minutes(s, i, 4, la, e) || la > 90) continue;
        // The station's forms: 3859.40N/07632.95W.
        if (e == i + 7 && e < s.size() && (s[e] == 'N' || s[e] == 'S')) {
            size_t f;
            // The widths are exact here: 3859.40 is 7 characters and 07632.95 is 8, which puts its
            // end at e + 10. The character at e + 1, between the two halves, may be anything.
            if (e + 2 < s.size() && Minutes(s, e + 2, 5, lo, f) && f == e + 10 && f < s.size() &&
                (s[f] == 'E' || s[f] == 'W') && lo <= 180) {
                lat = s[e] == 'S' ? -la : la;
                lon = s[f] == 'W' ? -lo : lo;
                return true;
            }
        }
        // NMEA: 3859.400,N,07632.950,W
        if (e + 3 < s.size() && s[e] == ',' && (s[e + 1] == 'N' || s[e + 1] == 'S') && s[e + 2] == ',') {
            size_t f;
            if (Minutes(s, e + 3, 5, lo, f) && f + 1 < s.size() && s[f] == ',' && (s[f + 1] == 'E' || s[f + 1] == 'W') &&
                lo <= 180) {
                lat = s[e + 1] == 'S' ? -la : la;
                lon = s[f + 1] == 'W' ? -lo : lo;
                return true;
            }
        }
    }
    return false;
}

std::string SimFeedGate(std::string_view line) {
    std::string_view header = line.substr(0, line.find(':'));
    bool next = false;
    for (;;) {
        size_t comma = header.find(',');
        std::string_view hop = header.substr(0, comma);
        if (next) {
            if (!hop.empty() && hop.back() == '*') hop.remove_suffix(1);
            return UCase(hop);
        }
        next = hop.size() >= 2 && hop[0] == 'q' && hop[1] == 'A';
        if (comma == std::string_view::npos) return "";
        header.remove_prefix(comma + 1);
    }
}

SimFeedServer::SimFeedServer(SimScenario sc) : tnc(std::move(sc)) {
    tnc.playsFeed = true;
    out = "# kvor-tncsim feed server\r\n";
}

std::string SimFeedServer::ForLog(std::string_view line) {
    std::string l(line);
    if (l.rfind("user ", 0) != 0) return SimEscape(l);
    // user CALL pass PASSCODE ...: the passcode never reaches a log.
    size_t pass = l.find(" pass ");
    if (pass != std::string::npos) {
        // Skips the six characters of " pass " and masks up to the next space or the end. The mask
        // is five stars whatever the length, so "pass 123 vers" is logged as "pass ***** vers".
        size_t from = pass + 6, to = l.find(' ', from);
        l.replace(from, to == std::string::npos ? std::string::npos : to - from, "*****");
    }
    return SimEscape(l);
}

void SimFeedServer::Input(std::string_view bytes, double now) {
    if (closed) return;
    std::vector<std::string> lines;
    reader.Feed(bytes, lines);
    for (const std::string& l : lines) Line(l, now);
    Tick(now);
}

void SimFeedServer::Line(const std::string& l, double now) {
    said.push_back(ForLog(l));
    if (closed) return;
    if (!loggedIn) {
        std::vector<std::string> w;
        for (size_t i = 0; i < l.size();) {
            size_t sp = l.find(' ', i);
            if (sp != i) w.push_back(l.substr(i, sp == std::string::npos ? std::string::npos : sp - i));
            if (sp == std::string::npos) break;
            i = sp + 1;
        }
        bool number = w.size() > 3 && (w[3] == "-1" || (w[3].size() <= 5 && AllDigits(w[3])));
        if (w.size() < 6 || w[0] != "user" || w[2] != "pass" || w[4] != "vers" || !number || !TncValidCall(w[1])) {
            out += "# Login failed: expected user CALL pass PASSCODE vers NAME VERSION [filter ...]\r\n";
            closed = true;
            return;
        }
        loggedIn = true;
        call = UCase(w[1]);
        canSend = w[3] != "-1";
        for (size_t i = 6; i + 1 < w.size(); i++) {
            if (w[i] != "filter") continue;
            for (size_t k = i + 1; k < w.size(); k++) {
                if (w[k].rfind("r/", 0) != 0) continue;
                std::vector<std::string> part;
                for (size_t a = 2; a <= w[k].size();) {
                    size_t b = w[k].find('/', a);
                    part.push_back(w[k].substr(a, b == std::string::npos ? std::string::npos : b - a));
                    if (b == std::string::npos) break;
                    a = b + 1;
                }
                if (part.size() == 3) {
                    lat = Val(part[0]);
                    lon = Val(part[1]);
                    km = Val(part[2]);
                    radius = km > 0;
                }
            }
        }
        out += "# logresp " + call + (canSend ? " verified" : " unverified") + ", server KVORSIM\r\n";
        // The scenario's {mycall} on the feed is the client's call, and its
        // load comes from within the client's radius.
        if (TncValidCall(call)) tnc.settings["MYCALL"] = call;
        if (radius) {
            tnc.load.lat = lat;
            tnc.load.lon = lon;
            tnc.load.km = km;
        }
        tnc.Start(now);
        nextKeepalive = now + kKeepaliveSeconds;
        return;
    }
    if (l.empty() || l[0] == '#') return;
    // A verified client sends its own packets and, as a gateway, those it
    // heard on its radio with its call after the q construct; nothing else.
    SimPacket p;
    const bool parsed = canSend && FeedParseLine(l, p);
    const bool mine = parsed && UCase(p.source) == call;
    const bool passedOn = parsed && !mine && SimFeedGate(l) == call;
    if (!mine && !passedOn) {
        refused++;
        refusals.push_back(ForLog(l));
        return;
    }
    if (mine) {
        own++;
    } else {
        gated++;
        gatedFrom[UCase(p.source)] = true;
    }
    tnc.Transmit(p, tnc.ScenarioTime(now));
}

void SimFeedServer::Pass(const SimAirEvent& e) {
    // "rx": a packet of the radio's side, heard by the server's own
    // gateway; "net": a line of the feed's side, as it stands.
    if (e.kind != "rx" && e.kind != "net") return;
    SimPacket p;
    if (!SimParsePacket(e.text, p)) {
        // A broken line of the feed's side goes out as the scenario wrote it.
        if (e.kind == "net") {
            out += e.text + "\r\n";
            served++;
        }
        return;
    }
    bool pass = false;
    // The addressee of a message, in the 1990s form or today's.
    const bool today = p.info.size() >= 11 && p.info[0] == ':' && p.info[10] == ':';
    const size_t at = today ? 1 : 0;
    std::string to = p.info.size() > at + 9 && p.info[at + 9] == ':' ? RTrim(UCase(p.info.substr(at, 9))) : "";
    double la, lo;
    if (!to.empty() && (to == call || gatedFrom.count(to))) {
        pass = true;
    } else if (SimFindPosition(p.info, la, lo)) {
        bool within = radius && DistanceKm(lat, lon, la, lo) <= km;
        placedWithin[UCase(p.source)] = within;
        pass = within;
    } else {
        auto it = placedWithin.find(UCase(p.source));
        pass = it != placedWithin.end() && it->second;
    }
    if (!pass) return;
    served++;
    if (e.kind == "net") {
        out += e.text + "\r\n";
        return;
    }
    size_t colon = e.text.find(':');
    out += e.text.substr(0, colon) + ",qAR,KVORSIM" + e.text.substr(colon) + "\r\n";
}

void SimFeedServer::Tick(double now) {
    if (!loggedIn || closed) return;
    tnc.Tick(now);
    tnc.TakeOutput();   // the TNC's monitor lines: not this server's
    for (const SimAirEvent& e : tnc.air) {
        Pass(e);
        air.push_back(e);
    }
    // The events were copied to air for the caller; left here, they would be sent again on the
    // next Tick.
    tnc.air.clear();
    if (now >= nextKeepalive) {
        out += "# keepalive " + tnc.Stamp(true, "%d %b %Y %H:%M:%S") + " GMT\r\n";
        // Counted from now, not from the missed time, so a late Tick sends one keepalive and not a
        // burst.
        nextKeepalive = now + kKeepaliveSeconds;
    }
}

std::string SimFeedServer::TakeOutput() {
    std::string s;
    s.swap(out);
    return s;
}

double SimFeedServer::NextDue(double now, double cap) const {
    if (!loggedIn || closed) return cap;
    double wait = std::min(tnc.NextDue(now, cap), std::max(0.0, nextKeepalive - now));
    return std::max(0.0, std::min(wait, cap));
}
