// The keyboard and the mouse: keys in the station's own form and mouse
// events, queued by the presenter in the order they came and taken one at
// a time.  An extended key is character 0 followed by its scan code.
//
// Keys and mouse events wait in two queues, each entry numbered in the
// order of arrival, so that the dispatcher takes a click and a key in the
// order the operator gave them, and InKey can drop the clicks made before
// a key that a prompt reads.
#include <deque>
#include <utility>

#include "platform/internal.h"

namespace {
std::deque<std::pair<uint64_t, std::string>> gKeys;
std::deque<std::pair<uint64_t, MouseEvent>> gMouse;
uint64_t gArrival = 0;

// Mouse events before the first key waiting (all of them when none waits).
void DropMouseBeforeKey() {
    while (!gMouse.empty() && (gKeys.empty() || gMouse.front().first < gKeys.front().first)) gMouse.pop_front();
}
}  // namespace

bool gKeysEnded = false;
uint64_t gKeyArrivals = 0;

void KeysReset() {
    gKeys.clear();
    gMouse.clear();
    gKeysEnded = false;
}

std::string InKey() {
    DropMouseBeforeKey();
    if (gKeys.empty()) return "";
    std::string k = std::move(gKeys.front().second);
    gKeys.pop_front();
    return k;
}

bool KeyWaiting() { return !gKeys.empty(); }

void PushKey(std::string key) {
    if (key.empty()) return;
    gKeys.emplace_back(++gArrival, std::move(key));
    gKeyArrivals++;
}

void PushMouse(const MouseEvent& e) {
    gMouse.emplace_back(++gArrival, e);
    // A mouse event wakes the wait as a key does.
    gKeyArrivals++;
}

bool TakeMouse(MouseEvent& e) {
    if (gMouse.empty() || (!gKeys.empty() && gKeys.front().first < gMouse.front().first)) return false;
    e = gMouse.front().second;
    gMouse.pop_front();
    return true;
}

bool MouseWaiting() { return !gMouse.empty(); }

bool KeysPossible() {
    if (!gKeys.empty()) return true;
    return !(G.kind == PresenterKind::Headless && gKeysEnded);
}

std::string ExtKey(int scan) { return std::string(1, '\0') + char(scan); }

bool IsErase(const std::string& key) { return key == "\b" || key == ExtKey(Scan::Backspace); }
