// A new user's station directory: the shipped maps and nothing else.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/version.h"
#include "files/newstation.h"
#include "tests/ops_helpers.h"

namespace fs = std::filesystem;

class NewStation : public OpsTest {
protected:
    std::string maps, station;
    void SetUp() override {
        OpsTest::SetUp();
        maps = dir + "/maps";
        station = dir + "/home/op/kvor";
        fs::create_directories(maps + "/sources");
        WriteFile("maps/MAPLIST.map", " 40 \r\n 75 \r\n 64 \r\nAREA.MAP, 40, 75, 600\r\n");
        WriteFile("maps/AREA.MAP", "area\r\n");
        WriteFile("maps/CITY.MAP", "city\r\n");
        WriteFile("maps/.hidden", "not a map\r\n");
        WriteFile("maps/sources/area.txt", "not shipped\r\n");
    }
    std::vector<std::string> Names(const std::string& d) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(NewStation, HoldsTheMapsAndNothingElse) {
    EXPECT_EQ(MakeStationDir(station, maps), "");
    EXPECT_EQ(Names(station), (std::vector<std::string>{"AREA.MAP", "CITY.MAP", "MAPLIST.map"}));
    EXPECT_EQ(ReadFile("home/op/kvor/AREA.MAP"), "area\r\n");
    // A second time the directory is there and not empty: nothing is
    // overwritten.
    WriteFile("home/op/kvor/BACKUP.BK", "mine");
    std::string err = MakeStationDir(station, maps);
    EXPECT_NE(err.find("not empty"), std::string::npos) << err;
    EXPECT_EQ(ReadFile("home/op/kvor/BACKUP.BK"), "mine");
}

TEST_F(NewStation, WithoutAMapListNothingIsMade) {
    fs::remove(maps + "/MAPLIST.map");
    std::string err = MakeStationDir(station, maps);
    EXPECT_NE(err.find("MAPLIST.map"), std::string::npos) << err;
    EXPECT_NE(err.find("KVOR_MAPS_DIR"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(station));
    err = MakeStationDir(station, dir + "/nowhere");
    EXPECT_NE(err.find("KVOR_MAPS_DIR"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(station));
}

TEST_F(NewStation, TheProgramMakesOneFromTheMapsItIsGiven) {
    std::string cmd = "KVOR_MAPS_DIR='" + maps + "' '" KVOR_BINARY_DIR "/kvor' --new-station '" + station + "' > '" + dir + "/out.txt' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFile("out.txt");
    EXPECT_EQ(Names(station), (std::vector<std::string>{"AREA.MAP", "CITY.MAP", "MAPLIST.map"}));
    EXPECT_NE(ReadFile("out.txt").find("kvor --dir " + station), std::string::npos);
    // Asked again, it refuses and says why.
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(ReadFile("out.txt").find("not empty"), std::string::npos);
}

TEST_F(NewStation, TheShippedMapsAreFoundWhereTheProgramIs) {
    // An installed tree (bin/ and share/kvor/maps with a map list), a build
    // tree, and the configured data directory.
    const std::string inst = dir + "/opt/kvor", build = dir + "/build";
    fs::create_directories(inst + "/bin");
    fs::create_directories(inst + "/share/kvor/maps");
    fs::create_directories(build);
    WriteFile("opt/kvor/share/kvor/maps/MAPLIST.map", "list\r\n");
    fs::create_directories(dir + "/bare/bin");   // installed without its maps
    MapsPlaces base;
    base.besideProgram = "../share/kvor/maps";
    base.buildDir = build;
    base.sourceMaps = "/src/kvor/maps";
    base.dataDir = "/usr/local/share/kvor/maps";
    struct { const char* what; std::string env, program, found; } cases[] = {
        {"the environment first", "/my/maps", inst + "/bin/kvor", "/my/maps"},
        {"beside the installed program", "", inst + "/bin/kvor", inst + "/share/kvor/maps"},
        {"the build tree's sources", "", build + "/kvor", "/src/kvor/maps"},
        {"installed without maps", "", dir + "/bare/bin/kvor", "/usr/local/share/kvor/maps"},
        {"a program elsewhere", "", dir + "/kvor", "/usr/local/share/kvor/maps"},
        {"no program path", "", "", "/usr/local/share/kvor/maps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapsPlaces p = base;
        p.fromEnvironment = c.env;
        p.program = c.program;
        EXPECT_EQ(ShippedMapsDir(p), c.found);
    }
}

TEST_F(NewStation, TheProgramInItsBuildTreeCopiesTheSourcesMaps) {
    std::string cmd = "env -u KVOR_MAPS_DIR '" KVOR_BINARY_DIR "/kvor' --new-station '" + station + "' > '" + dir +
                      "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile("out.txt");
    EXPECT_TRUE(fs::exists(station + "/MAPLIST.map"));
    std::ifstream a(station + "/MAPLIST.map", std::ios::binary), b(KVOR_SOURCE_DIR "/maps/MAPLIST.map", std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(NewStation, TheProgramTellsItsVersion) {
    std::string cmd = "'" KVOR_BINARY_DIR "/kvor' --version > '" + dir + "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadFile("out.txt"), "kvor " KVOR_VERSION "\n");
}
