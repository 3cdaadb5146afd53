#pragma once
// A helper program run as a child process: started with posix_spawn from an absolute path and an
// argument vector (never a shell), standard input and output on /dev/null, standard error through
// a pipe that the owner polls.
//
// One thread waits (waitForExit); any other thread may call terminate() meanwhile. A child that
// has been reaped is never signalled, so a reused process id is safe.

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();  // terminates and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (an absolute path) with `args` after argv[0], in `workingFolder` (empty: the
    // current one). False, with `error` saying why, when it cannot be started or one runs already.
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& workingFolder,
               std::string* error = nullptr);
    // Until the child exits: waits up to `pollMs` for its error output and hands what came to
    // `onError`. Returns the exit code, or -(signal number) when a signal ended it; -1 when no
    // child was started.
    int waitForExit(const std::function<void(std::string_view)>& onError, int pollMs = 500);
    // Sends SIGTERM to the child while it has not been reaped.
    void terminate();
    // Sends SIGKILL to the child while it has not been reaped (one that ignored terminate()).
    void kill();
    // Whether a started child has not been reaped yet.
    bool running();

private:
    void closePipe();

    std::mutex mutex_;
    pid_t pid_ = -1;  // -1: none, or reaped
    int errorFd_ = -1;
};

// The absolute path of the program `name`: the file beside the running executable when it is
// executable there, else the first executable found on PATH (absolute entries only); "" when none.
std::string FindHelperProgram(const std::string& name);
