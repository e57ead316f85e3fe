// The talk modes: the operator's terminal to the TNC or to the navigation
// port.
#pragma once

#include <string>
#include <string_view>

void TalkMode(const std::string& firstLine);
void ChooseTalkPort();
// The terminal to the navigation port (the G answer of ChooseTalkPort).
void TalkToNavPort();
// A terminal's line ends where a carriage return alone ends a line: the
// return begins a new row, and a line feed straight after it belongs to the
// same line end.  Whether the last character was that return is kept here
// from one piece of text to the next.
struct ReturnNewLine {
    bool afterReturn = false;
};
// Prints what a device sends as a terminal shows it: carriage return (to
// the start of the row, or of the next row with newLine), line feed (one
// row down, the column kept) and backspace act; every other byte is drawn as
// its glyph.  Used by the talk modes only: everywhere else received text is
// printed with Print, which draws every byte as a glyph and interprets none.
void TermPrint(std::string_view text, ReturnNewLine* newLine = nullptr);
