// The configuration file and the start-up questions: the answer rules, the
// periods, the 21 lines written and read back, and start-up choosing
// between the file and the questions.
#include <filesystem>

#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "map/cursor.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

class Config : public OpsTest {
protected:
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }
};

TEST_F(Config, StartupQuestionsAndTheirAnswerRules) {
    struct Case {
        const char* name;
        const char* typed;
        const char* call9;
        bool tnc;
        const char* tncPort;
        const char* tncBaud;
        bool hf;
        const char* navPort;
        bool gps, wx, rain;
        const char* navBaud;
        float refresh, positPeriod;
        bool zulu, xmt;
    };
    const Case cases[] = {
        // A call of fewer than 3 characters, no TNC and no navigation port.
        {"nocall", "ab\nn\nN\n\n", "NOCALL   ", false, "NONE", "9600", false, "NONE", false, false, false, "4800", 60, 120, false, false},
        {"empty call", "\n\n\n\n\n\n", "NOCALL   ", true, "COM1:", "9600", false, "NONE", false, false, false, "4800", 60, 120, false, true},
        // Cut to 9 and upper-cased; HF by its first letter; Zulu.
        {"long call", "n0abcdefghij\n\n\nhigh\nn\nz\n", "N0ABCDEFG", true, "COM1:", "9600", true, "NONE", false, false, false, "4800", 60, 120, true, true},
        // Both on COM2: the conflict, no navigation device.
        {"port conflict", "W1AW\n2\n4800\n\n2\n\n", "W1AW     ", true, "COM2:", "4800", false, "COM2:", false, false, false, "4800", 60, 120, false, true},
        // A GPS at the default rate; periods below their limits.
        {"gps", "w1aw\n1\n\n\n2\ng\n\n5\n5\n\n", "W1AW     ", true, "COM1:", "9600", false, "COM2:", true, false, false, "4800", 10, 120, false, true},
        {"gps periods", "w1aw\n1\n\n\n2\n\n38400\n\n20\n\n", "W1AW     ", true, "COM1:", "9600", false, "COM2:", true, false, false, "38400", 60, 20, false, true},
        // A weather station: 2400 baud, and the position every 720 seconds
        // without its question.
        {"weather", "w1aw\n1\n\n\n2\nw\nY\n30\n\n", "W1AW     ", true, "COM1:", "9600", false, "COM2:", false, true, true, "2400", 30, 720, false, true},
        {"weather, no gauge", "w1aw\nN\n2\nW\nN\n\n\n", "W1AW     ", false, "NONE", "9600", false, "COM2:", false, true, false, "2400", 60, 720, false, false},
    };
    for (const Case& c : cases) {
        S = Station{};
        RefreshTimeGroups();
        Cls();
        // All answers but the last are typed ahead; the screen is read while
        // the last question waits.
        std::string typed = c.typed;
        size_t cut = typed.rfind('\n', typed.size() - 2);
        std::string row23, row24;
        TestPlatform::Type(typed.substr(0, cut + 1));
        TestPlatform::WhenIdle([&, last = typed.substr(cut + 1)] {
            row23 = Row(23);
            row24 = Row(24);
            TestPlatform::Type(last);
        });
        StartupQueries();
        EXPECT_FALSE(KeyWaiting()) << c.name;
        EXPECT_EQ(S.OwnCall9, c.call9) << c.name;
        EXPECT_EQ(S.TncEnabled, c.tnc) << c.name;
        EXPECT_EQ(S.TncComPort, c.tncPort) << c.name;
        EXPECT_EQ(S.TncBaud, c.tncBaud) << c.name;
        EXPECT_EQ(S.HfMode, c.hf) << c.name;
        EXPECT_EQ(S.NavComPort, c.navPort) << c.name;
        EXPECT_EQ(S.GpsEnabled, c.gps) << c.name;
        EXPECT_EQ(S.WxStation, c.wx) << c.name;
        EXPECT_EQ(S.RainGauge, c.rain) << c.name;
        EXPECT_EQ(S.NavBaud, c.navBaud) << c.name;
        EXPECT_EQ(S.NavRefresh, c.refresh) << c.name;
        EXPECT_EQ(S.PositPeriod, c.positPeriod) << c.name;
        EXPECT_EQ(S.ZuluClock, c.zulu) << c.name;
        EXPECT_EQ(S.XmtOn, c.xmt) << c.name;
        EXPECT_EQ(S.TncMode, "TNC");
        // The own record starts at the default position, stamped as the
        // clock stood before the questions.
        EXPECT_EQ(S.PositList[0].Trimmed(), std::string(c.call9) + " " + S.TimeGroupSp + "@" + S.TimeGroup +
                                                "/0000.00N/00000.00W/Default Posit") << c.name;
        EXPECT_TRUE(S.OwnPosDefault);
        EXPECT_EQ(S.CurrentScreen, "MAP");
        // The clock question comes last.
        EXPECT_EQ(row23, " PC clock running on (Z)ulu or (L)ocal (L)?") << c.name;
        bool conflict = row24 == "*** COMM PORT CONFLICT.  GPS/LORAN IGNORED!";
        if (conflict) Dump("conflict");
        EXPECT_EQ(conflict, std::string(c.name) == "port conflict") << c.name;
    }
}

