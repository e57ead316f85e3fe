// Child processes (see process.h).
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

// Starts children with posix_spawn and polls for their end with waitpid; only the pid links the
// two steps.
extern char** environ;

pid_t SpawnLogged(const std::vector<std::string>& args, const std::string& output) {
    // argv needs non-const pointers; they point into this copy, which must stay unchanged until
    // the spawn returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in order, so descriptor 1 is already the file when 2 duplicates it.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int ReapWithin(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status;
        // WNOHANG gives 0 while the child runs; death by signal 9 returns 137.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Tested after the poll, so zero seconds still checks once.
        if (std::chrono::steady_clock::now() >= end) return -1;
        ::usleep(10000);
    }
}
