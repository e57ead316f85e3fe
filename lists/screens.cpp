// The station list screens: LATEST (the last beacon of every station),
// POSITS (the last position of every station and object), WHEN (packets
// heard per station and clock hour) and ALL (every beacon in order of first
// receipt).
//
// Each screen clears the display, draws its coloured title band, prints its
// headings and one table entry per text row, a page of 16 entries from its
// start (so two pages share one entry).  On LATEST and POSITS a small circle,
// the list marker, points at an entry for the hooked-station commands.  The
// screens are drawn once when asked for; new packets do not refresh them.
#include <algorithm>

#include "core/controls.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "lists/lists.h"
#include "map/cursor.h"
#include "map/redraw.h"
#include "platform/platform.h"

namespace {

void TitleBand(float h, int colour) { FillBox(0, 0, 639, h * S.RowScale, colour); }

void At(int row, int col, std::string_view text) {
    Locate(row, col);
    Print(text);
}

// The fleet display edition lists only fresh data from its satellite
// facility; the station editions always list.
bool Listing() {
    if (S.TncMode == TncModes::Tnc || S.TncMode == TncModes::ModemOff) return true;
    return std::fabs(Timer() - S.LastDownload) < 600;
}

void StartMarker() {
    S.MarkerX = 75;
    S.MarkerY = 62 * S.RowScale;
    DrawListMarker();
}

// The page number at row 5, column 69; one of a hundred pages or more
// starts further left, so that it ends in column 80.
void PrintPageNumber(int start, int count) {
    std::string text = "Pg" + NumItem(double(Int((start + 14) / 16.0) + 1)) + "of" + NumItem(double(Int(count / 16.0) + 1));
    int col = 69;
    if (col + int(text.size()) - 1 > TextCols) {
        text = RTrim(text);
        col = TextCols + 1 - int(text.size());
    }
    Locate(5, col);
    PrintLn(text);
}

// Seconds since a clock reading, across midnight too.
float SecondsSince(float t0) {
    float d = Timer() - t0;
    return d < 0 ? d + 86400 : d;
}

// A list's start, pulled back a page at a time when entries went away
// meanwhile, and never before the first entry.
int ClampStart(int start, int count) {
    while (start > count) start -= S.ListPageRows;
    return std::max(start, 0);
}

}  // namespace

int MarkedEntry(int start) {
    return start - 1 + int(Int((S.MarkerY - 62 * S.RowScale + 2) / S.RowHeight));
}

void PageLatest() {
    S.ListStart = ClampStart(S.ListStart, S.LatestCount);
    S.ListEnd = std::min(S.ListStart + S.ListPageRows, S.LatestCount);
    if (S.LatestCount > S.ListPageRows) PrintPageNumber(S.ListStart, S.LatestCount);
}

void ShowLatest() {
    Cls();
    S.CurrentScreen = Screens::Latest;
    TitleBand(32, 2);
    At(2, 5, " LATEST BCNS time of latest receipt ");
    At(2, 54, " Hook with cursr & Enter ");
    At(4, 1, "UNIT      RECVED BEACON TEXT                (Use F key to see full length lines)");
    At(5, 1, "--------  ------ ---------------------------------------------------------------");
    S.MsgWindowsDrawn = false;
    StartMarker();
    if (!Listing()) return;
    PageLatest();
    Locate(6, 1);
    for (int i = S.ListStart; i <= S.ListEnd; i++) {
        const Rec128& r = S.LatestList[i];
        if (S.LastCommand == "L") PrintLn(RTrim(r.Field(1, 80)));
        else if (S.LastCommand == "F") PrintLn(r.Trimmed());
    }
}

void ShowPosits() {
    Cls();
    S.MsgWindowsDrawn = false;
    S.CurrentScreen = Screens::Posits;
    TitleBand(32, 3);
    At(2, 5, S.DupeFilterOff ? " Dupe Filter OFF!  ALL POSITS will be SAVED! "
                             : " POSITIONS!  (80 yard Dupe filter is on) ");
    At(2, 54, " Hook with cursr & Enter ");
    At(4, 1, "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments ");
    At(5, 1, "--------- ------ ------- -------- ---------$--- --- ---------------------------");
    StartMarker();
    if (Listing()) {
        S.PositListStart = ClampStart(S.PositListStart, S.PositCount);
        int last = std::min(S.PositListStart + S.ListPageRows, S.PositCount);
        Locate(6, 1);
        for (int i = S.PositListStart; i <= last; i++) {
            const Rec80& r = S.PositList[i];
            char flag = i == S.AlarmIndex ? 'A' : S.PositMark[i] ? '#' : ' ';
            PrintLn(r.Field(1, 9) + flag + r.Field(11, 70));
        }
        if (S.PositCount > S.ListPageRows) PrintPageNumber(S.PositListStart, S.PositCount);
        TrackFill();
    }
    Locate(23, 1);
    Print(" ! fixed site,   @/z Local or Zulu time,   # Marked for special display using # ");
    Print(" * reported objects (violet),   + marked for UPLINK (yellow),    A Alarm is set ");
    Box(0, RowTop(23), 639, RowBottom(24), 14);
    S.ScratchKey.clear();
}

