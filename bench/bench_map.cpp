// The map's redraw: one full ShowMap (choose the map, redraw its lines and
// labels, the scale bar and the status items, the cursor and all 60
// stations) on a detailed map, next to merely clearing the framebuffer in
// the same run.  The goal is a full redraw under 2 ms.
//
// The map is a generated one (60,000 points of coastline-like polylines and
// 100 place labels about 39 N, 76 W) unless KVOR_BENCH_MAP names a map file;
// KVOR_BENCH_VIEW="lat,lon,range" then sets the view (by default the map's
// reference point at range 64).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "map/mapfiles.h"
#include "map/postext.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "platform/testplatform.h"

namespace {

namespace fs = std::filesystem;

// Random walks that wander like a coast: short steps whose direction
// drifts, in the colours of water, borders, rivers and roads.
std::string GeneratedMap(float refLat, float refLon, float scale) {
    std::ostringstream t;
    t << refLat << ", reference latitude\r\n" << refLon << ", reference longitude\r\n" << scale
      << ", units per degree\r\n0\r\n0\r\n0\r\n0\r\nGenerated coast\r\n";
    uint32_t seed = 2026;
    auto rnd = [&] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1 << 24); };
    const int colours[] = {11, 11, 11, 11, 6, 1, 12, 4};
    int points = 0;
    for (int line = 0; points < 60000; line++) {
        t << "0,0," << colours[line % 8] << "\r\n";
        float lat = refLat + (rnd() - 0.5f) * 8, lon = refLon + (rnd() - 0.5f) * 10;
        float heading = rnd() * 6.283f;
        for (int i = 0; i < 200 && points < 60000; i++, points++) {
            heading += (rnd() - 0.5f) * 1.2f;
            lat += std::sin(heading) * 0.02f;
            lon += std::cos(heading) * 0.025f;
            long x = Nearest((refLon - lon) * scale), y = Nearest((refLat - lat) * scale);
            if (x == 0) x = 1;
            t << x << "," << y << "\r\n";
        }
    }
    t << "0,-1,0\r\n";
    for (int k = 0; k < 100; k++)
        t << "Place " << k << ", " << refLat + (rnd() - 0.5f) * 3 << ", " << refLon + (rnd() - 0.5f) * 4 << ", "
          << (k % 3 == 0 ? 512 : 128) << "\r\n";
    return t.str();
}

// n stations of every kind, some moving, about the centre.
void FillStations(float lat, float lon, int n = 60) {
    uint32_t seed = 7;
    auto rnd = [&] { seed = seed * 1664525u + 1013904223u; return float(seed >> 8) / float(1 << 24); };
    const std::string symbols = std::string(SymbolTable) + "*`";
    const char kinds[] = {'!', '@', 'z', '*', '+'};
    for (int i = 0; i <= n; i++) {
        std::string a, b;
        FormatPosition(lat + (rnd() - 0.5f) * 2, lon + (rnd() - 0.5f) * 3, a, b);
        bool moving = i % 3 == 0;
        std::string cs = moving ? Right("00" + std::to_string(int(rnd() * 359) + 1), 3) + "/0" +
                                      Right("0" + std::to_string(int(rnd() * 60) + 1), 2)
                                : "000/000";
        std::string call = "N" + std::to_string(i) + "ABC-" + std::to_string(i % 16);
        S.PositList[i] = Left(Pad(call, 9), 9) + " " + S.TimeGroup + " " + kinds[i % 5] + S.TimeGroup + "/" + a + "/" +
                                 b + symbols[size_t(i) % symbols.size()] + cs + " station " + std::to_string(i);
    }
    S.PositCount = n;
}

struct Setup {
    std::string dir;
    bool ok = false;
    Setup() {
        dir = (fs::temp_directory_path() / ("kvor-bench-map-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        TestPlatform::Start(dir);
        S = Station{};
        RefreshTimeGroups();
        float lat = 39, lon = 76, range = 64;
        std::string name = "detail.map";
        if (const char* path = std::getenv("KVOR_BENCH_MAP")) {
            name = fs::path(path).filename().string();
            fs::copy_file(path, dir + "/" + name, fs::copy_options::overwrite_existing);
            std::ifstream f(path);
            std::string l1, l2;
            std::getline(f, l1);
            std::getline(f, l2);
            lat = float(Val(l1));
            lon = float(Val(l2));
        } else {
            std::ofstream(dir + "/" + name, std::ios::binary) << GeneratedMap(lat, lon, 600);
        }
        if (const char* view = std::getenv("KVOR_BENCH_VIEW")) {
            std::string v = view;
            size_t c1 = v.find(','), c2 = v.find(',', c1 + 1);
            lat = float(Val(v.substr(0, c1)));
            lon = float(Val(v.substr(c1 + 1, c2 - c1 - 1)));
            range = float(Val(v.substr(c2 + 1)));
        }
        std::ofstream(dir + "/MAPLIST.map", std::ios::binary)
            << lat << "\r\n" << lon << "\r\n" << range << "\r\n0\r\n" << name << ", " << lat << ", " << lon << ", 100000\r\n";
        ReadMapList();
        S.CentreLat = lat;
        S.CentreLon = lon;
        S.Range = range;
        FillStations(lat, lon);
        ShowMap();   // loads the map into its slot
        ok = S.MapSlot[S.CurrentSlot].SlotName == name;
    }
    ~Setup() { fs::remove_all(dir); }
};

Setup& World() {
    static Setup s;
    return s;
}

void BM_ClearFramebuffer(benchmark::State& state) {
    World();
    for (auto _ : state) {
        Cls();
        benchmark::DoNotOptimize(Scr.Pix[0][0]);
    }
}
BENCHMARK(BM_ClearFramebuffer)->Unit(benchmark::kMicrosecond);

void BM_FullShowMap(benchmark::State& state) {
    Setup& w = World();
    if (!w.ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    const MapSlotData& m = S.MapSlot[S.CurrentSlot];
    for (auto _ : state) {
        ShowMap();
        FlushText();   // the text it printed drawn too, as the next present does
        benchmark::DoNotOptimize(Scr.Pix[200][320]);
    }
    state.counters["points"] = double(m.PointCount);
    state.counters["labels"] = double(m.LabelCount);
    state.counters["stations"] = double(S.PositCount + 1);
}
BENCHMARK(BM_FullShowMap)->Unit(benchmark::kMicrosecond);

// The same map with 10,000 stations on it (--tables 10000).
void BM_FullShowMapTenThousand(benchmark::State& state) {
    Setup& w = World();
    if (!w.ok) {
        state.SkipWithError("the map did not load");
        return;
    }
    SizeTables(10000);
    FillStations(S.CentreLat, S.CentreLon, 10000);
    for (auto _ : state) {
        ShowMap();
        FlushText();
        benchmark::DoNotOptimize(Scr.Pix[200][320]);
    }
    state.counters["stations"] = double(S.PositCount + 1);
    FillStations(S.CentreLat, S.CentreLon);
    SizeTables(0);
}
BENCHMARK(BM_FullShowMapTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
