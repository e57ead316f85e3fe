// The small screen and time helpers every part uses: the prompt line, the
// delay, and a number printed as a list item.
#pragma once

// Row 23 blanked and framed in colour 11, the cursor at row 23, column 2.
void ClearPromptLine();
// Waits until the clock has moved on by seconds (midnight allowed for).
void Delay(float seconds);
// Prints a number as a list item: the short decimal form and a blank.
void PrintNum(double x);
