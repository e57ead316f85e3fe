// The once-a-second housekeeping: the time groups, the hour slots of the
// heard counts and the beam heading's withdrawal, a raised alarm, the ToGo
// box, the transmission schedule and the net queries.  The main loop runs
// it once for every whole second the clock passes (and on every pass while
// the clock reads a whole second); the loops below the link that
// keep the station busy for a long stretch reach it through the hook of
// core/secondhook.h, which the top sets to it.
#pragma once

void Housekeeping();
