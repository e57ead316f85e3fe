// The simulated TNC: command mode with its "cmd:" prompt and a table of
// settings, converse mode in which every line becomes a packet, and the
// monitor output of what it hears, shaped by the settings the way a TNC of
// this family shapes it (path shown with MRPT, header on a line of its own
// with HEADERLN, time stamps with MSTAMP, a line feed after each carriage
// return with AUTOLF, long lines broken at SCREENLN).  A fresh TNC has the
// factory settings, so a station that does not initialise it sees the
// difference.
//
// The TNC also plays the scenario: its entries are heard at their times,
// digipeaters of the scenario repeat our own packets so that they are heard
// back, and the scenario's stations answer queries and acknowledge messages.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "core/text.h"
#include "sim/sim.h"

namespace {

enum class Arg { Bool, Number, Call, Text, Unproto, Beacon, Action };

struct Cmd {
    const char* name;
    int min;              // the shortest abbreviation taken
    Arg arg;
    const char* initial;  // the factory setting
    int lo = 0, hi = 255;
};

// The commands this TNC knows.  A word is taken for a command when it is a
// beginning of the command's name at least `min` characters long; the
// first such command in the table wins.
const Cmd kCommands[] = {
    {"AUTOLF", 2, Arg::Bool, "ON"},
    {"AX25L2V2", 2, Arg::Bool, "ON"},
    {"BEACON", 1, Arg::Beacon, "EVERY 0"},
    {"BKONDEL", 2, Arg::Bool, "ON"},
    {"BTEXT", 2, Arg::Text, ""},
    {"CONNECT", 1, Arg::Action, ""},
    {"CONVERSE", 4, Arg::Action, ""},
    {"DIGIPEAT", 3, Arg::Bool, "ON"},
    {"DISCONNE", 1, Arg::Action, ""},
    {"DISPLAY", 4, Arg::Action, ""},
    {"ECHO", 1, Arg::Bool, "ON"},
    {"FLOW", 2, Arg::Bool, "ON"},
    {"HEADERLN", 3, Arg::Bool, "OFF"},
    {"K", 1, Arg::Action, ""},
    {"LFADD", 2, Arg::Bool, "OFF"},
    {"MALL", 2, Arg::Bool, "ON"},
    {"MAXFRAME", 3, Arg::Number, "4", 1, 7},
    {"MCOM", 4, Arg::Bool, "OFF"},
    {"MCON", 4, Arg::Bool, "OFF"},
    {"MONITOR", 1, Arg::Bool, "ON"},
    {"MRPT", 2, Arg::Bool, "ON"},
    {"MSTAMP", 2, Arg::Bool, "OFF"},
    {"MYALIAS", 3, Arg::Call, ""},
    {"MYCALL", 2, Arg::Call, "NOCALL"},
    {"PACLEN", 4, Arg::Number, "128", 0, 255},
    {"SCREENLN", 3, Arg::Number, "80", 0, 255},
    {"TXDELAY", 2, Arg::Number, "33", 0, 255},
    {"UNPROTO", 2, Arg::Unproto, ""},
};

const Cmd* FindCommand(std::string_view word) {
    std::string w = UCase(word);
    for (const Cmd& c : kCommands) {
        std::string_view name = c.name;
        if (int(w.size()) >= c.min && w.size() <= name.size() && name.substr(0, w.size()) == w) return &c;
    }
    return nullptr;
}

// A call sign the TNC takes: 1 to 6 letters and digits, an SSID of 0 to 15.
bool ValidCall(std::string_view c) {
    size_t dash = c.find('-');
    std::string_view base = c.substr(0, dash);
    if (base.empty() || base.size() > 6) return false;
    for (char ch : base)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    if (dash == std::string_view::npos) return true;
    std::string_view ssid = c.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2) return false;
    for (char ch : ssid)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    return std::stoi(std::string(ssid)) <= 15;
}

std::vector<std::string> Words(std::string_view s, bool commas) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t' || (commas && c == ',')) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string Pad9(std::string_view s) { return Left(std::string(s) + Spaces(9), 9); }

std::string NmeaDegrees(double v, int degreeDigits, char pos, char neg) {
    long h = std::lrint(std::fabs(v) * 60000);   // thousandths of a minute
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*ld%02ld.%03ld,%c", degreeDigits, h / 60000, (h % 60000) / 1000, h % 1000,
                  v < 0 ? neg : pos);
    return buf;
}

std::string Number3(long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03ld", v);
    return buf;
}

}  // namespace

