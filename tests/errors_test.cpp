// The error handler's outcomes, the station's file and port operations, and
// the crash report.
#include "core/errors.h"
#include "core/io.h"
#include "core/station.h"
#include "core/text.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/harness.h"

// Checks how a failed file or port call ends: with a value the caller can go on with, or with the
// program's end. The first test calls the handler directly and the last-but-two kinds of call
// reach it through files and ports; either way the traces compared are S.LastError, the returned
// value and the mark on screen row 1 from column 59. The tests read the handler's view of things
// from S, so they set fields such as S.CurrentFileName before the call that fails. The crash tests
// must also type their RETURN ahead, because the handler then leaves by throwing ProgramEnded.
class Errors : public StationTest {};

TEST_F(Errors, MarksOnRowOneAndWhatFollows) {
    struct Case { int err; bool gps; bool retry; const char* mark; };
    Case cases[] = {
        {57, false, true, "  I/O-glitch-"},
        {69, false, true, " Comm-buffer-overflow"},
        {69, true, true, ""},
        {53, false, false, "CFIG212.KVO-NotFound"},
        {52, false, false, "CFIG212.KVO-Bad#"},
        {64, false, false, "CFIG212.KVO-BadName"},
        // A full disk: the file is not saved and the station goes on.
        {61, false, false, "CFIG212.KVO-NotSaved"},
        {62, false, false, ""},
    };
    for (const Case& c : cases) {
        // The screen is cleared for each case because some expect no mark: 69 with the GPS on
        // directly follows 69 with it off, whose overflow text would otherwise still stand on row
        // 1.
        Cls();
        S.GpsEnabled = c.gps;
        S.CurrentFileName = "CFIG212.KVO";
        EXPECT_EQ(ErrorHandler(c.err), c.retry) << c.err;
        EXPECT_EQ(S.LastError, c.err);
        // The 22 columns from 59 reach the right edge at column 80. Both sides are trimmed, so the
        // leading blanks of the two port marks are not compared here.
        EXPECT_EQ(Trim(RowAt(1, 59, 22)), Trim(c.mark)) << c.err;
    }
}

TEST_F(Errors, AMissingFileIsReportedAndTheProgramGoesOn) {
    S.CurrentFileName = "NOSUCH.MAP";
    EXPECT_FALSE(OpenFile(3, "NOSUCH.MAP", FileMode::Input));
    EXPECT_EQ(S.LastError, 53);
    // The mark takes its name from S.CurrentFileName, set above; 19 columns hold exactly the 10
    // characters of the name and the 9 of "-NotFound".
    EXPECT_EQ(RowAt(1, 59, 19), "NOSUCH.MAP-NotFound");
    S.CurrentFileName = "..";
    EXPECT_FALSE(OpenFile(3, "../outside", FileMode::Input));
    EXPECT_EQ(S.LastError, 64);
}

TEST_F(Errors, ReadingPastTheEndLeavesTheValueAndGoesOn) {
    WriteFile("SHORT.TXT", "one\r\n");
    ASSERT_TRUE(OpenFile(3, "short.txt", FileMode::Input));   // any letter case
    EXPECT_EQ(LineInputFile(3), "one");
    // End of file is already true once the only line is read, before any read has failed.
    EXPECT_TRUE(EofFile(3));
    // Cleared so that the 62 below can only come from the second read.
    S.LastError = 0;
    EXPECT_EQ(LineInputFile(3), "");
    EXPECT_EQ(S.LastError, 62);
    CloseFile(3);
}

TEST_F(Errors, ADeviceThatFailsEveryTimeIsRetriedThenPassedOver) {
    S.TncEnabled = true;
    OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    TestPlatform::Feed(1, "abc");
    TestPlatform::FailPort(1, 57);
    EXPECT_EQ(Loc(1), 3);   // one glitch, retried
    EXPECT_EQ(RowAt(1, 59, 13), "  I/O-glitch-");
    // An overflow reported once: the read is repeated and goes on.
    TestPlatform::FailPort(1, 69);
    // Loc(1) is evaluated first and gives 3 again, since counting takes nothing out of the buffer;
    // the read then asks for exactly those three bytes.
    EXPECT_EQ(ComInput(1, Loc(1)), "abc");
    EXPECT_EQ(S.LastError, 69);
}

TEST_F(Errors, TheReceiveBufferHoldsWhatWasAskedFor) {
    // A port that overflows (a GPS's) loses the rest and reports it once.
    S.TncEnabled = true;
    OpenCom(2, "COM2:4800,N,8,1,CS0,DS0,CD0", 16);
    TestPlatform::Feed(2, std::string(20, 'x'));
    int err;
    // The first call is made for its error alone. The second shows that the report is gone and
    // that 16 of the 20 bytes were kept.
    SerialWaiting(2, err);
    EXPECT_EQ(err, 69);
    EXPECT_EQ(SerialWaiting(2, err), 16);
    EXPECT_EQ(err, 0);
}

TEST_F(Errors, ThePortThatWaitsInTheDeviceLosesNothing) {
    S.TncEnabled = true;
    OpenCom(1, "COM1:9600,N,8,1,CS0,DS0,CD0", 16, FullBuffer::WaitsInDevice);
    TestPlatform::Feed(1, "abcdefghijklmnopqrst");
    int err;
    EXPECT_EQ(SerialWaiting(1, err), 16);
    EXPECT_EQ(err, 0);
    // What did not fit arrives as the station reads, in order, and so
    // does what came after it: no overflow, nothing lost.
    TestPlatform::Feed(1, "uvwxyz");
    EXPECT_EQ(ComInput(1, 10), "abcdefghij");
    // After ten bytes are read, six of the first 16 remain ("klmnop"), and the ten waiting outside
    // ("qrst" and "uvwxyz") fill the buffer to 16 again.
    EXPECT_EQ(SerialWaiting(1, err), 16);
    EXPECT_EQ(ComInput(1, 16), "klmnopqrstuvwxyz");
    EXPECT_EQ(SerialWaiting(1, err), 0);
    EXPECT_EQ(err, 0);
}

