// The window presenter: the picture in a real window, scaled to a 4:3
// picture as on the monitor the station was made for, and SDL's key and
// text events turned into the station's keys.
//
// The picture goes into the window's own surface (SDL's window framebuffer,
// shared memory with the X server), scaled once, straight from the colour
// indices: each window pixel is the picture made larger by whole pixels and
// then fitted smoothly to the window, so text stays sharp and rows stay
// even.  Only what changed since the last present is scaled and handed to
// the display: a present compares the picture with the one on screen and
// redraws the bands of rows that differ, over the columns that differ.  The
// picture's rows are kept scaled across to the window's width; a present
// scales again only the columns of the rows that changed, once however many
// window rows show them, and makes the window rows of the bands from them.
// No GPU renderer is used: under a software GL (no GPU, as under Xvfb) each
// present through it cost 12 to 30 ms of CPU, and SDL's software renderer,
// which redraws the whole window each time, 2 to 4 ms.
//
// When the connection to the display is lost (the X server ended, the
// session closed), no more is asked of the display: the station is asked to
// quit as when its window is closed, and it saves its situation on the way
// out, instead of being ended by the display library.
//
// Presents happen when the picture changed, at most 30 times a second, so a
// change is on screen within about 35 ms while a busy station does not spend
// its time presenting; keys are taken from the window at every wait.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/window.h"
#include "platform/xdisplay.h"

