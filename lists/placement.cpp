// Placing stations and objects by hand.  A parade unit, a storm or a boat
// is added at the map cursor (alt-A) or at a typed latitude and longitude
// (alt-D); the hooked station is moved to the cursor with Ins; the own
// position is typed with ctrl-F, or, on a new station, placed with the
// cursor and Ins while it is still the default one.  All of them end in
// one dialogue on the prompt rows that edits the symbol, course, speed,
// comment and time, asks for confirmation and stores the record marked
// "+" for uplink, so that the object transmissions send it.
//
// The dialogue blocks the main loop like every prompt: what the TNC sends
// meanwhile waits in the port's buffer and is handled afterwards.
//
// The corrections (PosCorList) are emptied after every dialogue on a TNC;
// the fleet display edition keeps them until they are uploaded.  When its
// ten are all in use, the oldest is dropped for the newest: the operator is
// re-positioning the units, and the latest correction of each is the one
// to send.
#include "core/assert.h"
#include "core/controls.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "lists/placement.h"
#include "map/cursor.h"
#include "map/hook.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "tables/update.h"

namespace {

// A text entry at row 23, column col, after what was printed there.
std::string EntryAt(int col) {
    Locate(23, col);
    return ReadTypedLine();
}

// The last n characters of zeros followed by the entry.
std::string ZeroFilled(const std::string& entry, int n) { return Right(std::string(size_t(n), '0') + entry, n); }

void KeepCorrection(const Rec80& r) {
    if (S.PosCorCount >= MaxPosCor) {
        for (int k = 1; k < MaxPosCor; k++) S.PosCorList[k] = S.PosCorList[k + 1];
        S.PosCorCount = MaxPosCor - 1;
    }
    S.PosCorCount++;
    S.PosCorList[S.PosCorCount] = r;
}

}  // namespace

void KeepKilledObject() {
    const int i = S.CurPosit;
    if (!S.TodaysForms || i < 1 || i > S.PositCount || S.PositList[i].At(18) != '+') return;
    if (S.KilledCount >= MaxKilled) {
        for (int k = 1; k < MaxKilled; k++) {
            S.KilledList[k] = S.KilledList[k + 1];
            S.KilledLeft[k] = S.KilledLeft[k + 1];
        }
        S.KilledCount = MaxKilled - 1;
    }
    S.KilledCount++;
    S.KilledList[S.KilledCount] = S.PositList[i];
    S.KilledLeft[S.KilledCount] = KillRepeats;
    // Sent at once, as a changed object is.
    if (S.UplinkOn) {
        S.ObjPeriod = 5;
        S.ObjDue = Timer();
    }
}

void ShowNewPosit() {
    Locate(24, 1);
    Print("POS: " + S.NewPosit.Field(1, 75));
    Box(0, RowTop(23) - 1, 639, RowBottom(24), 11);
}

void ClearStatusRow() {
    Locate(25, 1);
    Print(Spaces(80));
}

std::string AskLatLon() {
    for (;;) {
        ClearPromptLine();
        const std::string lat = LineEntry("Latitude (DDmm.xxN)");
        ClearPromptLine();
        const std::string lon = LineEntry("Longitude (DDDmm.xxW)");
        // Only the length is tested; two empty entries give up.
        const std::string text = "/" + lat + "/" + lon;
        if (text.size() == 19 || text.size() == 2) return text;
        Locate(22, 1);
        PrintLn("Redo from start...");
    }
}

void FixOwnPosition() {
    S.PosText = AskLatLon();
    if (S.PosText.size() != 19) return;
    S.CurPosit = 0;
    S.LastCommand = "FIX";
    EditStationDialogue();
}

void AddAtTypedPosition() {
    S.PosText = AskLatLon();
    S.LastCommand = "ADD";
    if (S.PosText.size() == 19) AddStation();
}

void AddAtCursor() {
    if (S.CurrentScreen != Screens::Map) return;
    S.LastCommand = "ADD";
    S.PosText = S.CursorPosText;
    AddStation();
}

void AddStation() {
    if (S.PositCount >= S.MaxPosits || S.LatestCount >= S.MaxLatest) {
        ShowArraysFull();
        return;
    }
    // The counts grow only when the operator confirms.
    S.CurPosit = S.PositCount + 1;
    S.CurLatest = S.LatestCount + 1;
    ClearPromptLine();
    const std::string name = LineEntry("Enter callsign or object name to add");
    if (name.empty()) {
        S.CurPosit = 0;
        return;
    }
    S.PositList[S.CurPosit] = Pad(Left(name, 10), 10) + S.TimeGroupSp + "+******" + S.PosText + "/object";
    EditStationDialogue();
}

