// The keyboard command dispatcher and its short commands.
//
// The main loop calls DispatchKey once a pass.  It reads at most one key
// without waiting, runs the command bound to it and ends every key with the
// same closing steps.  Keys are looked up in two tables: one for single
// characters (letters, digits, punctuation, control keys) and one for the
// codes of extended keys.  The whole key text is upper-cased first, the code
// of an extended key too, so the extended codes 97 to 122 act as 65 to 90:
// ctrl-PgDn (118) zooms in as 86, ctrl-left (115) deletes as Del (83).
//
// A key bound to nullptr runs only the closing steps; the comment beside it
// names the routine the key stands for.
//
// A mouse event that came before the next key is taken in a key's place and
// handed to the map or the list screen shown, which decide what it means;
// the closing steps follow it as they follow a key.
#include <array>

#include "core/controls.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/backup.h"
#include "files/replay.h"
#include "help/help.h"
#include "link/beam.h"
#include "link/gate.h"
#include "link/messages.h"
#include "link/path.h"
#include "link/schedule.h"
#include "link/talk.h"
#include "link/tnc.h"
#include "lists/hooked.h"
#include "lists/lists.h"
#include "lists/placement.h"
#include "map/cursor.h"
#include "map/geometry.h"
#include "map/hook.h"
#include "map/mapfiles.h"
#include "map/postext.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "nav/weather.h"
#include "platform/platform.h"
#include "top/top.h"

