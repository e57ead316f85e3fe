// The map list and the map files.
//
// The map list names the map files and the area each covers, and its first
// four lines give the start-up view and the time offset.  For every redraw
// the map that best fits the view is chosen from the list; four maps are
// held in memory, and a map not in memory is read into the next free slot,
// or over the least used one.  Both files are plain text read item by item
// (a number, or a text ending at a comma or at the line end), so they can be
// written by hand; docs/map.md describes them for users.
//
// A map file holds a header, then point records (X, Y in the map's own
// units, Y growing southwards) broken into polylines by pen-up records (X 0,
// then Y, then the colour of the lines that follow; Y -1 ends the points),
// then the place labels.  Points are kept as 16-bit numbers; a record whose
// numbers are no numbers or do not fit is left out, and the polyline it
// belonged to is broken there rather than joined across the gap.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/errors.h"
#include "core/io.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "map/geometry.h"
#include "map/mapfiles.h"
#include "map/redraw.h"
#include "platform/platform.h"

namespace {

// Items of a station text file, read through the guarded line input, so a
// failing file is marked by the error handler like any other.
struct ItemReader {
    int ch = 3;
    std::string line;
    size_t pos = 0;
    bool have = false;     // line holds a line read from the file
    long lineNo = 0;       // lines read so far
    long itemLine = -1;    // the line the last item came from

    void SkipBlanks() {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) pos++;
    }
    bool HasItem() {
        SkipBlanks();
        return have && pos < line.size();
    }
    // Moves to the start of the next item; false when the file has none.
    bool Start() {
        while (!HasItem()) {
            if (EofFile(ch)) return false;
            line = LineInputFile(ch);
            pos = 0;
            have = true;
            lineNo++;
        }
        itemLine = lineNo;
        return true;
    }
    // Nothing but blanks and empty lines remain.
    bool AtEnd() {
        while (!HasItem()) {
            if (EofFile(ch)) return true;
            line = LineInputFile(ch);
            pos = 0;
            have = true;
            lineNo++;
        }
        return false;
    }
    void EndItem() {
        SkipBlanks();
        if (pos < line.size() && line[pos] == ',') pos++;
    }
    // A text item: up to a comma or the line end, or between double quotes.
    std::string Text() {
        if (!Start()) return "";
        std::string item;
        if (line[pos] == '"') {
            size_t end = line.find('"', pos + 1);
            if (end == std::string::npos) end = line.size();
            item = line.substr(pos + 1, end - pos - 1);
            pos = std::min(end + 1, line.size());
        } else {
            size_t end = line.find(',', pos);
            if (end == std::string::npos) end = line.size();
            item = RTrim(line.substr(pos, end - pos));
            pos = end;
        }
        EndItem();
        return item;
    }
    // A number item: it ends at a comma, a blank or the line end.  bad is
    // set (and 0 returned) when the item is missing or is not a number.
    double Number(bool* bad = nullptr) {
        bool b = true;
        double v = 0;
        if (Start()) {
            size_t end = pos;
            while (end < line.size() && line[end] != ',' && line[end] != ' ' && line[end] != '\t') end++;
            std::string tok = line.substr(pos, end - pos);
            pos = end;
            EndItem();
            b = !ParseNumber(tok, v);
        }
        if (bad) *bad = b;
        return b ? 0 : v;
    }
    // The rest of the line of the last item is passed over.
    void RestOfLine() {
        if (have && itemLine == lineNo) pos = line.size();
    }
    // A whole line passed over, whatever it holds.
    void SkipLine() {
        if (have && pos < line.size() && itemLine != lineNo) {
            pos = line.size();
            return;
        }
        if (!EofFile(ch)) {
            line = LineInputFile(ch);
            lineNo++;
        }
        have = false;
        pos = 0;
    }

    // A number from its first character to its last; values beyond single
    // precision are no numbers here.
    static bool ParseNumber(const std::string& tok, double& v) {
        return IsNumber(tok, NumberForm::ExponentED, &v) && std::fabs(v) <= double(FLT_MAX);
    }
};

