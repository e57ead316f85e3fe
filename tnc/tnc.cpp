// The TNC's command mode, converse mode, monitor output and digipeater (see
// tnc.h).  A fresh TNC has the factory settings of this family: echo on,
// the digipeater path shown in monitor headers (MRPT on), a line feed after
// every carriage return (AUTOLF on), lines broken after 80 characters
// (SCREENLN 80), MYCALL NOCALL, UNPROTO CQ.  The station's initialisation
// turns it into the monitor form the station reads, so a station that does
// not initialise it sees the difference.
#include "tnc/tnc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "core/text.h"

namespace {

// Decides how Command reads a command's argument and where the value lives. Action has no setting
// at all, and Unproto is kept in unprotoDest and unprotoPath; the other kinds are strings in
// Tnc2::settings.
enum class Arg { Bool, Number, Call, Text, Unproto, Beacon, Action };

struct Cmd {
    const char* name;
    int min;              // the shortest abbreviation taken
    Arg arg;
    const char* initial;  // the factory setting
    // Bounds for Arg::Number alone; the beacon interval has its own limit in Command.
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

// Table order settles ties, and `min` keeps short words from the rarer commands: "D" is DISCONNE,
// since DIGIPEAT needs three letters and DISPLAY four, and "CON" is CONNECT while "CONV" can only
// be CONVERSE. A word longer than the name matches nothing.
const Cmd* FindCommand(std::string_view word) {
    std::string w = UCase(word);
    for (const Cmd& c : kCommands) {
        std::string_view name = c.name;
        if (int(w.size()) >= c.min && w.size() <= name.size() && name.substr(0, w.size()) == w) return &c;
    }
    return nullptr;
}

// Runs of separators yield no empty words, so with commas set "KVOR VIA RELAY, WIDE" gives KVOR,
// VIA, RELAY and WIDE.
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


// What makes two copies of a packet the same for the duplicate check: all
// but the marks of the digipeaters that repeated it.
std::string DupeKey(const TncPacket& p) {
    std::string k = p.source + '>' + p.dest;
    for (const std::string& hop : p.path) k += ',' + hop;
    return k + ':' + p.info;
}

}  // namespace

bool TncValidCall(std::string_view c) {
    size_t dash = c.find('-');
    std::string_view base = c.substr(0, dash);
    if (base.empty() || base.size() > 6) return false;
    for (char ch : base)
        if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    if (dash == std::string_view::npos) return true;
    std::string_view ssid = c.substr(dash + 1);
    // The length is checked before std::stoi, which therefore sees at most two digits: "-15"
    // passes, "-16" does not.
    if (ssid.size() > 2 || !AllDigits(ssid)) return false;
    return std::stoi(std::string(ssid)) <= 15;
}

void TncCleanForMonitor(TncPacket& p) {
    std::string& s = p.info;
    auto lineEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (!s.empty() && lineEnd(s.back())) s.pop_back();
    for (char& c : s)
        if (lineEnd(c)) c = ' ';
    // The header as Monitor would print it, counted generously: each hop takes a comma and a
    // possible "*", though Monitor marks at most one. N3ABC>XNET with WIDE2-1 counts 5+1+4+1+7+2 =
    // 20, which leaves 460 bytes for the information.
    size_t header = p.source.size() + 1 + p.dest.size() + 1;
    for (const std::string& hop : p.path) header += hop.size() + 2;
    // Must come before the subtraction below, whose unsigned result would wrap round for a header
    // longer than the limit.
    if (header >= TncMonitorLimit) s.clear();
    else if (s.size() > TncMonitorLimit - header) s.resize(TncMonitorLimit - header);
}

Tnc2::Tnc2() {
    // Gives every command that keeps its value in the map an entry, which MyCall and Show rely on:
    // they use settings.at, and that throws for a missing key.
    for (const Cmd& c : kCommands)
        if (c.arg != Arg::Action && c.arg != Arg::Unproto) settings[c.name] = c.initial;
}

bool Tnc2::On(const std::string& name) const {
    auto it = settings.find(name);
    return it != settings.end() && it->second == "ON";
}

int Tnc2::Number(const std::string& name) const {
    auto it = settings.find(name);
    return it == settings.end() ? 0 : int(Val(it->second));
}

std::string Tnc2::MyCall() const { return settings.at("MYCALL"); }

std::string Tnc2::Stamp(bool utc, const char* fmt) const {
    time_t t = time_t(std::floor(clock));
    tm parts{};
    if (utc) {
        gmtime_r(&t, &parts);
    } else if (utcOffsetMinutes) {
        // The offset is added to the time itself and the sum is split as UTC, so the machine's own
        // zone plays no part: -300 minutes turns 12:00 UTC into 07:00.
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

void Tnc2::Emit(std::string_view s) {
    int width = Number("SCREENLN");
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            out += c;
            if (c == '\r' && On("AUTOLF")) out += '\n';
            column = 0;
            continue;
        }
        // The break comes before the character that would not fit, so at width 80 a line of
        // exactly 80 stays whole and the 81st character starts a new one. Going through Emit gives
        // the break its AUTOLF line feed and resets the column; the nested call handles only the
        // carriage return and goes no deeper. Width 0 turns breaking off.
        if (width > 0 && column >= width) Emit("\r");
        out += c;
        column++;
    }
}

void Tnc2::EmitLine(std::string_view s) {
    Emit(s);
    Emit("\r");
}

// The prompt begins a line of its own.
void Tnc2::Prompt() {
    if (column > 0) Emit("\r");
    Emit("cmd:");
}

std::string Tnc2::TakeOutput() {
    std::string s;
    // Only the text is taken. The column stays, so line breaking and Prompt still know where the
    // output stands when a line is split over two calls.
    s.swap(out);
    return s;
}

std::string Tnc2::Show(std::string_view name) const {
    // Abbreviations work here as they do in Command; an unknown word or an action gives an empty
    // string.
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

void Tnc2::Keys(std::string_view bytes, double t) {
    for (char c : bytes) Key(c, t);
}

void Tnc2::Key(char c, double t) {
    if (c == 3) {   // the attention character
        // Whatever was typed but not ended is lost, in converse mode as well: it is neither sent
        // nor run.
        line.clear();
        commandMode = true;
        Prompt();
        return;
    }
    // Line feeds are ignored, so a station that ends its lines with CR LF does not produce a
    // second line end.
    if (c == '\n') return;
    bool echo = On("ECHO");
    if (c == '\r') {
        if (echo) Emit("\r");
        if (commandMode) {
            std::string text;
            text.swap(line);
            Command(text, t);
        } else {
            SendLine(t);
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
    // Checked after the carriage return and the erase keys, so a full line can still be ended or
    // shortened. Characters beyond the limit are dropped without an echo.
    if (line.size() >= TncLineLimit) return;
    line += c;
    if (echo) Emit(std::string_view(&c, 1));
    if (!commandMode) {
        int paclen = Number("PACLEN");
        if (paclen == 0) paclen = 256;
        // A full line goes out without waiting for a carriage return, and what follows starts the
        // next packet. If the return comes right after the last character that fitted, SendLine
        // finds an empty line and sends nothing.
        if (int(line.size()) >= paclen) SendLine(t);
    }
}

void Tnc2::Command(const std::string& text, double t) {
    std::string tx = Trim(text);
    if (tx.empty()) {
        Prompt();
        return;
    }
    size_t sp = tx.find_first_of(" \t");
    std::string word = tx.substr(0, sp);
    std::string args = sp == std::string::npos ? "" : Trim(tx.substr(sp + 1));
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
            // No prompt here: from now on Key collects packets, until the attention character
            // brings command mode back.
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
    // A setting named without an argument is a query and changes nothing.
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
            // Anything but one to three digits becomes -1, which lies below every `lo` in the
            // table and so fails the range check; the length limit also keeps std::stoi from
            // overflowing.
            int v = up.size() <= 3 && AllDigits(up) ? std::stoi(up) : -1;
            if (v < c->lo || v > c->hi) fault = "?bad parameter";
            else settings[name] = std::to_string(v);
            break;
        }
        case Arg::Call:
            if (!TncValidCall(up)) fault = "?bad parameter";
            else settings[name] = up;
            break;
        case Arg::Text:
            // Uses args rather than the upper-case copy, so the text keeps its letter case.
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
            if (!TncValidCall(w[0]) || path.size() > 8) fault = "?bad parameter";
            for (const std::string& hop : path)
                if (!TncValidCall(hop)) fault = "?bad parameter";
            // Destination and path change together and only after every check, so a bad hop leaves
            // the old UNPROTO in force.
            if (!fault) {
                unprotoDest = w[0];
                unprotoPath = path;
            }
            break;
        }
        case Arg::Beacon: {
            std::vector<std::string> w = Words(up, false);
            int v = w.size() == 2 && w[1].size() <= 3 && AllDigits(w[1]) ? std::stoi(w[1]) : -1;
            std::string how;
            if (!w.empty() && std::string_view("EVERY").substr(0, w[0].size()) == w[0]) how = "EVERY";
            if (!w.empty() && std::string_view("AFTER").substr(0, w[0].size()) == w[0]) how = "AFTER";
            if (how.empty() || w[0].size() > 5 || v < 0 || v > 250) {
                fault = "?bad parameter";
            } else {
                settings[name] = how + " " + std::to_string(v);
                // The interval counts tens of seconds: EVERY 30 at t = 100 sets the next beacon to
                // 400. EVERY 0 and AFTER leave -1, which Beacon takes as nothing due.
                nextBeacon = how == "EVERY" && v > 0 ? t + v * 10 : -1;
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

void Tnc2::SendLine(double t) {
    std::string text;
    // The swap empties the typing buffer before Transmit runs, so the next character starts a new
    // line whatever becomes of this packet.
    text.swap(line);
    if (text.empty()) return;   // an empty line sends nothing
    TncPacket p;
    p.source = MyCall();
    p.dest = unprotoDest;
    p.path = unprotoPath;
    p.info = text;
    Transmit(p, t);
}

void Tnc2::Beacon(double t) {
    if (nextBeacon < 0 || t < nextBeacon) return;
    // Skips the keyword and its blank, six characters for EVERY as for AFTER, to reach the number
    // Command stored.
    int every = int(Val(settings["BEACON"].substr(6)));
    // Counted from the time it was due, not from t, so late calls do not make the beacon drift:
    // due at 300 and called at 303, the next is still 600.
    nextBeacon = every > 0 ? nextBeacon + every * 10 : -1;
    // More than a whole interval behind, the missed beacons are skipped instead of sent in a
    // burst: with 300 seconds between them, due at 300 and called at 900, the next is 1200.
    if (nextBeacon >= 0 && nextBeacon <= t) nextBeacon = t + every * 10;   // the clock jumped
    // Tested after the schedule has moved on, so a text set later goes out at the next regular
    // time.
    if (settings["BTEXT"].empty()) return;
    TncPacket b;
    b.source = MyCall();
    b.dest = "BEACON";
    b.path = unprotoPath;
    b.info = settings["BTEXT"];
    Transmit(b, t);
}

void Tnc2::Receive(const TncPacket& p, double t) {
    while (!repeatedLately.empty() && repeatedLately.front().first <= t - TncDupeSeconds) repeatedLately.pop_front();
    // `repeated` is also the index of the next unused hop: with RELAY,WIDE and repeated 1, WIDE is
    // asked. The range test rules out a path that is used up or empty, and the source test keeps
    // the TNC from repeating its own packets.
    if (!p.raw && On("DIGIPEAT") && p.repeated >= 0 && p.repeated < int(p.path.size()) &&
        UCase(p.source) != MyCall()) {
        std::string next = UCase(p.path[size_t(p.repeated)]);
        const std::string& alias = settings["MYALIAS"];
        // An unset alias is empty and must not match an empty hop.
        if (next == MyCall() || (!alias.empty() && next == alias)) {
            std::string key = DupeKey(p);
            bool seen = std::any_of(repeatedLately.begin(), repeatedLately.end(),
                                    [&](const auto& r) { return r.second == key; });
            if (!seen) {
                // Entries are added in time order, which lets the loop above expire them from the
                // front. A copy that is refused adds none, so the 30 seconds run from the repeat
                // and are not extended by further copies.
                repeatedLately.emplace_back(t, key);
                TncPacket copy = p;
                copy.repeated++;
                Repeat(copy, t);
            }
        }
    }
    // Outside the digipeater rule: duplicates are printed too, and a repeated packet appears as it
    // was heard, without this TNC's own mark.
    Monitor(p);
}

// The monitor line: printed where the output stands, so a packet heard
// while the TNC sits at its prompt follows "cmd:" on the same line.
void Tnc2::Monitor(const TncPacket& p) {
    if (!On("MONITOR")) return;
    if (p.raw) {
        EmitLine(p.text);
        return;
    }
    std::string header = p.source + ">" + p.dest;
    if (On("MRPT")) {
        for (size_t i = 0; i < p.path.size(); i++) {
            header += "," + p.path[i];
            // One star, after the last hop used, stands for all before it: repeated 2 of A, B, C
            // prints ",A,B*,C", and repeated 0 prints none.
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
