// The station's file and port operations: the platform's operations with
// every failure handed to the error handler, which retries the operation or
// goes on after it.  A device that fails on every attempt is retried
// RetryLimit times and then passed over, as an input past the end is.
#include "core/core.h"
#include "core/text.h"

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

void OpenCom(int channel, std::string_view settings, int bufsize) {
    Guarded([&] { return SerialOpen(channel, settings, bufsize); });
}

int Loc(int channel) {
    if (!SerialIsOpen(channel)) return 0;
    int n = 0;
    Guarded([&] {
        int err;
        n = SerialWaiting(channel, err);
        return err;
    });
    return n;
}

std::string ComInput(int channel, int n) {
    std::string out;
    if (!SerialIsOpen(channel)) return out;
    Guarded([&] { return SerialRead(channel, n, out); });
    return out;
}

void ComPrint(int channel, std::string_view text) {
    if (!SerialIsOpen(channel)) return;
    Guarded([&] { return SerialWrite(channel, text); });
}

bool OpenFile(int channel, std::string_view name, FileMode mode) {
    return Guarded([&] { return FileOpen(channel, name, mode); }) == 0;
}

std::string LineInputFile(int channel) {
    std::string line;
    Guarded([&] { return FileLineInput(channel, line); });
    return line;
}

std::string InputItemFile(int channel) {
    std::string item;
    Guarded([&] { return FileInputItem(channel, item); });
    return item;
}

double InputNumberFile(int channel, bool* bad) {
    double v = 0;
    bool b = false;
    if (Guarded([&] { return FileInputNumber(channel, v, b); }) != 0) b = true;
    if (bad) *bad = b;
    return v;
}

bool EofFile(int channel) { return FileEof(channel); }

void PrintFile(int channel, std::string_view text) {
    Guarded([&] { return FileWrite(channel, text); });
}

void PrintFileLn(int channel, std::string_view text) {
    std::string line(text);
    line += "\r\n";
    PrintFile(channel, line);
}

bool CloseFile(int channel) {
    int err = FileClose(channel);
    if (err == 0) return true;
    ErrorHandler(err);
    return false;
}

void CloseAllFiles() { FileCloseAll(); }

void KillFile(std::string_view name) {
    Guarded([&] { return FileKill(name); });
}

std::vector<std::string> FilesMatching(std::string_view pattern) {
    std::vector<std::string> names;
    Guarded([&] { return FileList(pattern, names); });
    return names;
}

std::string Zoned(std::string_view text) {
    std::string r(text);
    r.resize((r.size() / 14 + 1) * 14, ' ');
    return r;
}
