// Sound: tones of a frequency and a length in clock steps, and the beep,
// played in the background through the audio device.  Tones at 20000 Hz and
// above are silence (they time the gaps of Morse code).  On the test
// platform tones are recorded instead of played (unless a test asked for the
// audio device); without an audio device they are dropped.
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>

#include "platform/internal.h"

namespace {

struct Playing { int hz; long samplesLeft; };

constexpr int kRate = 22050;
SDL_AudioDeviceID gDevice = 0;
std::mutex gMutex;
std::deque<Playing> gQueue;
double gPhase = 0;

void Fill(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    std::lock_guard<std::mutex> lock(gMutex);
    for (int i = 0; i < n; i++) {
        while (!gQueue.empty() && gQueue.front().samplesLeft <= 0) gQueue.pop_front();
        if (gQueue.empty()) { out[i] = 0; continue; }
        Playing& p = gQueue.front();
        p.samplesLeft--;
        if (p.hz <= 0 || p.hz >= 20000) { out[i] = 0; continue; }
        gPhase += double(p.hz) / kRate;
        if (gPhase >= 1) gPhase -= 1;
        out[i] = gPhase < 0.5 ? 2500 : -2500;
    }
}

}  // namespace

// False on a machine with no sound card and no sound server, where opening
// the audio device only fills the terminal with the sound library's errors.
static bool SoundPossible() {
    if (std::getenv("SDL_AUDIODRIVER")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime) {
        std::string dir = runtime;
        if (access((dir + "/pulse/native").c_str(), F_OK) == 0 || access((dir + "/pipewire-0").c_str(), F_OK) == 0)
            return true;
    }
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first)) return false;
    return first.find("no soundcards") == std::string::npos;
}

void SoundStart() {
    if (G.kind != PresenterKind::Window || !SoundPossible()) return;
    SoundOpen();
}

bool SoundOpen() {
    if (gDevice) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Fill;
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!gDevice) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(gDevice, 0);
    return true;
}

void SoundStop() {
    if (gDevice) {
        SDL_CloseAudioDevice(gDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    gDevice = 0;
    std::lock_guard<std::mutex> lock(gMutex);
    gQueue.clear();
}

size_t SoundQueued() {
    std::lock_guard<std::mutex> lock(gMutex);
    size_t n = 0;
    for (const Playing& p : gQueue)
        if (p.samplesLeft > 0) n++;
    return n;
}

void Tone(int hz, float ticks) {
    if (G.kind == PresenterKind::Test && !gDevice) {
        G.tones.push_back({hz, ticks});
        return;
    }
    if (!gDevice || ticks <= 0) return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gQueue.size() > 4096) return;
    gQueue.push_back({hz, long(ticks / 18.2065 * kRate)});
}

void Beep() { Tone(800, 4); }
