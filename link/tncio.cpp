// The TNC port: writing to the TNC, the initialisation that puts it into the
// monitor format the station reads, and the short command-mode visit made
// before each beacon.
//
// The station's own commands go out as they are; every converse-mode line (a
// packet) goes out with its control characters removed, so that nothing that
// came from the air can reach the TNC as a command (ctrl-C, the TNC's
// attention character, least of all).  The TNC stays in converse mode; the
// station leaves it only for the visit before a beacon, for talk mode and for
// the path and alias changes, and always ends those with "conv", "CONV" or
// "K".
#include "core/io.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "link/gate.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "tables/update.h"

namespace {

// The right end of row 1, where the TNC's state and the ToGo box are shown.
void StatusBoxFrame(int colour) { Box(404, 0, 639, S.RowHeight, colour); }

// One read of the visit before a beacon; true when the TNC's prompt was in
// what it returned.  The TNC goes on printing what it hears while it sits
// at its prompt, so a read may return a monitor line instead of, or after,
// the prompt ("cmd:N3ABC>KVOR:...").  Such a line is kept for the receive
// loop, so that no station heard during the visit is lost; the TNC's own
// answers, which carry no ">", are read and dropped as before.  A read
// that gives up in the middle of a line leaves what it has in the buffer,
// so the rest of the line joins it.
bool ReadVisitAnswer(std::string& heard) {
    ReadTncLine1();
    std::string line = S.RxLine;
    bool prompt = false;
    while (Left(line, 4) == "cmd:") {
        line.erase(0, 4);
        prompt = true;
    }
    // The prompt has no carriage return after it, so a read that waited
    // for it returns it as the tail of the line.
    if (Right(line, 4) == "cmd:") {
        line.resize(line.size() - 4);
        prompt = true;
    }
    if (S.RxTimedOut) PutBackTncText(line);
    else if (line.find('>') != std::string::npos) heard += line + '\r';
    return prompt;
}

}  // namespace

void TncCommand(std::string_view text) {
    std::string line(text);
    line += '\r';
    ComPrint(1, line);
}

void TncThirdParty(std::string_view text) {
    // A TNC that came back since the pass began is set up before it is
    // given a packet, or that packet would go out under its defaults.
    InitialiseReturnedTnc();
    std::string line = StripControls(text);
    line += '\r';
    ComPrint(1, line);
}

void TncConverse(std::string_view text) {
    TncThirdParty(text);
    GateOwnTransmission(StripControls(text));
}

void ShowSendingToTnc() {
    Locate(1, 60);
    Print(" Sending to TNC      ");
    Locate(1, 60);
    StatusBoxFrame(14);
}

void InitialiseTnc(const std::string& path) {
    if (!S.XmtOn) return;
    Locate(1, 60);
    Print(" * Initializing TNC *");
    StatusBoxFrame(14);
    ComPrint(1, "\x03\r\n");
    // Where a TNC-2 and an AEA TNC name the same setting differently, both
    // forms are sent; a TNC answers the one it does not know with an error
    // line that the receive loop later files as an ordinary line.
    // A station whose operator made its TNC no digipeater (DIGI=OFF)
    // turns digipeating off; the alias then answers nothing.  A gateway
    // has the TNC show the digipeaters of every packet heard (MRPT on):
    // the feed takes the path as heard.
    const bool digi = S.DigiAlias != "OFF";
    const std::string commands[] = {
        "Echo off", S.Gate.on ? "MRPT on" : "MRPT off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off",
        "SCR 0", "ACRD 0", "HEA off", "UN KVOR via " + path, digi ? "DIGi on" : "DIGi off", "LFadd off",
        "ALFP off", "AUTOLF off", "ALFD off", "B E 0",
    };
    for (const std::string& c : commands) {
        Delay(0.05f);
        TncCommand(c);
    }
    // The TNC learns the station's call before anything is sent, so that
    // even the first queries go out under it; the visit before each beacon
    // sets it again.
    if (!S.OwnCall.empty()) {
        Delay(0.05f);
        TncCommand("MYCALL " + S.OwnCall);
    }
    Delay(0.05f);
    if (S.HfMode) {
        for (const char* c : {"MAX 1", "AX25 off", "TXD 50", "MYA echo"}) {
            TncCommand(c);
            Delay(0.05f);
        }
    } else if (digi) {
        TncCommand("MYA " + S.DigiAlias);
        Delay(0.05f);
    }
    TncCommand("conv");
    Delay(0.05f);
    Locate(1, 60);
    Print(Spaces(21));
    StatusBoxFrame(14);
}

