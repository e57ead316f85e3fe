// The station tables' rules: look-ups, new entries with the push-out of the
// oldest when a table is full, deletions, the hour slots of the heard counts
// and the time groups.  Nothing here ever moves or deletes entry 0, the own
// station.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/assert.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/platform.h"

float RowTop(int r) { return (float(r) - 1) * S.RowHeight; }
float RowBottom(int r) { return float(r) * S.RowHeight - 1; }

namespace {

std::string Key9(std::string_view call) { return Pad(call, 9); }

// The hooked station and the station under alarm are held by their
// PositList index, so when entries move the indices go with them: where(i)
// is the index entry i has now, or -1 when it left the table, which drops
// the hook (back to the own station) or the alarm.
template <class Where>
void FollowPositEntries(Where where) {
    int h = where(S.HookedIndex);
    if (h < 0) {
        S.Hooked = false;
        S.HookedIndex = 0;
    } else {
        S.HookedIndex = h;
    }
    if (S.AlarmIndex >= 0) {
        int a = where(S.AlarmIndex);
        if (a < 0) DropAlarm();
        else S.AlarmIndex = a;
    }
}

// The first entry of 0..count holding key (9 characters), looked for the
// slow way: what the index must agree with.
template <class Table>
int ScanFor(const Table& list, const std::string& key, int count) {
    for (int i = 0; i <= count; i++)
        if (std::memcmp(list[i].c.data(), key.data(), 9) == 0) return i;
    return -1;
}

// The look-up: the own entry first, then the index.
template <class Table>
int FindIn(Table& list, std::string_view call, int count) {
    const std::string key = Key9(call);
    const Table& read = list;
    const int found = std::memcmp(read[0].c.data(), key.data(), 9) == 0 ? 0 : list.Find(KeyOfText(key.data()), count);
    KVOR_ASSERT(found == ScanFor(read, key, count));
    return found;
}

}  // namespace

void FindLatest(std::string_view call) {
    KVOR_ASSERT(S.LatestCount >= 0 && S.LatestCount <= S.MaxLatest);
    S.CurLatest = FindIn(S.LatestList, call, S.LatestCount);
}

void FindPosit(std::string_view call) {
    KVOR_ASSERT(S.PositCount >= 0 && S.PositCount <= S.MaxPosits);
    S.CurPosit = FindIn(S.PositList, call, S.PositCount);
    // An entry more than a page before the end moves to the end, so the
    // table stays roughly in the order of the last report.
    if (S.CurPosit > 0 && S.PositCount - S.ListPageRows > S.CurPosit) {
        const int n = S.PositCount, from = S.CurPosit;
        S.PositList.MoveToEnd(from, n);
        S.PositList[n + 1].Clear();
        FollowPositEntries([&](int i) { return i == from ? n : i > from && i <= n ? i - 1 : i; });
        S.CurPosit = n;
    }
}

void NewLatestEntry(std::string_view call10) {
    S.Line.kind = "Add:";
    S.LatestCount++;
    if (S.LatestCount > S.MaxLatest) {
        // Full: the oldest station, entry 1, is pushed out, and its heard
        // counts with it.
        S.LatestCount = S.MaxLatest;
        S.LatestList.MoveToEnd(1, S.MaxLatest);
        S.HeardCount.ByEntry().MoveToEnd(1, S.MaxLatest);
    }
    int n = S.LatestCount;
    for (int s = 1; s <= MaxHourSlot; s++) S.HeardCount[s][n] = 0;
    S.LatestList[n] = Pad(call10, 10) + S.TimeGroupSp + "NEW";
    S.LatestList[S.MaxLatest + 1].Clear();
    S.CurLatest = n;
}

void NewPositEntry(std::string_view call10) {
    S.Line.kind = "Add:";
    S.PositCount++;
    if (S.PositCount > S.MaxPosits) {
        S.PositCount = S.MaxPosits;
        S.PositList.MoveToEnd(1, S.MaxPosits);
        FollowPositEntries([](int i) { return i == 1 ? -1 : i > 1 ? i - 1 : i; });
    }
    int n = S.PositCount;
    S.PositList[n] = Pad(call10, 10) + S.TimeGroupSp + "@******/0000.00N/00000.00W/000/000";
    S.PositList[S.MaxPosits + 1].Clear();
    S.CurPosit = n;
}

void DeleteLatestEntry() {
    int i = S.CurLatest;
    KVOR_ASSERT(i >= 0 && i <= S.LatestCount);   // entry 0 stays, as the guard says
    if (i < 1 || i > S.LatestCount) return;
    const int n = S.LatestCount;
    S.LatestList.MoveToEnd(i, n);
    S.LatestList[n].Clear();
    S.LatestCount--;
    for (int s = 1; s <= S.HourSlot; s++)
        for (int e = i; e <= S.LatestCount; e++) S.HeardCount[s][e] = S.HeardCount[s][e + 1];
    for (int s = 1; s <= MaxHourSlot; s++) S.HeardCount[s][S.LatestCount + 1] = 0;
}