TEST_F(Config, PeriodsAndTheirLimits) {
    struct Case { const char* typed; bool wx; float refresh, posit; };
    const Case cases[] = {
        {"5\n5\n", false, 10, 120},       // below 10 is 10; below 20 is 120, not 20
        {"\n20\n", false, 60, 20},        // an empty answer keeps the value
        {"abc\nxyz\n", false, 10, 120},   // not a number: 0
        {"45\n300\n", false, 45, 300},
        {"15\n", true, 15, 720},          // a weather station: no question
        // Beyond single precision, or beyond a day: refused, the values stay.
        {"1e39\n-1e39\n", false, 60, 120},
        {"4e38\n86401\n", false, 60, 120},
    };
    for (const Case& c : cases) {
        S.NavRefresh = 60;
        S.PositPeriod = 120;
        S.WxStation = c.wx;
        TestPlatform::Type(c.typed);
        SetPeriods();
        EXPECT_FALSE(KeyWaiting()) << c.typed;
        EXPECT_EQ(S.NavRefresh, c.refresh) << c.typed;
        EXPECT_EQ(S.PositPeriod, c.posit) << c.typed;
        EXPECT_EQ(Row(23), "") << c.typed;
        if (c.refresh == 60 && c.posit == 120) {
            EXPECT_EQ(Right(Trim(RowAt(1, 59, 22)), 5), "-Bad#") << c.typed;
        }
        Cls();
    }
    // A baud rate typed must be one.
    for (const char* baud : {"1e300", "fast", "9600.5"}) {
        S = Station{};
        Cls();
        TestPlatform::Type(std::string("w1aw\n1\n") + baud + "\n\nn\n\n");
        StartupQueries();
        EXPECT_EQ(S.TncBaud, "9600") << baud;
    }
    // alt-S asks the same.
    S.WxStation = false;
    Press(Alt(Scan::AltS), "12\n240\n");
    EXPECT_EQ(S.NavRefresh, 12);
    EXPECT_EQ(S.PositPeriod, 240);
}

