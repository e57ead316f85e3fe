// The weather station, the typed weather report, the weather line on row 1,
// the satellite-navigation lines, and the period questions.
#include "core/controls.h"
#include "link/schedule.h"
#include "nav/satnav.h"
#include "nav/weather.h"
#include "tests/nav_fixture.h"

// Checks how lines waiting on a serial port become the station's own position record and the
// weather line on screen row 1. Text fed to channel 2 is taken by MainLoopPass, decoded and laid
// into PositList[0] from column 44, from where RunSchedule sends it; a report typed after alt-E
// ends up in the same record. The satellite tests mostly hand lines straight to SatnavFix, which
// holds latitude and longitude in S until a speed line completes the fix. The results depend on
// the shared S, the waiting characters and the test clock, so these have to be set before the pass
// that is checked.
class Weather : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        S.WxStation = true;
        S.XmtOn = false;
        OpenNavPort("2400");
        // An hour is 360000 hundredths, so this is 12:00:00.10 and Timer() gives 43200.1, the
        // value the record test expects in LastWxRead.
        TestPlatform::SetHundredths(12 * 360000 + 10);
    }
    // A reading from the main loop with these lines waiting.
    void ReadingOf(const std::string& waiting) {
        TestPlatform::Feed(2, waiting);
        // Puts the last reading 61 seconds back, so that the pass finds one due whatever an
        // earlier reading left here. The lines have to be waiting before the pass runs.
        S.LastWxRead = Timer() - 61;
        MainLoopPass();
    }
    // F8 hex is the degree sign of the PC character set. As a string of its own it cannot run into
    // the "F" that follows it, which is a hex digit too.
    static std::string Degree() { return "\xF8"; }
};

TEST_F(Weather, DigitsAndFields) {
    // Only the capitals A to F count as digits above 9. '\xff' is negative where char is signed,
    // so a plain table lookup by character would fall outside its table.
    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 0}, {'f', 0},
                                           {'G', 0}, {'x', 0}, {' ', 0}, {'\xff', 0}};
    for (auto [c, v] : digits) EXPECT_EQ(HexDigitValue(c), v) << int(c);
    // Three characters, filled with zeros on the left or cut to the last three: 5 gives 005, 123.4
    // gives 3.4. 1.2f is slightly more than 1.2 as a double and must still read 1.2.
    const std::pair<double, const char*> fields[] = {{5, "005"}, {123.4, "3.4"}, {0.5, "0.5"}, {0, "000"},
                                                     {337, "337"}, {1.2f, "1.2"}, {255, "255"}};
    for (auto [v, t] : fields) EXPECT_EQ(WxField(v), t) << v;
    // The sign stays in front of the zeros: -6 gives -06, not 0-6.
    const std::pair<double, const char*> temperatures[] = {{-6, "-06"}, {-56, "-56"}, {104, "104"}, {0, "000"}};
    for (auto [v, t] : temperatures) EXPECT_EQ(WxTemperature(v), t) << v;
}