SimTnc::SimTnc(SimScenario sc) : scenario(std::move(sc)), rng(scenario.seed) {
    for (const Cmd& c : kCommands)
        if (c.arg != Arg::Action && c.arg != Arg::Unproto) settings[c.name] = c.initial;
    if (!scenario.myCall.empty()) settings["MYCALL"] = scenario.myCall;
    runs.resize(scenario.entries.size());
}

bool SimTnc::On(const std::string& name) const {
    auto it = settings.find(name);
    return it != settings.end() && it->second == "ON";
}

int SimTnc::Number(const std::string& name) const {
    auto it = settings.find(name);
    return it == settings.end() ? 0 : int(Val(it->second));
}

std::string SimTnc::MyCall() const { return settings.at("MYCALL"); }

double SimTnc::Uniform(double lo, double hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

std::string SimTnc::Stamp(bool utc, const char* fmt) const {
    time_t t = time_t(std::floor(clock));
    tm parts{};
    if (utc) {
        gmtime_r(&t, &parts);
    } else if (utcOffsetMinutes) {
        t += time_t(*utcOffsetMinutes) * 60;
        gmtime_r(&t, &parts);
    } else {
        localtime_r(&t, &parts);
    }
    char buf[64];
    std::strftime(buf, sizeof buf, fmt, &parts);
    return buf;
}

// ---- Output ----------------------------------------------------------------

void SimTnc::Emit(std::string_view s) {
    int width = Number("SCREENLN");
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            out += c;
            if (c == '\r' && On("AUTOLF")) out += '\n';
            column = 0;
            continue;
        }
        if (width > 0 && column >= width) Emit("\r");
        out += c;
        column++;
    }
}

void SimTnc::EmitLine(std::string_view s) {
    Emit(s);
    Emit("\r");
}

// The prompt begins a line of its own.
void SimTnc::Prompt() {
    if (column > 0) Emit("\r");
    Emit("cmd:");
}

std::string SimTnc::TakeOutput() {
    std::string s;
    s.swap(out);
    return s;
}

std::string SimTnc::Show(std::string_view name) const {
    const Cmd* c = FindCommand(name);
    if (!c) return "";
    if (c->arg == Arg::Unproto) {
        std::string s = "UNPROTO " + unprotoDest;
        for (size_t i = 0; i < unprotoPath.size(); i++) s += (i == 0 ? " VIA " : ",") + unprotoPath[i];
        return s;
    }
    if (c->arg == Arg::Action) return "";
    std::string v = settings.at(c->name);
    return v.empty() ? c->name : std::string(c->name) + " " + v;
}

// ---- Input -----------------------------------------------------------------

void SimTnc::Start(double now) {
    if (started) return;
    started = true;
    startClock = now;
    clock = now;
    for (size_t i = 0; i < runs.size(); i++) {
        const SimEntry& e = scenario.entries[i];
        runs[i] = Run{};
        runs[i].base = e.at;
        runs[i].due = e.at + Uniform(0, e.jitter);
    }
}

void SimTnc::Input(std::string_view bytes, double now) {
    if (bytes.empty()) return;
    if (!started) Start(now);
    Tick(now);
    double st = ScenarioTime(now);
    for (char c : bytes) Key(c, st);
}

void SimTnc::Key(char c, double st) {
    const size_t limit = 256;
    if (c == 3) {   // the attention character
        line.clear();
        commandMode = true;
        Prompt();
        return;
    }
    if (c == '\n') return;
    bool echo = On("ECHO");
    if (c == '\r') {
        if (echo) Emit("\r");
        if (commandMode) {
            std::string text;
            text.swap(line);
            Command(text, st);
        } else {
            SendLine(st);
        }
        return;
    }
    if (c == 8 || c == 127) {
        if (!line.empty()) {
            line.pop_back();
            if (echo) Emit(On("BKONDEL") ? "\b \b" : "\\");
        }
        return;
    }
    if (line.size() >= limit) return;
    line += c;
    if (echo) Emit(std::string_view(&c, 1));
    if (!commandMode) {
        int paclen = Number("PACLEN");
        if (paclen == 0) paclen = 256;
        if (int(line.size()) >= paclen) SendLine(st);
    }
}

