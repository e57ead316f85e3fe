// Every file the station writes goes one way, and none of what it holds is
// lost on the way: a full disk (made for real, with a limit on the size of
// files) is marked and survived, the logs keep what it refused until the
// next file, BACKUP.BK keeps its previous copy and is never replaced by less
// when it could not be loaded, a quit that could not save says so and ends
// with status 1, and a station killed in the middle of saves leaves a whole
// BACKUP.BK behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "files/backup.h"
#include "files/beaconlog.h"
#include "files/logfiles.h"
#include "files/track.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/disk_limit.h"
#include "tests/link_fixture.h"
#include "top/top.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; at = end + 2, end = text.find("\r\n", at))
        out.push_back(text.substr(at, end - at));
    return out;
}

bool HasTerminalLine(const std::string& part) {
    for (const std::string& l : TestPlatform::TerminalLines())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

class Saves : public LinkTest {
protected:
    // A situation with something in every table; tag tells it apart.
    void Situation(const std::string& tag, int latest, int posits, int all, int slots) {
        S.LatestCount = latest;
        S.PositCount = posits;
        S.AllCount = all;
        S.HourSlot = slots;
        for (int i = 1; i <= latest; i++)
            S.LatestList[i] = Pad("K" + std::to_string(i) + "AAA", 10) + "221200 " + tag + " " +
                                      std::string(90, char('a' + i % 26));
        for (int i = 1; i <= posits; i++)
            S.PositList[i] = Pad("K" + std::to_string(i) + "AAA", 10) + "221200 @221155/4012.34N/07512.34W>" +
                                     tag + " " + std::string(30, 'p');
        for (int i = 1; i <= all; i++) S.AllList[i] = S.LatestList[1 + i % latest];
        for (int s = 1; s <= slots; s++)
            for (int e = 0; e <= latest; e++) S.HeardCount[s][e] = int16_t(s * 100 + e);
        S.CentreLat = 40.5f;
        S.CentreLon = 75.25f;
        S.Range = 32;
    }
    // Quits with Q Q and RETURN twice; the exit status.
    int QuitWithQ() {
        TestPlatform::Key("Q");
        TestPlatform::Type("q\n\n");
        try {
            DispatchKey();
        } catch (const ProgramEnded& e) {
            return e.code;
        }
        ADD_FAILURE() << "the program went on after Q Q";
        return -1;
    }
};

TEST_F(Saves, TheBeaconLogOnAFullDiskKeepsItsLinesForTheNextFile) {
    S.LogOn = true;
    {
        FileSizeLimit full(0);
        for (int i = 1; i <= 99; i++) Hear("N3B" + std::to_string(i) + ">BEACON:beacon number " + std::to_string(i));
        // The 99th made the log: it is not there, it is marked, and the
        // station goes on with its table trimmed as usual.
        EXPECT_EQ(Trim(RowAt(1, 59, 22)), "BL221200.LOG-NotSaved");
        EXPECT_FALSE(Exists("BL221200.LOG"));
        EXPECT_EQ(S.AllCount, 10);
        EXPECT_EQ(S.UnsavedLog.size(), 99u);
        Hear("K1MORE>BEACON:one more, still at work");
        EXPECT_EQ(S.AllCount, 11);
    }
    // Space again: the next log begins with what the full disk refused.
    S.LogForce = true;
    BeaconLogSave();
    auto lines = Lines(ReadFile("BL221200.LOG"));
    ASSERT_EQ(lines.size(), 99u + 11u);
    EXPECT_EQ(lines[0], "N3B1      221200 beacon number 1");
    EXPECT_EQ(lines[97], "N3B98     221200 beacon number 98");
    EXPECT_EQ(lines[98], "");   // the entry the 99th was about to take
    EXPECT_EQ(lines[109], "K1MORE    221200 one more, still at work");
    EXPECT_TRUE(S.UnsavedLog.empty());
}

TEST_F(Saves, TheTrackHistoryOnAFullDiskKeepsItsLinesForTheNextFile) {
    S.LogOn = true;
    auto move = [&](int i) {
        char lat[16];
        std::snprintf(lat, sizeof lat, "39%05.2fN", i * 0.1);
        Hear(std::string("N3MOV>KVOR:!") + lat + "/07700.00W>moving");
    };
    {
        FileSizeLimit full(0);
        for (int i = 0; i < 199; i++) move(i);
        EXPECT_EQ(Trim(RowAt(1, 59, 22)), "TK221200.HST-NotSaved");
        EXPECT_FALSE(Exists("TK221200.HST"));
        EXPECT_EQ(S.UnsavedTrack.size(), 198u);
        // The memory is seeded again as usual and the moves go on.
        EXPECT_EQ(S.TrackCount, S.PositCount + 1);
    }
    S.LogForce = true;
    TrackSave();
    auto lines = Lines(ReadFile("TK221200.HST"));
    ASSERT_EQ(lines.size(), 198u + 2u);
    EXPECT_EQ(Left(lines[0], 34), "N3MOV     221200 !******/3900.00N/");
    EXPECT_EQ(Left(lines[197], 34), "N3MOV     221200 !******/3919.70N/");
    EXPECT_EQ(Left(lines[199], 34), "N3MOV     221200 !******/3919.80N/");
    EXPECT_TRUE(S.UnsavedTrack.empty());
}

TEST_F(Saves, WhatAFullDiskKeptFromTheLogIsWrittenAtTheQuit) {
    // One station's 120 texts; the disk is full while the 99th arrives (the
    // log it makes is refused), then there is space again and the station
    // is ended.  Every text is then in a file: the kept ones in a log of
    // their own, the rest in BACKUP.BK.
    enum class End { Quiet, QuitWithQ, NamedSave, RestartSave };
    struct Case { const char* how; End end; };
    const Case cases[] = {
        {"SIGTERM: the quiet quit", End::Quiet},
        {"Q, Q and RETURN", End::QuitWithQ},
        {"ctrl-S FIELDDAY with an empty list", End::NamedSave},
        {"ctrl-S BACKUP.BK", End::RestartSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        S.LogOn = true;
        auto text = [](int i) { return "text number " + std::to_string(i) + "."; };
        for (int i = 1; i <= 120; i++) {
            if (i == 99) {
                FileSizeLimit full(0);
                Hear("N3BBB>BEACON:" + text(i));
            } else {
                Hear("N3BBB>BEACON:" + text(i));
            }
        }
        ASSERT_FALSE(Exists("BL221200.LOG"));
        ASSERT_EQ(S.UnsavedLog.size(), 99u);
        switch (c.end) {
            case End::Quiet: EXPECT_TRUE(QuitQuietly()); break;
            case End::QuitWithQ: EXPECT_EQ(QuitWithQ(), 0); break;
            case End::NamedSave:
                S.AllCount = 0;   // as after Zero Memory: no list to write
                TestPlatform::Type("FIELDDAY\n");
                EXPECT_TRUE(SaveSituationAs("BACKUP.BK"));
                break;
            case End::RestartSave:
                TestPlatform::Type("\n");
                EXPECT_TRUE(SaveSituationAs("BACKUP.BK"));
                break;
        }
        EXPECT_TRUE(S.UnsavedLog.empty());
        const auto log = Lines(ReadFile("BL221200.LOG"));
        ASSERT_EQ(log.size(), 99u);
        EXPECT_EQ(log[0], "N3BBB     221200 " + text(1));
        EXPECT_EQ(log[97], "N3BBB     221200 " + text(98));
        EXPECT_EQ(log[98], "");
        if (c.end != End::NamedSave) {
            const std::string all = ReadFile("BL221200.LOG") + ReadFile("BACKUP.BK");
            for (int i = 1; i <= 120; i++) EXPECT_NE(all.find(" " + text(i)), std::string::npos) << text(i);
        }
        EXPECT_TRUE(TestPlatform::TerminalLines().empty());
        TearDown();
    }
}

TEST_F(Saves, KeptLinesThatCannotBeSavedAtTheQuitAreSaidAndEndWithStatusOne) {
    S.LogOn = true;
    S.UnsavedLog = {"N3BBB     221200 one", "N3BBB     221200 two", ""};
    S.UnsavedTrack = {"N3MOV     221200 !******/3900.00N/07700.00W>"};
    {
        FileSizeLimit full(0);
        EXPECT_FALSE(QuitQuietly());
        EXPECT_TRUE(HasTerminalLine("3 lines of the beacon log and 1 of the track history could not be saved "
                                    "(the disk is full); the station ends without them"));
        EXPECT_EQ(QuitWithQ(), 1);
        EXPECT_EQ(Row(21), "3 lines of the beacon log and 1 of the track history could not be saved");
        EXPECT_EQ(Pixel(320, 14 * 20 - 1), 12);
    }
    EXPECT_FALSE(Exists("BL221200.LOG"));
    EXPECT_EQ(S.UnsavedLog.size(), 3u);
    // Space again: they are written, each kind in a file of its own, and
    // the quit ends with status 0.
    EXPECT_EQ(QuitWithQ(), 0);
    EXPECT_EQ(Lines(ReadFile("BL221200.LOG")), (std::vector<std::string>{"N3BBB     221200 one", "N3BBB     221200 two", ""}));
    EXPECT_EQ(Lines(ReadFile("TK221200.HST")), (std::vector<std::string>{"N3MOV     221200 !******/3900.00N/07700.00W>"}));
}

TEST_F(Saves, AnAppendThatFailsLeavesTheFileAsItWasAndLosesNoLine) {
    S.LogOn = true;
    auto beacon = [](int i) { return "N3B" + std::to_string(i) + ">BEACON:beacon number " + std::to_string(i); };
    for (int i = 1; i <= 99; i++) Hear(beacon(i));
    const std::string before = ReadFile("BL221200.LOG");
    ASSERT_EQ(Lines(before).size(), 99u);
    {
        // Room for a part of the next save of the minute only: its write
        // is cut short there, and what it wrote is cut off again.
        FileSizeLimit full(before.size() + 100);
        for (int i = 100; i <= 188; i++) Hear(beacon(i));
        EXPECT_EQ(Trim(RowAt(1, 59, 22)), "BL221200.LOG-NotSaved");
        EXPECT_EQ(ReadFile("BL221200.LOG"), before);
        EXPECT_EQ(S.UnsavedLog.size(), 99u);
    }
    // Room again: the next save of the minute appends what was refused,
    // then its own.
    S.LogForce = true;
    BeaconLogSave();
    auto lines = Lines(ReadFile("BL221200.LOG"));
    ASSERT_EQ(lines.size(), 99u + 99u + 10u);
    EXPECT_EQ(ReadFile("BL221200.LOG").substr(0, before.size()), before);
    EXPECT_EQ(lines[99], "N3B90     221200 beacon number 90");
    EXPECT_EQ(lines[196], "N3B187    221200 beacon number 187");
    EXPECT_EQ(lines[207], "N3B188    221200 beacon number 188");
    EXPECT_TRUE(S.UnsavedLog.empty());
    EXPECT_FALSE(Exists("BL221200_2.LOG"));
}

TEST_F(Saves, KilledAtRandomMomentsDuringLogSavesNoEarlierLineIsLost) {
    // Each station, killed at a random moment, appends numbered lines to
    // the log of its minute, a hundred at a time: what it leaves is its
    // lines from the first, each whole, but for the last, which a kill in
    // the middle of a write may have cut.  (The station's own saves sync in
    // the background; a forked child has no thread for that, so here each
    // save waits for the disk.)
    std::mt19937 rng(61);
    std::uniform_int_distribution<int> pause(0, 20000);   // microseconds
    constexpr int kKills = 100;
    for (int kill = 0; kill < kKills; kill++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (long n = 0;; n++) {
                const LogSave to = NextLogFile(S.LogFile, "BL", ".LOG");
                std::string text;
                for (long k = n * 100; k < n * 100 + 100; k++) text += "LINE " + std::to_string(k) + " OF A LOG\r\n";
                bool saved = to.append ? AppendToFile(4, to.name, text) : SaveWholeFile(4, to.name, text);
                FileStamp now;
                if (!saved || !FsStamp(to.name, now)) _exit(3);
                S.LogFile.device = now.device;
                S.LogFile.inode = now.inode;
                S.LogFile.length = now.length;
            }
        }
        usleep(useconds_t(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill;
    }
    int files = 0, cut = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("BL221200", 0) != 0 || name.find(".kvor-tmp") != std::string::npos) continue;
        files++;
        const std::string text = ReadFile(name);
        size_t at = 0;
        for (long k = 0; at < text.size(); k++) {
            const std::string want = "LINE " + std::to_string(k) + " OF A LOG\r\n";
            if (text.compare(at, want.size(), want) == 0) {
                at += want.size();
                continue;
            }
            // The end of the file: a part of the next line, nothing after.
            ASSERT_EQ(want.compare(0, text.size() - at, text, at, std::string::npos), 0) << name << " line " << k;
            cut++;
            break;
        }
    }
    // One log a station, but for a station killed before its first.
    EXPECT_LE(files, kKills);
    EXPECT_GT(files, kKills / 2);
    std::printf("logs whose last line a kill cut: %d of %d\n", cut, files);
}

TEST_F(Saves, AQuitThatCannotSaveSaysSoAndEndsWithStatusOne) {
    struct Case { const char* why; bool full; };
    const Case cases[] = {{"a full disk", true}, {"a directory in the way", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        WriteFile("BACKUP.BK", "the old copy\r\n");
        if (!c.full) std::filesystem::create_directory(dir + "/BACKUP.BK.kvor-tmp");
        Situation("A", 3, 2, 2, 1);
        {
            FileSizeLimit disk(c.full ? 0 : RLIM_INFINITY);
            EXPECT_EQ(QuitWithQ(), 1);
            // The quiet way out says the same.
            EXPECT_FALSE(QuitQuietly());
        }
        EXPECT_EQ(ReadFile("BACKUP.BK"), "the old copy\r\n");
        EXPECT_TRUE(HasTerminalLine(std::string("the backup BACKUP.BK could not be saved (") +
                                    (c.full ? "the disk is full" : "a device error") + ")"));
        TearDown();
    }
    // Space again: the quit saves and ends with status 0.
    SetUp();
    Situation("A", 3, 2, 2, 1);
    EXPECT_EQ(QuitWithQ(), 0);
    EXPECT_EQ(Left(ReadFile("BACKUP.BK"), 4), " 3  ");
    EXPECT_TRUE(TestPlatform::TerminalLines().empty());
}

TEST_F(Saves, AScreenDumpOnAFullDiskIsMarkedAndTheStationGoesOn) {
    Locate(5, 3);
    {
        FileSizeLimit full(0);
        DumpScreen();
    }
    EXPECT_FALSE(Exists("SC221200.PNG"));
    EXPECT_FALSE(Exists("SC221200.TXT"));
    EXPECT_EQ(Trim(RowAt(1, 59, 22)), "SC221200.PNG-NotSaved");
    EXPECT_TRUE(HasTerminalLine("could not write the screen dump SC221200.PNG/.TXT (the disk is full)"));
    // The cursor is where the station had it.
    EXPECT_EQ(Scr.Row, 5);
    EXPECT_EQ(Scr.Col, 3);
    DumpScreen();
    EXPECT_TRUE(Exists("SC221200.PNG"));
    // The second dump of the minute has a longer name; its mark still fits
    // on row 1.
    {
        FileSizeLimit full(0);
        DumpScreen();
    }
    EXPECT_FALSE(Exists("SC221200_2.PNG"));
    EXPECT_EQ(RowAt(1, 58, 23), "SC221200_2.PNG-NotSaved");
    EXPECT_EQ(Trim(Row(2)), "");
    EXPECT_TRUE(HasTerminalLine("could not write the screen dump SC221200_2.PNG/.TXT (the disk is full)"));
}

TEST_F(Saves, BackupKeepsItsPreviousCopy) {
    Situation("FIRST", 2, 1, 1, 0);
    EXPECT_TRUE(QuitQuietly());
    const std::string first = ReadFile("BACKUP.BK");
    EXPECT_FALSE(Exists("BACKUP.BK~"));
    Situation("SECOND", 3, 1, 1, 0);
    EXPECT_TRUE(QuitQuietly());
    EXPECT_EQ(ReadFile("BACKUP.BK~"), first);
    EXPECT_NE(ReadFile("BACKUP.BK"), first);
    // The previous copy loads by its name.
    S = Station{};
    LoadSituationFile("BACKUP.BK~");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.LatestCount, 2);
    // A named save keeps no copy.
    TestPlatform::Type("FIELDDAY\n");
    SaveSituationAs("BACKUP.BK");
    TestPlatform::Type("FIELDDAY\n");
    SaveSituationAs("BACKUP.BK");
    EXPECT_TRUE(Exists("FIELDDAY.BK"));
    EXPECT_FALSE(Exists("FIELDDAY.BK~"));
}

TEST_F(Saves, ABackupThatCouldNotBeLoadedIsNotReplacedByLess) {
    // A backup damaged as an old station wrote it: a line feed inside a
    // record split it, so the counts no longer match.
    const std::string damaged =
        " 2            0             0             1 \r\n 40  75  64 \r\n"
        "N3LF      221200 first line\nsecond line\r\nK1AAA     221200 hello there\r\n 4  5  6 " +
        std::string(400, ' ') + "\r\n";
    WriteFile("BACKUP.BK", damaged);
    LoadSituationFile("BACKUP.BK");
    EXPECT_EQ(RowAt(1, 59, 14), "BACKUP.BK-Bad#");
    // The next quit, with less than the file held, leaves it alone and
    // saves the situation under the dated name.
    Situation("NOW", 1, 0, 0, 0);
    EXPECT_TRUE(QuitQuietly());
    EXPECT_EQ(ReadFile("BACKUP.BK"), damaged);
    EXPECT_TRUE(Exists("BK221200.BK"));
    EXPECT_TRUE(HasTerminalLine("BACKUP.BK could not be loaded in this run and is kept; the situation is in BK221200.BK"));
    TestPlatform::Type("\n");
    SaveSituationAs("BACKUP.BK");
    EXPECT_EQ(Row(24), "SAVING BACKUP=BK221200.BK, BACKUP.BK kept: it could not be loaded");
    EXPECT_EQ(ReadFile("BACKUP.BK"), damaged);
    // A situation that holds more replaces it, and the damaged one stays as
    // the previous copy.
    Situation("MORE", 10, 5, 5, 1);
    EXPECT_TRUE(QuitQuietly());
    EXPECT_EQ(ReadFile("BACKUP.BK~"), damaged);
    S = Station{};
    LoadSituationFile("BACKUP.BK");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.LatestCount, 10);
}

