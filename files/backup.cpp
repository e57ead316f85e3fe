// Backup and restore of the station tables.
//
// The whole situation (LATEST, POSITS and ALL entries from 1 on, the hourly
// heard counts and the map view) goes to a backup file and comes back from
// it.  Quitting always writes BACKUP.BK, so that the next start can go on
// where this one stopped; ctrl-S saves a named copy (dated, or one file per
// operating frequency) and ctrl-L reloads any of them.
//
// The file, lines ended by CR LF:
//   the counts LatestCount, PositCount, AllCount, HourSlot in print zones
//   of 14 columns; CentreLat, CentreLon, Range; the LATEST, POSITS and ALL
//   records without trailing blanks; then HeardCount(s, e) for the slots 1
//   to HourSlot and the entries 0 to LatestCount, one run of numbers with
//   no line end.  Numbers are in the short decimal form, each followed by a
//   blank.
//
// A load reads and checks the whole file before it changes anything, so a
// damaged or short file leaves every table as it was.  Each record is one
// line: the writer blanks a control character in a record and the reader
// does the same, so a line end inside a record can neither be written nor
// read.  Every number must lie within single precision and its range.
//
// A named save writes backup files only: NAME.BK, never a name without a
// stem, a hidden one or one of the station's own files ("-BadName", and
// nothing is written).
//
// A backup is never lost to a quit: whenever BACKUP.BK is replaced, the copy
// it replaces is kept as BACKUP.BK~ (one generation), and a BACKUP.BK that a
// load in this run refused is not replaced by a situation whose backup
// would be shorter: that situation goes to the dated file BKddhhmm.BK and
// BACKUP.BK stays for the operator to look into.  The ways out of the
// program (top/quit.cpp) save through here before they hand the TNC back.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "core/errors.h"
#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/backup.h"
#include "files/beaconlog.h"
#include "files/track.h"
#include "files/unsaved.h"
#include "platform/platform.h"

