#pragma once
// Gives the allocator's free pages back to the system once the person has paused after working.
// Decoders, thumbnail pools, the player and the saves free big buffers on threads of their own, and
// the C library keeps the free pages of every thread's heap for later: over ten minutes of editing
// the resident set grew by tens of MB while the bytes in use stayed. A pause of `quietMs` after the
// last press, release, key or wheel turn returns them (one trim per pause; none while nobody works,
// so playing on its own is not interrupted). GUI thread.

#include <QObject>
#include <QTimer>

#include <functional>

class IdleMemoryTrim : public QObject {
public:
    static constexpr int kQuietMs = 2000;
    using Trim = std::function<void()>;

    // `trim` returns the free memory (the C library's malloc_trim by default).
    explicit IdleMemoryTrim(int quietMs = kQuietMs, Trim trim = {});
    // Watches the application's input from now on.
    void watchApplication();
    // How many trims ran.
    int trims() const { return trims_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer quiet_;
    Trim trim_;
    int trims_ = 0;
};