TEST_F(Saves, PacketsWithLineFeedsSaveAndLoadBack) {
    // A flood's worth of packets with line feeds and other control
    // characters in them: the backup of them loads whole.
    for (int i = 1; i <= 15; i++)
        Hear("N3LF" + std::to_string(i) + ">BEACON:first line\nsecond line\x0b\x1a" + std::to_string(i));
    Hear("N3OK>BEACON:plain");
    ASSERT_EQ(S.LatestCount, 16);
    ASSERT_EQ(S.AllCount, 16);
    TestPlatform::Type("\n");
    ASSERT_TRUE(SaveSituationAs("BACKUP.BK"));
    EXPECT_EQ(Lines(ReadFile("BACKUP.BK")).size(), 2u + 16u + 16u);
    Rec128 latest = S.LatestList[1];
    S = Station{};
    LoadSituationFile("BACKUP.BK");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.LatestCount, 16);
    EXPECT_EQ(S.AllCount, 16);
    EXPECT_TRUE(S.LatestList[1] == latest);
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3LF1     221200 first line second line  1");
}

TEST_F(Saves, AControlCharacterInABackupFileIsABlank) {
    WriteFile("X.BK", " 1            0             1             0 \r\n 40  75  64 \r\n"
                      "K1AAA     221200 tab\there\x01\x7f\r\nK1AAA     221200 \x1b[2J\r\n");
    LoadSituationFile("X.BK");
    ASSERT_EQ(S.LastError, 0);
    EXPECT_EQ(S.LatestList[1].Trimmed(), "K1AAA     221200 tab here");
    EXPECT_EQ(S.AllList[1].Trimmed(), "K1AAA     221200  [2J");
}

