/*
 * Starts one child at a time, collects its error output and exit code, and lets other threads
 * signal it meanwhile. start fills pid_ and errorFd_; waitForExit works on copies of them, reaps
 * the child and clears both. The mutex guards the two fields, and a positive pid_ means that the
 * child has not been reaped, which is the condition for sending a signal. After waitForExit has
 * returned, the object can start another child.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// Decodes a waitpid status into the code returned by waitForExit.
int ExitCodeOf(int status) {
    // Exit code 3 gives 3, and a child ended by SIGKILL (9) gives -9, so the sign separates the
    // two cases.
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return -WTERMSIG(status);
    }
    return -1;
}

// The regular-file test is needed because X_OK also succeeds on folders that may be searched.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ChildProcess::~ChildProcess() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Repeated when a signal handler interrupts the wait, so that the child is reaped and no
        // zombie remains.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    closePipe();
}

void ChildProcess::closePipe() {
    if (errorFd_ >= 0) {
        ::close(errorFd_);
        errorFd_ = -1;
    }
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingFolder, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto fail = [&](const std::string& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (pid_ > 0) {
        return fail("a child process runs already");
    }
    if (program.empty() || program.front() != '/') {
        return fail("the program path is not absolute");
    }
    closePipe();
    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the started program. The dup2 below makes a copy
    // without that flag, so the child holds the write end as its standard error only.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    // posix_spawn wants writable char pointers, so the arguments are copied. All strings must be
    // in place before the first pointer is taken: a later growth of argvText could move them and
    // leave argv dangling.
    std::vector<std::string> argvText;
    argvText.reserve(args.size() + 1);
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number itself, which is why the message below uses rc and not errno.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's write end goes too, whether or not the start succeeded: while it stays open,
    // the read end never reports end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return fail(std::string("cannot start ") + program + ": " + std::strerror(rc));
    }
    pid_ = pid;
    errorFd_ = fds[0];
    return true;
}

// Alternates between one bounded wait for output and one non-blocking check for the exit. onError
// runs on the calling thread, without the lock, and gets raw chunks of up to 4096 bytes that may
// end in the middle of a line.
int ChildProcess::waitForExit(const std::function<void(std::string_view)>& onError, int pollMs) {
    int fd = -1;
    pid_t pid = -1;
    {
        // The lock covers only the copying, so terminate() and kill() can get in during the long
        // waits below.
        std::lock_guard<std::mutex> lock(mutex_);
        fd = errorFd_;
        pid = pid_;
    }
    if (pid <= 0) {
        return -1;
    }
    char buffer[4096];
    bool pipeOpen = fd >= 0;
    auto drain = [&](int timeoutMs) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMs) <= 0) {
            return;
        }
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            onError(std::string_view(buffer, static_cast<size_t>(n)));
        } else if (n == 0) {
            // End of file: no process holds the write end any more, but the child may still run.
            // The loop then just sleeps pollMs between checks, because polling the finished pipe
            // would return at once and spin.
            pipeOpen = false;
        }
    };
    while (true) {
        if (pipeOpen) {
            drain(pollMs);
        } else {
            ::poll(nullptr, 0, pollMs);
        }
        int status = 0;
        pid_t done = 0;
        {
            // Reaping and clearing pid_ must happen under one lock. Between them the system may
            // reuse the process id, and a signal sent then would hit a stranger.
            std::lock_guard<std::mutex> lock(mutex_);
            done = ::waitpid(pid, &status, WNOHANG);
            // 0 means still running and EINTR means try again. Any other failure ends the wait
            // too, with -1 as the result.
            if (done != pid && !(done < 0 && errno != EINTR)) {
                continue;
            }
            pid_ = -1;
            errorFd_ = -1;  // taken over below
        }
        // What the child wrote last is still in the pipe; the handler runs without the lock. Never
        // blocks: a grandchild may still hold the pipe open.
        if (pipeOpen) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        while (pipeOpen) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n <= 0) {
                break;
            }
            onError(std::string_view(buffer, static_cast<size_t>(n)));
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return done == pid ? ExitCodeOf(status) : -1;
    }
}

void ChildProcess::terminate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
    }
}

void ChildProcess::kill() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

// Stays true for a child that has already exited until waitForExit reaps it.
bool ChildProcess::running() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pid_ > 0;
}

// A name with a slash is refused, so the search stays directly inside the listed folders.
std::string FindHelperProgram(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) {
        return std::string();
    }
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n > 0) {
        std::string folder(self, static_cast<size_t>(n));
        folder = folder.substr(0, folder.find_last_of('/'));
        if (IsExecutableFile(folder + "/" + name)) {
            return folder + "/" + name;
        }
    }
    const char* path = std::getenv("PATH");
    std::string entries = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // With "/a:/b" (size 5) the entries are 0 to 2 and 3 to 5; start then becomes 6 and the loop
    // ends. Clamping end to the size handles the last entry, which has no colon after it.
    while (start <= entries.size()) {
        const size_t end = std::min(entries.find(':', start), entries.size());
        const std::string folder = entries.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/' && IsExecutableFile(folder + "/" + name)) {
            return folder + "/" + name;
        }
        start = end + 1;
    }
    return std::string();
}
