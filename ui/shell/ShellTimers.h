#pragma once
// Delayed work of the shell on the GUI thread: a task runs once after a number of milliseconds and
// can be cancelled before. The program's timers are Qt single-shot timers; tests install timers on
// a clock they move themselves.

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class ShellTimers {
public:
    using Id = std::uint64_t;
    virtual ~ShellTimers() = default;
    // Runs `task` once after `ms`; answers an id for cancel (never 0).
    virtual Id schedule(int ms, std::function<void()> task) = 0;
    // Drops a task that has not run yet; an unknown or finished id is ignored.
    virtual void cancel(Id id) = 0;
};

// Qt single-shot timers, children of one QObject: they go with it.
class QtShellTimers : public ShellTimers {
public:
    QtShellTimers();
    ~QtShellTimers() override;
    Id schedule(int ms, std::function<void()> task) override;
    void cancel(Id id) override;

private:
    QObject owner_;
    std::map<Id, QObject*> pending_;
    Id next_ = 1;
};
