// Placing stations and objects by hand: the dialogue with its questions and
// columns, alt-D, alt-A, ctrl-F and Ins, the confirmation, the full tables,
// the corrections of the fleet display edition, and a new station that
// places itself on the map, while the default position never reaches the
// TNC.
#include <functional>

#include "core/io.h"
#include "core/station.h"
#include "core/tables.h"
#include "files/backup.h"
#include "link/schedule.h"
#include "link/tnc.h"
#include "lists/placement.h"
#include "map/cursor.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tables/update.h"
#include "tests/operator_fixture.h"

class Placement : public OperatorTest {
protected:
    void SetUp() override {
        OperatorTest::SetUp();
        SetPosit(1, Posit("W3ABC", '!', "3910.00N", "07650.00W", "-Fixed site"));
        SetLatest(1, "W3ABC", ">Monitoring");
    }
    // alt-D with a position and the answers after it.
    void AddTyped(const std::string& lat, const std::string& lon, const std::string& rest) {
        Press(ExtKey(Scan::AltD), lat + "\n" + lon + "\n" + rest);
    }
};

TEST_F(Placement, AnObjectAtATypedPosition) {
    struct Case {
        std::string answers;   // name, symbol, course, speed, comment, time, confirmation
        std::string record, latest;
    };
    const Case cases[] = {
        // Course 90 and speed 5: course/speed text, and the comment after it.
        {"PARADE\nO\n90\n5\n\n\ny\n", "PARADE    221200 +221200/4800.00N/01200.00W/090/005/object",
         "PARADE    221200 +221200/object"},
        // Both left at 000: the comment right after the symbol.
        {"PARADE\n\n\n\n\n\ny\n", "PARADE    221200 +221200/4800.00N/01200.00W/object",
         "PARADE    221200 +221200/object"},
        // Time 1230 is 001230; course 1234 is 234; a comment of its own.
        {"Storm\n@\n1234\n12\nHeading for the bay\n1230\nY\n",
         "Storm     221200 +001230/4800.00N/01200.00W@234/012/Heading for the bay",
         "Storm     221200 +001230/Heading for the bay"},
        // A name longer than 10 characters is cut.
        {"LONGNAMEDBOAT\nS\n\n\n\n\ny\n", "LONGNAMEDB221200 +221200/4800.00N/01200.00W~object",
         "LONGNAMEDB221200 +221200/object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        SetUp();
        AddTyped("4800.00N", "01200.00W", c.answers);
        ASSERT_EQ(S.PositCount, 2);
        EXPECT_EQ(S.PositList[2].Trimmed(), c.record);
        ASSERT_EQ(S.LatestCount, 2);
        EXPECT_EQ(S.LatestList[2].Trimmed(), c.latest);
        EXPECT_EQ(S.HeardCount[1][2], 0);
        // Uplinked at once, hooked, in the track memory; the corrections
        // are emptied on a TNC.
        EXPECT_EQ(S.ObjPeriod, 5);
        EXPECT_FLOAT_EQ(S.ObjDue, Timer());
        EXPECT_TRUE(S.Hooked);
        EXPECT_EQ(S.HookedIndex, 2);
        EXPECT_EQ(S.TrackCount, 1);
        EXPECT_EQ(S.TrackList[1].Trimmed(), c.record);
        EXPECT_EQ(S.PosCorCount, 0);
        EXPECT_EQ(RowAt(22, 1, 16), "Hooked " + Left(c.record, 9));
    }
}

TEST_F(Placement, TheDialogueShowsEachQuestionInItsColumns) {
    // The prompt rows at each question, looked at while the station waits
    // for the operator, who then types the answer.
    const std::vector<std::string> answers = {"O\n", "90\n", "5\n", "\n", "\n", "x\n", "n\n"};
    std::vector<std::string> rows23, rows24;
    size_t k = 0;
    std::function<void()> answer = [&] {
        rows23.push_back(Row(23));
        rows24.push_back(Row(24));
        if (k == answers.size()) return;
        TestPlatform::Type(answers[k++]);
        TestPlatform::WhenIdle(answer);
    };
    TestPlatform::WhenIdle(answer);
    Press(ExtKey(Scan::AltD), "4800.00N\n01200.00W\nPARADE\n");
    ASSERT_EQ(rows23.size(), 7u);
    const std::string menu = " Air Bbs Circle Digi Emergcy Fixed Gatewy Hump tcpIp J Kross Location Mbox Node";
    EXPECT_EQ(rows23[0], " Enter letter indicating object type");
    EXPECT_EQ(rows24[0], menu);
    EXPECT_EQ(rows23[1], "Enter new COURSE (000)");
    EXPECT_EQ(rows24[1], menu);
    EXPECT_EQ(rows23[2], "Enter new SPEED  (000)");
    EXPECT_EQ(rows24[2], "POS: PARADE    221200 +221200/4800.00N/01200.00W/090/ct");
    EXPECT_EQ(rows23[3], "Enter new or modified comments (or hit CR if same)?");
    EXPECT_EQ(rows24[3], "POS: PARADE    221200 +221200/4800.00N/01200.00W/090/005/");
    EXPECT_EQ(rows23[4], "Enter DAY-TIME (DDHHMM) or CR if now");
    EXPECT_EQ(rows24[4], "POS: PARADE    221200 +221200/4800.00N/01200.00W/090/005/object");
    // "x" at the confirmation beeps and asks again; "n" leaves everything.
    EXPECT_EQ(rows23[5], "PosCor position correct and accurate (y/n)");
    EXPECT_EQ(rows23[6], "PosCor position correct and accurate (y/n)");
    EXPECT_EQ(S.PositCount, 1);
    int beeps = 0;
    for (const ToneEvent& t : TestPlatform::Tones()) beeps += t.hz == 800;
    EXPECT_EQ(beeps, 1);
}

TEST_F(Placement, NoLeavesTheTablesAsTheyWere) {
    S.TncMode = TncModes::Tavn;   // corrections are kept here
    S.PosCorCount = 3;
    const auto posits = S.PositList;
    const auto latest = S.LatestList;
    AddTyped("4800.00N", "01200.00W", "PARADE\nO\n90\n5\n\n\nn\n");
    EXPECT_EQ(S.PositCount, 1);
    EXPECT_EQ(S.LatestCount, 1);
    EXPECT_EQ(S.PosCorCount, 3);
    for (int i = 0; i <= 1; i++) {
        EXPECT_EQ(S.PositList[i], posits[i]);
        EXPECT_EQ(S.LatestList[i], latest[i]);
    }
    EXPECT_EQ(S.TrackCount, 0);
    EXPECT_FALSE(S.Hooked);
}

TEST_F(Placement, APositionOfTheWrongLengthIsAskedAgain) {
    // 4800.0N has 7 characters: both questions again.
    std::string row22, row23;
    TestPlatform::WhenIdle([&] {
        row22 = Row(22);
        row23 = Row(23);
        TestPlatform::Type("4800.00N\n01200.00W\nPARADE\n\n\n\n\n\ny\n");
    });
    Press(ExtKey(Scan::AltD), "4800.0N\n01200.00W\n");
    EXPECT_EQ(row22, "Redo from start...");
    EXPECT_EQ(row23, " Latitude (DDmm.xxN)");
    EXPECT_EQ(S.PositList[2].Field(25, 19), "/4800.00N/01200.00W");
    // Two empty answers give up; so does an empty name.
    for (const std::string& answers : {std::string("\n\n"), std::string("4800.00N\n01200.00W\n\n")}) {
        Press(ExtKey(Scan::AltD), answers);
        EXPECT_EQ(S.PositCount, 2) << answers;
        EXPECT_FALSE(KeyWaiting()) << answers;
    }
}

TEST_F(Placement, FullTablesTakeNoNewEntry) {
    for (bool posits : {true, false}) {
        SetUp();
        if (posits) S.PositCount = S.MaxPosits;
        else S.LatestCount = S.MaxLatest;
        AddTyped("4800.00N", "01200.00W", "");
        EXPECT_EQ(Row(23), "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***");
        EXPECT_EQ(Pixel(0, int(RowTop(23)) + 3), 12);
        EXPECT_EQ(S.PositCount, posits ? S.MaxPosits : 1);
        EXPECT_EQ(S.LatestCount, posits ? 1 : S.MaxLatest);
    }
}

TEST_F(Placement, AltAAddsAtTheCursorOnlyOnTheMap) {
    S.CursorLat = 38.5f;
    S.CursorLon = 76.25f;
    ShowCursor();
    Press(ExtKey(Scan::AltA), "BOAT\nS\n\n\nAnchored\n\ny\n");
    EXPECT_EQ(S.PositList[2].Trimmed(), "BOAT      221200 +221200/3830.00N/07615.00W~Anchored");
    Press("L");
    Press(ExtKey(Scan::AltA), "BUOY\n");
    EXPECT_EQ(S.PositCount, 2);
    EXPECT_TRUE(KeyWaiting());   // nobody asked
}

TEST_F(Placement, InsMovesTheHookedStationToTheCursor) {
    S.CursorLat = 39 + 10 / 60.0f;
    S.CursorLon = 76 + 50 / 60.0f;
    Press("\r");
    ASSERT_EQ(S.HookedIndex, 1);
    S.CursorLat = 38.75f;
    S.CursorLon = 76.5f;
    Press(ExtKey(Scan::Ins), "\n045\n\n\n\ny\n");
    EXPECT_EQ(S.PositList[1].Trimmed(), "W3ABC     221200 +221200/3845.00N/07630.00W-045/000/Fixed site");
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 1);
    // A station moved by hand counts as moved, however little.
    EXPECT_EQ(S.TrackCount, 1);
    // Neither hooked nor at the default position: Ins does nothing.
    Press("U");
    Press(ExtKey(Scan::Ins), "\n");
    EXPECT_TRUE(KeyWaiting());
}

