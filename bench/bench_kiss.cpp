// The station's own TNC on today's airs, next to the plain path: the same
// packets as monitor lines straight from a TNC-2 (plain), as KISS frames
// through the KISS TNC (kiss), and as feed lines through the feed client
// (feed), each into the receive loop and LatestList.  A net of 120
// stations: beacons, time-stamped and plain positions, objects, grid
// squares, NMEA sentences, messages, queries, with paths of 0 to 3
// digipeaters.  BM_AirsSideBySide runs the three in the same rounds and
// reports each rate and its ratio to the plain one; BM_KissTncOnly and
// BM_FeedTncOnly the TNC's own part (frames or lines to monitor lines).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_net.h"
#include "core/station.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/tnc_station.h"
#include "tnc/feed.h"
#include "tnc/kiss.h"

namespace {

// The prefix gives i % 8 and the first letter gives i / 8, so calls are distinct for i below 208,
// more than the 120 used here. Call(10) is "K2" + "B" + "K" + "-11", or K2BK-11. Every fifth call
// has an SSID, and the longest result is 8 characters, which fits the nine-character addressee
// column of a message.
std::string Call(int i) {
    static const char* const prefixes[] = {"N3", "W1", "K2", "KB3", "WA4", "N0", "AA7", "KD9"};
    std::string c = prefixes[i % 8];
    c += char('A' + i / 8 % 26);
    c += char('A' + i % 26);
    if (i % 5 == 0) c += "-" + std::to_string(i % 15 + 1);
    return c;
}

// The seed is fixed, and each packet takes a varying number of draws from the one sequence, so
// adding or moving a draw changes all the packets after it.
std::vector<TncPacket> MakeNet(int n) {
    Lcg r(4242);
    const std::vector<std::string> digis = {"RELAY", "WIDE", "WIDE2-1", "W3DIG"};
    std::vector<TncPacket> v;
    for (int i = 0; i < n; i++) {
        // With 12000 packets, a station sends about 100 on average. Its number also fixes the
        // degrees in Position, so its minutes jump about within one square.
        int st = r.Below(120);
        TncPacket p;
        p.source = Call(st);
        p.dest = "KVOR";
        for (int k = r.Below(4); k > 0; k--) p.path.push_back(digis[size_t(r.Below(4))]);
        // How many of the path's digipeaters have passed the packet on, from none to all of them.
        p.repeated = p.path.empty() ? 0 : r.Below(int(p.path.size()) + 1);
        // Ten equal draws set the mix: two labels on a case give it a fifth of the traffic, one
        // label a tenth.
        switch (r.Below(10)) {
            case 0: case 1: p.dest = "BEACON"; p.info = "Station " + p.source + " on the air"; break;
            // Starting at 10 keeps the minutes at two digits, so the time group stays six digits
            // long.
            case 2: case 3: p.info = "@2212" + std::to_string(10 + r.Below(50)) + "/" + Position(r, st) + ">090/045/Mobile"; break;
            case 4: p.info = "!" + Position(r, st) + "-Fixed site of " + p.source; break;
            case 5: p.info = "OBJ" + std::to_string(r.Below(30)) + "     *221230/" + Position(r, st) + ">Event"; break;
            case 6: p.info = "[FM" + std::to_string(10 + r.Below(20)) + "lr]grid report"; break;
            case 7: p.info = "$GPGGA,123510,3900.123,N,07700.456,W,1,08,0.9"; break;
            case 8: {
                std::string to = Call(r.Below(120));
                // The addressee is padded to nine characters before the colon: K2BK-11 gets two
                // spaces.
                to.resize(9, ' ');
                p.info = to + ":message {" + std::to_string(r.Below(10));
                break;
            }
            default: p.info = "?KVOR?"; break;
        }
        v.push_back(p);
    }
    return v;
}

// The three forms of the net, each cut into chunks of whole units.
struct Forms {
    int packets = 0;
    std::vector<std::string> plain, kiss, feed;
    Forms() {
        std::vector<TncPacket> net = MakeNet(12000);
        packets = int(net.size());
        std::string a, b, c;
        for (const TncPacket& p : net) {
            // The plain line leaves out the digipeaters; only the KISS and feed forms carry the
            // path.
            std::string line = p.source + ">" + p.dest + ":" + p.info + "\r";
            std::string frame;
            Ax25Encode(p, frame);
            std::string f = KissDataFrame(frame);
            std::string header = p.source + ">" + p.dest;
            // The star goes on the last digipeater that repeated the packet: RELAY, WIDE with
            // repeated 1 gives ",RELAY*,WIDE", and repeated 0 gives no star.
            for (size_t i = 0; i < p.path.size(); i++) header += "," + p.path[i] + (int(i) + 1 == p.repeated ? "*" : "");
            std::string fl = header + ",qAR,K3GATE:" + p.info + "\r\n";
            // A chunk is closed before the unit that would take it past 1900 bytes, so no line or
            // frame is split. Each form is cut by its own lengths, so their chunk counts can
            // differ.
            if (a.size() + line.size() > 1900) { plain.push_back(a); a.clear(); }
            if (b.size() + f.size() > 1900) { kiss.push_back(b); b.clear(); }
            if (c.size() + fl.size() > 1900) { feed.push_back(c); c.clear(); }
            a += line;
            b += f;
            c += fl;
        }
        // The last chunks are still open when the loop ends; without these pushes their packets
        // would be missing.
        plain.push_back(a);
        kiss.push_back(b);
        feed.push_back(c);
    }
};

// Built once, on the first call. The benchmarks call it ahead of their timed loops, so making the
// net is not measured.
const Forms& TheForms() {
    static Forms f;
    return f;
}

// Ctrl-C brings a TNC-2 to command mode, each command ends in a return, and conv goes back to
// converse mode. MRPT off leaves digipeaters out of a TNC-2's monitor headers, the form the plain
// lines have.
const char* const kInit = "\x03\r\nEcho off\rMRPT off\rAUTOLF off\rSCR 0\rHEA off\rUN KVOR via RELAY\rMYCALL N0CALL\rDIG off\rconv\r";

void StartStation() {
    StartTncStation(BenchStationDir("kiss"));
    S.CurrentScreen = Screens::Map;
}

// The logs a round wrote (see bench_receive.cpp): removed between rounds,
// so that no round writes to a directory or a file the rounds before grew.
void RemoveLogs() {
    for (const auto& e : std::filesystem::directory_iterator(BenchStationDir("kiss"))) {
        const std::string ext = e.path().extension().string();
        if (ext == ".LOG" || ext == ".HST") std::filesystem::remove(e.path());
    }
}

// Monitor lines into the receive loop, in pieces the port's buffer takes.
void Receive(const std::string& lines) {
    // Each piece is received before the next is fed. TNC output can be longer than 1900 bytes, so
    // a cut may fall inside a line. Empty output does nothing.
    for (size_t i = 0; i < lines.size(); i += 1900) {
        TestPlatform::Feed(1, std::string_view(lines).substr(i, 1900));
        ReceivePackets();
        FlushText();
    }
}

void PlainRound(const Forms& f) {
    for (const std::string& c : f.plain) Receive(c);
}
// Output is taken after every chunk, so the time covers both the TNC's decoding and the receive
// loop's work on its lines.
void KissRound(const Forms& f, KissTnc& tnc) {
    for (const std::string& c : f.kiss) {
        tnc.FromDevice(c, 0);
        Receive(tnc.TakeOutput());
    }
}
void FeedRound(const Forms& f, FeedTnc& tnc) {
    for (const std::string& c : f.feed) {
        tnc.FromServer(c, 0);
        Receive(tnc.TakeOutput());
    }
}

void BM_AirsSideBySide(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Forms& f = TheForms();
    StartStation();
    KissTnc kiss;
    kiss.Connected(0);
    kiss.Input(kInit, 0);
    kiss.TakeOutput();
    FeedTnc feed;
    feed.login = FeedLogin{"N0CALL", "", "2.12", ""};
    feed.Keys(kInit, 0);
    feed.TakeOutput();
    feed.Connected(0);
    double plainSecs = 0, kissSecs = 0, feedSecs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        PlainRound(f);
        auto t1 = Clock::now();
        KissRound(f, kiss);
        auto t2 = Clock::now();
        FeedRound(f, feed);
        auto t3 = Clock::now();
        RemoveLogs();
        plainSecs += std::chrono::duration<double>(t1 - t0).count();
        kissSecs += std::chrono::duration<double>(t2 - t1).count();
        feedSecs += std::chrono::duration<double>(t3 - t2).count();
        rounds++;
    }
    double n = double(rounds) * f.packets;
    state.counters["plain_lines_per_s"] = n / plainSecs;
    state.counters["kiss_frames_per_s"] = n / kissSecs;
    state.counters["feed_lines_per_s"] = n / feedSecs;
    state.counters["kiss_vs_plain"] = plainSecs / kissSecs;
    state.counters["feed_vs_plain"] = plainSecs / feedSecs;
    state.counters["stations"] = S.LatestCount;
    if (kiss.heard != rounds * f.packets || feed.heard != rounds * f.packets) state.SkipWithError("packets were lost");
}
BENCHMARK(BM_AirsSideBySide)->Unit(benchmark::kMillisecond);

