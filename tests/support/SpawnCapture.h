#pragma once
// Runs a program from an argument vector (posix_spawnp, never a shell) and returns what it wrote to
// standard output: RunCapture gives nothing when it could not start or did not exit with 0,
// RunOutput gives the output whatever the exit (nothing only when it could not start).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fwtest {

inline std::optional<std::string> RunOutput(std::vector<std::string> args, int* exitStatus = nullptr) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    if (spawned == 0) {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
            out.append(chunk, static_cast<size_t>(n));
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        return std::nullopt;
    }
    int status = 0;
    const bool exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    if (exitStatus != nullptr) {
        *exitStatus = exited ? WEXITSTATUS(status) : -1;
    }
    return out;
}

inline std::optional<std::string> RunCapture(std::vector<std::string> args) {
    int status = -1;
    std::optional<std::string> out = RunOutput(std::move(args), &status);
    if (!out.has_value() || status != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace fwtest
