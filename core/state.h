// The station's core state: its tables, counters, settings and flags.
//
// All of the station's state is program-wide and out in the open.  The core
// holds the station tables of fixed-width records (entry 0 of LatestList and
// PositList is always the own station), the hourly heard counts, the current
// entries, the settings that the configuration file and the start-up
// questions fill, and the working values of the start-up, the main loop, the
// dispatcher and the error handler.  Every subsystem keeps its own state in
// a state.h of its own folder; station.h gathers them all into one instance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "core/stationtable.h"
#include "core/table.h"
#include "core/version.h"

// Capacities.  LATEST and POSITS hold 80 and 60 stations, as they always
// have, unless --tables or the configuration's TABLES= gives another size
// at start-up (SizeTables, core/tables.h): then each holds that many.  ALL
// and the track memory keep the relation to them that today's sizes have
// (99 = 80 + 19, 199 = 3 x 60 + 19), so that the beacon log and the track
// history are written after as many new beacons and moves per station as
// ever: the track memory is seeded with every POSITS entry after each
// history it writes, and needs room beyond them.
constexpr int DefaultMaxLatest = 80;   // LatestList entries 1..80 beside the own entry 0
constexpr int DefaultMaxPosits = 60;   // PositList entries 1..60 beside the own entry 0
constexpr int AllCapacity(int latest) { return latest + 19; }      // AllList entries 1..99
constexpr int TrackCapacity(int posits) { return 3 * posits + 19; }  // TrackList entries 1..199
// The sizes --tables and TABLES= may give: from today's LATEST up to a
// continent's feed.  The tables take about 1.2 KB a station (60 MB at the
// most), and a full redraw of the map costs about 1.3 us a station.
constexpr int MinTables = 80;
constexpr int MaxTables = 50000;
constexpr int MaxMaps = 70;        // map list entries
constexpr int MaxHourSlot = 25;    // HeardCount slots 0..25
constexpr int HeardCountMax = 32767;

// The heard counts: a slot per hour, each with a count for the own entry
// and every LatestList entry.
using HeardCountTable = HourCountTable<MaxHourSlot + 1>;

// The three editions: the amateur station, the fleet boats' own station and
// the fleet display edition.
enum class Edition { Standard, YP, Teskar };

// The screens CurrentScreen names.  The code compares these constants,
// never the texts.
namespace Screens {
inline constexpr std::string_view Map = "MAP";
inline constexpr std::string_view Latest = "LATEST";
inline constexpr std::string_view Posits = "POSITS";
inline constexpr std::string_view When = "WHEN";
inline constexpr std::string_view All = "ALL";
inline constexpr std::string_view Help = "HELP";
inline constexpr std::string_view Info = "INFO";
inline constexpr std::string_view Via = "VIA";
inline constexpr std::string_view Other = "OTHR";
}

// The ways the station reaches its net, as TncMode holds them (and line 3
// of the configuration file stores them): a TNC, the fleet display
// edition's networks, and its telephone modem.
namespace TncModes {
inline constexpr std::string_view Tnc = "TNC";
inline constexpr std::string_view Tavn = "tavn";
inline constexpr std::string_view Lobonet = "lobonet";
inline constexpr std::string_view Modem = "Modem";
inline constexpr std::string_view ModemOff = "ModemOff";
}

struct CoreState {
    // Edition flags, fixed when the program starts.
    bool StandardEdition = true;
    bool YPEdition = false;
    std::string Version = KVOR_VERSION;

    int ListPageRows = 16;

    // The capacities in force; SizeTables sets them.  Tables is the size
    // --tables or the configuration gave, 0 for today's sizes [TABLES=];
    // TablesOption the size --tables gave, which comes before the file's.
    int Tables = 0;
    int TablesOption = 0;
    int MaxLatest = DefaultMaxLatest;
    int MaxPosits = DefaultMaxPosits;
    int MaxAll = AllCapacity(DefaultMaxLatest);
    int MaxTrack = TrackCapacity(DefaultMaxPosits);

    // Station tables.  Records are blank when created.  LatestList and
    // PositList are indexed by call (FindLatest, FindPosit).
    StationTable<Rec128, true> LatestList{MaxLatest + 2};   // 0..81
    StationTable<Rec80, true> PositList{MaxPosits + 2};     // 0..61
    // 0..61, stays with the index; a char a flag, as a table of bools could
    // hand out no reference to one.
    Table<char> PositMark{MaxPosits + 2};
    Table<Rec128> AllList{MaxAll + 1};           // 0..99
    Table<Rec80> TrackList{MaxTrack + 1};        // 0..199
    // Packets heard per hour slot (first index) and LatestList entry; entry
    // (s, 0) holds the clock hour that slot s stands for.
    HeardCountTable HeardCount{MaxLatest + 1};

