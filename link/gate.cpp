// The gateway between the radio and the internet feed (see gate.h).
//
// Radio to feed: every packet the TNC prints (with its path: the station
// sets MRPT on when it has a feed) goes to the feed with "qAR" and the own
// call after its path, its information field as it came, unless it is
// for the radio only (NOGATE, RFONLY), came from the internet (TCPIP,
// TCPXX, or a third-party packet from there), is a query, was gated less
// than 30 seconds ago, has no sound header or is the station's own heard
// back.  The station's own transmissions go once each, as it sent them.
// Nothing goes until the feed's server has answered the login as
// verified.
//
// Feed to radio: only messages (acknowledgements and rejections are
// messages too) to a station heard directly on the radio in the last 30
// minutes, and not heard from the internet since, go out, as third-party
// packets on the station's path; after one, its sender's last position
// from the feed, once in 30 minutes.  At most GATERATE= of them a minute.
// A line of the feed can make the station send nothing else: no command
// reaches the TNC (the converse line loses its control characters), and a
// line longer than one packet is refused.
#include "link/gate.h"

#include <algorithm>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/trace.h"
#include "link/tnc.h"
#include "platform/platform.h"

namespace {

// A radio call: 1 to 6 capital letters and digits, and an SSID of 0 to 15.
bool RadioCall(std::string_view c) {
    const size_t dash = c.find('-');
    std::string_view base = c.substr(0, dash);
    if (base.empty() || base.size() > 6) return false;
    for (char ch : base)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    if (dash == std::string_view::npos) return true;
    std::string_view ssid = c.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2 || !AllDigits(ssid) || (ssid.size() == 2 && ssid[0] == '0')) return false;
    return std::stoi(std::string(ssid)) <= 15;
}

// A call as the feed carries it: 1 to 9 printable characters, no blank
// and none of the header's separators.
bool FeedCall(std::string_view c) {
    if (c.empty() || c.size() > 9) return false;
    for (char ch : c) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u <= 32 || u >= 127 || ch == '>' || ch == ',' || ch == ':') return false;
    }
    return true;
}

// The header's parts: the source before the first ">", destination and
// path up to the first ":".
bool SplitHeader(std::string_view line, GatePacket& p, std::vector<std::string>& hops) {
    p = GatePacket{};
    hops.clear();
    const size_t gt = line.find('>'), colon = line.find(':');
    if (gt == std::string_view::npos || colon == std::string_view::npos || gt > colon) return false;
    p.source = std::string(line.substr(0, gt));
    for (std::string_view h = line.substr(gt + 1, colon - gt - 1);;) {
        const size_t comma = h.find(',');
        hops.emplace_back(h.substr(0, comma));
        if (comma == std::string_view::npos) break;
        h.remove_prefix(comma + 1);
    }
    p.dest = hops.front();
    hops.erase(hops.begin());
    p.info = std::string(line.substr(colon + 1));
    return true;
}

std::string Bare(std::string hop) {
    if (!hop.empty() && hop.back() == '*') hop.pop_back();
    return hop;
}

bool InternetHop(const std::string& hop) {
    const std::string h = Bare(hop);
    return h == "TCPIP" || h == "TCPXX";
}

// A third-party packet whose inner header shows it came from the internet.
bool FromInternet(std::string_view info) {
    if (info.empty() || info[0] != '}') return false;
    GatePacket inner;
    std::vector<std::string> hops;
    if (!SplitHeader(info.substr(1), inner, hops)) return false;
    return std::any_of(hops.begin(), hops.end(), InternetHop);
}

std::string Key(const GatePacket& p) { return p.source + ">" + p.dest + ":" + p.info; }

// Whether a packet was gated less than GateDupSeconds ago; if not, it is
// now.
bool Duplicate(std::map<std::string, double>& gated, const std::string& key, double now) {
    auto it = gated.find(key);
    if (it != gated.end() && now - it->second < GateDupSeconds && now >= it->second) return true;
    gated[key] = now;
    return false;
}

// A position report's first character.
bool PositionForm(std::string_view info) {
    return !info.empty() && std::string_view("!=/@`'").find(info[0]) != std::string_view::npos;
}

// The third-party packet of a feed packet for the radio, its control
// characters gone as the TNC's converse line loses them.
std::string ThirdParty(const std::string& source, const std::string& destInfo, std::string_view ownCall) {
    const size_t colon = destInfo.find(':');
    return StripControls("}" + source + ">" + destInfo.substr(0, colon) + ",TCPIP," + std::string(ownCall) + "*" +
                         destInfo.substr(colon));
}

void Prune(std::map<std::string, double>& m, double now, double keep) {
    for (auto it = m.begin(); it != m.end();) {
        if (now - it->second > keep || now < it->second) it = m.erase(it);
        else ++it;
    }
}

}  // namespace

