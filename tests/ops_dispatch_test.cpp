// The command dispatcher: the closing steps after every key, the
// upper-casing of keys and extended codes, the toggles and the short
// commands of the dispatcher itself.
#include "core/controls.h"
#include "core/lineentry.h"
#include "core/station.h"
#include "core/text.h"
#include "core/version.h"
#include "platform/platform.h"
#include "platform/testplatform.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

class Dispatch : public OpsTest {};

// DispatchKey is called directly because Press would queue a key. The fields start at values the
// closing steps would change, and the screen is a list, since on the map the hook would survive
// even if those steps ran.
TEST_F(Dispatch, NoKeyChangesNothing) {
    S.LastKeyTime = 5;
    S.LastCommand = "W";
    S.PacketView = true;
    S.Hooked = true;
    S.ShowAll = false;
    S.CurrentScreen = Screens::Latest;
    DispatchKey();
    EXPECT_EQ(S.LastKeyTime, 5);
    EXPECT_EQ(S.LastCommand, "W");
    EXPECT_TRUE(S.PacketView);
    EXPECT_TRUE(S.Hooked);
    EXPECT_FALSE(S.ShowAll);
}

// Dropping the hook and setting ShowAll go together: off the map a key gives Hooked false and
// ShowAll true, while on the map both stay as they were. The cases mix unbound letters with a
// bound key, so the steps cannot depend on a command having been found.
TEST_F(Dispatch, EveryKeyReadRunsTheClosingSteps) {
    struct Case { std::string key, screen, command; bool stillHooked; };
    const Case cases[] = {
        {"Z", "LATEST", "Z", false},                    // a letter bound to nothing
        {"z", "POSITS", "Z", false},
        {ExtKey(Scan::F1 + 1), "HELP", ExtKey(Scan::F1 + 1), false},   // F2
        {"Z", "MAP", "Z", true},                        // the map keeps its hook
        {ExtKey(Scan::F1 + 1), "MAP", ExtKey(Scan::F1 + 1), true},
    };
    for (const Case& c : cases) {
        S.CurrentScreen = c.screen;
        S.Hooked = true;
        S.ShowAll = false;
        S.PacketView = true;
        // Moves the clock on, so that a LastKeyTime left over from the previous round cannot equal
        // Timer().
        TestPlatform::Step(3);
        Press(c.key);
        EXPECT_EQ(S.LastKeyTime, Timer()) << c.screen;
        EXPECT_FALSE(S.PacketView);
        EXPECT_EQ(S.LastCommand, c.command);
        EXPECT_EQ(S.Hooked, c.stillHooked) << c.screen;
        EXPECT_EQ(S.ShowAll, !c.stillHooked) << c.screen;
    }
}

// LastCommand reads L even for a typed l, so the two cases can only be told apart by the key as it
// was typed. The value 500 is a marker: a small letter leaves it alone, a capital sets it to 0.
TEST_F(Dispatch, OnlyACapitalListKeyForcesADownload) {
    S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
    S.LastDownload = 500;
    Press("l");
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(S.LastCommand, "L");
    EXPECT_EQ(S.LastDownload, 500);
    EXPECT_EQ(Row(6), "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.");
    Press("p");
    EXPECT_EQ(S.CurrentScreen, "POSITS");
    EXPECT_EQ(S.LastDownload, 500);
    for (const char* k : {"L", "P", "F"}) {
        S.LastDownload = 500;
        Press(k);
        EXPECT_EQ(S.LastDownload, 0) << k;
    }
}

TEST_F(Dispatch, ExtendedCodesAreUpperCasedToo) {
    // ctrl-left (115) acts as Del: the hooked station goes.
    Posit(1, "K1AAA     221200 !******/4000.00N/07500.00W-");
    Posit(2, "K2BBB     221200 !******/4100.00N/07500.00W-");
    Posit(3, "K3CCC     221200 !******/4200.00N/07500.00W-");
    S.CurrentScreen = Screens::Map;
    S.Hooked = true;
    S.HookedIndex = 2;
    // Upper-casing takes 32 off a code in the range of the small letters: 115 - 32 = 83, which is
    // the scan code of Del.
    Press(ExtKey(Scan::CtrlLeft));
    EXPECT_EQ(S.LastCommand, ExtKey(Scan::Del));
    EXPECT_EQ(S.PositCount, 2);
    // Deleting closes the gap: K3CCC moves from entry 3 to entry 2 as the count falls from 3 to 2.
    EXPECT_EQ(S.PositList[2].Field(1, 5), "K3CCC");
    EXPECT_FALSE(S.Hooked);
    // The own station hooked is never deleted.
    S.Hooked = true;
    S.HookedIndex = 0;
    Press(ExtKey(Scan::Del));
    EXPECT_EQ(S.PositCount, 2);
    // ctrl-PgDn arrives as 86; alt-F9 (112) acts as Down and moves the list
    // marker one row.
    Press(ExtKey(Scan::CtrlPgDn));
    // Ctrl-PgDn is scan code 118, and 118 - 32 = 86, so code that handles this key has to compare
    // with 86.
    EXPECT_EQ(S.LastCommand, ExtKey(86));
    Press("L");
    ASSERT_EQ(S.MarkerY, 62);
    Press(ExtKey(112));
    // One text row down is 62 + 14 = 76. The pixel checks that follow show the marker drawn at the
    // new place and erased at the old one.
    EXPECT_EQ(S.MarkerY, 76);
    EXPECT_EQ(Pixel(79, 76), 14);
    EXPECT_EQ(Pixel(79, 62), 0);
    Press(ExtKey(Scan::Up));
    EXPECT_EQ(S.MarkerY, 62);
}