    int LatestCount = 0;
    int PositCount = 0;
    int AllCount = 0;
    int TrackCount = 0;
    int CurLatest = 0;   // -1 when a search found nothing
    int CurPosit = 0;    // -1 when a search found nothing; also the hooked station
    int HourSlot = 0;

    // The staging record of the decoders: blank means no position decoded.
    Rec80 NewPosit;

    // Settings (the configuration file's lines in brackets).
    std::string OwnCall9 = "         ";       // [1] from PositList entry 0
    std::string OwnCall;                      // OwnCall9 without trailing blanks
    std::string TncMode{TncModes::Tnc};           // [3]
    bool TncEnabled = false;                  // [4]
    std::string TncComPort = "COM1:";         // [2]
    std::string TncBaud = "9600";             // [5]
    bool SatnavEnabled = false;               // [6]
    std::string UnprotoPath = "RELAY";        // [11]
    bool HfMode = false;                      // [13]
    bool GpsEnabled = false;                  // [14]
    std::string NavComPort = "COM2:";         // [15]
    std::string NavBaud = "4800";             // [16]
    bool WxStation = false;                   // [17]
    bool RainGauge = false;                   // [18]
    float NavRefresh = 60;                    // [19]
    bool ZuluClock = false;                   // [21]
    // [22] The station starts taking all destinations, as ctrl-O does: a
    // line written only when it is TRUE, so a file of 21 lines is the
    // default either way.
    bool AllDestinations = false;
    // [FORMS=] What the station sends goes out in the forms today's
    // stations read; off for a configuration that does not name it.
    bool TodaysForms = false;
    // [DIGI=] What the TNC digipeats for besides its own call: an alias
    // (MYALIAS, on VHF), or "OFF" for no digipeating at all.  A
    // configuration that does not name it makes the TNC a RELAY
    // digipeater, as the initialisation always did.
    std::string DigiAlias = "RELAY";
    // [GATERATE=] A gateway's most packets a minute from the internet feed
    // onto the radio; the rest are dropped and counted.
    int GateRate = 10;   // GateRateDefault (link/gate.h)
    // What the controls line shows of the gateway after the path: "" for a
    // station that is none (the gateway sets it).
    std::string GateCell;
    // How many lines the configuration file gave at start-up: the first-
    // start questions that follow a file ending early keep what it said.
    int ConfigLinesRead = 0;
    float PositPeriod = 120;

    // Switches.
    bool XmtOn = true;
    bool UplinkOn = true;
    bool LogOn = true;
    bool BeaconsOnly = true;
    bool CwOn = false;
    bool AutoDisplay = false;
    bool NetconOn = false;
    bool DupeFilterOff = false;
    bool ShowAll = true;
    bool Hooked = false;
    bool OwnPosDefault = false;
    bool AlarmOn = false;
    int AlarmIndex = -1;
    bool ControlsDirty = false;

    std::string CurrentScreen{Screens::Other};
    std::string LastCommand;
    float LastKeyTime = 0;
    int LastError = 0;
    std::string DisplayType = "EGA";
    std::string ConfigFile = "\\CFIG212.KVO";
    std::string CurrentFileName;
    std::string MapListFile = "MAPLIST.map";

    // Time groups, refreshed by every housekeeping.
    std::string TimeGroup = "000000";       // DDHHMM
    std::string TimeGroupSp = "000000 ";
    std::string TimeStamp7 = "@000000";
    int ClockDay = 0, ClockHour = 0, ClockMinute = 0;

    // Start-up and main loop.  HousekeepingSecond is the whole second
    // (since midnight) in which the housekeeping last ran; -1 before start-up.
    int HousekeepingSecond = -1;
    int QueryCount = 0;
    int QueryFactor = 1;
    float RowScale = 1;
    float RowHeight = 14;

    // Dispatcher.
    bool PacketView = false;
    int WxIndex = 0;
    std::string SymbolFilter;
    int ListStart = 0;
    int PositListStart = 0;
    int HookedIndex = 0;
    std::string ScratchKey;     // the key or line being handled (A$ of the crash dump)
};
