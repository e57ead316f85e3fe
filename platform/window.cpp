// The window presenter: the picture in a real window, scaled to a 4:3
// picture as on the monitor the station was made for, and SDL's key and
// text events turned into the station's keys.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/internal.h"
#include "platform/window.h"

namespace {

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
SDL_Texture* gTexture = nullptr;   // the picture, 640 x 350
SDL_Texture* gSharp = nullptr;     // the picture made larger by whole pixels
int gSharpX = 2, gSharpY = 3;
uint64_t gPresented = ~0ull;
Uint32 gWakeEvent = 0;

void ReportFirstFrame() {
    if (G.firstFramePresented) return;
    G.firstFramePresented = true;
    if (G.timing)
        std::fprintf(stderr, "kvor: first frame presented %.1f ms after start\n", (MonoSeconds() - G.startSeconds) * 1000.0);
}

}  // namespace

void WindowPresent(bool force) {
    if (!gRenderer) return;
    if (!force && gPresented == Scr.Version) return;
    gPresented = Scr.Version;
    FlushText();
    void* pixels;
    int pitch;
    if (SDL_LockTexture(gTexture, nullptr, &pixels, &pitch) == 0) {
        uint32_t pal[16];
        for (int i = 0; i < 16; i++) pal[i] = 0xFF000000u | kPalette[i == 0 ? Scr.Bg : i];
        for (int y = 0; y < ScreenH; y++) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < ScreenW; x++) row[x] = pal[Scr.Pix[y][x]];
        }
        SDL_UnlockTexture(gTexture);
    }
    int w, h;
    SDL_GetRendererOutputSize(gRenderer, &w, &h);
    // The largest 4:3 picture the window holds.
    int pw = w, ph = w * 3 / 4;
    if (ph > h) { ph = h; pw = h * 4 / 3; }
    SDL_Rect dst{(w - pw) / 2, (h - ph) / 2, pw, ph};
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gRenderer);
    if (gSharp && SDL_SetRenderTarget(gRenderer, gSharp) == 0) {
        SDL_RenderCopy(gRenderer, gTexture, nullptr, nullptr);
        SDL_SetRenderTarget(gRenderer, nullptr);
        SDL_RenderCopy(gRenderer, gSharp, nullptr, &dst);
    } else {
        SDL_RenderCopy(gRenderer, gTexture, nullptr, &dst);
    }
    SDL_RenderPresent(gRenderer);
    ReportFirstFrame();
}

std::string WindowStart() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
    SDL_DisplayMode dm;
    int w = 1280, h = 960;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        while (w > 640 && (w > dm.w * 9 / 10 || h > dm.h * 9 / 10)) { w -= 320; h -= 240; }
    }
    gWindow = SDL_CreateWindow("kvor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!gWindow) return SDL_GetError();
    gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!gRenderer) gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!gRenderer) return SDL_GetError();
    gTexture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenW, ScreenH);
    if (!gTexture) return SDL_GetError();
    SDL_SetTextureScaleMode(gTexture, SDL_ScaleModeNearest);
    // Whole-pixel enlargement first, then a smooth fit to the window: sharp
    // text without uneven rows.
    gSharp = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ScreenW * gSharpX, ScreenH * gSharpY);
    if (gSharp) SDL_SetTextureScaleMode(gSharp, SDL_ScaleModeLinear);
    gWakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    return "";
}

void WindowStop() {
    if (gSharp) SDL_DestroyTexture(gSharp);
    if (gTexture) SDL_DestroyTexture(gTexture);
    if (gRenderer) SDL_DestroyRenderer(gRenderer);
    if (gWindow) SDL_DestroyWindow(gWindow);
    gSharp = gTexture = nullptr;
    gRenderer = nullptr;
    gWindow = nullptr;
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

void WindowWait() {
    SDL_Event e;
    bool got = SDL_WaitEventTimeout(&e, MsToNextTick());
    while (got) {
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
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    gPresented = ~0ull;
                break;
            default: break;
        }
        got = SDL_PollEvent(&e);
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
    // As the picture is presented: the largest 4:3 rectangle, centred.
    int pw = winW, ph = winW * 3 / 4;
    if (ph > winH) { ph = winH; pw = winH * 4 / 3; }
    if (pw <= 0 || ph <= 0) return false;
    const int ox = (winW - pw) / 2, oy = (winH - ph) / 2;
    if (x < ox || y < oy || x >= ox + pw || y >= oy + ph) return false;
    px = int((long long)(x - ox) * ScreenW / pw);
    py = int((long long)(y - oy) * ScreenH / ph);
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
    int pw = winW, ph = winW * 3 / 4;
    if (ph > winH) { ph = winH; pw = winH * 4 / 3; }
    const int ox = (winW - pw) / 2, oy = (winH - ph) / 2;
    x = x < ox ? ox : x >= ox + pw ? ox + pw - 1 : x;
    y = y < oy ? oy : y >= oy + ph ? oy + ph - 1 : y;
    if (!WindowPicturePoint(x, y, winW, winH, m.x, m.y)) return;
    PushMouse(m);
}
