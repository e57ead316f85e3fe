// Dates of the civil (Gregorian) calendar as days since 1 January 1970, and
// back: what the readers of time stamps and the exporter count days with.
// The calendar runs on before 1582 and before year 1 as it runs now, so
// every day has its number and every number its day.
#pragma once

#include <cstdint>

// a / b rounded down, for either sign: the day of a moment before 1970 is
// the one before, not 0.
int64_t FloorDiv(int64_t a, int64_t b);
// Days since 1970-01-01 of year y, month m (1 to 12), day d (1 to 31).
int64_t DaysFromCivil(int64_t y, int m, int d);
// The year, month and day of day z since 1970-01-01.
void CivilFromDays(int64_t z, int& y, int& m, int& d);
// The days of month m (1 to 12) in year y.
int DaysInMonth(int y, int m);
