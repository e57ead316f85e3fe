// The internet feed's lines and the TNC with a feed server for its air (see
// feed.h).
#include "tnc/feed.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include "platform/platform.h"

namespace {

// A call or path entry as the feed carries them: 1 to 9 printable
// characters without blanks and without the header's own separators.
bool FeedWord(std::string_view w) {
    // Bytes from 128 up are refused too: through the unsigned cast they count as 127 or more,
    // where a signed char would be negative.
    if (w.empty() || w.size() > 9) return false;
    for (char c : w) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == '>' || c == ',' || c == ':') return false;
    }
    return true;
}

// The server's own entries in a packet's path: TCPIP and TCPXX (with or
// without their "*").
bool ServerHop(std::string_view hop) {
    if (!hop.empty() && hop.back() == '*') hop.remove_suffix(1);
    return hop == "TCPIP" || hop == "TCPXX";
}

// Looser than FeedWord: blanks and bytes from 128 up pass. What it keeps out is control
// characters, above all a CR or LF, which would break the login line in two.
bool Printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 32 && c != 127; });
}

}  // namespace

// An empty passcode and "-1" both mean listen only. Transmit, GateInput and the "#GATE VERIFIED"
// report all depend on this test, so the three agree on who may send.
bool FeedCanSend(const FeedLogin& login) { return !login.passcode.empty() && login.passcode != "-1"; }

