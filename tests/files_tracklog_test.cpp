// The track memory and its history files, the beacon list and its log.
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

TEST_F(TrackLog, TwoBeaconLogsInOneMinuteAreTwoCompleteFiles) {
    // 99 new beacons write the first log, 89 more the second, in the same
    // minute: the second takes a name of its own.
    for (int n = 1; n <= 188; n++) Hear("K" + std::to_string(1000 + n) + ">BEACON:beacon number " + std::to_string(n));
    auto first = Lines(ReadFile("BL221200.LOG"));
    auto second = Lines(ReadFile("BL221200_2.LOG"));
    ASSERT_EQ(first.size(), 99u);
    EXPECT_EQ(first[0], "K1001     221200 beacon number 1");
    EXPECT_EQ(first[97], "K1098     221200 beacon number 98");
    ASSERT_EQ(second.size(), 99u);
    EXPECT_EQ(second[0], "K1090     221200 beacon number 90");   // the ten kept from the first
    EXPECT_EQ(second[9], "K1099     221200 beacon number 99");
    EXPECT_EQ(second[97], "K1187     221200 beacon number 187");
    EXPECT_EQ(second[98], "");   // the entry about to take the new beacon
    EXPECT_EQ(S.AllList[10].Trimmed(), "K1188     221200 beacon number 188");
    EXPECT_EQ(TonesOf(800), 2);
}

TEST_F(TrackLog, ALogNeverReplacesAFileOfItsMinute) {
    // A file of the same name from an older version or an earlier month
    // stays as it was; each save of the minute takes the next free number.
    struct Case { const char* stem; const char* ext; void (*fill)(int); void (*save)(); };
    const Case cases[] = {
        {"BL221200", ".LOG",
         [](int n) {
             for (int i = 1; i <= n; i++) {
                 AllAppend();
                 S.AllList[S.AllCount] = "K" + std::to_string(2000 + i) + "     221200 text";
             }
         },
         BeaconLogSave},
        {"TK221200", ".HST", [](int n) { for (int i = 1; i <= n; i++) TrackAppend(Rec80(Move(i))); }, TrackSave},
    };
    for (const Case& c : cases) {
        const std::string stem = c.stem, ext = c.ext;
        WriteFile(stem + ext, "an older file\r\n");
        c.fill(3);
        c.save();
        c.fill(2);
        c.save();
        EXPECT_EQ(ReadFile(stem + ext), "an older file\r\n") << stem;
        EXPECT_EQ(Lines(ReadFile(stem + "_2" + ext)).size(), 3u) << stem;
        EXPECT_GE(Lines(ReadFile(stem + "_3" + ext)).size(), 2u) << stem;
        EXPECT_FALSE(Exists(stem + "_4" + ext)) << stem;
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
    EXPECT_EQ(Row(24), "SAVING BACKUP=BK221200.BK | BEACON-LOG=BL221200_2.LOG");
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
