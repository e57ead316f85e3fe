// The map list is edited by hand: whatever it holds, it is read, a map is
// chosen from it and its borders are drawn, without reading or writing out
// of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/station.h"
#include "fuzz/fuzz_dir.h"
#include "map/mapfiles.h"
#include "map/postext.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"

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
    FsCloseAll();
    return 0;
}
