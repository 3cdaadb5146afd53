/*
 * Keeps one current image and picks it again whenever the pointer, the press or the enabled state
 * changes, then paints it beneath or beside the title. The tracking base class delivers the
 * pointer and press events through the handle methods. Setters of the state images only store
 * them; the new picture shows at the next refresh.
 */
#include "controls/MouseOverButton.h"

#include <QEvent>
#include <QPainter>

MouseOverButton::MouseOverButton(QWidget* parent) : TrackingButton(parent) {}

void MouseOverButton::setImage(const QPixmap& image) {
    normalImage_ = image;
    refreshImage();
}

void MouseOverButton::setCurrentImage(const QPixmap& image) {
    current_ = image;
    update();
}

// A press outranks hover, and hover outranks normal. A state whose image is missing falls through
// to the next one, so a button with only a normal image keeps showing it.
void MouseOverButton::refreshImage() {
    if (!isEnabled()) {
        if (!disStateImage_.isNull()) {
            setCurrentImage(disStateImage_);
        }
        return;
    }
    if (isDown() && !alternateImage_.isNull()) {
        setCurrentImage(alternateImage_);
    } else if (hover_ && !mouseoverImage_.isNull()) {
        setCurrentImage(mouseoverImage_);
    } else {
        setCurrentImage(normalImage_);
    }
}

void MouseOverButton::handleMouseEnter(QEvent* event) {
    TrackingButton::handleMouseEnter(event);
    // The hover look only in the active window; the callback always.
    hover_ = isActiveWindow();
    if (isEnabled()) {
        refreshImage();
    }
    if (enteredBlock) {
        enteredBlock(this);
    }
}

void MouseOverButton::handleMouseExit(QEvent* event) {
    hover_ = false;
    if (isEnabled()) {
        refreshImage();
    }
    if (exitedBlock) {
        exitedBlock(this);
    }
    TrackingButton::handleMouseExit(event);
}

void MouseOverButton::handleMouseDown() {
    if (isEnabled() && !alternateImage_.isNull()) {
        setCurrentImage(alternateImage_);
    }
}

void MouseOverButton::handleMouseUp() {
    if (isEnabled()) {
        // A release outside the button must not leave the hover image behind, even if no exit has
        // been handled yet.
        hover_ = hover_ && underMouse();
        refreshImage();
    }
}

void MouseOverButton::changeEvent(QEvent* event) {
    TrackingButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        refreshImage();
    }
}

void MouseOverButton::handleBeforeDrawRect(QPainter& painter, const QRect&) {
    if (!current_.isNull() && !text().isEmpty() && ButtonFlag(this, kImageBesideTitle)) {
        // The picture at the left edge, the title after it (never one over the other).
        const QSize size = current_.deviceIndependentSize().toSize();
        // A 16 by 16 picture covers x 2 to 17, so right() is 17 and the title starts at 17 + 1 + 4
        // = 22.
        const QRect target(QPoint(2, rect().center().y() - size.height() / 2), size);
        painter.drawPixmap(target, current_);
        drawButton(painter, target.right() + 1 + kImageTitleGap);
        return;
    }
    if (!current_.isNull()) {
        const QSize size = current_.deviceIndependentSize().toSize();
        painter.drawPixmap(QRect(QPoint(0, 0), size).translated(rect().center() - QRect(QPoint(0, 0), size).center()),
                           current_);
    }
    drawButton(painter);
}
