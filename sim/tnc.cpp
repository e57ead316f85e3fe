// The simulated TNC: the TNC of tnc/tnc.h with the scenario for its air.
// The scenario's entries are heard at their times, digipeaters of the
// scenario repeat our own packets so that they are heard back, and the
// scenario's stations answer queries and acknowledge messages.  With `kiss`
// set, the TNC is a KISS TNC: frames in, frames out, and no command mode.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "core/text.h"
#include "sim/sim.h"

namespace {

std::string Pad9(std::string_view s) { return Left(std::string(s) + Spaces(9), 9); }

std::string Number3(long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03ld", v);
    return buf;
}

// The number of a message: what follows its last "{", up to a "}" (the
// reply form "{MM}AA" numbers it MM); "" when it has none.
std::string MessageNumber(std::string_view text) {
    size_t brace = text.rfind('{');
    if (brace == std::string_view::npos) return "";
    std::string_view n = text.substr(brace + 1);
    n = n.substr(0, n.find('}'));
    return n.size() <= 5 ? std::string(n) : "";
}

// The number an acknowledgement or rejection gives back ("ack12", "ackMM}AA").
std::string AckNumber(std::string_view text) {
    std::string_view n = text.substr(std::min<size_t>(3, text.size()));
    n = n.substr(0, n.find('}'));
    return RTrim(std::string(n));
}

}  // namespace

SimTnc::SimTnc(SimScenario sc) : scenario(std::move(sc)), rng(scenario.seed) {
    if (!scenario.myCall.empty()) settings["MYCALL"] = scenario.myCall;
    runs.resize(scenario.entries.size());
}

