// The track replay.  The operator replays the tracks of the track memory
// or of a track history file TKddhhmm.HST on the map: each position is
// plotted in turn at its reported place, for all stations or for those
// whose call begins with the unit asked for, and left as a small circle so
// that the track stays on the map.  Keys read between the points change the
// pace (Fast, Slow, Warp: every second record passed over), pause, show the
// calls, re-centre or zoom about the point just shown, or quit.
//
// A replay runs inside the command, like every prompt: packets wait in the
// TNC port's buffer meanwhile and are handled when it ends.  A line of a
// file that holds no position record (an empty or short line, text) is
// read and passed over.
#include <vector>

#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/secondhook.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/replay.h"
#include "map/geometry.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"

namespace {

void ReplayBanner() {
    Locate(1, 51);
    Print(" **** REPLAYING TRACKS *** ");
    Box(404, 0, 639, S.RowHeight, 11);
    Locate(24, 1);
    Print(" **  REPLAY COMMANDS:  Calls, Re-center, Slow, Fast, Warp-spd, Pause, Quit  ** ");
    Box(0, RowTop(24), 639, RowBottom(24), 14);
}

// The file list screen; returns the name the operator typed.
std::string AskReplayFile() {
    Cls();
    PrintLn("Track history files are automatically saved when ever a system save (ctrl-S)");
    PrintLn("is performed, or periodically whenever 100 position reports have been logged.");
    PrintLn("Track history files are named TKddhhmm.HST where ddhhmm is the day, hour and");
    PrintLn("minute that the file was saved. If several files result from one event, they");
    PrintLn("can be concatenated together using any editor and renamed for easy recall.");
    PrintLn();
    PrintLn("The following TRACK HISTORY files are in this directory:");
    PrintLn();
    // No file at all is no error.
    std::vector<std::string> names;
    FsList("*.hst", names);
    for (const std::string& n : names) {
        Print(n);
        PrintComma();
    }
    ClearPromptLine();
    std::string name = LineEntry("Enter Filename desired");
    ShowMap();
    return name;
}

// A position record: the hemisphere letters stand where the record layout
// puts them.
bool IsPositionRecord(const std::string& line) {
    Rec80 r(line);
    return (r.At(33) == 'N' || r.At(33) == 'S') && (r.At(43) == 'E' || r.At(43) == 'W');
}

struct Stroke {
    bool drawn = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

}  // namespace

void TrackReplay() {
    ClearPromptLine();
    const bool fromFile = UCase(LineEntry("REPLAY from track history (F)ile or from (M)emory")) == "F";
    std::string name;
    if (fromFile) name = AskReplayFile();
    else if (S.CurrentScreen != Screens::Map) ShowMap();
    ClearPromptLine();
    const std::string unit = UCase(LineEntry("Enter one unit callsign, or RETURN to see all"));
    ClearPromptLine();
    ReplayBanner();

    bool more = true, open = false;
    if (fromFile) {
        // A name without a dot from its second character on is a track
        // history file; like every file name it names a file in the
        // station directory.
        if (Instr(name, ".", 2) == 0) name += ".HST";
        S.CurrentFileName = name;
        if (!OpenFile(3, name, FileMode::Input)) {
            if (S.LastError == ErrBadFileNumber || S.LastError == ErrFileNotFound || S.LastError == ErrBadFileName)
                S.LastError = 0;
            more = false;
        } else {
            open = true;
            // The first line is the oldest position of the file: the
            // stations as they stood when the previous file was written.
            LineInputFile(3);
            more = !EofFile(3);
        }
    } else {
        more = S.TrackCount >= 1;
    }

    float delay = ReplaySlow;
    int warp = 0;   // 0, or after W 1 and -1 by turns: 1 passes a record over
    bool paused = false;
    int entry = 1;
    std::string record;
    Stroke last;
    while (more) {
        if (paused) {
            Locate(1, 51);
            PrintLn(" PAUSE!  Hit (P) to continue ");
        } else if (fromFile) {
            // A record made from a file holds one line, as every record.
            record = BlankControls(LineInputFile(3));
        } else if (entry <= S.TrackCount) {
            record = S.TrackList[entry].Trimmed();
        }
        bool quit = false;
        if (Left(record, int(unit.size())) == unit && warp != 1 && IsPositionRecord(record)) {
            Locate(25, 1);
            Print(Left(Pad(record, 79), 79));
            // The point at its reported place; the heading stroke of the
            // point before goes, its circle stays.
            if (last.drawn) Line(last.x1, last.y1, last.x2, last.y2, 0);
            S.NoDeadReckoning = true;
            PlotStationRecord(record);
            S.NoDeadReckoning = false;
            last = {S.StrokeDrawn, S.StrokeX1, S.StrokeY1, S.StrokeX2, S.StrokeY2};
            const float lat = S.DecodedPosit.Lat, lon = S.DecodedPosit.Lon;
            float x, y;
            ProjectToScreen(lat, lon, x, y);
            Circle(x, y, 3, 11);
            const std::string key = UCase(InKey());
            if (key == "C") {
                S.ShowCalls = !S.ShowCalls;
            } else if (key == "F") {
                delay = ReplayFast;
            } else if (key == "S") {
                delay = ReplaySlow;
                warp = 0;
            } else if (key == "W") {
                warp = 1;
            } else if (key == "R" || key == ExtKey(Scan::PgUp) || key == ExtKey(Scan::PgDn)) {
                // About the point just shown: re-centred, or zoomed out or in.
                if (key == ExtKey(Scan::PgUp)) S.Range = S.Range * 2;
                if (key == ExtKey(Scan::PgDn)) S.Range = S.Range * 0.5f;
                S.CentreLat = lat;
                S.CentreLon = lon;
                ShowMap();
                last.drawn = false;   // the redraw took it
                ReplayBanner();
            } else if (key == "P") {
                paused = !paused;
                if (!paused) ReplayBanner();
            } else if (key == "Q") {
                quit = true;
            }
            if (!quit) Delay(delay);
        }
        if (quit) break;
        if (fromFile) {
            more = !EofFile(3);
        } else {
            if (!paused) entry++;
            more = entry <= S.TrackCount;
        }
        warp = -warp;
    }
    if (open) CloseFile(3);
    Locate(24, 1);
    Print(Spaces(80));
    RunSecondWork();
}