namespace {

// A header whose calls each pass call, with at most maxHops in its path.
bool ParseWith(std::string_view line, GatePacket& p, bool (*call)(std::string_view), size_t maxHops) {
    std::vector<std::string> hops;
    if (!SplitHeader(line, p, hops)) return false;
    if (!call(p.source) || !call(p.dest) || hops.size() > maxHops) return false;
    for (const std::string& h : hops)
        if (!call(Bare(h))) return false;
    p.path = hops;
    return true;
}

}  // namespace

bool GateParseRadio(std::string_view line, GatePacket& p) { return ParseWith(line, p, RadioCall, 8); }

bool GateParseFeed(std::string_view line, GatePacket& p) { return ParseWith(line, p, FeedCall, 9); }

bool GateHeardDirectly(const GatePacket& p) {
    return std::none_of(p.path.begin(), p.path.end(), [](const std::string& h) { return h.ends_with('*'); });
}

std::string GateAddressee(std::string_view info) {
    if (info.size() < 11 || info[0] != ':' || info[10] != ':') return "";
    return RTrim(std::string(info.substr(1, 9)));
}

const char* GateDropName(GateDrop d) {
    switch (d) {
        case GateDrop::None: return "gated";
        case GateDrop::BadHeader: return "bad header";
        case GateDrop::LocalPath: return "TCPIP, TCPXX, NOGATE or RFONLY in the path";
        case GateDrop::FromInternet: return "third-party from the internet";
        case GateDrop::Query: return "query";
        case GateDrop::Duplicate: return "duplicate within 30 s";
        case GateDrop::Own: return "own packet heard back";
        case GateDrop::LineEnd: return "line end in the information";
        case GateDrop::NotVerified: return "feed not verified";
        case GateDrop::NotMessage: return "no message";
        case GateDrop::NotHeard: return "addressee not heard directly in 30 min";
        case GateDrop::HeardOnFeed: return "addressee heard on the feed since";
        case GateDrop::TooLong: return "longer than one packet";
        case GateDrop::NoTransmit: return "transmitting off";
        case GateDrop::Rate: return "over the rate a minute";
        case GateDrop::Count: break;
    }
    return "?";
}

double GateClock(GateState& g, float timer) {
    // A reading half a day below the last is the next day's.
    if (g.lastTimer >= 0 && timer < g.lastTimer - 43200) g.days++;
    g.lastTimer = timer;
    return g.days * 86400 + timer;
}

GateDrop GateFromRadio(GateState& g, std::string_view line, std::string_view ownCall, double now, std::string& out) {
    out.clear();
    GatePacket p;
    if (!GateParseRadio(line, p)) return GateDrop::BadHeader;
    if (p.source == ownCall) return GateDrop::Own;
    if (GateHeardDirectly(p)) g.heardDirect[p.source] = now;
    if (p.info.find_first_of("\r\n") != std::string::npos) return GateDrop::LineEnd;
    for (const std::string& h : p.path) {
        const std::string b = Bare(h);
        if (InternetHop(b) || b == "NOGATE" || b == "RFONLY") return GateDrop::LocalPath;
    }
    if (FromInternet(p.info)) return GateDrop::FromInternet;
    if (!p.info.empty() && p.info[0] == '?') return GateDrop::Query;
    if (g.login != GateState::Login::Verified) return GateDrop::NotVerified;
    if (Duplicate(g.gatedToFeed, Key(p), now)) return GateDrop::Duplicate;
    out = p.source + ">" + p.dest;
    for (const std::string& h : p.path) out += "," + h;
    out += ",qAR," + std::string(ownCall) + ":" + p.info;
    return GateDrop::None;
}

GateDrop GateOwn(GateState& g, std::string_view info, std::string_view ownCall, std::string& out) {
    out.clear();
    if (g.login != GateState::Login::Verified) return GateDrop::NotVerified;
    out = std::string(ownCall) + ">KVOR,TCPIP*:" + std::string(info);
    return GateDrop::None;
}

