// The track memory and its history files, the beacon list and its log.
#include <filesystem>

#include "core/station.h"
#include "files/beaconlog.h"
#include "files/track.h"
#include "platform/platform.h"
#include "tests/link_fixture.h"

class TrackLog : public LinkTest {
protected:
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t at = 0;
        for (size_t e = text.find("\r\n"); e != std::string::npos; at = e + 2, e = text.find("\r\n", at))
            out.push_back(text.substr(at, e - at));
        EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
        return out;
    }
    static std::string Lower(std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    static std::string Move(int n) {
        char lat[16];
        std::snprintf(lat, sizeof lat, "48%02d.%02dN", n / 100 % 60, n % 100);
        return "N3ABC     221200 !******/" + std::string(lat) + "/01200.00W-";
    }
};

TEST_F(TrackLog, TheTrackMemoryIsWrittenAndSeededAgainWhenNearlyFull) {
    S.PositCount = 3;
    for (int i = 1; i <= 3; i++) S.PositList[i] = "STN" + std::to_string(i) + "      221200 !******/4800.00N/01200.00W-";
    for (int n = 1; n <= 198; n++) TrackAppend(Rec80(Move(n)));
    EXPECT_EQ(S.TrackCount, 198);
    EXPECT_FALSE(Exists("TK221200.HST"));
    EXPECT_EQ(TonesOf(800), 0);
    // The next move writes the 198 and starts again from the stations'
    // present positions.
    TrackAppend(Rec80(Move(199)));
    auto lines = Lines(ReadFile("TK221200.HST"));
    ASSERT_EQ(lines.size(), 198u);
    EXPECT_EQ(lines[0], Move(1));
    EXPECT_EQ(lines[197], Move(198));
    EXPECT_EQ(S.TrackCount, 4);
    EXPECT_EQ(S.TrackList[1], S.PositList[1]);
    EXPECT_EQ(S.TrackList[3], S.PositList[3]);
    EXPECT_EQ(S.TrackList[4].Trimmed(), Move(199));
    EXPECT_EQ(TonesOf(800), 1);
    EXPECT_NE(ScreenRow(Scr.Row).find(" | TRACK-HISTORY=TK221200.HST"), std::string::npos);
}

TEST_F(TrackLog, TwoBeaconLogsInOneMinuteGoIntoOneFile) {
    // 99 new beacons write the first log, 89 more the second, in the same
    // minute: the second is appended to the first's file.
    for (int n = 1; n <= 188; n++) Hear("K" + std::to_string(1000 + n) + ">BEACON:beacon number " + std::to_string(n));
    auto lines = Lines(ReadFile("BL221200.LOG"));
    ASSERT_EQ(lines.size(), 99u + 99u);
    EXPECT_EQ(lines[0], "K1001     221200 beacon number 1");
    EXPECT_EQ(lines[97], "K1098     221200 beacon number 98");
    EXPECT_EQ(lines[98], "");   // the entry about to take the 99th
    EXPECT_EQ(lines[99], "K1090     221200 beacon number 90");   // the ten kept from the first
    EXPECT_EQ(lines[108], "K1099     221200 beacon number 99");
    EXPECT_EQ(lines[196], "K1187     221200 beacon number 187");
    EXPECT_EQ(lines[197], "");   // the entry about to take the new beacon
    EXPECT_FALSE(Exists("BL221200_2.LOG"));
    EXPECT_EQ(S.AllList[10].Trimmed(), "K1188     221200 beacon number 188");
    EXPECT_EQ(TonesOf(800), 2);
}

// What both logs do with the names of their minute: the saves of a minute
// go into one file, a new minute begins a new one, and a file this run did
// not write as it is now (another program's, an earlier run's, one changed
// since) is never written to: the next free number is taken instead, found
// by making the file, and nothing is ever replaced.
TEST_F(TrackLog, TheFilesOfAMinute) {
    struct Kind { const char* prefix; const char* ext; void (*fill)(int, int); void (*save)(); };
    const Kind kinds[] = {
        {"BL", ".LOG",
         [](int from, int n) {
             for (int i = from; i < from + n; i++) {
                 AllAppend();
                 S.AllList[S.AllCount] = "K" + std::to_string(2000 + i) + "     221200 text";
             }
         },
         BeaconLogSave},
        {"TK", ".HST", [](int from, int n) { for (int i = from; i < from + n; i++) TrackAppend(Rec80(Move(i))); },
         TrackSave},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.prefix);
        const std::string ext = k.ext;
        auto name = [&](const char* minute, const char* number = "") { return k.prefix + std::string(minute) + number + ext; };
        auto save = [&](int from, int n) {
            k.fill(from, n);
            k.save();
        };
        TestPlatform::SetTime(9, 30, 0);
        RefreshTimeGroups();
        // Another program's file of the minute, and one in small letters of
        // the next number: both stay, the log takes the number after them.
        WriteFile(name("220930"), "an older file\r\n");
        WriteFile(Lower(name("220930", "_2")), "another older file\r\n");
        save(1, 3);
        save(4, 2);
        EXPECT_EQ(ReadFile(name("220930")), "an older file\r\n");
        EXPECT_EQ(ReadFile(Lower(name("220930", "_2"))), "another older file\r\n");
        const size_t first = Lines(ReadFile(name("220930", "_3"))).size();
        EXPECT_GE(first, 3u + 2u);
        EXPECT_FALSE(Exists(name("220930", "_4")));
        // A new minute, a new file; the one before stays as it was.
        TestPlatform::SetTime(9, 31, 0);
        RefreshTimeGroups();
        save(6, 2);
        EXPECT_TRUE(Exists(name("220931")));
        EXPECT_EQ(Lines(ReadFile(name("220930", "_3"))).size(), first);
        // The file of the minute changed by someone else: left as it is,
        // and the next save takes a file of its own.
        const std::string changed = ReadFile(name("220931")) + "a line added by hand\r\n";
        WriteFile(name("220931"), changed);
        save(8, 2);
        EXPECT_EQ(ReadFile(name("220931")), changed);
        EXPECT_TRUE(Exists(name("220931", "_2")));
        // Removed by hand: the next save makes it again.
        std::filesystem::remove(dir + "/" + name("220931", "_2"));
        save(10, 2);
        EXPECT_TRUE(Exists(name("220931", "_2")));
        EXPECT_FALSE(Exists(name("220931", "_3")));
    }
}

