#pragma once
// Runs a program of the test fixtures (ffmpeg, python3) from an argument vector through posix_spawnp,
// never through a shell, and waits for it.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace fwtest {

// args[0] is the program (looked up on PATH); true when it exits with 0.
inline bool RunTool(std::vector<std::string> args) {
    if (args.empty()) {
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fwtest
