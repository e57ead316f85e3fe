// The station's file and port operations: the platform's operations with
// every failure handed to the error handler, which retries the operation or
// goes on after it.  A device that fails on every attempt is retried
// RetryLimit times and then passed over, as an input past the end is.
#include "core/errors.h"
#include "core/io.h"
#include "core/text.h"
#include "platform/platform.h"

namespace {

// Runs op until it succeeds or the handler says to go on.  Returns the last
// error number (0 on success).
template <class Op>
int Guarded(Op op) {
    for (int tries = 0;; tries++) {
        int err = op();
        if (err == 0) return 0;
        if (!ErrorHandler(err) || tries >= RetryLimit) return err;
    }
}

}  // namespace

void OpenCom(int channel, std::string_view settings, int bufsize, FullBuffer full) {
    Guarded([&] { return SerialOpen(channel, settings, bufsize, full); });
}

int Loc(int channel) {
    if (!SerialIsOpen(channel)) return 0;
    int n = 0;
    Guarded([&] {
        int err;
        n = SerialWaiting(channel, err);
        return err;
    });
    // A device that went away for good is said once; the port reads as
    // empty from then on.
    if (SerialTakeGone(channel)) {
        Locate(1, 59);
        Print(" Comm-port-gone");
    }
    return n;
}

std::string ComInput(int channel, int n) {
    std::string out;
    if (!SerialIsOpen(channel)) return out;
    Guarded([&] { return SerialRead(channel, n, out); });
    return out;
}

std::string ComInputRun(int channel, int n, bool& afterPause) {
    std::string out;
    afterPause = false;
    if (!SerialIsOpen(channel)) return out;
    Guarded([&] { return SerialReadRun(channel, n, out, afterPause); });
    return out;
}

void ComPrint(int channel, std::string_view text) {
    if (!SerialIsOpen(channel)) return;
    Guarded([&] { return SerialWrite(channel, text); });
}

bool OpenFile(int channel, std::string_view name, FileMode mode) {
    return Guarded([&] { return FsOpen(channel, name, mode); }) == 0;
}

std::string LineInputFile(int channel) {
    std::string line;
    Guarded([&] { return FsLineInput(channel, line); });
    return line;
}

std::string InputItemFile(int channel) {
    std::string item;
    Guarded([&] { return FsInputItem(channel, item); });
    return item;
}

double InputNumberFile(int channel, bool* bad) {
    std::string text;
    double v = 0;
    bool b = Guarded([&] { return FsInputNumber(channel, text); }) != 0 ||
             !IsNumber(text, NumberForm::ExponentED, &v);
    if (b) v = 0;
    if (bad) *bad = b;
    return v;
}

bool EofFile(int channel) { return FsEof(channel); }

void PrintFile(int channel, std::string_view text) {
    Guarded([&] { return FsWrite(channel, text); });
}

void PrintFileLn(int channel, std::string_view text) {
    std::string line(text);
    line += "\r\n";
    PrintFile(channel, line);
}

bool CloseFile(int channel) {
    int err = FsClose(channel);
    if (err == 0) return true;
    ErrorHandler(err);
    return false;
}

void CloseAllFiles() { FsCloseAll(); }

void KillFile(std::string_view name) {
    Guarded([&] { return FsKill(name); });
}

std::vector<std::string> FilesMatching(std::string_view pattern) {
    std::vector<std::string> names;
    Guarded([&] { return FsList(pattern, names); });
    return names;
}

std::string Zoned(std::string_view text) {
    std::string r(text);
    r.resize((r.size() / 14 + 1) * 14, ' ');
    return r;
}