// Each flag is flipped once from the value the fixture starts with, so the expected text names the
// state after the flip. A changed starting value would need a changed text here.
TEST_F(Dispatch, TogglesRedrawTheControlsLine) {
    S.TncEnabled = true;
    struct Case { std::string key; bool* flag; const char* shown; };
    const Case cases[] = {
        {Ctrl('C'), &S.CwOn, "| *CW* "},
        {Ctrl('G'), &S.LogOn, "| nolog "},
        {Ctrl('O'), &S.BeaconsOnly, "| allpkts "},
        {Ctrl('X'), &S.XmtOn, "| xmtoff "},
        {Ctrl('U'), &S.UplinkOn, "| upoff "},
    };
    for (const Case& c : cases) {
        bool before = *c.flag;
        Press(c.key);
        EXPECT_EQ(*c.flag, !before) << c.shown;
        EXPECT_NE(Row(24).find(c.shown), std::string::npos) << Row(24);
        // The line was redrawn within the same DispatchKey call, so no redraw is left pending for
        // a later one.
        EXPECT_FALSE(S.ControlsDirty);
    }
    // Uplink back on sends the objects soon.
    S.ObjPeriod = 640;
    // With the clock moved on 40 seconds, ObjDue can equal Timer() only if this key press stamped
    // it; the long period of 640 likewise has to drop to 5.
    TestPlatform::Step(40);
    Press(Ctrl('U'));
    EXPECT_TRUE(S.UplinkOn);
    EXPECT_EQ(S.ObjPeriod, 5);
    EXPECT_EQ(S.ObjDue, Timer());
    // ctrl-Q queries the net twice.
    Press(Ctrl('Q'));
    EXPECT_EQ(S.QueryCount, 2);
}

TEST_F(Dispatch, TheBackspaceKeyDoesNothingOnTheMapAndTheLists) {
    // Only ctrl-H, the key combination, changes the band; the Backspace
    // key is a key of its own.
    for (const char* screen : {"MAP", "LATEST", "POSITS", "WHEN"}) {
        SCOPED_TRACE(screen);
        Cls();
        S.CurrentScreen = screen;
        // 300 is neither 480 nor 120, the periods ctrl-H sets, so a band change in either
        // direction would show.
        S.PositPeriod = 300;
        Locate(10, 1);
        Print("what the screen shows");
        Press(ExtKey(Scan::Backspace));
        EXPECT_FALSE(S.HfMode);
        EXPECT_EQ(S.PositPeriod, 300);
        EXPECT_FALSE(S.ControlsDirty);
        EXPECT_EQ(Row(24), "");   // no controls line drawn
        EXPECT_EQ(Row(10), "what the screen shows");
        EXPECT_EQ(S.LastCommand, ExtKey(Scan::Backspace));
    }
}

// Both forms of erasing must reach the line editor: N3AXY loses Y and X, leaving N3A, and BC makes
// it N3ABC. HfMode staying false shows that ctrl-H typed inside an answer is not taken as the band
// command.
TEST_F(Dispatch, LineEntryErasesWithBackspaceAndCtrlH) {
    for (const std::string& erase : {ExtKey(Scan::Backspace), std::string("\b")}) {
        Cls();
        Locate(23, 2);
        TestPlatform::Type("N3AXY");
        TestPlatform::Key(erase);
        TestPlatform::Key(erase);
        TestPlatform::Type("BC\r");
        EXPECT_EQ(Ask("Call"), "N3ABC");
        EXPECT_EQ(Row(23), " Call? N3ABC");
        EXPECT_FALSE(S.HfMode);
    }
}

