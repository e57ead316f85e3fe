// Talk mode: the operator types straight to the TNC (ctrl-T, or by itself
// when the TNC reports a connection) or to the navigation port.  While it
// runs no packet is decoded and nothing is sent.
//
// This is the one place where what a device prints moves the cursor as a
// terminal's would, and only by three characters: carriage return, line
// feed and backspace.  Every other character, the form feed, the cursor
// codes and the bell among them, is drawn as its glyph, as everywhere else:
// nothing from the air clears the screen or moves about on it.
//
// The TNC ends its lines with a carriage return alone (the station turns its
// automatic line feeds off), so in talk mode to the TNC a carriage return
// begins a new row, and a line feed straight after it is part of the same
// line end; the bytes themselves are not changed.
#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "link/talk.h"
#include "link/tnc.h"
#include "platform/platform.h"

namespace {

constexpr char Esc = 27;

// Seconds since t0, across midnight.
float Since(float t0) {
    float d = Timer() - t0;
    if (d < 0) d += 86400;
    return d;
}

void LineFeed() {
    int col = Scr.Col;
    if (Scr.Row >= TextRows) {
        NewLine();            // scrolls the picture up by one row
        Scr.Col = col;
    } else {
        Scr.Row++;
    }
}

// The character before the cursor taken back on the screen: the station's
// own answer to the operator's Backspace.
void EraseBack() {
    if (Scr.Col > 1) Scr.Col--;
    int col = Scr.Col;
    Print(" ");
    Scr.Col = col;
}

}  // namespace

void TermPrint(std::string_view text, ReturnNewLine* newLine) {
    for (char c : text) {
        const bool afterReturn = newLine && newLine->afterReturn;
        if (newLine) newLine->afterReturn = false;
        switch (c) {
            case '\b': if (Scr.Col > 1) Scr.Col--; break;
            case '\n':
                if (!afterReturn) LineFeed();
                break;
            case '\r':
                Scr.Col = 1;
                if (newLine) {
                    LineFeed();
                    newLine->afterReturn = true;
                }
                break;
            default: Print(std::string_view(&c, 1));
        }
    }
}

void TalkMode(const std::string& firstLine) {
    const bool connected = Left(firstLine, 8) == "*** CONN";
    ComPrint(1, "\x03\r\n");
    ReadTncLine1();
    Cls();
    S.CurrentScreen = Screens::Other;
    PrintLn(firstLine);
    PrintLn();
    S.MsgWindowsDrawn = false;
    Locate(25, 1);
    TncCommand("Echo ON");
    Delay(0.05f);
    TncCommand("FLOW on");
    Delay(0.05f);
    TncCommand("BK off");
    if (connected) {
        // Back to converse mode, so that the operator talks to the station
        // that connected.
        Delay(0.2f);
        TncCommand("K");
    }
    Print("**** POSITION monitoring is disabled.   To return to program, hit ESCAPE  ****");
    FlushTncInput();
    if (S.DisplayType == "EGA") Color(15, 1);
    const float limit = S.HfMode ? 540 : 180;
    float lastKey = Timer();
    Locate(1, 1);
    // With "BK off" the TNC echoes a deleted character as "\"; the screen
    // takes the character back itself and hides that echo.
    bool hideBackslash = false;
    ReturnNewLine newLine;
    for (;;) {
        int n = Loc(1);
        if (n > 0) {
            for (char c : ComInput(1, n)) {
                if (c == '\\' && hideBackslash) continue;
                TermPrint(std::string_view(&c, 1), &newLine);
            }
            continue;
        }
        std::string key = InKey();
        if (key.empty()) {
            // Left alone for the limit, the station goes back to work.
            if (Since(lastKey) > limit || !KeysPossible()) break;
            Wait();
            continue;
        }
        lastKey = Timer();
        if (key[0] == Esc && key.size() == 1) break;
        if (IsErase(key)) key = "\b";   // the Backspace key is character 8 to the TNC
        if (key.size() != 1) continue;   // cursor and function keys are no characters
        ComPrint(1, key);
        if (key[0] == '\b') {
            EraseBack();
            hideBackslash = true;
        } else {
            hideBackslash = false;
        }
    }
    if (S.DisplayType == "EGA") Color(S.ForegroundColour, S.BackgroundColour);
    ComPrint(1, "\x03\r\n");
    Delay(0.05f);
    TncCommand("Echo OFF");
    Delay(0.05f);
    TncCommand("FLOW off");
    Delay(0.05f);
    TncCommand("D");
    TncCommand("CONV");
    ShowResumeScreen();
}

void TalkToNavPort() {
    if (!S.GpsEnabled && !S.WxStation) return;
    Cls();
    S.CurrentScreen = Screens::Other;
    Locate(25, 41);
    Print("[ ***  Hit ESC to return to KVOR *** ]");
    int col = 0;
    bool lineStart = true;
    // While the operator types a line the port is not read; between lines
    // what the device sends is shown at the cursor.
    for (;;) {
        std::string key = InKey();
        if (key.size() == 1 && key[0] == Esc) break;
        if (IsErase(key)) key = "\b";
        if (key.size() == 1) {
            lineStart = false;
            col++;
            if (col == 1) {
                Locate(25, 1);
                Print(Spaces(80));
            }
            Locate(25, col);
            Print(key);
            ComPrint(2, key);
            if (key[0] != '\r') continue;
            ComPrint(2, "\n");
            lineStart = true;
            col = 0;
            Locate(24, 1);
        } else if (!KeysPossible()) {
            break;
        } else if (!lineStart) {
            Wait();
            continue;
        }
        int n = Loc(2);
        if (n > 0) TermPrint(ComInput(2, n));
        else Wait();
    }
    Cls();
    Print("Enter next KVOR command...");
}

void ChooseTalkPort() {
    ClearPromptLine();
    std::string a = UCase(Left(Ask("Talk to (G)PS/LORAN/WX port or TNC (T)"), 1));
    if (a == "G") TalkToNavPort();
    else TalkMode("Entering CMD: mode...");
}