void DeletePositEntry() {
    int i = S.CurPosit;
    KVOR_ASSERT(i >= 0 && i <= S.PositCount);   // entry 0 stays, as the guard says
    if (i < 1 || i > S.PositCount) return;
    const int n = S.PositCount;
    S.PositList.MoveToEnd(i, n);
    S.PositList[n].Clear();
    S.PositCount--;
    S.Hooked = false;
    FollowPositEntries([i](int e) { return e == i ? -1 : e > i ? e - 1 : e; });
}

void DropAlarm() {
    S.AlarmIndex = -1;
    S.AlarmOn = false;
}

void DropHookAndAlarm() {
    S.Hooked = false;
    S.HookedIndex = 0;
    DropAlarm();
}

void CountHeard(int i) {
    KVOR_ASSERT(i >= 0 && i <= S.MaxLatest);   // entry 0 is not counted, as the guard says
    if (i < 1 || i > S.MaxLatest) return;
    // Slot 0 is no hour: it is never shown or saved.  Until the housekeeping
    // has opened the first slot (the packets of the first seconds after
    // start-up, all of hour 0 when the station starts then, since slot 0
    // reads as hour 0, or after loading a backup without slots) the slot
    // of this hour is opened here, so no count is lost.
    if (S.HourSlot == 0) OpenHourSlot(S.ClockHour);
    int16_t& c = S.HeardCount[S.HourSlot][i];
    if (c < HeardCountMax) c++;   // a busy station's count stops at the top
}

void OpenHourSlot(int hour) {
    S.HourSlot++;
    if (S.HourSlot > MaxHourSlot) S.HourSlot = MaxHourSlot;
    S.HeardCount[S.HourSlot][0] = int16_t(hour);
    for (int e = 1; e <= S.MaxLatest; e++) S.HeardCount[S.HourSlot][e] = 0;
    if (S.HourSlot > 23) {
        for (int s = 1; s <= S.HourSlot - 1; s++)
            for (int e = 0; e <= S.LatestCount; e++) S.HeardCount[s][e] = S.HeardCount[s + 1][e];
        S.HourSlot--;
    }
}

int TablesValue(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    const int n = std::stoi(t);
    return n >= MinTables && n <= MaxTables ? n : -1;
}

std::string TablesRule() {
    return "a whole number of stations from " + std::to_string(MinTables) + " to " + std::to_string(MaxTables);
}

void SizeTables(int n) {
    // Any size up to the largest is taken (the benchmarks use small ones);
    // the operator's are checked by TablesValue.
    KVOR_ASSERT(n >= 0 && n <= MaxTables);
    if (n < 0 || n > MaxTables) n = 0;
    S.Tables = n;
    S.MaxLatest = n ? n : DefaultMaxLatest;
    S.MaxPosits = n ? n : DefaultMaxPosits;
    S.MaxAll = AllCapacity(S.MaxLatest);
    S.MaxTrack = TrackCapacity(S.MaxPosits);
    // At start-up only the own entries hold anything; whatever else the
    // tables hold and still fits stays.
    S.LatestCount = std::min(S.LatestCount, S.MaxLatest);
    S.PositCount = std::min(S.PositCount, S.MaxPosits);
    S.AllCount = std::min(S.AllCount, S.MaxAll - 1);
    S.TrackCount = std::min(S.TrackCount, S.MaxTrack - 1);
    S.LatestList.Resize(S.MaxLatest + 2);
    S.PositList.Resize(S.MaxPosits + 2);
    S.PositMark.Resize(S.MaxPosits + 2);
    S.AllList.Resize(S.MaxAll + 1);
    S.TrackList.Resize(S.MaxTrack + 1);
    S.HeardCount.ByEntry().Resize(S.MaxLatest + 1);
}

void RefreshTimeGroups() {
    std::string date = DateText(), time = TimeText();
    S.TimeGroup = date.substr(3, 2) + time.substr(0, 2) + time.substr(3, 2);
    S.TimeGroupSp = S.TimeGroup + " ";
    S.TimeStamp7 = (S.ZuluClock ? "z" : "@") + S.TimeGroup;
    S.ClockDay = int(Val(S.TimeGroup.substr(0, 2)));
    S.ClockHour = int(Val(S.TimeGroup.substr(2, 2)));
    S.ClockMinute = int(Val(S.TimeGroup.substr(4, 2)));
}
