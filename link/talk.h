// The talk modes: the operator's terminal to the TNC or to the navigation
// port.
#pragma once

#include <string>
#include <string_view>

void TalkMode(const std::string& firstLine);
void ChooseTalkPort();
// The terminal to the navigation port (the G answer of ChooseTalkPort).
void TalkToNavPort();
// Prints what a device sends as a terminal shows it: carriage return, line
// feed, backspace, tab, bell, form feed and the cursor keys' codes 28 to 31
// act; every other byte is drawn as its glyph.  Used by the talk modes only:
// everywhere else received text is printed with Print, which draws every
// byte as a glyph and interprets none.
void TermPrint(std::string_view text);
