// The window presenter's keyboard and mouse: a key event and a text event
// as SDL delivers them (the text of a key press follows its key event),
// and the mouse's button and wheel events, turned into the station's keys
// and mouse events; and what the window shows.  Declared apart so that the
// tests of the translation can make the events themselves, and the tests
// of the presents can look at the window.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_MouseWheelEvent;
void WindowKey(const SDL_KeyboardEvent& e);
void WindowText(const char* utf8);
// The picture fills the largest 4:3 rectangle of a window of winW x winH,
// in its middle.  The picture's pixel (px, py) under the window point (x, y);
// false when the point lies outside the picture.
bool WindowPicturePoint(int x, int y, int winW, int winH, int& px, int& py);
// A press of a mouse button in a window of winW x winH: a click, or a
// double click for the second press of one; presses outside the picture
// are nothing.
void WindowMouseButton(const SDL_MouseButtonEvent& e, int winW, int winH);
// The wheel: its steps, at the point under the mouse (the picture's nearest
// pixel when the mouse is beside the picture).
void WindowMouseWheel(const SDL_MouseWheelEvent& e, int winW, int winH);
// What the window shows now, each pixel 0xRRGGBB, w x h; false when there
// is no window.
bool WindowShown(std::vector<uint32_t>& pixels, int& w, int& h);
// The next present redraws the whole window, as after it was uncovered.
void WindowRedrawAll();
