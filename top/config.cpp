// The configuration file and the start-up questions.
//
// The station's settings (own call and position, ports and baud rates,
// band, navigation receiver or weather station, map view, digipeater path,
// clock) come from a file of 21 lines at the root of the station directory
// (a 22nd, written only when it is TRUE, starts the station taking all
// destinations, for today's nets; after it, the settings of today's
// station, one a line as NAME=value, each written only when it differs
// from its default),
// or, when there is none, from questions asked on the prompt line at the
// first start, whose answers are saved as they end.  alt-C saves the
// settings (S) or deletes the file so that the questions come again at the
// next start (A); alt-S sets the navigation refresh and position periods.
// The quit keeps an own position changed in the run in line 1 (and the map
// centre on it).  Every write keeps the copy it replaces as the file's name
// and "~".
//
// The file is read line by line, so that each value stays on its own line
// whatever it holds: line 1 (the own record, whose comment may hold commas)
// and line 11 (the path, "WIDE1-1,WIDE2-2") are taken whole, the others up
// to a comma.  A missing line is an input past the end: the questions
// follow on top of what was read.  Every value is checked before any is
// taken (each number within single precision and the range of its
// setting): a file that fails is refused whole ("-Bad#") and the questions
// follow.  A number typed beyond its range is refused the same way and the
// setting keeps its value.
#include <cctype>
#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/gate.h"
#include "map/cursor.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "platform/platform.h"
#include "tables/update.h"
#include "top/top.h"

