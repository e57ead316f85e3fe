// Map files are written by hand and passed around: whatever one holds, it
// is read and drawn without reading or writing out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/station.h"
#include "fuzz/fuzz_dir.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "platform/testplatform.h"

namespace {

const std::string& Dir() { return FuzzStationDir("mapfile"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestPlatform::Start(Dir());
    S = Station{};
    std::ofstream(Dir() + "/MAPLIST.map", std::ios::binary) << "39\r\n76\r\n64\r\n0\r\nf.map, 39, 76, 100000\r\n";
    std::ofstream(Dir() + "/f.map", std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    ReadMapList();
    S.PositList[1] = "N3ABC     221200 @221000/3900.00N/07600.00W>090/010 moving";
    S.PositCount = 1;
    ShowMap();
    S.Range = 0.125f;
    ShowMapNoChoice();
    FsCloseAll();
    return 0;
}
