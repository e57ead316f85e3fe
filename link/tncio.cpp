// Writing to the TNC.  The station's own commands go out as they are; every
// converse-mode line (a packet) goes out with its control characters
// removed, so that nothing that came from the air can reach the TNC as a
// command (ctrl-C, the TNC's attention character, least of all).
#include "core/core.h"
#include "core/text.h"

void TncCommand(std::string_view text) {
    std::string line(text);
    line += '\r';
    ComPrint(1, line);
}

void TncConverse(std::string_view text) {
    std::string line = StripControls(text);
    line += '\r';
    ComPrint(1, line);
}

void ShowSendingToTnc() {
    Locate(1, 60);
    Print(" Sending to TNC      ");
    Locate(1, 60);
    Box(404, 0, 639, S.RowHeight, 14);
}

void ShowResumeScreen() {
    Cls();
    PrintLn("KVOR HAS RESUMED PROCESSING...");
    Locate(23, 1);
    Print("Enter next KVOR command...");
}
