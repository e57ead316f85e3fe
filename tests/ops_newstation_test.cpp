// A new user's station directory: the shipped maps and nothing else, or
// made for a position: the maps around it, the map list centred there and
// the own station there.
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/version.h"
#include "files/newstation.h"
#include "tests/ops_helpers.h"
#include "tools/mapgen/mapbuild.h"

namespace mapgen_check = mapgen;

namespace fs = std::filesystem;

// Checks the making of a station directory at three levels: calling the functions directly,
// running the built kvor through the shell, and starting the station in this process on a
// directory just written. The class lays out a small set of maps and names a station path that it
// does not create, so a test can tell a directory that was made from one that was refused. The
// position tests follow one place through the steps: text with east positive is parsed to west
// positive, written into the head of the map list and an own record, then read back at start-up.
// Those starts share the global S, which has to be reset before a restart proves anything about
// the files.
class NewStation : public OpsTest {
protected:
    // Both are full paths under dir, for the calls and commands under test. ReadFile and WriteFile
    // take names relative to dir instead, so home/op/kvor/AREA.MAP and station + "/AREA.MAP" are
    // the same file.
    std::string maps, station;
    void SetUp() override {
        OpsTest::SetUp();
        maps = dir + "/maps";
        station = dir + "/home/op/kvor";
        fs::create_directories(maps + "/sources");
        WriteFile("maps/MAPLIST.map", " 40 \r\n 75 \r\n 64 \r\nAREA.MAP, 40, 75, 600\r\n");
        WriteFile("maps/AREA.MAP", "area\r\n");
        WriteFile("maps/CITY.MAP", "city\r\n");
        // This dot file and the text under sources/ are there to be left behind. The tests compare
        // the complete list of names in the station, so copying either one would fail them.
        WriteFile("maps/.hidden", "not a map\r\n");
        WriteFile("maps/sources/area.txt", "not shipped\r\n");
    }
    // Directory iteration has no fixed order, hence the sort before comparing. Dot files and
    // subdirectories are listed too, so an equal list means that nothing extra was made.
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
    // The other maps stay, so it is the missing list alone that must stop the copy. The message
    // has to name both the file and the variable that chooses the directory, and no empty station
    // directory may be left, as a later try would find it there.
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
    // The assignment in front sets the variable for this one command. Each run truncates out.txt,
    // so after the second run the file holds only the refusal and not the first run's success.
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
    // With bin/ but no share/ next to it, the place beside the program has no map list, and the
    // search must go on to the data directory.
    fs::create_directories(dir + "/bare/bin");   // installed without its maps
    MapsPlaces base;
    base.besideProgram = "../share/kvor/maps";
    base.buildDir = build;
    base.sourceMaps = "/src/kvor/maps";
    base.dataDir = "/usr/local/share/kvor/maps";
    // The expected path beside the program is the tidy one, inst/share/kvor/maps, not
    // inst/bin/../share/kvor/maps. The test creates neither /my/maps nor /src/kvor/maps, yet both
    // are expected back: those two places are chosen by the variable and by the program's
    // directory, not by finding a list in them.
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
        // A fresh copy for each case keeps the environment value of the first one from winning in
        // those after it.
        MapsPlaces p = base;
        p.fromEnvironment = c.env;
        p.program = c.program;
        EXPECT_EQ(ShippedMapsDir(p), c.found);
    }
}

