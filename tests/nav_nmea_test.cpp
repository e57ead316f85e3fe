// NMEA sentences: the handlers on the navigation port and for packets, the
// pending fix and its commit, the read cycle from the main loop, and a
// receiver without a fix.
#include "nav/navport.h"
#include "nav/nmea.h"
#include "tests/nav_fixture.h"

namespace {

const std::string kGga = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
const std::string kVtg = "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K";
const std::string kRmc = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";
const std::string kOwnHome = "N0CALL    221200 @221200/3900.00N/07700.00W-Home";

}  // namespace

class NmeaTest : public NavTest {
protected:
    std::string OwnKey() const { return S.PositList[0].Field(1, 10); }
    // A sentence handed over as the navigation port reads it: the line
    // without its line end, the "$" first.
    NmeaResult OnPort(const std::string& sentence) {
        const std::string type = Mid(sentence, 4, 3);
        if (type == "GGA") return HandleGga(sentence, 0, OwnKey());
        if (type == "GLL") return HandleGll(sentence, 0, OwnKey());
        if (type == "RMC") return HandleRmc(sentence, 0, OwnKey());
        return HandleVtg(sentence, 7, OwnKey());
    }
};

struct FixCase {
    const char* name;
    std::string sentence;
    NmeaResult result;
    std::string pending;   // the pending record, "" for none
    std::string own;       // PositList entry 0 afterwards
};