// A map list that is not there: nothing can be drawn, so the station ends,
// saying what is missing and how to get it.
[[noreturn]] void MapListMissing() {
    std::string dir = StationDir();
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(dir, ec).lexically_normal().string();
    if (!ec) dir = absolute;
    const std::string name = S.MapListFile;
    // Something else under its name (a FIFO, a directory) is said as such.
    const std::string other = FsNotRegular(name);
    const std::string what = other.empty() ? name + " is missing from the station directory"
                                           : name + " in the station directory is " + other + ", not a regular file:";
    Locate(10, 1);
    PrintLn(" " + what);
    PrintLn(" " + dir);
    PrintLn(" The station needs " + name + " and the map files it names.");
    PrintLn(" kvor --new-station DIR makes a station directory with them.");
    std::fprintf(stderr,
                 "kvor: %s %s\n"
                 "kvor: the station needs %s and the map files it names;\n"
                 "kvor: kvor --new-station DIR makes a station directory with them.\n",
                 what.c_str(), dir.c_str(), name.c_str());
    std::fflush(stderr);
    if (Presenter() == PresenterKind::Window) {
        // Time to read it before the window goes.
        float t0 = Timer();
        for (;;) {
            if (!InKey().empty()) break;
            float waited = Timer() - t0;
            if (waited < 0) waited += 86400;
            if (waited >= 15) break;
            Wait();
        }
    }
    EndProgram(1);
}

// Marks a file on row 1 as the error handler marks a bad one ("-Bad#").
void MarkBadFile(const std::string& name) {
    S.CurrentFileName = name;
    ErrorHandler(ErrBadFileNumber);
    S.LastError = 0;
}

// A number that must fit a 16-bit record field.
bool Fits16(double v) { return v >= -32768.5 && v <= 32767.5; }

int16_t Clamp16(double v) {
    if (!(v >= -32768)) return -32768;
    if (v > 32767) return 32767;
    return int16_t(Nearest(v));
}

}  // namespace

void ReadMapList() {
    S.CurrentFileName = S.MapListFile;
    if (!OpenFile(3, S.MapListFile, FileMode::Input)) MapListMissing();
    ItemReader r;
    r.ch = 3;
    bool badRange = false;
    float lat = float(r.Number());
    r.RestOfLine();
    float lon = float(r.Number());
    r.RestOfLine();
    float v = float(r.Number(&badRange));
    r.RestOfLine();
    float offset = float(r.Number());
    r.RestOfLine();
    S.CentreLat = lat;
    S.CentreLon = lon;
    S.TimeOffset = offset;
    // A range of 0 or less has no power of two: the list is marked bad and
    // the station keeps its own range.
    if (!(v > 0)) badRange = true;
    if (!badRange) S.Range = PowerOfTwoRange(v);
    S.DefaultView = MapView{lat, lon, badRange ? S.Range : v};
    S.CursorLat = S.CentreLat;
    S.CursorLon = S.CentreLon;

    int i = 1;
    while (i <= MaxMaps && !r.AtEnd()) {
        MapListEntry& e = S.MapList[i];
        e.MapName = r.Text();
        e.MapLat = float(r.Number());
        e.MapLon = float(r.Number());
        e.MapSpan = float(r.Number());
        S.MapCount = i;
        i++;
    }
    CloseFile(3);

    if (i >= 69) {
        Cls();
        Locate(12, 25);
        Print("Too many MAPS in MAPLIST.map file");
        Locate(14, 16);
        Print("Remove mapnames for maps you dont need from the file.");
        Delay(5);
    }
    if (badRange) MarkBadFile(S.MapListFile);
}

void ChooseMap() {
    S.CosCentreLat = std::cos(S.CentreLat / 57.296f);
    S.ChosenMap = 1;
    S.CurrentScreen = Screens::Map;
    for (int i = 1; i <= S.MapCount; i++) {
        const MapListEntry& e = S.MapList[i];
        if (std::fabs(S.CentreLon - e.MapLon) * 60 * S.CosCentreLat + S.Range < e.MapSpan &&
            std::fabs(S.CentreLat - e.MapLat) * 60 + S.Range < e.MapSpan) {
            S.AltMap = S.ChosenMap;
            S.ChosenMap = i;
        }
    }
}

void FindOrLoadMap() {
    S.MapFileMark.clear();
    int found = -1;
    const std::string& name = S.MapList[S.ChosenMap].MapName;
    for (int s = 0; s < 4; s++)
        if (S.MapSlot[s].SlotName == name) found = s;
    if (found == -1) LoadMap();
    else S.CurrentSlot = found;
}