namespace {

std::string Flag(bool b) { return NumItem(b ? -1 : 0); }

// The longest period a setting can hold: a day, in seconds.
constexpr double MaxPeriod = 86400;

// A baud rate: a whole number of the serial rates' span.
bool BaudGood(std::string_view text) {
    double v;
    return NumberIn(text, NumberForm::ExponentE, 50, 115200, &v) && v == std::floor(v);
}

// A period typed: any text (one that is no number counts as 0), but a
// number beyond a day either way is refused.
bool PeriodGood(const std::string& typed) { return std::fabs(Val(typed)) <= MaxPeriod; }

// What each line of the file must be before the station takes it: a text,
// a flag (a number: not 0 is TRUE), a number within a range, or a baud rate.
enum class Kind { Text, Whole, Flag, Ignored, Lat, Lon, Range, Baud, Refresh };

constexpr Kind kLines[22] = {
    Kind::Whole, Kind::Text, Kind::Text, Kind::Flag, Kind::Baud, Kind::Flag, Kind::Lat,
    Kind::Lon, Kind::Range, Kind::Ignored, Kind::Whole, Kind::Ignored, Kind::Flag, Kind::Flag,
    Kind::Text, Kind::Baud, Kind::Flag, Kind::Flag, Kind::Refresh, Kind::Ignored, Kind::Flag,
    Kind::Flag,
};

// Whether a line holds what its kind needs.  The map centre can be moved
// anywhere, so only single precision bounds it; a range must be above 0.
bool Good(Kind k, const std::string& line) {
    const std::string f = FirstField(line);
    switch (k) {
        case Kind::Flag: return NumberIn(f, NumberForm::ExponentE, -SingleMax, SingleMax);
        case Kind::Lat:
        case Kind::Lon: return NumberIn(f, NumberForm::ExponentE, -SingleMax, SingleMax);
        case Kind::Range: return NumberIn(f, NumberForm::ExponentE, 1e-30, SingleMax);
        case Kind::Refresh: return NumberIn(f, NumberForm::ExponentE, 0, MaxPeriod);
        case Kind::Baud: return BaudGood(f);
        default: return true;
    }
}

// The settings after line 22, one a line as NAME=value.  Each is written
// only when it differs from its default, so a file of 21 or 22 lines holds
// the default of every one, and each can be added without a place of its
// own in the numbered lines.  A line of a name the station does not know
// is not read; a known name with a value that cannot be refuses the file
// whole, as any bad line does.
struct NamedSetting {
    const char* name;
    bool (*good)(const std::string& value);
    // What a value must be, said on the terminal when one is refused.
    std::string (*rule)();
    void (*take)(const std::string& value);
    // The value to write, or "" when the setting holds its default.
    std::string (*give)();
};

bool FlagGood(const std::string& v) { return Good(Kind::Flag, v); }

// The TNC's digipeater alias: OFF, or a call a TNC takes as MYALIAS (1 to
// 6 letters and digits, an SSID of 0 to 15), so that nothing else ever
// becomes a TNC command.
bool DigiGood(const std::string& v) {
    if (UCase(v) == "OFF") return true;
    const size_t dash = v.find('-');
    const std::string base = v.substr(0, dash);
    if (base.empty() || base.size() > 6) return false;
    for (char c : base)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    if (dash == std::string::npos) return true;
    const std::string ssid = v.substr(dash + 1);
    return !ssid.empty() && ssid.size() <= 2 && AllDigits(ssid) && std::stoi(ssid) <= 15;
}

// A gateway's packets a minute onto the radio: a whole number from 1 to
// GateRateMost.
bool GateRateGood(const std::string& v) {
    return !v.empty() && v.size() <= 2 && AllDigits(v) && std::stoi(v) >= 1 && std::stoi(v) <= GateRateMost;
}

const NamedSetting kNamedSettings[] = {
    // What the station sends goes out in today's forms.
    {"FORMS", FlagGood, [] { return std::string("a number (0 off, any other on)"); },
     [](const std::string& v) { S.TodaysForms = Val(v) != 0; },
     [] { return S.TodaysForms ? Flag(true) : std::string(); }},
    // What the TNC digipeats for: an alias, or OFF.
    {"DIGI", DigiGood, [] { return std::string("OFF, or an alias of 1 to 6 letters and digits and an SSID of 0 to 15"); },
     [](const std::string& v) { S.DigiAlias = UCase(v); },
     [] { return S.DigiAlias == "RELAY" ? std::string() : S.DigiAlias; }},
    // The size of the station tables (core/state.h), taken at start-up;
    // --tables comes before it for its run.  What is written is the size
    // in force.
    {"TABLES", [](const std::string& v) { return TablesValue(v) > 0; }, TablesRule,
     [](const std::string& v) { S.Tables = TablesValue(v); },
     [] { return S.Tables ? std::to_string(S.Tables) : std::string(); }},
    // A gateway's most packets a minute from the internet feed onto the radio.
    {"GATERATE", GateRateGood, [] { return "a whole number from 1 to " + std::to_string(GateRateMost); },
     [](const std::string& v) { S.GateRate = std::stoi(v); },
     [] { return S.GateRate == GateRateDefault ? std::string() : std::to_string(S.GateRate); }},
};

// The path today's digipeaters answer: one fill-in hop, then one wide one.
constexpr const char* kTodaysPath = "WIDE1-1,WIDE2-1";

const NamedSetting* FindNamedSetting(std::string_view name) {
    for (const NamedSetting& n : kNamedSettings)
        if (name == n.name) return &n;
    return nullptr;
}

// The configuration file's text: the 21 lines, line 22 and the named
// settings that differ from their defaults.
std::string ConfigText() {
    std::string text;
    auto line = [&](const std::string& s) { text += s + "\r\n"; };
    line(S.PositList[0].Trimmed());   // 1
    line(S.TncComPort);               // 2
    line(S.TncMode);                  // 3
    line(Flag(S.TncEnabled));         // 4
    line(S.TncBaud);                  // 5
    line(Flag(S.SatnavEnabled));      // 6
    line(NumItem(S.CentreLat));       // 7
    line(NumItem(S.CentreLon));       // 8
    line(NumItem(S.Range));           // 9
    line("");                         // 10
    line(S.UnprotoPath);              // 11
    line("");                         // 12
    line(Flag(S.HfMode));             // 13
    line(Flag(S.GpsEnabled));         // 14
    line(S.NavComPort);               // 15
    line(S.NavBaud);                  // 16
    line(Flag(S.WxStation));          // 17
    line(Flag(S.RainGauge));          // 18
    line(NumItem(S.NavRefresh));      // 19
    line(Flag(true));                 // 20
    line(Flag(S.ZuluClock));          // 21
    // What ctrl-O is now, the station starts with.
    S.AllDestinations = !S.BeaconsOnly;
    std::string named;
    for (const NamedSetting& n : kNamedSettings)
        if (const std::string v = Trim(n.give()); !v.empty()) named += std::string(n.name) + "=" + v + "\r\n";
    if (S.AllDestinations || !named.empty()) line(Flag(S.AllDestinations));   // 22
    return text + named;
}

// The configuration saved whole, the copy it replaces kept as its name
// and "~" (one generation, as BACKUP.BK~).
bool WriteConfigFile(const std::string& text) { return SaveWholeFile(4, S.ConfigFile, text, S.ConfigFile + "~"); }

}  // namespace

