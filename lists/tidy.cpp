// Tidying the LATEST table: O sorts it by the time of the last beacon,
// latest last; alt-K sorts it and removes every station last heard more than
// a calendar day ago.  A station's hourly heard counts move with it.  The
// own entry 0 takes no part.
#include <cstdlib>
#include <utility>

#include "core/station.h"
#include "core/text.h"
#include "lists/lists.h"
#include "platform/platform.h"

void OrderLatest() {
    Cls();
    PrintLn("Ordering LATEST list with latest last.");
    // An exchange sort on the time group DDHHMM, compared as text.
    int n = S.LatestCount;
    for (int i = 1; i <= n; i++) {
        for (int j = i + 1; j <= n; j++) {
            Rec128& a = S.LatestList[i];
            Rec128& b = S.LatestList[j];
            if (b.Field(11, 6) < a.Field(11, 6)) {
                std::swap(a, b);
                for (int s = 0; s <= S.HourSlot; s++) std::swap(S.HeardCount[s][i], S.HeardCount[s][j]);
            }
        }
    }
}

void KillOldBeacons() {
    OrderLatest();
    PrintLn("Now killing all BEACONS older than 1 day...");
    // The day of the month is compared as it stands: on the 1st, a station
    // from the 30th of the month before is old.
    int today = int(Val(Left(S.TimeGroup, 2)));
    int a = 1;
    while (a <= S.LatestCount) {
        int day = int(Val(S.LatestList[a].Field(11, 2)));
        if (std::abs(today - day) > 1) {
            for (int e = a; e <= S.LatestCount; e++) {
                S.LatestList[e] = S.LatestList[e + 1];
                for (int s = 0; s <= S.HourSlot; s++)
                    S.HeardCount[s][e] = e < MaxLatest ? S.HeardCount[s][e + 1] : int16_t(0);
            }
            S.LatestCount--;
        } else {
            a++;
        }
    }
    S.ListStart = 0;
    S.LastCommand = std::string(1, 'L');   // not = "L": g++ 12 warns falsely of an overlap
}
