// The window presenter's keyboard: SDL's key and text events, in the order
// SDL delivers them, become the station's keys.  No window is needed; the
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

}  // namespace