GateDrop GateFromFeed(GateState& g, std::string_view line, std::string_view ownCall, double now, int perMinute,
                      bool transmitting, std::vector<std::string>& out) {
    out.clear();
    GatePacket p;
    if (!GateParseFeed(line, p)) return GateDrop::BadHeader;
    // A station another gateway heard on its radio is on a radio still;
    // one whose packet came from the internet is on the internet.
    if (std::any_of(p.path.begin(), p.path.end(), InternetHop)) g.heardOnFeed[p.source] = now;
    if (PositionForm(p.info)) g.feedPosition[p.source] = {now, p.dest + ":" + p.info};
    const std::string to = GateAddressee(p.info);
    if (to.empty()) return GateDrop::NotMessage;
    // A message to the station itself is the station's.
    if (to == ownCall) return GateDrop::None;
    auto heard = g.heardDirect.find(to);
    if (heard == g.heardDirect.end() || now - heard->second > GateHeardSeconds || now < heard->second)
        return GateDrop::NotHeard;
    auto onFeed = g.heardOnFeed.find(to);
    if (onFeed != g.heardOnFeed.end() && onFeed->second >= heard->second) return GateDrop::HeardOnFeed;
    const std::string message = ThirdParty(p.source, p.dest + ":" + p.info, ownCall);
    if (message.size() > GateRadioLimit) return GateDrop::TooLong;
    if (g.login != GateState::Login::Verified) return GateDrop::NotVerified;
    if (!transmitting) return GateDrop::NoTransmit;
    while (!g.toRadioTimes.empty() && (now - g.toRadioTimes.front() >= 60 || now < g.toRadioTimes.front()))
        g.toRadioTimes.pop_front();
    if (int(g.toRadioTimes.size()) >= perMinute) return GateDrop::Rate;
    if (Duplicate(g.gatedToRadio, Key(p), now)) return GateDrop::Duplicate;
    out.push_back(message);
    g.toRadioTimes.push_back(now);
    // The sender's position, so that the station on the radio can answer.
    auto pos = g.feedPosition.find(p.source);
    if (pos == g.feedPosition.end()) return GateDrop::None;
    auto sent = g.positionSent.find(p.source);
    if (sent != g.positionSent.end() && now - sent->second < GateHeardSeconds && now >= sent->second)
        return GateDrop::None;
    const std::string position = ThirdParty(p.source, pos->second.second, ownCall);
    if (position.size() > GateRadioLimit) {
        g.droppedFromFeed[size_t(GateDrop::TooLong)]++;
    } else if (int(g.toRadioTimes.size()) >= perMinute) {
        g.droppedFromFeed[size_t(GateDrop::Rate)]++;
    } else {
        out.push_back(position);
        g.toRadioTimes.push_back(now);
        g.positionSent[p.source] = now;
        g.positionsToRadio++;
    }
    return GateDrop::None;
}

void GatePrune(GateState& g, double now) {
    Prune(g.gatedToFeed, now, GateDupSeconds);
    Prune(g.gatedToRadio, now, GateDupSeconds);
    Prune(g.heardDirect, now, GateHeardSeconds);
    Prune(g.positionSent, now, GateHeardSeconds);
    // What was heard on the feed counts only against a station heard
    // directly since it: older than that window it can be forgotten, and
    // so can a position that old.
    Prune(g.heardOnFeed, now, GateHeardSeconds);
    for (auto it = g.feedPosition.begin(); it != g.feedPosition.end();) {
        if (now - it->second.first > GateHeardSeconds || now < it->second.first) it = g.feedPosition.erase(it);
        else ++it;
    }
    g.lastPrune = now;
}