// The period in use before is not remembered: 300 becomes 480 on HF, and the return to VHF gives
// 120 rather than 300.
TEST_F(Dispatch, CtrlHTwiceIsBackOnVhfWithItsPeriod) {
    S.PositPeriod = 300;
    Press("\b");
    EXPECT_TRUE(S.HfMode);
    EXPECT_EQ(S.PositPeriod, 480);
    EXPECT_NE(Row(24).find("| HF  |"), std::string::npos);
    Press("\b");
    EXPECT_FALSE(S.HfMode);
    EXPECT_EQ(S.PositPeriod, 120);
    EXPECT_NE(Row(24).find("| VHF |"), std::string::npos);
}

TEST_F(Dispatch, NetconCautionFollowsEveryKey) {
    const std::string caution = "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***";
    Press(Ctrl('N'));
    EXPECT_TRUE(S.NetconOn);
    EXPECT_EQ(Row(24), caution);
    // 14 * 23 = 322 is the top pixel line of row 24, so this checks the colour of the caution's
    // row.
    EXPECT_EQ(Pixel(0, 14 * 23), 12);
    // The C command draws the controls line, and the caution comes back over it.
    Press("C");
    EXPECT_EQ(Row(24), caution);
    // A key bound to nothing, or a list screen: the caution again.
    Press("W");
    EXPECT_EQ(Row(24), caution);
    // A toggle sets ControlsDirty: the controls line is drawn after the caution.
    Press(Ctrl('G'));
    EXPECT_EQ(Row(24).substr(0, 12), "     | TNC |");
    Press(Ctrl('N'));
    EXPECT_FALSE(S.NetconOn);
    // Cancelling leaves blanks on the row instead of a controls line, and the unbound key that
    // follows must not bring the caution back.
    EXPECT_EQ(RowAt(24, 1, 79), Spaces(79));
    Press("Z");
    EXPECT_EQ(RowAt(24, 1, 79), Spaces(79));
}

// The text on row 10 is there to prove that switching on clears the screen; both switches redraw
// the controls line, where ATO comes and goes.
TEST_F(Dispatch, AutoDisplayToggle) {
    Locate(10, 1);
    Print("old picture");
    Press(Ctrl('A'));
    EXPECT_TRUE(S.AutoDisplay);
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(Row(23), " AUTO-DISPLAY enabled.  Use ctrl-A to cancel.");
    EXPECT_EQ(Row(24).substr(0, 6), " ATO |");
    Press(Ctrl('A'));
    EXPECT_FALSE(S.AutoDisplay);
    EXPECT_EQ(Row(23), " AUTO-Display option disabled..  Enter new command.");
    EXPECT_EQ(Row(24).substr(0, 6), "     |");
}

TEST_F(Dispatch, ZeroMemoryKeepsTheOwnEntries) {
    S.LatestList[0] = "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.";
    S.PositList[0] = "N0CALL    221200 @221200/4000.00N/07500.00W-Home";
    Latest(1, "K1AAA", "221100", ">one");
    Latest(2, "K2BBB", "221130", ">two");
    Posit(1, "K1AAA     221100 !******/4000.00N/07500.00W-");
    S.HourSlot = 2;
    // Index 0 of a slot holds its hour and the higher indexes hold counts, so clearing has to
    // start at index 1.
    S.HeardCount[1][0] = 11;
    S.HeardCount[2][0] = 12;
    S.HeardCount[1][1] = 4;
    S.HeardCount[2][2] = 9;
    Press(Alt(Scan::AltZ));
    EXPECT_EQ(S.LatestCount, 0);
    EXPECT_EQ(S.PositCount, 0);
    EXPECT_TRUE(S.LatestList[1].Blank());
    EXPECT_TRUE(S.PositList[1].Blank());
    EXPECT_EQ(S.HeardCount[1][1], 0);
    EXPECT_EQ(S.HeardCount[2][2], 0);
    EXPECT_EQ(S.HeardCount[2][0], 12);   // the slots keep their hours
    EXPECT_EQ(S.PositList[0].Field(1, 6), "N0CALL");
    EXPECT_EQ(S.CurrentScreen, "LATEST");
    EXPECT_EQ(Row(6), "N0CALL    221200 @221200/KVOR " KVOR_VERSION " on line.");
    EXPECT_EQ(Row(7), "");
}

