// The small screen and time helpers every part uses: the prompt line, the
// delay, the wait for one key, the screen of going back to work, and a
// number printed as a list item.
#pragma once

#include <string>

// Row 23 blanked and framed in colour 11, the cursor at row 23, column 2.
void ClearPromptLine();
// Waits until the clock has moved on by seconds (midnight allowed for).
void Delay(float seconds);
// One key, or "" when none came within seconds (or none can come any more).
// It waits in the platform's one wait, so the station sleeps meanwhile and
// what the ports receive stays in their buffers.
std::string WaitForKey(float seconds);
// The screen shown when the station goes back to work after talk mode or a
// prompt it left: "KVOR HAS RESUMED PROCESSING...".
void ShowResumeScreen();
// Prints a number as a list item: the short decimal form and a blank.
void PrintNum(double x);