namespace {

const char* const kRestartBackup = "BACKUP.BK";
const char* const kPreviousBackup = "BACKUP.BK~";

// A record as a line of the file: one line, whatever it holds.
std::string RecordLine(std::string_view record) { return RTrim(BlankControls(record)) + "\r\n"; }

std::string BackupText() {
    std::string t = Zoned(NumItem(S.LatestCount)) + Zoned(NumItem(S.PositCount)) + Zoned(NumItem(S.AllCount)) +
                    NumItem(S.HourSlot) + "\r\n";
    t += NumItem(S.CentreLat) + NumItem(S.CentreLon) + NumItem(S.Range) + "\r\n";
    for (int i = 1; i <= S.LatestCount; i++) t += RecordLine(S.LatestList[i].Str());
    for (int i = 1; i <= S.PositCount; i++) t += RecordLine(S.PositList[i].Str());
    for (int i = 1; i <= S.AllCount; i++) t += RecordLine(S.AllList[i].Str());
    for (int s = 1; s <= S.HourSlot; s++)
        for (int e = 0; e <= S.LatestCount; e++) t += NumItem(S.HeardCount[s][e]);
    return t;
}

// What a backup file holds, read whole before any table changes: of each
// table the entries that fit this station's, the newest; and how many of
// the oldest did not.
struct Backup {
    int latestCount = 0, positCount = 0, allCount = 0, hourSlot = 0;
    float lat = 0, lon = 0, range = 0;
    std::deque<std::string> latest, posits, all;
    std::vector<int16_t> heard;   // slot by slot, entry 0 and the LATEST entries kept
    int LatestLeftOut() const { return latestCount - int(latest.size()); }
    int PositsLeftOut() const { return positCount - int(posits.size()); }
    int AllLeftOut() const { return allCount - int(all.size()); }
};

// The most entries a table of a backup file may have: far beyond any
// station's tables, so that every file a station wrote loads, whatever its
// size, and what does not fit is left out.
constexpr int MaxBackupEntries = 1000000;

// Reads the open channel 3; false when the file is not a whole backup.
bool ReadBackup(Backup& b) {
    auto number = [](double& v, double lo = -SingleMax) {
        std::string text;
        return FsInputNumber(3, text) == 0 && NumberIn(text, NumberForm::ExponentED, lo, SingleMax, &v);
    };
    auto whole = [&](int& out, int lo, int hi) {
        double v;
        if (!number(v) || v != std::floor(v) || v < lo || v > hi) return false;
        out = int(v);
        return true;
    };
    // n lines, of which the last `room` are kept.
    auto lines = [](std::deque<std::string>& into, int n, int room) {
        for (int i = 0; i < n; i++) {
            std::string line;
            if (FsLineInput(3, line) != 0) return false;
            if (room <= 0) continue;
            if (int(into.size()) == room) into.pop_front();
            into.push_back(BlankControls(line));
        }
        return true;
    };
    double lat, lon, range;
    if (!whole(b.latestCount, 0, MaxBackupEntries) || !whole(b.positCount, 0, MaxBackupEntries) ||
        !whole(b.allCount, 0, MaxBackupEntries) || !whole(b.hourSlot, 0, 23))
        return false;
    // The map centre can be anywhere; a range is above 0.
    if (!number(lat) || !number(lon) || !number(range, 1e-30)) return false;
    b.lat = float(lat);
    b.lon = float(lon);
    b.range = float(range);
    // ALL keeps one entry free: a new beacon is stored before the full
    // list is written to the beacon log.
    if (!lines(b.latest, b.latestCount, S.MaxLatest) || !lines(b.posits, b.positCount, S.MaxPosits) ||
        !lines(b.all, b.allCount, S.MaxAll - 1))
        return false;
    const int leftOut = b.LatestLeftOut();
    for (int s = 1; s <= b.hourSlot; s++) {
        for (int e = 0; e <= b.latestCount; e++) {
            int n;
            if (!whole(n, 0, HeardCountMax)) return false;
            if (e == 0 || e > leftOut) b.heard.push_back(int16_t(n));
        }
    }
    return true;
}

// What a load left out, for row 25: "" when it left out nothing.
std::string LeftOutText(const Backup& b) {
    std::string what;
    auto add = [&](int n, const char* table) {
        if (n > 0) what += (what.empty() ? "" : ", ") + std::to_string(n) + " " + table;
    };
    add(b.LatestLeftOut(), "LATEST");
    add(b.PositsLeftOut(), "POSITS");
    add(b.AllLeftOut(), "ALL");
    return what.empty() ? what : "Tables too small, oldest left out: " + what;
}

bool IsRestartBackup(const std::string& name) { return UCase(name) == kRestartBackup; }

// Whether a named save may write name: a backup file STEM.BK whose stem is
// a name of its own (not empty, not a hidden name beginning with "."),
// inside the station directory, and none of the station's own files (the
// configuration, the map list, the maps, the kept generation BACKUP.BK~;
// the logs and track files end otherwise).
bool BackupName(const std::string& name) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    const std::string base = UCase(n.substr(n.rfind('/') + 1));
    if (base.size() < 4 || base.compare(base.size() - 3, 3, ".BK") != 0 || base[0] == '.') return false;
    const std::string path = UCase(StationPath(name));
    if (path.empty()) return false;
    std::vector<std::string> own = {S.ConfigFile, S.MapListFile, kPreviousBackup};
    for (int i = 1; i <= S.MapCount; i++) own.push_back(S.MapList[i].MapName);
    for (const std::string& o : own)
        if (!o.empty() && UCase(StationPath(o)) == path) return false;
    return true;
}