TEST_F(Config, SavedAndReadBackWithCommas) {
    S.PositList[0] = "N0CALL    221200 @221200/4012.34N/07512.34W-Home, sweet, home";
    S.TncComPort = "COM2:";
    S.TncMode = TncModes::Tnc;
    S.TncEnabled = true;
    S.TncBaud = "4800";
    S.CentreLat = 40.5f;
    S.CentreLon = -1.25f;
    S.Range = 32;
    S.UnprotoPath = "WIDE1-1,WIDE2-2";
    S.HfMode = true;
    S.GpsEnabled = true;
    S.NavComPort = "COM1:";
    S.NavBaud = "38400";
    S.RainGauge = true;
    S.NavRefresh = 45;
    S.ZuluClock = true;
    Press(Alt(Scan::AltC), "s\n");
    EXPECT_EQ(Row(23), "Saving Configuration to \\CFIG212.KVO...  DONE!");
    EXPECT_EQ(S.CurrentScreen, "MAP");
    // At the root of the station directory.
    ASSERT_TRUE(Exists("CFIG212.KVO"));
    auto lines = Lines(ReadFile("CFIG212.KVO"));
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "N0CALL    221200 @221200/4012.34N/07512.34W-Home, sweet, home");
    EXPECT_EQ(lines[3], "-1 ");
    EXPECT_EQ(lines[5], " 0 ");
    EXPECT_EQ(lines[6], " 40.5 ");
    EXPECT_EQ(lines[7], "-1.25 ");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "WIDE1-1,WIDE2-2");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[18], " 45 ");
    EXPECT_EQ(lines[19], "-1 ");

    // Read back later in a fresh station: the record is stamped with the
    // time of the reading.
    S = Station{};
    TestPlatform::SetTime(13, 45, 0);
    RefreshTimeGroups();
    S.LastError = 0;
    ReadConfig();
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221345 @221200/4012.34N/07512.34W-Home, sweet, home");
    EXPECT_EQ(S.OwnCall9, "N0CALL   ");
    EXPECT_EQ(S.TncComPort, "COM2:");
    EXPECT_TRUE(S.TncEnabled);
    EXPECT_EQ(S.TncBaud, "4800");
    EXPECT_FALSE(S.SatnavEnabled);
    EXPECT_EQ(S.CentreLat, 40.5f);
    EXPECT_EQ(S.CentreLon, -1.25f);
    EXPECT_EQ(S.Range, 32);
    EXPECT_EQ(S.UnprotoPath, "WIDE1-1,WIDE2-2");
    EXPECT_TRUE(S.HfMode);
    EXPECT_TRUE(S.GpsEnabled);
    EXPECT_EQ(S.NavComPort, "COM1:");
    EXPECT_EQ(S.NavBaud, "38400");
    EXPECT_FALSE(S.WxStation);
    EXPECT_TRUE(S.RainGauge);
    EXPECT_EQ(S.NavRefresh, 45);
    EXPECT_TRUE(S.ZuluClock);
}

// The settings after line 22 are named, one a line, each written only when
// it differs from its default.
TEST_F(Config, NamedSettingsFollowLine22) {
    const std::string file21 = "K1ABC     221200 @221200/4000.00N/07500.00W-\r\nCOM1:\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n"
                               " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n"
                               " 60 \r\n-1 \r\n 0 \r\n";
    struct Case {
        const char* name;
        std::string tail;
        int error;
        bool forms, all;
    };
    const Case cases[] = {
        {"none: the defaults", "", 0, false, false},
        {"on after line 22", " 0 \r\nFORMS=-1\r\n", 0, true, false},
        {"blanks about the name and value", "-1 \r\n FORMS = -1 \r\n", 0, true, true},
        {"off", " 0 \r\nFORMS=0\r\n", 0, false, false},
        {"a name the station does not know is passed over", " 0 \r\nLATER=7\r\nFORMS=-1", 0, true, false},
        {"not after line 22 of its own: a line 22 that is no flag", "FORMS=-1\r\n", ErrBadFileNumber, false, false},
        {"a value that cannot be refuses the file", " 0 \r\nFORMS=yes\r\n", ErrBadFileNumber, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S = Station{};
        S.LastError = 0;
        WriteFile("CFIG212.KVO", file21 + c.tail);
        ReadConfig();
        EXPECT_EQ(S.LastError, c.error);
        EXPECT_EQ(S.TodaysForms, c.forms);
        EXPECT_EQ(S.AllDestinations, c.all);
        EXPECT_EQ(S.OwnCall9, c.error ? "         " : "K1ABC    ");
    }
    // Written: line 22 (off here) and the one setting that is not at its
    // default; read back the same.
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    S = Station{};
    S.PositList[0] = "K1ABC     221200 @221200/4000.00N/07500.00W-";
    S.TncComPort = "NONE";
    S.TodaysForms = true;
    SaveConfig();
    auto lines = Lines(ReadFile("CFIG212.KVO"));
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[21], " 0 ");
    EXPECT_EQ(lines[22], "FORMS=-1");
    S = Station{};
    ReadConfig();
    EXPECT_EQ(S.LastError, 0);
    EXPECT_TRUE(S.TodaysForms);
    EXPECT_FALSE(S.AllDestinations);
}

