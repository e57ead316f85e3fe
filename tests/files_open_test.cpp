// What the station reads and writes must be its own: regular files inside
// the station directory.  A FIFO, a device or a link out of the directory
// in place of a file is refused at once (an open that blocked would hold
// the station for good), nothing is written through a link planted at a
// temporary name, and what a kill left behind goes at the next start.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/station.h"
#include "core/text.h"
#include "files/backup.h"
#include "map/mapfiles.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/link_fixture.h"
#include "tests/map_helpers.h"
#include "top/top.h"

namespace {

// An open that blocks ends the test here instead of holding it for good.
struct Deadline {
    Deadline() { alarm(30); }
    ~Deadline() { alarm(0); }
};

}  // namespace

class Opens : public MapTest {
protected:
    std::string outside;

    void SetUp() override {
        MapTest::SetUp();
        outside = dir + "-outside";
        std::filesystem::create_directories(outside);
    }
    void TearDown() override {
        MapTest::TearDown();
        std::filesystem::remove_all(outside);
    }
    void Fifo(const std::string& name) { ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0644), 0) << name; }
    void LinkTo(const std::string& name, const std::string& target) {
        std::filesystem::create_symlink(target, dir + "/" + name);
    }
    static std::string Backup(const std::string& call) {
        return " 1            0             0             0 \r\n 40  75  64 \r\n" + Pad(call, 10) + "221200 hello\r\n";
    }
};

TEST_F(Opens, AFifoInPlaceOfAFileIsNotARegularFile) {
    Deadline d;
    // A backup, the configuration, a map file: each is marked as no file
    // and the station goes on as without it.
    Fifo("BACKUP.BK");
    LoadSituationFile("BACKUP.BK");
    EXPECT_EQ(RowAt(1, 59, 18), "BACKUP.BK-NotAFile");
    EXPECT_EQ(S.LastError, ErrFileNotFound);

    Fifo("CFIG212.KVO");
    S.ConfigFile = "\\CFIG212.KVO";
    S.LastError = 0;
    ReadConfig();
    EXPECT_EQ(S.LastError, ErrFileNotFound);
    EXPECT_EQ(RowAt(1, 59, 21), "\\CFIG212.KVO-NotAFile");

    WriteMapList(39, 76, "64", 0, {"m1.map, 39, 76, 100"});
    ReadMapList();
    Fifo("m1.map");
    S.ChosenMap = 1;
    FindOrLoadMap();
    EXPECT_EQ(RowAt(1, 59, 15), "m1.map-NotAFile");
    EXPECT_EQ(S.CurrentSlot, 0);

    // The map list: without one the station ends, saying what is there.
    std::filesystem::remove(dir + "/MAPLIST.map");
    Fifo("MAPLIST.map");
    S.MapListFile = "MAPLIST.map";
    testing::internal::CaptureStderr();
    try {
        ReadMapList();
        ADD_FAILURE() << "a FIFO served as the map list";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(RowAt(1, 59, 20), "MAPLIST.map-NotAFile");
    EXPECT_EQ(Row(10), " MAPLIST.map in the station directory is a FIFO, not a regular file:");
    EXPECT_NE(err.find("kvor: MAPLIST.map in the station directory is a FIFO, not a regular file: " + dir),
              std::string::npos) << err;
    EXPECT_EQ(err.find("missing"), std::string::npos) << err;
}

TEST_F(Opens, ALinkOutOfTheDirectoryIsABadNameAndOneInsideIsFollowed) {
    std::ofstream(outside + "/theirs.bk", std::ios::binary) << Backup("K1OUT");
    LinkTo("OUT.BK", outside + "/theirs.bk");
    LoadSituationFile("OUT.BK");
    EXPECT_EQ(RowAt(1, 59, 14), "OUT.BK-BadName");
    EXPECT_EQ(S.LatestCount, 0);
    // A device is no file either.
    LinkTo("DEV.BK", "/dev/zero");
    LoadSituationFile("DEV.BK");
    EXPECT_EQ(RowAt(1, 59, 15), "DEV.BK-NotAFile");
    // A link that stays inside is the file it names.
    WriteFile("REAL.BK", Backup("K1IN"));
    LinkTo("ALIAS.BK", "REAL.BK");
    LoadSituationFile("ALIAS.BK");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.LatestList[1].Field(1, 4), "K1IN");
}

TEST_F(Opens, NothingIsWrittenThroughALinkAtATemporaryName) {
    std::ofstream(outside + "/victim", std::ios::binary) << "not the station's";
    LinkTo("BACKUP.BK.kvor-tmp", outside + "/victim");
    std::filesystem::create_directories(outside + "/sub");
    LinkTo("SUB", outside + "/sub");
    S.LatestCount = 0;
    TestPlatform::Type("\n");
    EXPECT_TRUE(SaveSituationAs("BACKUP.BK"));
    std::ifstream f(outside + "/victim");
    std::string victim((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(victim, "not the station's");
    EXPECT_TRUE(Exists("BACKUP.BK"));
    // Nor into a folder that leads out.
    TestPlatform::Type("SUB/X.BK\n");
    EXPECT_FALSE(SaveSituationAs("BACKUP.BK"));
    EXPECT_FALSE(std::filesystem::exists(outside + "/sub/X.BK"));
}

class StaleCopies : public LinkTest {};

TEST_F(StaleCopies, WhatAKillLeftBehindGoesAtStart) {
    WriteFile("BACKUP.BK.kvor-tmp", "half a backup");
    WriteFile("TK221100.HST.kvor-tmp", "half a history");
    std::filesystem::create_directory(dir + "/KEEP.kvor-tmp");
    StartStation();
    EXPECT_FALSE(Exists("BACKUP.BK.kvor-tmp"));
    EXPECT_FALSE(Exists("TK221100.HST.kvor-tmp"));
    // A folder is not the station's to remove.
    EXPECT_TRUE(Exists("KEEP.kvor-tmp"));
    EXPECT_TRUE(Exists("CFIG212.KVO"));
}