namespace {

using Command = void (*)();

struct KeyBinding {
    int code;
    Command run;
};

// ---- Short commands ----------------------------------------------------------

void AutoDisplayToggle() {
    Cls();
    S.AutoDisplay = !S.AutoDisplay;
    Locate(23, 2);
    Print(S.AutoDisplay ? "AUTO-DISPLAY enabled.  Use ctrl-A to cancel."
                        : "AUTO-Display option disabled..  Enter new command.");
    ControlsLine();
}

void NetconToggle() {
    S.NetconOn = !S.NetconOn;
    if (!S.NetconOn) {
        Locate(24, 1);
        Print(Spaces(79));
    }
}

void UplinkToggle() {
    if (S.TncMode != TncModes::Tnc && S.TncMode != TncModes::ModemOff) return;
    Locate(24, 1);
    S.UplinkOn = !S.UplinkOn;
    if (S.UplinkOn) {
        S.ObjPeriod = 5;
        S.ObjDue = Timer();
    }
    ControlsLine();
}

void RangeRings() {
    // PixPerDeg is 10000 / Range, so these are 196 and 98 pixels at every range.
    float y = 200 * S.YScale;
    Circle(320, y, S.PixPerDeg * S.Range / 51, 7);
    Circle(320, y, S.PixPerDeg * S.Range / 102, 7);
}

void ToggleFeatures() {
    ClearPromptLine();
    std::string a = UCase(LineEntry("Toggle Features: Boarders, Calls, Headings, Labels, Roads, Water, Tint"));
    Locate(1, 18);
    Print(Spaces(32));
    // Only a one-letter answer can match.
    if (a == "W") S.ShowWater = !S.ShowWater;
    if (a == "R") S.ShowRoads = !S.ShowRoads;
    if (a == "B") S.ShowBorders = !S.ShowBorders;
    if (a == "C") {
        S.ShowCalls = !S.ShowCalls;
        if (S.ShowCalls) {
            PlotAllStations();   // the calls drawn over the picture
            return;
        }
    }
    if (a == "L") {
        S.ShowLabels = !S.ShowLabels;
        if (S.ShowLabels) {
            DrawPlaceLabels();
            return;
        }
    }
    if (a == "H") {
        S.ShowHeadings = !S.ShowHeadings;
        if (S.ShowHeadings) {
            PlotAllStations();
            return;
        }
    }
    if (a == "T") SetTint(!S.Tinted);
    if (!a.empty()) ShowMap();
}

void ViewMode() {
    S.PacketView = true;
    S.MsgWindowsDrawn = false;
    Cls();
    Locate(25, 1);
    Print("****  VIEW IS ON  ***  KVOR PROCESSING CONTINUES  ***  CANCEL WITH ANY KEY  ****");
    Box(0, RowTop(25), 639, RowBottom(25), 12);
}

void NextWeatherStation() {
    S.WxIndex++;
    int found = -1;
    for (int i = S.WxIndex; i <= S.PositCount; i++) {
        if (S.PositList[i].At(44) == '_') {
            found = i;
            break;
        }
    }
    S.WxIndex = found;
    if (found >= 0) {
        ShowWeather(S.WxIndex);
        S.CurPosit = S.WxIndex;
        S.Hooked = false;
        MarkStation();   // in colour 9: shown, not hooked
    } else {
        Locate(1, 17);
        Print(Spaces(34));
    }
    Locate(25, 1);
    Print(Spaces(80));
}

void ZeroMemory() {
    for (int i = 1; i <= S.LatestCount; i++) {
        S.LatestList[i].Clear();
        for (int s = 1; s <= S.HourSlot; s++) S.HeardCount[s][i] = 0;
    }
    S.LatestCount = 0;
    for (int i = 1; i <= S.PositCount; i++) S.PositList[i].Clear();
    S.PositCount = 0;
    DropHookAndAlarm();
    S.LastCommand = "L";
}

void Toggle(bool& flag) {
    flag = !flag;
    S.ControlsDirty = true;
}

// A backup that was loaded shows its LATEST list (the fleet display
// edition's waits for its download), and what did not fit the tables.
void ShowLoaded(bool loaded) {
    if (loaded && (S.StandardEdition || S.YPEdition)) ShowLatest();
    if (loaded) ShowLeftOut();
}

// PgUp and PgDn: a page of the list on the list screens, the range
// elsewhere.
void PageKey(int direction) {
    if (!PageList(direction)) ZoomAtCursor(direction < 0 ? 2 : 0.5f);
}

// Up and Down move the map cursor, and the list marker one row on the list
// screens, where DrawCursor draws the marker instead of the cursor.
void MarkerKey(int rows) {
    if (S.CurrentScreen == Screens::Latest || S.CurrentScreen == Screens::Posits) S.MarkerY += float(rows) * S.RowHeight;
    MoveCursor(-float(rows) * 5 / S.PixPerDegLat, 0);
}

// T: everything due now; the transmissions forced this way do not grow
// their periods (LastCommand is "T" while they run).
void TransmitNow() {
    float now = Timer();
    S.PosDue = S.BcnDue = S.ObjDue = S.MsgDue = now;
    Delay(0.1f);
    RunSchedule();
}

// alt-T: what the station sends goes out in today's forms, or in the
// station's own again.  The controls line shows "|TODAY" while it is on;
// alt-C and S keep the setting for the next start.
void TodaysFormsToggle() {
    S.TodaysForms = !S.TodaysForms;
    ControlsLine();
    Locate(25, 1);
    Print(Pad(S.TodaysForms ? " Today's forms ON: packets go out as today's stations read them (alt-T: off)"
                            : " Today's forms OFF: packets go out in KVOR's own forms (alt-T: on)",
              80));
    // Everything goes out again at once, in the forms now chosen.
    S.PosPeriod = S.BcnPeriod = S.ObjPeriod = 5;
    S.PosDue = S.BcnDue = S.ObjDue = Timer();
}

// J: only the stations of one chosen symbol (and the marked ones).
void JustOneSymbol() {
    S.ShowAll = true;
    std::string symbol;
    AskSymbol(symbol);
    if (!symbol.empty()) {
        S.ShowAll = false;
        S.SymbolFilter = symbol;
    }
    ShowMap();
}

// Del: the station the operator hooked, never the own one.  CurPosit is
// the entry the receive loop handled last by now; HookedIndex has followed
// the hooked station through every move of the table.
void DeleteHooked() {
    if (!S.Hooked || S.HookedIndex == 0) return;
    S.CurPosit = S.HookedIndex;
    KeepKilledObject();
    DeletePositEntry();
    S.Hooked = false;
    ShowMap();
}

// ---- The key tables ------------------------------------------------------------

const KeyBinding kSingleKeys[] = {
    {'A', [] { if (S.TncMode == TncModes::Tnc) ShowAllList(); }},
    {'B', ShowBeaconText},
    {'C', ControlsLine},
    {'D', PlotReportedPositions},
    {'E', [] { EraseSentLine(); }},
    {'F', ShowLatest},
    {'G', ShowGridSquares},
    {'H', ShowHelp},
    {'?', ShowHelp},
    {'I', [] { if (S.StandardEdition) ShowInfo(); else ShowFleetInfo(); }},
    {'J', JustOneSymbol},
    {'K', KillReceivedLine},
    {'L', ShowLatest},
    {'M', [] { SendMessages(1); DrawMessageWindows(); }},
    {'N', ShowNonStandardTncs},
    {'O', [] { OrderLatest(); S.LastCommand = "L"; ShowLatest(); }},
    {'P', ShowPosits},
    {'Q', QuitProgram},
    {'R', RangeRings},
    {'S', SendMessageCommand},
    {'T', TransmitNow},
    {'U', Unhook},
    {'W', ShowWhen},
    {'X', DrawBearingLines},
    {' ', [] { S.ShowAll = true; ShowMap(); }},
    {'#', [] { S.ShowAll = false; ShowMap(); }},
    {'7', SwapMaps},
    {'+', [] { StepStation(1); }},
    {'-', [] { StepStation(-1); }},
    {'4', [] { MoveCursor(0, 20 / S.PixPerDegLat); }},
    {'6', [] { MoveCursor(0, -20 / S.PixPerDegLat); }},
    {'8', [] { MoveCursor(20 / S.PixPerDegLat, 0); }},
    {'2', [] { MoveCursor(-20 / S.PixPerDegLat, 0); }},
    {'1', ShowDefaultView},
    {1, AutoDisplayToggle},               // ctrl-A
    {2, [] { EnterBeamHeading(); S.PosPeriod = 5; }},   // ctrl-B
    {3, [] { Toggle(S.CwOn); }},          // ctrl-C
    {6, FixOwnPosition},                  // ctrl-F
    {7, [] { Toggle(S.LogOn); }},         // ctrl-G
    {8, [] { Toggle(S.HfMode); }},        // ctrl-H (the Backspace key is an extended key of its own)
    {9, [] { InitialiseTnc(S.UnprotoPath); }},   // ctrl-I, the Tab key
    {12, [] { ShowLoaded(LoadSituation()); }},   // ctrl-L
    {14, NetconToggle},                   // ctrl-N
    {15, [] { Toggle(S.BeaconsOnly); }},  // ctrl-O
    {16, SendPing},                       // ctrl-P
    {17, [] { S.QueryCount = 2; }},       // ctrl-Q
    {19, SaveSituation},                  // ctrl-S
    {20, ChooseTalkPort},                 // ctrl-T
    {21, UplinkToggle},                   // ctrl-U
    {22, ChangePath},                     // ctrl-V
    {23, SendWeatherQuery},               // ctrl-W
    {24, [] { Toggle(S.XmtOn); }},        // ctrl-X
};

const KeyBinding kExtendedKeys[] = {
    {Scan::Home, CentreOnCursor},
    {Scan::Right, [] { MoveCursor(0, -5 / S.PixPerDegLat); }},
    {Scan::Left, [] { MoveCursor(0, 5 / S.PixPerDegLat); }},
    {Scan::Up, [] { MarkerKey(-1); }},
    {Scan::Down, [] { MarkerKey(1); }},
    {Scan::PgUp, [] { PageKey(-1); }},
    {Scan::PgDn, [] { PageKey(1); }},
    {Scan::CtrlPgUp, [] { ZoomAtCursor(8); }},
    {Scan::CtrlPgDn - 32, [] { ZoomAtCursor(1 / 8.0f); }},   // ctrl-PgDn, upper-cased
    {Scan::Ins, MoveToCursor},
    {Scan::Del, DeleteHooked},
    {Scan::End, ShowStartupView},
    {Scan::AltA, AddAtCursor},
    {Scan::AltB, EnterBeaconText},
    {Scan::AltC, SaveOrAlterConfig},
    {Scan::AltD, AddAtTypedPosition},
    {Scan::AltE, [] { EnterWeatherReport(); ShowWeather(0); }},
    {Scan::AltF, ToggleFeatures},
    {Scan::AltG, ShowGateInfo},           // a gateway's screen; nothing for a station that is none
    {Scan::AltK, [] { KillOldBeacons(); ShowLatest(); }},
    {Scan::AltL, [] { ShowLoaded(LoadSituationFile("BACKUP.BK")); }},
    {Scan::AltM, ShowMapBorders},
    {Scan::AltP, [] { S.DupeFilterOff = !S.DupeFilterOff; ShowPosits(); }},
    {Scan::AltR, TrackReplay},
    {Scan::AltS, SetPeriods},
    {Scan::AltT, TodaysFormsToggle},
    {Scan::AltV, ViewMode},
    {Scan::AltW, NextWeatherStation},
    {Scan::AltZ, [] { ZeroMemory(); ShowLatest(); }},
    {Scan::ShiftF1, SetWideAlias},
    {Scan::Backspace, nullptr},           // Backspace: nothing (it erases in line entry)
};

template <size_t N>
Command Lookup(const KeyBinding (&table)[N], int code) {
    for (const KeyBinding& b : table)
        if (b.code == code) return b.run;
    return nullptr;
}

// The closing steps, after every key read and every mouse event.
void ClosingSteps() {
    S.LastKeyTime = Timer();
    if (S.NetconOn) {
        Locate(24, 1);
        Print("***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***");
        Box(0, RowTop(24), 639, RowBottom(24), 12);
    }
    if (S.CurrentScreen != Screens::Map) {
        S.Hooked = false;
        S.ShowAll = true;
    }
    if (S.ControlsDirty) ControlsLine();
}

// The mouse acts on what the screen shows, as the keys it stands for do:
// the map and the list screens decide what a click or the wheel means
// there.  Like any key it ends the VIEW mode, and then does nothing else.
void DispatchMouse(const MouseEvent& e) {
    if (S.PacketView) {
        S.PacketView = false;
    } else if (S.CurrentScreen == Screens::Map) {
        MapMouse(e);
    } else if (S.CurrentScreen == Screens::Latest || S.CurrentScreen == Screens::Posits ||
               S.CurrentScreen == Screens::When) {
        ListMouse(e);
    }
    ClosingSteps();
}

}  // namespace

