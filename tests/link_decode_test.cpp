// The position decoders, record column for column.
#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "tests/link_fixture.h"

// Feeds monitor lines to the station through Hear and checks what they leave in the shared state
// S: the 80-column record in PositList, the text in LatestList, the comment fields and the track
// memory. The set-up makes N3ABC known by a beacon, so its first position is an "Add:" and later
// ones are "Pos:", while an unheard sender gives "New:". Records are looked up by call with
// PositOf, which gives -1 when the sender has no position.
class Decode : public LinkTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, so that the beacon is heard by a station already
        // prepared.
        LinkTest::SetUp();
        // A station already known, so a position stays a position.
        Hear("N3ABC>BEACON:Known station");
    }
};

struct RecordCase {
    const char* name;
    // What follows the sender's header on the air; the test puts "N3ABC>KVOR:" before it.
    std::string info;
    std::string fromCol18;   // the stored record from column 18, trailing blanks removed
    // Expected S.Comment, including whatever part of it S.CommentPrefix counts.
    std::string comment;
};

TEST_F(Decode, ReportsAreStoredAsReceivedWithTheirComment) {
    const RecordCase cases[] = {
        {"stamped with course and speed", "@221015/4800.00N/01200.00W>123/045/Mobile",
         "@221015/4800.00N/01200.00W>123/045/Mobile", "@221015/Mobile"},
        {"stamped without course and speed", "@221015/4800.00N/01200.00W>Fixed site",
         "@221015/4800.00N/01200.00W>Fixed site", "@221015/Fixed site"},
        {"UTC stamp, southern and eastern", "z220930/3345.50S/15112.25E_090/010/wx station",
         "z220930/3345.50S/15112.25E_090/010/wx station", "z220930/wx station"},
        {"no time stamp", "@******/4800.00N/01200.00W-", "@******/4800.00N/01200.00W-", "@******/"},
        {"plain report", "!4800.00N/01200.00W-home", "!******/4800.00N/01200.00W-home", "home"},
        {"plain report after a text", "Hello !4800.00N/01200.00W-home",
         "!******/4800.00N/01200.00W-home", "Hello !4800.00N/01200.00W-home"},
        {"digits are not checked", "!48XX.00N/01200.00W-odd", "!******/48XX.00N/01200.00W-odd", "odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked before Hear, which itself stores the record. The station is kept through the loop,
        // so the first case expects "Add:" and the others "Pos:".
        const bool known = PositOf("N3ABC") > 0;
        Hear("N3ABC>KVOR:" + c.info);
        EXPECT_EQ(S.Line.kind, known ? "Pos:" : "Add:");
        int i = PositOf("N3ABC");
        ASSERT_GT(i, 0);
        const Rec80& r = S.PositList[i];
        EXPECT_EQ(r.Field(1, 10), "N3ABC     ");
        EXPECT_EQ(r.Field(11, 7), "221200 ");
        EXPECT_EQ(RTrim(r.From(18)), c.fromCol18);
        EXPECT_EQ(S.Comment, c.comment);
        // The length leaves the prefix out: with a prefix of "@221015/", the 14 characters of
        // "@221015/Mobile" would count as 6.
        EXPECT_EQ(S.CommentLen, int(c.comment.size()) - int(S.CommentPrefix.size()));
        // The known beacon text is left as it was.
        EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 Known station");
    }
}

TEST_F(Decode, TheColumnsOfAStampedReport) {
    Hear("N3ABC>KVOR:@221015/4800.00N/01200.00W>123/045/Mobile");
    const Rec80& r = S.PositList[PositOf("N3ABC")];
    EXPECT_EQ(r.At(18), '@');
    EXPECT_EQ(r.Field(19, 6), "221015");
    EXPECT_EQ(r.At(25), '/');
    EXPECT_EQ(r.Field(26, 7), "4800.00");
    EXPECT_EQ(r.At(33), 'N');
    EXPECT_EQ(r.At(34), '/');
    EXPECT_EQ(r.Field(35, 8), "01200.00");
    EXPECT_EQ(r.At(43), 'W');
    EXPECT_EQ(r.At(44), '>');
    // Columns count from 1. The symbol is split in two, its first character here between the
    // coordinates and its second in column 44, after the longitude.
    EXPECT_EQ(r.Field(45, 7), "123/045");
    EXPECT_EQ(r.Field(53, 6), "Mobile");
}

TEST_F(Decode, WithoutItsSeparatorsAStampedFieldIsABeacon) {
    for (std::string info : {"@2210154800.00N/01200.00W>no slash after the stamp",
                             "@221015/4800.00N 01200.00W>no slash before the longitude",
                             "!4800.00N 01200.00W#a blank between, no position in any form",
                             "!    .  N/     .  W-no digit of the degrees",
                             "@221015/  00.00N/01200.00W>no digit of the latitude's degrees",
                             "!4800.00N/   00.00W-no digit of the longitude's degrees"}) {
        SCOPED_TRACE(info);
        Hear("N3ABC>BEACON:" + info);
        // The same sender is used for each text, so one wrongly accepted position would also fail
        // the cases after it.
        EXPECT_EQ(PositOf("N3ABC"), -1);
        EXPECT_EQ(S.LatestList[1].Trimmed(), "N3ABC     221200 " + info);
    }
}

TEST_F(Decode, ARecordIsCutAtEightyColumns) {
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-" + std::string(70, 'c'));
    const Rec80& r = S.PositList[PositOf("N3ABC")];
    EXPECT_EQ(r.Str().size(), 80u);
    // The comment starts at column 45, after the symbol, so 80 - 44 = 36 of the 70 letters fit.
    EXPECT_EQ(r.Field(45, 36), std::string(36, 'c'));
}

TEST_F(Decode, AReportFromAnUnknownStationMakesBothEntries) {
    Hear("W1AW>KVOR:@221015/4140.00N/07240.00W-Hiram's station");
    EXPECT_EQ(S.Line.kind, "New:");
    int i = PositOf("W1AW");
    ASSERT_GT(i, 0);
    EXPECT_EQ(S.PositList[i].Trimmed(), "W1AW      221200 @221015/4140.00N/07240.00W-Hiram's station");
    // The beacon list gets the stamp and the comment without the coordinates.
    EXPECT_EQ(S.LatestList[LatestOf("W1AW")].Trimmed(), "W1AW      221200 @221015/Hiram's station");
}

TEST_F(Decode, AGridSquareReportTakesItsSymbolFromItsLabel) {
    Hear("N3XYZ>BEACON:Known station");
    // The four-character square, moved by the sender's call: 39.1979 N,
    // 76.75 W, minutes' decimals left blank.
    Hear("N3XYZ>KVOR:[FM19]text");
    EXPECT_EQ(S.Line.kind, "Add:");
    // Minutes are cut, not rounded: 0.1979 of a degree is 11.87 minutes, stored as 11. The label
    // starts at column 44, so its "G" stands where the symbol is read.
    EXPECT_EQ(S.PositList[PositOf("N3XYZ")].Str(),
              "N3XYZ     221200 !******/3911   N/07645   WGrid SQ rept (not shown below 128 mi)");
    EXPECT_EQ(S.Comment, "text");
    // The six-character square: only the last digit of each is blank.
    Hear("N3XYZ>KVOR:[FM18lr]more text");
    const Rec80& r = S.PositList[PositOf("N3XYZ")];
    EXPECT_EQ(r.Field(18, 8), "!******/");
    EXPECT_EQ(r.At(32), ' ');
    EXPECT_EQ(r.At(42), ' ');
    EXPECT_EQ(r.Field(33, 2), "N/");
    // Here a "?" fills the symbol column and the label begins one column later.
    EXPECT_EQ(RTrim(r.From(43)), "W?Grid SQ rept (not shown below 8 mi)");
    EXPECT_EQ(S.Comment, "more text");
    // Without its closing bracket in either place it is a beacon text.
    Hear("N3XYZ>KVOR:[FM18lr text");
    EXPECT_EQ(S.LatestList[LatestOf("N3XYZ")].Trimmed(), "N3XYZ     221200 [FM18lr text");
}

TEST_F(Decode, AStationIsDrawnOnTheMapAsItsReportArrives) {
    S.CentreLat = 48;
    S.CentreLon = 12;
    S.Range = 64;
    ComputeScale();
    float x, y;
    ProjectToScreen(48, 12, x, y);
    // Counts the lit pixels in the 13 by 13 square around the projected position, so the test does
    // not depend on the symbol's exact shape.
    auto lit = [&] {
        int n = 0;
        for (int dy = -6; dy <= 6; dy++)
            for (int dx = -6; dx <= 6; dx++) n += Pixel(int(x) + dx, int(y) + dy) > 0;
        return n;
    };
    S.CurrentScreen = Screens::Latest;
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-home");
    EXPECT_EQ(lit(), 0);
    // The same report is heard again with only the screen changed, so the drawing cannot depend on
    // the station having moved.
    S.CurrentScreen = Screens::Map;
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-home");
    EXPECT_GT(lit(), 0);
}

TEST_F(Decode, AMoveIsKeptInTheTrackMemory) {
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-home");
    // A first position already counts as a track entry.
    ASSERT_EQ(S.TrackCount, 1);
    Hear("N3ABC>KVOR:!4800.00N/01200.00W-home");   // not moved
    EXPECT_EQ(S.TrackCount, 1);
    Hear("N3ABC>KVOR:!4801.00N/01200.00W-home");
    ASSERT_EQ(S.TrackCount, 2);
    EXPECT_EQ(S.TrackList[2].Trimmed(), "N3ABC     221200 !******/4801.00N/01200.00W-home");
}
