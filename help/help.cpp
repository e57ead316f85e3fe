// The help pages and the information screens.
//
// H or ? shows the two help pages in turn: a table of every command key,
// then a short guide.  I shows a page about what the station shows and how
// to use it (the fleet display edition has a page of its own).  The texts
// are fixed; while one is shown CurrentScreen names it, so the map is not
// drawn over it, and the next command key replaces it.
#include <unistd.h>

#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "help/help.h"
#include "platform/platform.h"

namespace {

// ShowHelp prints these 21 entries from row 3, so they fill rows 3 to 23 as long as each fits on
// one row. The empty strings are rows too: they set the control-key and cursor-key groups apart.
// Two more entries would reach row 25, where the screen's outline ends.
const char* const kHelpPage1[] = {
    " A - All bcns   F - Full length K - Kill msgs    P - Posits      U - Unhook   ",
    " B - BEACON txt G - GridSquare  L - Latest Bcns  Q - Quit",
    " C - Controls   H - Help (or ?) M - Msgs & xmt   R - Rnge rings  W - When heard",
    " D - Disable DR I - Info        N - Non Std TNCs S - Send msg    X - cross fiX",
    " E - Erase Send J - Just One    O - Order Latst  T - Txmt now!                ",
    "",
    " ^B - Beam Headng^P - Ping digi path alt A - Add station  alt M - Map Boundarys",
    " ^C - CW on/off  ^Q - Query Net      alt B - alter BText  alt P - Posit filter",
    " ^F - Fix Posit  ^S - Save file      alt C - Config File  alt R - Replay Histry",
    " ^G - loG on/off ^T - TalkTo TNC/GPS alt D - Direct LL    alt S - Set POS rate",
    " ^H - HF/VHF     ^U - Uplink on/off  alt E - Enter WX rpt alt V - View packets",
    " ^I - Init TNC   ^V - Via DIGI path  alt F - map Features alt W - Weather Rpts",
    " ^L - Load file  ^W - WX query       alt K - Kill old BCN alt Z - Zero Memory",
    " ^O - Only BCNS  ^X - XMT on/off     alt L - Load BACKUP  shftF1- MYA = WIDE",
    "",
    " SpaceBar or (#)-  Display MAP  (# key displays only marked stations.  See P)",
    " Arrow Keys     -  Move cursor  (use Shift with  NumLock OFF  to move faster)",
    " Home           -  Home screen center to cursor  (Shift  to  see  map  under)",
    " PgDn, PgUp     -  ZOOM in/out by factor of 2  (CTRL-PgDn/Up for factor of 8)",
    " End            -  Draw map to Config positn   (Shift to MAPLIST.map default)",
    " Return or (+/-)-  Hook station    (+/- cycles through all stations in order)",
};

// Printed ahead of the shared station guide, and only when StandardEdition is set. Its three
// entries push the rest of that page down, so its length counts towards the row total worked out
// in ShowHelp.
const char* const kHelpPage2Standard[] = {
    " KVOR works best with TAPR-2 TNC clones at 9600 baud.  See README.map on how to",
    " customize your own maps.  See other README.xxx files. To aid Xcountry mobiles,",
    " Try to use 145.79 MHz for KVOR in your area. Look for bulletins to KVOR @ USA.",
};

// Continues a sentence that ShowHelp prints itself, because that sentence opens with the program's
// name and the name depends on the edition. These 14 entries therefore have to read on from "each
// on their own decaying period."
const char* const kHelpPage2Stations[] = {
    " When a packet is changed, it's sent once and 10 secs later. Then the period is",
    " doubled each time, resulting in 10 pakts the first hour, 2 the second hour and",
    " only 2 more all day!  The ToGo box indicates time to next transmission.   When",
    " KVOR starts up, it Queries the net,  and all stations respond within a minute.",
    " To Query just one station, send him a message starting with '?KVOR'.",
    "",
    " Add objects on the map using the  cursor and  alt-A command.  You may transmit",
    " all packets at any time using the T command. Only BEACON, KVOR, CQ, ID, SKYWRN",
    " and MAIL packets are processed unless you press ctrl-O (Other).  One line msgs",
    " can be sent to other KVOR stations using the  S key.   Use K to kill incomming",
    " lines and E to erase outgoing lines.   The X key  will triangulate a fiX using",
    " bearings from other KVOR  stations (entered using Ctrl-B).   For a quick demo,",
    " load the MARTHON.BK or FBALL.BK file and replay MARTHON.HST or FBALL.HST.  See",
    " README.QIK file.   On the map, cycle through each station  using the +/- keys.",
};

// Replaces the station guide when neither StandardEdition nor YPEdition is set. Its 16 entries
// take rows 3 to 18, and the two closing rows about alt-F and ctrl-G follow directly on 19 and 20.
const char* const kHelpPage2Fleet[] = {
    " TESKAR lets you follow the satellite position reports of the fleet from any",
    " PC on the campus networks (TAVN or Lobonet), or over a dial-in telephone line.",
    " About every ten minutes it downloads the latest positions and status of all",
    " the boats from the computer of the satellite facility.  Each download takes",
    " only a few seconds, so the facility's single port stays free for the other",
    " users.  A capital L or P forces a download at once; the lower-case l or p",
    " shows the lists as they stand, without a download.",
    "",
    " The most useful displays are the L (latest status), P (positions) and",
    " W (when heard) lists and the map.  On the map, + and - cycle through all the",
    " contacts in order, and Enter hooks the contact under the cursor to show its",
    " details.  PgUp and PgDn zoom the map out and in, Home centres it on the",
    " cursor, and the Space Bar draws it again.  Ctrl-N takes you to the campus",
    " message system to send and read messages; the Space Bar brings you back to",
    " the map.  Positions and status keep arriving at the facility while you read,",
    " and the next download shows them.",
};

// The 21 entries run from row 3 to row 23, which leaves row 24 as the margin above the outline
// ShowInfo draws at the bottom of that row. A longer text needs the outline moved as well.
const char* const kInfo[] = {
    " KVOR stores new BCNS in the ALL list in sequence  and maintains a LATEST list.",
    " Posits are saved in the P-list. White objects are automatic, purple are manual",
    " yellow are yours, blue are weather, cyan are dead reckoned and gray are old.",
    "     ",
    " KVOR not only plots mobiles with  GPS/LORAN interfaced to their TNC,  but also",
    " displays manual posits.   The position of a parade entered by one station will",
    " be displayed and dead reckoned on all screens until the next update.  Hit D to",
    " disable DR'ing if desired.   This tracking is ideal for public service events!",
    " Load MARTHON.BK and replay the MARTHON.HST file.  To see the potential of KVOR",
    " maps and movement, load CHESS.BK in the Gulf and play chess over the air!",
    "",
    " KVOR is ideal for SKYWARN, DX or FOX hunting.  WX stations show up in blue and",
    " show wind spd/directn.  The location of rain, T-storms, etc can also be shown.",
    " Add the ULTIMETR-II WX station option on COM2 for automatic weather reports!",
    " KVOR uses 28 symbols to show types of objects.  The J key shows one at a time.",
    " KVOR is ideal for SAT/HF DX if stations put POSITS in their BText.  Posits can",
    " be either LAT/LON, or Grid Squares using the format [FM18xf] at the beginning.",
    " See other KVOR ideas in README.xxx files!",
    "",
    " Use alt-V to view packets with KVOR still running.  Use ctrl-T to Talk to your",
    " TNC in the normal dumb terminal mode, but with KVOR processing dissabled.",
};

// ShowFleetInfo starts this text at row 5, so its 20 entries end on row 24, one row above the
// bottom of the outline.
const char* const kFleetInfo[] = {
    " TESKAR shows the positions that the boats of the fleet report by satellite",
    " navigation (SATNAV).  It is a display for training in the fleet's tactical",
    " data systems such as NTDS and LINK-11: every unit is plotted on the map and",
    " listed in the L, P and W lists, as a combat information centre would see it.",
    "",
    " Each PC reaches the computer of the satellite facility over the campus",
    " networks (TAVN or Lobonet) and refreshes its display every 30 minutes.  A PC",
    " dialled in by telephone refreshes only on demand, when you ask for a list.",
    " A radio version of the program serves the boats themselves, which send their",
    " positions to each other and to the facility over packet radio.",
    "",
    " The colour of a unit tells where its position came from:  SATNAV positions",
    " are white, units updated by hand are gray, units moved here but not yet",
    " uploaded to the satellite facility are yellow, and dead-reckoned units are",
    " blue, drawn where their last course and speed have taken them since.",
    "",
    " Hook a unit with the cursor and Enter, or step through every contact on the",
    " map with + and -.  PgUp and PgDn zoom the map, alt-F turns map features on",
    " and off, and H or ? shows the help pages.  Q backs up the situation and quits.",
    " Status of on/off map features (alt-C,L,N,T,R,W) is shown with (C)ontrols key.",
};

// Taking the array by reference lets the compiler deduce N, so the tables need neither a count nor
// an end marker and can grow or shrink freely. A plain pointer to the first entry would not
// compile here.
template <size_t N>
void PrintLines(const char* const (&lines)[N]) {
    // Each entry ends its row, an empty one giving a blank row, so the cursor is left at the start
    // of the row after the table. ShowHelp relies on this to carry on printing without a new
    // Locate.
    for (const char* l : lines) PrintLn(l);
}

// The memory the machine has free, in bytes.
double FreeMemory() {
    // The first value counts the physical pages available at this moment, not those installed.
    // sysconf gives -1 for a value it cannot supply.
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // Both values are tested, since two failures would otherwise multiply to a plausible 1 byte;
    // the result is then 0. The conversion to double comes before the product: 2,000,000 pages of
    // 4,096 bytes make 8,192,000,000, too much for a 32-bit long.
    return pages > 0 && size > 0 ? double(pages) * double(size) : 0;
}

}  // namespace