void DispatchKey() {
    std::string& key = S.ScratchKey;
    // A mouse event that came before any key is taken first: the two are
    // taken in the order the operator gave them.
    MouseEvent mouse;
    const bool moused = TakeMouse(mouse);
    key = moused ? "" : InKey();
    // A cursor read-out left pending by a quick run of keys is shown
    // once the keys pause.
    if (S.ReadoutPending && Timer() - S.LastKeyTime > 0.1f) ShowCursor();
    if (moused) {
        DispatchMouse(mouse);
        return;
    }
    if (key.empty()) return;
    // Any key ends the VIEW mode.
    S.PacketView = false;
    // Enter acts on what the screen shows; the routines may leave the key
    // text empty, as it was, or "L" or "P" to have the list drawn again.
    if (key == "\r") {
        if (S.CurrentScreen == Screens::Map) HookAtCursor();
        else if (S.CurrentScreen == Screens::Latest) LatestHookMenu();
        else if (S.CurrentScreen == Screens::Posits) PositHookMenu();
    }
    // A capital L, P or F asks the fleet edition for a new download.
    if (key == "L" || key == "P" || key == "F") S.LastDownload = 0;
    key = UCase(key);
    S.LastCommand = key;
    Command run = nullptr;
    if (key.size() == 1) run = Lookup(kSingleKeys, static_cast<unsigned char>(key[0]));
    else if (key.size() == 2 && key[0] == '\0') run = Lookup(kExtendedKeys, static_cast<unsigned char>(key[1]));
    if (run) run();
    ClosingSteps();
}
