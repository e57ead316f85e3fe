// The digipeater path, the WIDE alias, the net queries and the ping.
// With today's forms on, the path help advises the paths today's
// digipeaters answer.
//
// The path lives in the TNC (its UNPROTO setting); the station reads it back
// after every change and keeps a copy in UnprotoPath, which the
// initialisation sends again and the ping and the controls line show.
#include "core/controls.h"
#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/text.h"
#include "link/path.h"
#include "link/tnc.h"
#include "platform/platform.h"

namespace {

// The TNC's prompt before a line, as many times as it is there.
std::string WithoutPrompt(std::string line) {
    while (Left(line, 4) == "cmd:" || Left(line, 4) == "pms:") line.erase(0, 4);
    return line;
}

// Asks the TNC once.  The answer is the first line the TNC prints after
// the command (its prompt or the echo of the command passed over).  The
// TNC goes on monitoring in command mode, so a heard packet may come first;
// a heard packet in the answer's place, or the rest of one, makes the
// question void: what a heard packet says must never become the station's
// path.  Heard lines go into heard for the receive loop.  False when the
// question was void.
bool AskPath(std::string& heard, std::string& answer, bool& answered) {
    TncCommand("UN ");
    for (int lines = 0; lines < 8; lines++) {
        ReadTncLine1();
        std::string line = WithoutPrompt(S.RxLine);
        if (S.RxInPacket) {
            heard += S.RxLine + '\r';
            return false;
        }
        if (S.RxTimedOut && line.empty()) return true;   // no answer
        if (line.empty() || UCase(Trim(line)) == "UN") continue;
        answer = line;
        answered = true;
        return true;
    }
    return true;
}

}  // namespace

void ReadPathFromTnc() {
    // What the TNC printed before the question: heard packets are kept for
    // the receive loop, its prompt and older words go.  A line not yet
    // complete stays, so that a packet still arriving is read whole and
    // known as a packet.
    std::string heard;
    while (TakeTncLine()) {
        if (S.RxInPacket) heard += S.RxLine + '\r';
    }
    if (WithoutPrompt(S.RxBuffer).empty()) S.RxBuffer.clear();
    std::string answer;
    bool answered = false;
    // A question made void by a heard packet is asked again, twice at most.
    for (int tries = 0; tries < 3 && !AskPath(heard, answer, answered); tries++) {
    }
    PutBackTncText(heard);
    S.PathAnswer = answer;
    S.PathVia = Instr(UCase(answer), "VIA", 9);
    // No answer at all leaves the path the station holds.
    if (!answered) return;
    if (S.PathVia > 0) S.UnprotoPath = StripControls(Mid(answer, S.PathVia + 4));
    else S.UnprotoPath = "";   // an UNPROTO setting without a path
}

void ShowViaHelp() {
    Cls();
    S.CurrentScreen = Screens::Via;
    PrintLn(" VIA DIGIPEATER CONSIDERATIONS:");
    PrintLn();
    if (S.StandardEdition && S.TodaysForms) {
        // Today's digipeaters answer the n-N aliases: WIDEn-N, each one
        // taking a hop off N and marking it used.
        PrintLn(" Today's digipeaters answer WIDE1-1 (a fill-in, one hop) and WIDEn-N (n hops");
        PrintLn(" of wide-area digipeaters); RELAY, WIDE and TRACE are no longer answered.");
        PrintLn(" Your TNC digipeats: " + std::string(S.DigiAlias == "OFF" ? "no (DIGI=OFF in the configuration)"
                                                                             : "for " + S.DigiAlias + " (DIGI=)"));
        PrintLn(" Suggested paths:");
        PrintLn();
        PrintLn("   Home station ...... WIDE1-1,WIDE2-1   (WIDE2-1 where a digipeater hears you)");
        PrintLn("   Mobiles ........... WIDE1-1,WIDE2-1");
        PrintLn("   Far from a digi ... WIDE1-1,WIDE2-2   (no more than two wide hops)");
        PrintLn("   Local Area ........ the best local digipeater's call");
    } else if (S.StandardEdition) {
        PrintLn(" KVOR initialises every TNC with the alias RELAY and the path KVOR VIA RELAY,");
        PrintLn(" so that on power-up all stations report through their neighbours.  Mature");
        PrintLn(" nets give their dedicated wide-area digipeaters the generic alias WIDE;");
        PrintLn(" the map shows those digipeaters in green.  Suggested paths:");
        PrintLn();
        PrintLn("   Double Hop ........ RELAY,RELAY");
        PrintLn("   Local Area ........ the best local digipeater");
        PrintLn("   Wide area ......... the digipeaters with the alias WIDE, and their own");
        PrintLn("                       path VIA WIDE");
        PrintLn("   Mobiles ........... VIA WIDE");
        PrintLn("   Far mobiles ....... VIA WIDE,WIDE");
    } else {
        PrintLn(" The path should normally stay RELAY.  To bounce your signal off a boat,");
        PrintLn(" give its call followed by ,RELAY (for example BOAT12,RELAY).");
    }
    Locate(21, 1);
}

