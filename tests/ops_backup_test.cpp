// Backups: the file written, saved and loaded back, the names offered and
// made, files that must leave the tables untouched, saves that fail, and
// quitting with the TNC handed back.
#include <unistd.h>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "files/backup.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/disk_limit.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

// Checks that the situation (stations heard, positions, the list of all packets, hourly counts and
// the map view) survives being written to a backup file and read back. Fill() sets up a known
// situation, FilledFile() is the exact file it must give, and Tables() turns the state into one
// text to compare before and after a load. Most tests drive the save, load and quit through keys,
// with the answers queued before the key is dispatched. The rule behind the failure tests is that
// a refused or broken file changes neither the tables nor the files already on disk.
class Backup : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        S.TncEnabled = true;
        // Channel 1 has to be open for the quit tests, which compare what was sent to the TNC.
        OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    }
    // A small situation with something in every table.
    void Fill() {
        // Entry 0 of both lists is the station's own and is not written to a backup; the rows in
        // the file start with entry 1.
        S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
        S.PositList[0] = "N0CALL    221200 @221200/4000.00N/07500.00W-Home";
        // The comma shows that a row is read back as a whole line and not split into items.
        Latest(1, "K1AAA", "221100", ">first, with a comma");
        Latest(2, "K2BBB", "221130", "NEW");
        Latest(3, "K3CCC-12", "221150", ">third");
        Posit(1, "K1AAA     221100 @221055/4012.34N/07512.34W>090/035Going north");
        Posit(2, "MYOBJ     221140 +221140/4100.00N/07600.00W/Road work");
        S.AllList[1] = "K1AAA     221100 >first, with a comma";
        S.AllList[2] = "K3CCC-12  221150 >third";
        S.AllCount = 2;
        S.HourSlot = 2;
        // The first index is the hour slot, the second the entry in LatestList. Slot 1 holds 11 10
        // 0 0 and slot 2 holds 12 3 0 250, the order in which the file lists them.
        S.HeardCount[1][0] = 11;
        S.HeardCount[2][0] = 12;
        S.HeardCount[1][1] = 10;
        S.HeardCount[2][1] = 3;
        S.HeardCount[2][3] = 250;
        S.CentreLat = 40.5f;
        S.CentreLon = 75.25f;
        S.Range = 32;
    }
    // The tables as a text, to tell whether a load changed any of them.
    static std::string Tables() {
        std::string t = std::to_string(S.LatestCount) + " " + std::to_string(S.PositCount) + " " +
                        std::to_string(S.AllCount) + " " + std::to_string(S.HourSlot) + " " + NumStr(S.CentreLat) +
                        NumStr(S.CentreLon) + NumStr(S.Range) + "\n";
        // Goes through the whole arrays, not just up to their counts, so that a row left behind by
        // a broken load shows as well.
        for (auto& r : S.LatestList) t += r.Str();
        for (auto& r : S.PositList) t += r.Str();
        for (auto& r : S.AllList) t += r.Str();
        for (auto& slot : S.HeardCount)
            for (int16_t n : slot) t += std::to_string(n) + ",";
        return t + S.FreqFileName;
    }
    // The hourly counts of entry 0 for the slots 1 to n, as a backup holds them.
    static std::string DayOfCounts(int n) {
        std::string t;
        // With no stations in the list each slot has just the count of entry 0, so n slots give n
        // numbers.
        for (int s = 1; s <= n; s++) t += NumItem(s % 24);
        return t;
    }
    // Everything after the tables' heading lines of a backup of Fill().
    static std::string FilledFile() {
        // The four counts are stations, positions, packets and hour slots, each in a zone of 14
        // columns; the next line is centre and range. The hourly counts close the file: slots 1
        // and 2, entries 0 to 3, which is 2 times 4 numbers with no line end after them.
        return " 3            " " 2            " " 2            " " 2 \r\n"
               " 40.5  75.25  32 \r\n"
               "K1AAA     221100 >first, with a comma\r\n"
               "K2BBB     221130 NEW\r\n"
               "K3CCC-12  221150 >third\r\n"
               "K1AAA     221100 @221055/4012.34N/07512.34W>090/035Going north\r\n"
               "MYOBJ     221140 +221140/4100.00N/07600.00W/Road work\r\n"
               "K1AAA     221100 >first, with a comma\r\n"
               "K3CCC-12  221150 >third\r\n"
               " 11  10  0  0  12  3  0  250 ";
    }
};