void ReadConfig() {
    S.CurrentFileName = S.ConfigFile;
    if (!OpenFile(3, S.ConfigFile, FileMode::Input)) return;
    // All of the file is read and checked before any setting changes: a
    // file with a value that cannot be is refused whole, as a backup is.
    std::vector<std::string> lines;
    int err = 0;
    for (int n = 0; n < 21; n++) {
        std::string line;
        if ((err = FsLineInput(3, line)) != 0) break;
        // Each value is one line: a control character in it is a blank.
        lines.push_back(BlankControls(line));
    }
    // Line 22 is written only when it differs from the default: a file that
    // ends after 21 lines is the default, not a short one.
    std::string extra;
    if (err == 0 && !EofFile(3) && FsLineInput(3, extra) == 0) lines.push_back(BlankControls(extra));
    // Then the named settings, to the end of the file.
    std::vector<std::pair<const NamedSetting*, std::string>> named;
    bool namedGood = true;
    while (err == 0 && lines.size() == 22 && !EofFile(3) && FsLineInput(3, extra) == 0) {
        const std::string line = BlankControls(extra);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const NamedSetting* n = FindNamedSetting(Trim(line.substr(0, eq)));
        if (!n) continue;
        const std::string value = Trim(line.substr(eq + 1));
        if (!n->good(value)) {
            // Refused with the whole file, as any bad line; the terminal
            // says which line it was.
            const std::string file = S.ConfigFile.starts_with('\\') ? S.ConfigFile.substr(1) : S.ConfigFile;
            TerminalLine(file + ": " + n->name + "=" + value + " is not " + n->rule() + "; the file is not used");
            namedGood = false;
        }
        named.emplace_back(n, value);
    }
    CloseFile(3);
    for (size_t n = 0; n < lines.size(); n++) {
        if (!Good(kLines[n], lines[n])) {
            ErrorHandler(ErrBadFileNumber);
            return;
        }
    }
    if (!namedGood) {
        ErrorHandler(ErrBadFileNumber);
        return;
    }
    auto at = [&](int n) -> const std::string* { return size_t(n) <= lines.size() ? &lines[size_t(n - 1)] : nullptr; };
    auto field = [&](int n, std::string& into) {
        if (auto l = at(n)) into = FirstField(*l);
    };
    auto number = [&](int n, float& into) {
        if (auto l = at(n)) into = float(Val(FirstField(*l)));
    };
    auto flag = [&](int n, bool& into) {
        if (auto l = at(n)) into = Val(FirstField(*l)) != 0;
    };
    // Line 1, the own record, stamped with the present time.
    if (auto l = at(1)) {
        S.PositList[0] = *l;
        S.PositList[0].SetField(11, S.TimeGroup);
        S.OwnCall9 = S.PositList[0].Field(1, 9);
        // A station that answered the questions and never placed itself
        // still has the default position: the map asks for it again.
        S.OwnPosDefault = !OwnPositionKnown();
    }
    field(2, S.TncComPort);
    field(3, S.TncMode);
    flag(4, S.TncEnabled);
    field(5, S.TncBaud);
    flag(6, S.SatnavEnabled);
    number(7, S.CentreLat);
    number(8, S.CentreLon);
    number(9, S.Range);
    if (auto l = at(11)) S.UnprotoPath = *l;   // whole
    S.ConfigLinesRead = int(lines.size());
    flag(13, S.HfMode);
    flag(14, S.GpsEnabled);
    field(15, S.NavComPort);
    field(16, S.NavBaud);
    flag(17, S.WxStation);
    flag(18, S.RainGauge);
    number(19, S.NavRefresh);
    flag(21, S.ZuluClock);
    flag(22, S.AllDestinations);
    for (const auto& [n, value] : named) n->take(value);
    // A file that ends early: the questions follow on top of what it held.
    if (err) ErrorHandler(err);
}

