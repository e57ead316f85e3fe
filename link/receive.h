// Monitor lines: the receive loop and the new-beacon line.
#pragma once

void ReceivePackets();
void ShowNewBeacon();
// The object rewrite: S.Line.text becomes the object's own line, keyed by its name.
void RewriteObjectLine();
