// The hooked-station menus.  On the LATEST and POSITS screens Enter opens a
// one-key menu of the commands that act on the entry the list marker points
// at: show it on the map (and hook it there, map/hook.cpp), its ALL
// beacons, a position for it, delete it, mark it, uplink it, an alarm.
//
// The menus wait for their key in the one wait, so the station sleeps
// meanwhile and what the TNC sends waits in the port's buffer for the main
// loop.  LATEST waits 5 seconds, as long as the map's off-screen question:
// its four commands fit on one short row.  POSITS waits 10: six commands
// to choose from, and the operator has just looked for the entry down a
// page of records.  No key within the time is no command.
#include "core/assert.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "lists/hooked.h"
#include "lists/lists.h"
#include "lists/placement.h"
#include "map/hook.h"
#include "map/symbols.h"
#include "platform/platform.h"

namespace {

void BlankRow25() {
    Locate(25, 1);
    Print(Spaces(80));
}

}  // namespace

void LatestHookMenu() {
    Locate(25, 1);
    S.CurLatest = MarkedEntry(S.ListStart);
    // The own entry and the rows below the list have no menu.
    if (S.CurLatest < 1 || S.CurLatest > S.LatestCount) return;
    Print("*****|   HOOKED COMMANDS:   Show,  All beacons,  Create posit,  Delete   |*****");
    Box(0, RowTop(25), 638, RowBottom(25), 11);
    const std::string key = UCase(WaitForKey(LatestMenuWait));
    if (key == "D") {
        DeleteLatestEntry();
        S.ScratchKey = "L";   // the dispatcher draws the list again
        return;
    }
    const std::string call = S.LatestList[S.CurLatest].Field(1, 10);
    FindPosit(call);
    if (key == "S" && S.CurPosit >= 0) {
        ShowStationOnMap();
    } else if (key == "A") {
        OnlyFrom();
    } else if (key == "C") {
        if (S.CurPosit >= 0) {
            ShowStationOnMap();
        } else {
            // At the default position, ready to be moved with Ins.
            NewPositEntry(call);
            ShowMapThenHook();
        }
    } else {
        S.ScratchKey.clear();
        BlankRow25();
    }
}

void PositHookMenu() {
    S.CurPosit = MarkedEntry(S.PositListStart);
    // The own entry 0 has a menu; the rows below the list have none.
    if (S.CurPosit < 0 || S.CurPosit > S.PositCount) return;
    DecodePosit(S.CurPosit);
    char kind = S.DecodedPosit.Kind;
    Locate(25, 1);
    Print("****|  HOOKED COMMANDS: Show, Mark#, Delete, Uplink, Quit xmitting, Alarm  |****");
    Box(0, RowTop(25), 639, RowBottom(25), 11);
    const std::string key = UCase(WaitForKey(PositMenuWait));
    Rec80& entry = S.PositList[S.CurPosit];
    if (key == "A") {
        // The alarm is armed when the station moves (the station update)
        // and sounds from the housekeeping.
        if (S.AlarmIndex > -1) DropAlarm();
        else S.AlarmIndex = S.CurPosit;
        S.ScratchKey = "P";
        BlankRow25();
    } else if (key == "S") {
        ShowStationOnMap();
    } else if (key == "D") {
        if (S.CurPosit > 0) {
            KeepKilledObject();
            DeletePositEntry();
            S.ScratchKey = "P";
        }
    } else if (key == "U") {
        kind = '+';
        if (S.UplinkOn) {
            S.ObjPeriod = 5;
            S.ObjDue = Timer();
        }
        entry.SetAt(18, kind);
        ShowPosits();
    } else if (key == "Q" && kind == '+') {
        entry.SetAt(18, '*');
        ShowPosits();
    } else if (key == "M") {
        S.PositMark[S.CurPosit] = !S.PositMark[S.CurPosit];
        ShowPosits();
    } else {
        BlankRow25();
    }
}

void OnlyFrom() {
    KVOR_ASSERT(S.CurLatest >= 0 && S.CurLatest <= S.LatestCount);
    if (S.CurLatest < 0 || S.CurLatest > S.LatestCount) return;
    const std::string call = S.LatestList[S.CurLatest].Field(1, 9);
    ShowAllHeading();
    Locate(3, 30);
    Print(" ONLY FROM  " + call);
    Locate(5, 1);
    for (int i = 1; i <= S.AllCount; i++) {
        const Rec128& r = S.AllList[i];
        if (r.Field(1, 9) == call) PrintLn(r.Trimmed());
    }
    NewLine();
}