// Saves the situation under name, BACKUP.BK keeping its previous copy.  A
// BACKUP.BK this run could not load and that holds more than the situation
// stays: the situation goes to the dated file instead, and name says which.
bool WriteBackup(std::string& name, bool& kept) {
    const std::string text = BackupText();
    kept = IsRestartBackup(name) && text.size() < S.RefusedBackupLength;
    if (kept) name = "BK" + S.TimeGroup + ".BK";
    return SaveWholeFile(4, name, text, IsRestartBackup(name) ? kPreviousBackup : "");
}

// Why the last save failed, for the terminal.
const char* SaveFailureReason() {
    return S.LastError == ErrDiskFull ? "the disk is full" : S.LastError == ErrBadFileName ? "a bad file name"
                                                                                           : "a device error";
}

}  // namespace

std::string KeptBackupReason() { return S.BackupLeftOut ? "did not fit the tables" : "could not be loaded"; }

void ShowLeftOut() {
    if (S.LeftOutNote.empty()) return;
    Locate(25, 1);
    Print(Left(S.LeftOutNote, 79));
    Box(0, RowTop(25), 630, RowBottom(25), 12);
}

std::string BackupFailure(const std::string& name) {
    return "the backup " + name + " could not be saved (" + SaveFailureReason() + "); the station ends without it";
}

std::string KeptLinesText() {
    const size_t log = S.UnsavedLog.size(), track = S.UnsavedTrack.size();
    auto lines = [](size_t n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); };
    if (log && track) return lines(log) + " of the beacon log and " + std::to_string(track) + " of the track history";
    if (log) return lines(log) + " of the beacon log";
    if (track) return lines(track) + " of the track history";
    return "";
}

std::string KeptLinesFailure() {
    return KeptLinesText() + " could not be saved (" + SaveFailureReason() + "); the station ends without them";
}

bool SaveRestartBackup(std::string& name, bool& kept) {
    name = kRestartBackup;
    return WriteBackup(name, kept);
}

void SaveSituation() {
    SaveSituationAs(!S.FreqFileName.empty() ? S.FreqFileName : "BK" + S.TimeGroup + ".BK");
}

bool SaveSituationAs(std::string name) { return SaveSituationNamed(name); }

bool SaveSituationNamed(std::string& name) {
    Locate(25, 1);
    Print(Spaces(80));
    Locate(24, 2);
    Print("Consider using the format FREQxxxx or HFxxxxx for saving stations on this freq");
    Box(0, RowTop(24), 639, RowBottom(24), 11);
    ClearPromptLine();
    std::string entry = Trim(LineEntry("Enter file if other than (" + name + ")"));
    if (!entry.empty()) name = entry;
    if (Instr(name, ".", 3) == 0) name += ".BK";
    Locate(24, 1);
    Print(Spaces(80));
    if (!BackupName(name)) {
        // Nothing is written: not the file, not the logs.
        S.CurrentFileName = name;
        ErrorHandler(ErrBadFileName);
        Locate(24, 1);
        Print(Left("NOT SAVED: " + name + " is no backup file name (NAME or NAME.BK)", 80));
        Box(0, RowTop(23), 639, RowBottom(24), 12);
        return false;
    }
    const bool restart = IsRestartBackup(name);
    bool kept = false;
    const bool saved = WriteBackup(name, kept);
    Locate(24, 1);
    Print("SAVING BACKUP=" + name);
    if (kept) Print(", BACKUP.BK kept: it " + KeptBackupReason());
    // A save that failed is marked on row 1 and the old file stays.
    if (saved) Beep();
    Box(0, RowTop(23), 639, RowBottom(24), 14);
    // A save under any name but BACKUP.BK also writes the track history
    // and the beacon log, the lines a full disk kept from them first.
    // Kept lines that no log of this save takes (its memory is empty, or
    // the name is BACKUP.BK) go to files of their own.
    const bool trackTaken = !restart && S.TrackCount >= 1, logTaken = !restart && S.AllCount >= 1;
    if (!restart) {
        S.LogForce = true;
        TrackSave();
        S.LogForce = true;
        BeaconLogSave();
    }
    SaveKeptLines(!logTaken, !trackTaken);
    return saved;
}

