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
#include "core/table.h"
#include "core/version.h"

// Capacities, fixed at start-up.
constexpr int MaxLatest = 80;      // LatestList entries 1..80 beside the own entry 0
constexpr int MaxPosits = 60;      // PositList entries 1..60 beside the own entry 0
constexpr int MaxMaps = 70;        // map list entries
constexpr int MaxAll = 99;         // AllList entries 1..99
constexpr int MaxTrack = 199;      // TrackList entries 1..199
constexpr int MaxHourSlot = 25;    // HeardCount slots 0..25
constexpr int HeardCountMax = 32767;

// The heard counts' hour slots, each with a count for the own entry and
// every LatestList entry.
inline Table<Table<int16_t>> HourSlots() {
    Table<Table<int16_t>> slots(MaxHourSlot + 1);
    for (auto& slot : slots) slot = Table<int16_t>(MaxLatest + 1);
    return slots;
}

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

    // Station tables.  Records are blank when created.
    Table<Rec128> LatestList{MaxLatest + 2};     // 0..81
    Table<Rec80> PositList{MaxPosits + 2};       // 0..61
    // 0..61, stays with the index; a char a flag, as a table of bools could
    // hand out no reference to one.
    Table<char> PositMark{MaxPosits + 2};
    Table<Rec128> AllList{MaxAll + 1};           // 0..99
    Table<Rec80> TrackList{MaxTrack + 1};        // 0..199
    // Packets heard per hour slot (first index) and LatestList entry; entry
    // (s, 0) holds the clock hour that slot s stands for.
    Table<Table<int16_t>> HeardCount{HourSlots()};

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