void MoveToCursor() {
    if (!S.Hooked && !S.OwnPosDefault) return;
    DrawCursor();
    S.PosText = S.CursorPosText;
    // Only the station the operator hooked is moved; with nothing hooked
    // it is the own station, which a new station places this way.
    S.CurPosit = S.Hooked ? S.HookedIndex : 0;
    if (S.CurPosit > S.PositCount) return;
    EditStationDialogue();
}

void EditStationDialogue() {
    const int i = S.CurPosit;
    KVOR_ASSERT(i >= 0 && i <= S.MaxPosits);
    if (i < 0 || i > S.MaxPosits) return;
    const Rec80& stored = S.PositList[i];
    S.NewPosit = stored.Field(1, 10) + S.TimeGroupSp + "+" + S.TimeGroup + S.PosText + stored.From(44);
    DecodePosit(i);
    std::string courseText = S.DecodedPosit.CourseText, speedText = S.DecodedPosit.SpeedText;
    std::string comment = S.DecodedPosit.Comment;
    ClearStatusRow();
    ShowNewPosit();

    std::string symbol(1, S.NewPosit.At(44));
    AskSymbol(symbol);
    S.NewPosit.SetField(44, symbol);

    Locate(23, 1);
    Print("Enter new COURSE (" + courseText + ")" + Spaces(26));
    std::string e = EntryAt(23);
    if (!e.empty()) courseText = ZeroFilled(e, 3);
    S.NewPosit.SetField(45, courseText + "/");
    const float course = float(Val(courseText));
    ShowNewPosit();
    ClearStatusRow();

    Locate(23, 1);
    Print("Enter new SPEED  (" + speedText + ")" + Spaces(7));
    e = EntryAt(23);
    if (!e.empty()) speedText = ZeroFilled(e, 3);
    S.NewPosit.SetField(48, "/" + speedText + "/");
    const float speed = float(Val(speedText));
    ShowNewPosit();

    // With course and speed both 0 the comment starts right after the
    // symbol, over the course and speed just written.
    const bool moving = course != 0 || speed != 0;
    const int col = moving ? 53 : 45;
    Locate(23, 1);
    Print("Enter new or modified comments " +
          (moving ? "(or hit CR if same)? " + Spaces(25) : "(or hit CR)? " + Spaces(34)));
    e = EntryAt(col);
    if (!e.empty()) comment = e;
    S.NewPosit = S.NewPosit.Field(1, col - 1) + Pad(Left(comment, 80 - col), 80 - col);
    ShowNewPosit();

    Locate(23, 1);
    Print("Enter DAY-TIME (DDHHMM) or CR if now" + Spaces(43));
    e = EntryAt(37);
    if (!e.empty()) S.NewPosit.SetField(19, ZeroFilled(e, 6));
    ShowNewPosit();

    for (;;) {
        Locate(23, 1);
        Print("PosCor position correct and accurate (y/n)            ");
        e = EntryAt(43);
        if (e == "N" || e == "n") return;   // nothing has changed
        if (e == "Y" || e == "y") break;
        Beep();
    }
    KeepCorrection(S.NewPosit);
    const Rec80& correction = S.PosCorList[S.PosCorCount];

    if (S.LastCommand == "ADD") {
        S.PositCount = i;
        S.LatestCount = S.CurLatest;
        // Call, time, the "+" time stamp, "/" and the comment.
        S.LatestList[S.CurLatest] = correction.Field(1, 25) + correction.From(col);
        for (int s = 1; s <= MaxHourSlot; s++) S.HeardCount[s][S.CurLatest] = 0;
    }
    // Placed by hand: a move, whatever the distance.
    S.CurPosit = i;
    UpdateStation(true);
    if (S.LastCommand != "FIX") HookStation();
    if (S.UplinkOn) {
        S.ObjPeriod = 5;
        S.ObjDue = Timer();
    }
    // The own position changed: it goes out now, and again on the shortened
    // period, instead of when the period grown while it was unchanged ends.
    if (i == 0) {
        S.PosPeriod = 5;
        S.PosDue = Timer();
    }
    if (S.OwnPosDefault) {
        S.OwnPosDefault = false;
        ControlsLine();
    }
    Locate(25, 1);
    ShowCursor();
    if (S.TncMode == TncModes::Tnc) {
        S.PosCorCount = 0;
    } else {
        Locate(25, 1);
        Print("*****|  Re-position all units, then upload them to the whole net: CTRL-U  |*****");
        Box(0, RowTop(25), 639, RowBottom(25), 14);
    }
}