bool PageList(int pages) {
    const int step = S.ListPageRows * pages;
    if (S.CurrentScreen == Screens::Latest || S.CurrentScreen == Screens::When) {
        S.ListStart += step;
        if (S.CurrentScreen == Screens::Latest) {
            S.LastCommand = "L";
            ShowLatest();
        } else {
            S.LastCommand = "W";
            ShowWhen();
        }
        return true;
    }
    if (S.CurrentScreen == Screens::Posits) {
        S.PositListStart += step;
        S.LastCommand = "P";
        ShowPosits();
        return true;
    }
    return false;
}

void ListMouse(const MouseEvent& e) {
    if (e.kind == MouseKind::Wheel) {
        // A step away from the user goes back a page, as PgUp; toward, on.
        PageList(e.steps > 0 ? -1 : 1);
        return;
    }
    if (e.button != 1) return;
    // A click (and a double click) on a row that shows an entry puts the
    // marker there, as the Up and Down keys would.
    int start, last;
    if (S.CurrentScreen == Screens::Latest) {
        start = S.ListStart;
        last = S.ListEnd;
    } else if (S.CurrentScreen == Screens::Posits) {
        start = S.PositListStart;
        last = std::min(S.PositListStart + S.ListPageRows, S.PositCount);
    } else {
        return;
    }
    const int row = int(float(e.y) / S.RowHeight) + 1;
    if (row < 6 || row > 6 + last - start || row > 22) return;
    S.MarkerY = 62 * S.RowScale + float(row - 5) * S.RowHeight;
    DrawListMarker();
}

void ShowWhen() {
    Cls();
    S.MsgWindowsDrawn = false;
    S.CurrentScreen = Screens::When;
    TitleBand(32, 4);
    At(2, 5, " BEACONS - WHEN HEARD.   NUMBER RECEIVED PER HOUR FOR LAST 24 HOURS ");
    if (!S.StandardEdition && !S.YPEdition)
        At(3, 5, "         Boats transmit every 10 minutes or 6 times per hour        ");
    At(5, 1, "--------- ----------------------------------------------------------------------");
    PageLatest();
    // The fleet display edition shows the WHEN lines of its last download
    // here instead.
    if (S.TncMode != TncModes::Tnc) return;
    // The newest hour on the left, one column of three characters an hour.
    int oldest = std::max(S.HourSlot - 22, 1);
    auto cell = [](int n) { return Right(NumStr(n), 2) + " "; };
    Locate(4, 1);
    Print("Time(Hrs) ");
    for (int s = S.HourSlot; s >= oldest; s--) Print(cell(S.HeardCount[s][0]));
    NewLine();
    NewLine();
    // The first page leaves a row empty and skips the own entry.
    int start = S.ListStart;
    if (start == 0) {
        NewLine();
        start = 1;
    }
    for (int i = start; i <= S.ListEnd; i++) {
        Print(S.LatestList[i].Field(1, 10));
        for (int s = S.HourSlot; s >= oldest; s--) {
            int n = S.HeardCount[s][i];
            Print(n != 0 ? cell(n) : " . ");
        }
        NewLine();
    }
    NewLine();
}

void ShowAllHeading() {
    Cls();
    S.MsgWindowsDrawn = false;
    S.CurrentScreen = Screens::All;
    TitleBand(17, 12);
    At(1, 4, " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ");
    At(3, 1, "UNIT      RECVED BEACON TEXT                      ");
    At(4, 1, "--------  ------ ---------------------------------------------------------------");
    if (!S.BeaconsOnly) At(3, 40, "[While ALLPKTS is on, LOG is not updated]");
    Locate(5, 1);
}

void ShowAllList() {
    ShowAllHeading();
    int rows = 0;
    float pageTime = Timer();
    const int count = S.AllCount;
    for (int i = 1; i <= count; i++) {
        const Rec128& r = S.AllList[i];
        // With a station hooked only its own beacons are listed.
        if (!S.Hooked || r.Field(1, 9) == S.PositList[std::max(S.CurPosit, 0)].Field(1, 9))
            PrintLn(r.Trimmed());
        if (++rows < 18) continue;
        // A page is full: wait for a key, or go on by itself after 20 seconds.
        int row = Scr.Row, col = Scr.Col;
        At(25, 1, "***  any key to continue, ENTER to quit  ***");
        Box(0, RowTop(25), 350, RowBottom(25), 11);
        std::string k;
        while ((k = InKey()).empty() && SecondsSince(pageTime) <= 20 && KeysPossible()) Wait();
        if (k == "\r") break;
        pageTime = Timer();
        rows = 0;
        At(25, 1, Spaces(45));
        Locate(row, col);
    }
    ControlsLine();
}