TEST_F(Placement, CtrlFFixesTheOwnPositionWithoutHookingIt) {
    S.PosPeriod = 640;
    S.PosDue = Timer() + 600;
    Press(Ctrl('F'), "3930.00N\n07630.00W\n\n\n\n\n\ny\n");
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 +221200/3930.00N/07630.00W-Home");
    EXPECT_EQ(S.PositCount, 1);
    EXPECT_FALSE(S.Hooked);
    // The changed position goes out now, not when the long period ends.
    EXPECT_EQ(S.PosPeriod, 5);
    ClearSent();
    RunFor(1.5f);
    EXPECT_EQ(Count(Sent(), "/3930.00N/07630.00W-Home\r"), 1);
    // An empty position gives up.
    Press(Ctrl('F'), "\n\n");
    EXPECT_FALSE(KeyWaiting());
    EXPECT_EQ(S.PositList[0].Field(26, 8), "3930.00N");
}

TEST_F(Placement, TheFleetDisplayKeepsItsTenLatestCorrections) {
    S.TncMode = TncModes::Tavn;
    for (int k = 1; k <= 11; k++) {
        const std::string time = "22120" + std::to_string(k % 10);
        Press(Ctrl('F'), "3930.00N\n07630.00W\n\n\n\n\n" + time + "\ny\n");
        EXPECT_EQ(S.PositList[0].Field(19, 6), time);
        EXPECT_EQ(S.PosCorCount, std::min(k, MaxPosCor)) << k;
        EXPECT_EQ(S.PosCorList[S.PosCorCount], S.PositList[0]) << k;
    }
    // The eleventh dropped the first; nothing was written past the table.
    EXPECT_EQ(S.PosCorList[1].Field(19, 6), "221202");
    EXPECT_EQ(S.PosCorList[10].Field(19, 6), "221201");
    EXPECT_TRUE(S.PosCorList[0].Blank());
    EXPECT_EQ(Row(25), "*****|  Re-position all units, then upload them to the whole net: CTRL-U  |*****");
}

