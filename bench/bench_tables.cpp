// The receive loop with big tables: what a line costs at 10, 1,000 and
// 10,000 stations in the tables (the goal: within 20 % of each other; the
// redraw of a map of 10,000 stations is in bench_map.cpp).
//
// BM_KnownStations: tables of 10,000 (--tables 10000) holding N stations,
// every line from one of them in a random order: FindLatest and FindPosit
// find the sender anywhere in its table, and FindPosit moves it to the end.
// BM_WiderThanTheTables: tables of N stations on a feed of 3N senders, as
// on a wide internet feed: two lines in three come from a station that is
// not in the tables and push the oldest out, the third finds its sender
// anywhere.  The lines are positions (fixed and moving, time-stamped),
// beacons and objects, with the map on the screen, so each position is
// plotted as it comes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_net.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/receive.h"
#include "map/geometry.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/tnc_station.h"

namespace {

// Station i's call: a different one for every i below 26^4 * 10.
std::string Call(int i) {
    static const char* const prefixes[] = {"N", "W", "K", "KB", "WA", "AA", "KD", "VE", "G", "DL"};
    std::string c = prefixes[i % 10];
    c += char('0' + i / 10 % 10);
    int rest = i / 100;
    for (int k = 0; k < 3; k++, rest /= 26) c += char('A' + rest % 26);
    return c;
}

std::string Line(Lcg& r, int st) {
    const std::string src = Call(st);
    switch (r.Below(10)) {
        case 0: case 1: case 2:
            return src + ">KVOR:!" + Position(r, st) + "-Fixed site of " + src;
        case 3: case 4: case 5:
            return src + ">KVOR:@2212" + std::to_string(10 + r.Below(50)) + "/" + Position(r, st) + ">" +
                   std::to_string(100 + r.Below(260)) + "/0" + std::to_string(10 + r.Below(60)) + "/Mobile";
        case 6: case 7:
            return src + ">BEACON:Station " + src + (r.Below(2) ? " on the air" : " QRV 146.52");
        case 8:
            return src + ">KVOR:OBJ" + std::to_string(st % 97) + "     *2212" + std::to_string(10 + r.Below(50)) + "/" +
                   Position(r, st) + ">Event object";
        default:
            return src + ">KVOR:=" + Position(r, st) + "-Today's fixed site";
    }
}

// Chunks of whole lines from senders 0..senders-1 in a random order.
std::vector<std::string> Corpus(int lines, int senders, uint32_t seed) {
    Lcg r(seed);
    std::vector<std::string> chunks(1);
    for (int n = 0; n < lines; n++) {
        const std::string line = Line(r, r.Below(senders)) + '\r';
        if (chunks.back().size() + line.size() > 1900) chunks.emplace_back();
        chunks.back() += line;
    }
    return chunks;
}

void ReceiveAll(const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
        TestPlatform::Feed(1, chunk);
        ReceivePackets();
        FlushText();
    }
}

void RemoveLogs() {
    for (const auto& e : std::filesystem::directory_iterator(BenchStationDir("tables"))) {
        const std::string ext = e.path().extension().string();
        if (ext == ".LOG" || ext == ".HST") std::filesystem::remove(e.path());
    }
}

// A station with tables of `tables` stations and the map of 64 miles
// about 39 N 77 W on the screen.
void StartStation(int tables) {
    StartTncStation(BenchStationDir("tables"));
    SizeTables(tables);
    S.CentreLat = 39.5f;
    S.CentreLon = 77.5f;
    S.Range = 64;
    ComputeScale();
    S.CurrentScreen = Screens::Map;
}

// Every station in the tables first, then the timed rounds.
void Run(benchmark::State& state, int tables, int senders) {
    StartStation(tables);
    const auto fill = Corpus(4 * senders, senders, 99);
    ReceiveAll(fill);
    const int lines = 20000;
    const auto chunks = Corpus(lines, senders, 12345);
    ReceiveAll(chunks);
    RemoveLogs();
    for (auto _ : state) {
        ReceiveAll(chunks);
        state.PauseTiming();
        RemoveLogs();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines);
    state.counters["latest"] = S.LatestCount;
    state.counters["posits"] = S.PositCount;
    state.counters["ns_per_line"] =
        benchmark::Counter(double(state.iterations()) * lines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_KnownStations(benchmark::State& state) { Run(state, 10000, int(state.range(0))); }
BENCHMARK(BM_KnownStations)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WiderThanTheTables(benchmark::State& state) {
    const int n = int(state.range(0));
    Run(state, n, 3 * n);
}
BENCHMARK(BM_WiderThanTheTables)->Arg(80)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
