#pragma once
// The press notification of the extended sliders and steppers: besides its ordinary action, a
// control can tell its target when a press begins (event 1, before any value change) and when it
// has ended (event 2), so that the target brackets the value changes of one press.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

// The target's press method: the sender and the event (1 begins, 2 ended).
using PressHandler = std::function<void(QWidget* sender, uint32_t event)>;

// Calls `handler` with `sender` and `flag`; the handler and the sender stay alive for the call (the
// handler is copied; a sender deleted meanwhile is passed as null). Callers check that there is a
// handler first; an empty one is not called.
void PerformSelectorWithObjectAndFlag(const PressHandler& handler, QWidget* sender, uint32_t flag);

// What an extended control learns at its first press: whether its target has a press method. It
// is read once and kept until reset() (a later change of handler is not noticed before then).
class PressNotifier {
public:
    void setHandler(PressHandler handler) { handler_ = std::move(handler); }
    void reset() {
        resolved_ = false;
        needFire_ = false;
    }
    // At a press: resolves once, then answers whether events are to be sent.
    bool resolve() {
        if (!resolved_) {
            resolved_ = true;
            needFire_ = static_cast<bool>(handler_);
            fire_ = handler_;
        }
        return needFire_;
    }
    void fire(QWidget* sender, uint32_t event) const {
        if (needFire_) {
            PerformSelectorWithObjectAndFlag(fire_, sender, event);
        }
    }

private:
    PressHandler handler_;
    PressHandler fire_;  // the handler resolved at the first press
    bool resolved_ = false;
    bool needFire_ = false;
};