TEST_F(Backup, SavedExactlyAndLoadedBack) {
    Fill();
    // Enter alone takes the name offered, made from the time group 221200.
    Press(Ctrl('S'), "\n");
    EXPECT_EQ(RowAt(23, 2, 38), "Enter file if other than (BK221200.BK)");
    // A named save writes the beacon log too (the track memory is empty).
    EXPECT_EQ(Row(24), "SAVING BACKUP=BK221200.BK | BEACON-LOG=BL221200.LOG");
    EXPECT_EQ(ReadFile("BK221200.BK"), FilledFile());
    EXPECT_EQ(ReadFile("BL221200.LOG"), "K1AAA     221100 >first, with a comma\r\nK3CCC-12  221150 >third\r\n");
    EXPECT_FALSE(Exists("TK221200.HST"));
    EXPECT_EQ(Pixel(0, 14 * 22), 14);

    std::string saved = Tables();
    // An empty station shows that what is compared below came from the file. Entry 0 is not in it
    // and has to be put back by hand.
    S = Station{};
    RefreshTimeGroups();
    S.TncEnabled = true;
    S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
    S.PositList[0] = "N0CALL    221200 @221200/4000.00N/07500.00W-Home";
    // A value left from before, to show that a good load sets it to 0.
    S.LastError = 7;
    // ctrl-L and the file's name, as the operator loads it.
    TestPlatform::Type("\x0c" "bk221200\n");
    DispatchKey();
    EXPECT_EQ(S.LastError, 0);
    // An own object comes back as a reported one.
    EXPECT_EQ(S.PositList[2].At(18), '*');
    // The mark in column 18 is the one difference a load makes, so it is turned back before the
    // whole is compared.
    S.PositList[2].SetAt(18, '+');
    EXPECT_EQ(Tables(), saved);
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(S.ListStart, 0);
    EXPECT_EQ(Row(9), "K3CCC-12  221150 >third");
    EXPECT_EQ(S.FreqFileName, "");
}

TEST_F(Backup, EmptyTablesNeedNoMoreThanTwoLines) {
    S.Range = 64;
    // The typed name wins over X.BK, which is only the one offered.
    TestPlatform::Type("EMPTY\n");
    SaveSituationAs("X.BK");
    // With no hour slots in use not even entry 0 has a count to write, so the file ends after the
    // view.
    EXPECT_EQ(ReadFile("EMPTY.BK"), " 0            " " 0            " " 0            " " 0 \r\n 0  0  64 \r\n");
    Fill();
    std::string before = Tables();
    TestPlatform::Type("\x0c" "EMPTY\n");
    DispatchKey();
    EXPECT_EQ(S.LatestCount, 0);
    EXPECT_EQ(S.PositCount, 0);
    EXPECT_EQ(S.AllCount, 0);
    EXPECT_EQ(S.HourSlot, 0);
    EXPECT_EQ(S.Range, 64);
    EXPECT_NE(Tables(), before);
    // The own entry stays on the list, since a load replaces only the entries from 1 on.
    EXPECT_EQ(Row(6), "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.");
    EXPECT_EQ(Row(7), "");
}

TEST_F(Backup, AWholeDayOfHourlyCountsLoadsBack) {
    // The housekeeping keeps 23 hours at most; a backup of them loads whole.
    S.HourSlot = 23;
    // Each slot has a different count, so a slot lost or shifted on the way would show.
    for (int s = 1; s <= 23; s++) S.HeardCount[s][0] = int16_t(s % 24);
    S.Range = 64;
    TestPlatform::Type("DAY\n");
    SaveSituationAs("X.BK");
    EXPECT_EQ(ReadFile("DAY.BK"), " 0            " " 0            " " 0            " " 23 \r\n 0  0  64 \r\n" + DayOfCounts(23));
    const std::string saved = Tables();
    S = Station{};
    RefreshTimeGroups();
    S.TncEnabled = true;
    S.LastError = 7;
    LoadSituationFile("DAY.BK");
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.HourSlot, 23);
    EXPECT_EQ(Tables(), saved);
}

