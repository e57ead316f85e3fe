// The civil calendar's day numbers (core/civil.h).
#include <gtest/gtest.h>

#include "core/civil.h"

// Each row is checked in both directions from day 0, 1970-01-01. Year 0 exists and is a leap year,
// so 0-02-29 is valid and year -1 ends right before it.
TEST(Civil, DaysAndDatesMatch) {
    struct { int y, m, d; int64_t days; } cases[] = {
        {1970, 1, 1, 0},       {1969, 12, 31, -1},    {1970, 3, 1, 59},      {2000, 2, 29, 11016},
        {2000, 3, 1, 11017},   {1900, 3, 1, -25508},  {2024, 12, 31, 20088}, {2100, 3, 1, 47541},
        {1600, 1, 1, -135140}, {1, 1, 1, -719162},    {0, 2, 29, -719469},   {-1, 12, 31, -719529},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days);
        int y = 0, m = 0, d = 0;
        CivilFromDays(c.days, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

TEST(Civil, EveryDayFollowsTheOneBefore) {
    // Four centuries around 1970, so every kind of year end and leap day
    // is crossed, before the epoch and after it.
    int y = 1800, m = 1, d = 1;
    for (int64_t z = DaysFromCivil(1800, 1, 1); z < DaysFromCivil(2200, 1, 1); z++) {
        int cy, cm, cd;
        CivilFromDays(z, cy, cm, cd);
        // Packing the date into one number, 1900-03-01 as 19000301, compares all three parts at
        // once; the check is fatal so one mismatch doesn't repeat for later days.
        ASSERT_EQ(cy * 10000 + cm * 100 + cd, y * 10000 + m * 100 + d) << z;
        ASSERT_EQ(DaysFromCivil(y, m, d), z);
        // The expected date advances by DaysInMonth alone: after 1900-02-28, d becomes 29, exceeds
        // 28, and turns to 1 March.
        if (++d > DaysInMonth(y, m)) {
            d = 1;
            if (++m > 12) m = 1, y++;
        }
    }
}

// Century years are leap only when divisible by 400: 2000 is, 1900 and 2100 are not.
TEST(Civil, MonthLengthsAndLeapYears) {
    struct { int y, m, days; } cases[] = {
        {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {2100, 2, 28},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31},
    };
    for (auto& c : cases) EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "-" << c.m;
}

// Built-in division truncates toward zero, making -7/2 equal -3; FloorDiv must give -4, yet leave
// the exact -8/2 at -4.
TEST(Civil, DivisionRoundsDown) {
    struct { int64_t a, b, q; } cases[] = {
        {7, 2, 3}, {-7, 2, -4}, {-8, 2, -4}, {0, 1440, 0}, {-1, 1440, -1}, {1439, 1440, 0}, {-1440, 1440, -1},
        {7, -2, -4},
    };
    for (auto& c : cases) EXPECT_EQ(FloorDiv(c.a, c.b), c.q) << c.a << "/" << c.b;
}