void LoadMap() {
    // The slot: the next free one, else the least used (the lowest
    // numbered of equal counts), and the counts start afresh.
    int slot = S.NextSlot;
    if (S.NextSlot > 3) {
        slot = 0;
        for (int s = 1; s < 4; s++)
            if (S.MapSlot[s].UseCount < S.MapSlot[slot].UseCount) slot = s;
        for (auto& m : S.MapSlot) m.UseCount = 1;
    }
    const std::string name = S.MapList[S.ChosenMap].MapName;
    Locate(25, 1);
    Print("   ******   LOADING  NEW  MAP  (" + name + ")  INTO  ON-LINE  MEMORY   ******   ");
    Box(0, 24 * S.RowHeight, 639, 25 * S.RowHeight - 1, 11);
    // A map that cannot be opened leaves the slots as they are, so the
    // next redraw tries again; slot 0 is drawn meanwhile.
    S.CurrentFileName = name;
    if (!OpenFile(3, name, FileMode::Input)) {
        S.MapFileMark = name + (S.LastError == ErrBadFileName ? "-BadName"
                                : FsNotRegular(name).empty()  ? "-NotFound"
                                                              : "-NotAFile");
        S.LastError = 0;
        S.CurrentSlot = 0;
        return;
    }
    // The header.  The map is read aside and put into its slot only when
    // it is whole, so a bad file never spoils the map the slot holds.
    ItemReader r;
    r.ch = 3;
    MapSlotData m;
    m.RefLat = float(r.Number());
    r.RestOfLine();
    m.RefLon = float(r.Number());
    r.RestOfLine();
    bool badScale = false;
    m.Scale = float(r.Number(&badScale));
    r.RestOfLine();
    if (badScale || m.Scale == 0) {
        // No map units per degree: nothing of it could be placed.  It is
        // marked and treated as a missing map.
        CloseFile(3);
        MarkBadFile(name);
        S.MapFileMark = name + "-Bad#";
        S.CurrentSlot = 0;
        return;
    }
    for (int k = 4; k <= 7; k++) {
        r.Number();
        r.RestOfLine();
    }
    r.SkipLine();

    // Points and pen-up records.
    int n = 0;
    int colour = 0;
    bool lastIsPoint = false;   // the last record kept is a point
    bool gotPenUp = false;
    auto keep = [&](int16_t x, int16_t y) {
        m.PointX.push_back(x);
        m.PointY.push_back(y);
        n++;
    };
    while (!r.AtEnd()) {
        bool badX = false, badY = false;
        double x = r.Number(&badX);
        double v = r.Number(&badY);
        if (!badX && Fits16(x) && Nearest(x) == 0) {
            int16_t y = Clamp16(v * S.YScale);
            if (!r.AtEnd()) {
                y = Clamp16(r.Number());
                r.RestOfLine();
            }
            keep(0, y);
            colour = y;
            gotPenUp = true;
            lastIsPoint = false;
            if (!badY && v == -1) break;   // the labels follow
            continue;
        }
        double y = v * S.YScale;
        if (badX || badY || !Fits16(x) || !Fits16(y)) {
            // Left out; the next point starts a new line of the same colour.
            if (gotPenUp && lastIsPoint) {
                keep(0, int16_t(colour));
                lastIsPoint = false;
            }
            continue;
        }
        keep(int16_t(Nearest(x)), int16_t(Nearest(y)));
        lastIsPoint = true;
    }
    // Labels.
    int labels = 0;
    while (!r.AtEnd()) {
        MapLabel l;
        l.LabelText = Pad(r.Text(), 12);
        l.LabelLat = float(r.Number());
        l.LabelLon = float(r.Number());
        l.LabelMaxRange = float(r.Number());
        m.Labels.push_back(std::move(l));
        labels++;
    }
    m.PointCount = n;
    m.LabelCount = labels;
    CloseFile(3);
    m.SlotName = name;
    m.UseCount = S.MapSlot[slot].UseCount;
    S.MapSlot[slot] = std::move(m);
    S.CurrentSlot = slot;
    S.NextSlot = slot + 1;
}

void ShowMapBorders() {
    for (int i = 1; i <= S.MapCount; i++) {
        const MapListEntry& e = S.MapList[i];
        float x, y;
        ProjectToScreen(e.MapLat, e.MapLon, x, y);
        float h = e.MapSpan * S.PixPerDeg * S.YScale / 60;
        float w = h / (S.YScale * 400) * 640 * S.CosCentreLat;
        int c = 15;
        if (e.MapSpan > 32) c = 14;
        if (e.MapSpan > 64) c = 12;
        if (e.MapSpan > 128) c = 11;
        if (e.MapSpan > 256) c = 13;
        Box(x - w, y - h, x + w, y + h, c);
        float l = float(e.MapName.size());
        if (14 * S.YScale < y + h && y + h < 350 * S.YScale && 8 * l + 8 < x + w && x + w < 632) {
            Locate(int(Nearest((y + h) / (S.YScale * 14))), int(Nearest((x + w) / 8 - l)));
            if (e.MapSpan > S.Range / 4) Print(e.MapName);
        }
    }
}

void SwapMaps() {
    std::swap(S.ChosenMap, S.AltMap);
    S.ShowAll = true;
    ShowMapNoChoice();
}