TEST_F(Backup, FrequencyNames) {
    Fill();
    // Digits alone are saved as they are...
    Press(Ctrl('S'), "5050\n");
    EXPECT_TRUE(Exists("5050.BK"));
    // ... but loaded as a frequency file: FREQ on VHF, HF on HF.
    WriteFile("FREQ5050.BK", FilledFile());
    WriteFile("HF14105.BK", " 1            0             0             0 \r\n 1  2  3 \r\nW1HF      221000 >hf\r\n");
    // Cleared so that the 3 below can only come from the file.
    S.LatestCount = 0;
    Press(Ctrl('L'), "5050\n");
    EXPECT_EQ(S.LatestCount, 3);
    EXPECT_EQ(S.FreqFileName, "FREQ5050.BK");
    // The next save offers the frequency file; the own object loaded is a
    // reported one now.
    Press(Ctrl('S'), "\n");
    EXPECT_EQ(RowAt(23, 2, 38), "Enter file if other than (FREQ5050.BK)");
    std::string reported = FilledFile();
    // The object was loaded as a reported one, so the new save writes "*" where the first file had
    // "+".
    reported.replace(reported.find("+221140"), 1, "*");
    EXPECT_EQ(ReadFile("FREQ5050.BK"), reported);
    S.HfMode = true;
    Press(Ctrl('L'), "14105\n");
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.FreqFileName, "HF14105.BK");
    EXPECT_EQ(S.Range, 3);
    // The backup files are listed before the question; a name not there
    // loads nothing.
    Press(Ctrl('L'), "4040\n");
    // 5050.BK is the earlier save. The beacon log written with it does not end in .BK and is not
    // listed.
    EXPECT_EQ(Row(6), "5050.BK       FREQ5050.BK   HF14105.BK");
    EXPECT_EQ(RowAt(1, 59, 18), "HF4040.BK-NotFound");
    EXPECT_EQ(S.LatestCount, 1);
    // No name: nothing loaded.
    Press(Ctrl('L'), "\n");
    EXPECT_EQ(Row(1), "KVOR HAS RESUMED PROCESSING...");
    EXPECT_EQ(Row(24), "load aborted...");
    EXPECT_EQ(S.LatestCount, 1);
}

