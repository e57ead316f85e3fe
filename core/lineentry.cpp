// Line entry on top of single keys and the screen: what the operator types
// is echoed at the cursor, Backspace takes back the last character, Escape
// clears the line and Enter ends it.  It behaves the same in the window,
// headless and on the test platform, since it only reads keys and prints.
#include "core/lineentry.h"
#include "core/station.h"
#include "core/text.h"
#include "platform/platform.h"

namespace {
constexpr size_t kMaxLine = 255;
}

std::string ReadTypedLine() {
    std::string line;
    int startRow = Scr.Row, startCol = Scr.Col;
    for (;;) {
        std::string k = InKey();
        if (k.empty()) {
            // A prompt waits for the operator, also in a station that has
            // no keyboard (the signals still reach it).
            Wait();
            continue;
        }
        // Backspace, and ctrl-H as on the PC's keyboard, take back a character.
        const bool erase = IsErase(k);
        if (k.size() != 1 && !erase) continue;   // other extended keys do nothing here
        char c = k[0];
        if (c == '\r') break;
        if (erase) {
            if (line.empty()) continue;
            line.pop_back();
            // Step back over the character, wrapping to the previous row.
            if (Scr.Col > 1) Scr.Col--;
            else if (Scr.Row > 1) { Scr.Row--; Scr.Col = TextCols; }
            int r = Scr.Row, col = Scr.Col;
            Print(" ");
            Locate(r, col);
            continue;
        }
        if (c == 27) {
            Locate(startRow, startCol);
            Print(Spaces(int(line.size())));
            Locate(startRow, startCol);
            line.clear();
            continue;
        }
        if (static_cast<unsigned char>(c) < 32 || line.size() >= kMaxLine) continue;
        line += c;
        Print(std::string(1, c));
    }
    // The line ends: the cursor goes to the start of the next row, without
    // scrolling the picture at the bottom.
    if (Scr.Row < TextRows) Locate(Scr.Row + 1, 1);
    else Scr.Col = 1;
    S.ScratchKey = line;
    return line;
}

std::string FirstField(std::string_view line) {
    std::string f = LTrim(line);
    if (!f.empty() && f[0] == '"') {
        size_t end = f.find('"', 1);
        return f.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    size_t comma = f.find(',');
    if (comma != std::string::npos) f.resize(comma);
    return RTrim(f);
}

std::string LineEntry(std::string_view prompt) {
    Print(prompt);
    return ReadTypedLine();
}

std::string Ask(std::string_view prompt) {
    Print(prompt);
    Print("? ");
    return FirstField(ReadTypedLine());
}

double AskNumber(std::string_view prompt) {
    for (;;) {
        std::string f = Ask(prompt);
        std::string t = Trim(f);
        // A number, and nothing but a number, that single precision holds.
        if (NumberIn(t, NumberForm::Plain, -SingleMax, SingleMax)) return Val(t);
        if (t.empty()) return 0;
        PrintLn("Redo from start");
    }
}

bool TypedGood(std::string_view typed, bool good) {
    if (good) return true;
    int row = Scr.Row, col = Scr.Col;
    Locate(1, 59);
    Print(Pad(Left(typed, 17) + "-Bad#", 22));
    Locate(row, col);
    return false;
}