std::string FeedLoginProblem(const FeedLogin& login) {
    if (login.call.empty() || login.call.size() > 9 ||
        !std::all_of(login.call.begin(), login.call.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
        return "the call \"" + login.call + "\" is no call for the feed (1 to 9 letters, digits and -)";
    // The text handed back describes the rule and does not quote the passcode, so it can be shown.
    if (std::string problem = FeedPasscodeProblem(login.passcode); !problem.empty()) return problem;
    if (!Printable(login.filter) || login.filter.size() > 200)
        return "the feed's filter holds control characters or is too long";
    // A blank would end the version early in the login line, where the words are separated by
    // blanks and " filter " may follow.
    if (login.version.empty() || !Printable(login.version) || login.version.find(' ') != std::string::npos)
        return "the version is no word";
    return "";
}

std::string FeedPasscodeProblem(std::string_view p) {
    // "12345" passes, "123456" is too long. The empty passcode is let through by the next test,
    // whatever AllDigits says of it.
    const bool digits = p.size() <= 5 && AllDigits(p);
    if (!p.empty() && p != "-1" && !digits) return "the feed's passcode is not a number (up to 5 digits, or -1)";
    return "";
}

std::string FeedLoginLine(const FeedLogin& login) {
    // Made in one buffer that never grows: no copy of the passcode is left
    // in memory given back.
    std::string s;
    // The fixed words, blanks and line end come to 32 characters, 34 with the "-1" that stands in
    // for an empty passcode, so 64 leaves room to spare. Longer fixed text must keep within it or
    // raise it.
    s.reserve(64 + login.call.size() + login.passcode.size() + login.version.size() + login.filter.size());
    s += "user ";
    s += login.call;
    s += " pass ";
    s += login.passcode.empty() ? "-1" : login.passcode;
    s += " vers kvor ";
    s += login.version;
    if (!login.filter.empty()) {
        s += " filter ";
        s += login.filter;
    }
    s += "\r\n";
    return s;
}

bool FeedParseLine(std::string_view line, TncPacket& p) {
    // Cleared first, then filled as the line is read: after a false return p may hold part of a
    // packet and must not be used.
    p = TncPacket{};
    size_t colon = line.find(':');
    size_t gt = line.find('>');
    // The first colon ends the header, so later colons and any ">" after it belong to the text.
    // "N0CALL>APRS,WIDE1-1*,qAR,GATE:hi:x" gives source N0CALL, destination APRS, path WIDE1-1
    // with repeated 1, and info "hi:x".
    if (gt == std::string_view::npos || colon == std::string_view::npos || gt > colon) return false;
    p.source = std::string(line.substr(0, gt));
    if (!FeedWord(p.source)) return false;
    std::string_view header = line.substr(gt + 1, colon - gt - 1);
    bool first = true;
    for (;;) {
        size_t comma = header.find(',');
        std::string hop(header.substr(0, comma));
        if (first) {
            p.dest = hop;
            if (!FeedWord(p.dest)) return false;
            first = false;
        } else {
            // The q construct is where the server's part of the path begins.
            if (hop.size() >= 2 && hop[0] == 'q' && hop[1] == 'A') break;
            // Server entries are passed over: they take none of the 8 places in the path and do
            // not move repeated.
            if (!ServerHop(hop)) {
                bool used = !hop.empty() && hop.back() == '*';
                if (used) hop.pop_back();
                if (!FeedWord(hop) || p.path.size() == 8) return false;
                p.path.push_back(hop);
                // Counted from 1, and the last starred entry wins: "A,B*,C" gives 2, so entries
                // before the star count as used as well.
                if (used) p.repeated = int(p.path.size());
            }
        }
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    p.info = std::string(line.substr(colon + 1));
    return true;
}

bool FeedFromInternet(std::string_view line) {
    const size_t gt = line.find('>'), colon = line.find(':');
    if (gt == std::string_view::npos || colon == std::string_view::npos || gt > colon) return false;
    std::string_view h = line.substr(gt + 1, colon - gt - 1);
    // The destination is never taken for a hop. The first telling entry decides:
    // "A>B,TCPIP*,qAR,C:" is true at TCPIP*, while "A>B,WIDE1-1,qAR,C:" is false at qAR. A path
    // with neither kind of entry gives false.
    for (bool first = true;; first = false) {
        const size_t comma = h.find(',');
        const std::string_view hop = h.substr(0, comma);
        if (!first && hop.size() >= 2 && hop[0] == 'q' && hop[1] == 'A')
            return !(hop == "qAR" || hop == "qAr" || hop == "qAo" || hop == "qAO");
        if (!first && ServerHop(hop)) return true;
        if (comma == std::string_view::npos) return false;
        h.remove_prefix(comma + 1);
    }
}

FeedAnswer FeedLoginAnswer(std::string_view line, std::string_view call) {
    std::vector<std::string> words;
    // Runs of blanks count as one, and reading stops at the fourth word: "# logresp N0CALL
    // verified, server X" gives "#", "logresp", "N0CALL" and "verified,", whose comma is cut off
    // below.
    for (size_t at = 0; at < line.size() && words.size() < 4;) {
        size_t end = line.find(' ', at);
        if (end == std::string_view::npos) end = line.size();
        if (end > at) words.emplace_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (words.size() < 4 || words[0] != "#" || words[1] != "logresp" || UCase(words[2]) != UCase(std::string(call)))
        return FeedAnswer::None;
    std::string_view w = words[3];
    if (!w.empty() && w.back() == ',') w.remove_suffix(1);
    if (w == "verified") return FeedAnswer::Verified;
    if (w == "unverified") return FeedAnswer::Unverified;
    return FeedAnswer::None;
}

std::string FeedGateLineProblem(std::string_view line, std::string_view call) {
    // The 2 is for the CR LF that GateInput adds, so the line as sent stays within FeedLineLimit.
    if (line.size() + 2 > FeedLineLimit) return "too long";
    if (line.find_first_of("\r\n") != std::string_view::npos) return "a line end in it";
    const size_t gt = line.find('>'), colon = line.find(':');
    if (gt == std::string_view::npos || colon == std::string_view::npos || gt > colon) return "no packet";
    const std::string_view source = line.substr(0, gt);
    std::vector<std::string_view> hops;
    for (std::string_view h = line.substr(gt + 1, colon - gt - 1);;) {
        const size_t comma = h.find(',');
        // Pushed before the test for the end, so hops[0], the destination, exists even when the
        // header is empty.
        hops.push_back(h.substr(0, comma));
        if (comma == std::string_view::npos) break;
        h.remove_prefix(comma + 1);
    }
    if (!FeedWord(source) || !FeedWord(hops[0])) return "no packet";
    const std::string ucall = UCase(std::string(call));
    // The station's own: its call, straight from the internet.
    if (UCase(std::string(source)) == ucall && hops.size() == 2 && hops[1] == "TCPIP*") return "";
    // Heard on its radio: the path as heard, then qAR and its call.
    if (hops.size() < 3 || hops.size() > 11 || hops[hops.size() - 2] != "qAR" || UCase(std::string(hops.back())) != ucall)
        return "not the station's own nor heard on its radio";
    // At most 11 entries are the destination, 8 path entries, qAR and the call. Only the path is
    // checked here: in "A>B,WIDE1-1*,qAR,ME:" that is i = 1 alone.
    for (size_t i = 1; i + 2 < hops.size(); i++) {
        std::string_view h = hops[i];
        if (!h.empty() && h.back() == '*') h.remove_suffix(1);
        if (!FeedWord(h) || ServerHop(h) || (h.size() >= 2 && h[0] == 'q' && h[1] == 'A')) return "a path the radio cannot have";
    }
    return "";
}

std::string FeedPacketLine(std::string_view call, const TncPacket& p) {
    std::string info;
    // A CR or LF in the text would end the line early and make the rest a line of its own.
    for (char c : p.info)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) info += c;
    return std::string(call) + ">" + p.dest + ",TCPIP*:" + info + "\r\n";
}

// ---- Lines -----------------------------------------------------------------

void FeedLineReader::Reset() {
    partial.clear();
    overlong = false;
}

void FeedLineReader::Feed(std::string_view bytes, std::vector<std::string>& lines) {
    while (!bytes.empty()) {
        size_t lf = bytes.find('\n');
        std::string_view piece = bytes.substr(0, lf);
        if (!overlong) {
            // Once a line is too long its text is let go and the rest skipped up to the next LF,
            // so partial never grows past FeedLineLimit however the bytes arrive.
            if (partial.size() + piece.size() > FeedLineLimit) {
                overlong = true;
                partial.clear();
            } else {
                partial += piece;
            }
        }
        // No line end yet: what was read stays in partial, or overlong stays set, for the next
        // call to go on from.
        if (lf == std::string_view::npos) return;
        if (overlong) {
            dropped++;
        } else {
            if (!partial.empty() && partial.back() == '\r') partial.pop_back();
            lines.push_back(partial);
        }
        partial.clear();
        overlong = false;
        bytes.remove_prefix(lf + 1);
    }
}

// ---- The TNC on the feed ---------------------------------------------------

FeedTnc::~FeedTnc() {
    WipeText(login.passcode);
    WipeText(toServer);
}

void FeedTnc::Connected(double t) {
    connected = true;
    answer = FeedAnswer::None;
    reader.Reset();
    lastHeard = t;
    // Room for the whole backlog once, so that the buffer holding the
    // login line is never moved and left behind.
    toServer.reserve(ServerBacklog + 2 * FeedLineLimit + 256);
    std::string loginLine = FeedLoginLine(login);
    WipeText(toServer);
    toServer += loginLine;
    WipeText(loginLine);
}

void FeedTnc::Disconnected() {
    // Must come before connected is cleared: it makes a second call in the same outage say
    // nothing.
    if (gateway && connected) out += "#GATE DOWN\r";
    connected = false;
    answer = FeedAnswer::None;
    reader.Reset();
    WipeText(toServer);
}

void FeedTnc::TakeSent(size_t n) {
    // What the text no longer holds is wiped: it may be the login line.
    const size_t old = toServer.size();
    n = std::min(n, old);
    // Erasing moves the rest to the front and leaves old bytes behind it. With "ABCDEF" and n = 2
    // the text becomes "CDEF"; growing it back to 6 writes zeros over the leftover, and the last
    // resize cuts it to 4.
    toServer.erase(0, n);
    toServer.resize(old, '\0');
    toServer.resize(old - n);
}

void FeedTnc::FromServer(std::string_view bytes, double t) {
    // Any bytes count as a sign of life, even a comment or half a line.
    if (!bytes.empty()) lastHeard = t;
    std::vector<std::string> lines;
    reader.Feed(bytes, lines);
    for (const std::string& l : lines) {
        if (l.empty()) continue;
        if (l[0] == '#') {
            comments++;
            // The first answer of a connection counts: a later line cannot
            // make a listener a sender.
            if (answer == FeedAnswer::None) {
                answer = FeedLoginAnswer(l, login.call);
                // Kept apart because Connected and Disconnected both set answer back to None.
                if (answer != FeedAnswer::None) lastAnswer = answer;
                // Without a passcode the feed only listens, whatever the
                // server says.
                if (gateway && answer != FeedAnswer::None)
                    out += answer == FeedAnswer::Verified && FeedCanSend(login) ? "#GATE VERIFIED\r" : "#GATE UNVERIFIED\r";
            }
            continue;
        }
        TncPacket p;
        if (!FeedParseLine(l, p)) {
            bad++;
            continue;
        }
        TncCleanForMonitor(p);
        heard++;
        if (gateway) {
            out += p.source + ">" + p.dest;
            // repeated counts from 1, so only the last used entry gets the star: A, B, C with
            // repeated 2 is written ",A,B*,C".
            for (size_t i = 0; i < p.path.size(); i++) out += "," + p.path[i] + (int(i) + 1 == p.repeated ? "*" : "");
            // Asked of the line as received, since FeedParseLine has already left the server's
            // entries out of p.
            if (FeedFromInternet(l)) out += ",TCPIP*";
            out += ":" + p.info + "\r";
        }
        else Receive(p, t);
    }
}

void FeedTnc::GateInput(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\n') continue;
        if (c != '\r') {
            // A line that runs past the limit is refused whole at its end.
            if (fromStation.size() <= FeedLineLimit) fromStation += c;
            continue;
        }
        if (fromStation.empty()) continue;
        // The form is judged before the link, so a bad line counts as refused even while
        // disconnected, and gateNotSent counts only good lines that could not go.
        if (!FeedGateLineProblem(fromStation, login.call).empty()) {
            gateRefused++;
        } else if (!connected || answer != FeedAnswer::Verified || !FeedCanSend(login) ||
                   toServer.size() > ServerBacklog) {
            gateNotSent++;
        } else {
            toServer += fromStation;
            toServer += "\r\n";
            gateSent++;
        }
        fromStation.clear();
    }
}

void FeedTnc::Transmit(const TncPacket& p, double) {
    // The backlog is tested before the line is added, so toServer may pass ServerBacklog by that
    // one line.
    if (!FeedCanSend(login) || !connected || toServer.size() > ServerBacklog) {
        notSent++;
        return;
    }
    toServer += FeedPacketLine(login.call, p);
    sent++;
}