namespace {

SDL_Window* gWindow = nullptr;
SDL_Surface* gSurface = nullptr;   // the window's surface, valid until a resize
SDL_Surface* gShadow = nullptr;    // 32-bit picture when the window's pixels are not
bool gNeedSurface = true;
bool gFullPresent = true;          // the next present redraws the whole window
Uint32 gWakeEvent = 0;
double gLastPresent = -1;
bool gPresentedOnce = false;
uint64_t gPresented = ~0ull;
constexpr double kPresentInterval = 1.0 / 30;
// The window's events are fetched at least this often while the station is
// busy, and at every wait that sleeps.
constexpr double kPumpInterval = 0.005;
double gLastPump = -1;
// The display's connection broke: nothing more goes to it.
volatile bool gDisplayLost = false;

// What the window shows: the picture's colour indices and background.
uint8_t gShown[ScreenH][ScreenW];
int gShownBg = -1;

// The fit of the picture in the window: its place, and for each window
// column and row the one or two picture pixels it shows with the weight
// (0 to 256) of the second.
struct Axis {
    int offset = 0, size = 0;
    std::vector<uint16_t> a, b, w;
    bool blends = false;   // some pixel takes two
    // The window range [from, to) that shows picture pixels lo..hi.
    void Span(int lo, int hi, int& from, int& to) const {
        from = int(std::lower_bound(b.begin(), b.end(), lo) - b.begin());
        to = int(std::upper_bound(a.begin(), a.end(), hi) - a.begin());
    }
};
Axis gX, gY;
uint32_t gPal[16];
// Every picture row scaled across to the window's width, as the window
// shows it: one row of the window's pixels each.
std::vector<uint32_t> gScaled;

// Enlarged by the smallest whole factor that reaches the window, then
// fitted linearly: a window pixel takes two picture pixels apart only
// where it straddles the edge between them.
void FitAxis(Axis& ax, int source, int size, int offset) {
    ax.offset = offset;
    ax.size = size;
    ax.a.assign(size_t(size), 0);
    ax.b.assign(size_t(size), 0);
    ax.w.assign(size_t(size), 0);
    ax.blends = false;
    const int k = std::max(1, (size + source - 1) / source);
    const double big = double(source) * k;
    for (int i = 0; i < size; i++) {
        double u = (i + 0.5) * big / size - 0.5;
        if (u < 0) u = 0;
        int e = int(u);
        double f = u - e;
        int pa = std::min(e / k, source - 1), pb = std::min((e + 1) / k, source - 1);
        ax.a[size_t(i)] = uint16_t(pa);
        ax.b[size_t(i)] = uint16_t(pb);
        ax.w[size_t(i)] = pa == pb ? 0 : uint16_t(f * 256 + 0.5);
        ax.blends = ax.blends || ax.w[size_t(i)] != 0;
    }
}

inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
    if (w == 0 || p == q) return p;
    const uint32_t v = 256 - w;
    uint32_t rb = ((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

SDL_Surface* Target() { return gShadow ? gShadow : gSurface; }

// One window row, columns [x0, x1), from one picture row.
inline void ScaleRow(const uint8_t* src, uint32_t* out, int x0, int x1) {
    const uint16_t* a = gX.a.data();
    if (!gX.blends) {
        for (int x = x0; x < x1; x++) out[x] = gPal[src[a[x]]];
        return;
    }
    const uint16_t* b = gX.b.data();
    const uint16_t* w = gX.w.data();
    for (int x = x0; x < x1; x++) out[x] = Blend(gPal[src[a[x]]], gPal[src[b[x]]], w[x]);
}

// Picture row r, columns that show in window columns [x0, x1), scaled
// across into gScaled.  Between presents gScaled holds every picture row as
// the window shows it, so a present scales only what changed.
void ScaleRows(int r0, int r1, int x0, int x1) {
    const size_t w = size_t(gX.size);
    for (int r = r0; r <= r1; r++) ScaleRow(Scr.Pix[r], &gScaled[size_t(r) * w], x0, x1);
}

// Window rows [y0, y1) and columns [x0, x1) of the picture's place, made
// from the scaled rows: each window row a copy of one, or two blended where
// it straddles the edge between them.  A picture row shows in two to four
// window rows, so scaling it for each of them cost that many times over.
void Compose(int x0, int x1, int y0, int y1) {
    if (x0 >= x1 || y0 >= y1) return;
    SDL_Surface* t = Target();
    auto* base = static_cast<uint8_t*>(t->pixels);
    const size_t w = size_t(gX.size);
    for (int y = y0; y < y1; y++) {
        auto* out = reinterpret_cast<uint32_t*>(base + size_t(gY.offset + y) * size_t(t->pitch)) + gX.offset;
        const uint32_t* pa = &gScaled[size_t(gY.a[size_t(y)]) * w];
        const uint32_t wy = gY.w[size_t(y)];
        if (wy == 0) {
            std::memcpy(out + x0, pa + x0, size_t(x1 - x0) * sizeof(uint32_t));
            continue;
        }
        const uint32_t* pb = &gScaled[size_t(gY.b[size_t(y)]) * w];
        for (int x = x0; x < x1; x++) out[x] = Blend(pa[x], pb[x], wy);
    }
}

// The largest 4:3 rectangle a window of w x h holds, centred: where the
// picture is presented and where the mouse points into it.
struct PictureRect { int x, y, w, h; };
PictureRect PictureIn(int w, int h) {
    int pw = w, ph = w * 3 / 4;
    if (ph > h) { ph = h; pw = h * 4 / 3; }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

bool TakeSurface() {
    gSurface = SDL_GetWindowSurface(gWindow);
    if (!gSurface) return false;
    if (gShadow) SDL_FreeSurface(gShadow);
    gShadow = nullptr;
    if (gSurface->format->BytesPerPixel != 4) {
        gShadow = SDL_CreateRGBSurfaceWithFormat(0, gSurface->w, gSurface->h, 32, SDL_PIXELFORMAT_XRGB8888);
        if (!gShadow) return false;
    }
    const PictureRect r = PictureIn(gSurface->w, gSurface->h);
    FitAxis(gX, ScreenW, std::max(r.w, 1), r.x);
    FitAxis(gY, ScreenH, std::max(r.h, 1), r.y);
    gNeedSurface = false;
    gFullPresent = true;
    return true;
}

// The first differing column of two picture rows from the left and from
// the right; false when the rows are the same.
bool RowDiff(const uint8_t* p, const uint8_t* q, int& lo, int& hi) {
    if (std::memcmp(p, q, ScreenW) == 0) return false;
    int l = 0, r = ScreenW - 1;
    while (l < r && p[l] == q[l]) l++;
    while (r > l && p[r] == q[r]) r--;
    lo = l;
    hi = r;
    return true;
}

void ReportFirstFrame() {
    if (!G.firstFramePresented) {
        G.firstFramePresented = true;
        if (G.timing)
            std::fprintf(stderr, "kvor: first frame presented %.1f ms after start (monotonic %.0f us)\n", SinceStartMs(),
                         MonoSeconds() * 1e6);
    }
    TimingFramePresented();
}

// Hands the picture to the window: the whole of it, or the bands that
// changed.
void Present() {
    if (gNeedSurface && !TakeSurface()) return;
    FlushText();
    SDL_Surface* t = Target();
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    for (int i = 0; i < 16; i++) {
        uint32_t rgb = kPalette[i == 0 ? Scr.Bg : i];
        gPal[i] = SDL_MapRGB(t->format, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb));
    }
    std::vector<SDL_Rect> rects;
    if (gFullPresent || gShownBg != Scr.Bg) {
        SDL_FillRect(t, nullptr, SDL_MapRGB(t->format, 0, 0, 0));
        gScaled.assign(size_t(ScreenH) * size_t(gX.size), 0);
        ScaleRows(0, ScreenH - 1, 0, gX.size);
        Compose(0, gX.size, 0, gY.size);
        std::memcpy(gShown, Scr.Pix, sizeof gShown);
        rects.push_back({0, 0, t->w, t->h});
    } else {
        // Each changed row scaled across where it changed, and the bands of
        // changed rows, each with the columns that changed in it.
        struct Band { int r0, r1, c0, c1; };
        std::vector<Band> bands;
        for (int r = 0; r < ScreenH; r++) {
            int lo, hi;
            if (!RowDiff(Scr.Pix[r], gShown[r], lo, hi)) continue;
            std::memcpy(gShown[r], Scr.Pix[r], ScreenW);
            int x0, x1;
            gX.Span(lo, hi, x0, x1);
            ScaleRows(r, r, x0, x1);
            if (!bands.empty() && bands.back().r1 == r - 1) {
                Band& b = bands.back();
                b.r1 = r;
                b.c0 = std::min(b.c0, lo);
                b.c1 = std::max(b.c1, hi);
            } else {
                bands.push_back({r, r, lo, hi});
            }
        }
        for (const Band& b : bands) {
            int x0, x1, y0, y1;
            gX.Span(b.c0, b.c1, x0, x1);
            gY.Span(b.r0, b.r1, y0, y1);
            if (x0 >= x1 || y0 >= y1) continue;
            Compose(x0, x1, y0, y1);
            rects.push_back({gX.offset + x0, gY.offset + y0, x1 - x0, y1 - y0});
        }
        // Scattered changes (stations moving all over the map): the display
        // is handed a few rectangles round them, the closest joined first;
        // what lies between the bands is on the window already.
        while (rects.size() > 24) {
            size_t best = 1;
            auto gap = [&](size_t i) { return rects[i].y - (rects[i - 1].y + rects[i - 1].h); };
            for (size_t i = 2; i < rects.size(); i++)
                if (gap(i) < gap(best)) best = i;
            SDL_Rect& a = rects[best - 1];
            const SDL_Rect& b = rects[best];
            const int x0 = std::min(a.x, b.x), x1 = std::max(a.x + a.w, b.x + b.w);
            a = {x0, a.y, x1 - x0, std::max(a.y + a.h, b.y + b.h) - a.y};
            rects.erase(rects.begin() + long(best));
        }
    }
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
    gShownBg = Scr.Bg;
    gFullPresent = false;
    gPresented = Scr.Version;
    gLastPresent = MonoSeconds();
    if (gShadow)
        for (SDL_Rect& r : rects) SDL_BlitSurface(gShadow, &r, gSurface, &r);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(gWindow, rects.data(), int(rects.size()));
    ReportFirstFrame();
}

bool PictureChanged() { return gFullPresent || gPresented != Scr.Version; }

// Milliseconds until a present may follow the last one.
int MsUntilPresentDue() {
    double wait = gLastPresent + kPresentInterval - MonoSeconds();
    return wait <= 0 ? 0 : int(wait * 1000) + 1;
}

// Called by the display library when the connection broke; on return the
// library leaves the process running, and every later call on the display
// gives up at once.
void OnDisplayLost() {
    if (gDisplayLost) return;
    gDisplayLost = true;
    static const char said[] = "kvor: the connection to the display was lost; the station saves and ends\n";
    (void)!::write(2, said, sizeof said - 1);
    QuitAsked();
}

}  // namespace

void WindowPresent(bool force) {
    if (!gWindow || gDisplayLost) return;
    if (force) gFullPresent = true;
    if (!PictureChanged()) return;
    if (!force && MsUntilPresentDue() > 0) return;
    Present();
    // The window's first picture, shown before the station has drawn
    // anything, holds up no later present.
    if (!gPresentedOnce) {
        gPresentedOnce = true;
        gLastPresent = -1;
    }
}

std::string WindowStart() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface in shared memory with the display, not a GL
    // texture standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
    SDL_DisplayMode dm;
    int w = 1280, h = 960;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        while (w > 640 && (w > dm.w * 9 / 10 || h > dm.h * 9 / 10)) { w -= 320; h -= 240; }
    }
    gWindow = SDL_CreateWindow("kvor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!gWindow) return SDL_GetError();
    if (!TakeSurface()) return SDL_GetError();
    WatchDisplayOf(gWindow, OnDisplayLost);
    gWakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    return "";
}

void WindowStop() {
    if (gShadow) SDL_FreeSurface(gShadow);
    gShadow = nullptr;
    gSurface = nullptr;
    // A display that is gone is left alone: the process ends soon.
    if (gDisplayLost) {
        gWindow = nullptr;
        return;
    }
    if (gWindow) SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
    gNeedSurface = gFullPresent = true;
    gPresented = ~0ull;
    gLastPresent = -1;
    gPresentedOnce = false;
    gShownBg = -1;
    gLastPump = -1;
    SDL_Quit();
}

namespace {

int AltCode(SDL_Keycode k) {
    static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first[] = {16, 30, 44};
    for (int r = 0; r < 3; r++)
        for (int i = 0; rows[r][i]; i++)
            if (k == rows[r][i]) return first[r] + i;
    return 0;
}

// Cursor pad keys: plain, with ctrl, and the digit that shift gives on the
// number pad with Num Lock off.
struct PadKey { SDL_Keycode key; int plain, ctrl; char shifted; };
const PadKey kPad[] = {
    {SDLK_HOME, Scan::Home, Scan::CtrlHome, '7'},    {SDLK_UP, Scan::Up, 141, '8'},
    {SDLK_PAGEUP, Scan::PgUp, Scan::CtrlPgUp, '9'},  {SDLK_LEFT, Scan::Left, Scan::CtrlLeft, '4'},
    {SDLK_RIGHT, Scan::Right, Scan::CtrlRight, '6'}, {SDLK_END, Scan::End, Scan::CtrlEnd, '1'},
    {SDLK_DOWN, Scan::Down, 145, '2'},               {SDLK_PAGEDOWN, Scan::PgDn, Scan::CtrlPgDn, '3'},
    {SDLK_INSERT, Scan::Ins, 146, '0'},              {SDLK_DELETE, Scan::Del, 147, '.'},
    {SDLK_KP_7, Scan::Home, Scan::CtrlHome, '7'},    {SDLK_KP_8, Scan::Up, 141, '8'},
    {SDLK_KP_9, Scan::PgUp, Scan::CtrlPgUp, '9'},    {SDLK_KP_4, Scan::Left, Scan::CtrlLeft, '4'},
    {SDLK_KP_6, Scan::Right, Scan::CtrlRight, '6'},  {SDLK_KP_1, Scan::End, Scan::CtrlEnd, '1'},
    {SDLK_KP_2, Scan::Down, 145, '2'},               {SDLK_KP_3, Scan::PgDn, Scan::CtrlPgDn, '3'},
    {SDLK_KP_0, Scan::Ins, 146, '0'},                {SDLK_KP_PERIOD, Scan::Del, 147, '.'},
};

// Set while the key last pressed had ctrl or alt held: the text SDL sends
// after it for the same press (alt-C also brings a "c") is not typed.  The
// key event's own modifiers decide; SDL's modifier state is the state after
// every event taken from the window so far, which on a busy station may
// already include the release of alt, so that the "c" would be typed into
// the prompt alt-C opens.
bool gTextIsCommand = false;

}  // namespace

void WindowKey(const SDL_KeyboardEvent& e) {
    SDL_Keycode k = e.keysym.sym;
    Uint16 mod = e.keysym.mod;
    bool ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, shift = mod & KMOD_SHIFT;
    bool numLock = mod & KMOD_NUM;
    gTextIsCommand = ctrl || alt;
    if (k == SDLK_F12 && !ctrl && !alt && !shift) {
        DumpScreen();
        return;
    }
    if (k >= SDLK_F1 && k <= SDLK_F10) {
        int n = int(k - SDLK_F1);
        PushKey(ExtKey(alt ? Scan::AltF1 + n : ctrl ? Scan::CtrlF1 + n : shift ? Scan::ShiftF1 + n : Scan::F1 + n));
        return;
    }
    if (k == SDLK_F11) { PushKey(ExtKey(Scan::F11)); return; }
    if (k == SDLK_F12) { PushKey(ExtKey(Scan::F12)); return; }
    bool keypad = k >= SDLK_KP_1 && k <= SDLK_KP_PERIOD;
    for (const PadKey& p : kPad) {
        if (p.key != k) continue;
        if (keypad && numLock && !ctrl) return;   // the digit arrives as text
        if (ctrl) PushKey(ExtKey(p.ctrl));
        else if (shift) PushKey(std::string(1, p.shifted));
        else PushKey(ExtKey(p.plain));
        return;
    }
    if (k == SDLK_PRINTSCREEN && ctrl) { PushKey(ExtKey(Scan::CtrlPrtSc)); return; }
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) { PushKey("\r"); return; }
    // Backspace is a key of its own; ctrl-H (below) is character 8.
    if (k == SDLK_BACKSPACE) { PushKey(ExtKey(Scan::Backspace)); return; }
    if (k == SDLK_ESCAPE) { PushKey("\x1b"); return; }
    if (k == SDLK_TAB) { PushKey(shift ? ExtKey(15) : std::string("\t")); return; }
    if (alt && !ctrl) {
        if (int code = AltCode(k)) PushKey(ExtKey(code));
        else if (k >= SDLK_1 && k <= SDLK_9) PushKey(ExtKey(120 + int(k - SDLK_1)));
        else if (k == SDLK_0) PushKey(ExtKey(129));
        return;
    }
    if (ctrl && k >= SDLK_a && k <= SDLK_z) {
        PushKey(std::string(1, char(k - SDLK_a + 1)));
        return;
    }
}

