// The station's core state: its tables, counters, settings and flags.
//
// All of the station's state is program-wide and out in the open.  The core
// holds the station tables of fixed-width records (entry 0 of LatestList and
// PositList is always the own station), the hourly heard counts, the current
// entries, the settings that the configuration file and the start-up
// questions fill, and the working values of the start-up, the main loop, the
// dispatcher and the error handler.  Every other part keeps its own state in
// a struct of its own folder; station.h gathers them all into one instance.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/record.h"

// Capacities, fixed at start-up.
constexpr int MaxLatest = 80;      // LatestList entries 1..80 beside the own entry 0
constexpr int MaxPosits = 60;      // PositList entries 1..60 beside the own entry 0
constexpr int MaxMaps = 70;        // map list entries
constexpr int MaxAll = 99;         // AllList entries 1..99
constexpr int MaxTrack = 199;      // TrackList entries 1..199
constexpr int MaxPosCor = 10;      // PosCorList entries 1..10
constexpr int MaxHourSlot = 25;    // HeardCount slots 0..25
constexpr int HeardCountMax = 32767;

// The three editions: the amateur station, the fleet boats' own station and
// the fleet display edition.
enum class Edition { Standard, YP, Teskar };

struct CoreState {
    // Edition flags, fixed when the program starts.
    bool StandardEdition = true;
    bool YPEdition = false;
    std::string Version = "2.12";

    int ListPageRows = 16;

    // Station tables.  Records are blank when created.
    std::array<Rec128, MaxLatest + 2> LatestList;     // 0..81
    std::array<Rec80, MaxPosits + 2> PositList;       // 0..61
    std::array<bool, MaxPosits + 2> PositMark{};      // 0..61, stays with the index
    std::array<Rec128, MaxAll + 1> AllList;           // 0..99
    std::array<Rec80, MaxTrack + 1> TrackList;        // 0..199
    std::array<Rec80, MaxPosCor + 1> PosCorList;      // 0..10
    // Packets heard per hour slot (first index) and LatestList entry; entry
    // (s, 0) holds the clock hour that slot s stands for.
    int16_t HeardCount[MaxHourSlot + 1][MaxLatest + 1] = {};

    int LatestCount = 0;
    int PositCount = 0;
    int AllCount = 0;
    int TrackCount = 0;
    int PosCorCount = 0;
    int CurLatest = 0;   // -1 when a search found nothing
    int CurPosit = 0;    // -1 when a search found nothing; also the hooked station
    int HourSlot = 0;

    // The staging record of the decoders: blank means no position decoded.
    Rec80 NewPosit;

    // Settings (the configuration file's lines in brackets).
    std::string OwnCall9 = "         ";       // [1] from PositList entry 0
    std::string OwnCall;                      // OwnCall9 without trailing blanks
    std::string TncMode = "TNC";              // [3]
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

    std::string CurrentScreen = "OTHR";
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

    // Start-up and main loop.
    int QueryCount = 0;
    int QueryFactor = 1;
    float LastNavRead = 0;
    float LastWxRead = 0;
    bool NoScreen8 = false;
    float RowScale = 1;
    float RowHeight = 14;
    int MorseTiming = 15;
    std::string ComDeviceName = "COMM";     // the name shown with device errors

    // The TNC line reader: characters taken from the port but not yet
    // returned as a line, and the line returned last.
    std::string RxBuffer;
    std::string RxLine;
    bool RxTimedOut = false;
    bool RxOverlong = false;   // the line being read ran past its limit

    // Dispatcher.
    bool PacketView = false;
    int WxIndex = 0;
    std::string SymbolFilter;
    int ListStart = 0;
    int PositListStart = 0;
    int HookedIndex = 0;
    std::string ScratchKey;     // the key or line being handled (A$ of the crash dump)

    // Working numbers shown by the crash dump: a general temporary, the loop
    // index, two more temporaries, and the drawing coordinates used last.
    float WorkA = 0, WorkI = 0, WorkJ = 0, WorkK = 0;
    float DrawX = 0, DrawY = 0, DrawX1 = 0, DrawY1 = 0;

    Edition TheEdition = Edition::Standard;
};

// Pixel rows of text row r (1..25) for framing boxes.
float RowTop(int r);
float RowBottom(int r);

// Look-ups: CurLatest / CurPosit := the first entry whose columns 1-9 equal
// the first 9 characters of call, or -1.  FindPosit then moves an entry that
// lies more than a page before the end of PositList to the end.
void FindLatest(std::string_view call);
void FindPosit(std::string_view call);

// New entries for a newly heard station (call: 9 characters and a blank).
void NewLatestEntry(std::string_view call10);
void NewPositEntry(std::string_view call10);
// Removing entries: LatestList entry CurLatest (with its heard counts) and
// PositList entry CurPosit.
void DeleteLatestEntry();
void DeletePositEntry();

// One more packet heard from LatestList entry i in the current hour slot.
void CountHeard(int i);
// Opens the next hour slot for the clock hour; drops the oldest beyond 23.
void OpenHourSlot(int hour);
// Refreshes TimeGroup and the values made from it from the PC clock.
void RefreshTimeGroups();