// The order of drawing matters: clear, fill the background, print the text, then draw the outline.
// A fill made after the text would cover it.
void ShowHelp() {
    S.CurrentScreen = Screens::Help;
    // The flag is turned over before it is tested, so from its initial false the first call shows
    // the command keys and the second the guide. Nothing here resets it on leaving help, so the
    // next visit shows the other page.
    S.HelpPage = !S.HelpPage;
    Cls();
    FillBox(0, 0, 639, 17 * S.RowScale, 14);
    if (S.HelpPage) {
        // The command keys.
        Locate(1, 3);
        Print(" HELP vr " + S.Version + " ");
        Locate(3, 1);
        PrintLines(kHelpPage1);
    } else {
        // The guide.
        Locate(1, 3);
        PrintLn(" HELP... Pg 2 ");
        Locate(3, 1);
        // Three layouts come from two flags. The standard edition prints its introduction and the
        // station guide, the YP edition the station guide alone, and with neither flag set the
        // fleet text stands instead.
        if (S.StandardEdition) PrintLines(kHelpPage2Standard);
        if (S.StandardEdition || S.YPEdition) {
            PrintLn();
            // Both names are padded to seven characters, so the rest of the sentence starts in
            // column 8 whichever is printed.
            Print(S.StandardEdition ? " KVOR  " : " TESKAR");
            PrintLn(" sends BCN, POS, OBJ and MSG packets, each on their own decaying period.");
            PrintLines(kHelpPage2Stations);
        } else {
            PrintLines(kHelpPage2Fleet);
        }
        // In the standard edition, the longest case, the introduction takes rows 3 to 5, a blank
        // row 6, the sentence row 7 and the guide rows 8 to 21. These two lines then land on rows
        // 22 and 23, clear of the footer on row 25.
        PrintLn(" Use alt-F to toggle on/off map features (Roads,Water,Calls, etc).  Use ctrl-G");
        Print(" to toggle on/off the automatic loGGing of BEACONS and POSITS to disk.");
        NewLine();
        // The footer has a fixed row, so it stays in place however many rows the edition's text
        // took.
        Locate(25, 1);
        Print(" ***** all times are in DATE-TIME-GROUP format (DAY-HOUR-MIN (DDHHMM) ******");
    }
    // Shared by both pages and printed over row 1 after the title. A title starting in column 3
    // has 48 columns before this text, which leaves room for a version string of up to 38
    // characters.
    Locate(1, 51);
    Print(" Free Memory:" + NumItem(FreeMemory()));
    Box(0, 0, 638, RowBottom(25), 15);
}

// Unlike help, this is a single page with no state of its own. It sets the same screen value as
// ShowFleetInfo, so CurrentScreen alone does not tell which of the two is showing.
void ShowInfo() {
    Cls();
    S.CurrentScreen = Screens::Info;
    FillBox(0, 0, 639, 18 * S.RowScale, 5);
    Locate(1, 3);
    PrintLn(" INFORMATION ");
    Locate(3, 1);
    PrintLines(kInfo);
    Box(0, 0, 638, RowBottom(24), 15);
}

// Laid out apart from ShowInfo: the title is on row 2, where column 34 centres its 13 characters
// in 80 columns, and the text starts two rows lower.
void ShowFleetInfo() {
    Cls();
    S.CurrentScreen = Screens::Info;
    FillBox(0, 0, 639, 38 * S.RowScale, 5);
    Locate(2, 34);
    Print(" INFO SCREEN ");
    Locate(5, 1);
    PrintLines(kFleetInfo);
    // The outline reaches row 25 here, against row 24 in ShowInfo, because this text's last entry
    // is already on row 24.
    Box(0, 0, 638, RowBottom(25), 15);
}