void WindowText(const char* utf8) {
    if (gTextIsCommand) {
        gTextIsCommand = false;
        return;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        char32_t u = *s++;
        int more = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        if (more) u &= (0x3F >> more);
        while (more-- > 0 && *s) u = u << 6 | (*s++ & 0x3F);
        if (u >= 32 && u < 127) { PushKey(std::string(1, char(u))); continue; }
        for (int c = 128; c < 256; c++)
            if (kCp437Unicode[c] == u) { PushKey(std::string(1, char(c))); break; }
    }
}

void WindowWait(bool mayWait) {
    if (gDisplayLost) {
        // The quit is on its way; the wait only marks the main thread awake.
        MainAwake();
        return;
    }
    WindowPresent(false);
    int ms = 0;
    if (mayWait) {
        ms = MsToNextTick();
        if (PictureChanged()) ms = std::min(ms, std::max(1, MsUntilPresentDue()));
    }
    // The window's events are fetched once a wait, and at most every
    // kPumpInterval while the station is busy: each fetch is a look at the
    // display's connection, which many passes a millisecond made the most
    // of the window's cost.  Then what was fetched is taken from the queue.
    const double now = MonoSeconds();
    if (ms > 0) {
        SDL_WaitEventTimeout(nullptr, ms);
        gLastPump = MonoSeconds();
    } else if (now - gLastPump >= kPumpInterval) {
        SDL_PumpEvents();
        gLastPump = now;
    }
    MainAwake();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
            case SDL_QUIT: QuitAsked(); break;
            case SDL_KEYDOWN: WindowKey(e.key); break;
            case SDL_TEXTINPUT: WindowText(e.text.text); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEWHEEL: {
                int w = 0, h = 0;
                SDL_GetWindowSize(gWindow, &w, &h);
                if (e.type == SDL_MOUSEBUTTONDOWN) WindowMouseButton(e.button, w, h);
                else WindowMouseWheel(e.wheel, w, h);
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) gNeedSurface = true;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    gFullPresent = true;
                break;
            default: break;
        }
    }
    WindowPresent(false);
}

