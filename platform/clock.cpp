// The clock: seconds since midnight in whole hundredths, advancing in steps
// of 1/18.2 second as the PC's timer does, with the date and time as text.
//
// The reading of clock step k is floor(k * 8640000 / 1573040) hundredths,
// so successive readings differ by 5 or 6 and only some steps land exactly
// on a whole second.  The test platform keeps its own step count, which a
// test sets and moves by hand.
#include <cstdio>
#include <ctime>

#include "platform/internal.h"

namespace {

long HundredthsOfTick(long tick) { return long((long long)tick * 8640000LL / 1573040LL); }

void TestDate(int& y, int& m, int& d) { y = G.testYear; m = G.testMonth; d = G.testDay; }

int DaysIn(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

void Now(int& hundredths, int& y, int& m, int& d) {
    if (G.kind == PresenterKind::Test) {
        hundredths = int(HundredthsOfTick(G.testTick) + G.testOffset);
        TestDate(y, m, d);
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
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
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
    secondsSinceMidnight = lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec + ts.tv_nsec / 1e9;
    year = lt.tm_year + 1900;
    month = lt.tm_mon + 1;
    day = lt.tm_mday;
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

namespace TestPlatform {

void SetTime(int hour, int minute, double second) {
    SetHundredths(int((hour * 3600 + minute * 60 + second) * 100 + 0.5));
}

void SetHundredths(int hundredths) {
    long tick = long((long long)hundredths * 1573040LL / 8640000LL);
    while (HundredthsOfTick(tick + 1) <= hundredths) tick++;
    while (tick > 0 && HundredthsOfTick(tick) > hundredths) tick--;
    G.testTick = tick;
    G.testOffset = int(hundredths - HundredthsOfTick(tick));
    TestDeliverDue();
}

void SetDate(int year, int month, int day) {
    G.testYear = year;
    G.testMonth = month;
    G.testDay = day;
}

void Step(int ticks) {
    for (int i = 0; i < ticks; i++) {
        G.testTick++;
        if (HundredthsOfTick(G.testTick) + G.testOffset >= 8640000) {
            // Midnight: the clock starts again and the date moves on.
            G.testTick = 0;
            G.testOffset = 0;
            if (++G.testDay > DaysIn(G.testYear, G.testMonth)) {
                G.testDay = 1;
                if (++G.testMonth > 12) { G.testMonth = 1; G.testYear++; }
            }
        }
        TestDeliverDue();
    }
}

}  // namespace TestPlatform