TEST_F(NmeaTest, SentencesFromTheOwnReceiver) {
    const FixCase cases[] = {
        // Quality 1 on a clock running on UTC: the day of the PC clock and
        // the sentence's hours and minutes; the first 7 and 8 characters of
        // latitude and longitude; no altitude for the own symbol "o".
        {"GGA with quality 1", Nmea(kGga), NmeaResult::Taken,
         "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX", kOwnHome},
        {"GGA with quality 2", Nmea("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,,"),
         NmeaResult::Taken, "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/Last gps fix", kOwnHome},
        {"GGA without a checksum", "$" + kGga, NmeaResult::Taken,
         "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX", kOwnHome},
        {"GGA of a GNSS receiver (GN)", Nmea("GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
         NmeaResult::Taken, "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX", kOwnHome},
        {"GGA with fewer decimals", Nmea("GPGGA,123519,4807.5,S,01131,W,1,08,0.9,545.4,M,46.9,M,,"),
         NmeaResult::Taken, "N0CALL    221200 z221235/4807.50S/01131.00WoGGA/NUL/GGA FIX", kOwnHome},
        {"GLL", Nmea("GPGLL,4916.45,N,12311.12,W,225444,A"), NmeaResult::Taken,
         "N0CALL    221200 z221200/4916.45N/12311.12WoGLL/NUL/Last NMEA fix", kOwnHome},
        {"GLL from LORAN", "$LCGLL,4916.45,N,12311.12,W", NmeaResult::Taken,
         "N0CALL    221200 z221200/4916.45N/12311.12WoGLL/NUL/Last LORAN fix", kOwnHome},
        // RMC carries course and speed and is stored at once.
        {"RMC", Nmea(kRmc), NmeaResult::Taken, "", "N0CALL    221200 z221235/4807.03N/01131.00Eo084/022/RMC Fix"},
        {"RMC at rest, course empty", Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,0.0,,230394,,,A"), NmeaResult::Taken,
         "", "N0CALL    221200 z221235/4807.03N/01131.00Eo000/0.0/RMC Fix"},
        {"RMC with a short course", Nmea("GPRMC,123519,A,4807.038,N,01131.000,E,5,45,230394,,"), NmeaResult::Taken,
         "", "N0CALL    221200 z221235/4807.03N/01131.00Eo045/005/RMC Fix"},
        {"GGA without its time", Nmea("GPGGA,,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), NmeaResult::Taken,
         "N0CALL    221200 *******/4807.03N/01131.00EoGGA/NUL/GGA FIX", kOwnHome},
        // Cut short before its longitude: the record says so.
        {"GGA cut short", "$GPGGA,123519,4807.038,N", NmeaResult::Taken,
         "N0CALL    221200 *******/0000.00N/00000.00WoGGA/NUL/Bad LL", kOwnHome},
        {"RMC cut short", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4", NmeaResult::Taken, "",
         "N0CALL    221200 z221235/4807.03N/01131.00EoBAD/DAT/RMC Fix"},
        // A receiver without a fix, a damaged sentence, a talker not read:
        // nothing moves, nothing is staged.
        {"GGA with a wrong checksum", Nmea(kGga).substr(0, Nmea(kGga).size() - 1) + "0", NmeaResult::Rejected, "", kOwnHome},
        {"GGA whose checksum is not hexadecimal", "$" + kGga + "*G7", NmeaResult::Rejected, "", kOwnHome},
        {"GGA with empty fields", Nmea("GPGGA,123519,,,,,0,00,99.99,,,,,,"), NmeaResult::NoFix, "", kOwnHome},
        {"GGA with quality 0", Nmea("GPGGA,123519,4807.038,N,01131.000,E,0,00,99.9,545.4,M,46.9,M,,"),
         NmeaResult::NoFix, "", kOwnHome},
        {"GGA whose latitude is no number", Nmea("GPGGA,123519,48O7.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
         NmeaResult::NoFix, "", kOwnHome},
        {"GGA without its hemisphere", Nmea("GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,,M,,"),
         NmeaResult::NoFix, "", kOwnHome},
        {"RMC with status V", Nmea("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
         NmeaResult::NoFix, "", kOwnHome},
        {"RMC with empty fields", Nmea("GPRMC,,V,,,,,,,,,,N"), NmeaResult::NoFix, "", kOwnHome},
        {"GLL with empty fields", Nmea("GPGLL,,,,,123519,V,N"), NmeaResult::NoFix, "", kOwnHome},
        {"a proprietary talker", Nmea("PGRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4"), NmeaResult::Rejected, "",
         kOwnHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.ZuluClock = true;
        RefreshTimeGroups();
        S.PositList[0] = kOwnHome;
        TestPlatform::SetHundredths(12 * 360000 + 500);
        EXPECT_EQ(OnPort(c.sentence), c.result);
        if (c.pending.empty()) {
            EXPECT_EQ(S.PendingTime, 0);
        } else {
            EXPECT_EQ(S.PendingFix.Trimmed(), c.pending);
            EXPECT_EQ(S.PendingIndex, 0);
            EXPECT_EQ(S.PendingTime, Timer());
        }
        EXPECT_EQ(S.PositList[0].Trimmed(), c.own);
        TearDown();
    }
}

// With today's forms the own station's fix keeps the symbol its operator
// gave it and carries the GGA's altitude in feet, as today's reports do;
// a packet's sentences are read as before.
TEST_F(NmeaTest, TheOwnFixOfTodayKeepsTheOperatorsSymbolAndTheAltitude) {
    struct Case {
        const char* name;
        std::string sentence;
        std::string pending, own;
    };
    const Case cases[] = {
        {"GGA, altitude in metres", Nmea(kGga), "N0CALL    221200 z221235/4807.03N/01131.00E-GGA/NUL/A=001789/GGA FIX",
         kOwnHome},
        {"GGA, altitude in feet", Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,1200,F,46.9,M,,"),
         "N0CALL    221200 z221235/4807.03N/01131.00E-GGA/NUL/A=001200/GGA FIX", kOwnHome},
        {"GGA below the sea", Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-3.5,M,46.9,M,,"),
         "N0CALL    221200 z221235/4807.03N/01131.00E-GGA/NUL/A=-00011/GGA FIX", kOwnHome},
        {"GGA without an altitude", Nmea("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,,M,46.9,M,,"),
         "N0CALL    221200 z221235/4807.03N/01131.00E-GGA/NUL/GGA FIX", kOwnHome},
        {"RMC", Nmea(kRmc), "", "N0CALL    221200 z221235/4807.03N/01131.00E-084/022/RMC Fix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.TodaysForms = true;
        S.ZuluClock = true;
        RefreshTimeGroups();
        S.PositList[0] = kOwnHome;
        TestPlatform::SetHundredths(12 * 360000 + 500);
        EXPECT_EQ(OnPort(c.sentence), NmeaResult::Taken);
        EXPECT_EQ(S.PendingTime == 0 ? "" : S.PendingFix.Trimmed(), c.pending);
        EXPECT_EQ(S.PositList[0].Trimmed(), c.own);
        TearDown();
    }
    // Another station's sentence, heard as a packet: its symbol from its
    // call, as always.
    SetUp();
    S.TodaysForms = true;
    S.ZuluClock = true;
    RefreshTimeGroups();
    S.Line.key10 = "N3ABC-9   ";
    EXPECT_EQ(HandleGga(":" + Nmea(kGga), 1, "N3ABC-9   "), NmeaResult::Taken);
    EXPECT_EQ(S.PendingFix.At(44), '>');
}

TEST_F(NmeaTest, TheDayOfAUtcTimeAheadOfTheLocalClock) {
    // 02:15 UTC with the local time 5 hours behind, on the local 31st: the
    // fix is of the 1st.  Without the offset, or on a UTC clock, the day
    // stays.
    struct { float offset; bool zulu; int day; const char* time; } cases[] = {
        {-5, false, 31, "z010215"},
        {-5, false, 30, "z310215"},
        {0, false, 31, "z310215"},
        {-5, true, 31, "z310215"},
        {-1, false, 31, "z310215"},
    };
    for (const auto& c : cases) {
        SetUp();
        TestPlatform::SetDate(2026, 12, c.day);
        S.ZuluClock = c.zulu;
        S.TimeOffset = c.offset;
        RefreshTimeGroups();
        OnPort(Nmea("GPGGA,021500,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
        EXPECT_EQ(S.PendingFix.Field(18, 7), c.time) << c.offset << " " << c.zulu << " " << c.day;
        TearDown();
    }
}

TEST_F(NmeaTest, AVtgAddsItsCourseAndSpeedWithinFourSeconds) {
    struct { const char* name; float after; bool stage; std::string own; NmeaResult result; } cases[] = {
        {"3.9 s after its GGA", 3.9f, true, "N0CALL    221200 z221235/4807.03N/01131.00Eo054/005/GGA FIX", NmeaResult::Taken},
        {"4 s after its GGA", 4.0f, true, "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX", NmeaResult::Unused},
        {"with nothing pending", 1.0f, false, kOwnHome, NmeaResult::Unused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        S.ZuluClock = true;
        S.PositList[0] = kOwnHome;
        TestPlatform::SetHundredths(12 * 360000 + 100);
        if (c.stage) OnPort(Nmea(kGga));
        TestPlatform::SetHundredths(12 * 360000 + 100 + int(c.after * 100));
        EXPECT_EQ(OnPort(Nmea(kVtg)), c.result);
        EXPECT_EQ(S.PositList[0].Trimmed(), c.own);
        EXPECT_EQ(S.PendingTime, 0);
        TearDown();
    }
}

TEST_F(NmeaTest, AVtgOfAnotherStationCommitsTheFixUnchanged) {
    S.ZuluClock = true;
    TestPlatform::SetHundredths(12 * 360000 + 100);
    OnPort(Nmea(kGga));
    Hear("N3ABC>KVOR:!4800.00N/01200.00W>");   // a station with a PositList entry
    // The received position was a station update: the staged fix is gone.
    EXPECT_EQ(S.PendingTime, 0);
    OnPort(Nmea(kGga));
    EXPECT_EQ(HandleVtg("N3ABC>KVOR:$" + kVtg, 11 + 7, "N3ABC     "), NmeaResult::Unused);
    EXPECT_EQ(S.PositList[0].Field(45, 7), "GGA/NUL");
    EXPECT_EQ(S.PendingTime, 0);
}

TEST_F(NmeaTest, ANewFixCommitsThePendingOne) {
    S.ZuluClock = true;
    TestPlatform::SetHundredths(12 * 360000 + 100);
    OnPort(Nmea(kGga));
    OnPort(Nmea("GPGLL,4916.45,N,12311.12,W,225444,A"));
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/4807.03N/01131.00E");
    EXPECT_EQ(S.PendingFix.Field(25, 19), "/4916.45N/12311.12W");
    // The track memory took the move.
    EXPECT_EQ(S.TrackCount, 1);
    // A sentence without a fix leaves the pending one as it is.
    EXPECT_EQ(OnPort(Nmea("GPGGA,123519,,,,,0,00,99.99,,,,,,")), NmeaResult::NoFix);
    EXPECT_EQ(S.PendingFix.Field(25, 19), "/4916.45N/12311.12W");
    EXPECT_NE(S.PendingTime, 0);
}

TEST_F(NmeaTest, ThePendingFixGoesToItsOwnStationEvenWhenTheTableMoved) {
    Hear("N3ABC>KVOR:$" + kGga);
    const int index = S.PendingIndex;
    ASSERT_GT(index, 0);
    // The entry moves: the table is shuffled under the pending fix.
    S.CurPosit = index;
    DeletePositEntry();
    Hear("N3XYZ>KVOR:!4800.00N/01200.00W>");
    Hear("N3ABC>KVOR:!4700.00N/01100.00W>");
    EXPECT_EQ(S.PendingTime, 0);   // dropped by the station update
    Hear("N3ABC>KVOR:$" + kGga);
    S.CurPosit = PositOf("N3ABC");
    DeletePositEntry();
    CommitPendingFix();
    EXPECT_EQ(PositOf("N3ABC"), -1);
    EXPECT_EQ(S.PositList[PositOf("N3XYZ")].Field(25, 19), "/4800.00N/01200.00W");
}

TEST_F(NmeaTest, SentencesHeardAsPackets) {
    // A station whose call ends in -7 keeps the altitude; the VTG line that
    // follows its packet continues its report.
    Hear("N3AIR-7>KVOR:" + Nmea(kGga));
    EXPECT_EQ(S.Line.kind, "Add:");
    const int air = PositOf("N3AIR-7");
    ASSERT_GT(air, 0);
    EXPECT_EQ(S.PendingIndex, air);
    EXPECT_EQ(S.PendingFix.Trimmed(), "N3AIR-7   221200 z221235/4807.03N/01131.00E'GGA/NUL'545.4 Altitude/GGA FIX");
    Hear(Nmea(kVtg));
    EXPECT_EQ(S.Line.kind, "LN2:");
    EXPECT_EQ(S.PositList[air].Trimmed(),
              "N3AIR-7   221200 z221235/4807.03N/01131.00E'054/005'545.4 Altitude/GGA FIX");
    // A known station's sentence keeps its type's label.
    Hear("N3AIR-7>KVOR:" + Nmea(kRmc));
    EXPECT_EQ(S.Line.kind, "RMC:");
    EXPECT_EQ(S.PositList[air].Trimmed(), "N3AIR-7   221200 z221235/4807.03N/01131.00E'084/022/RMC Fix");
    // LORAN names itself, once the station has its entry.
    Hear("N3LOR>KVOR:$LCGLL,4916.45,N,12311.12,W");
    EXPECT_EQ(S.Line.kind, "Add:");
    Hear("N3LOR>KVOR:$LCGLL,4916.45,N,12311.12,W");
    EXPECT_EQ(S.Line.kind, "LOR:");
    EXPECT_EQ(S.PendingFix.Trimmed(), "N3LOR     221200 @221200/4916.45N/12311.12WoGLL/NUL/Last LORAN fix");
}

TEST_F(NmeaTest, AVtgLineContinuesTheLastStationALineNamed) {
    // Lines that name no station (no header, too long, another VTG) come
    // between: the VTG lines still continue the station's report.
    Hear("N3AIR-7>KVOR:" + Nmea(kGga));
    const int air = PositOf("N3AIR-7");
    ASSERT_GT(air, 0);
    Hear("no header here");
    EXPECT_EQ(S.Line.kind, "No>:");
    EXPECT_EQ(S.Line.key10, "");
    Hear("N3AIR-7>KVOR:" + std::string(130, 'x'));
    EXPECT_EQ(S.Line.kind, "Long");
    Hear(Nmea(kVtg));
    EXPECT_EQ(S.Line.kind, "LN2:");
    EXPECT_EQ(S.PositList[air].Field(45, 7), "054/005");
    Hear(Nmea(kVtg));
    EXPECT_EQ(S.PositList[air].Field(45, 7), "054/005");
    EXPECT_EQ(S.LastStationKey10, "N3AIR-7   ");
}

TEST_F(NmeaTest, ASymbolFromTheCallOrTheBeaconText) {
    struct { const char* call; const char* beacon; char symbol; bool altitude; } cases[] = {
        {"N3AIR-7", nullptr, '\'', true},
        {"N3SEA-8", nullptr, '~', false},
        {"N3CAR-9", nullptr, '>', false},
        {"N3ABC", nullptr, 'o', false},
        {"N3ABC-1", "{~}sailing", '~', false},
        {"N3ABC-2", "{'}flying", '\'', true},
        {"N3ABC-3", "{~ not closed", 'o', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        SetUp();
        if (c.beacon) Hear(std::string(c.call) + ">BEACON:" + c.beacon);
        Hear(std::string(c.call) + ">KVOR:" + Nmea(kGga));
        EXPECT_EQ(S.PendingFix.At(44), c.symbol);
        EXPECT_EQ(S.PendingFix.Field(52, 15) == "'545.4 Altitude", c.altitude);
        TearDown();
    }
    // The own receiver's fixes never take another station's beacon symbol.
    Hear("N3ABC-1>BEACON:{~}sailing");
    EXPECT_EQ(FixSymbol("N0CALL    "), 'o');
}

TEST_F(NmeaTest, NoPacketPlacesTheOwnStation) {
    // The own fix is pending when an object named like the own station is
    // heard; the VTG line after that packet continues nothing of the own.
    S.ZuluClock = true;
    OnPort(Nmea(kGga));
    Hear("K3OBJ>KVOR:N0CALL   *221530/3859.00N/07629.50W!Fireworks barge");
    EXPECT_EQ(S.Line.kind, "My:");
    EXPECT_EQ(S.Line.key10, "N0CALL    ");
    Hear(Nmea(kVtg));
    EXPECT_EQ(S.Line.kind, "LN2:");
    EXPECT_EQ(S.PendingFix.Field(45, 7), "GGA/NUL");
    EXPECT_NE(S.PendingTime, 0);
}

TEST_F(NmeaTest, ASearchFromColumn100FindsNoComma) {
    int cursor = 100, err = 0;
    Locate(5, 1);
    NextField(std::string(150, ','), cursor, err);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(Row(5), " Can't find comma");
    cursor = 99;
    err = 0;
    NextField(std::string(150, ','), cursor, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(cursor, 100);
    // No comma from the cursor on: the cursor stays.
    cursor = 4;
    NextField("ab,cd", cursor, err);
    EXPECT_EQ(err, -1);
    EXPECT_EQ(cursor, 4);
}

TEST_F(NmeaTest, Checksums) {
    struct { std::string line; int dollar; bool ok; } cases[] = {
        {Nmea(kGga), 1, true},
        {"\n" + Nmea(kGga), 2, true},
        {"$" + kGga + "*47", 1, true},
        {"$" + kGga + "*47 trailing", 1, true},
        {"$" + kGga + "*46", 1, false},
        {"$" + kGga + "*4", 1, false},
        {"$" + kGga + "*", 1, false},
        {"$" + kGga, 1, true},
        {"$gpgga*" + std::string("00"), 1, false},
        {"x$", 1, false},
        {"", 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(NmeaChecksumOk(c.line, c.dollar), c.ok) << c.line;
}

// ---- The read cycle from the main loop -------------------------------------

class NmeaCycle : public NmeaTest {
protected:
    void SetUp() override {
        NmeaTest::SetUp();
        S.GpsEnabled = true;
        S.ZuluClock = true;
        S.OwnPosDefault = true;
        // Nothing goes out, so the own record keeps the fix's time.
        S.XmtOn = false;
        OpenNavPort();
        TestPlatform::SetHundredths(12 * 360000 + 10);
    }
};

TEST_F(NmeaCycle, AGgaAndItsVtgMoveTheOwnStation) {
    Backlog();
    ArriveSoon({Nmea("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"), Nmea(kGga), Nmea(kVtg), Nmea(kRmc)});
    MainLoopPass();
    // The cycle ended after the VTG: the RMC waits.
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221235/4807.03N/01131.00Eo054/005/GGA FIX");
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_EQ(Loc(2), int(Nmea(kRmc).size()) + 3);
    EXPECT_EQ(S.LastNavRead, Timer());
    // The box says what happens while the cycle runs; the housekeeping at
    // its end draws the ToGo box again.
    EXPECT_EQ(Pixel(404, 0), 12);
    // The next cycle waits for the refresh period, however much waits.
    Backlog();
    MainLoopPass();
    EXPECT_GT(Loc(2), 120);
    TestPlatform::SetHundredths(TimerHundredths() + 6100);
    ArriveSoon({Nmea("GPGGA,123619,4808.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")});
    MainLoopPass();
    EXPECT_EQ(S.PendingFix.Field(25, 19), "/4808.03N/01131.00E");
}

TEST_F(NmeaCycle, AReceiverEndingItsSentencesAnyWayMovesTheOwnStation) {
    struct Case { const char* name; std::string end; };
    const Case cases[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"CR LF and empty lines", "\r\n\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Backlog();
        std::string bytes = ",M,,*5C" + c.end;
        for (const std::string& body : {kGga, kVtg, kRmc}) bytes += Nmea(body) + c.end;
        TestPlatform::FeedAt(2, Timer() + 0.2f, bytes);
        MainLoopPass();
        EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221235/4807.03N/01131.00Eo054/005/GGA FIX");
        TearDown();
    }
}

TEST_F(NmeaCycle, TheMainLoopCommitsAFixAfterFourSeconds) {
    Backlog();
    ArriveSoon({Nmea(kGga)});
    MainLoopPass();
    ASSERT_NE(S.PendingTime, 0);
    const float staged = S.PendingTime;
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/3900.00N/07700.00W");
    while (Timer() - staged <= 4) {
        EXPECT_EQ(S.PositList[0].Field(25, 19), "/3900.00N/07700.00W");
        MainLoopPass();
        Wait();
    }
    MainLoopPass();
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX");
    EXPECT_EQ(S.PendingTime, 0);
}

TEST_F(NmeaCycle, AFixStagedJustAfterMidnightIsNotCommittedByTheLoop) {
    S.PendingFix = "N0CALL    221200 z221235/4807.03N/01131.00EoGGA/NUL/GGA FIX";
    S.PendingTime = 0.4f;
    TestPlatform::SetHundredths(600);
    MainLoopPass();
    EXPECT_EQ(S.PositList[0].Trimmed(), kOwnHome);
    S.PendingTime = 0.6f;
    MainLoopPass();
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/4807.03N/01131.00E");
}

TEST_F(NmeaCycle, AnRmcEndsTheCycle) {
    Backlog();
    ArriveSoon({Nmea(kRmc), Nmea(kGga)});
    MainLoopPass();
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221235/4807.03N/01131.00Eo084/022/RMC Fix");
    EXPECT_EQ(S.PendingTime, 0);
    EXPECT_EQ(Loc(2), int(Nmea(kGga).size()) + 3);
}

TEST_F(NmeaCycle, SixLinesOfOtherTypesChangeNothing) {
    std::vector<std::string> lines;
    for (int i = 0; i < 7; i++) lines.push_back(Nmea("GPGSV,3," + std::to_string(i) + ",11,03,03,111,00,04,15,270,00"));
    Backlog();
    ArriveSoon(lines);
    MainLoopPass();
    // Read: the end of the sentence before and five whole ones.
    EXPECT_EQ(Loc(2), int(lines[5].size() + lines[6].size()) + 5);
    EXPECT_EQ(S.PositList[0].Trimmed(), kOwnHome);
    EXPECT_TRUE(S.OwnPosDefault);
    EXPECT_EQ(S.PendingTime, 0);
}

TEST_F(NmeaCycle, AReceiverWithoutAFixLeavesTheLastGoodOne) {
    S.PositList[0] = "N0CALL    221200 z221235/4807.03N/01131.00Eo054/005/GGA FIX";
    Backlog();
    ArriveSoon({Nmea("GPGGA,123519,,,,,0,00,99.99,,,,,,"), Nmea("GPVTG,,T,,M,0.0,N,0.0,K"),
                Nmea("GPRMC,123519,V,,,,,,,,,,N")});
    MainLoopPass();
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 z221235/4807.03N/01131.00Eo054/005/GGA FIX");
    EXPECT_TRUE(S.OwnPosDefault);
    EXPECT_TRUE(S.NavNoFix);
    EXPECT_EQ(RowAt(1, 60, 21), " GPS has no fix      ");
    EXPECT_EQ(Pixel(404, 0), 12);
    // Lines that are noise or of a damaged sentence say nothing of the fix.
    TestPlatform::SetHundredths(TimerHundredths() + 6100);
    Backlog();
    ArriveSoon({std::string("\x01\xff\x80 noise"), Nmea(kGga).substr(0, 30) + "*00", Nmea(kRmc)});
    MainLoopPass();
    EXPECT_FALSE(S.NavNoFix);
    EXPECT_EQ(S.PositList[0].Field(45, 15), "084/022/RMC Fix");
}

TEST_F(NmeaCycle, ALineThatNeverEndsStopsTheCycleAtItsTimeOut) {
    Backlog();
    // The receiver sends noise without a carriage return, 100 characters
    // every tenth of a second.
    const float start = Timer();
    for (int i = 1; i <= 40; i++) TestPlatform::FeedAt(2, start + 0.1f * float(i), std::string(100, '\x7f'));
    MainLoopPass();
    EXPECT_TRUE(S.NavTimedOut);
    EXPECT_LE(int(S.NavLine.size()), NavLineLimit);
    EXPECT_GE(Timer() - start, NavLineTimeout);
    EXPECT_LT(Timer() - start, NavLineTimeout + 0.2f);
    EXPECT_EQ(S.PositList[0].Trimmed(), kOwnHome);
    // An overlong line that does end is not read as a sentence.
    TestPlatform::SetHundredths(TimerHundredths() + 6100);
    Backlog();
    ArriveSoon({"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M" + std::string(300, ',')});
    MainLoopPass();
    EXPECT_EQ(S.PendingTime, 0);
}

TEST_F(NmeaCycle, TheLineReader) {
    // A line comes without its line end; one past the limit is cut and the
    // rest of it dropped.
    TestPlatform::Feed(2, "\n$GPGGA,1\r" + std::string(300, 'y') + "\r\nnext\r");
    ASSERT_TRUE(ReadNavLine());
    EXPECT_EQ(S.NavLine, "$GPGGA,1");
    ASSERT_TRUE(ReadNavLine());
    EXPECT_TRUE(S.NavLineOverlong);
    EXPECT_EQ(S.NavLine, std::string(size_t(NavLineLimit), 'y'));
    ASSERT_TRUE(ReadNavLine());
    EXPECT_FALSE(S.NavLineOverlong);
    EXPECT_EQ(S.NavLine, "next");
    // A carriage return, a line feed or both end a line; an empty line
    // between is no line.
    struct Case { const char* name; std::string bytes; };
    const Case ends[] = {
        {"CR", "one\rtwo\r"},
        {"LF", "one\ntwo\n"},
        {"CR LF", "one\r\ntwo\r\n"},
        {"empty lines between", "\r\n\r\none\r\n\n\r\r\ntwo\n"},
    };
    for (const Case& c : ends) {
        SCOPED_TRACE(c.name);
        FlushNavInput();
        TestPlatform::Feed(2, c.bytes);
        ASSERT_TRUE(ReadNavLine());
        EXPECT_EQ(S.NavLine, "one");
        ASSERT_TRUE(ReadNavLine());
        EXPECT_EQ(S.NavLine, "two");
    }
    // Nothing more: the read gives up after its time limit.
    const float t0 = Timer();
    TestPlatform::Feed(2, "part");
    EXPECT_FALSE(ReadNavLine(1));
    EXPECT_TRUE(S.NavTimedOut);
    EXPECT_GE(Timer() - t0, 1);
    EXPECT_EQ(S.NavLine, "");
    // The flush drops everything waiting.
    TestPlatform::Feed(2, std::string(600, 'z'));
    FlushNavInput();
    EXPECT_EQ(Loc(2), 0);
}

TEST_F(NmeaCycle, AtMidnightTheNextCycleComesAtOnce) {
    S.LastNavRead = 86390;
    TestPlatform::SetHundredths(500);
    Backlog();
    ArriveSoon({Nmea(kGga)});
    MainLoopPass();
    EXPECT_NE(S.PendingTime, 0);
    // With a weather station too, the GPS is what is read.
    S.WxStation = true;
    S.LastNavRead = Timer();
    Backlog(30);
    MainLoopPass();
    EXPECT_EQ(Loc(2), 30);
}