TEST_F(Placement, WhatTheTncSendsDuringTheDialogueIsHandledAfterIt) {
    // The operator takes a few seconds over each answer.
    TestPlatform::WhenIdle([] {
        TestPlatform::Feed(1, "N3ONE>KVOR:!3920.00N/07620.00W-First\r");
        TestPlatform::Step(40);
        TestPlatform::Type("PARADE\n\n\n");
        TestPlatform::WhenIdle([] {
            TestPlatform::Feed(1, "N3TWO>KVOR:>Second\r");
            TestPlatform::Step(40);
            TestPlatform::Type("\n\n\ny\n");
        });
    });
    Press(ExtKey(Scan::AltD), "4800.00N\n01200.00W\n");
    EXPECT_EQ(S.PositList[2].Field(1, 6), "PARADE");
    EXPECT_EQ(LatestOf("N3ONE"), -1);
    RunFor(1);
    EXPECT_GT(PositOf("N3ONE"), 0);
    EXPECT_GT(LatestOf("N3TWO"), 0);
}

// ---- A new station places itself -----------------------------------------

class PlaceOwn : public Placement {
protected:
    void SetUp() override {
        Placement::SetUp();
        S.PositList[0] = "N0CALL    221200 @221200/0000.00N/00000.00W/Default Posit";
        S.OwnPosDefault = true;
        ShowMap();
    }
};

