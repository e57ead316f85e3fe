// The help pages in turn and the information screens of the editions.
#include "core/station.h"
#include "core/version.h"
#include "tests/ops_helpers.h"
#include "top/top.h"

// Opens the help and information screens with their keys and checks sample rows, title text and
// pixels of the band and frame. The help page shown depends on how often help was asked for, with
// page 1 first, so a test that wants page 2 presses twice. Choosing the fleet edition changes the
// texts and layout, and must come before the key that draws the screen.
class Help : public OpsTest {};

TEST_F(Help, PagesAlternate) {
    // The third round returns to page 1 after page 2, which shows that the pages wrap round and
    // that row 25, used only by page 2, is blank again.
    for (int page : {1, 2, 1}) {
        Press(page == 1 ? "H" : "?");
        EXPECT_EQ(S.CurrentScreen, "HELP");
        EXPECT_EQ(Pixel(10, 10), 14);                 // the yellow band
        EXPECT_EQ(Pixel(638, 200), 15);               // the frame
        EXPECT_EQ(RowAt(1, 51, 13), " Free Memory:");
        if (page == 1) {
            // The width is worked out from the version text, so a longer or shorter version number
            // needs no change here.
            EXPECT_EQ(RowAt(1, 3, int(std::string_view(" HELP vr " KVOR_VERSION " ").size())), " HELP vr " KVOR_VERSION " ");
            EXPECT_EQ(Row(3), " A - All bcns   F - Full length K - Kill msgs    P - Posits      U - Unhook");
            EXPECT_EQ(Row(23), " Return or (+/-)-  Hook station    (+/- cycles through all stations in order)");
            EXPECT_EQ(Row(25), "");
            Dump("help1");
        } else {
            EXPECT_EQ(RowAt(1, 3, 14), " HELP... Pg 2 ");
            EXPECT_EQ(Row(3), " KVOR works best with TAPR-2 TNC clones at 9600 baud.  See README.map on how to");
            EXPECT_EQ(Row(7), " KVOR   sends BCN, POS, OBJ and MSG packets, each on their own decaying period.");
            EXPECT_EQ(Row(23), " to toggle on/off the automatic loGGing of BEACONS and POSITS to disk.");
            EXPECT_EQ(Row(25), " ***** all times are in DATE-TIME-GROUP format (DAY-HOUR-MIN (DDHHMM) ******");
            Dump("help2");
        }
    }
}

TEST_F(Help, InformationScreens) {
    Press("i");
    EXPECT_EQ(S.CurrentScreen, "INFO");
    EXPECT_EQ(RowAt(1, 3, 13), " INFORMATION ");
    EXPECT_EQ(Row(3), " KVOR stores new BCNS in the ALL list in sequence  and maintains a LATEST list.");
    EXPECT_EQ(Row(23), " TNC in the normal dumb terminal mode, but with KVOR processing dissabled.");
    EXPECT_EQ(Pixel(10, 10), 5);
    // 14 * 24 - 1 = 335 is the last pixel line of row 24, so the frame has to reach down that far.
    EXPECT_EQ(Pixel(638, 14 * 24 - 1), 15);
    Dump("info");

    // The fleet display edition has a screen, and a second help page, of
    // its own.
    SelectEdition(Edition::Teskar);
    S.TncMode = TncModes::Tavn;
    Press("I");
    EXPECT_EQ(RowAt(2, 34, 13), " INFO SCREEN ");
    EXPECT_EQ(Row(24), " Status of on/off map features (alt-C,L,N,T,R,W) is shown with (C)ontrols key.");
    EXPECT_EQ(Pixel(10, 30), 5);
    Dump("fleetinfo");
    // The first press brings page 1, which is not checked; the second brings the page that differs
    // in this edition.
    Press("H");
    Press("H");
    EXPECT_EQ(RowAt(1, 3, 14), " HELP... Pg 2 ");
    EXPECT_EQ(Row(3).substr(0, 7), " TESKAR");
    EXPECT_EQ(Row(19), " Use alt-F to toggle on/off map features (Roads,Water,Calls, etc).  Use ctrl-G");
}
