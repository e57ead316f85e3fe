// Today's packet forms, heard as monitor lines and stored as the station's
// own records, column for column.  The station takes all destinations (as
// ctrl-O does), its clock reads noon on 22 December, local time, five hours
// behind UTC (the map list's offset -5), so a report stamped 1700z is a
// report of now.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "core/station.h"
#include "core/text.h"
#include "files/backup.h"
#include "link/forms.h"
#include "map/geometry.h"
#include "map/symbols.h"
#include "tests/link_fixture.h"
#include "tnc/kiss.h"

namespace {

// The record a station or object gets: its key, the time of receipt
// (221200) and the rest from column 18.
std::string Expected(const std::string& key, const std::string& from18) {
    return Pad(Pad(key, 10) + "221200 " + from18, 80);
}

// A tracker's information field: "`", the six bytes that follow given as
// the values the station reads from them (each goes on the air with 28
// added), the symbol code and table, then the rest.
std::string Tracker(std::initializer_list<int> values, char symbol, char table, const std::string& rest = "") {
    std::string s = "`";
    for (int v : values) s += char(v + 28);
    return s + symbol + table + rest;
}

// Three base-91 digits.
std::string Base91(int v) {
    std::string s(3, '!');
    for (int i = 2; i >= 0; i--, v /= 91) s[size_t(i)] = char(33 + v % 91);
    return s;
}

}  // namespace

class Forms : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        S.BeaconsOnly = false;   // today's destinations are no beacon destinations
        S.TimeOffset = -5;
        // A station already known, so its positions are stored as positions.
        Hear("N3ABC>BEACON:Known station");
    }

    // The record stored under key, or a blank one.
    static std::string Stored(const std::string& key) {
        int i = PositOf(key);
        return i > 0 ? S.PositList[i].Str() : std::string(80, ' ');
    }

    // What the tables hold, to tell that a line changed none of them.
    static std::string Tables() {
        std::string t;
        for (int i = 0; i <= S.LatestCount; i++) t += S.LatestList[i].Trimmed() + "\n";
        for (int i = 0; i <= S.PositCount; i++) t += S.PositList[i].Trimmed() + "\n";
        for (int s = 0; s <= MaxHourSlot; s++)
            for (int e = 0; e <= S.MaxLatest; e++)
                if (S.HeardCount[s][e]) t += std::to_string(s) + "/" + std::to_string(e) + ":" + std::to_string(S.HeardCount[s][e]) + " ";
        return t + "\n" + std::to_string(S.AllCount) + "," + std::to_string(S.TrackCount);
    }
};

struct FormCase {
    const char* name;
    std::string line;
    std::string key;
    std::string from18;   // the record from column 18
};

