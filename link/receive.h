// Monitor lines: the receive loop and the new-beacon line.
#pragma once

// A pass of the receive loop handles at most this many lines, however many
// wait: a peer that never stops sending holds up neither keys nor signals
// nor the station's own transmissions.  A line costs some microseconds, a
// heavy one (a new station, a log written) a few milliseconds, so a pass
// stays well within a clock step while its own cost (a look at the keys,
// the clock and the ports) stays small beside it.
constexpr int LinesPerPass = 50;
// The receive loop: lines until none is complete and no character waits,
// or LinesPerPass of them.
void ReceivePackets();
// The lines of a gateway's feed (COM3), at most LinesPerPass of them, as
// the receive loop handles the radio's, marked as the feed's.
void ReceiveFeedLines();
void ShowNewBeacon();
// The object rewrite: S.Line.text becomes the object's own line, keyed by its name.
void RewriteObjectLine();
