// The keyboard: keys in the station's own form, queued by the presenter and
// taken one at a time.  An extended key is character 0 followed by its
// scan code.
#include <deque>

#include "platform/internal.h"

namespace {
std::deque<std::string> gKeys;
}

bool gKeysEnded = false;
uint64_t gKeyArrivals = 0;

void KeysReset() {
    gKeys.clear();
    gKeysEnded = false;
}

std::string InKey() {
    if (gKeys.empty()) return "";
    std::string k = gKeys.front();
    gKeys.pop_front();
    return k;
}

bool KeyWaiting() { return !gKeys.empty(); }

void PushKey(std::string key) {
    if (key.empty()) return;
    gKeys.push_back(std::move(key));
    gKeyArrivals++;
}

bool KeysPossible() {
    if (!gKeys.empty()) return true;
    return !(G.kind == PresenterKind::Headless && gKeysEnded);
}

std::string ExtKey(int scan) { return std::string(1, '\0') + char(scan); }
