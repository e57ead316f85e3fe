// Morse identification: each new beacon and each new message announced on
// the loudspeaker, "de", the sender's call and the text.
#pragma once

#include <string_view>

// The announcement of the newest AllList entry; nothing unless CwOn is set.
void AnnounceNew();
// Sounds a text in Morse code and returns when it has been played.
void SoundMorse(std::string_view text);