void ChangePath() {
    ShowViaHelp();
    if (S.XmtOn) {
        ComPrint(1, "\x03");
        Delay(0.1f);
        ReadPathFromTnc();
        // The TNC's own wording of the command is used again: its answer up
        // to and including the blank after "VIA".
        std::string command = S.PathVia > 0 ? Left(S.PathAnswer, S.PathVia + 3) : "UN KVOR via ";
        PrintLn("Your current path is via " + S.UnprotoPath);
        PrintLn();
        Print("Enter new path DIGI1,DIGI2,ETC (or CR for no change)? ");
        Box(0, 0, 630, 18 * S.RowHeight, 11);
        std::string path = ReadTypedLine();
        if (!path.empty()) {
            TncCommand(StripControls(command) + path);
            Delay(0.1f);
            ReadPathFromTnc();
        }
        Delay(0.1f);
        TncCommand("conv");
        Box(0, 0, 630, 18 * S.RowHeight, 14);
    }
    ControlsLine();
}

void SetWideAlias() {
    Cls();
    S.CurrentScreen = Screens::Other;
    PrintLn();
    PrintLn(" The alias of your TNC is now WIDE, for this run of KVOR.  It stays WIDE after");
    PrintLn(" KVOR ends, as long as ctrl-I (TAB) is not pressed.");
    PrintLn();
    PrintLn(" This lets a well-situated station serve as a wide-area digipeater for a while.");
    PrintLn();
    PrintLn(" CAUTIONS:  Too many WIDE stations harm the net.  The net's coordinators must");
    PrintLn(" agree before a station becomes WIDE.  Nobody can easily tell that a station");
    PrintLn(" is WIDE.");
    PrintLn();
    PrintLn(" A designated WIDE digipeater should press shift-F1 each time KVOR starts and");
    PrintLn(" again before quitting.");
    PrintLn();
    PrintLn(" To go back from WIDE, talk to the TNC (ctrl-T) and set MYA RELAY, or press");
    PrintLn(" ctrl-I (TAB) to initialise the TNC again.");
    Box(0, 0, 639, 21 * S.RowHeight, 12);
    ComPrint(1, "\x03\r\n");
    Delay(0.05f);
    TncCommand("MYA WIDE");
    Delay(0.05f);
    TncCommand("conv");
    Delay(0.05f);
    Locate(1, 60);
    Print(Spaces(21));
    S.PositList[0].SetField(44, "#WIDE area KVOR digi (manually set) ");
}

void SendPing() {
    if (S.XmtOn) TncConverse("Ping! (test pkt via " + S.UnprotoPath + ")");
}

void SendQueries() {
    if (S.QueryCount > 0 && S.XmtOn) {
        TncConverse("?KVOR?");
        S.QueryCount--;
    }
}

void SendWeatherQuery() {
    TncConverse("?WX?");
    ComPrint(1, "\n");
}
