// The X connection of the window watched (see xdisplay.h).
#include "platform/xdisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

void (*gLost)() = nullptr;

// The first of the library's two steps: its own ends the process.
int OnIoError(Display*) { return 0; }

// The second: on return the library leaves the process running, and every
// later call on that display gives up at once.
void OnIoErrorExit(Display*, void*) {
    if (gLost) gLost();
}

}  // namespace

void WatchDisplayOf(SDL_Window* window, void (*lost)()) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    if (!info.info.x11.display) return;
    gLost = lost;
    XSetIOErrorHandler(OnIoError);
    XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}
