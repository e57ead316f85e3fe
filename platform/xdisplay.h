// The window's connection to an X server, watched apart from the rest of
// the window so that the X headers' names stay out of it.
#pragma once

struct SDL_Window;

// When the window is on an X server: lost is called (once, on the thread
// that found it) when the connection breaks, and the process goes on
// instead of being ended by the display library.  Nothing on any other
// display system.
void WatchDisplayOf(SDL_Window* window, void (*lost)());