TEST_F(Weather, ARecordBecomesTheOwnWeatherText) {
    // The first record traced: character 3 is the direction in steps of 22.5 degrees (4 gives 90,
    // F gives 337), 4 and 5 the speed (05), 6 and 7 the temperature plus 56 (A0 is 160, so 104),
    // and the last four the rain in tenths (000C is 12, so 1.2).
    struct {
        const char* name;
        std::string record;
        bool rainGauge;
        std::string text;   // PositList entry 0 from column 44
        std::string row;    // row 1 from column 17
    } cases[] = {
        {"with the rain gauge", "xx405A00000000C", true, "_090/005/T104/R1.2/WXstn(auto)",
         " N0CALL   090:005 MPH 104" + Degree() + "F 1.2 in"},
        {"without a rain gauge", "xx405A00000000C", false, "_090/005/T104/None/WXstn(auto)",
         " N0CALL   090:005 MPH 104" + Degree() + "F        "},
        {"below zero", "00F003200000000", false, "_337/000/T-06/None/WXstn(auto)",
         " N0CALL   337:000 MPH -06" + Degree() + "F        "},
        {"not hexadecimal digits count as 0", "zz4a50a0000zzz1", true, "_090/005/T-56/R0.1/WXstn(auto)",
         " N0CALL   090:005 MPH -56" + Degree() + "F 0.1 in"},
        {"the most: rain 6553.5 keeps its last three", "00FFFFF0000FFFF", true, "_337/255/T199/R3.5/WXstn(auto)",
         " N0CALL   337:255 MPH 199" + Degree() + "F 3.5 in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh station. The framework has already run SetUp once, so
        // SetUp must bear being run twice without a TearDown between.
        SetUp();
        S.RainGauge = c.rainGauge;
        S.PositList[0] = "N0CALL    221200 @221200/3900.00N/07700.00W-Home of a long comment, kept past the text";
        // Two records of 16 characters make 32 waiting. One is read, and the 16 left are too few
        // for another, so the first copy is the one decoded.
        ReadingOf(c.record + "\r" + c.record + "\r");
        EXPECT_EQ(S.PositList[0].Field(44, int(c.text.size())), c.text);
        // Only the columns of the text change.
        EXPECT_EQ(S.PositList[0].Field(1, 43), "N0CALL    221200 @221200/3900.00N/07700.00W");
        // The old comment's dash stood in column 44 and is missing from this string, hence the -1:
        // a text of 30 characters ends in column 73, and column 74 holds the string's character at
        // index 29.
        EXPECT_EQ(S.PositList[0].From(44 + int(c.text.size())), Pad(std::string("Home of a long comment, kept past the text").substr(c.text.size() - 1), 80 - 43 - int(c.text.size())));
        EXPECT_EQ(RowAt(1, 17, int(c.row.size())), c.row);
        // Colour 9 marks a weather line; a line that could not be decoded leaves 13 at the same
        // point.
        EXPECT_EQ(Pixel(132, 7), 9);
        EXPECT_EQ(S.LastWxRead, 43200.1f);
        TearDown();
    }
}

TEST_F(Weather, TheLastWholeRecordWaitingIsTheOneRead) {
    // 52 characters wait: reading goes on at 52, 36 and 20, and stops at 4. Without the unfinished
    // "0050" the count would be 16 after the second record, and the third would stay unread.
    ReadingOf("00100000000000A\r" "00200000000000B\r" "xx405A00000000C\r" "0050");
    EXPECT_EQ(S.PositList[0].Field(44, 30), "_090/005/T104/None/WXstn(auto)");
    // With 15 to 19 characters waiting no line is read and nothing shown.
    const std::string before = S.PositList[0].Str();
    TestPlatform::SetHundredths(TimerHundredths() + 6200);
    Cls();
    ReadingOf("0F405A000000");
    // The 4 characters left over and these 12.
    EXPECT_EQ(Loc(2), 16);
    EXPECT_EQ(S.PositList[0].Str(), before);
    EXPECT_EQ(RowAt(1, 17, 34), "     Getting WX station data      ");
}

TEST_F(Weather, ARecordIsReadWhateverLineEndItHas) {
    struct Case { const char* name; std::string end; };
    // The rest of a line end must not pass for a line of its own: an empty line is not 15
    // characters long and would take the place of the decoded weather.
    const Case cases[] = {{"CR", "\r"}, {"LF", "\n"}, {"CR LF", "\r\n"}, {"CR LF and an empty line", "\r\n\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ReadingOf("xx405A00000000C" + c.end + "xx405A00000000C" + c.end);
        EXPECT_EQ(S.PositList[0].Field(44, 30), "_090/005/T104/None/WXstn(auto)");
        EXPECT_EQ(Pixel(132, 7), 9);
        TearDown();
    }
}

TEST_F(Weather, ALineOfAnotherLengthIsShownInItsBox) {
    // Only lines of exactly 15 characters are decoded. One character less or more leaves the
    // position record alone, and the raw line is shown, cut to 34 columns so that it cannot run on
    // into row 2.
    struct { const char* name; std::string line; std::string shown; } cases[] = {
        {"14 characters", "xx405A00000000", "xx405A00000000"},
        {"16 characters", "xx405A00000000CC", "xx405A00000000CC"},
        {"a line of noise, in the weather line's width", std::string(60, '#'), std::string(34, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string before = S.PositList[0].Str();
        ReadingOf(c.line + "\r" + c.line + "\r");
        EXPECT_EQ(S.PositList[0].Str(), before);
        EXPECT_EQ(RowAt(1, 17, 34), Pad(c.shown, 34));
        EXPECT_EQ(Row(2), "");
        EXPECT_EQ(Pixel(132, 7), 13);
        TearDown();
    }
}

TEST_F(Weather, AStationSendingNoiseCannotHoldTheReading) {
    // 100 characters every tenth of a second, never a carriage return.
    const float start = Timer();
    // The noise lasts 4 seconds, well past the 2.2 allowed below, so the reading has to give up by
    // itself and not because the characters ran out.
    for (int i = 0; i <= 40; i++) TestPlatform::FeedAt(2, start + 0.1f * float(i), std::string(100, 'E'));
    ReadingOf("");
    EXPECT_LT(Timer() - start, 2.2f);
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 @221200/3900.00N/07700.00W-Home");
}

TEST_F(Weather, ReadAtMostOnceARefreshPeriod) {
    TestPlatform::Feed(2, "xx405A00000000C\r" "xx405A00000000C\r");
    // 30 seconds is inside the refresh period, so all 32 characters stay.
    S.LastWxRead = Timer() - 30;
    MainLoopPass();
    EXPECT_EQ(Loc(2), 32);
    // With a GPS the weather station is not read at all.
    S.GpsEnabled = true;
    S.LastWxRead = Timer() - 61;
    // The GPS reading is not due either; otherwise it could take characters from the same port and
    // hide what is tested.
    S.LastNavRead = Timer();
    MainLoopPass();
    EXPECT_EQ(Loc(2), 32);
    // Lines are read while more than 19 characters wait.
    S.GpsEnabled = false;
    // LastWxRead is still 61 seconds back, so with the GPS off this pass reads one record and
    // leaves the other's 16 characters.
    MainLoopPass();
    EXPECT_EQ(Loc(2), 16);
    EXPECT_EQ(S.PositList[0].Field(44, 30), "_090/005/T104/None/WXstn(auto)");
}

TEST_F(Weather, OnlyTheWeatherTextGoesOnTheAir) {
    S.XmtOn = true;
    S.PositList[0] = "N0CALL    221200 @221200/3900.00N/07700.00W";
    // The lines take 9 and 16 characters, and the 4 zeros keep 20 waiting after the first, so the
    // second is read too. The literal is split after \x03 because the digits 405A would otherwise
    // belong to the escape.
    ReadingOf(std::string("\x03\x1b[2J!xx") + "\r" + "x\x03" "405A00000000C" "\r" "0000");
    ControlsLine();
    // Makes the position report due at once, so that a single RunSchedule sends it.
    S.PosDue = 0;
    ClearSent();
    RunSchedule();
    EXPECT_EQ(Count(Sent(), "@221200/3900.00N/07700.00W_090/005/T104/None/WXstn(auto)\r"), 1) << Sent();
    EXPECT_EQ(Sent().find("\x1b"), std::string::npos);
    EXPECT_EQ(Sent().find('!'), std::string::npos);
    EXPECT_EQ(S.PosPeriod, 720);
}

TEST_F(Weather, ATypedReport) {
    S.PositList[0] = "N0CALL    221200 @221200/3900.00N/07700.00W-Home with a long comment that reaches 80";
    TestPlatform::Key(ExtKey(Scan::AltE));
    // The answers are direction, speed, temperature and rain. Unlike a station's record, a typed
    // report clears the rest of the old comment, up to column 80.
    TestPlatform::Type("45\n7\n68\n0\n");
    DispatchKey();
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 @221200/3900.00N/07700.00W_045/007/T068/R000WXstn(manual)");
    EXPECT_EQ(RowAt(1, 17, 34), " N0CALL   045:007 MPH 068" + Degree() + "F 000 in");
    // Sent with the time it was typed.
    S.XmtOn = true;
    // Half an hour on, the report must still carry 221200, so the stamp is kept in the record and
    // not made when it is sent.
    TestPlatform::SetTime(12, 30, 1);
    RefreshTimeGroups();
    S.PosDue = 0;
    ClearSent();
    RunSchedule();
    EXPECT_EQ(Count(Sent(), "@221200/3900.00N/07700.00W_045/007/T068/R000WXstn(manual)\r"), 1) << Sent();
    // Long answers keep their last three characters; none gives 000.
    TestPlatform::Type("1234\n\n-5\n0.25\n");
    EnterWeatherReport();
    // Answers are filled and cut as text, not as numbers: -5 becomes 0-5 and 0.25 becomes .25. The
    // 37 columns from 44 reach the record's end at 80.
    EXPECT_EQ(S.PositList[0].From(44), Pad("_234/000/T0-5/R.25WXstn(manual)", 37));
}

TEST_F(Weather, TheWeatherLineShowsOtherStations) {
    // alt-W steps through the weather stations; a new report of the one on
    // display shows at once.
    Hear("W3BAY>KVOR:@221155/3853.94N/07626.16W_180/012/T045/None/WXstn(auto)");
    // Has a position but no weather, so alt-W has to step over it.
    Hear("N3ABC>KVOR:!3900.00N/07600.00W>mobile");
    Hear("W3WX>KVOR:!3901.00N/07601.00W_270/020/T033/R0.4/WXstn(auto)");
    TestPlatform::Key(ExtKey(Scan::AltW));
    DispatchKey();
    EXPECT_EQ(S.WxIndex, PositOf("W3BAY"));
    EXPECT_EQ(S.CurPosit, S.WxIndex);
    EXPECT_EQ(RowAt(1, 17, 35), " W3BAY    180:012 MPH 045" + Degree() + "F        ");
    EXPECT_EQ(Pixel(132, 7), 9);
    Hear("W3BAY>KVOR:@221200/3853.94N/07626.16W_190/015/T047/None/WXstn(auto)");
    EXPECT_EQ(RowAt(1, 17, 35), " W3BAY    190:015 MPH 047" + Degree() + "F        ");
    // Another station's report leaves the line alone.
    Hear("W3WX>KVOR:!3901.00N/07601.00W_280/021/T034/R0.5/WXstn(auto)");
    EXPECT_EQ(RowAt(1, 17, 35), " W3BAY    190:015 MPH 047" + Degree() + "F        ");
    TestPlatform::Key(ExtKey(Scan::AltW));
    DispatchKey();
    // The values of the later report: it was stored although the line was showing W3BAY then.
    EXPECT_EQ(RowAt(1, 17, 34), " W3WX     280:021 MPH 034" + Degree() + "F 0.5 in");
    // Past the last one the line is blanked; the next starts again.
    TestPlatform::Key(ExtKey(Scan::AltW));
    DispatchKey();
    EXPECT_EQ(S.WxIndex, -1);
    EXPECT_EQ(RowAt(1, 17, 34), Spaces(34));
}

TEST_F(Weather, AWeatherStationPositionPeriodIsTwelveMinutes) {
    S.HfMode = false;
    ControlsLine();
    EXPECT_EQ(S.PositPeriod, 720);
    WriteFile("CFIG212.KVO", "N0CALL    221200 @221200/3900.00N/07700.00W-Home\r\nNONE\r\nTNC\r\n 0 \r\n9600\r\n 0 \r\n 39 \r\n"
                             " 77 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nCOM2:\r\n2400\r\n-1 \r\n 0 \r\n 60 \r\n-1 \r\n 0 \r\n");
    WriteFile("MAPLIST.map", "39\n77\n64\n0\n");
    // With S made anew, WxStation and the period can only come from the files StartUp reads.
    S = Station{};
    SetComEndpoint(2, "test");
    StartUp();
    EXPECT_TRUE(S.WxStation);
    EXPECT_EQ(S.PositPeriod, 720);
}

TEST_F(Weather, RecordsEndingInCrLfReachThePositionReport) {
    // A weather station on COM2 that sends its record and CR LF every half
    // second, a refresh period of 10 seconds, the TNC on COM1.
    WriteFile("CFIG212.KVO", "N0CALL    221200 @221200/3900.00N/07700.00W-Home\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n"
                             " 0 \r\n 39 \r\n 77 \r\n 64 \r\n\r\nRELAY\r\n\r\n 0 \r\n 0 \r\nCOM2:\r\n2400\r\n-1 \r\n"
                             " 0 \r\n 10 \r\n-1 \r\n 0 \r\n");
    WriteFile("MAPLIST.map", "39\n77\n64\n0\n");
    S = Station{};
    for (int ch : {1, 2}) SerialClose(ch);
    StartUp();
    ASSERT_TRUE(S.WxStation);
    const float t0 = Timer();
    // 30 records of 17 characters spread over 15 seconds, so that the 10 second refresh falls due
    // while they are still coming in.
    for (int k = 1; k <= 30; k++) TestPlatform::FeedAt(2, t0 + 0.5f * float(k), "xx405A00000000C\r\n");
    // The own position report among the lines sent to the TNC ("" while
    // none went).
    auto positionReport = [] {
        std::string line;
        // Goes by whole lines up to their carriage return; a report still being sent is not taken.
        for (size_t at = 0, end; (end = SerialSent(1).find('\r', at)) != std::string::npos; at = end + 1) {
            line = SerialSent(1).substr(at, end - at);
            if (line.starts_with("@") && line.find("/3900.00N/07700.00W") != std::string::npos) return line;
        }
        return std::string();
    };
    while (Timer() < t0 + 15) {
        TestPlatform::Step(1);
        MainLoopPass();
    }
    EXPECT_EQ(S.PositList[0].Field(44, 30), "_090/005/T104/None/WXstn(auto)");
    EXPECT_NE(RowAt(1, 17, 34), "     Getting WX station data      ");
    // The next position report carries it (a weather station reports
    // every 12 minutes).
    SerialClearSent(1);
    // The limit of 800 seconds leaves room for one period of 720 and ends the loop if no report
    // comes.
    while (positionReport().empty() && Timer() < t0 + 800) {
        TestPlatform::Step(1);
        MainLoopPass();
    }
    // Column 8 is past the "@" and the six digits of the time, which depend on when the report
    // went out.
    EXPECT_EQ(Mid(positionReport(), 8), "/3900.00N/07700.00W_090/005/T104/None/WXstn(auto)");
}

// ---- Satellite navigation ----------------------------------------------------

class Satnav : public NavTest {
protected:
    // A receiver line: texts placed at their columns, blanks between.
    static std::string At(std::initializer_list<std::pair<int, std::string>> parts) {
        std::string s;
        for (const auto& [col, text] : parts) {
            // Columns count from 1. Blanks are added only up to the part's column; a part placed
            // over earlier text replaces it.
            if (int(s.size()) < col - 1) s += Spaces(col - 1 - int(s.size()));
            s.replace(size_t(col - 1), text.size(), text);
        }
        return s;
    }
    const std::string lat = At({{5, "LAT"}, {12, "48"}, {15, "00.00"}});
    // The hundreds digit of the degrees stands alone in column 11, so a case below can leave it
    // blank.
    const std::string lon = At({{5, "LON"}, {11, "0"}, {12, "12"}, {15, "00.00"}});
};

TEST_F(Satnav, ThreeLinesMakeAFix) {
    // The speed gives three of its five columns: " 12.5" with a heading gives " 12", "  5.3"
    // without one gives "5.3", and the missing heading becomes 000.
    struct { const char* name; std::string lon, speed, tail; } cases[] = {
        {"with a heading", lon, At({{3, "SPEED"}, {8, " 12.5"}, {16, "HDG"}, {20, "270"}}), "/270/ 12/SATNAV Fix"},
        {"a blank hundreds digit", At({{5, "LON"}, {12, "12"}, {15, "00.00"}}),
         At({{3, "SPEED"}, {8, " 12.5"}, {16, "HDG"}, {20, "270"}}), "/270/ 12/SATNAV Fix"},
        {"without a heading", lon, At({{3, "SPEED"}, {8, "  5.3"}}), "/000/5.3/SATNAV Fix"},
        {"two leading line feeds", "\n\n" + lon, "\n\n" + At({{3, "SPEED"}, {8, "012.5"}, {16, "HDG"}, {20, "090"}}),
         "/090/012/SATNAV Fix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SatnavFix("\n" + lat);
        SatnavFix(c.lon);
        EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 @221200/3900.00N/07700.00W-Home");
        SatnavFix(c.speed);
        const std::string own = "N0CALL    221200 @221200/4800.00N/01200.00W" + c.tail;
        EXPECT_EQ(S.PositList[0].Trimmed(), own);
        EXPECT_EQ(Row(25), "SATNAV POSIT: " + own);
        EXPECT_EQ(S.TrackCount, 0);
        TearDown();
    }
    // Other lines change nothing; before a latitude and a longitude are
    // known a speed line changes nothing either (it would send blanks as
    // the position); fields that are not digits are passed over.
    SetUp();
    const std::string home = "N0CALL    221200 @221200/3900.00N/07700.00W-Home";
    SatnavFix("some other line of the display");
    SatnavFix(At({{3, "SPEED"}, {8, "  5.3"}}));
    EXPECT_EQ(S.PositList[0].Trimmed(), home);
    SatnavFix(lat);
    SatnavFix(At({{3, "SPEED"}, {8, "  5.3"}}));
    EXPECT_EQ(S.PositList[0].Trimmed(), home);
    SatnavFix(At({{5, "LON"}, {11, "0"}, {12, "1,"}, {15, "00.00"}}));
    SatnavFix(At({{5, "LON"}, {11, "0"}, {12, "12"}, {15, "0\x01.00"}}));
    // The length 6 is needed because a string made from a plain literal would end at its first
    // null character. The literal is split so that \0 does not take in the digit after it.
    SatnavFix(At({{5, "LON"}, {11, "0"}, {12, "12"}}) + std::string("\0\0" "0.00", 6));
    EXPECT_EQ(S.SatLon, "");
    SatnavFix(lon);
    SatnavFix(At({{5, "LAT"}, {12, "4x"}, {15, "00.00"}}));
    // Latitude 48 survives the bad line before this one. A bad speed or heading becomes 000, so no
    // control character gets into the record.
    SatnavFix(At({{3, "SPEED"}, {8, "\x1b[2J"}, {16, "HDG"}, {20, "2,0"}}));
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 @221200/4800.00N/01200.00W/000/000/SATNAV Fix");
}

TEST_F(Satnav, TheMainLoopReadsALineOnceMoreThan32Wait) {
    S.SatnavEnabled = true;
    S.GpsEnabled = true;   // not read while the satellite input is in use
    OpenNavPort("600");
    // 20 characters with the line end, which is not more than 32, so the pass leaves them.
    TestPlatform::Feed(2, lat + "\r");
    MainLoopPass();
    EXPECT_EQ(S.SatLat, "");
    // A line at a time while more than 32 characters wait: the last line
    // waits for more.
    TestPlatform::Feed(2, lon + "\r" + At({{3, "SPEED"}, {8, " 12.5"}, {16, "HDG"}, {20, "270"}}) + "\r" + lat + "\r");
    // 83 characters wait; three passes take lines of 20, 20 and 23, and the fourth finds only the
    // 20 of the last latitude.
    for (int i = 0; i < 4; i++) MainLoopPass();
    EXPECT_EQ(Loc(2), int(lat.size()) + 1);
    EXPECT_EQ(S.SatLat, "/4800.00N");
    EXPECT_EQ(S.SatLon, "/01200.00W");
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/4800.00N/01200.00W");
    EXPECT_EQ(S.CurPosit, 0);
}

TEST_F(Satnav, ALineEndsWithACarriageReturnALineFeedOrBoth) {
    const std::string speed = At({{3, "SPEED"}, {8, " 12.5"}, {16, "HDG"}, {20, "270"}});
    for (const char* end : {"\r", "\n", "\r\n"}) {
        SCOPED_TRACE(int(std::string(end).size()));
        SetUp();
        S.SatnavEnabled = true;
        OpenNavPort("600");
        // The extra latitude at the end keeps more than 32 waiting when the speed line's turn
        // comes. Six passes for four lines leave some to spare for line ends of two characters.
        TestPlatform::Feed(2, lat + end + lon + end + speed + end + lat + end);
        for (int i = 0; i < 6; i++) MainLoopPass();
        EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 @221200/4800.00N/01200.00W/270/ 12/SATNAV Fix");
        TearDown();
    }
}

// ---- The period questions ------------------------------------------------------

TEST_F(NavTest, ThePeriodQuestionsPutTheAnswerWhereTheCursorIs) {
    S.NavRefresh = 60;
    S.PositPeriod = 120;
    std::string first, second;
    // SetPeriods does not return until both questions are answered, so the row is looked at from
    // inside its wait for a key. The inner call is made after the Enter is queued, so it sees the
    // second question.
    TestPlatform::WhenIdle([&] {
        first = Row(23);
        TestPlatform::Type("\n");
        TestPlatform::WhenIdle([&] {
            second = Row(23);
            TestPlatform::Type("\n");
        });
    });
    SetPeriods();
    // "( 60 )" with the "? " from column 50; "( 120 )" with it from 61.
    EXPECT_EQ(first, " Enter GPS/LORAN/WX refresh period in secs ( 60 )?");
    EXPECT_EQ(Mid(first, 50, 1), "?");
    EXPECT_EQ(second, " Enter transmit period for your POSIT packet in secs ( 120 )?");
    EXPECT_EQ(Mid(second, 61, 1), "?");
}