bool LoadSituation() {
    Cls();
    S.CurrentScreen = Screens::Other;
    PrintLn();
    PrintLn("The following backup files are available.  Typically you save files for special");
    PrintLn("events and for  each frequency on which you operate.   To facilitate reloading");
    PrintLn("frequency files, you only need to type the numeric digits.");
    PrintLn();
    std::vector<std::string> names;
    FsList("*.BK", names);
    for (const std::string& n : names) {
        Print(n);
        PrintComma();
    }
    if (Scr.Col != 1) NewLine();
    PrintLn();
    std::string name = Trim(LineEntry("Enter file for reload (or CR for none):"));
    if (name.empty()) {
        ShowResumeScreen();
        PrintLn();
        Print("load aborted... ");
        return false;
    }
    // Digits alone name a frequency file.
    name = UCase(name);
    if (AllDigits(name)) {
        if (!S.HfMode && name.size() <= 4) name = "FREQ" + name;
        else if (S.HfMode && name.size() <= 6) name = "HF" + name;
    }
    return LoadSituationFile(name);
}

bool LoadSituationFile(std::string name) {
    if (Instr(name, ".", 2) == 0) name += ".BK";
    S.LeftOutNote.clear();
    S.LastError = 0;
    S.CurrentFileName = name;
    if (!OpenFile(3, name, FileMode::Input)) return false;
    // 3, 4, 5, 6. All of it is read and checked first.
    Backup b;
    bool whole = ReadBackup(b);
    const size_t length = FsLength(3);
    FsClose(3);
    if (!whole) {
        // A restart backup that could not be loaded is not replaced by less.
        if (IsRestartBackup(name)) S.RefusedBackupLength = std::max(S.RefusedBackupLength, length);
        ErrorHandler(ErrBadFileNumber);
        return false;
    }
    if (Left(name, 4) == "FREQ" || Left(name, 2) == "HF") S.FreqFileName = name;
    // Then the tables are replaced, entries 1 on; entries beyond the loaded
    // counts keep what they held.
    S.LatestCount = int(b.latest.size());
    S.PositCount = int(b.posits.size());
    S.AllCount = int(b.all.size());
    S.HourSlot = b.hourSlot;
    S.CentreLat = b.lat;
    S.CentreLon = b.lon;
    S.Range = b.range;
    for (int i = 1; i <= S.LatestCount; i++) S.LatestList[i] = b.latest[size_t(i - 1)];
    for (int i = 1; i <= S.PositCount; i++) {
        Rec80& r = S.PositList[i];
        r = b.posits[size_t(i - 1)];
        // Own objects come back as reported objects and are not sent again.
        if (r.At(18) == '+') r.SetAt(18, '*');
    }
    for (int i = 1; i <= S.AllCount; i++) S.AllList[i] = b.all[size_t(i - 1)];
    // Other stations stand at the entries now: no hook or alarm stays on
    // an index that names someone else.
    DropHookAndAlarm();
    size_t k = 0;
    for (int s = 1; s <= b.hourSlot; s++)
        for (int e = 0; e <= S.LatestCount; e++) S.HeardCount[s][e] = b.heard[k++];
    // A file bigger than the tables loads its newest entries.  It stays as
    // it is; a BACKUP.BK is not replaced by the smaller situation on the
    // way out, as a refused one is not.
    S.LeftOutNote = LeftOutText(b);
    if (!S.LeftOutNote.empty() && IsRestartBackup(name)) {
        S.RefusedBackupLength = std::max(S.RefusedBackupLength, length);
        S.BackupLeftOut = true;
    }
    S.LastCommand = "L";
    S.ListStart = S.LatestCount - 16;
    S.LastDownload = Timer();
    S.LastError = 0;
    return true;
}
