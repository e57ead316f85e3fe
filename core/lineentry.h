// Line entry on top of single keys and the screen.
#pragma once

#include <string>
#include <string_view>

// LineEntry prints the prompt and reads a whole line; Ask prints the prompt
// and "? " and reads one field (leading blanks skipped, ending at a comma);
// AskNumber repeats "Redo from start" until a number is typed.
std::string LineEntry(std::string_view prompt = "");
std::string Ask(std::string_view prompt = "");
double AskNumber(std::string_view prompt = "");
// A line typed at the cursor, without a prompt.
std::string ReadTypedLine();
// The first field of a typed line.
std::string FirstField(std::string_view line);
// What the operator typed for a number, judged: when good is false it is
// marked on row 1 ("-Bad#") and false comes back; the setting then keeps
// its value.
bool TypedGood(std::string_view typed, bool good);
