// The station tables' rules: look-ups, new entries with the push-out of the
// oldest when a table is full, deletions, the hour slots of the heard counts
// and the time groups.  Nothing here ever moves or deletes entry 0, the own
// station.
#include <cstring>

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

// Moves the heard counts of LatestList entries from..to-1 down by one, in
// every slot (entry `from` is overwritten by from+1 and so on).
void ShiftCountsDown(int from, int to, int lastSlot) {
    for (int s = 0; s <= lastSlot; s++)
        for (int e = from; e < to; e++) S.HeardCount[s][e] = S.HeardCount[s][e + 1];
}

}  // namespace

void FindLatest(std::string_view call) {
    KVOR_ASSERT(S.LatestCount >= 0 && S.LatestCount <= MaxLatest);
    std::string key = Key9(call);
    S.CurLatest = -1;
    for (int i = 0; i <= S.LatestCount; i++) {
        if (std::memcmp(S.LatestList[i].c.data(), key.data(), 9) == 0) {
            S.CurLatest = i;
            return;
        }
    }
}

void FindPosit(std::string_view call) {
    KVOR_ASSERT(S.PositCount >= 0 && S.PositCount <= MaxPosits);
    std::string key = Key9(call);
    S.CurPosit = -1;
    for (int i = 0; i <= S.PositCount; i++) {
        if (std::memcmp(S.PositList[i].c.data(), key.data(), 9) == 0) {
            S.CurPosit = i;
            break;
        }
    }
    // An entry more than a page before the end moves to the end, so the
    // table stays roughly in the order of the last report.
    if (S.CurPosit > 0 && S.PositCount - S.ListPageRows > S.CurPosit) {
        int n = S.PositCount;
        S.PositList[n + 1] = S.PositList[S.CurPosit];
        for (int i = S.CurPosit; i <= n; i++) S.PositList[i] = S.PositList[i + 1];
        S.PositList[n + 1].Clear();
        const int from = S.CurPosit;
        FollowPositEntries([&](int i) { return i == from ? n : i > from && i <= n ? i - 1 : i; });
        S.CurPosit = n;
    }
}

void NewLatestEntry(std::string_view call10) {
    S.Line.kind = "Add:";
    S.LatestCount++;
    if (S.LatestCount > MaxLatest) {
        // Full: the oldest station, entry 1, is pushed out.
        S.LatestCount = MaxLatest;
        for (int i = 1; i <= MaxLatest; i++) S.LatestList[i] = S.LatestList[i + 1];
        ShiftCountsDown(1, MaxLatest, MaxHourSlot);
    }
    int n = S.LatestCount;
    for (int s = 1; s <= MaxHourSlot; s++) S.HeardCount[s][n] = 0;
    S.LatestList[n] = Pad(call10, 10) + S.TimeGroupSp + "NEW";
    S.LatestList[MaxLatest + 1].Clear();
    S.CurLatest = n;
}

void NewPositEntry(std::string_view call10) {
    S.Line.kind = "Add:";
    S.PositCount++;
    if (S.PositCount > MaxPosits) {
        S.PositCount = MaxPosits;
        for (int i = 1; i <= MaxPosits; i++) S.PositList[i] = S.PositList[i + 1];
        FollowPositEntries([](int i) { return i == 1 ? -1 : i > 1 ? i - 1 : i; });
    }
    int n = S.PositCount;
    S.PositList[n] = Pad(call10, 10) + S.TimeGroupSp + "@******/0000.00N/00000.00W/000/000";
    S.PositList[MaxPosits + 1].Clear();
    S.CurPosit = n;
}

void DeleteLatestEntry() {
    int i = S.CurLatest;
    KVOR_ASSERT(i >= 0 && i <= S.LatestCount);   // entry 0 stays, as the guard says
    if (i < 1 || i > S.LatestCount) return;
    S.LatestCount--;
    for (int e = i; e <= S.LatestCount; e++) S.LatestList[e] = S.LatestList[e + 1];
    for (int s = 1; s <= S.HourSlot; s++)
        for (int e = i; e <= S.LatestCount; e++) S.HeardCount[s][e] = S.HeardCount[s][e + 1];
    S.LatestList[S.LatestCount + 1].Clear();
    for (int s = 1; s <= MaxHourSlot; s++) S.HeardCount[s][S.LatestCount + 1] = 0;
}

void DeletePositEntry() {
    int i = S.CurPosit;
    KVOR_ASSERT(i >= 0 && i <= S.PositCount);   // entry 0 stays, as the guard says
    if (i < 1 || i > S.PositCount) return;
    S.PositCount--;
    for (int e = i; e <= S.PositCount; e++) S.PositList[e] = S.PositList[e + 1];
    S.PositList[S.PositCount + 1].Clear();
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
    KVOR_ASSERT(i >= 0 && i <= MaxLatest);   // entry 0 is not counted, as the guard says
    if (i < 1 || i > MaxLatest) return;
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
    for (int e = 1; e <= MaxLatest; e++) S.HeardCount[S.HourSlot][e] = 0;
    if (S.HourSlot > 23) {
        for (int s = 1; s <= S.HourSlot - 1; s++)
            for (int e = 0; e <= S.LatestCount; e++) S.HeardCount[s][e] = S.HeardCount[s + 1][e];
        S.HourSlot--;
    }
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
