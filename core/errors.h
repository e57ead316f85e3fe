// The error handler and the crash report.
#pragma once

// Every platform failure comes here by its number.  Returns true when the
// failed operation is to be done again, false to go on after it; the crash
// does not return.
bool ErrorHandler(int err);
[[noreturn]] void Crash(int err);
// Retries of one operation before it is given up as for error 62.
constexpr int RetryLimit = 3;