TEST_F(Saves, ABackupWithANumberBeyondItsRangeIsRefused) {
    for (const char* view : {" 1E+39  75  64 ", " 40  -4e38  64 ", " 40  75  0 ", " 40  75  -8 "}) {
        Situation("OLD", 2, 0, 0, 0);
        WriteFile("V.BK", std::string(" 0            0             0             0 \r\n") + view + "\r\n");
        LoadSituationFile("V.BK");
        EXPECT_EQ(S.LastError, ErrBadFileNumber) << view;
        EXPECT_EQ(S.LatestCount, 2) << view;
        EXPECT_EQ(S.CentreLat, 40.5f) << view;
    }
}

TEST_F(Saves, KilledAtRandomMomentsDuringSavesBackupIsAlwaysWhole) {
    // Two situations of about 25 KB, told apart by their records.
    S.XmtOn = false;
    Situation("AAAA", 80, 60, 70, 10);
    ASSERT_TRUE(QuitQuietly());
    const std::string a = ReadFile("BACKUP.BK");
    Situation("BBBB", 80, 60, 70, 10);
    ASSERT_TRUE(QuitQuietly());
    const std::string b = ReadFile("BACKUP.BK");
    ASSERT_GT(a.size(), 25000u);
    ASSERT_NE(a, b);
    std::mt19937 rng(16);
    std::uniform_int_distribution<int> pause(0, 30000);   // microseconds
    int seenA = 0, seenB = 0, cut = 0;
    for (int kill = 0; kill < 200; kill++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The station saves, one situation and then the other, until
            // it is killed; its first save is the one not on disk.
            for (int n = 0;; n++) {
                Situation(n % 2 ? "BBBB" : "AAAA", 80, 60, 70, 10);
                QuitQuietly();
            }
        }
        usleep(useconds_t(pause(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = ReadFile("BACKUP.BK");
        ASSERT_TRUE(now == a || now == b) << "kill " << kill << ": " << now.size() << " bytes";
        seenA += now == a;
        seenB += now == b;
        // A kill in the middle of writing leaves its temporary copy.
        cut += Exists("BACKUP.BK.kvor-tmp");
        if (Exists("BACKUP.BK~")) {
            const std::string previous = ReadFile("BACKUP.BK~");
            ASSERT_TRUE(previous == a || previous == b) << "kill " << kill;
        }
    }
    // And each loads; what the kills left behind goes at the next start.
    for (const std::string& text : {a, b}) {
        WriteFile("CHECK.BK", text);
        S = Station{};
        LoadSituationFile("CHECK.BK");
        EXPECT_EQ(S.LastError, 0);
        EXPECT_EQ(S.LatestCount, 80);
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
    EXPECT_GT(cut, 0);
    std::printf("kills in the middle of a write: %d of 200\n", cut);
    FsRemoveStale();
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".kvor-tmp"), std::string::npos) << e.path();
}