namespace {

// "1 message", "2 messages".
std::string Counted(long n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string GateSummary(const GateState& g) {
    const char* login = g.login == GateState::Login::Verified     ? "verified"
                        : g.login == GateState::Login::Unverified ? "unverified: nothing gated"
                        : g.wasVerified                           ? "feed away now (verified before)"
                                                                  : "feed away: nothing gated";
    std::string s = std::string("gateway ") + login + "; to the feed " + std::to_string(g.toFeed) + " heard, " +
                    std::to_string(g.ownToFeed) + " own; to the radio " + Counted(g.toRadio, "message") + ", " +
                    Counted(g.positionsToRadio, "position");
    auto drops = [&](const std::array<long, size_t(GateDrop::Count)>& d, const char* side) {
        std::string part;
        for (size_t i = 1; i < d.size(); i++)
            if (d[i] > 0) part += (part.empty() ? "" : ", ") + std::string(GateDropName(GateDrop(i))) + " " + std::to_string(d[i]);
        if (!part.empty()) s += std::string("; not gated ") + side + ": " + part;
    };
    drops(g.dropped, "to the feed");
    drops(g.droppedFromFeed, "to the radio");
    return s;
}

// ---- The station's gateway --------------------------------------------------

namespace {

// The port of the feed beside the radio.
constexpr int kFeedChannel = 3;

double Now() {
    GateState& g = S.Gate;
    const double now = GateClock(g, Timer());
    if (now - g.lastPrune > 60 || now < g.lastPrune) GatePrune(g, now);
    return now;
}

void ToFeed(const std::string& line, const std::string& source) {
    ComPrint(kFeedChannel, line + "\r");
    if (TraceOn()) TraceLine("G>FD", source, -1);
}

}  // namespace

bool FeedLinesWaiting() {
    return S.Gate.on && (Loc(kFeedChannel) > 0 || S.Gate.rx.find('\r') != std::string::npos);
}

void GateFeedStatus(std::string_view line) {
    GateState& g = S.Gate;
    if (line == "#GATE VERIFIED") g.login = GateState::Login::Verified, g.wasVerified = true;
    else if (line == "#GATE UNVERIFIED") g.login = GateState::Login::Unverified;
    else if (line == "#GATE DOWN") g.login = GateState::Login::Away;
    else return;
    S.GateCell = g.login == GateState::Login::Verified     ? "|GATE  "
                 : g.login == GateState::Login::Unverified ? "|LISTEN"
                                                           : "|NOFEED";
    S.ControlsDirty = true;
}

void GateRadioLine(const std::string& line) {
    if (!S.Gate.on || line.find('>') == std::string::npos) return;
    std::string out;
    const GateDrop d = GateFromRadio(S.Gate, line, S.OwnCall, Now(), out);
    if (d != GateDrop::None) {
        S.Gate.dropped[size_t(d)]++;
        return;
    }
    S.Gate.toFeed++;
    ToFeed(out, line.substr(0, line.find('>')));
}

void GateFeedLine(const std::string& line) {
    if (!S.Gate.on) return;
    S.Gate.feedHeard++;
    std::vector<std::string> out;
    const GateDrop d =
        GateFromFeed(S.Gate, line, S.OwnCall, Now(), S.GateRate, S.XmtOn && S.TncEnabled, out);
    // Most lines of a feed are no messages: only the messages refused are
    // counted.
    if (d != GateDrop::None && d != GateDrop::NotMessage && d != GateDrop::BadHeader) {
        S.Gate.droppedFromFeed[size_t(d)]++;
        return;
    }
    if (out.empty()) return;
    S.Gate.toRadio++;
    for (const std::string& packet : out) {
        TncThirdParty(packet);
        if (TraceOn()) TraceLine("G>RF", line.substr(0, line.find('>')), -1);
    }
}

void GateOwnTransmission(std::string_view info) {
    if (!S.Gate.on) return;
    std::string out;
    const GateDrop d = GateOwn(S.Gate, info, S.OwnCall, out);
    if (d != GateDrop::None) {
        S.Gate.dropped[size_t(d)]++;
        return;
    }
    S.Gate.ownToFeed++;
    ToFeed(out, S.OwnCall);
}

std::string WithoutPath(const std::string& line) {
    const size_t gt = line.find('>'), colon = line.find(':');
    if (gt == std::string::npos || colon == std::string::npos || gt > colon) return line;
    const size_t comma = line.find(',', gt);
    if (comma == std::string::npos || comma > colon) return line;
    return line.substr(0, comma) + line.substr(colon);
}

void ShowGateInfo() {
    if (!S.Gate.on) return;
    const GateState& g = S.Gate;
    Cls();
    S.CurrentScreen = Screens::Other;
    PrintLn();
    PrintLn(" GATEWAY BETWEEN THE RADIO AND THE INTERNET FEED");
    PrintLn();
    PrintLn(std::string("   The feed: ") +
            (g.login == GateState::Login::Verified     ? "login verified: packets are gated both ways"
             : g.login == GateState::Login::Unverified ? "login unverified (no passcode?): nothing is gated"
                                                       : "not connected: nothing is gated"));
    PrintLn();
    PrintLn("   To the feed:   " + std::to_string(g.toFeed) + " packets heard on the radio, " +
            std::to_string(g.ownToFeed) + " of the station's own");
    PrintLn("   To the radio:  " + Counted(g.toRadio, "message") + ", " + Counted(g.positionsToRadio, "position") +
            " (at most " + std::to_string(S.GateRate) + " a minute)");
    PrintLn("   Heard:         " + std::to_string(g.feedHeard) + " lines on the feed; " +
            std::to_string(g.heardDirect.size()) + " stations directly on the radio lately");
    PrintLn();
    PrintLn("   Not gated to the feed:");
    for (size_t i = 1; i < g.dropped.size(); i++)
        if (g.dropped[i] > 0) PrintLn("     " + Pad(GateDropName(GateDrop(i)), 46) + std::to_string(g.dropped[i]));
    PrintLn("   Not gated to the radio:");
    for (size_t i = 1; i < g.droppedFromFeed.size(); i++)
        if (g.droppedFromFeed[i] > 0)
            PrintLn("     " + Pad(GateDropName(GateDrop(i)), 46) + std::to_string(g.droppedFromFeed[i]));
    Box(0, 0, 639, RowBottom(Scr.Row), 14);
}
