// The error handler and the crash report.
//
// Every failure of a platform operation arrives here as an error number.  A
// few are expected: a device glitch or a receive-buffer overflow is marked
// on row 1 and the operation retried; a missing or badly named file is
// marked with its name and the program goes on; an input past the end of a
// file goes on silently.  Anything else ends the program with a dump of the
// main working variables.  Parts learn what happened from LastError.
#include "core/core.h"
#include "core/text.h"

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
            PrintLn(S.CurrentFileName + "-NotFound");
            FileClose(3);
            FileClose(5);
            return false;
        case ErrBadFileNumber:
            PrintLn(S.CurrentFileName + "-Bad#");
            FileClose(3);
            FileClose(5);
            return false;
        case ErrBadFileName:
            PrintLn(S.CurrentFileName + "-BadName");
            FileClose(3);
            FileClose(5);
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
    FileCloseAll();
    NewLine();
    PrintLn("KVOR error number = " + std::to_string(err) + ".  Here are Variables:");
    Print("LM,PM:");
    PrintNum(S.CurLatest);
    PrintComma();
    PrintNum(S.CurPosit);
    NewLine();
    Print("a,I,J,K:");
    PrintNum(S.WorkA);
    for (float v : {S.WorkI, S.WorkJ, S.WorkK}) {
        PrintComma();
        PrintNum(v);
    }
    NewLine();
    Print("X,Y,X1,Y1");
    PrintNum(S.DrawX);
    for (float v : {S.DrawY, S.DrawX1, S.DrawY1}) {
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
