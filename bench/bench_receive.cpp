// Monitor lines through the receive loop, next to merely splitting the same
// bytes into lines with memchr.  The corpus is made deterministically: a net
// of 120 stations sending beacons, time-stamped and plain positions (most of
// them moving), objects, grid squares, NMEA sentences, messages, queries,
// packets to ID and lines with bad headers, a few with a "cmd:" prefix and
// a few too long.  BM_ReceiveVsSplit reports both rates from the same run
// and their ratio (the goal is at least 0.2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/station.h"
#include "core/text.h"
#include "link/receive.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/tnc_station.h"

namespace {

struct Lcg {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

std::string Call(int i) {
    static const char* const prefixes[] = {"N3", "W1", "K2", "KB3", "WA4", "N0", "AA7", "KD9"};
    std::string c = prefixes[i % 8];
    c += char('A' + i / 8 % 26);
    c += char('A' + i / 3 % 26);
    c += char('A' + i % 26);
    if (i % 5 == 0) c += "-" + std::to_string(i % 15 + 1);
    return c;
}

std::string Position(Lcg& r, int station) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d%02d.%02dN/%03d%02d.%02dW", 38 + station % 3, r.Below(60), r.Below(100),
                  76 + station % 4, r.Below(60), r.Below(100));
    return buf;
}

// Chunks of whole lines, each well within the port's receive buffer.
std::vector<std::string> MakeCorpus(int lines, int& count) {
    Lcg r;
    std::vector<std::string> chunks(1);
    count = 0;
    for (int n = 0; n < lines; n++) {
        int st = r.Below(120);
        std::string src = Call(st), line;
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
    Corpus() {
        chunks = MakeCorpus(12000, lines);
        for (auto& c : chunks) bytes += c.size();
    }
};

const Corpus& TheCorpus() {
    static Corpus c;
    return c;
}

std::string& StationDirectory() {
    // The station's files (track history, beacon log) go to memory where it
    // can, so that the disk's sync time does not swamp the figures.
    static std::string dir =
        ((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
         ("kvor-bench-receive-" + std::to_string(::getpid()))).string();
    static struct Cleanup {
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup;
    return dir;
}

void StartStation() {
    std::filesystem::create_directories(StationDirectory());
    StartTncStation(StationDirectory());
    S.CurrentScreen = Screens::Map;
}

// The logs a round wrote.  The test clock stands still, so every log of
// every round is of the same minute and takes a name of its own; left
// there, they would make each round look through more files than a station
// holds for one minute.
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

void BM_ReceivePackets(benchmark::State& state) {
    const Corpus& c = TheCorpus();
    StartStation();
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
BENCHMARK(BM_ReceivePackets)->Unit(benchmark::kMillisecond);

void BM_SplitLinesMemchr(benchmark::State& state) {
    const Corpus& c = TheCorpus();
    for (auto _ : state) benchmark::DoNotOptimize(SplitAll(c));
    state.SetItemsProcessed(int64_t(state.iterations()) * c.lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_SplitLinesMemchr)->Unit(benchmark::kMicrosecond);

// Both in the same run, alternating, and their ratio.
void BM_ReceiveVsSplit(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Corpus& c = TheCorpus();
    StartStation();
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
