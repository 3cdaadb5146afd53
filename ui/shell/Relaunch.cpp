/*
 * Carries a restart over two processes. The running program calls StartRelaunchHelper() with its
 * own pid; the helper it starts goes through RunRelaunchHelper(), which waits in
 * WaitForProcessEnd() and then starts the program with what RelaunchOptions() lets through. Both
 * starts go through a DetachedStarter, and an empty one falls back to QProcess.
 */
#include "shell/Relaunch.h"

#include <QProcess>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Qt's command-line options that take the next argument as their value.
bool TakesValue(const QString& option) {
    static const char* const kOptions[] = {"-platform", "-platformpluginpath", "-platformtheme", "-display",
                                           "-style",    "-stylesheet",         "-qmljsdebugger", "-plugin",
                                           "-session",  "-geometry",           "-title",         "-name"};
    for (const char* known : kOptions) {
        // Matches one or two dashes, "-platform" and "--platform". The joined form "-platform=xcb"
        // does not match and needs no second argument.
        if (option == QLatin1String(known) || option == QLatin1String("-") + QLatin1String(known)) {
            return true;
        }
    }
    return false;
}

bool ProcessExists(pid_t pid) {
    // Signal 0 sends nothing and only tests the pid. EPERM means the process exists but may not be
    // signalled by this user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

DetachedStarter DefaultStarter() {
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

}  // namespace

// For example "--relaunch-after 123 -platform xcb a.fwd" gives "-platform xcb": the pid is skipped
// with its option, and "xcb" is kept only because TakesValue() knows the option before it. An
// option at the very end is kept without a value.
QStringList RelaunchOptions(const QStringList& arguments) {
    QStringList options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--relaunch-after")) {
            ++i;  // and its pid
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--exit-after-show") ||
            argument == QLatin1String("-") || argument == QLatin1String("--")) {
            continue;
        }
        options << argument;
        if (TakesValue(argument) && i + 1 < arguments.size()) {
            options << arguments[++i];
        }
    }
    return options;
}

bool StartRelaunchHelper(const QString& program, pid_t pid, const QStringList& options, const DetachedStarter& start) {
    QStringList arguments{QStringLiteral("--relaunch-after"), QString::number(static_cast<long>(pid))};
    arguments << options;
    return (start ? start : DefaultStarter())(program, arguments);
}

bool WaitForProcessEnd(pid_t pid, int timeoutMs) {
    // kill() takes zero and negative numbers as process groups, so they must not get that far.
    if (pid <= 0) {
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
#ifdef SYS_pidfd_open
    // The descriptor becomes readable when the process ends, so poll() can sleep without repeated
    // checks.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        bool ended = false;
        while (!ended) {
            // Worked out anew each round, so a poll() broken off by a signal (EINTR) does not
            // lengthen the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left < 0) {
                break;
            }
            pollfd entry{static_cast<int>(fd), POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(left));
            if (ready > 0) {
                ended = true;
            } else if (ready < 0 && errno != EINTR) {
                break;
            } else if (ready == 0) {
                break;
            }
        }
        ::close(static_cast<int>(fd));
        // After a timeout or a poll error the pid is tested one last time.
        return ended || !ProcessExists(pid);
    }
    // ESRCH means no such process. Other errors, such as a kernel without the call, go on to the
    // /proc loop.
    if (errno == ESRCH) {
        return true;
    }
#endif
    const std::string proc = "/proc/" + std::to_string(pid);
    while (::access(proc.c_str(), F_OK) == 0 && ProcessExists(pid)) {
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

int RunRelaunchHelper(const QString& program, pid_t pid, const QStringList& options, const DetachedStarter& start,
                      int timeoutMs) {
    // On a timeout nothing is started, so no second run comes up beside one that still lives.
    if (!WaitForProcessEnd(pid, timeoutMs)) {
        return 1;
    }
    return (start ? start : DefaultStarter())(program, RelaunchOptions(options)) ? 0 : 1;
}