void SimTnc::Command(const std::string& text, double st) {
    std::string t = Trim(text);
    if (t.empty()) {
        Prompt();
        return;
    }
    size_t sp = t.find_first_of(" \t");
    std::string word = t.substr(0, sp);
    std::string args = sp == std::string::npos ? "" : Trim(t.substr(sp + 1));
    const Cmd* c = FindCommand(word);
    if (!c) {
        EmitLine("?EH");
        Prompt();
        return;
    }
    std::string name = c->name;
    const char* fault = nullptr;
    if (c->arg == Arg::Action) {
        if (name == "CONVERSE" || name == "K") {
            commandMode = false;
            return;
        }
        if (name == "DISPLAY") {
            for (const Cmd& k : kCommands)
                if (k.arg != Arg::Action) EmitLine(Show(k.name));
        } else if (name == "CONNECT") {
            if (args.empty()) {
                EmitLine("Link state is: DISCONNECTED");
            } else {
                EmitLine("*** retry count exceeded");
                EmitLine("*** DISCONNECTED");
            }
        }
        // DISCONNE: nothing is connected, so there is nothing to say.
        Prompt();
        return;
    }
    if (args.empty()) {
        EmitLine(Show(name));
        Prompt();
        return;
    }
    std::string up = UCase(args);
    switch (c->arg) {
        case Arg::Bool:
            if (up == "ON" || up == "YES" || up == "Y") settings[name] = "ON";
            else if (up == "OFF" || up == "NO" || up == "N") settings[name] = "OFF";
            else fault = "?bad parameter";
            break;
        case Arg::Number: {
            bool digits = up.size() <= 3 && std::all_of(up.begin(), up.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
            int v = digits ? std::stoi(up) : -1;
            if (!digits || v < c->lo || v > c->hi) fault = "?bad parameter";
            else settings[name] = std::to_string(v);
            break;
        }
        case Arg::Call:
            if (!ValidCall(up)) fault = "?bad parameter";
            else settings[name] = up;
            break;
        case Arg::Text:
            if (args.size() > 120) fault = "?too long";
            else settings[name] = args;
            break;
        case Arg::Unproto: {
            std::vector<std::string> w = Words(up, true);
            std::vector<std::string> path;
            if (w.size() > 1) {
                if (w[1] != "VIA" && w[1] != "V") fault = "?bad parameter";
                path.assign(w.begin() + 2, w.end());
            }
            if (!ValidCall(w[0]) || path.size() > 8) fault = "?bad parameter";
            for (const std::string& hop : path)
                if (!ValidCall(hop)) fault = "?bad parameter";
            if (!fault) {
                unprotoDest = w[0];
                unprotoPath = path;
            }
            break;
        }
        case Arg::Beacon: {
            std::vector<std::string> w = Words(up, false);
            int v = -1;
            if (w.size() == 2 && w[1].size() <= 3 &&
                std::all_of(w[1].begin(), w[1].end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
                v = std::stoi(w[1]);
            std::string how;
            if (!w.empty() && std::string_view("EVERY").substr(0, w[0].size()) == w[0]) how = "EVERY";
            if (!w.empty() && std::string_view("AFTER").substr(0, w[0].size()) == w[0]) how = "AFTER";
            if (how.empty() || w[0].size() > 5 || v < 0 || v > 250) {
                fault = "?bad parameter";
            } else {
                settings[name] = how + " " + std::to_string(v);
                nextBeacon = how == "EVERY" && v > 0 ? st + v * 10 : -1;
            }
            break;
        }
        case Arg::Action:
            break;
    }
    if (fault) EmitLine(fault);
    Prompt();
}

// ---- The air ---------------------------------------------------------------

void SimTnc::SendLine(double st) {
    std::string text;
    text.swap(line);
    if (text.empty()) return;   // an empty line sends nothing
    SimPacket p;
    p.source = MyCall();
    p.dest = unprotoDest;
    p.path = unprotoPath;
    p.info = text;
    Transmit(p, st);
}

void SimTnc::Transmit(const SimPacket& p, double st) {
    air.push_back({st, "tx", SimPacketText(p)});
    // Digipeaters of the scenario repeat it hop by hop, and each repeated
    // copy is heard here: the station hears its own packets come back.
    double at = st;
    for (size_t i = 0; i < p.path.size(); i++) {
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

    // Messages: the station's acknowledgements end the scenario's messages,
    // and its messages to the scenario's stations are acknowledged.
    if (p.info.size() < 10 || p.info[9] != ':') return;
    std::string to = RTrim(UCase(p.info.substr(0, 9)));
    std::string text = p.info.substr(10);
    std::string key = UCase(text.substr(0, 3));
    if (key == "ACK" || key == "REJ") {
        char number = text.size() > 3 ? text[3] : 0;
        for (size_t i = 0; i < scenario.entries.size(); i++) {
            const SimEntry& e = scenario.entries[i];
            if (!e.untilAck || e.source != to) continue;
            const std::string& m = e.text;
            char mine = m.size() >= 2 && m[m.size() - 2] == '{' ? m.back() : 0;
            if (mine == number || mine == 0) runs[i].done = true;
        }
        return;
    }
    // The addressee is a station of the scenario: it answers every copy it
    // hears, unless one of its lines says it never does; one that hears
    // badly takes the first copies of a line for lost.
    bool known = false, never = false;
    int from = 1;
    for (const SimEntry& e : scenario.entries) {
        if (e.source != to || e.raw) continue;
        known = true;
        never = never || e.noAck;
        from = std::max(from, e.ackFrom);
    }
    if (!known || never) return;
    if (++copiesHeard[to + '\n' + text] < from) return;
    SimPacket ack;
    ack.source = to;
    ack.dest = "KVOR";
    ack.info = Pad9(p.source) + ":ack";
    if (text.size() >= 2 && text[text.size() - 2] == '{') ack.info += text.back();
    pending.push_back({st + Uniform(2, 6), ack, false});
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

void SimTnc::Hear(const SimPacket& p, double st, bool own) {
    air.push_back({st, own ? "digi" : "rx", SimPacketText(p)});
    if (!own) HeardQuery(p, st);
    if (!p.raw && On("DIGIPEAT") && p.repeated < int(p.path.size())) {
        const std::string& next = p.path[size_t(p.repeated)];
        auto alias = settings.find("MYALIAS");
        if (next == MyCall() || (alias != settings.end() && !alias->second.empty() && next == alias->second)) {
            SimPacket copy = p;
            copy.repeated++;
            air.push_back({st, "digi", SimPacketText(copy)});
        }
    }
    Monitor(p);
}

// The monitor line: printed where the output stands, so a packet heard
// while the TNC sits at its prompt follows "cmd:" on the same line.
void SimTnc::Monitor(const SimPacket& p) {
    if (!On("MONITOR")) return;
    if (p.raw) {
        EmitLine(p.text);
        return;
    }
    std::string header = p.source + ">" + p.dest;
    if (On("MRPT")) {
        for (size_t i = 0; i < p.path.size(); i++) {
            header += "," + p.path[i];
            if (int(i) + 1 == p.repeated) header += "*";
        }
    }
    if (On("MSTAMP")) header += " [" + Stamp(false, "%m/%d/%y %H:%M:%S") + "]";
    if (On("HEADERLN")) {
        EmitLine(header + ":");
        EmitLine(p.info);
    } else {
        EmitLine(header + ":" + p.info);
    }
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
        Hear(p, st, false);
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
        std::string tail = std::string(1, m.symbol) + cs + "/" + m.comment;
        switch (f) {
            case SimForm::Stamped: p.info = "@" + local + "/" + pos + tail; break;
            case SimForm::Zulu: p.info = "z" + Stamp(true, "%d%H%M") + "/" + pos + tail; break;
            case SimForm::Plain: p.info = "!" + pos + tail; break;
            case SimForm::Object: p.info = Pad9(m.object) + "*" + local + "/" + pos + tail; break;
            case SimForm::Gga: {
                char alt[32];
                std::snprintf(alt, sizeof alt, "%.1f", m.altitude);
                std::string body = "GPGGA," + Stamp(true, "%H%M%S") + "," + NmeaDegrees(lat, 2, 'N', 'S') + "," +
                                   NmeaDegrees(lon, 3, 'E', 'W') + ",1,08,1.0," + alt + ",M,-34.0,M,,";
                p.info = "$" + body + "*" + SimNmeaChecksum(body);
                break;
            }
            case SimForm::Rmc: {
                char sc[48];
                std::snprintf(sc, sizeof sc, "%05.1f,%05.1f", m.speed, std::fmod(heading, 360.0));
                std::string body = "GPRMC," + Stamp(true, "%H%M%S") + ",A," + NmeaDegrees(lat, 2, 'N', 'S') + "," +
                                   NmeaDegrees(lon, 3, 'E', 'W') + "," + sc + "," + Stamp(true, "%d%m%y") + ",,";
                p.info = "$" + body + "*" + SimNmeaChecksum(body);
                break;
            }
        }
        // The sentences of one report follow each other a second apart.
        if (at == st) Hear(p, st, false);
        else pending.push_back({at, p, false});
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
            Hear(p.packet, best, p.own);
        } else {
            int every = int(Val(settings["BEACON"].substr(6)));
            nextBeacon = best + every * 10;
            if (!settings["BTEXT"].empty()) {
                SimPacket b;
                b.source = MyCall();
                b.dest = "BEACON";
                b.path = unprotoPath;
                b.info = settings["BTEXT"];
                Transmit(b, best);
            }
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
    double wait = (best - ScenarioTime(now)) / (speed > 0 ? speed : 1);
    return std::clamp(wait, 0.0, cap);
}

std::string SimNmeaDegrees(double v, int degreeDigits, char pos, char neg) { return NmeaDegrees(v, degreeDigits, pos, neg); }
