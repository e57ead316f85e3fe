// The once-a-second housekeeping (see housekeeping.h).
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "link/housekeeping.h"
#include "link/path.h"
#include "link/schedule.h"
#include "platform/platform.h"


bool WholeSecond() { return TimerHundredths() % 100 == 0; }

void Housekeeping() {
    RefreshTimeGroups();
    // A new hour slot of the heard counts at each change of hour.
    if (S.ClockHour != S.HeardCount[S.HourSlot][0]) OpenHourSlot(S.ClockHour);
    // A raised alarm sounds.
    if (S.AlarmOn) {
        for (int i = 0; i < 10; i++) {
            Tone(2000, 1);
            Delay(0.1f);
        }
    }
    // The ToGo box, the transmission schedule and the net queries.
    if (S.StandardEdition || S.YPEdition) {
        ShowToGo();
        RunSchedule();
        SendQueries();
    }
    S.QueryFactor = S.HfMode ? 4 : 1;
}
