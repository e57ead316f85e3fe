// The track memory: TrackList holds a copy of a station's record each time
// it moved; the memory is written to a track history file TKddhhmm.HST when
// it is nearly full and on a named save.
#include "core/core.h"
#include "core/text.h"

void TrackFill() {
    Locate(25, 54);
    Print("Track Memory is");
    PrintNum(Int(S.TrackCount / 2.0));
    Print("% full.");
}