TEST_F(NewStation, TheProgramInItsBuildTreeCopiesTheSourcesMaps) {
    // The variable is taken out of the environment because one set by whoever runs the tests would
    // come before the build tree's own maps.
    std::string cmd = "env -u KVOR_MAPS_DIR '" KVOR_BINARY_DIR "/kvor' --new-station '" + station + "' > '" + dir +
                      "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile("out.txt");
    EXPECT_TRUE(fs::exists(station + "/MAPLIST.map"));
    // The copy is compared byte for byte with the source, so the line ends have to survive as
    // well.
    std::ifstream a(station + "/MAPLIST.map", std::ios::binary), b(KVOR_SOURCE_DIR "/maps/MAPLIST.map", std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    EXPECT_EQ(sa.str(), sb.str());
}

TEST_F(NewStation, TheProgramTellsItsVersion) {
    std::string cmd = "'" KVOR_BINARY_DIR "/kvor' --version > '" + dir + "/out.txt' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The whole output is compared, with the error stream joined in, so a warning printed beside
    // the version would fail this too.
    EXPECT_EQ(ReadFile("out.txt"), "kvor " KVOR_VERSION "\n");
}

// ---- A new station made for a position -----------------------------------

TEST(NewStationAt, APositionIsReadNorthAndEastPositive) {
    // The text has east positive, while lonWest is what the station keeps, west positive:
    // "51.5,-0.12" must come back as 51.5 and 0.12.
    struct Case { const char* text; bool ok; double lat, lonWest; };
    const Case cases[] = {
        {"51.5,-0.12", true, 51.5, 0.12},          // London: west of Greenwich
        {"-33.87,151.21", true, -33.87, -151.21},  // Sydney: south, east
        {" 39.0 , -76.5 ", true, 39, 76.5},
        {"0,0", true, 0, 0},
        {"90,180", true, 90, -180},
        {"-90,-180", true, -90, 180},
        {"90.01,0", false, 0, 0},
        {"0,180.5", false, 0, 0},
        {"51.5", false, 0, 0},
        {"51.5,", false, 0, 0},
        {",0", false, 0, 0},
        {"a,b", false, 0, 0},
        {"51.5,-0.12x", false, 0, 0},
        {"51.5N,0.12W", false, 0, 0},
        {"nan,0", false, 0, 0},
        {"", false, 0, 0},
        {",", false, 0, 0},
        {"0x10,0x20", false, 0, 0},   // decimal degrees only
        {"51.5,0x1p-3", false, 0, 0},
        {"1e1,2", false, 0, 0},
        {"inf,0", false, 0, 0},
        {"51.5.1,0", false, 0, 0},
        {"-,0", false, 0, 0},
        {"+51.5,-.5", true, 51.5, 0.5},
    };
    for (const Case& c : cases) {
        // 99 is no result expected below, so a parser that reports success without setting its
        // outputs fails, even for "0,0".
        double lat = 99, lon = 99;
        std::string err = ParseStationPosition(c.text, lat, lon);
        EXPECT_EQ(err.empty(), c.ok) << c.text << ": " << err;
        if (!c.ok) {
            EXPECT_NE(err.find("--at"), std::string::npos) << c.text;
            continue;
        }
        EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
        // For "0,0" the change of sign may give a negative zero; this comparison takes it as equal
        // to zero.
        EXPECT_DOUBLE_EQ(lon, c.lonWest) << c.text;
    }
}

TEST(NewStationAt, TheTimeOffsetIsTheMachinesOwnWithItsSummerTime) {
    const char* old = std::getenv("TZ");
    // The value is copied before setenv changes the environment, since the pointer from getenv may
    // not outlive that. Afterwards old only tells whether TZ was set at all.
    std::string saved = old ? old : "";
    // A TZ text counts hours west as positive, the reverse of the result: EST5 is -5 hours, and
    // with EDT in July -4; IST-5:30 is 5.5.
    struct Case { const char* tz; int month; double hours; };
    const Case cases[] = {
        {"UTC0", 12, 0},
        {"EST5EDT,M3.2.0,M11.1.0", 12, -5},
        {"EST5EDT,M3.2.0,M11.1.0", 7, -4},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 7, 2},
        {"IST-5:30", 12, 5.5},                       // India: the half hour kept
        {"NPT-5:45", 12, 5.75},                      // Nepal
        {"NST3:30NDT,M3.2.0,M11.1.0", 12, -3.5},     // Newfoundland
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", 12, 11},    // Sydney's summer
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library take up the new TZ now; the conversions that follow need not read it
        // again by themselves.
        tzset();
        std::tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = 15;
        t.tm_hour = 12;
        // timegm reads the fields as UTC whatever TZ says, so a case gets the same instant in any
        // zone. Noon on the 15th is also well away from the changeover days in the rules above.
        std::time_t when = timegm(&t);
        EXPECT_DOUBLE_EQ(UtcOffsetHours(when), c.hours) << c.tz << " month " << c.month;
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    // TZ belongs to the whole process, so the old zone must be in force again before other tests
    // run.
    tzset();
}

TEST(NewStationAt, TheMapListIsCentredThereAndKeepsTheShippedMaps) {
    // The first four lines are the head that gets replaced, comments included; the map records
    // after them are kept in order, and the blank line at the end is dropped.
    std::string shipped = "39.0, start-up latitude\r\n76.5, lon\r\n64, range\r\n-5, offset\r\n"
                          "WORLD.map,0,0,20000\r\nCHESAPK.map,39,76.5,150\r\n\r\n";
    EXPECT_EQ(NewStationMapList(shipped, -33.87, -151.21, 32, 11),
              "-33.87, start-up latitude, degrees north\r\n"
              "-151.21, start-up longitude, degrees west positive\r\n"
              " 32, start-up range in miles\r\n"
              " 11, time offset in hours, added to Z time stamps (this machine's offset from UTC)\r\n"
              "WORLD.map,0,0,20000\r\n"
              "CHESAPK.map,39,76.5,150\r\n");
    // A list with line feeds alone, and a half-hour offset.
    EXPECT_EQ(NewStationMapList("1\n2\n3\n4\nA.map,1,2,3\n", 28.6, -77.2, 32, 5.5).substr(0, 8), " 28.6, s");
    // The fraction must reach the file: rounded to 5 or 6, the time stamps of a half-hour zone
    // would be 30 minutes out.
    EXPECT_NE(NewStationMapList("1\n2\n3\n4\nA.map,1,2,3\n", 28.6, -77.2, 32, 5.5).find(" 5.5, time offset"),
              std::string::npos);
    // The own record: a fixed site with the house symbol, the position in
    // the station's own text (longitude west, minutes of the single
    // precision value cut, not rounded: 151.209 E is 151 12.5399').
    EXPECT_EQ(OwnRecordAt(51.507, 0.128, "221200"), "NOCALL    221200 @221200/5130.42N/00007.68W-");
    // The signs become letters, S for -33.868 and E for -151.209, and .868 of a degree is 52.08
    // minutes. Latitude has two digits for the degrees, longitude three, so 0.128 above is written
    // 00007.68W.
    EXPECT_EQ(OwnRecordAt(-33.868, -151.209, "010203"), "NOCALL    010203 @010203/3352.08S/15112.53E-");
    // Every minute digit is written, zeros too: a blank would make the
    // position an ambiguous one, and the own position no position.
    EXPECT_EQ(OwnRecordAt(48.14, -11.58, "221200"), "NOCALL    221200 @221200/4808.39N/01134.80E-");
    EXPECT_EQ(OwnRecordAt(40.5, 3.7, "221200"), "NOCALL    221200 @221200/4030.00N/00342.00W-");
}

class NewStationStart : public OpsTest {};

TEST_F(NewStationStart, TheFirstStartAsksTheQuestionsAndKeepsThePosition) {
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 22;
    t.tm_hour = 12;
    // The start view goes to the first four lines of MAPLIST.map and the own record to a
    // configuration of one line. Numbers there have a blank where a minus would stand and no zero
    // before the point, so 0.128 becomes " .128".
    ASSERT_EQ(WriteStationPosition(dir, "CFIG212.KVO", 51.507, 0.128, 32, 1, timegm(&t)), "");
    EXPECT_EQ(ReadFile("MAPLIST.map"), " 51.507, start-up latitude, degrees north\r\n"
                                       " .128, start-up longitude, degrees west positive\r\n"
                                       " 32, start-up range in miles\r\n"
                                       " 1, time offset in hours, added to Z time stamps (this machine's offset from UTC)\r\n");
    EXPECT_EQ(ReadFile("CFIG212.KVO").substr(0, 10), "NOCALL    ");
    // The call takes 10 columns, the time 6, then a blank, the @ and 6 more for the time: 24 in
    // all, so the position starts at offset 24. The time fields are left out of both comparisons.
    EXPECT_EQ(ReadFile("CFIG212.KVO").substr(24), "/5130.42N/00007.68W-\r\n");
    // The configuration ends after its first line: the questions follow,
    // the call asked replaces NOCALL, and the own station stands where it
    // was made for, so the map does not ask for it.
    TestPlatform::Type("g4abc\nn\nn\n\n");
    StartUp();
    // No key left over means that the start took all the typed answers, so no question expected
    // here was skipped.
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(S.OwnCall, "G4ABC");
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_EQ(S.PositList[0].Trimmed(), "G4ABC     " + S.TimeGroupSp + "@" + S.TimeGroup + "/5130.42N/00007.68W-");
    EXPECT_FLOAT_EQ(S.CentreLat, 51.507f);
    EXPECT_FLOAT_EQ(S.CentreLon, 0.128f);
    EXPECT_EQ(S.Range, 32);
    EXPECT_EQ(S.TimeOffset, 1);
    // Row 23 is where a start without a position announces the default, as the last test of this
    // class expects, so its absence shows that the position was accepted.
    EXPECT_EQ(Row(23).find("MAP is defaulted"), std::string::npos) << Row(23);
    EXPECT_EQ(RowAt(3, 51, 29).find("Move cursor"), std::string::npos);
    // Saved, it is a whole configuration that keeps the position.
    SaveConfig();
    // Clearing the station makes the second start depend on the saved files alone. Nothing is
    // typed for it, as a whole configuration asks no questions.
    S = Station{};
    StartUp();
    EXPECT_EQ(S.OwnCall, "G4ABC");
    EXPECT_FALSE(S.OwnPosDefault);
    // Field counts columns from 1, so column 25 is the slash at offset 24, and 20 columns reach to
    // the symbol after the longitude.
    EXPECT_EQ(S.PositList[0].Field(25, 20), "/5130.42N/00007.68W-");
}

// Munich with --at: the own station stands there from the first start,
// the saved configuration holds it, and the first start makes the
// station one for today's net.
TEST_F(NewStationStart, APositionWithZeroMinuteDigitsPlacesTheStation) {
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    // .14 of a degree is 8.4 minutes, but the single precision value lies just below and is cut to
    // 08.39. Its leading zero is the digit that must be written and read back as a zero, not a
    // blank.
    ASSERT_EQ(WriteStationPosition(dir, "CFIG212.KVO", 48.14, -11.58, 32, 1, 0), "");
    TestPlatform::Type("dl1abc\nn\nn\n\n");
    StartUp();
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_EQ(S.PositList[0].Field(25, 20), "/4808.39N/01134.80E-");
    EXPECT_TRUE(S.TodaysForms);
    SaveConfig();
    S = Station{};
    StartUp();
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_EQ(S.PositList[0].Field(25, 20), "/4808.39N/01134.80E-");
    EXPECT_TRUE(S.TodaysForms);
}

TEST_F(NewStationStart, WithoutAPositionTheMapStillAsksForIt) {
    struct Case { const char* name; const char* config; };
    const Case cases[] = {
        {"no configuration", nullptr},
        {"the default position", "NOCALL    221200 @221200/0000.00N/00000.00W/Default Posit\r\n"},
        {"a damaged position", "NOCALL    221200 @221200/51X0.42N/00007.68W-\r\n"},
        {"no hemisphere", "NOCALL    221200 @221200/5130.42 /00007.68W-\r\n"},
    };
    for (const Case& c : cases) {
        // State and screen are both cleared, or the message and default record of the case before
        // could satisfy the checks of this one.
        S = Station{};
        Cls();
        WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
        std::filesystem::remove(dir + "/CFIG212.KVO");
        if (c.config) WriteFile("CFIG212.KVO", c.config);
        TestPlatform::Type("k1abc\nn\nn\n\n");
        StartUp();
        EXPECT_TRUE(S.OwnPosDefault) << c.name;
        // A position with one bad character is replaced as a whole by the default record; no half
        // of it is kept.
        EXPECT_EQ(S.PositList[0].Field(25, 33), "/0000.00N/00000.00W/Default Posit") << c.name;
        EXPECT_EQ(Row(23), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **") << c.name;
    }
}

namespace {

// Runs kvor with the shipped maps of the sources; its output in out.
int RunKvor(const std::string& args, const std::string& out, const std::string& env = "") {
    // args and env go to the shell as they are, so callers do their own quoting, and '' arrives as
    // a real empty argument. env has to be an assignment such as NAME=value, as it stands before
    // the command.
    std::string cmd = env + " KVOR_MAPS_DIR='" KVOR_SOURCE_DIR "/maps' '" KVOR_BINARY_DIR "/kvor' " + args + " > '" +
                      out + "' 2>&1";
    int status = std::system(cmd.c_str());
    // system returns a wait status, not the exit code. Decoding it lets the tests tell 2, a
    // refused command line, from 1, a station made without its own maps; -1 means there was no
    // normal exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveMapData() {
    mapgen_check::Dataset d(mapgen_check::Dataset::DefaultRoot());
    d.UseGshhg(mapgen_check::GshhgData::DefaultDir());
    return d.Present() && d.Gshhg();
}

}  // namespace

TEST_F(NewStation, TheProgramMakesTheMapsAroundThePositionWithKvorMapgen) {
    // Making the maps needs both data sets, so without them the test is skipped rather than
    // failed.
    if (!HaveMapData()) GTEST_SKIP() << "r-cran-maps, r-cran-mapdata or gmt-gshhg-high is not installed";
    std::string out = dir + "/out.txt";
    // Sydney, given as the user knows it: south and east are negative and
    // positive.
    ASSERT_EQ(RunKvor("--new-station '" + station + "' --at -33.868,151.209", out), 0) << ReadFile("out.txt");
    EXPECT_NE(ReadFile("out.txt").find("kvor --dir " + station), std::string::npos);
    std::string list = ReadFile("home/op/kvor/MAPLIST.map");
    EXPECT_EQ(list.substr(0, 50), "-33.868, start-up latitude, degrees north\r\n-151.20");
    for (const char* m : {"WORLD.map,", "HOME1024.map,-33.868,-151.209,1500", "HOME256.map,", "HOME64.map,",
                          "HOME16.map,", "HOME4.map,-33.868,-151.209,8"})
        EXPECT_NE(list.find(m), std::string::npos) << m;
    for (const char* f : {"HOME1024.map", "HOME256.map", "HOME64.map", "HOME16.map", "HOME4.map", "WORLD.map"})
        EXPECT_TRUE(fs::exists(station + "/" + f)) << f;
    EXPECT_EQ(ReadFile("home/op/kvor/CFIG212.KVO").substr(24), "/3352.08S/15112.53E-\r\n");
    // kvor-mapgen check: a map of the set, with its lines, at every range
    // from 1024 down to 2 at the start-up view.
    std::string check = dir + "/check.txt";
    int status = std::system(("'" KVOR_BINARY_DIR "/kvor-mapgen' check '" + station + "/MAPLIST.map' > '" + check + "'").c_str());
    EXPECT_EQ(status, 0);
    std::string text = ReadFile("check.txt");
    // Keeps only the part for the start-up view, so a row from a later section cannot stand in for
    // a missing one. In the rows below a HOME map serves its own range and the half of it: HOME256
    // at 256 and 128.
    std::string view = text.substr(0, text.find("WORLD.map at"));
    for (const char* row : {"1024  HOME1024.map     lines", "512  HOME1024.map     lines", "256  HOME256.map      lines",
                            "128  HOME256.map      lines", "64  HOME64.map       lines", "32  HOME64.map       lines",
                            "16  HOME16.map       lines", "8  HOME16.map       lines", "4  HOME4.map        lines",
                            "2  HOME4.map        lines"})
        EXPECT_NE(view.find(row), std::string::npos) << row << "\n" << view;
}

TEST_F(NewStation, APositionThatCannotBeReadMakesNothing) {
    std::string out = dir + "/out.txt";
    EXPECT_EQ(RunKvor("--new-station '" + station + "' --at 91,0", out), 2);
    EXPECT_NE(ReadFile("out.txt").find("latitude"), std::string::npos) << ReadFile("out.txt");
    EXPECT_FALSE(fs::exists(station));
    EXPECT_EQ(RunKvor("--new-station '" + station + "' --at 51.5W,0.1", out), 2);
    EXPECT_FALSE(fs::exists(station));
    // The position is a good one here; what is refused is --at without a station to make.
    EXPECT_EQ(RunKvor("--at 51.5,0.1", out), 2);
    EXPECT_NE(ReadFile("out.txt").find("--new-station"), std::string::npos);
    // An empty --at and a hexadecimal one are refused, not ignored.
    for (const char* at : {"''", "0x10,0x20"}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(RunKvor("--new-station '" + station + "' --at " + at, out), 2);
        EXPECT_NE(ReadFile("out.txt").find("--at takes LAT,LON in decimal degrees"), std::string::npos)
            << ReadFile("out.txt");
        EXPECT_FALSE(fs::exists(station));
        EXPECT_EQ(RunKvor(std::string("--at ") + at, out), 2);
        EXPECT_NE(ReadFile("out.txt").find("--new-station"), std::string::npos);
    }
}

TEST_F(NewStation, WithoutTheMapDataTheDirectoryIsStillCentredThere) {
    std::string out = dir + "/out.txt";
    // Pointing the variable at a path that does not exist gives the case of missing data even on a
    // machine that has it installed.
    EXPECT_EQ(RunKvor("--new-station '" + station + "' --at 51.507,-0.128", out, "KVOR_MAPDATA=/nonexistent"), 1);
    std::string said = ReadFile("out.txt");
    EXPECT_NE(said.find("r-cran-maps"), std::string::npos) << said;
    // The command offered to the user is in the station's own sense, west positive: -0.128 as
    // typed is shown as 0.128000.
    EXPECT_NE(said.find("kvor-mapgen around 51.507000 0.128000"), std::string::npos) << said;
    // The shipped maps, the centred list and the own record are there; the
    // station can start in it.
    EXPECT_EQ(ReadFile("home/op/kvor/MAPLIST.map").substr(0, 7), " 51.507");
    // The list must not name HOME maps that were never made.
    EXPECT_EQ(ReadFile("home/op/kvor/MAPLIST.map").find("HOME"), std::string::npos);
    EXPECT_TRUE(fs::exists(station + "/WORLD.map"));
    EXPECT_TRUE(fs::exists(station + "/CFIG212.KVO"));
}
