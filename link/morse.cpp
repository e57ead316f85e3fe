// Morse identification: with CwOn set, each new beacon and each new message
// is announced on the loudspeaker as "de", the sender's call and the text,
// so that an operator away from the screen hears who came on the air.
// Nothing goes out on the radio.
//
// A unit lasts one clock tick.  A dot is one unit of an 800 Hz tone, a dash
// three, and one unit of silence separates the elements of a character; a
// sounded character is followed by three ticks of silence, and the blank is
// eight units of silence.  Silence is played as a tone of 20000 Hz, which
// the platform keeps silent, so the tones and gaps arrive as one sequence.
//
// The sound plays in the background, but the announcement holds the
// station until it has been played: the main loop stands still meanwhile,
// while the serial ports' readers go on filling their buffers, whose lines
// the receive loop takes afterwards.
#include <string>

#include "core/station.h"
#include "core/text.h"
#include "link/morse.h"
#include "platform/platform.h"

namespace {

constexpr int kToneHz = 800;
constexpr int kSilenceHz = 20000;
constexpr int kCharGap = 3;      // ticks after each sounded character
constexpr int kBlankUnits = 8;
constexpr double kTicksPerSecond = 18.2065;

struct MorseCode {
    char c;
    const char* code;   // "." a dot, "-" a dash, "" the blank
};

const MorseCode kCodes[] = {
    {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},  {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},  {'I', ".."},    {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},    {'O', "---"},   {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},     {'U', "..-"},   {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},  {'0', "-----"}, {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."}, {'6', "-...."}, {'7', "--..."}, {'8', "---.."}, {'9', "----."},
    {'.', ".-.-.-"}, {',', "--..--"}, {'=', "-...-"}, {'/', "-..-."}, {'?', "..--.."}, {' ', ""},
};

const MorseCode* Lookup(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const MorseCode& m : kCodes)
        if (m.c == c) return &m;
    return nullptr;
}

// The announcement's own clock: the ticks queued so far, and the time that
// has passed since it began.  The wait after each character lets the clock
// catch up with what has been queued, so the sound and the station's pause
// stay together over a long text.
struct Player {
    long queued = 0;
    double passed = 0;
    float last = Timer();

    void Sound(int hz, int ticks) {
        Tone(hz, float(ticks));
        queued += ticks;
    }
    void Catch() {
        // Half a hundredth short is close enough: the clock reads in whole
        // hundredths.
        const double due = double(queued) / kTicksPerSecond - 0.01;
        while (passed < due) {
            Wait();
            const float now = Timer();
            // Midnight: the clock starts again from 0.
            passed += now >= last ? double(now - last) : double(now) + 86400.0 - double(last);
            last = now;
        }
    }
};

}  // namespace

void SoundMorse(std::string_view text) {
    Player player;
    // A beacon's text is "de ", the call in 9 characters, a blank, the time
    // DDHHMM, a blank and the beacon text, whose first 8 characters are its
    // own time stamp and "/": the jump from character 13 to 29 leaves out
    // the time and the stamp.  A message's entry has its ":" in character 14
    // and is sounded whole.
    const bool message = Mid(text, 14, 1) == ":";
    for (int k = 1; k <= int(text.size()); k++) {
        if (!message && k == 13) k = 29;
        if (k > int(text.size())) break;
        const MorseCode* m = Lookup(text[size_t(k - 1)]);
        if (!m) continue;   // no sound and no pause
        const std::string_view code = m->code;
        if (code.empty()) player.Sound(kSilenceHz, kBlankUnits);
        for (size_t e = 0; e < code.size(); e++) {
            if (e > 0) player.Sound(kSilenceHz, 1);
            player.Sound(kToneHz, code[e] == '-' ? 3 : 1);
        }
        player.Sound(kSilenceHz, kCharGap);
        player.Catch();
    }
}

void AnnounceNew() {
    if (!S.CwOn) return;
    Locate(25, 1);
    Print(Spaces(80));
    Locate(25, 5);
    Print(Left(S.Line.text, 75));
    SoundMorse("de " + RTrim(S.AllList[S.AllCount].Str()));
}