namespace {

// Whether an own record read from the configuration holds a position of
// its own rather than the default one: a new station made for a position
// has a configuration of that one line.
bool HoldsOwnPosition(const Rec80& r) {
    auto digits = [&](int col, int len) {
        for (int c = col; c < col + len; c++)
            if (c != col + len - 3 && !std::isdigit(static_cast<unsigned char>(r.At(c)))) return false;
        return r.At(col + len - 3) == '.';
    };
    bool hemispheres = (r.At(33) == 'N' || r.At(33) == 'S') && (r.At(43) == 'E' || r.At(43) == 'W');
    return hemispheres && digits(26, 7) && digits(35, 8) &&
           !(r.Field(26, 7) == "0000.00" && r.Field(35, 8) == "00000.00");
}

}  // namespace

void StartupQueries() {
    const Rec80 configured = S.PositList[0];
    ClearPromptLine();
    std::string call = Trim(LineEntry("Enter your  CALLSIGN or USERID ?  "));
    if (call.size() < 3) call = "NOCALL";
    S.OwnCall9 = Pad(UCase(call), 9);
    S.TncBaud = "9600";
    S.TncMode = TncModes::Tnc;
    S.TncComPort = "COM1:";
    S.NavComPort = "COM2:";
    // The fleet display edition reaches its fleet over a network or a
    // telephone line; its own record is the fleet's base.
    if (!S.StandardEdition && !S.YPEdition) {
        S.PositList[0] = S.OwnCall9 + " " + S.TimeGroupSp + "*******/3658.74N/07619.54W/TAVN";
        ClearPromptLine();
        std::string a = UCase(Ask("NETWORK? (TAVN, Lobonet, or Phone (N,F or P)"));
        S.TncMode = a == "F" ? TncModes::Lobonet : TncModes::Tavn;
        if (a == "P") {
            S.TncMode = TncModes::Modem;
            S.TncBaud = "1200";
        }
        ClearPromptLine();
        if (Ask("COM(1) or COM(2) serial port (1)") == "2") S.TncComPort = "COM2:";
    }
    if (S.YPEdition) {
        S.HfMode = true;
        S.GpsEnabled = false;
        S.TncEnabled = true;
    }
    if (S.TncMode == TncModes::Tnc && !S.YPEdition) {
        ClearPromptLine();
        std::string a = Ask("COM(1), COM(2), or (N)one for TNC (1)");
        if (UCase(a) != "N") {
            S.TncEnabled = true;
            if (a == "2") S.TncComPort = "COM2:";
            ClearPromptLine();
            std::string baud = Ask("TNC baud rate (9600)");
            if (!baud.empty() && TypedGood(baud, BaudGood(baud))) S.TncBaud = baud;
            ClearPromptLine();
            if (Left(UCase(Ask("Band HF or VHF (VHF)")), 1) == "H") S.HfMode = true;
        } else {
            S.TncEnabled = false;
            S.TncComPort = "NONE";
            S.XmtOn = false;
        }
        ClearPromptLine();
        a = Ask("COM(1), COM(2), or (N)one for GPS/LORAN/WX (N)");
        if (a == "1" || a == "2") {
            S.NavComPort = "COM" + a + ":";
            if (S.NavComPort != S.TncComPort) {
                ClearPromptLine();
                if (UCase(Ask("(W)eather station or (G)PS/LORAN connected (G)")) == "W") {
                    S.WxStation = true;
                    S.NavBaud = "2400";
                    ClearPromptLine();
                    S.RainGauge = Ask("RainGuage connected (Y/N) (N)") == "Y";
                } else {
                    S.GpsEnabled = true;
                    ClearPromptLine();
                    std::string baud = Ask(" NMEA-0183 baudrate (4800)");
                    S.NavBaud = baud.empty() || !TypedGood(baud, BaudGood(baud)) ? "4800" : baud;
                }
                SetPeriods();
            } else {
                Print("*** COMM PORT CONFLICT.  GPS/LORAN IGNORED!");
            }
        } else {
            S.NavComPort = "NONE";
        }
        ClearPromptLine();
        if (UCase(Ask("PC clock running on (Z)ulu or (L)ocal (L)")) == "Z") S.ZuluClock = true;
    }
    // A station made new is set for today's net: it sends today's forms,
    // takes every destination, goes by the path today's digipeaters
    // answer and makes its TNC no digipeater.  What a file that ended
    // early said stays: its path, when it got that far.
    if (S.StandardEdition) {
        S.TodaysForms = true;
        S.AllDestinations = true;
        S.BeaconsOnly = false;   // as ctrl-O: the answers are saved with it
        S.DigiAlias = "OFF";
        if (S.ConfigLinesRead < 11) S.UnprotoPath = kTodaysPath;
    }
    // The own position starts as the default one, and the map asks the
    // operator to put the cursor on it; a position the configuration gave
    // (with its symbol and comment) is kept instead, under the new call.
    S.CurrentScreen = Screens::Map;
    DrawCursor();
    if (HoldsOwnPosition(configured)) {
        S.PositList[0] = S.OwnCall9 + " " + S.TimeGroupSp + S.TimeStamp7 + configured.From(25);
        S.OwnPosDefault = false;
    } else {
        S.PositList[0] = S.OwnCall9 + " " + S.TimeGroupSp + S.TimeStamp7 + "/0000.00N/00000.00W/Default Posit";
        S.OwnPosDefault = true;
    }
    ShowMap();
    // The answers are kept: the next start reads them instead of asking
    // again (the file they replace stays as the kept generation).
    WriteConfigFile(ConfigText());
    S.HookedIndex = 0;
    Locate(25, 1);
}

