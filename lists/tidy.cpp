// Tidying the LATEST table: O sorts it by the time of the last beacon,
// latest last; alt-K sorts it and removes every station last heard more than
// a calendar day ago.  A station's hourly heard counts move with it.  The
// own entry 0 takes no part.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/station.h"
#include "core/text.h"
#include "lists/lists.h"
#include "platform/platform.h"

namespace {

// Up to this many entries the sort is the exchange sort the station has
// always used.  Beyond, where comparing every pair would keep the operator
// waiting (seconds at ten thousand entries), a stable sort takes over: the
// same order, except that entries with equal time groups keep the order
// they had instead of the one the exchanges leave.
constexpr int ExchangeSortMost = 1000;

struct Heard {
    std::array<char, 6> time;   // columns 11-16, DDHHMM
    int entry;
};

bool Earlier(const Heard& a, const Heard& b) { return std::memcmp(a.time.data(), b.time.data(), 6) < 0; }

// LATEST entries 1..from.size() take the records and the heard counts of
// the entries from names, in that order.  The counts move in the slots
// that are in use, 0 to HourSlot.
void Arrange(const std::vector<int>& from) {
    const auto& list = S.LatestList;
    std::vector<Rec128> records;
    records.reserve(from.size());
    for (int e : from) records.push_back(list[e]);
    for (size_t k = 0; k < from.size(); k++) S.LatestList[int(k) + 1] = records[k];
    std::vector<int16_t> counts(from.size());
    for (int s = 0; s <= S.HourSlot; s++) {
        for (size_t k = 0; k < from.size(); k++) counts[k] = S.HeardCount[s][from[k]];
        for (size_t k = 0; k < from.size(); k++) S.HeardCount[s][int(k) + 1] = counts[k];
    }
}

}  // namespace

void OrderLatest() {
    Cls();
    PrintLn("Ordering LATEST list with latest last.");
    const int n = S.LatestCount;
    std::vector<Heard> heard(size_t(std::max(n, 0)));
    for (int i = 1; i <= n; i++) {
        Heard& h = heard[size_t(i - 1)];
        std::memcpy(h.time.data(), S.LatestList[i].c.data() + 10, 6);
        h.entry = i;
    }
    if (n <= ExchangeSortMost) {
        // An exchange sort on the time group DDHHMM, compared as text.
        for (size_t i = 0; i < heard.size(); i++)
            for (size_t j = i + 1; j < heard.size(); j++)
                if (Earlier(heard[j], heard[i])) std::swap(heard[i], heard[j]);
    } else {
        std::stable_sort(heard.begin(), heard.end(), Earlier);
    }
    std::vector<int> from;
    from.reserve(heard.size());
    for (const Heard& h : heard) from.push_back(h.entry);
    Arrange(from);
}

void KillOldBeacons() {
    OrderLatest();
    PrintLn("Now killing all BEACONS older than 1 day...");
    // The day of the month is compared as it stands: on the 1st, a station
    // from the 30th of the month before is old.
    const int today = int(Val(Left(S.TimeGroup, 2)));
    const int n = S.LatestCount;
    std::vector<int> kept;
    for (int a = 1; a <= n; a++)
        if (std::abs(today - int(Val(S.LatestList[a].Field(11, 2)))) <= 1) kept.push_back(a);
    const int m = int(kept.size());
    if (m < n) {
        // The entries close up in one pass.  Each removal moved the entries
        // after it down by one, the last of them taking the record after
        // the table's end (entry n + 1) and its counts (none past the
        // counts' last entry): the entries left behind hold those.
        const Rec128 after = S.LatestList[n + 1];
        std::vector<int16_t> afterCounts(size_t(S.HourSlot + 1), 0);
        if (n < S.MaxLatest)
            for (int s = 0; s <= S.HourSlot; s++) afterCounts[size_t(s)] = S.HeardCount[s][n + 1];
        Arrange(kept);
        for (int e = m + 1; e <= n; e++) {
            S.LatestList[e] = after;
            for (int s = 0; s <= S.HourSlot; s++) S.HeardCount[s][e] = afterCounts[size_t(s)];
        }
        S.LatestCount = m;
    }
    S.ListStart = 0;
    S.LastCommand = std::string(1, 'L');   // not = "L": g++ 12 warns falsely of an overlap
}
