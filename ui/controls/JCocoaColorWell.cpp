/*
 * Keeps a ready-made swatch image and copies it to the screen when painting. Changes of colour,
 * border, size or enabled state rebuild the image. A left press runs the colour chooser at once
 * and reports the result through the signals.
 */
#include "controls/JCocoaColorWell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "controls/JCocoaColorPanel.h"
#include "controls/TransScroller.h"

JCocoaColorWell::JCocoaColorWell(QWidget* parent) : QAbstractButton(parent), myColor_(Qt::red) {
    updateImage();
}

void JCocoaColorWell::setColor(const QColor& color) {
    myColor_ = color.toRgb();
    updateImage();
    Q_EMIT colorSet(myColor_);
}

void JCocoaColorWell::setEnableBorder(bool bordered) {
    if (bordered == enableBorded_) {
        return;
    }
    enableBorded_ = bordered;
    updateImage();
}

void JCocoaColorWell::updateImage() {
    // A pixmap without area is null and cannot be painted on, so each side is at least 1.
    QPixmap image(size().expandedTo(QSize(1, 1)));
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        const QRectF bounds(QPointF(0, 0), QSizeF(size()));
        // With a border, a 44 by 24 well gets a 40 by 20 swatch, leaving a gap inside the frame.
        const QRectF swatch = enableBorded_ ? bounds.adjusted(2, 2, -2, -2) : bounds;
        QColor fill = myColor_;
        if (!isEnabled()) {
            fill.setAlphaF(0.1f);
        }
        painter.fillRect(swatch, fill);
        if (enableBorded_) {
            painter.setPen(QPen(isEnabled() ? QColor(Qt::white) : TransScroller::DefaultKnobColor(), 1.0));
            // The half-point inset centres the 1-wide pen so that the whole line falls inside the
            // image.
            painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    image_ = image;
    update();
}

void JCocoaColorWell::chooseColor() {
    if (!isEnabled() || !isVisible()) {
        return;
    }
    // The chooser may run its own event loop, in which the well can be deleted; no member may be
    // touched before this guard is tested.
    QPointer<JCocoaColorWell> guard(this);
    const std::optional<QColor> chosen = CurrentColorChooser().chooseColor(myColor_);
    if (guard.isNull() || !chosen) {
        return;
    }
    // QColor's comparison includes the colour model, so both sides must be RGB.
    const QColor rgb = chosen->toRgb();
    if (rgb != myColor_) {
        setColor(rgb);
    }
    Q_EMIT clicked(false);
}

void JCocoaColorWell::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, image_);
}

void JCocoaColorWell::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    updateImage();
}

void JCocoaColorWell::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        updateImage();
    }
}

void JCocoaColorWell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    event->accept();
    chooseColor();
}

void JCocoaColorWell::mouseReleaseEvent(QMouseEvent* event) {
    // The click ended in chooseColor; the release that follows the dialog is not a second click.
    event->accept();
}