// No station is started and nothing goes to Receive. The set-up output, if any, leaves with the
// first chunk's.
void BM_KissTncOnly(benchmark::State& state) {
    const Forms& f = TheForms();
    KissTnc kiss;
    kiss.Connected(0);
    kiss.Input(kInit, 0);
    for (auto _ : state) {
        for (const std::string& c : f.kiss) {
            kiss.FromDevice(c, 0);
            benchmark::DoNotOptimize(kiss.TakeOutput());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * f.packets);
}
BENCHMARK(BM_KissTncOnly)->Unit(benchmark::kMillisecond);

void BM_FeedTncOnly(benchmark::State& state) {
    const Forms& f = TheForms();
    FeedTnc feed;
    feed.Keys(kInit, 0);
    feed.Connected(0);
    for (auto _ : state) {
        for (const std::string& c : f.feed) {
            feed.FromServer(c, 0);
            // Taking the output empties it for the next chunk, and DoNotOptimize keeps the unused
            // result from being optimised away.
            benchmark::DoNotOptimize(feed.TakeOutput());
        }
    }
    // Counts packets rather than chunks, so the items per second compare with those of
    // BM_KissTncOnly.
    state.SetItemsProcessed(int64_t(state.iterations()) * f.packets);
}
BENCHMARK(BM_FeedTncOnly)->Unit(benchmark::kMillisecond);

}  // namespace
