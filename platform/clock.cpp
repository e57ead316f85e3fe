// The clock: seconds since midnight in whole hundredths, advancing in steps
// of 1/18.2 second as the PC's timer does, with the date and time as text.
//
// The reading of clock step k is floor(k * 8640000 / 1573040) hundredths,
// so successive readings differ by 5 or 6 and only some steps land exactly
// on a whole second.  The test platform keeps its own step count, which a
// test sets and moves by hand (testplatform.cpp).
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/internal.h"

namespace {

void Now(int& hundredths, int& y, int& m, int& d) {
    if (G.kind == PresenterKind::Test) {
        TestNow(hundredths, y, m, d);
        return;
    }
    double secs;
    RealNow(secs, y, m, d);
    long tick = long(secs * (TicksPerDay / 86400.0));
    hundredths = int(HundredthsOfTick(tick));
}

}  // namespace

double MonoSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void RealNow(double& secondsSinceMidnight, int& year, int& month, int& day) {
    // The local time of day is worked out once a second; the station reads
    // the clock far more often than that.
    static thread_local time_t lastSecond = -1;
    static thread_local tm lt;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    if (ts.tv_sec != lastSecond) {
        time_t t = ts.tv_sec;
        localtime_r(&t, &lt);
        lastSecond = ts.tv_sec;
    }
    secondsSinceMidnight = lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + double(ts.tv_nsec) / 1e9;
    year = lt.tm_year + 1900;
    month = lt.tm_mon + 1;
    day = lt.tm_mday;
}

int MsToNextTick() {
    double secs;
    int y, m, d;
    RealNow(secs, y, m, d);
    double ticks = secs * (TicksPerDay / 86400.0);
    double next = (std::floor(ticks) + 1) / (TicksPerDay / 86400.0);
    int ms = int((next - secs) * 1000.0) + 1;
    return ms < 1 ? 1 : ms > 60 ? 60 : ms;
}

int TimerHundredths() {
    int h, y, m, d;
    Now(h, y, m, d);
    return h;
}

float Timer() { return float(TimerHundredths()) / 100.0f; }

std::string DateText() {
    int h, y, m, d;
    Now(h, y, m, d);
    char b[16];
    std::snprintf(b, sizeof b, "%02d-%02d-%04d", m, d, y);
    return b;
}

std::string TimeText() {
    int h, y, m, d;
    Now(h, y, m, d);
    int s = h / 100;
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return b;
}

std::string ClockTimeGroup() {
    std::string date = DateText(), time = TimeText();
    return date.substr(3, 2) + time.substr(0, 2) + time.substr(3, 2);
}
