// The ways out of the program: Q with its questions, and the quiet way out
// when the window is closed or a SIGTERM or SIGINT arrives.
//
// Quitting always writes BACKUP.BK first (and the lines a full disk kept
// from the logs, and an own position changed in this run into the
// configuration) and hands the TNC back after, so a TNC that takes nothing
// cannot keep the situation from the disk.  A backup or kept lines that
// could not be saved are said on the terminal and the program ends with
// status 1.
#include <cmath>
#include <string>

#include "core/io.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/text.h"
#include "files/backup.h"
#include "files/unsaved.h"
#include "link/gate.h"
#include "link/tnc.h"
#include "platform/platform.h"
#include "tables/update.h"
#include "top/top.h"

void QuitProgram() {
    Cls();
    PrintLn("The current situation will be saved in BACKUP.BK for restart. To save all data");
    PrintLn("permanently including a Track History  and Beacon log,  use the CTRL-S command");
    PrintLn("before Quitting so that unique file names are used for your .BK, .LOG and .HST");
    PrintLn("files.  Filenames include the date and time in the following formats:  ");
    PrintLn("          BKddhhmm.BK,   BLddhhmm.LOG   and   TKddhhmm.HST");
    PrintLn();
    PrintLn("Hit RETURN to go back to program.  Hit Q to quit..");
    std::string k;
    while ((k = InKey()).empty() && KeysPossible()) Wait();
    if (UCase(k) != "Q") {
        ShowResumeScreen();
        return;
    }
    // The TNC goes back to the operator, with the beacon period asked first;
    // the backup is written before anything goes to the TNC, so a TNC that
    // takes nothing cannot keep it from the disk.
    const bool handBack = S.StandardEdition && S.XmtOn;
    std::string every;
    if (handBack) {
        Locate(7, 1);
        every = "0";
        if (OwnPositionKnown()) {
            PrintLn("  Your latest posit is in your TNC BText set for every 16 minutes. If you want");
            Print("  to over-ride this, select a new value for Beacon Every (if not 100)");
            Box(0, 74 * S.RowScale, 639, 130 * S.RowScale, 11);
            every = Trim(LineEntry());
            // Beacon Every counts tens of seconds, 0 to 250.
            double v;
            if (every.empty() || !TypedGood(every, NumberIn(every, NumberForm::Plain, 0, 250, &v) && v == std::floor(v)))
                every = "100";
        } else {
            PrintLn("  Your position was never set, so your TNC is left with its beacon off (B E 0).");
            Box(0, 74 * S.RowScale, 639, 130 * S.RowScale, 11);
        }
        Locate(15, 1);
        PrintLn("   KVOR has modified a few of your TNC parameters as follows:");
        PrintLn();
        PrintLn("   Echo off   MStamp off  HEAderln off   LFadd  off   FLow off");
        PrintLn("   MRPt off   MCOM off    BKonDel  off   AUTOlf off   SCRn 0");
        PrintLn();
        Box(0, 180 * S.RowScale, 639, RowBottom(19), 12);
    }
    std::string name = "BACKUP.BK";
    bool saved = SaveSituationNamed(name);
    if (!saved && S.LastError == ErrBadFileName) {
        // A name that is no backup's: the situation goes to BACKUP.BK, so
        // that a slip of the keys at the last question loses nothing.
        const std::string refused = name;
        bool kept = false;
        saved = SaveRestartBackup(name, kept);
        if (saved) TerminalLine(refused + " is no backup file name; the situation is in " + name);
        SaveKeptLines(true, true);
    }
    KeepOwnPositionInConfig();
    // What a full disk kept from the logs and no file could take now is
    // lost with the station: said on the quit screen and the terminal.
    const std::string lost = KeptLinesText();
    if (!lost.empty()) {
        Locate(21, 1);
        Print(Left(lost + " could not be saved", 79));
        Box(0, RowTop(21) - 1, 639, RowBottom(21) + 1, 12);
    }
    if (handBack) {
        ComPrint(1, "\x03");
        HandBackTnc(every);
    }
    if (!saved) TerminalLine(BackupFailure(name));
    if (!lost.empty()) TerminalLine(KeptLinesFailure());
    if (S.Gate.on) TerminalLine(GateSummary(S.Gate));
    EndProgram(saved && lost.empty() ? 0 : 1);
}

bool QuitQuietly() {
    // Whatever was being written when the request came is dropped, never
    // left half-written under its name.
    FsCloseAll();
    std::string name;
    bool kept = false;
    const bool saved = SaveRestartBackup(name, kept);
    if (kept) TerminalLine("BACKUP.BK " + KeptBackupReason() + " in this run and is kept; the situation is in " + name);
    // The lines a full disk kept from the logs, in files of their own.
    const bool lost = SaveKeptLines(true, true) > 0;
    KeepOwnPositionInConfig();
    if (S.StandardEdition && S.XmtOn) {
        ComPrint(1, "\x03");
        HandBackTnc("100");
    }
    if (!saved) TerminalLine(BackupFailure(name));
    if (lost) TerminalLine(KeptLinesFailure());
    if (S.Gate.on) TerminalLine(GateSummary(S.Gate));
    return saved && !lost;
}