TEST_F(Backup, ANamedSaveWritesBackupFilesOnly) {
    Fill();
    S.LogOn = true;
    S.ConfigFile = "\\CFIG212.KVO";
    S.MapListFile = "MAPLIST.map";
    S.MapCount = 2;
    S.MapList[1].MapName = "CHESAPK.map";
    // The ending alone would let this name through; it is refused because the map list has it.
    S.MapList[2].MapName = "ODD.BK";   // a map whose name looks like a backup's
    const char* own[] = {"CFIG212.KVO", "MAPLIST.map", "CHESAPK.map", "ODD.BK", "BACKUP.BK~", "TK221200.HST",
                         "BL221200.LOG"};
    for (const char* f : own) WriteFile(f, std::string("the station's own ") + f + "\r\n");
    struct Case { const char* typed, *shown; };
    // The name is judged after the ending is added: "." becomes "..BK" and is refused for its
    // leading dot. The station's own files are matched without regard to case, as odd.bk and
    // maplist.MAP show.
    const Case refused[] = {
        {"CFIG212.KVO", "CFIG212.KVO"}, {"\\CFIG212.KVO", "\\CFIG212.KVO"}, {"maplist.MAP", "maplist.MAP"},
        {"MAPLIST.map", "MAPLIST.map"}, {"CHESAPK.map", "CHESAPK.map"},     {"odd.bk", "odd.bk"},
        {"BACKUP.BK~", "BACKUP.BK~"},   {"TK221200.HST", "TK221200.HST"},   {"BL221200.LOG", "BL221200.LOG"},
        {".", "..BK"},                  {"..", "...BK"},                    {".BK", ".BK.BK"},
        {".HIDDEN.BK", ".HIDDEN.BK"},   {"NOTES.TXT", "NOTES.TXT"},         {"../OUT", "../OUT.BK"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.typed);
        Cls();
        S.LastError = 0;
        Press(Ctrl('S'), std::string(c.typed) + "\n");
        // The 8 added to the length is that of "-BadName", so the message is compared to its last
        // character.
        EXPECT_EQ(RowAt(1, 59, int(std::string(c.shown).size()) + 8), std::string(c.shown) + "-BadName");
        EXPECT_EQ(S.LastError, ErrBadFileName);
        EXPECT_EQ(Left(Row(24), 10), "NOT SAVED:");
        // Nothing written: not the file, not the logs.
        for (const char* f : own) EXPECT_EQ(ReadFile(f), std::string("the station's own ") + f + "\r\n") << f;
        EXPECT_FALSE(Exists("..BK"));
        EXPECT_FALSE(Exists("...BK"));
        // The names a save would give its logs here, as those without _2 are already taken.
        EXPECT_FALSE(Exists("TK221200_2.HST"));
        EXPECT_FALSE(Exists("BL221200_2.LOG"));
        EXPECT_EQ(S.AllCount, 2);
    }
    // Backup names are saved as before, with the logs.
    for (const char* typed : {"FIELDDAY", "fd2.bk", "A.B.BK", "BACKUP.BK"}) {
        SCOPED_TRACE(typed);
        Press(Ctrl('S'), std::string(typed) + "\n");
        EXPECT_EQ(Left(Row(24), 14), "SAVING BACKUP=");
    }
    EXPECT_EQ(ReadFile("FIELDDAY.BK"), FilledFile());
    EXPECT_EQ(ReadFile("fd2.bk"), FilledFile());
    EXPECT_EQ(ReadFile("A.B.BK"), FilledFile());
    EXPECT_EQ(ReadFile("BACKUP.BK"), FilledFile());
    // BL221200.LOG was there already, so the log went to a name with _2 and the old one was kept.
    EXPECT_TRUE(Exists("BL221200_2.LOG"));
}

TEST_F(Backup, ANameRefusedAtTheQuitSavesBackupBk) {
    Fill();
    const std::string config = S.PositList[0].Trimmed() + "\r\nthe rest of the configuration\r\n";
    WriteFile("CFIG212.KVO", config);
    try {
        // The first Enter answers the question about the beacon; the next line is the file name.
        // At the quit the situation must not be lost, so a refused name leads to BACKUP.BK and not
        // to a new question.
        Press("Q", "q\nCFIG212.KVO\n");
        ADD_FAILURE() << "the program went on after Q Q";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(ReadFile("CFIG212.KVO"), config);
    EXPECT_EQ(ReadFile("BACKUP.BK"), FilledFile());
    const auto& said = TestPlatform::TerminalLines();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "CFIG212.KVO is no backup file name; the situation is in BACKUP.BK");
}