TEST_F(TrackLog, TheNoticeOfALogWrittenNeverScrollsTheScreen) {
    Locate(1, 1);
    Print("ROW ONE");
    Locate(24, 1);
    Print("ROW TWENTY-FOUR");
    // The 99th beacon's line fills row 25 to its end before the log is
    // written: the notice goes to the right end of row 25 instead.
    for (int n = 1; n <= 99; n++) Hear("K" + std::to_string(1000 + n) + ">BEACON:beacon number " + std::to_string(n) + std::string(60, '.'));
    EXPECT_EQ(Row(1), "ROW ONE");
    EXPECT_EQ(Right(Row(25), 26), " | BEACON-LOG=BL221200.LOG");
    EXPECT_EQ(Left(Row(25), 40), "New:K1099>BEACON:beacon number 99.......");
    // Where the row has room the notice follows the text, as before.
    Locate(24, 1);
    Print(Spaces(80));
    Locate(24, 1);
    Print("SAVING BACKUP=BK221200.BK");
    S.AllCount = 3;
    S.LogForce = true;
    BeaconLogSave();
    EXPECT_EQ(Row(24), "SAVING BACKUP=BK221200.BK | BEACON-LOG=BL221200.LOG");
    EXPECT_EQ(Row(1), "ROW ONE");
}

TEST_F(TrackLog, WithLoggingOffTheMemoryIsSeededWithoutAFile) {
    S.LogOn = false;
    S.PositCount = 1;
    S.PositList[1] = "STN1      221200 !******/4800.00N/01200.00W-";
    for (int n = 1; n <= 199; n++) TrackAppend(Rec80(Move(n)));
    EXPECT_FALSE(Exists("TK221200.HST"));
    EXPECT_EQ(S.TrackCount, 2);
    // A named save forces the file.
    S.LogForce = true;
    TrackSave();
    EXPECT_EQ(Lines(ReadFile("TK221200.HST")).size(), 2u);
    EXPECT_FALSE(S.LogForce);
}

TEST_F(TrackLog, AnEmptyTrackMemoryWritesNothing) {
    S.PositCount = 2;
    TrackSave();
    EXPECT_FALSE(Exists("TK221200.HST"));
    EXPECT_EQ(S.TrackCount, 0);
    EXPECT_EQ(TonesOf(800), 0);
}

TEST_F(TrackLog, TheNinetyNinthNewBeaconWritesTheLog) {
    for (int n = 1; n <= 98; n++) Hear("K" + std::to_string(1000 + n) + ">BEACON:beacon number " + std::to_string(n));
    ASSERT_EQ(S.AllCount, 98);
    EXPECT_FALSE(Exists("BL221200.LOG"));
    Hear("K1099>BEACON:beacon number 99");
    auto lines = Lines(ReadFile("BL221200.LOG"));
    ASSERT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines[0], "K1001     221200 beacon number 1");
    EXPECT_EQ(lines[97], "K1098     221200 beacon number 98");
    EXPECT_EQ(lines[98], "");   // the entry about to take the new beacon
    // The newest stay, and the new beacon is the tenth.
    EXPECT_EQ(S.AllCount, 10);
    EXPECT_EQ(S.AllList[1].Trimmed(), "K1090     221200 beacon number 90");
    EXPECT_EQ(S.AllList[9].Trimmed(), "K1098     221200 beacon number 98");
    EXPECT_EQ(S.AllList[10].Trimmed(), "K1099     221200 beacon number 99");
    EXPECT_EQ(TonesOf(800), 1);
}

TEST_F(TrackLog, ANamedSaveWritesTheLogAndKeepsAShortList) {
    S.LogOn = false;
    for (int n = 1; n <= 5; n++) {
        AllAppend();
        S.AllList[S.AllCount] = "K100" + std::to_string(n) + "     221200 text";
    }
    S.LogForce = true;
    BeaconLogSave();
    EXPECT_EQ(Lines(ReadFile("BL221200.LOG")).size(), 5u);
    EXPECT_EQ(S.AllCount, 5);
    // An empty list writes nothing and stays quiet.
    std::filesystem::remove(dir + "/BL221200.LOG");
    S.AllCount = 0;
    S.LogForce = true;
    int tones = TonesOf(800);
    BeaconLogSave();
    EXPECT_FALSE(Exists("BL221200.LOG"));
    EXPECT_EQ(TonesOf(800), tones);
}
