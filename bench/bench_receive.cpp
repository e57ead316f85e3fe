// Monitor lines through the receive loop, next to merely splitting the same
// bytes into lines with memchr.  The corpus is made deterministically: a net
// of 120 stations sending beacons, time-stamped and plain positions (most of
// them moving), objects, grid squares, NMEA sentences, messages, queries,
// packets to ID and lines with bad headers, a few with a "cmd:" prefix and
// a few too long; and, as today's nets carry them, positions with "=" and
// UTC stamps, alternate tables and overlays, compressed positions, trackers
// with their position in the destination, ";" objects and ")" items, weather
// reports with and without a position, status reports and third-party
// packets, messages of today and bulletins (the station taking all
// destinations, as ctrl-O does).
// BM_ReceiveVsSplit reports both rates from the same run and their ratio
// (the goal is at least 0.2); BM_ReceiveStationsOwnForms runs the mix
// without today's forms, as the station met it before it read them;
// BM_ReceiveFloodPasses times each pass of the receive loop while far more
// lines wait than a pass takes (the bound on the time a flood holds the
// main loop between two looks at the keys and the clock).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_net.h"
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/tnc_station.h"

namespace {

std::string Call(int i) {
    static const char* const prefixes[] = {"N3", "W1", "K2", "KB3", "WA4", "N0", "AA7", "KD9"};
    std::string c = prefixes[i % 8];
    c += char('A' + i / 8 % 26);
    c += char('A' + i / 3 % 26);
    c += char('A' + i % 26);
    if (i % 5 == 0) c += "-" + std::to_string(i % 15 + 1);
    return c;
}

std::string Three(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d", v % 1000);
    return b;
}

std::string Base91(long v, int digits) {
    std::string s(size_t(digits), '!');
    for (int i = digits - 1; i >= 0; i--, v /= 91) s[size_t(i)] = char(33 + v % 91);
    return s;
}

// A line in one of today's forms from station st.
std::string TodaysLine(Lcg& r, int st, const std::string& src) {
    const std::string pos = Position(r, st);
    const std::string lat = pos.substr(0, 8), lon = pos.substr(9);
    const std::string z = "22" + std::to_string(10 + r.Below(13)) + std::to_string(10 + r.Below(50)) + "z";
    switch (r.Below(14)) {
        case 0: return src + ">SWF300:=" + pos + "-PHG5132 Fixed site";
        case 1: return src + ">SWF300:@" + z + lat + "\\" + lon + "k" + Three(r.Below(360)) + "/" + Three(r.Below(80)) + "Truck";
        case 2: return src + ">SWF300:!" + lat + "S" + lon + "#Overlay digi";
        case 3: {
            long y = 15427503 + r.Below(400000), x = 20427157 + r.Below(400000);
            return src + ">SWZ123:=/" + Base91(y, 4) + Base91(x, 4) + ">" + char(33 + r.Below(90)) + char(33 + r.Below(60)) + "!Compressed";
        }
        case 4: {
            // A tracker: the latitude in the destination, the longitude,
            // speed and course in bytes (28 added).
            std::string dest = "T4S" + std::string(1, char('P' + r.Below(10))) + "1W";
            std::string info = "`";
            for (int v : {76, 10 + r.Below(50), r.Below(100), r.Below(8), r.Below(100), r.Below(100)}) info += char(v + 28);
            return src + ">" + dest + ":" + info + ">/]Tracker";
        }
        case 5: return src + ">SWO001:;" + Pad("EVENT" + std::to_string(r.Below(20)), 9) + "*" + z + pos + "/Event";
        case 6: return src + ">SWO001:)AID" + std::to_string(r.Below(20)) + "!" + lat + "\\" + lon + "+Item";
        case 7: return src + ">SWW001:@" + z + pos + "_" + Three(r.Below(360)) + "/" + Three(r.Below(30)) + "g010t" + Three(r.Below(90)) + "r001p010P005h55b10132";
        case 8: return src + ">SWW001:_1222" + std::to_string(10 + r.Below(13)) + std::to_string(10 + r.Below(50)) + "c" + Three(r.Below(360)) + "s005g010t050r000h60";
        case 9: return src + ">SWF300:>" + z + "Net tonight at 2000";
        case 10: return "W3GATE>SWGATE:}" + src + ">SWF300,TCPIP,W3GATE*:=" + pos + "-Via the gateway";
        case 11: return src + ">SWM001::" + Pad(Call(r.Below(120)), 9) + ":See you at the field day{M" + std::to_string(1000 + r.Below(9000));
        case 12: return src + ">SWM001::BLN" + std::to_string(r.Below(10)) + "     :Net bulletin " + std::to_string(r.Below(50));
        default: return src + ">SWF300:/" + z.substr(2, 4) + "00h" + pos + ">/A=000123";
    }
}

// Chunks of whole lines, each well within the port's receive buffer; with
// today's forms, two lines in five are in one of them.
std::vector<std::string> MakeCorpus(int lines, int& count, bool today) {
    Lcg r(12345);
    std::vector<std::string> chunks(1);
    count = 0;
    for (int n = 0; n < lines; n++) {
        int st = r.Below(120);
        std::string src = Call(st), line;
        if (today && r.Below(5) < 2) {
            line = TodaysLine(r, st, src) + '\r';
            if (chunks.back().size() + line.size() > 1900) chunks.emplace_back();
            chunks.back() += line;
            count++;
            continue;
        }
        switch (r.Below(20)) {
            case 0: case 1: case 2: line = src + ">BEACON:" + (r.Below(3) ? "Station " + src + " on the air" : "QRV 146.52"); break;
            case 3: case 4: case 5: line = src + ">KVOR:@2212" + std::to_string(10 + r.Below(50)) + "/" + Position(r, st) +
                                           ">" + std::to_string(100 + r.Below(260)) + "/0" + std::to_string(10 + r.Below(60)) + "/Mobile " + src; break;
            case 6: case 7: line = src + ">KVOR:!" + Position(r, st) + "-Fixed site of " + src; break;
            case 8: line = src + ">KVOR:Hello all !" + Position(r, st) + "#digi"; break;
            case 9: line = src + ">KVOR:OBJ" + std::to_string(r.Below(30)) + "     *2212" + std::to_string(10 + r.Below(50)) +
                           "/" + Position(r, st) + ">Event object reported by " + src; break;
            case 10: line = src + ">KVOR:[FM" + std::to_string(10 + r.Below(20)) + (r.Below(2) ? "lr]" : "]") + "grid report"; break;
            case 11: line = src + ">KVOR:$GPGGA,1235" + std::to_string(10 + r.Below(50)) + ",3900.123,N,07700.456,W,1,08,0.9"; break;
            case 12: line = src + ">KVOR:" + Pad(Call(r.Below(120)), 9) + ":message number " + std::to_string(n) + "{" + std::to_string(r.Below(10)); break;
            case 13: line = src + ">KVOR:" + (r.Below(2) ? "?KVOR?" : "?WX?"); break;
            case 14: line = src + ">ID:" + src + "/R RELAY/D"; break;
            case 15: line = "cmd:" + src + ">KVOR:!" + Position(r, st) + "-after the prompt"; break;
            case 16: line = src + ">W3XYZ:not for us"; break;
            case 17: line = src + ">KVOR:ab"; break;
            case 18: line = r.Below(2) ? "XY>BEACON:too short a call" : src + ">BEACON:" + std::string(130, 'z'); break;
            default: line = src + ">KVOR:Ping! (test pkt via RELAY)"; break;
        }
        line += '\r';
        if (chunks.back().size() + line.size() > 1900) chunks.emplace_back();
        chunks.back() += line;
        count++;
    }
    return chunks;
}

struct Corpus {
    std::vector<std::string> chunks;
    int lines = 0;
    size_t bytes = 0;
    bool today = false;
    explicit Corpus(bool withToday) : today(withToday) {
        chunks = MakeCorpus(12000, lines, today);
        for (auto& c : chunks) bytes += c.size();
    }
};

const Corpus& TheCorpus() {
    static Corpus c(true);
    return c;
}

const Corpus& OwnFormsCorpus() {
    static Corpus c(false);
    return c;
}

const std::string& StationDirectory() { return BenchStationDir("receive"); }

void StartStation(const Corpus& c) {
    StartTncStation(StationDirectory());
    S.CurrentScreen = Screens::Map;
    S.BeaconsOnly = !c.today;
}

// The logs a round wrote.  The test clock stands still, so every save of
// every round goes into the same file of the minute; left there, it would
// grow round after round, and the station's directory with it.
void RemoveLogs() {
    for (const auto& e : std::filesystem::directory_iterator(StationDirectory())) {
        const std::string ext = e.path().extension().string();
        if (ext == ".LOG" || ext == ".HST") std::filesystem::remove(e.path());
    }
}

void ReceiveAll(const Corpus& c) {
    for (const std::string& chunk : c.chunks) {
        TestPlatform::Feed(1, chunk);
        ReceivePackets();
        FlushText();   // the text printed drawn, as the next present does
    }
}

size_t SplitAll(const Corpus& c) {
    size_t n = 0, total = 0;
    for (const std::string& chunk : c.chunks) {
        const char* p = chunk.data();
        const char* end = p + chunk.size();
        while (p < end) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
            if (!cr) break;
            total += size_t(cr - p);
            n++;
            p = cr + 1;
        }
    }
    benchmark::DoNotOptimize(total);
    return n;
}

