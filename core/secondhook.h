// The once-a-second work as the layers below the top reach it.  The
// housekeeping (the time groups, the hour slots, a raised alarm, the ToGo
// box, the transmission schedule, the net queries) belongs to the packet
// link, above everything that runs a long loop of its own: a track replay
// and a navigation read cycle must keep it going, yet may not call up into
// the link.  So the top names the routine once at start-up and they run it
// through here, without knowing what it does.
#pragma once

// The routine RunSecondWork runs; the top sets it at start-up.
void SetSecondWork(void (*work)());
// Runs the once-a-second work now (nothing while none is set).
void RunSecondWork();
// True when the clock reading is a whole second.
bool WholeSecond();
