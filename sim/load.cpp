// The steady load of a load run (kvor-tncsim --radio-rate, --feed-rate):
// lines from many senders at a set rate, on the radio's side or the feed's,
// every one of them different, so that a station that loses none can be
// told from one that loses some by counting.
#include <cmath>
#include <cstdio>

#include "core/text.h"
#include "sim/sim.h"

namespace {

constexpr long kRadioSenders = 200;
constexpr long kFeedSenders = 1000;
constexpr double kKmPerDegree = 111.2;
constexpr double kGoldenAngle = 2.399963229728653;   // radians: spreads the senders evenly

// Three letters for a sender's number: AAA, AAB, ...
std::string Letters(long n) {
    std::string s(3, 'A');
    for (int k = 2; k >= 0; k--, n /= 26) s[size_t(k)] = char('A' + n % 26);
    return s;
}

std::string Pad9(const std::string& s) { return Left(s + Spaces(9), 9); }

}  // namespace

SimPacket SimLoadPacket(const SimLoad& load, long i, bool feed, const std::string& digi) {
    const long senders = feed ? kFeedSenders : kRadioSenders;
    const long s = i % senders, round = i / senders;
    const std::string prefix = feed ? "KD9" : "KB3";
    SimPacket p;
    p.source = prefix + Letters(s);
    p.dest = "XNET";

    // Each sender keeps its place, spread over the circle.
    const double d = load.km * 0.8 * std::sqrt((double(s) + 0.5) / double(senders));
    const double a = double(s) * kGoldenAngle;
    const double lat = load.lat + d * std::cos(a) / kKmPerDegree;
    const double lon = load.lon + d * std::sin(a) / (kKmPerDegree * std::cos(load.lat * 3.14159265358979 / 180));
    char number[24];
    std::snprintf(number, sizeof number, "%06ld", i);
    const std::string seq = number;
    const std::string position = SimLatText(lat) + "/" + SimLonText(lon);

    // In the first round every sender places itself; then the kinds take turns.
    const long kind = round == 0 ? 0 : (s + round) % (feed ? 10 : 4);
    if (!feed) {
        p.info = kind < 3 ? "!" + position + "-Load " + seq : ">Load status " + seq;
        if (s % 3 == 2) {
            p.path = {digi, "WIDE2-1"};
            p.repeated = 1;
        } else {
            p.path = {"WIDE1-1", "WIDE2-1"};
        }
        return p;
    }
    if (kind < 7) p.info = "=" + position + "-Load " + seq;
    else if (kind < 9) p.info = ">Load status " + seq;
    else p.info = ":" + Pad9(prefix + Letters((s + 1) % senders)) + ":Load message " + seq + "{" + std::to_string(i % 100000);
    if (s % 4 == 3) {
        p.path = {"WIDE2-1", "qAR", "K3OGW"};   // heard by another gateway
    } else {
        p.path = {"TCPIP", "qAC", "KVORSIM"};
        p.repeated = 1;
    }
    return p;
}

void SimTnc::LoadLine(double st) {
    const std::string digi = scenario.digis.empty() ? "W3DIG" : scenario.digis[0].call;
    SimPacket p = SimLoadPacket(load, load.sent++, playsFeed, digi);
    if (playsFeed) HearOnFeed(p, st);
    else Hear(p, st, false);
    load.next += speed / load.rate;
    // After a long stop of the clock the load goes on from now, not with
    // every line it missed.
    if (load.next < st - 10) load.next = st;
}