void SetPeriods() {
    ClearPromptLine();
    // The numbers are printed as list items, a blank after each, so the
    // answer's "? " stands where the cursor is placed.
    Print("Enter GPS/LORAN/WX refresh period in secs (" + NumItem(S.NavRefresh) + ") ");
    Locate(23, 50);
    std::string a = Ask();
    if (!a.empty() && TypedGood(a, PeriodGood(a))) {
        S.NavRefresh = float(Val(a));
        if (S.NavRefresh < 10) S.NavRefresh = 10;
    }
    if (S.WxStation) {
        S.PositPeriod = 720;
    } else {
        ClearPromptLine();
        Print("Enter transmit period for your POSIT packet in secs (" + NumItem(S.PositPeriod) + ") ");
        Locate(23, 61);
        a = Ask();
        if (!a.empty() && TypedGood(a, PeriodGood(a))) {
            S.PositPeriod = float(Val(a));
            if (S.PositPeriod < 20) S.PositPeriod = 120;
        }
    }
    ClearPromptLine();
}

void SaveOrAlterConfig() {
    ClearPromptLine();
    std::string a = UCase(Ask("Save configuration file or Alter (S or A)"));
    if (a == "S") {
        SaveConfig();
    } else if (a == "A") {
        S.CurrentFileName = S.ConfigFile;
        KillFile(S.ConfigFile);
        S.OwnCall9 = "";
        ClearPromptLine();
        Print("CONFIG file has been deleted.  Quit and RESTART program.");
    }
}

void SaveConfig() {
    // The map cursor goes to the own position.
    S.CurPosit = 0;
    DecodePosit(0);
    S.CursorLat = S.DecodedPosit.Lat;
    S.CursorLon = S.DecodedPosit.Lon;
    S.CurrentScreen = Screens::Map;
    Locate(23, 1);
    Print("Saving Configuration to " + S.ConfigFile + "...");
    // Only a file that is in place is done.
    if (WriteConfigFile(ConfigText())) Print("  DONE!");
}

void KeepOwnPositionInConfig() {
    // Only a configuration that is there: one deleted with alt-C A stays
    // deleted, and the next start asks the questions.
    if (!FsExists(S.ConfigFile)) return;
    // A position of its own only: never the default one (a station whose
    // receiver found no fix in this run keeps the position it had).
    const Rec80& own = S.PositList[0];
    if (!OwnPositionKnown()) return;
    if (FsOpen(3, S.ConfigFile, FileMode::Input) != 0) return;
    std::vector<std::string> lines;
    std::string line;
    while (FsLineInput(3, line) == 0) lines.push_back(line);
    FsClose(3);
    if (lines.empty()) return;
    if (Rec80(lines[0]).Field(25, 19) == own.Field(25, 19)) return;
    // Line 1 the own record as it is now, and the map view of lines 7 and
    // 8 centred on it; everything else as the file holds it.
    lines[0] = own.Trimmed();
    DecodePosit(0);
    if (lines.size() >= 8) {
        lines[6] = NumItem(S.DecodedPosit.Lat);
        lines[7] = NumItem(S.DecodedPosit.Lon);
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    WriteConfigFile(text);
}
