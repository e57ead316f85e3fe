// The station's invariants, asserted.
//
// KVOR_ASSERT(condition) states what a routine may take for granted: an
// index inside its table, a count within its capacity.  A caller's mistake
// then stops the program where it is made, naming the condition, the file
// and the line, instead of showing up as a symptom far away.  The checks
// are on in Debug builds and in the sanitizer builds (KVOR_ASSERTS, set by
// the build); a Release build compiles them away and keeps the quiet guard
// that follows each one, so an operator's station goes on as it always did.
#pragma once

#ifdef KVOR_ASSERTS
#define KVOR_ASSERT(condition) ((condition) ? void(0) : ::AssertFailed(#condition, __FILE__, __LINE__))
#else
#define KVOR_ASSERT(condition) ((void)0)
#endif

// Says which invariant failed, on the standard error, and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* file, int line);