TEST_F(Errors, AnyOtherNumberCrashesWithTheDump) {
    S.CurLatest = 3;
    S.CurPosit = -1;
    S.LatestCount = 12;
    S.PositCount = 5;
    S.AllCount = 7;
    S.TrackCount = 40;
    Line(320, 10.5, 100, 200, 14);
    S.ScratchKey = "L";
    // Typed before the call, as the crash prompt waits for RETURN and control does not come back
    // here to type it.
    TestPlatform::Type("\n");
    try {
        ErrorHandler(75);
        FAIL() << "the crash must end the program";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 1);
    }
    std::string all;
    // Each row ends in a newline so that a pattern starting and ending with one must match a whole
    // row, not a part of a longer one.
    for (int r = 1; r <= 25; r++) all += Row(r) + "\n";
    EXPECT_NE(all.find("KVOR error number = 75.  Here are Variables:"), std::string::npos);
    EXPECT_NE(all.find("\nLM,PM: 3      -1\n"), std::string::npos) << all;
    // The table counts, and the end points of the last line drawn.
    EXPECT_NE(all.find("\na,I,J,K: 12    5             7             40\n"), std::string::npos) << all;
    // Numbers have a sign column and a blank behind them, and the next starts in the following
    // 14-column zone. Here 320 and its blank fill the first zone up to column 14, so 10.5 goes on
    // to the zone at column 29.
    EXPECT_NE(all.find("\nX,Y,X1,Y1 320                10.5          100           200\n"), std::string::npos) << all;
    EXPECT_NE(all.find("A$L"), std::string::npos);
    EXPECT_NE(all.find("Program crashed.  Sorry.  Hit RETURN to return to DOS?"), std::string::npos);
}

TEST_F(Errors, ASyntaxErrorIsNamedBeforeTheCrash) {
    TestPlatform::Type("\n");
    EXPECT_THROW(ErrorHandler(2), ProgramEnded);
    // The name of the error is still on row 1 after the dump has been printed.
    EXPECT_EQ(RowAt(1, 59, 12), "SYNTAX-error");
}

TEST_F(Errors, AWrittenFileReplacesTheOldOneOnlyWhenWhole) {
    WriteFile("BACKUP.BK", "old\r\n");
    ASSERT_TRUE(OpenFile(4, "BACKUP.BK", FileMode::Output));
    PrintFileLn(4, "new");
    EXPECT_EQ(ReadFile("BACKUP.BK"), "old\r\n");   // not yet in place
    FsCloseAll();                                // ended half way
    EXPECT_EQ(ReadFile("BACKUP.BK"), "old\r\n");
    // The lower-case name must replace BACKUP.BK itself and not make a second file beside it.
    ASSERT_TRUE(OpenFile(4, "backup.bk", FileMode::Output));
    PrintFileLn(4, "new");
    EXPECT_TRUE(CloseFile(4));
    EXPECT_EQ(ReadFile("BACKUP.BK"), "new\r\n");
}

TEST_F(Errors, ItemsAndNumbersFromFiles) {
    WriteFile("DATA.TXT", "  48.5, -76.25 ,rest of line\r\nNAME ONE ,\"quoted, text\",7\r\n 3  5\r\n 9,x1\r\n");
    ASSERT_TRUE(OpenFile(3, "DATA.TXT", FileMode::Input));
    bool bad;
    EXPECT_DOUBLE_EQ(InputNumberFile(3, &bad), 48.5);
    EXPECT_FALSE(bad);
    EXPECT_DOUBLE_EQ(InputNumberFile(3, &bad), -76.25);
    EXPECT_EQ(LineInputFile(3), "rest of line");
    EXPECT_EQ(InputItemFile(3), "NAME ONE");
    EXPECT_EQ(InputItemFile(3), "quoted, text");
    EXPECT_EQ(InputItemFile(3), "7");
    // The item "7" ended its line, so this number comes from the third line, where blanks alone
    // separate 3 from 5.
    EXPECT_DOUBLE_EQ(InputNumberFile(3), 3);
    EXPECT_DOUBLE_EQ(InputNumberFile(3), 5);
    EXPECT_DOUBLE_EQ(InputNumberFile(3, &bad), 9);
    InputNumberFile(3, &bad);
    // The item that is no number is used up all the same, which is why the file is at its end
    // below.
    EXPECT_TRUE(bad);
    EXPECT_TRUE(EofFile(3));
    CloseFile(3);
}

TEST_F(Errors, FileListsMatchWithoutRegardToCase) {
    WriteFile("TK231745.HST", "");
    WriteFile("tk010000.hst", "");
    WriteFile("BACKUP.BK", "");
    auto names = FilesMatching("*.hst");
    ASSERT_EQ(names.size(), 2u);
    // A plain byte comparison puts "TK23" before "tk01"; an order that ignored case would turn the
    // two round.
    EXPECT_EQ(names[0], "TK231745.HST");
    S.CurrentFileName = "*.LOG";
    S.LastError = 0;
    EXPECT_TRUE(FilesMatching("*.LOG").empty());
    EXPECT_EQ(S.LastError, 53);
}
