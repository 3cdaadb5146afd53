#include "shell/IdleMemoryTrim.h"

#include <QCoreApplication>
#include <QEvent>

#include <malloc.h>

IdleMemoryTrim::IdleMemoryTrim(int quietMs, Trim trim) : trim_(std::move(trim)) {
    if (!trim_) {
        trim_ = [] { malloc_trim(0); };
    }
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        trim_();
        ++trims_;
    });
}

void IdleMemoryTrim::watchApplication() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

bool IdleMemoryTrim::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        // Every event reaches the filter once per receiver it is offered to; the window's own is
        // enough to know a person works.
        if (watched->isWindowType()) {
            quiet_.start();
        }
        break;
    default:
        break;
    }
    return false;
}