TEST_F(PlaceOwn, TheDefaultPositionNeverGoesToTheTnc) {
    EXPECT_FALSE(OwnPositionKnown());
    S.PosDue = S.BcnDue = Timer();
    RunFor(20);   // position reports due, and a beacon with its visit to the TNC
    const std::string sent = Sent();
    EXPECT_NE(sent.find("MYCALL N0CALL\r"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("0000.00N"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("BT "), std::string::npos) << sent;
    EXPECT_EQ(S.PendingTncCommand, "");
    // The quiet way out leaves the TNC's beacon off.
    ClearSent();
    QuitQuietly();
    EXPECT_EQ(Sent(), "\x03" "B E 0\rEcho on\rFlow on\rBK on\rAUTO ON\r");
}

TEST_F(PlaceOwn, QuittingLeavesTheBeaconOffWithoutAsking) {
    try {
        Press("Q", "Q\n");   // no beacon question; RETURN at the file name
        ADD_FAILURE() << "the program went on after Q Q";
    } catch (const ProgramEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(Sent(), "\x03" "B E 0\rEcho on\rFlow on\rBK on\rAUTO ON\r");
    EXPECT_EQ(Row(7), "  Your position was never set, so your TNC is left with its beacon off (B E 0).");
    EXPECT_FALSE(KeyWaiting());
    EXPECT_TRUE(Exists("BACKUP.BK"));
}

TEST_F(PlaceOwn, TheCursorAndInsPlaceIt) {
    EXPECT_EQ(RowAt(5, 51, 29), "(ctrl) PgDn.  Then press INS.");
    S.LastPositSent = "@221200/0000.00N/00000.00W/Default Posit";
    S.PosPeriod = 640;
    S.PosDue = Timer() + 600;
    MoveCursor(0.25f, 0.5f);
    ClearSent();
    Press(ExtKey(Scan::Ins), "Q\n\n\nHome QTH\n\ny\n");
    EXPECT_EQ(S.PositList[0].Trimmed(), "N0CALL    221200 +221200/3915.00N/07730.00W-Home QTH");
    EXPECT_FALSE(S.OwnPosDefault);
    EXPECT_TRUE(S.Hooked);
    EXPECT_EQ(S.HookedIndex, 0);
    EXPECT_EQ(RowAt(23, 1, 12), "Pos:+221200/");   // the hook display of the own station
    // The next position report carries it, at once, and the TNC's beacon
    // takes it at its next visit.
    RunFor(1.5f);
    EXPECT_EQ(Count(Sent(), "@221200/3915.00N/07730.00W-Home QTH\r"), 1) << Sent();
    EXPECT_EQ(S.PendingTncCommand, "BT @221200/3915.00N/07730.00W/KVOR off. TNC only");
    // The saved configuration holds it.
    SaveConfig();
    EXPECT_EQ(ReadFile("CFIG212.KVO").substr(0, 54), "N0CALL    221200 @221200/3915.00N/07730.00W-Home QTH\r\n");
    // After an unhook, Ins with the position known moves nothing.
    Press("U");
    Press(ExtKey(Scan::Ins));
    EXPECT_EQ(S.PositList[0].Field(26, 8), "3915.00N");
}

TEST_F(PlaceOwn, InsPlacesTheOwnStationNotOneHookedBefore) {
    S.CursorLat = 39 + 10 / 60.0f;
    S.CursorLon = 76 + 50 / 60.0f;
    Press("\r");
    ASSERT_EQ(S.HookedIndex, 1);
    Press("U");
    S.CursorLat = 39.5f;
    S.CursorLon = 76.5f;
    ShowCursor();
    Press(ExtKey(Scan::Ins), "\n\n\n\n\ny\n");
    EXPECT_EQ(S.PositList[0].Field(25, 19), "/3930.00N/07630.00W");
    EXPECT_EQ(S.PositList[1].Field(25, 19), "/3910.00N/07650.00W");
}
