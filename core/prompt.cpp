// The prompt line, the delay, the wait for a key and the printed number
// (see prompt.h).
#include "core/prompt.h"
#include "core/tables.h"
#include "core/text.h"
#include "platform/platform.h"


void ClearPromptLine() {
    Locate(23, 1);
    Print(Spaces(79));
    Box(0, RowTop(23) - 1, 639, RowBottom(23) + 1, 11);
    Locate(23, 2);
}

void Delay(float seconds) {
    float t0 = Timer();
    for (;;) {
        float now = Timer();
        if (now < t0) t0 = now;   // midnight passed: the wait starts again
        if (now - seconds >= t0) return;
        Wait();
    }
}

std::string WaitForKey(float seconds) {
    float t0 = Timer();
    for (;;) {
        std::string k = InKey();
        if (!k.empty()) return k;
        if (!KeysPossible()) return "";
        float waited = Timer() - t0;
        if (waited < 0) waited += 86400;   // across midnight
        if (waited >= seconds) return "";
        Wait();
    }
}

void PrintNum(double x) { Print(NumItem(x)); }

void ShowResumeScreen() {
    Cls();
    PrintLn("KVOR HAS RESUMED PROCESSING...");
    Locate(23, 1);
    Print("Enter next KVOR command...");
}