TEST_F(Backup, ABadFileLeavesEveryTableAsItWas) {
    struct Case { const char* why; std::string text; };
    // Promises one station, one position and one hour slot, so a whole file needs both rows and
    // two hourly counts, for entries 0 and 1. The cases built on it break off or go wrong at a
    // later point each time.
    const std::string head = " 1            1             0             1 \r\n 40  75  64 \r\n";
    const std::string rows = "K1ZZZ     221000 >z\r\nK1ZZZ     221000 !******/4000.00N/07500.00W-\r\n";
    // Several of these fail only at the last number, after good rows. The load must therefore
    // check the whole file before it changes a table. 40000 is refused because the counts are
    // 16-bit and end at 32767.
    const Case cases[] = {
        // More than the tables hold loads the newest (tables_size_test.cpp);
        // more than any station's is no backup.
        {"more stations than any backup holds", " 1000001      0             0             0 \r\n 1  2  3 \r\n"},
        {"more hours than slots", " 0            0             0             24 \r\n 1  2  3 \r\n"},
        {"24 hours, each with its count", " 0            0             0             24 \r\n 1  2  3 \r\n" + DayOfCounts(24)},
        {"a count that is not whole", " 1.5          0             0             0 \r\n 1  2  3 \r\nK1ZZZ\r\n"},
        {"a negative count", "-1            0             0             0 \r\n 1  2  3 \r\n"},
        {"a count that is not a number", " 1            x             0             0 \r\n 1  2  3 \r\n"},
        {"a view that is not a number", " 0            0             0             0 \r\n 40  west  64 \r\n"},
        {"fewer lines than counted", head + "K1ZZZ     221000 >z\r\n"},
        {"fewer hourly counts than counted", head + rows + " 11 "},
        {"an hourly count that is not one", head + rows + " 11  four "},
        {"an hourly count beyond its range", head + rows + " 11  40000 "},
        {"nothing at all", ""},
    };
    for (const Case& c : cases) {
        S = Station{};
        RefreshTimeGroups();
        Cls();
        Fill();
        // The name of the file last loaded must survive too: it is part of Tables(), and the next
        // save offers it.
        S.FreqFileName = "FREQ1.BK";
        std::string before = Tables();
        WriteFile("FREQ9.BK", c.text);
        LoadSituationFile("FREQ9");
        EXPECT_EQ(Tables(), before) << c.why;
        EXPECT_EQ(RowAt(1, 59, 13), "FREQ9.BK-Bad#") << c.why;
        EXPECT_EQ(S.LastError, ErrBadFileNumber) << c.why;
    }
    // A file that is not there is reported as such.
    Fill();
    std::string before = Tables();
    LoadSituationFile("NOSUCH");
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(RowAt(1, 59, 18), "NOSUCH.BK-NotFound");
    EXPECT_EQ(S.LastError, ErrFileNotFound);
}

TEST_F(Backup, AFailedSaveKeepsTheOldFileAndGoesOn) {
    struct Case { const char* why; bool full; };
    const Case cases[] = {
        // The new copy cannot be made: a directory stands in its way.
        {"no room for the new copy", false},
        // The new copy is begun on a disk that is full.
        {"a disk that is full", true},
    };
    for (const Case& c : cases) {
        for (const char* file : {"BACKUP.BK", "CFIG212.KVO"}) {
            Cls();
            WriteFile(file, "the old copy\r\n");
            // A save writes to this name first and puts the result in place of the old file only
            // when it is complete. A directory of the same name stops it at the start.
            std::string tmp = dir + "/" + file + ".kvor-tmp";
            std::filesystem::remove_all(tmp);
            if (!c.full) std::filesystem::create_directory(tmp);
            Fill();
            S.LastError = 0;
            {
                // The limit holds only inside these braces, so that the checks and the next case's
                // WriteFile are not caught by it. 1 << 30 bytes is as good as no limit here.
                FileSizeLimit disk(c.full ? 0 : 1 << 30);
                if (std::string(file) == "BACKUP.BK") {
                    TestPlatform::Type("\n");
                    SaveSituationAs("BACKUP.BK");
                } else {
                    SaveConfig();
                    EXPECT_EQ(Row(23).find("DONE"), std::string::npos) << c.why;
                }
            }
            EXPECT_EQ(ReadFile(file), "the old copy\r\n") << c.why << " " << file;
            // The configuration's name is shown with its leading backslash, the backup's without
            // one.
            EXPECT_EQ(Trim(RowAt(1, 59, 22)), std::string(file[0] == 'C' ? "\\" : "") + file + "-NotSaved") << c.why;
            EXPECT_NE(S.LastError, 0) << c.why;
            std::filesystem::remove_all(tmp);
        }
    }
    // And the station is still at work: the next save goes through.
    TestPlatform::Type("\n");
    SaveSituationAs("BACKUP.BK");
    EXPECT_EQ(ReadFile("BACKUP.BK"), FilledFile());
}