TEST_F(Dispatch, FeatureLettersToggleOnlyAsOneLetter) {
    struct Case { const char* answer; bool* flag; };
    const Case cases[] = {
        {"w", &S.ShowWater}, {"R", &S.ShowRoads}, {"b", &S.ShowBorders},
        {"C", &S.ShowCalls}, {"l", &S.ShowLabels}, {"H", &S.ShowHeadings},
    };
    for (const Case& c : cases) {
        bool before = *c.flag;
        Press(Alt(Scan::AltF), std::string(c.answer) + "\n");
        EXPECT_EQ(*c.flag, !before) << c.answer;
        Press(Alt(Scan::AltF), std::string(c.answer) + "\n");
        EXPECT_EQ(*c.flag, before) << c.answer;
    }
    // Two letters, or none, match nothing.
    Locate(1, 18);
    Print("a status text on row one");
    std::string prompt;
    // The callback runs once the prompt is waiting with no key queued. That is the moment to read
    // the question, before the answer is typed and the row can change.
    TestPlatform::WhenIdle([&] {
        prompt = RowAt(23, 2, 70);
        TestPlatform::Type("WR\n");
    });
    Press(Alt(Scan::AltF));
    EXPECT_TRUE(S.ShowWater);
    EXPECT_TRUE(S.ShowRoads);
    EXPECT_EQ(RowAt(1, 18, 32), Spaces(32));
    EXPECT_EQ(prompt, "Toggle Features: Boarders, Calls, Headings, Labels, Roads, Water, Tint");
    // The tint turns the picture white with grey text, and back.
    Press(Alt(Scan::AltF), "t\n");
    EXPECT_TRUE(S.Tinted);
    EXPECT_EQ(S.ForegroundColour, 8);
    EXPECT_EQ(Scr.Fg, 8);
    EXPECT_EQ(Scr.Bg, 15);
    Press(Alt(Scan::AltF), "T\n");
    EXPECT_FALSE(S.Tinted);
    EXPECT_EQ(Scr.Fg, 15);
    EXPECT_EQ(Scr.Bg, 0);
}

TEST_F(Dispatch, RangeRingsAreTheSameSizeAtEveryRange) {
    for (float range : {64.0f, 5.0f}) {
        Cls();
        S.Range = range;
        // PixPerDeg is kept in step with Range by hand: 64 gives 156.25 and 5 gives 2000. Their
        // product stays 10000, and the rings stay 98 and 196 pixels from column 320. Without the
        // Cls, the second round could pass on the rings of the first.
        S.PixPerDeg = 10000 / range;
        Press("R");
        EXPECT_EQ(Pixel(320 + 196, 200), 7) << range;
        EXPECT_EQ(Pixel(320 + 98, 200), 7) << range;
        EXPECT_EQ(Pixel(320 - 98, 200), 7) << range;
    }
}

// The character after the longitude tells the stations apart: entries 2 and 4 carry an underscore
// and are visited in order, 1 and 3 are passed over. After the last one WxIndex becomes -1 and the
// text on row 1 is wiped, and the next press starts again at 2.
TEST_F(Dispatch, WeatherStationsOneAfterTheOther) {
    Posit(1, "K1AAA     221200 !******/4000.00N/07500.00W-");
    Posit(2, "K2WX      221200 !******/4100.00N/07500.00W_180/010");
    Posit(3, "K3CCC     221200 !******/4200.00N/07500.00W-");
    Posit(4, "K4WX      221200 !******/4300.00N/07500.00W_090/005");
    S.CurrentScreen = Screens::Map;
    Press(Alt(Scan::AltW));
    EXPECT_EQ(S.WxIndex, 2);
    EXPECT_EQ(S.CurPosit, 2);
    Press(Alt(Scan::AltW));
    EXPECT_EQ(S.WxIndex, 4);
    Locate(1, 17);
    Print("K4WX weather shown here");
    Press(Alt(Scan::AltW));
    EXPECT_EQ(S.WxIndex, -1);
    EXPECT_EQ(RowAt(1, 17, 34), Spaces(34));
    Press(Alt(Scan::AltW));
    EXPECT_EQ(S.WxIndex, 2);
}

// Alt-V is itself a key, so the step that ends the view on any key must not undo the view it has
// just switched on.
TEST_F(Dispatch, ViewModeLastsUntilTheNextKey) {
    Press(Alt(Scan::AltV));
    EXPECT_TRUE(S.PacketView);
    EXPECT_EQ(Row(25), "****  VIEW IS ON  ***  KVOR PROCESSING CONTINUES  ***  CANCEL WITH ANY KEY  ****");
    EXPECT_EQ(Pixel(0, 14 * 24), 12);
    Press("Z");
    EXPECT_FALSE(S.PacketView);
}

// Both keys are queued beforehand, so a pass that read on until the queue was empty would already
// show POSITS at the first check.
TEST_F(Dispatch, TheMainLoopHandlesOneKeyAPass) {
    TestPlatform::Type("WP");
    MainLoopPass();
    EXPECT_EQ(S.CurrentScreen, "WHEN");
    MainLoopPass();
    EXPECT_EQ(S.CurrentScreen, "POSITS");
}

TEST_F(Dispatch, TheArraysFullMessage) {
    ShowArraysFull();
    EXPECT_EQ(Row(23), "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***");
    // 14 * 22 - 1 = 307 is the last pixel line of row 22, so the coloured area reaches just above
    // the message on row 23.
    EXPECT_EQ(Pixel(0, 14 * 22 - 1), 12);
}
