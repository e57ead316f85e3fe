// The once-a-second housekeeping: the time groups, the hour slots of the
// heard counts and the beam heading's withdrawal, a raised alarm, the ToGo box, the transmission schedule and
// the net queries.  The main loop runs it whenever the clock reads a whole
// second; so may any loop that keeps the station busy for a long stretch.
#pragma once

// True when the clock reading is a whole second.
bool WholeSecond();
void Housekeeping();
