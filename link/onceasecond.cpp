// The once-a-second housekeeping (see onceasecond.h).
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "link/beam.h"
#include "link/onceasecond.h"
#include "link/path.h"
#include "link/schedule.h"
#include "map/hook.h"
#include "platform/platform.h"


void Housekeeping() {
    RefreshTimeGroups();
    // A new hour slot of the heard counts at each change of hour, and then
    // the withdrawal of an old beam heading.
    if (S.ClockHour != S.HeardCount[S.HourSlot][0]) {
        OpenHourSlot(S.ClockHour);
        CheckBeamTimeout();
    }
    // A raised alarm sounds, and its station is shown and hooked on the map
    // whenever another station has become the current entry (the receive
    // loop makes each station it hears the current one).
    if (S.AlarmOn) {
        for (int i = 0; i < 10; i++) {
            Tone(2000, 1);
            Delay(0.1f);
        }
        if (S.CurPosit != S.AlarmIndex && S.AlarmIndex >= 0 && S.AlarmIndex <= S.PositCount) {
            S.CurPosit = S.AlarmIndex;
            ShowStationOnMap();
        }
    }
    // The ToGo box, the transmission schedule and the net queries.
    if (S.StandardEdition || S.YPEdition) {
        ShowToGo();
        RunSchedule();
        SendQueries();
    }
    S.QueryFactor = S.HfMode ? 4 : 1;
    // The second it ended in: a run that took long (an alarm's tones) is
    // no second missed.
    S.HousekeepingSecond = TimerHundredths() / 100;
}
