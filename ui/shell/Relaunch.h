#pragma once
// Starting the program again after a change of the interface language. The running program starts
// its own executable as a helper, "framewick --relaunch-after PID OPTION...", through an argument
// list (no shell); the helper waits until PID has ended and then starts the program with the options
// alone. Paths are never passed on and the helper never runs anything it was given: only its own
// executable.

#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// The options of `arguments` (a program's arguments without its name) that a relaunch keeps: every
// argument starting with "-" except the helper's own and the one-shot "--exit-after-show"; the value
// of Qt's options that take one (-platform, -display, ...) is kept with them. Paths are dropped.
QStringList RelaunchOptions(const QStringList& arguments);

// Starts the helper: `program` (this executable) with "--relaunch-after", `pid` and `options`.
// `start` starts a detached process (QProcess::startDetached by default); false when it failed.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartRelaunchHelper(const QString& program, pid_t pid, const QStringList& options,
                         const DetachedStarter& start = {});

// Waits until the process `pid` has ended, at most `timeoutMs`: through a pidfd when the kernel has
// them, else by looking at /proc. True when it ended (or never existed).
bool WaitForProcessEnd(pid_t pid, int timeoutMs);

// The helper's body: waits for `pid` (at most 60 s), then starts `program` with `options`. 0 when
// the program was started, 1 otherwise.
int RunRelaunchHelper(const QString& program, pid_t pid, const QStringList& options, const DetachedStarter& start = {},
                      int timeoutMs = 60000);