TEST_F(Config, AllDestinationsAreALineAfterThe21WrittenOnlyWhenOn) {
    const std::string file21 = "K1ABC     221200 @221200/4000.00N/07500.00W-\r\nCOM1:\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n"
                               " 40 \r\n 75 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n"
                               " 60 \r\n-1 \r\n 0 \r\n";
    struct Case {
        const char* name;
        std::string file;
        int error;
        bool all;
    };
    const Case cases[] = {
        {"21 lines: the default", file21, 0, false},
        {"on", file21 + "-1 \r\n", 0, true},
        {"off", file21 + " 0 \r\n", 0, false},
        {"on, without its line end", file21 + "-1", 0, true},
        {"a line more is not read", file21 + "-1 \r\nmore\r\n", 0, true},
        {"not a number", file21 + "yes\r\n", ErrBadFileNumber, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S = Station{};
        S.LastError = 0;
        WriteFile("CFIG212.KVO", c.file);
        ReadConfig();
        EXPECT_EQ(S.LastError, c.error);
        EXPECT_EQ(S.AllDestinations, c.all);
        // A file that fails its check is refused whole.
        EXPECT_EQ(S.OwnCall9, c.error ? "         " : "K1ABC    ");
    }
    // What ctrl-O is when the configuration is saved, the station starts
    // with; off, the file keeps its 21 lines.
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "ctrl-O on" : "ctrl-O off");
        S = Station{};
        S.PositList[0] = "K1ABC     221200 @221200/4000.00N/07500.00W-";
        S.TncComPort = "NONE";
        S.BeaconsOnly = !all;
        SaveConfig();
        auto lines = Lines(ReadFile("CFIG212.KVO"));
        ASSERT_EQ(lines.size(), all ? 22u : 21u);
        if (all) {
            EXPECT_EQ(lines[21], "-1 ");
        }
        S = Station{};
        Cls();
        StartUp();
        EXPECT_EQ(S.LastError, 0);
        EXPECT_EQ(S.BeaconsOnly, !all);
        // ctrl-O still switches.
        Press("\x0f");
        EXPECT_EQ(S.BeaconsOnly, all);
    }
}

