// The error handler and the crash report.
//
// Every failure of a platform operation arrives here as an error number.  A
// few are expected: a device glitch or a receive-buffer overflow is marked
// on row 1 and the operation retried; a missing or badly named file is
// marked with its name and the program goes on, and so is a file that could
// not be written because the disk is full (what was being written is
// dropped, the previous copy stays); an input past the end of a file goes
// on silently.  Anything else ends the program with a dump of the
// main working variables.  Parts learn what happened from LastError.
#include "core/errors.h"
#include "core/lineentry.h"
#include "core/prompt.h"
#include "core/station.h"
#include "platform/platform.h"

bool ErrorHandler(int err) {
    S.LastError = err;
    Locate(1, 59);
    switch (err) {
        case ErrDeviceIO:
            Print("  I/O-glitch-");
            return true;
        case ErrCommOverflow:
            // With a GPS on the navigation port an overflow is expected: the
            // port is read only every refresh period.
            if (!S.GpsEnabled) Print(" Comm-buffer-overflow");
            return true;
        case ErrFileNotFound:
            // A FIFO, a device or a directory under the name is there, but
            // is no file: said as such.
            PrintLn(S.CurrentFileName + (FsNotRegular(S.CurrentFileName).empty() ? "-NotFound" : "-NotAFile"));
            FsClose(3);
            FsClose(5);
            return false;
        case ErrBadFileNumber:
            PrintLn(S.CurrentFileName + "-Bad#");
            FsClose(3);
            FsClose(5);
            return false;
        case ErrBadFileName:
            PrintLn(S.CurrentFileName + "-BadName");
            FsClose(3);
            FsClose(5);
            return false;
        case ErrDiskFull:
            // A full disk is no reason to end the station and lose what it
            // holds: the file half written is dropped and the station goes
            // on; space may be freed before the next save.
            PrintLn(S.CurrentFileName + "-NotSaved");
            FsClose(4);
            return false;
        case ErrInputPastEnd:
            return false;
        case ErrSyntax:
            PrintLn("SYNTAX-error");
            Crash(err);
        default:
            Crash(err);
    }
}

void Crash(int err) {
    FsCloseAll();
    NewLine();
    PrintLn("KVOR error number = " + std::to_string(err) + ".  Here are Variables:");
    Print("LM,PM:");
    PrintNum(S.CurLatest);
    PrintComma();
    PrintNum(S.CurPosit);
    NewLine();
    // The working numbers: the station's table counts stand for the
    // temporaries, and the end points of the last line drawn for the
    // drawing coordinates.
    Print("a,I,J,K:");
    PrintNum(S.LatestCount);
    for (int v : {S.PositCount, S.AllCount, S.TrackCount}) {
        PrintComma();
        PrintNum(v);
    }
    NewLine();
    Print("X,Y,X1,Y1");
    PrintNum(Scr.LineX1);
    for (double v : {Scr.LineY1, Scr.LineX2, Scr.LineY2}) {
        PrintComma();
        PrintNum(v);
    }
    NewLine();
    PrintLn("A$" + S.ScratchKey);
    // Without a keyboard there is nobody to press RETURN.
    if (KeysPossible()) Ask("Program crashed.  Sorry.  Hit RETURN to return to DOS");
    else Print("Program crashed.  Sorry.  Hit RETURN to return to DOS? ");
    EndProgram(1);
}