TEST_F(Backup, AnyKeyButQResumes) {
    // F1 is an extended key, which must count as one answer and leave nothing behind to be taken
    // for a command.
    for (const std::string& key : {std::string("\r"), std::string("x"), ExtKey(Scan::F1)}) {
        Press("Q", key);
        EXPECT_EQ(Row(1), "KVOR HAS RESUMED PROCESSING...");
        EXPECT_EQ(Row(23), "Enter next KVOR command...");
    }
    EXPECT_FALSE(Exists("BACKUP.BK"));
    // The TNC's commands go out only after the second Q, so a quit called off sends nothing.
    EXPECT_EQ(SerialSent(1), "");
}

TEST_F(Backup, QuitHandsTheTncBackAndWritesTheBackup) {
    struct Case { std::string typed, path, tnc, file; bool xmt; };
    // While transmitting, the answers are Q, the beacon interval and the file name; otherwise the
    // interval is not asked for. The path WIDE,GATE brings one more command, which sets the path
    // back to RELAY.
    const Case cases[] = {
        // RETURN twice: beacon every 100, BACKUP.BK.
        {"q\n\n", "RELAY", "\x03" "B E 100\rEcho on\rFlow on\rBK on\rAUTO ON\r", "BACKUP.BK", true},
        {"Q30\nFIELDDAY\n", "WIDE,GATE", "\x03" "B E 30\rEcho on\rFlow on\rBK on\rAUTO ON\rUN KVOR VIA RELAY\r",
         "FIELDDAY.BK", true},
        // Not transmitting: the TNC is left alone.
        {"q\n", "RELAY", "", "BACKUP.BK", false},
    };
    for (const Case& c : cases) {
        Cls();
        SerialClearSent(1);
        for (const char* f : {"BACKUP.BK", "FIELDDAY.BK"}) std::filesystem::remove(dir + "/" + f);
        Fill();
        S.XmtOn = c.xmt;
        S.UnprotoPath = c.path;
        try {
            Press("Q", c.typed);
            ADD_FAILURE() << "the program went on after Q Q";
        } catch (const ProgramEnded& e) {
            EXPECT_EQ(e.code, 0);
        }
        // An answer left over would mean that fewer questions were asked than the case counts on.
        EXPECT_FALSE(KeyWaiting()) << c.typed;
        EXPECT_EQ(SerialSent(1), c.tnc) << c.typed;
        EXPECT_EQ(ReadFile(c.file), FilledFile()) << c.typed;
        if (c.file != "BACKUP.BK") {
            // A named backup takes the place of the standard one; the two are not both written.
            EXPECT_FALSE(Exists("BACKUP.BK"));
        }
        if (c.xmt) {
            EXPECT_EQ(Row(7), "  Your latest posit is in your TNC BText set for every 16 minutes. If you want");
            EXPECT_EQ(Row(15), "   KVOR has modified a few of your TNC parameters as follows:");
            EXPECT_EQ(Pixel(0, 180), 12);
            Dump("quit");
        }
    }
}

TEST_F(Backup, TheQuietQuitAsksNothing) {
    Fill();
    S.UnprotoPath = "RELAY";
    // Uses what RETURN would have given at the questions: an interval of 100 and BACKUP.BK. It
    // returns to its caller, so it can be called again below.
    QuitQuietly();
    EXPECT_EQ(SerialSent(1), "\x03" "B E 100\rEcho on\rFlow on\rBK on\rAUTO ON\r");
    EXPECT_EQ(ReadFile("BACKUP.BK"), FilledFile());
    // A save begun and not finished is dropped, not put in place.
    ASSERT_EQ(FsOpen(4, "HALF.BK", FileMode::Output), 0);
    // The file is open and never closed. The quit must drop it, since half a backup under its
    // proper name would look like a whole one.
    FsWrite(4, "half of it");
    QuitQuietly();
    EXPECT_FALSE(Exists("HALF.BK"));
    EXPECT_EQ(ReadFile("BACKUP.BK"), FilledFile());
}