TEST_F(Config, AMissingShortOrDamagedFileLeadsToTheQuestions) {
    // No file: the name and "-NotFound" on row 1.
    ReadConfig();
    EXPECT_EQ(S.LastError, 53);
    EXPECT_EQ(RowAt(1, 59, 21), "\\CFIG212.KVO-NotFound");

    // Ten lines: no message; what was read is kept, the rest unchanged.
    Cls();
    S.LastError = 0;
    WriteFile("CFIG212.KVO", "K1ABC     221200 @221200/4000.00N/07500.00W-\r\nCOM2:\r\nTNC\r\n-1 \r\n1200\r\n 0 \r\n"
                             " 41 \r\n 76 \r\n 16 \r\n\r\n");
    ReadConfig();
    EXPECT_EQ(S.LastError, 62);
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(S.OwnCall9, "K1ABC    ");
    EXPECT_EQ(S.TncBaud, "1200");
    EXPECT_EQ(S.Range, 16);
    EXPECT_EQ(S.UnprotoPath, "RELAY");
    EXPECT_EQ(S.NavRefresh, 60);

    // A value that cannot be: the file is refused whole, every setting
    // stays as it was (none of the lines before the bad one is taken), and
    // the questions follow too.
    struct Bad { const char* why; int line; const char* value; };
    const Bad bad[] = {
        {"a number that is not one", 7, "forty"},
        {"a latitude beyond single precision", 7, "1e39"},
        {"a range of 0", 9, " 0 "},
        {"a range beyond single precision", 9, "-1E+39"},
        {"a baud rate beyond any", 5, "1e300"},
        {"a baud rate that is no number", 16, "fast"},
        {"a flag beyond single precision", 13, "1e99"},
        {"a refresh period beyond a day", 19, " 1E+06 "},
    };
    for (const Bad& b : bad) {
        S = Station{};
        Cls();
        S.LastError = 0;
        std::vector<std::string> lines = {"K1ABC     221200 @221200/4000.00N/07500.00W-", "COM2:", "TNC", "-1 ", "1200",
                                          " 0 ", " 41 ", " 75 ", " 64 ", "", "WIDE", "", " 0 ", " 0 ", "NONE", "4800",
                                          " 0 ", " 0 ", " 60 ", "-1 ", " 0 "};
        lines[size_t(b.line - 1)] = b.value;
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        WriteFile("CFIG212.KVO", text);
        ReadConfig();
        EXPECT_EQ(S.LastError, ErrBadFileNumber) << b.why;
        EXPECT_EQ(RowAt(1, 59, 17), "\\CFIG212.KVO-Bad#") << b.why;
        EXPECT_EQ(S.OwnCall9, Station{}.OwnCall9) << b.why;
        EXPECT_EQ(S.TncComPort, "COM1:") << b.why;
        EXPECT_EQ(S.TncBaud, "9600") << b.why;
        EXPECT_EQ(S.CentreLat, 0) << b.why;
        EXPECT_EQ(S.Range, 64) << b.why;
        EXPECT_EQ(S.UnprotoPath, "RELAY") << b.why;
    }
    // A control character in a line is a blank: each value stays one line.
    S = Station{};
    RefreshTimeGroups();
    S.LastError = 0;
    WriteFile("CFIG212.KVO", "K1ABC     221200 @221200/4000.00N/07500.00W-Home\x01\x1a\r\nCOM1:\r\nTNC\r\n 0 \r\n9600\r\n"
                             " 0 \r\n 40 \r\n 75 \r\n 64 \r\n\r\nRELAY,\x03WIDE\r\n\r\n 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n"
                             " 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
    ReadConfig();
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(S.PositList[0].Trimmed(), "K1ABC     221200 @221200/4000.00N/07500.00W-Home");
    EXPECT_EQ(S.UnprotoPath, "RELAY, WIDE");
}

TEST_F(Config, StartUpAsksOnlyWithoutAFile) {
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    TestPlatform::Type("k1abc\nn\nn\n\n");
    StartUp();
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(S.OwnCall, "K1ABC");
    EXPECT_TRUE(S.OwnPosDefault);
    EXPECT_EQ(S.LastError, 0);
    EXPECT_EQ(Row(23), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **");
    // The answers were saved as the questions ended: the next start reads
    // the file and asks nothing.  The position is still the default one,
    // so the map asks for it again.
    S = Station{};
    Cls();
    StartUp();
    EXPECT_EQ(S.OwnCall, "K1ABC");
    EXPECT_TRUE(S.OwnPosDefault);
    EXPECT_EQ(S.TncComPort, "NONE");
    EXPECT_EQ(Row(1).find("NotFound"), std::string::npos);
    EXPECT_EQ(Row(23), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **");
}

TEST_F(Config, AlterDeletesTheFile) {
    WriteFile("CFIG212.KVO", "old\r\n");
    S.OwnCall9 = "K1ABC    ";
    Press(Alt(Scan::AltC), "x\n");
    EXPECT_TRUE(Exists("CFIG212.KVO"));
    Press(Alt(Scan::AltC), "a\n");
    EXPECT_FALSE(Exists("CFIG212.KVO"));
    EXPECT_EQ(S.OwnCall9, "");
    EXPECT_EQ(Row(23), " CONFIG file has been deleted.  Quit and RESTART program.");
}

// ---- What the station keeps between runs ----------------------------------

TEST_F(Config, TheAnswersAreSavedAsTheQuestionsEndKeepingTheFileTheyReplace) {
    WriteFile("MAPLIST.map", "39\r\n76\r\n64\r\n0\r\n");
    struct Case { const char* name; const char* before; };
    const Case cases[] = {
        {"no file", nullptr},
        {"a file refused (a baud rate that is none)",
         "K9OLD     221200 @221200/4000.00N/07500.00W-\r\nCOM1:\r\nTNC\r\n-1 \r\n96OO\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S = Station{};
        Cls();
        for (const char* f : {"CFIG212.KVO", "CFIG212.KVO~"}) std::filesystem::remove(dir + "/" + f);
        if (c.before) WriteFile("CFIG212.KVO", c.before);
        TestPlatform::Type("k1abc\nn\nn\n\n");
        StartUp();
        ASSERT_FALSE(KeyWaiting());
        // The 21 lines and a station of today's: line 22 (every
        // destination) and its named settings.
        auto lines = Lines(ReadFile("CFIG212.KVO"));
        ASSERT_EQ(lines.size(), 24u);
        EXPECT_EQ(Left(lines[0], 10), "K1ABC     ");
        EXPECT_EQ(lines[1], "NONE");
        EXPECT_EQ(lines[21], "-1 ");
        EXPECT_EQ(lines[22], "FORMS=-1");
        EXPECT_EQ(lines[23], "DIGI=OFF");
        if (c.before) {
            EXPECT_EQ(ReadFile("CFIG212.KVO~"), c.before);
        } else {
            EXPECT_FALSE(Exists("CFIG212.KVO~"));
        }
        // The next start asks nothing: nothing typed, and the call is the
        // one answered.
        S = Station{};
        Cls();
        StartUp();
        EXPECT_EQ(S.OwnCall, "K1ABC");
        EXPECT_EQ(S.LastError, 0);
        EXPECT_EQ(S.TncComPort, "NONE");
    }
    // alt-C S keeps the file it replaces as well.
    const std::string before = ReadFile("CFIG212.KVO");
    S.NavRefresh = 30;
    SaveConfig();
    EXPECT_EQ(ReadFile("CFIG212.KVO~"), before);
    EXPECT_NE(ReadFile("CFIG212.KVO"), before);
}

TEST_F(Config, APlacedPositionIsWhereTheNextStartBegins) {
    WriteFile("MAPLIST.map", "39\r\n77\r\n64\r\n0\r\n");
    // The first start: the questions (the TNC on COM1), then the own
    // station placed with the cursor and Ins, then Q, Q and RETURN twice.
    TestPlatform::Type("k1abc\n\n\n\nn\n\n");
    StartUp();
    ASSERT_TRUE(S.OwnPosDefault);
    ASSERT_TRUE(S.TncEnabled);
    S.CursorLat = 39.5f;
    S.CursorLon = 76.5f;
    ShowCursor();
    Press(ExtKey(Scan::Ins), "\n\n\nHome\n\ny\n");
    ASSERT_EQ(S.PositList[0].Field(25, 19), "/3930.00N/07630.00W");
    try {
        Press("Q", "q\n\n");
        ADD_FAILURE() << "the program went on after Q Q";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    // The next start: no question, the map centred on the placed position,
    // and the next position report carries it.
    for (int ch : {1, 2}) SerialClose(ch);
    S = Station{};
    Cls();
    StartUp();
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(S.OwnCall, "K1ABC");
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_FLOAT_EQ(S.CentreLat, 39.5f);
    EXPECT_FLOAT_EQ(S.CentreLon, 76.5f);
    EXPECT_EQ(S.Range, 64);
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/3930.00N/07630.00W");
    // The questions made a station of today: its position goes out with no
    // time stamp.
    SerialClearSent(1);
    const float t0 = Timer();
    while (SerialSent(1).find("=3930.00N/07630.00W/Home\r") == std::string::npos && Timer() < t0 + 30) {
        TestPlatform::Step(1);
        MainLoopPass();
    }
    EXPECT_NE(SerialSent(1).find("\r=3930.00N/07630.00W/Home\r"), std::string::npos) << SerialSent(1);
}

TEST_F(Config, TheQuitKeepsAChangedOwnPositionInLineOne) {
    const std::string own = "K1ABC     221200 @221200/3900.00N/07700.00W-Home";
    const std::string rest = "COM1:\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n 40 \r\n 75 \r\n 16 \r\n\r\nRELAY,WIDE\r\n\r\n"
                             " 0 \r\n 0 \r\nNONE\r\n4800\r\n 0 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\nFORMS=-1 \r\n";
    const std::string file = own + "\r\n" + rest;
    struct Case {
        const char* name;
        std::string ownNow;       // PositList entry 0 at the quit
        bool present;             // the file is there
        std::string line1, centre;  // "" when the file stays as it was
    };
    const Case cases[] = {
        {"unchanged", own, true, "", ""},
        {"a position typed with ctrl-F", "K1ABC     221200 +221200/3930.00N/07630.00W-Home", true,
         "K1ABC     221200 +221200/3930.00N/07630.00W-Home", " 39.5 | 76.5 "},
        {"a receiver's fix", "K1ABC     221200 z221235/4807.50N/01131.00Eo084/022/RMC Fix", true,
         "K1ABC     221200 z221235/4807.50N/01131.00Eo084/022/RMC Fix", " 48.125 |-11.51667 "},
        {"the default position, as a receiver without a fix leaves it",
         "K1ABC     221200 @221200/0000.00N/00000.00W/Default Posit", true, "", ""},
        {"deleted with alt-C A", "K1ABC     221200 +221200/3930.00N/07630.00W-Home", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S = Station{};
        S.XmtOn = false;
        for (const char* f : {"CFIG212.KVO", "CFIG212.KVO~"}) std::filesystem::remove(dir + "/" + f);
        if (c.present) WriteFile("CFIG212.KVO", file);
        S.PositList[0] = c.ownNow;
        EXPECT_TRUE(QuitQuietly());
        if (!c.present) {
            EXPECT_FALSE(Exists("CFIG212.KVO"));
            continue;
        }
        if (c.line1.empty()) {
            EXPECT_EQ(ReadFile("CFIG212.KVO"), file);
            EXPECT_FALSE(Exists("CFIG212.KVO~"));
            continue;
        }
        auto lines = Lines(ReadFile("CFIG212.KVO"));
        auto was = Lines(file);
        ASSERT_EQ(lines.size(), was.size());
        EXPECT_EQ(lines[0], c.line1);
        EXPECT_EQ(lines[6] + "|" + lines[7], c.centre);
        // Everything else as it was, and the file before as the kept one.
        for (size_t i = 1; i < lines.size(); i++) {
            if (i != 6 && i != 7) {
                EXPECT_EQ(lines[i], was[i]) << "line " << i + 1;
            }
        }
        EXPECT_EQ(ReadFile("CFIG212.KVO~"), file);
    }
}