void ReceiveCorpus(benchmark::State& state, const Corpus& c) {
    StartStation(c);
    for (auto _ : state) {
        ReceiveAll(c);
        state.PauseTiming();
        RemoveLogs();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c.lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
    state.counters["lines"] = c.lines;
    state.counters["stations"] = S.LatestCount;
}

void BM_ReceivePackets(benchmark::State& state) { ReceiveCorpus(state, TheCorpus()); }
BENCHMARK(BM_ReceivePackets)->Unit(benchmark::kMillisecond);

void BM_ReceiveStationsOwnForms(benchmark::State& state) { ReceiveCorpus(state, OwnFormsCorpus()); }
BENCHMARK(BM_ReceiveStationsOwnForms)->Unit(benchmark::kMillisecond);

void BM_SplitLinesMemchr(benchmark::State& state) {
    const Corpus& c = TheCorpus();
    for (auto _ : state) benchmark::DoNotOptimize(SplitAll(c));
    state.SetItemsProcessed(int64_t(state.iterations()) * c.lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_SplitLinesMemchr)->Unit(benchmark::kMicrosecond);

// The whole corpus at once, far more than the port's buffer holds (the
// rest waits in the port, as a device holds it), taken pass by pass: the
// lines a pass handles, and how long the passes take, on average and at
// most.
void BM_ReceiveFloodPasses(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Corpus& c = TheCorpus();
    StartStation(c);
    OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, FullBuffer::WaitsInDevice);
    std::string all;
    for (const std::string& chunk : c.chunks) all += chunk;
    double total = 0, most = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        TestPlatform::Feed(1, all);
        while (Loc(1) > 0 || S.RxBuffer.find('\r') != std::string::npos) {
            auto t0 = Clock::now();
            ReceivePackets();
            FlushText();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            most = std::max(most, ms);
            passes++;
        }
        state.PauseTiming();
        RemoveLogs();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * c.lines);
    state.counters["lines_per_pass"] = double(state.iterations()) * c.lines / double(passes);
    state.counters["pass_ms_mean"] = total / double(passes);
    state.counters["pass_ms_max"] = most;
}
BENCHMARK(BM_ReceiveFloodPasses)->Unit(benchmark::kMillisecond);

// Both in the same run, alternating, and their ratio.
void BM_ReceiveVsSplit(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Corpus& c = TheCorpus();
    StartStation(c);
    double receiveSecs = 0, splitSecs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ReceiveAll(c);
        auto t1 = Clock::now();
        for (int k = 0; k < 20; k++) benchmark::DoNotOptimize(SplitAll(c));
        auto t2 = Clock::now();
        RemoveLogs();
        receiveSecs += std::chrono::duration<double>(t1 - t0).count();
        splitSecs += std::chrono::duration<double>(t2 - t1).count() / 20;
        rounds++;
    }
    double receiveRate = double(rounds) * c.lines / receiveSecs;
    double splitRate = double(rounds) * c.lines / splitSecs;
    state.counters["receive_lines_per_s"] = receiveRate;
    state.counters["split_lines_per_s"] = splitRate;
    state.counters["ratio"] = receiveRate / splitRate;
}
BENCHMARK(BM_ReceiveVsSplit)->Unit(benchmark::kMillisecond);

}  // namespace
