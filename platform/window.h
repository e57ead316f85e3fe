// The window presenter's keyboard: a key event and a text event as SDL
// delivers them (the text of a key press follows its key event), turned
// into the station's keys.  Declared apart so that the tests of the key
// translation can make the events themselves.
#pragma once

struct SDL_KeyboardEvent;
void WindowKey(const SDL_KeyboardEvent& e);
void WindowText(const char* utf8);