void HandBackTnc(std::string beaconEvery) {
    if (!OwnPositionKnown()) beaconEvery = "0";
    for (const std::string& cmd : {"B E " + beaconEvery, std::string("Echo on"), std::string("Flow on"),
                                   std::string("BK on"), std::string("AUTO ON")}) {
        TncCommand(cmd);
        Delay(0.05f);
    }
    if (Instr(S.UnprotoPath, "GATE") > 0) TncCommand("UN KVOR VIA RELAY");
}

void InitialiseReturnedTnc() {
    if (!S.TncEnabled || !S.XmtOn || !(S.StandardEdition || S.YPEdition)) return;
    if (SerialTakeReturned(1)) InitialiseTnc(S.UnprotoPath);
}

void PrepareTncForBeacon() {
    if (!S.XmtOn) return;
    ComPrint(1, "\x03");
    Delay(0.04f);
    ShowSendingToTnc();
    std::string heard;   // packets the TNC printed while at its prompt
    bool prompt = ReadVisitAnswer(heard);
    if (S.RxLine.empty()) {
        ComPrint(1, "\r");
        Delay(0.05f);
        prompt = ReadVisitAnswer(heard);
    }
    if (!prompt && S.ShowAll) Print(" *TNC not respondng*");
    TncCommand("MYCALL " + S.OwnCall);
    ReadVisitAnswer(heard);
    TncCommand("D");
    Delay(0.05f);
    if (!S.PendingTncCommand.empty()) {
        // The command carries the own position, which a navigation receiver
        // may have filled: it must stay one command.
        TncCommand(StripControls(S.PendingTncCommand));
        S.PendingTncCommand.clear();
        ReadVisitAnswer(heard);
    }
    TncCommand("conv");
    Delay(0.05f);
    // What was heard meanwhile goes before anything read since, and the
    // main loop hands it to the receive loop.
    PutBackTncText(heard);
}

void ShowNonStandardTncs() {
    Cls();
    S.CurrentScreen = Screens::Other;
    PrintLn();
    PrintLn(" NON-STANDARD TNCs");
    PrintLn();
    PrintLn(" The AEA PK-232 and some other TNCs are not exact clones of the TAPR TNC-2.");
    PrintLn(" With those, a few of the settings KVOR makes may have to be given by hand:");
    PrintLn();
    PrintLn("    TAPR command     AEA PK-232 etc    What it does");
    PrintLn("    ------------     --------------    --------------------------------");
    PrintLn("    SCR 0            ACRDISP 0         Turns off screen length limiter ");
    PrintLn("    LFADD off        ALFP off          Turns off outgoing Linefeeds");
    PrintLn("    AUTOLF off       ALFD off          Turns off incomming LineFeeds");
    PrintLn();
    PrintLn(" KVOR sends both the TAPR and the AEA form of these commands when it starts");
    PrintLn(" and on ctrl-I (TAB), so most TNCs need nothing more.  Where yours does, use");
    PrintLn(" the CTRL-T command to talk to the TNC and type the commands yourself.");
    PrintLn();
    PrintLn();
    int top = Scr.Row;
    PrintLn("   PK-232 WITHOUT BATTERY BACKUP: at power-up the TNC waits in its autobaud");
    PrintLn("   routine.  Use ctrl-T to talk to the TNC, type several * until it answers");
    PrintLn("   with CMD:, then return with ESC and press ctrl-I to initialise it.");
    PrintLn("   With the battery in, three ctrl-C may be needed to wake it up.");
    int bottom = Scr.Row - 1;
    Box(8, RowTop(top) - 3, 631, RowBottom(bottom) + 3, 12);
    Box(0, 0, 639, RowBottom(bottom + 1), 14);
}