void WindowWake() {
    SDL_Event e{};
    e.type = gWakeEvent;
    SDL_PushEvent(&e);
}

// The mouse: SDL's button and wheel events become mouse events at pixels of
// the picture; what they mean is the station's to decide.
bool WindowPicturePoint(int x, int y, int winW, int winH, int& px, int& py) {
    // Where the picture is presented (the same rectangle TakeSurface fits).
    const PictureRect r = PictureIn(winW, winH);
    if (r.w <= 0 || r.h <= 0) return false;
    if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) return false;
    px = int((long long)(x - r.x) * ScreenW / r.w);
    py = int((long long)(y - r.y) * ScreenH / r.h);
    return true;
}

void WindowMouseButton(const SDL_MouseButtonEvent& e, int winW, int winH) {
    MouseEvent m;
    if (!WindowPicturePoint(e.x, e.y, winW, winH, m.x, m.y)) return;
    m.kind = e.clicks == 2 ? MouseKind::DoubleClick : MouseKind::Click;
    m.button = e.button == SDL_BUTTON_LEFT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2 : e.button == SDL_BUTTON_RIGHT ? 3 : int(e.button);
    PushMouse(m);
}

void WindowMouseWheel(const SDL_MouseWheelEvent& e, int winW, int winH) {
    MouseEvent m;
    m.kind = MouseKind::Wheel;
    m.steps = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (m.steps == 0) return;
    int x = e.mouseX, y = e.mouseY;
    // Beside the picture: its nearest pixel.
    const PictureRect r = PictureIn(winW, winH);
    x = std::clamp(x, r.x, r.x + std::max(r.w, 1) - 1);
    y = std::clamp(y, r.y, r.y + std::max(r.h, 1) - 1);
    if (!WindowPicturePoint(x, y, winW, winH, m.x, m.y)) return;
    PushMouse(m);
}

bool WindowShown(std::vector<uint32_t>& pixels, int& w, int& h) {
    if (!gWindow || !gSurface) return false;
    SDL_Surface* t = Target();
    w = t->w;
    h = t->h;
    pixels.assign(size_t(w) * size_t(h), 0);
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    for (int y = 0; y < h; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->pixels) + size_t(y) * size_t(t->pitch));
        for (int x = 0; x < w; x++) {
            Uint8 r, g, b;
            SDL_GetRGB(row[x], t->format, &r, &g, &b);
            pixels[size_t(y) * size_t(w) + size_t(x)] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
    return true;
}

void WindowRedrawAll() { gFullPresent = true; }
