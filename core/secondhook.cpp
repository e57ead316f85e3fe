// The hook of the once-a-second work (see secondhook.h).
#include "core/secondhook.h"
#include "platform/platform.h"

namespace {

void (*SecondWork)() = nullptr;

}  // namespace

void SetSecondWork(void (*work)()) { SecondWork = work; }

void RunSecondWork() {
    if (SecondWork) SecondWork();
}

bool WholeSecond() { return TimerHundredths() % 100 == 0; }
