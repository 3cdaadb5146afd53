#pragma once
// This test program started again as a process of its own (with a gtest filter naming a disabled
// test that plays the second program's part), from an argument vector, never a shell.

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fwtest {

// Names and values added to this process's environment for the second program.
using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts this test program again with `args` and the extra environment `env`, its files as `actions`
// set them; its process number (0 when it could not start).
inline pid_t SpawnThisProgramAgain(std::vector<std::string> args, const Environment& env,
                                   const posix_spawn_file_actions_t& actions) {
    args.insert(args.begin(), std::filesystem::read_symlink("/proc/self/exe").string());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    for (const auto& [name, value] : env) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// Runs this test program again with `args` and the extra environment `env` (its output and error
// merged into `output`); its wait status (-1 when it could not run).
inline int RunSecondProgram(std::vector<std::string> args, const Environment& env, std::string& output) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    const pid_t pid = SpawnThisProgramAgain(std::move(args), env, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char chunk[4096];
    ssize_t n = 0;
    while (pid > 0 && (n = read(pipeFds[0], chunk, sizeof chunk)) > 0) {
        output.append(chunk, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return status;
}

// Starts this test program again as RunSecondProgram does, without waiting: its output and error go
// to the file `output`; its process number (0 when it could not start).
inline pid_t StartSecondProgram(std::vector<std::string> args, const Environment& env, const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const pid_t pid = SpawnThisProgramAgain(std::move(args), env, actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace fwtest