TEST_F(Forms, EachPositionFormBecomesTheStationsOwnRecord) {
    const FormCase cases[] = {
        // Without a time stamp.
        {"= takes messages", "N3ABC>SWF300:=4800.00N/01200.00W-Home", "N3ABC", "!******/4800.00N/01200.00W-Home"},
        {"alternate table", "N3ABC>SWF300:!4800.00N\\01200.00W#Digi", "N3ABC", "!******/4800.00N\\01200.00W#Digi"},
        {"digit overlay", "N3ABC>SWF300:=4800.00N501200.00W#Overlay", "N3ABC", "!******/4800.00N501200.00W#Overlay"},
        {"letter overlay", "N3ABC>SWF300:=4800.00NS01200.00W#Overlay", "N3ABC", "!******/4800.00NS01200.00W#Overlay"},
        {"course and speed", "N3ABC>SWF300:=4800.00N/01200.00W>088/036Mobile", "N3ABC",
         "!******/4800.00N/01200.00W>088/036/Mobile"},
        {"PHG kept in the comment", "N3ABC>SWF300:=4800.00N/01200.00W#PHG5132Hilltop", "N3ABC",
         "!******/4800.00N/01200.00W#PHG5132Hilltop"},
        {"RNG kept", "N3ABC>SWF300:=4800.00N/01200.00W#RNG0050", "N3ABC", "!******/4800.00N/01200.00W#RNG0050"},
        {"DFS kept", "N3ABC>SWF300:=4800.00N/01200.00W\\DFS2360Fox hunt", "N3ABC",
         "!******/4800.00N/01200.00W\\DFS2360Fox hunt"},
        {"altitude kept, also below the sea", "N3ABC>SWF300:=4800.00N/01200.00W>/A=-00012Diver", "N3ABC",
         "!******/4800.00N/01200.00W>/A=-00012Diver"},
        {"southern, eastern", "N3ABC>SWF300:=3345.50S/15112.25E-Sydney", "N3ABC", "!******/3345.50S/15112.25E-Sydney"},
        // Ambiguity: 1 to 4 digits, the middle of the area.
        {"ambiguous 1", "N3ABC>SWF300:!4903.5 N/07201.7 W-", "N3ABC", "!******/4903.55N/07201.75W-"},
        {"ambiguous 2", "N3ABC>SWF300:!4903.  N/07201.  W-", "N3ABC", "!******/4903.50N/07201.50W-"},
        {"ambiguous 3", "N3ABC>SWF300:!490 .  N/0720 .  W-", "N3ABC", "!******/4905.00N/07205.00W-"},
        {"ambiguous 4", "N3ABC>SWF300:!49  .  N/072  .  W-", "N3ABC", "!******/4930.00N/07230.00W-"},
        // Time stamps: UTC moved to the clock's time, local kept.
        {"@ with a UTC stamp", "N3ABC>SWF300:@221015z4800.00N/01200.00W>088/036Mobile", "N3ABC",
         "@220515/4800.00N/01200.00W>088/036/Mobile"},
        {"/ with a UTC stamp from yesterday", "N3ABC>SWF300:/220300z4800.00N/01200.00W-", "N3ABC",
         "@212200/4800.00N/01200.00W-"},
        {"UTC stamp of the next month", "N3ABC>SWF300:/010030z4800.00N/01200.00W-", "N3ABC",
         "@311930/4800.00N/01200.00W-"},
        {"/ with a local stamp", "N3ABC>SWF300:/221015/4800.00N/01200.00W-", "N3ABC", "@221015/4800.00N/01200.00W-"},
        {"hours, minutes, seconds in UTC", "N3ABC>SWF300:@171530h4800.00N/01200.00W-", "N3ABC",
         "@221215/4800.00N/01200.00W-"},
        {"@ with an alternate table", "N3ABC>SWF300:@221015/4800.00N\\01200.00Wk", "N3ABC",
         "@221015/4800.00N\\01200.00Wk"},
        {"a stamp that cannot be read", "N3ABC>SWF300:/xx1015z4800.00N/01200.00W-", "N3ABC",
         "!******/4800.00N/01200.00W-"},
        // Compressed: the poles and the date line, overlays, each type.
        {"compressed", "N3ABC>SWF300:!/5L!!<*e8>  !", "N3ABC", "!******/4930.00N/07245.00W>"},
        {"compressed at the north pole, 180 W", "N3ABC>SWF300:=/!!!!!!!!-  !", "N3ABC", "!******/9000.00N/18000.00W-"},
        {"compressed at the south pole, 180 E", "N3ABC>SWF300:=\\{{!!{{!!-  !", "N3ABC",
         "!******/9000.00S\\18000.00E-"},
        {"compressed overlay c is 2", "N3ABC>SWF300:=c5L!!<*e8#  !", "N3ABC", "!******/4930.00N207245.00W#"},
        {"compressed letter overlay", "N3ABC>SWF300:=D5L!!<*e8#  !", "N3ABC", "!******/4930.00ND07245.00W#"},
        {"compressed course and speed, type 0", "N3ABC>SWF300:=/5L!!<*e8>7P!", "N3ABC",
         "!******/4930.00N/07245.00W>088/036/"},
        {"compressed course and speed, type 1", "N3ABC>SWF300:=/5L!!<*e8>7P)", "N3ABC",
         "!******/4930.00N/07245.00W>088/036/"},
        {"compressed altitude, type 2", "N3ABC>SWF300:=/5L!!<*e8>7P1", "N3ABC", "!******/4930.00N/07245.00W>/A=000060"},
        {"compressed course and speed, type 3", "N3ABC>SWF300:=/5L!!<*e8>7P9Fast", "N3ABC",
         "!******/4930.00N/07245.00W>088/036/Fast"},
        {"compressed altitude", "N3ABC>SWF300:=/5L!!<*e8>S]1", "N3ABC", "!******/4930.00N/07245.00W>/A=010005"},
        {"compressed range", "N3ABC>SWF300:=/5L!!<*e8>{?!Club", "N3ABC", "!******/4930.00N/07245.00W>RNG0020 Club"},
        {"compressed with a time stamp", "N3ABC>SWF300:@221015z/5L!!<*e8>7P9", "N3ABC",
         "@220515/4930.00N/07245.00W>088/036/"},
        // Weather in a position report.
        {"weather station", "N3ABC>SWF300:!4800.00N/01200.00W_220/004g005t077r001p002P003h50b10132Home", "N3ABC",
         "!******/4800.00N/01200.00W_220/004/T077/R.01/g005p002P003h50b10132/Home"},
        {"weather with values not known", "N3ABC>SWF300:=4800.00N/01200.00W_.../...g...t-05", "N3ABC",
         "!******/4800.00N/01200.00W_.../.../T-05/None/g..."},
        {"weather rain since midnight only", "N3ABC>SWF300:=4800.00N/01200.00W_090/010t050P123", "N3ABC",
         "!******/4800.00N/01200.00W_090/010/T050/R1.2/P123"},
        {"the station's own weather text", "N3ABC>SWF300:=4800.00N/01200.00W_090/005/T104/None/WXstn(auto)", "N3ABC",
         "!******/4800.00N/01200.00W_090/005/T104/None/WXstn(auto)"},
        // Objects and items under their own names, with the reporter's mark.
        {"object", "N3ABC>SWF300:;LEADBOAT *221715z4800.00N/01200.00W~Bay race leader", "LEADBOAT",
         Pad("*221215/4800.00N/01200.00W~Bay race leader", 58) + "<ABC>"},
        {"object, compressed, local time", "N3ABC>SWF300:;MARKER   *221015//5L!!<*e8o  !", "MARKER",
         Pad("*221015/4930.00N/07245.00Wo", 58) + "<ABC>"},
        {"object with an unreadable time", "N3ABC>SWF300:;MARK2    *......z4800.00N/01200.00W/", "MARK2",
         Pad("*******/4800.00N/01200.00W/", 58) + "<ABC>"},
        {"item of 3 characters", "N3ABC>SWF300:)AID!4800.00N\\01200.00W+First aid", "AID",
         Pad("*******/4800.00N\\01200.00W+First aid", 58) + "<ABC>"},
        {"item of 9 characters", "N3ABC>SWF300:)FIRSTAID9!4800.00N/01200.00W+", "FIRSTAID9",
         Pad("*******/4800.00N/01200.00W+", 58) + "<ABC>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Hear(c.line);
        EXPECT_EQ(Stored(c.key), Expected(c.key, c.from18));
        // The sender's text stays its own; objects and items are counted
        // for their sender.
        EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Known station");
        EXPECT_EQ(LatestOf(c.key), std::string(c.key) == "N3ABC" ? 1 : -1);
    }
}

namespace {

// The cases of a position encoded in the destination, each with the
// record it leaves (read over a TNC-2, and over the station's own TNC on a
// KISS TNC, below).
std::vector<FormCase> TrackerCases() {
    return {
        // T P-Y, 4 a digit, S P-Y: 4 4 3, bits 1 0 1.  Q north, 1 no
        // offset, W west.
        {"every digit class, north, west", "N3ABC>T4SQ1W:" + Tracker({76, 30, 50, 4, 52, 70}, '>', '/'), "N3ABC",
         "!******/4431.17N/07630.50W>270/045/In service"},
        {"custom bits, south, east, no course", "N3ABC>A4B171:" + Tracker({12, 5, 0, 0, 0, 0}, 'k', '\\'), "N3ABC",
         "!******/0411.71S\\01205.00EkCustom"},
        {"an SSID apart", "N3ABC>T4SQ1W-2:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/07630.50W>In service"},
        {"off duty", "N3ABC>TUSQ1W:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4531.17N/07630.50W>Off duty"},
        {"emergency", "N3ABC>443Q1W:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/07630.50W>Emergency"},
        {"110 to 179 with the offset", "N3ABC>T4SQQW:" + Tracker({12, 67, 74, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/11207.74W>In service"},
        {"180 to 189 are 100 to 109", "N3ABC>T4SQQW:" + Tracker({85, 10, 0, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/10510.00W>In service"},
        {"190 to 199 are 0 to 9", "N3ABC>T4SQQW:" + Tracker({95, 10, 0, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/00510.00W>In service"},
        {"minutes of 60 and more", "N3ABC>T4SQ1W:" + Tracker({76, 65, 20, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.17N/07605.20W>In service"},
        {"speed of 800 and more", "N3ABC>T4SQ1W:" + Tracker({76, 30, 50, 85, 23, 15}, '>', '/'), "N3ABC",
         "!******/4431.17N/07630.50W>315/052/In service"},
        {"course of 400 and more", "N3ABC>T4SQ1W:" + Tracker({76, 30, 50, 1, 5, 30}, '>', '/'), "N3ABC",
         "!******/4431.17N/07630.50W>130/010/In service"},
        {"two digits blank", "N3ABC>T4SQZZ:" + Tracker({12, 67, 74, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.50N/11207.50W>In service"},
        {"four digits blank: K and L", "N3ABC>T4KLZZ:" + Tracker({12, 67, 74, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4430.00S/11230.00W>Custom"},
        {"one digit blank, east", "N3ABC>T4SQ1L:" + Tracker({12, 5, 0, 0, 0, 0}, '>', '/'), "N3ABC",
         "!******/4431.15N/01205.05E>In service"},
        {"altitude and the tracker's type character", "N3ABC>T4SQ1W:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/',
                                                                                   Base91(10061) + "}>Mobile"),
         "N3ABC", "!******/4431.17N/07630.50W>In service /A=000200 Mobile"},
        {"type character before the altitude", "N3ABC>T4SQ1W:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/',
                                                                            "]" + Base91(10000) + "}"),
         "N3ABC", "!******/4431.17N/07630.50W>In service /A=000000"},
        {"an old fix", "N3ABC>T4SQ1W:'" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/').substr(1), "N3ABC",
         "!******/4431.17N/07630.50W>In service"},
    };
}

// A monitor line as the station's own TNC prints it when the line's
// packet comes to it as a KISS frame: the header parsed (SOURCE>DEST:,
// no path shown), the packet framed as AX.25, deframed and printed by the
// TNC the station initialised.  "" when no frame can carry the line.
std::string ThroughKiss(const std::string& line) {
    const size_t gt = line.find('>'), colon = line.find(':');
    if (gt == std::string::npos || colon == std::string::npos || gt > colon) return "";
    TncPacket p;
    p.source = line.substr(0, gt);
    p.dest = line.substr(gt + 1, colon - gt - 1);
    p.info = line.substr(colon + 1);
    std::string frame;
    if (!Ax25Encode(p, frame)) return "";
    KissTnc tnc;
    tnc.Connected(0);
    tnc.Input("\x03\r\nEcho off\rMRPT off\rFLow off\rMCOM off\rPACLen 128\rMSTamp off\rSCR 0\rHEA off\r"
              "UN KVOR via WIDE1-1,WIDE2-1\rDIGi off\rAUTOLF off\rB E 0\rMYCALL N0CALL\rconv\r",
              0);
    tnc.TakeOutput();
    tnc.FromDevice(KissDataFrame(frame), 1);
    std::string out = tnc.TakeOutput();
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return out;
}

}  // namespace

TEST_F(Forms, ATrackerPutsItsPositionInTheDestination) {
    for (const auto& c : TrackerCases()) {
        SCOPED_TRACE(c.name);
        Hear(c.line);
        EXPECT_EQ(Stored(c.key), Expected(c.key, c.from18));
    }
}

// The same trackers heard through the station's own TNC on a KISS TNC:
// its bytes reach the decoders as they came, and every record is the one
// a TNC-2 gives.
TEST_F(Forms, ATrackerHeardOverKissLeavesTheRecordOfATnc2) {
    for (const auto& c : TrackerCases()) {
        SCOPED_TRACE(c.name);
        const std::string monitor = ThroughKiss(c.line);
        ASSERT_EQ(monitor, c.line);
        Hear(monitor);
        EXPECT_EQ(Stored(c.key), Expected(c.key, c.from18));
    }
    // The bytes below 32 and 127 of a slow tracker (speed 0 to 39 knots)
    // and of minutes of longitude 0 to 3 and hundredths 99 are data.
    const std::string slow = "N3ABC>T4SQ1W:" + Tracker({76, 0, 99, 0, 1, 3}, '>', '/', "Car");
    Hear(ThroughKiss(slow));
    EXPECT_EQ(Stored("N3ABC"), Expected("N3ABC", "!******/4431.17N/07600.99W>103/000/In service Car"));
}

// Bytes below 32 and 127 carry a tracker's position: they are read as they
// came, and the record holds none of them.
TEST_F(Forms, ATrackersBytesMayBeControlCharacters) {
    Hear("N3ABC>T4SQ1W:" + Tracker({76, 0, 99, 0, 1, 3}, '>', '/', "Car\x07 radio"));
    EXPECT_EQ(Stored("N3ABC"), Expected("N3ABC", "!******/4431.17N/07600.99W>103/000/In service Car  radio"));
}

TEST_F(Forms, ObjectsAndItemsAreCountedForTheirSender) {
    const int before = S.HeardCount[S.HourSlot][1];
    Hear("N3ABC>SWF300:;LEADBOAT *221715z4800.00N/01200.00W~Bay race leader");
    Hear("N3ABC>SWF300:)AID!4800.00N\\01200.00W+First aid");
    EXPECT_EQ(S.HeardCount[S.HourSlot][1], before + 2);
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.PositCount, 2);
    // A new reporter's first report gives it its first text, as the
    // station's own objects do.
    Hear("K3NEW>SWF300:;FIREWORKS*221715z4800.00N/01200.00W/Barge");
    EXPECT_EQ(S.LatestList[LatestOf("K3NEW")].Trimmed(), "K3NEW     221200 *221215/Barge");
    EXPECT_EQ(LatestOf("FIREWORKS"), -1);
}

TEST_F(Forms, AKilledObjectOrItemLeavesTheMapTheListsAndTheBackup) {
    S.CentreLat = 48;
    S.CentreLon = -12;   // 12 E
    S.Range = 64;
    ComputeScale();
    float x, y;
    ProjectToScreen(48, -12, x, y);
    auto lit = [&] {
        int n = 0;
        for (int dy = -6; dy <= 6; dy++)
            for (int dx = -6; dx <= 6; dx++) n += Pixel(int(x) + dx, int(y) + dy) > 0;
        return n;
    };
    Hear("N3ABC>SWF300:;LEADBOAT *221715z4800.00N/01200.00E~Bay race leader");
    Hear("N3ABC>SWF300:)AID!4700.00N\\01200.00W+First aid");
    ASSERT_GT(PositOf("LEADBOAT"), 0);
    EXPECT_GT(lit(), 0);
    // The hook on another station stays where it was.
    S.Hooked = true;
    S.HookedIndex = PositOf("AID");
    Hear("K3OTH>SWF300:;LEADBOAT _221720z4800.00N/01200.00E~Finished");
    EXPECT_EQ(S.Line.kind, "Kill");
    EXPECT_EQ(PositOf("LEADBOAT"), -1);
    EXPECT_EQ(lit(), 0);
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, PositOf("AID"));
    Hear("N3ABC>SWF300:)AID_4700.00N\\01200.00W+");
    EXPECT_EQ(PositOf("AID"), -1);
    EXPECT_EQ(S.PositCount, 0);
    // Saved and loaded, neither comes back.
    TestPlatform::Type("KILLED\n");
    SaveSituationAs("X.BK");
    Hear("N3ABC>SWF300:=4800.00N/01200.00W-Home");
    LoadSituationFile("KILLED.BK");
    EXPECT_EQ(PositOf("LEADBOAT"), -1);
    EXPECT_EQ(PositOf("AID"), -1);
    EXPECT_EQ(S.PositCount, 0);
}

TEST_F(Forms, AKillTakesOnlyWhatTheAirReported) {
    // A station of that name and the station's own object stay.
    Hear("N3ABC>SWF300:=4800.00N/01200.00W-Home");
    Hear("K3OTH>SWF300:;N3ABC    _221720z4800.00N/01200.00W-");
    EXPECT_EQ(S.Line.kind, "Kill");
    EXPECT_GT(PositOf("N3ABC"), 0);
    NewPositEntry("MYOBJ     ");
    S.PositList[S.CurPosit] = "MYOBJ     221200 +221200/4800.00N/01200.00W/Mine";
    Hear("K3OTH>SWF300:;MYOBJ    _221720z4800.00N/01200.00W/");
    EXPECT_GT(PositOf("MYOBJ"), 0);
    // A kill of nothing changes nothing but the sender's count.
    const int count = S.PositCount;
    Hear("K3OTH>SWF300:)NOSUCH_4800.00N/01200.00W/");
    EXPECT_EQ(S.PositCount, count);
}

TEST_F(Forms, AThirdPartyPacketIsReadAsFromItsInnerSource) {
    Hear("W3GATE>SWGATE:}K3ANN>SWF300,TCPIP,W3GATE*:=3858.68N/07629.52W-Annapolis");
    EXPECT_EQ(LatestOf("W3GATE"), -1);
    EXPECT_EQ(Stored("K3ANN"), Expected("K3ANN", "!******/3858.68N/07629.52W-Annapolis"));
    EXPECT_EQ(S.LatestList[LatestOf("K3ANN")].Trimmed(), "K3ANN     221200 Annapolis");
    // One inside another.
    Hear("W3GATE>SWGATE:}K3IGT>SWGATE,TCPIP*:}N3ABC>SWF300,TCPIP,K3IGT*:!4800.00N\\01200.00W#Via two");
    EXPECT_EQ(LatestOf("K3IGT"), -1);
    EXPECT_EQ(Stored("N3ABC"), Expected("N3ABC", "!******/4800.00N\\01200.00W#Via two"));
    // The inner header is checked as any header.
    const std::string before = Tables();
    for (std::string inner : {"XY>SWF300:=4800.00N/01200.00W-", "N3ABC>SWF300:ab", "N0CALL>SWF300:=4800.00N/01200.00W-"}) {
        SCOPED_TRACE(inner);
        Hear("W3GATE>SWGATE:}" + inner);
        EXPECT_EQ(Tables(), before);
    }
    // The inner destination is filtered as any destination.
    S.BeaconsOnly = true;
    Hear("W3GATE>BEACON:}K3ANN>W3XYZ:not for us");
    EXPECT_EQ(S.Line.kind, "To?:");
}

TEST_F(Forms, WeatherReportsFeedTheRecordTheWeatherLineReads) {
    // In a position report: direction, speed, temperature and rain where
    // the station's own weather text has them.
    Hear("W3WX>SWF300:@221700z3853.94N/07626.16W_220/004g005t077r025p030P040h50b10132");
    Rec80 r(Stored("W3WX"));
    const std::string w = r.From(44);
    EXPECT_EQ(Mid(w, 1, 1), "_");
    EXPECT_EQ(Mid(w, 2, 3), "220");
    EXPECT_EQ(Mid(w, 6, 3), "004");
    EXPECT_EQ(Mid(w, 11, 3), "077");
    EXPECT_EQ(Mid(w, 16, 3), ".25");
    EXPECT_EQ(r.Field(18, 7), "@221200");
    // Without a position: kept as the sender's text, and its values shown
    // where its position is known; the position stays.
    Hear("W3WX>SWF300:_12221205c180s010g015t081r000p030P040h55b10120");
    EXPECT_EQ(S.Line.kind, "Wx:");
    EXPECT_EQ(S.LatestList[LatestOf("W3WX")].Trimmed(),
              "W3WX      221200 _12221205c180s010g015t081r000p030P040h55b10120");
    EXPECT_EQ(Stored("W3WX"),
              Expected("W3WX", "@221200/3853.94N/07626.16W_180/010/T081/R.00/g015p030P040h55b10120"));
    // A weather station heard without its position has no record yet.
    Hear("W3NOP>SWF300:_12221205c180s010t081");
    EXPECT_EQ(S.Line.kind, "Wx:");
    EXPECT_EQ(PositOf("W3NOP"), -1);
    EXPECT_EQ(S.LatestList[LatestOf("W3NOP")].Trimmed(), "W3NOP     221200 _12221205c180s010t081");
    // A weather station is never dead-reckoned.
    DecodePosit(PositOf("W3WX"));
    EXPECT_EQ(S.DecodedPosit.Symbol, '_');
}

// The weather line on row 1 (alt-W steps through the weather stations)
// shows the stations of today as it shows the station's own weather.
TEST_F(Forms, TheWeatherLineShowsWeatherStationsOfToday) {
    const std::string deg = "\xF8";
    auto altW = [] {
        TestPlatform::Key(ExtKey(Scan::AltW));
        DispatchKey();
    };
    Hear("W3WX>SWF300:@221700z3853.94N/07626.16W_220/004g005t077r025p030P040h50b10132");
    Hear("W3NEG>SWF300:!3854.00N/07627.00W_.../...g...t-05P123");
    altW();
    EXPECT_EQ(S.WxIndex, PositOf("W3WX"));
    EXPECT_EQ(RowAt(1, 17, 34), " W3WX     220:004 MPH 077" + deg + "F .25 in");
    // A report without a position from the station on display shows at
    // once; the rain of the last hour first, none known shows none.
    Hear("W3WX>SWF300:_12221205c180s010g015t081r...h55");
    EXPECT_EQ(RowAt(1, 17, 35), " W3WX     180:010 MPH 081" + deg + "F        ");
    Hear("W3WX>SWF300:_12221210c190s012t082r100");
    EXPECT_EQ(RowAt(1, 17, 34), " W3WX     190:012 MPH 082" + deg + "F 1.0 in");
    // Below zero, and values not known; the rain since midnight.
    altW();
    EXPECT_EQ(S.WxIndex, PositOf("W3NEG"));
    EXPECT_EQ(RowAt(1, 17, 34), " W3NEG    ...:... MPH -05" + deg + "F 1.2 in");
    // Another station's report leaves the line alone.
    Hear("W3WX>SWF300:_12221215c200s014t083");
    EXPECT_EQ(RowAt(1, 17, 34), " W3NEG    ...:... MPH -05" + deg + "F 1.2 in");
}

TEST_F(Forms, AStatusReportIsABeaconText) {
    Hear("N3ABC>SWF300:>221700zNet tonight");
    EXPECT_EQ(S.Line.kind, "BCN:");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 >221700zNet tonight");
    Hear("N3ABC>SWF300:>On the air");
    EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 >On the air");
}

TEST_F(Forms, UtcTimesAreTheClocksTimeWhateverItsZone) {
    struct Case {
        const char* name;
        bool zulu;
        float offset;
        int hour, minute;   // the clock
        std::string stamp, from18;
    };
    const Case cases[] = {
        {"local clock, UTC - 5", false, -5, 12, 0, "@221015z", "@220515"},
        {"local clock, UTC + 5.5", false, 5.5f, 12, 0, "@220515z", "@221045"},
        {"local clock, UTC + 1, into tomorrow", false, 1, 23, 50, "@222330z", "@230030"},
        {"clock on UTC: no offset, stamped as the station stamps", true, -5, 12, 0, "@221015z", "z221015"},
        {"clock on UTC, the day", true, -5, 0, 10, "@235959h", "z212359"},
        {"a local time stays local", false, -5, 12, 0, "/221015/", "@221015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S.ZuluClock = c.zulu;
        S.TimeOffset = c.offset;
        TestPlatform::SetTime(c.hour, c.minute, 0);
        RefreshTimeGroups();
        Hear("N3ABC>SWF300:" + c.stamp + "4800.00N/01200.00W-");
        EXPECT_EQ(Rec80(Stored("N3ABC")).Field(18, 7), c.from18);
    }
}

TEST_F(Forms, AReportOfNowIsNoneOldAndIsNotMoved) {
    // A mobile stamped ten minutes ago in UTC, heard by a station whose
    // clock runs five hours behind UTC, or on UTC: moved by ten minutes of
    // its speed, not by hours.
    for (bool zulu : {false, true}) {
        SCOPED_TRACE(zulu ? "clock on UTC" : "local clock");
        S.ZuluClock = zulu;
        RefreshTimeGroups();
        Hear(std::string("N3ABC>SWF300:@") + (zulu ? "221150z" : "221650z") + "4800.00N/01200.00W>090/030");
        DecodePosit(PositOf("N3ABC"));
        EXPECT_NEAR(ReportAge(S.DecodedPosit.ReportStamp), 10.0f / 60, 0.01f);
    }
}

TEST_F(Forms, ReportsThatCannotBeAreRefusedAndChangeNoTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"=9100.00N/01200.00W-", "Pos?"},
        {"=9000.01N/01200.00W-", "Pos?"},
        {"!4800.00S/18000.01W-", "Pos?"},
        {"=4860.00N/01200.00W-", "Pos?"},
        {"=4800.00N/01260.00W-", "Pos?"},
        {"!9500.00N/01200.00W-the station's own form too", "Pos?"},
        {"@221015/4800.00N/19000.00W>own stamped form", "Pos?"},
        {"!/{{{{!!!!-  !", "Pos?"},
        {"!/////{{{{-  !", "Pos?"},
        {";OBJ      *221015z9100.00N/01200.00W/", "Pos?"},
        {")ITEM!4800.00N/18100.00W/", "Pos?"},
        {"@321200z4800.00N/01200.00W-", "Tim?"},
        {"@000000z4800.00N/01200.00W-", "Tim?"},
        {"@222400z4800.00N/01200.00W-", "Tim?"},
        {"/221260/4800.00N/01200.00W-", "Tim?"},
        {"@240000h4800.00N/01200.00W-", "Tim?"},
        {"@235960h4800.00N/01200.00W-", "Tim?"},
        {"@329999/4800.00N/01200.00W-own stamped form", "Tim?"},
        {";OBJ      _321200z4800.00N/01200.00W/", "Tim?"},
        {"_13221200c090s005t050", "Tim?"},
        {"_12221260c090s005t050", "Tim?"},
        {">222599zStatus", "Tim?"},
    };
    for (const auto& [info, label] : cases) {
        SCOPED_TRACE(info);
        for (std::string src : {"N3ABC", "K3NEW"}) {
            const std::string before = Tables();
            Hear(src + ">SWF300:" + info);
            EXPECT_EQ(S.Line.kind, label);
            EXPECT_EQ(Tables(), before);
            EXPECT_EQ(RowAt(25, 1, 4), label);
        }
    }
    // A tracker beyond the pole (95 degrees), or beyond 180.
    const std::string before = Tables();
    Hear("K3NEW>Y5SQ1W:" + Tracker({76, 30, 50, 0, 0, 0}, '>', '/'));
    EXPECT_EQ(S.Line.kind, "Pos?");
    Hear("K3NEW>T4SQ1W:" + Tracker({200, 30, 50, 0, 0, 0}, '>', '/'));
    EXPECT_EQ(S.Line.kind, "Pos?");
    EXPECT_EQ(Tables(), before);
}

TEST_F(Forms, AFieldThatBeginsLikeOneOfTodaysFormsAndIsNotIsShownAsSuch) {
    const std::string cases[] = {
        "=4800.00N/0120",                  // too short
        ")X!4800.00N/01200.00W+",          // an item name of one character
        ")TOOLONGNAME!4800.00N/01200.00W+",
        ";NONAME",
        ";         *221015z4800.00N/01200.00W/",   // no name
        "`not a tracker",
        "_no weather here",
        "/garbage after a slash",
        "=4800.00N|01200.00W-",            // no table character
        "@221015z4800.00N/01200.00W",      // no symbol code
    };
    for (const std::string& info : cases) {
        SCOPED_TRACE(info);
        Hear("N3ABC>SWF300:" + info);
        EXPECT_EQ(S.Line.kind, "Fmt?");
        // Kept as the sender's text, as any text is; no position.
        EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 " + info);
        EXPECT_EQ(S.PositCount, 0);
    }
    // The station's own forms keep their ways: a "!" that is no position
    // is a text, and so is a stamped field without its separators.
    Hear("N3ABC>SWF300:!Hello");
    EXPECT_EQ(S.Line.kind, "BCN:");
}

TEST_F(Forms, NothingFromTheAirBreaksARecord) {
    // Control characters in names, comments and weather fields become
    // blanks; long comments are cut at the record's end.
    Hear("N3ABC>SWF300:=4800.00N/01200.00W-Bell\x07 and\x1b[2J escape" + std::string(60, 'x'));
    Hear("N3ABC>SWF300:;OB\x01JECT  *221715z4800.00N/01200.00W/Over\x0c there");
    Hear("N3ABC>SWF300:)IT\x7f" "EM!4800.00N/01200.00W/Item\x08");
    Hear("W3WX>SWF300:=4800.00N/01200.00W_090/005t050Home\x1b");
    for (int i = 0; i <= S.PositCount; i++) {
        const std::string r = S.PositList[i].Str();
        EXPECT_EQ(r.size(), 80u);
        for (char c : r) EXPECT_GE(static_cast<unsigned char>(c), 32) << r;
        for (char c : r) EXPECT_NE(static_cast<unsigned char>(c), 127) << r;
    }
    EXPECT_EQ(Rec80(Stored("N3ABC")).Field(45, 25), "Bell  and [2J escapexxxxx");
    EXPECT_GT(PositOf("OB JECT"), 0);
    EXPECT_GT(PositOf("IT EM"), 0);
}

// The corpus: over a thousand lines of a net of today (tests/data, made by
// todays_forms.py), heard in order by a fresh station that takes all
// destinations.
namespace {

const std::string kCorpus = std::string(KVOR_SOURCE_DIR) + "/tests/data/todays_forms";

// Goes through the corpus with the station's tables emptied first: each(n,
// line) hears line n (counted from 1), until a fatal failure.  False when
// the corpus is missing.
template <class Each> bool HearCorpus(Each each) {
    std::ifstream in(kCorpus + ".txt", std::ios::binary);
    if (!in) return false;
    S.LatestCount = S.PositCount = 0;
    S.LatestList[1].Clear();
    int n = 0;
    for (std::string l; !::testing::Test::HasFatalFailure() && std::getline(in, l);) each(++n, l);
    return true;
}

// The PositList or LatestList records by their key (columns 1 to 10),
// trailing blanks trimmed; a key held twice is told apart by a count.
template <class List> std::map<std::string, std::string> Keyed(const List& list, int count) {
    std::map<std::string, std::string> out;
    for (int i = 0; i <= count; i++) {
        std::string key = list[i].Field(1, 10);
        for (int k = 2; out.count(key); k++) key = list[i].Field(1, 10) + "#" + std::to_string(k);
        out[key] = list[i].Trimmed();
    }
    return out;
}

// The golden lines of corpus line n: the label it got and each record it
// made or changed (tag upper case) or took away (lower case).
void Leaves(int n, const std::map<std::string, std::string>& positsBefore,
            const std::map<std::string, std::string>& latestBefore, std::vector<std::string>& out) {
    char head[16];
    std::snprintf(head, sizeof head, "%04d ", n);
    const std::string prefix = head + Pad(S.Line.kind, 4) + " ";
    const size_t before = out.size();
    auto diff = [&](const std::map<std::string, std::string>& was, const std::map<std::string, std::string>& now,
                    char tag) {
        for (const auto& [key, rec] : now) {
            auto w = was.find(key);
            if (w == was.end() || w->second != rec) out.push_back(prefix + tag + " " + rec);
        }
        for (const auto& [key, rec] : was)
            if (!now.count(key)) out.push_back(prefix + char(tag + 'a' - 'A') + " " + rec);
    };
    diff(positsBefore, Keyed(S.PositList, S.PositCount), 'P');
    diff(latestBefore, Keyed(S.LatestList, S.LatestCount), 'L');
    if (out.size() == before) out.push_back(prefix + "-");
}

// The corpus line number a golden line begins with.
int CorpusLineOf(const std::string& golden) { return std::atoi(golden.substr(0, 4).c_str()); }

}  // namespace

TEST_F(Forms, ACorpusOfTodaysNetIsReadWithTheLabelsItsLinesNeed) {
    std::map<std::string, int> want, got;
    std::ifstream labels(kCorpus + ".labels");
    for (std::string l; std::getline(labels, l);) {
        if (l.empty() || l[0] == '#') continue;
        const size_t blank = l.rfind(' ');
        want[l.substr(0, blank)] = std::stoi(l.substr(blank + 1));
    }
    int lines = 0;
    ASSERT_TRUE(HearCorpus([&](int n, const std::string& l) {
        Hear(l);
        lines = n;
        got[S.Line.kind]++;
        for (int i = 0; i <= S.PositCount; i++) {
            DecodePosit(i);
            ASSERT_LE(std::fabs(S.DecodedPosit.Lat), 90) << l;
            ASSERT_LE(std::fabs(S.DecodedPosit.Lon), 180) << l;
        }
    })) << kCorpus;
    EXPECT_GE(lines, 1000);
    EXPECT_EQ(got, want);
}

// Every record of the corpus column for column: todays_forms.records holds
// what each line leaves in PositList and LatestList (its header says how
// the lines read).  KVOR_UPDATE_GOLDEN=1 writes the file from this run
// instead of comparing, for a change to the corpus or to what the station
// stores that was meant; the test then reports itself skipped.
TEST_F(Forms, EachLineOfTheCorpusLeavesTheRecordsOfItsGoldenFile) {
    std::vector<std::string> corpus, leaves;
    ASSERT_TRUE(HearCorpus([&](int n, const std::string& l) {
        const auto posits = Keyed(S.PositList, S.PositCount);
        const auto latest = Keyed(S.LatestList, S.LatestCount);
        Hear(l);
        corpus.push_back(l);
        Leaves(n, posits, latest, leaves);
    })) << kCorpus;
    const std::string path = kCorpus + ".records";
    const char* update = std::getenv("KVOR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << "# todays_forms.records: what each line of todays_forms.txt leaves in the\n"
             "# station's tables.\n"
             "#\n"
             "# The corpus (todays_forms.txt, made by todays_forms.py) is a net of today's\n"
             "# packet forms: fixed and weather stations, trackers with their position in\n"
             "# the destination, compressed mobiles, objects and items (some killed\n"
             "# again), status reports, third-party packets, messages and bulletins, and\n"
             "# a few lines made bad on purpose.  The station test\n"
             "# Forms.EachLineOfTheCorpusLeavesTheRecordsOfItsGoldenFile\n"
             "# (tests/link_forms_test.cpp) feeds its lines in order to a station N0CALL\n"
             "# that takes all destinations, its clock fixed at noon on 22 December, five\n"
             "# hours behind UTC, and compares what each line leaves with the lines below,\n"
             "# one by one.\n"
             "#\n"
             "# A line below: the corpus line number (4 digits), a blank, the label row 25\n"
             "# shows for it (4 characters), a blank, a tag, a blank, and from column 13\n"
             "# a record as the station holds it, trailing blanks trimmed:\n"
             "#   P  a PositList record (80 columns) the line made or changed\n"
             "#   p  a PositList record the line took away, as it was\n"
             "#   L  a LatestList record (128 columns) the line made or changed\n"
             "#   l  a LatestList record the line took away, as it was\n"
             "#   -  the line changed no record (nothing follows the tag)\n"
             "# A record moved within its table is not a change.  The lines of one corpus\n"
             "# line come PositList first, then LatestList, each in the order of the key\n"
             "# (columns 1 to 10).\n"
             "#\n"
             "# Made by the test, never by hand: after a change to the corpus or to what\n"
             "# the station stores that is meant, run\n"
             "#   KVOR_UPDATE_GOLDEN=1 build/kvor_tests \\\n"
             "#     --gtest_filter=Forms.EachLineOfTheCorpusLeavesTheRecordsOfItsGoldenFile\n"
             "# and read the difference (git diff) before committing it.\n";
        for (const std::string& l : leaves) f << l << "\n";
        ASSERT_TRUE(f.good()) << path;
        GTEST_SKIP() << "wrote " << path << " (" << leaves.size() << " lines) instead of comparing";
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; KVOR_UPDATE_GOLDEN=1 makes it";
    std::vector<std::string> golden;
    for (std::string l; std::getline(in, l);)
        if (l.empty() || l[0] != '#') golden.push_back(l);
    auto lineOf = [](const std::vector<std::string>& v, size_t i) {
        return i < v.size() ? CorpusLineOf(v[i]) : std::numeric_limits<int>::max();
    };
    size_t i = 0;
    while (i < leaves.size() && i < golden.size() && leaves[i] == golden[i]) i++;
    if (i == leaves.size() && i == golden.size()) return;
    // The first corpus line whose golden lines differ, with all of them.
    const int n = std::min(lineOf(leaves, i), lineOf(golden, i));
    std::string left, held;
    for (const std::string& l : leaves)
        if (CorpusLineOf(l) == n) left += "\n    " + l;
    for (const std::string& l : golden)
        if (CorpusLineOf(l) == n) held += "\n    " + l;
    ADD_FAILURE() << "corpus line " << n << " leaves other records than todays_forms.records holds\n  line: "
                  << (n >= 1 && size_t(n) <= corpus.size() ? corpus[size_t(n - 1)] : "(past the corpus)")
                  << "\n  the station leaves:" << left << "\n  the file holds:" << held
                  << "\n  (" << leaves.size() << " lines made, " << golden.size() << " in the file)";
}

// The corpus through the station's own TNC on a KISS TNC, against the
// same lines from a TNC-2: line for line, the same records made, changed
// and taken away.  Lines no AX.25 frame can carry (a bad header) come
// over neither.
TEST_F(Forms, TheCorpusOverKissLeavesTheRecordsOfATnc2) {
    std::vector<std::string> overTnc2, overKiss;
    int carried = 0, destinationEncoded = 0;
    for (bool kiss : {false, true}) {
        std::vector<std::string>& leaves = kiss ? overKiss : overTnc2;
        ASSERT_TRUE(HearCorpus([&](int n, const std::string& l) {
            const std::string monitor = ThroughKiss(l);
            if (monitor.empty()) return;
            const auto posits = Keyed(S.PositList, S.PositCount);
            const auto latest = Keyed(S.LatestList, S.LatestCount);
            Hear(kiss ? monitor : l);
            Leaves(n, posits, latest, leaves);
            if (kiss) {
                carried++;
                const size_t colon = l.find(':');
                if (colon + 1 < l.size() && (l[colon + 1] == '`' || l[colon + 1] == '\'')) destinationEncoded++;
            }
        })) << kCorpus;
        // The next run starts from a station as fresh as this one did.
        TearDown();
        SetUp();
    }
    EXPECT_GE(carried, 1000);
    EXPECT_GE(destinationEncoded, 30);
    ASSERT_EQ(overKiss.size(), overTnc2.size());
    for (size_t i = 0; i < overKiss.size(); i++) {
        ASSERT_EQ(overKiss[i], overTnc2[i]) << "the first record that differs";
    }
}

// The form table: each first character leads to one form at most (a second
// row for it would never be read), and none of the characters the
// station's own decoders and the receive loop read first ("$" NMEA, "["
// grid squares, ":" messages, "*" and "z" the own stamped forms, "?"
// queries, "}" third-party packets) leads to one of today's forms.  The
// forms that carry a time stamp are the ones whose reader needs the clock:
// a stamp that cannot be is refused only by those.
TEST(FormReaders, EachFirstCharacterLeadsToOneFormAtMost) {
    for (int c = 0; c < 256; c++) {
        const TodayFormRow* row = FindTodayForm(char(c));
        if (!row) continue;
        EXPECT_NE(row->firsts.find(char(c)), std::string_view::npos);
        EXPECT_NE(row->kind, TodayKind::None);
        for (char d : row->firsts) EXPECT_EQ(FindTodayForm(d), row) << d;
    }
    for (char c : std::string_view("$[:*z?} A0\0", 11)) EXPECT_EQ(FindTodayForm(c), nullptr) << c;
    FormClock noon;
    noon.year = 2026, noon.month = 12, noon.day = 22, noon.hour = 12;
    for (const char* field : {"/321200z4903.50N/07201.75W-", "@321200z4903.50N/07201.75W-",
                              ";NAME     *321200z4903.50N/07201.75W-", ">321200zStatus"}) {
        SCOPED_TRACE(field);
        ASSERT_NE(FindTodayForm(field[0]), nullptr);
        EXPECT_TRUE(FindTodayForm(field[0])->stamped);
        EXPECT_EQ(ReadTodayForm(field, field, "XNET", noon).fault, FormFault::Time);
    }
    for (const char* field : {"!4903.50N/07201.75W-", "=4903.50N/07201.75W-", ")ITEM!4903.50N/07201.75W-"}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(FindTodayForm(field[0])->stamped);
        EXPECT_EQ(ReadTodayForm(field, field, "XNET", FormClock{}).fault, FormFault::None);
    }
}

// The readers alone: the time stamps at the ends of months and years, as
// the clock stands to UTC.
TEST(FormReaders, UtcStampsNameTheMomentNearestToNow) {
    struct Case {
        const char* name;
        FormClock clock;
        std::string stamp, group;
        char kind;
    };
    auto clock = [](int y, int mo, int d, int h, int mi, int offset) {
        FormClock c;
        c.year = y, c.month = mo, c.day = d, c.hour = h, c.minute = mi, c.offsetMinutes = offset;
        return c;
    };
    const Case cases[] = {
        {"the 31st, heard on the 1st of March", clock(2027, 3, 1, 8, 0, 0), "312350z", "312350", '@'},
        {"the 29th of February in a leap year", clock(2028, 3, 1, 8, 0, 0), "292350z", "292350", '@'},
        {"the 1st, heard on the last of the year", clock(2026, 12, 31, 23, 50, 0), "010005z", "010005", '@'},
        {"into the next year by the offset", clock(2026, 12, 31, 23, 50, 60), "312330z", "010030", '@'},
        {"back a day by the offset", clock(2026, 12, 1, 0, 10, -300), "010300z", "302200", '@'},
        {"hours just before midnight, heard after it", clock(2026, 12, 23, 0, 0, 0), "235950h", "222359", '@'},
        {"hours just after midnight, heard before it", clock(2026, 12, 22, 23, 59, 0), "000100h", "230001", '@'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string group;
        char kind = '?';
        EXPECT_EQ(ReadTimeStamp(c.stamp, c.clock, group, kind), FormStamp::Read);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(kind, c.kind);
    }
    std::string group;
    char kind;
    EXPECT_EQ(ReadTimeStamp("221015x", FormClock{}, group, kind), FormStamp::Unknown);
    EXPECT_EQ(group, "******");
    EXPECT_EQ(ReadTimeStamp("2210", FormClock{}, group, kind), FormStamp::Unknown);
    EXPECT_EQ(ReadTimeStamp("321015z", FormClock{}, group, kind), FormStamp::Impossible);
}