double SimTnc::Uniform(double lo, double hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// ---- Input -----------------------------------------------------------------

void SimTnc::Start(double now) {
    if (started) return;
    started = true;
    // A scenario shared with other endpoints may be running already: this
    // one joins it where it stands.
    startClock = shared ? shared->Begin(now) : now;
    clock = now;
    const double st = ScenarioTime(now);
    for (size_t i = 0; i < runs.size(); i++) {
        const SimEntry& e = scenario.entries[i];
        runs[i] = Run{};
        runs[i].base = e.at;
        runs[i].due = e.at + Uniform(0, e.jitter);
        if (!Plays(e)) runs[i].done = true;
        else if (st > SimJoinSeconds) PassOver(i, st - SimJoinSeconds);
    }
    if (load.rate > 0) load.next = st;
}

void SimTnc::PassOver(size_t i, double until) {
    const SimEntry& e = scenario.entries[i];
    Run& r = runs[i];
    if (r.done || r.base >= until) return;
    if (e.every <= 0) {
        r.done = true;
        return;
    }
    const double missed = std::floor((until - r.base) / e.every) + 1;
    r.base += missed * e.every;
    r.count = int(std::min(double(r.count) + missed, 2e9));
    if (e.times > 0 && r.count >= e.times) r.done = true;
    r.due = r.base + Uniform(0, e.jitter);
}

void SimTnc::Input(std::string_view bytes, double now) {
    if (bytes.empty()) return;
    if (!started) Start(now);
    Tick(now);
    double st = ScenarioTime(now);
    if (!kiss) {
        Keys(bytes, st);
        return;
    }
    // A KISS TNC sends every data frame as it is; its parameters (TXDELAY
    // and the like) change nothing on the simulated air.
    std::vector<std::string> got;
    frames.Feed(bytes, got);
    for (const std::string& f : got) {
        if (f.empty() || (uint8_t(f[0]) & 0x0F) != KissData) continue;
        SimPacket p;
        if (Ax25Decode(std::string_view(f).substr(1), p) == Ax25Fault::None) Transmit(p, st);
        else air.push_back({st, "lost", "a frame that is no UI packet"});
    }
}

// ---- The air ---------------------------------------------------------------

void SimTnc::Transmit(const SimPacket& p, double st) {
    air.push_back({st, "tx", SimPacketText(p)});
    // Digipeaters of the scenario repeat it hop by hop, and each repeated
    // copy is heard here: the station hears its own packets come back.
    // Nothing digipeats what a client sends to a feed.
    double at = st;
    for (size_t i = 0; i < p.path.size() && !playsFeed; i++) {
        const SimDigi* d = nullptr;
        for (const SimDigi& k : scenario.digis) {
            if (k.call == p.path[i] || std::find(k.aliases.begin(), k.aliases.end(), p.path[i]) != k.aliases.end()) {
                d = &k;
                break;
            }
        }
        if (!d) break;
        at += d->delay;
        SimPacket copy = p;
        copy.repeated = int(i) + 1;
        pending.push_back({at, copy, true});
    }
    HeardQuery(p, st);

    // A third-party packet (a gateway's, from the internet) carries the
    // message in the packet inside: its sender is the one answered.
    SimPacket inner;
    const SimPacket* m = &p;
    if (!p.raw && !p.info.empty() && p.info[0] == '}' && SimParsePacket(std::string_view(p.info).substr(1), inner))
        m = &inner;

    // Messages: the station's acknowledgements end the scenario's messages,
    // and its messages to the scenario's stations are acknowledged, in the
    // form they came in (today's with a ":" before the addressee).
    const bool today = m->info.size() >= 11 && m->info[0] == ':' && m->info[10] == ':';
    const std::string info = today ? m->info.substr(1) : m->info;
    if (info.size() < 10 || info[9] != ':') return;
    std::string to = RTrim(UCase(info.substr(0, 9)));
    std::string text = info.substr(10);
    std::string key = UCase(text.substr(0, 3));
    if (key == "ACK" || key == "REJ") {
        const std::string number = AckNumber(text);
        for (size_t i = 0; i < scenario.entries.size(); i++) {
            const SimEntry& e = scenario.entries[i];
            if (!e.untilAck || e.source != to || !Plays(e)) continue;
            const std::string mine = MessageNumber(e.text);
            if (mine == number || mine.empty()) runs[i].done = true;
        }
        return;
    }
    // The addressee is a station of the scenario: it answers every copy it
    // hears, unless one of its lines says it never does; one that hears
    // badly takes the first copies of a line for lost.  The answer goes to
    // the destination of the message, on the path of the addressee's own
    // lines (as the scenario has them heard), on its side.
    bool known = false, never = false, onFeed = false;
    int from = 1;
    SimPacket ack;
    for (const SimEntry& e : scenario.entries) {
        if (e.source != to || e.raw || !Plays(e)) continue;
        if (!known) {
            onFeed = e.feed;
            SimPacket own;
            if (e.moving) {
                ack.path = e.path;
                ack.repeated = e.repeated;
            } else if (SimParsePacket(e.text, own)) {
                ack.path = own.path;
                ack.repeated = own.repeated;
            }
        }
        known = true;
        never = never || e.noAck;
        from = std::max(from, e.ackFrom);
    }
    if (!known || never) return;
    if (++copiesHeard[UCase(m->source) + '\n' + to + '\n' + text] < from) return;
    ack.source = to;
    ack.dest = m->dest;
    ack.info = (today ? ":" : "") + Pad9(m->source) + ":ack" + MessageNumber(text);
    Pending answer{st + Uniform(2, 6), ack, false};
    answer.net = onFeed;
    pending.push_back(answer);
}

// A query on the air, from us or from a station of the scenario: the
// scenario's stations answer it within a random delay.
void SimTnc::HeardQuery(const SimPacket& p, double st) {
    if (p.raw) return;
    bool all = UCase(p.info.substr(0, 6)) == "?KVOR?";
    bool wx = p.info.substr(0, 4) == "?WX?";
    if (!all && !wx) return;
    std::string from = UCase(p.source);
    for (size_t i = 0; i < scenario.entries.size(); i++) {
        const SimEntry& e = scenario.entries[i];
        Run& r = runs[i];
        if (r.done || r.answerAt >= 0 || e.source == from) continue;
        if (all && e.answers) r.answerAt = st + Uniform(scenario.answerMin, scenario.answerMax);
        else if (wx && e.wx) r.answerAt = st + Uniform(1, 10);
    }
}

void SimTnc::Repeat(const SimPacket& p, double st) { air.push_back({st, "digi", SimPacketText(p)}); }

void SimTnc::Hear(const SimPacket& p, double st, bool own) {
    air.push_back({st, own ? "digi" : "rx", SimPacketText(p)});
    if (!own) HeardQuery(p, st);
    if (playsFeed) return;   // a feed's air: its server makes the lines
    if (!kiss) {
        Receive(p, st);
        return;
    }
    // A KISS TNC hands the station every packet it hears as a frame; a line
    // that is no packet, or a call that is no AX.25 address, is not on a
    // real air at all.
    std::string frame;
    if (!p.raw && Ax25Encode(p, frame)) out += KissDataFrame(frame);
    else air.push_back({st, "lost", SimPacketText(p)});
}

void SimTnc::HearOnFeed(const SimPacket& p, double st, const std::string* text) {
    const bool q = text && SimFeedGate(*text) != "";
    air.push_back({st, "net", q || p.raw ? (text ? *text : p.text) : SimFeedLine(p)});
    HeardQuery(p, st);
}

// ---- The scenario ----------------------------------------------------------

std::string SimTnc::Expand(const SimEntry& e) {
    const std::string& t = e.text;
    std::string r;
    for (size_t i = 0; i < t.size(); i++) {
        char c = t[i];
        if (c == '\\' && i + 1 < t.size()) {
            if (t[i + 1] == '\\') {
                r += '\\';
                i++;
            } else if (t[i + 1] == 'x' && i + 3 < t.size()) {
                r += char(std::stoi(t.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                r += c;
            }
            continue;
        }
        std::string_view found;
        size_t close;
        if (!SimPlaceholderAt(t, i, found, close)) {
            r += c;
            continue;
        }
        std::string name(found);
        i = close;
        if (name == "time") r += Stamp(false, "%d%H%M");
        else if (name == "ztime") r += Stamp(true, "%d%H%M");
        else if (name == "hms") r += Stamp(true, "%H%M%S");
        else if (name == "date") r += Stamp(true, "%d%m%y");
        else if (name == "mdhm") r += Stamp(false, "%m%d%H%M");
        else if (name == "mycall") r += MyCall();
        else if (name == "mycall9") r += Pad9(MyCall());
        else if (name == "cs") {
            size_t dollar = r.rfind('$');
            if (dollar != std::string::npos && !r.empty() && r.back() == '*')
                r += SimNmeaChecksum(std::string_view(r).substr(dollar + 1, r.size() - dollar - 2));
        } else if (name.rfind("rnd:", 0) == 0) {
            std::string range = name.substr(4);
            size_t dash = range.find('-');
            long lo = long(Val(range.substr(0, dash))), hi = long(Val(range.substr(dash + 1)));
            long v = std::uniform_int_distribution<long>(lo, std::max(lo, hi))(rng);
            std::string s = std::to_string(v);
            size_t width = range.size() - dash - 1;
            if (s.size() < width) s = std::string(width - s.size(), '0') + s;
            r += s;
        }
    }
    return r;
}

void SimTnc::Emission(size_t i, double st) {
    const SimEntry& e = scenario.entries[i];
    if (!e.moving) {
        SimPacket p;
        std::string text = Expand(e);
        if (e.raw || !SimParsePacket(text, p)) {
            p = SimPacket{};
            p.raw = true;
            p.text = text;
        }
        if (e.feed) HearOnFeed(p, st, &text);
        else Hear(p, st, false);
        return;
    }
    const SimMover& m = e.mover;
    double lat, lon, heading;
    SimMoverAt(m, st, lat, lon, heading);
    long course = std::lrint(heading) % 360;
    if (course == 0) course = 360;
    long knots = std::lrint(m.speed);
    std::string cs = knots == 0 ? "000/000" : Number3(course) + "/" + Number3(knots);
    std::string pos = SimLatText(lat) + "/" + SimLonText(lon);
    std::string local = Stamp(false, "%d%H%M");
    double at = st;
    for (SimForm f : m.forms) {
        SimPacket p;
        p.source = e.source;
        p.dest = e.dest;
        p.path = e.path;
        p.repeated = e.repeated;
        std::string tail = std::string(1, m.symbol) + cs + "/" + m.comment;
        switch (f) {
            case SimForm::Stamped: p.info = "@" + local + "/" + pos + tail; break;
            case SimForm::Zulu: p.info = "z" + Stamp(true, "%d%H%M") + "/" + pos + tail; break;
            case SimForm::Plain: p.info = "!" + pos + tail; break;
            case SimForm::Object: p.info = Pad9(m.object) + "*" + local + "/" + pos + tail; break;
            case SimForm::Compressed:
                p.info = "@" + Stamp(true, "%d%H%M") + "z" + SimCompressed(lat, lon, course, knots, m.symbol) + m.comment;
                break;
            case SimForm::Tracker: {
                SimTrackerReport(lat, lon, course, knots, m.symbol, p.dest, p.info);
                p.info += m.comment;
                break;
            }
            case SimForm::Gga: {
                char alt[32];
                std::snprintf(alt, sizeof alt, "%.1f", m.altitude);
                std::string body = "GPGGA," + Stamp(true, "%H%M%S") + "," + SimNmeaDegrees(lat, 2, 'N', 'S') + "," +
                                   SimNmeaDegrees(lon, 3, 'E', 'W') + ",1,08,1.0," + alt + ",M,-34.0,M,,";
                p.info = "$" + body + "*" + SimNmeaChecksum(body);
                break;
            }
            case SimForm::Rmc: {
                char sc[48];
                std::snprintf(sc, sizeof sc, "%05.1f,%05.1f", m.speed, std::fmod(heading, 360.0));
                std::string body = "GPRMC," + Stamp(true, "%H%M%S") + ",A," + SimNmeaDegrees(lat, 2, 'N', 'S') + "," +
                                   SimNmeaDegrees(lon, 3, 'E', 'W') + "," + sc + "," + Stamp(true, "%d%m%y") + ",,";
                p.info = "$" + body + "*" + SimNmeaChecksum(body);
                break;
            }
        }
        // The sentences of one report follow each other a second apart.
        if (at == st && e.feed) HearOnFeed(p, st);
        else if (at == st) Hear(p, st, false);
        else pending.push_back({at, p, false, e.feed});
        at += 1;
    }
}

void SimTnc::Tick(double now) {
    clock = now;
    if (!started) return;
    double st = ScenarioTime(now);
    for (;;) {
        double best = std::numeric_limits<double>::infinity();
        int what = -1;   // 0 entry, 1 answer, 2 pending, 3 beacon
        size_t which = 0;
        for (size_t i = 0; i < runs.size(); i++) {
            if (!runs[i].done && runs[i].due < best) { best = runs[i].due; what = 0; which = i; }
            if (!runs[i].done && runs[i].answerAt >= 0 && runs[i].answerAt < best) {
                best = runs[i].answerAt; what = 1; which = i;
            }
        }
        for (size_t i = 0; i < pending.size(); i++)
            if (pending[i].at < best) { best = pending[i].at; what = 2; which = i; }
        if (nextBeacon >= 0 && nextBeacon < best) { best = nextBeacon; what = 3; }
        if (load.rate > 0 && load.next >= 0 && load.next < best) { best = load.next; what = 4; }
        if (what < 0 || best > st) break;

        if (what == 0) {
            const SimEntry& e = scenario.entries[which];
            Run& r = runs[which];
            Emission(which, best);
            r.count++;
            if (e.every <= 0 || (e.times > 0 && r.count >= e.times)) {
                r.done = true;
            } else {
                r.base += e.every;
                if (r.base < st - e.every) r.base = st;   // the clock jumped: no flood of old lines
                r.due = r.base + Uniform(0, e.jitter);
            }
        } else if (what == 1) {
            runs[which].answerAt = -1;
            Emission(which, best);
        } else if (what == 2) {
            Pending p = std::move(pending[which]);
            pending.erase(pending.begin() + long(which));
            if (p.net) HearOnFeed(p.packet, best);
            else Hear(p.packet, best, p.own);
        } else if (what == 3) {
            Beacon(best);
        } else {
            LoadLine(best);
        }
    }
}

double SimTnc::NextDue(double now, double cap) const {
    if (!started) return cap;
    double best = std::numeric_limits<double>::infinity();
    for (const Run& r : runs) {
        if (r.done) continue;
        best = std::min(best, r.due);
        if (r.answerAt >= 0) best = std::min(best, r.answerAt);
    }
    for (const Pending& p : pending) best = std::min(best, p.at);
    if (nextBeacon >= 0) best = std::min(best, nextBeacon);
    if (load.rate > 0 && load.next >= 0) best = std::min(best, load.next);
    double wait = (best - ScenarioTime(now)) / (speed > 0 ? speed : 1);
    return std::clamp(wait, 0.0, cap);
}
