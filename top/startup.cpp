// Start-up: the station comes up in a fixed order (tables, display,
// defaults, map list, configuration or start-up questions, serial ports,
// TNC initialisation) and then enters the main loop.
#include "core/io.h"
#include "core/secondhook.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "core/version.h"
#include "link/onceasecond.h"
#include "link/tnc.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"
#include "top/top.h"

namespace {

// The program's name in large outline letters: each pixel of the font's
// glyph becomes a block, and the edges between lit and unlit blocks are
// drawn.
void DrawTitle() {
    const std::string name = "KVOR";
    const int bw = 10, bh = 7;                       // block size in pixels
    const int width = int(name.size()) * 8 * bw;
    const int x0 = (ScreenW - width) / 2, y0 = 70;
    auto lit = [&](int letter, int px, int py) {
        if (letter < 0 || letter >= int(name.size()) || px < 0 || px > 7 || py < 0 || py > 13) return false;
        return (kFont437[static_cast<uint8_t>(name[size_t(letter)])][py] & (0x80 >> px)) != 0;
    };
    for (int l = 0; l < int(name.size()); l++) {
        for (int py = 0; py < 14; py++) {
            for (int px = 0; px < 8; px++) {
                if (!lit(l, px, py)) continue;
                int x = x0 + (l * 8 + px) * bw, y = y0 + py * bh;
                if (!lit(l, px, py - 1)) Line(x, y, x + bw, y, 11);
                if (!lit(l, px, py + 1)) Line(x, y + bh, x + bw, y + bh, 11);
                if (!lit(l, px - 1, py)) Line(x, y, x, y + bh, 11);
                if (!lit(l, px + 1, py)) Line(x + bw, y, x + bw, y + bh, 11);
            }
        }
    }
    Box(x0 - 24, y0 - 20, x0 + width + 24, y0 + 14 * bh + 20, 14);
    Locate(20, 24);
    Print("Packet position reporting, version " + S.Version);
}

// The defaults that the configuration and the questions start from, the
// title, and the notice that prompts hold up the station's work.
void InitDefaults() {
    S.RowHeight = 14 * S.RowScale;
    S.DupeFilterOff = false;
    S.ShowBorders = S.ShowCalls = S.ShowHeadings = S.ShowLabels = S.ShowRoads = S.ShowWater = true;
    S.BeaconsOnly = S.XmtOn = S.UplinkOn = true;
    S.UnprotoPath = "RELAY";
    S.ShowAll = true;
    S.HfMode = false;
    S.ForegroundColour = 15;
    S.BackgroundColour = 0;
    S.LogOn = !S.YPEdition;
    RefreshTimeGroups();
    DrawTitle();
    S.BcnDue = Timer() + 2;
    S.PosDue = Timer() + 2;
    Locate(25, 1);
    Print("***| Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***");
}

}  // namespace

void SelectEdition(Edition e) {
    S.StandardEdition = e == Edition::Standard;
    S.YPEdition = e == Edition::YP;
}

void StartUp() {
    // The edition was fixed by SelectEdition; the tables are created empty
    // with the station.
    S.Version = KVOR_VERSION;
    // The loops below the link that run for long (a replay, a navigation
    // read cycle) keep the once-a-second work going through this hook.
    SetSecondWork(Housekeeping);
    // What saves cut short by a kill left behind goes first.
    FsRemoveStale();
    Cls();
    S.CurrentScreen = Screens::Other;
    S.MapListFile = S.StandardEdition ? "MAPLIST.map" : "MAPLIST.YP";
    // The 640 x 350 screen is always there.
    S.DisplayType = "EGA";
    S.YCentre = 200;
    S.YScale = 1;
    S.RowScale = 1;
    InitDefaults();
    S.AlarmIndex = -1;
    S.DownloadLabel = "Default Positions";
    S.ListPageRows = 16;
    S.BcnPeriod = S.PosPeriod = S.ObjPeriod = S.MsgPeriod = 5;
    S.UnprotoPath = "RELAY";
    // The map list; without it the station ends here.
    ReadMapList();
    S.ConfigFile = "\\CFIG212.TVN";
    Box(0, RowTop(25), 630, RowBottom(25), 11);
    if (S.StandardEdition) {
        S.TncMode = TncModes::Tnc;
        S.ConfigFile = "\\CFIG212.KVO";
    }
    if (S.YPEdition) S.ConfigFile = "\\CFIG212.YP";
    S.LastError = 0;
    Locate(22, 3);
    S.NavRefresh = 60;
    S.PositPeriod = 120;
    // The configuration file, or the questions when there is none (or
    // it ends early); with a file the map is shown.
    ReadConfig();
    // The tables take the size --tables or the file gave before anything
    // goes into them but the own entries.
    SizeTables(S.TablesOption ? S.TablesOption : S.Tables);
    if (S.LastError != 0) {
        S.LastError = 0;
        TimingMark("the first question");
        StartupQueries();
    } else {
        ShowMap();
        TimingMark("the map");
    }
    // A weather station reports its position every 12 minutes, also when
    // the settings came from the file.
    if (S.WxStation) S.PositPeriod = 720;
    // Today's nets: every destination from the start, as ctrl-O takes them.
    if (S.AllDestinations) S.BeaconsOnly = false;
    if (S.TncMode == TncModes::Tnc) S.OwnCall = RTrim(S.PositList[0].Field(1, 9));
    std::string dest = S.StandardEdition ? "/KVOR " : "/TESKAR ";
    S.LatestList[0] = S.OwnCall9 + " " + S.TimeGroupSp + S.TimeStamp7 + dest + S.Version + " on line.";
    S.StartupView = MapView{S.CentreLat, S.CentreLon, S.Range};
    // Serial ports.
    const std::string options = ",N,8,1,CS0,DS0,CD0";
    if (S.TncEnabled) OpenCom(1, S.TncComPort + S.TncBaud + options, TncReceiveBuffer, FullBuffer::WaitsInDevice);
    if (S.GpsEnabled || S.WxStation) OpenCom(2, S.NavComPort + S.NavBaud + options, 1024);
    // A gateway's internet feed, beside the radio: its lines wait for the
    // receive loop as the TNC's do.
    if (S.Gate.on) {
        OpenCom(3, "COM3:9600" + options, TncReceiveBuffer, FullBuffer::WaitsInDevice);
        S.GateCell = "|NOFEED";
    }
    if (S.StandardEdition || S.YPEdition) {
        InitialiseTnc(S.UnprotoPath);
        S.QueryCount = 2;
    }
    if (S.SatnavEnabled) OpenCom(2, "COM2:600,n,8,1,cs0,ds0,cd0", 2048);
    if (S.TncMode == TncModes::Lobonet) ComPrint(1, "\r");
    FlushTncInput();
    if (S.DisplayType == "EGA") Color(15, 0);
    if (S.StandardEdition || S.YPEdition) {
        if (S.YPEdition) S.PositList[0].SetField(26, "0000.00N/00000.00W/Default");
        if (S.OwnPosDefault) {
            Locate(23, 1);
            PrintLn("** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **");
            PrintLn("** Use text  editor to customize these lines to your prefered area and range **");
            Box(0, RowTop(23), 639, RowBottom(24), 14);
        }
    } else {
        S.LastCommand = "L";
        S.LastKeyTime = Timer();
        Locate(25, 1);
        Print("*****|    Hit  H  or ?  for Help    |***|    Hit Space Bar to draw MAP   |*****");
        Box(0, RowTop(25), 630, RowBottom(25), 14);
    }
    S.CurrentFileName = "COMM";
}
