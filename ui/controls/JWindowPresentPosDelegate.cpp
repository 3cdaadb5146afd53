/*
 * Ties a placement delegate to a window by making it a direct child object, so the window owns it
 * and no separate table is needed. PositionSheet works out a proposed frame, looks the delegate up
 * with of and lets it shift the result.
 */
#include "controls/JWindowPresentPosDelegate.h"

#include <QWidget>

JWindowPresentPosDelegate::JWindowPresentPosDelegate(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("JWindowPresentPosDelegate"));
}

QRect JWindowPresentPosDelegate::willPositionSheet(QWidget*, QWidget*, const QRect& proposed) const {
    return proposed.translated(0, position_);
}

void JWindowPresentPosDelegate::install(QWidget* window, JWindowPresentPosDelegate* delegate) {
    if (window == nullptr) {
        return;
    }
    // The old delegate is detached first because deleteLater waits for the event loop, and until
    // then of could still find it. Installing the same delegate again skips this and keeps it
    // alive.
    if (JWindowPresentPosDelegate* old = of(window); old != nullptr && old != delegate) {
        old->setParent(nullptr);
        old->deleteLater();
    }
    if (delegate != nullptr) {
        delegate->setParent(window);
    }
}

JWindowPresentPosDelegate* JWindowPresentPosDelegate::of(const QWidget* window) {
    return window != nullptr ? window->findChild<JWindowPresentPosDelegate*>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
}

QRect PositionSheet(QWidget* window, QWidget* sheet) {
    if (window == nullptr || sheet == nullptr) {
        return sheet != nullptr ? sheet->geometry() : QRect();
    }
    const QRect frame = window->geometry();
    // A window 800 wide at x 100 with a sheet 400 wide proposes x 100 + 200 = 300.
    const QRect proposed(frame.x() + (frame.width() - sheet->width()) / 2, frame.y(), sheet->width(),
                         sheet->height());
    const JWindowPresentPosDelegate* delegate = JWindowPresentPosDelegate::of(window);
    return delegate != nullptr ? delegate->willPositionSheet(window, sheet, proposed) : proposed;
}
