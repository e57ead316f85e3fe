// Child processes, for the programs and tests that run the station's
// programs from outside (the latency measurement, the burst test): started
// with no input and their output into a file, and waited for a while.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Starts args[0] (a path) with args; its input is /dev/null, its output and
// its errors go to the end of the file `output`.  The child's id, or -1.
pid_t SpawnLogged(const std::vector<std::string>& args, const std::string& output);

// Waits at most `seconds` for the child to end: its exit status, 128 and the
// signal's number when a signal ended it, or -1 when it still runs.
int ReapWithin(pid_t pid, double seconds);
