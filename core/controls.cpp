// The controls line on row 24, which shows the station's switches, and the
// message shown when a table is full.
#include "core/controls.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/platform.h"

void ControlsLine() {
    S.ControlsDirty = false;
    // With today's forms on the line says so ("|TODAY"), in the room the
    // switches give up when each is written without the blank after its
    // bar; the path keeps its place.
    const std::string bar = S.TodaysForms ? "|" : "| ";
    auto cell = [&](const char* text) { Print(bar + text); };
    Locate(24, 1);
    Print(S.AutoDisplay ? " ATO " : "     ");
    cell(S.WxStation ? "WX  " : "TNC ");
    if (!S.TncEnabled) S.XmtOn = false;
    cell(S.XmtOn ? "XMT-ON " : "xmtoff ");
    cell(S.UplinkOn ? "UPLNK " : "upoff ");
    cell(S.LogOn ? "LOGon " : "nolog ");
    cell(S.BeaconsOnly ? "BEACONS " : "allpkts ");
    cell(S.CwOn ? "*CW* " : "noCW ");
    // Drawing the controls line sets the position period to the band's
    // own, or to a weather station's 12 minutes.
    if (S.HfMode) {
        cell("HF  ");
        S.PositPeriod = 480;
    } else {
        cell("VHF ");
        S.PositPeriod = 120;
    }
    if (S.WxStation) S.PositPeriod = 720;
    if (S.TodaysForms) Print("|TODAY ");
    // A gateway says whether it gates (its feed's login verified), only
    // listens, or has no feed, in room the path gives up.
    if (S.GateCell.empty()) Print("| " + Left(S.UnprotoPath, 19) + Spaces(12));
    else Print("| " + Left(S.UnprotoPath, 12) + S.GateCell + Spaces(12));
    Box(0, RowTop(24), 639, RowBottom(24), 14);
}

void ShowArraysFull() {
    Locate(23, 1);
    Print("***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***");
    Box(0, RowTop(23) - 1, 639, RowBottom(23) + 1, 12);
}
