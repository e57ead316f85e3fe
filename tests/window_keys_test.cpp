// The window presenter's keyboard and mouse: SDL's key and text events, in
// the order SDL delivers them, become the station's keys, and its mouse
// events mouse events at pixels of the picture.  No window is needed; the
// events are made here as SDL would make them.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/window.h"
#include "tests/harness.h"

namespace {

class WindowKeys : public StationTest {
protected:
    static SDL_KeyboardEvent Down(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.state = SDL_PRESSED;
        e.keysym.sym = k;
        e.keysym.mod = mod;
        return e;
    }
    // Every key waiting, in the station's form.
    static std::vector<std::string> Keys() {
        std::vector<std::string> out;
        for (std::string k = InKey(); !k.empty(); k = InKey()) out.push_back(k);
        return out;
    }
};

using KeyList = std::vector<std::string>;

TEST_F(WindowKeys, TextFollowingACommandKeyIsNotTyped) {
    // SDL_GetModState() here reads no modifiers, as it does once the release
    // of alt or ctrl has been taken from the window before the text event.
    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        const char* text;   // the text event after the key, or null
        KeyList keys;
    };
    const Case cases[] = {
        {"alt-C", SDLK_c, KMOD_LALT, "c", {ExtKey(Scan::AltC)}},
        {"alt-L", SDLK_l, KMOD_RALT, "l", {ExtKey(Scan::AltL)}},
        {"ctrl-S", SDLK_s, KMOD_LCTRL, "s", {"\x13"}},
        {"shift-L", SDLK_l, KMOD_LSHIFT, "L", {"L"}},
        {"a plain letter", SDLK_q, KMOD_NONE, "q", {"q"}},
        {"a digit with Num Lock", SDLK_KP_1, KMOD_NUM, "1", {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowKey(Down(c.key, c.mod));
        if (c.text) WindowText(c.text);
        EXPECT_EQ(Keys(), c.keys);
    }
}

TEST_F(WindowKeys, AKeyWithoutTextDoesNotSwallowTheNextLetter) {
    // alt-F1 and Return bring no text; the letter typed next still counts.
    WindowKey(Down(SDLK_F1, KMOD_LALT));
    WindowKey(Down(SDLK_x));
    WindowText("x");
    WindowKey(Down(SDLK_RETURN));
    WindowKey(Down(SDLK_y));
    WindowText("y");
    EXPECT_EQ(Keys(), (KeyList{ExtKey(Scan::AltF1), "x", "\r", "y"}));
}

TEST_F(WindowKeys, BackspaceIsAKeyOfItsOwnAndCtrlHIsCharacterEight) {
    const struct { const char* what; SDL_Keycode key; Uint16 mod; const char* text; KeyList keys; } cases[] = {
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, {ExtKey(Scan::Backspace)}},
        {"shift-Backspace", SDLK_BACKSPACE, KMOD_LSHIFT, nullptr, {ExtKey(Scan::Backspace)}},
        {"ctrl-H", SDLK_h, KMOD_LCTRL, "h", {"\b"}},
        {"a plain h", SDLK_h, KMOD_NONE, "h", {"h"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowKey(Down(c.key, c.mod));
        if (c.text) WindowText(c.text);
        EXPECT_EQ(Keys(), c.keys);
    }
}

class WindowMouse : public StationTest {
protected:
    static SDL_MouseButtonEvent Press(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1) {
        SDL_MouseButtonEvent e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.state = SDL_PRESSED;
        e.button = button;
        e.clicks = clicks;
        e.x = x;
        e.y = y;
        return e;
    }
    static SDL_MouseWheelEvent Wheel(int x, int y, int steps, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_MouseWheelEvent e{};
        e.type = SDL_MOUSEWHEEL;
        e.y = steps;
        e.direction = direction;
        e.mouseX = x;
        e.mouseY = y;
        return e;
    }
    // Every mouse event waiting.
    static std::vector<MouseEvent> Events() {
        std::vector<MouseEvent> out;
        for (MouseEvent e; TakeMouse(e);) out.push_back(e);
        return out;
    }
};

TEST_F(WindowMouse, WindowPointsArePixelsOfThePicture) {
    // The picture fills the largest 4:3 rectangle, in the middle of the
    // window; beside it there is no picture.
    const struct { const char* what; int x, y, w, h; bool inside; int px, py; } cases[] = {
        {"top left of a 4:3 window", 0, 0, 1280, 960, true, 0, 0},
        {"bottom right", 1279, 959, 1280, 960, true, 639, 349},
        {"the middle", 640, 480, 1280, 960, true, 320, 175},
        {"a window of the picture's size", 100, 200, 640, 480, true, 100, 145},
        {"wide window: left of the picture", 159, 400, 1600, 960, false, 0, 0},
        {"wide window: the picture's left edge", 160, 0, 1600, 960, true, 0, 0},
        {"wide window: right of the picture", 1440, 10, 1600, 960, false, 0, 0},
        {"tall window: above the picture", 100, 99, 640, 680, false, 0, 0},
        {"tall window: the picture's top", 100, 100, 640, 680, true, 100, 0},
        {"an empty window", 0, 0, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int px = -1, py = -1;
        EXPECT_EQ(WindowPicturePoint(c.x, c.y, c.w, c.h, px, py), c.inside);
        if (c.inside) {
            EXPECT_EQ(px, c.px);
            EXPECT_EQ(py, c.py);
        }
    }
}

TEST_F(WindowMouse, PressesAndTheWheelBecomeMouseEvents) {
    WindowMouseButton(Press(640, 480), 1280, 960);
    WindowMouseButton(Press(640, 480, SDL_BUTTON_LEFT, 2), 1280, 960);
    WindowMouseButton(Press(2, 2, SDL_BUTTON_RIGHT), 1280, 960);
    WindowMouseButton(Press(100, 400), 1600, 960);   // beside the picture: nothing
    WindowMouseWheel(Wheel(640, 480, 1), 1280, 960);
    WindowMouseWheel(Wheel(640, 480, 2, SDL_MOUSEWHEEL_FLIPPED), 1280, 960);
    WindowMouseWheel(Wheel(100, 400, -1), 1600, 960);   // beside: the nearest pixel
    WindowMouseWheel(Wheel(640, 480, 0), 1280, 960);    // a sideways scroll: nothing
    const std::vector<MouseEvent> got = Events();
    ASSERT_EQ(got.size(), 6u);
    const struct { MouseKind kind; int x, y, button, steps; } want[] = {
        {MouseKind::Click, 320, 175, 1, 0},  {MouseKind::DoubleClick, 320, 175, 1, 0},
        {MouseKind::Click, 1, 0, 3, 0},      {MouseKind::Wheel, 320, 175, 1, 1},
        {MouseKind::Wheel, 320, 175, 1, -2}, {MouseKind::Wheel, 0, 145, 1, -1},
    };
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        if (got[i].kind != MouseKind::Wheel) {
            EXPECT_EQ(got[i].button, want[i].button);
        }
        EXPECT_EQ(got[i].steps, want[i].steps);
    }
}

TEST_F(WindowMouse, MouseEventsKeepTheirPlaceAmongTheKeys) {
    // Typed: a, a click, b, a wheel step.  The dispatcher, which asks for a
    // mouse event first, gets them in that order; a reader of keys alone
    // (a prompt) drops the mouse events before the key it takes.
    PushKey("a");
    TestPlatform::Click(10, 20);
    PushKey("b");
    TestPlatform::Wheel(0, 0, 1);
    MouseEvent e;
    EXPECT_FALSE(TakeMouse(e));
    EXPECT_EQ(InKey(), "a");
    ASSERT_TRUE(TakeMouse(e));
    EXPECT_EQ(e.kind, MouseKind::Click);
    EXPECT_EQ(e.x, 10);
    EXPECT_FALSE(TakeMouse(e));
    EXPECT_EQ(InKey(), "b");
    EXPECT_TRUE(MouseWaiting());
    ASSERT_TRUE(TakeMouse(e));
    EXPECT_EQ(e.kind, MouseKind::Wheel);
    EXPECT_FALSE(MouseWaiting());
    // A prompt reads keys only.
    TestPlatform::Click(1, 1);
    TestPlatform::DoubleClick(1, 1);
    PushKey("c");
    TestPlatform::Click(2, 2);
    EXPECT_EQ(InKey(), "c");
    ASSERT_TRUE(TakeMouse(e));
    EXPECT_EQ(e.x, 2);
    TestPlatform::Click(3, 3);
    EXPECT_EQ(InKey(), "");   // nothing for the prompt, and the click is gone
    EXPECT_FALSE(MouseWaiting());
}

}  // namespace
