// The map list is edited by hand: whatever it holds, it is read, a map is
// chosen from it and its borders are drawn, without reading or writing out
// of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/core.h"
#include "fuzz/fuzz_dir.h"

namespace {

const std::string& Dir() { return FuzzStationDir("maplist"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestPlatform::Start(Dir());
    S = Station{};
    std::ofstream(Dir() + "/MAPLIST.map", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    ReadMapList();
    ShowMap();
    ShowMapBorders();
    ShowGridSquares();
    FileCloseAll();
    return 0;
}
