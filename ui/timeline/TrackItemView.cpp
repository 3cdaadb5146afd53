/*
 * Draws a colour swatch as the widget of a menu item and turns pointer events into a highlight and
 * a trigger. Enter and leave set one hover flag, and the paint fills the background only while it
 * is set. Both children are transparent to the mouse, so the view itself receives the events over
 * them. A press queues the trigger of the linked item and then clears the highlight.
 */
#include "timeline/TrackItemView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QWidgetAction>

#include "controls/ColorView.h"
#include "util/NSColorFromHex.h"

QList<QColor> TrackItemPresetColors() {
    QList<QColor> colors;
    for (const char* hex : {"0x000000", "0xFF0000", "0x00FF00", "0x0000FF", "0xFFFF00", "0x00FFFF", "0xFF8000"}) {
        colors << NSColorFromHex(QString::fromLatin1(hex));
    }
    return colors;
}

TrackItemView::TrackItemView(const QRect& frame, const QColor& color, const QString& title, QWidget* parent)
    : MorvantaView(parent) {
    setGeometry(frame);
    setMinimumSize(frame.size());
    setMouseTracking(true);
    const QRect bounds(0, 0, frame.width(), frame.height());
    colorView_ = new ColorView(this);
    // A 40 by 20 frame gives a swatch at (5, 3) that is 30 wide and 14 high, leaving a rim where
    // the hover colour shows.
    colorView_->setGeometry(5, 3, bounds.width() - 10, bounds.height() - 6);
    colorView_->setBackgroundColor(color);
    colorView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel_ = new QLabel(title, this);
    titleLabel_->setGeometry(colorView_->geometry().x() + colorView_->width(), 3, 0, bounds.height() - 6);
    QFont font = titleLabel_->font();
    font.setPixelSize(13);
    titleLabel_->setFont(font);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel_->setPalette(QApplication::palette());
}

QColor TrackItemView::trackViewColor() const {
    return colorView_->backgroundColor();
}

QColor TrackItemView::HoverColor() {
    return QColor::fromRgbF(0.043f, 0.431f, 0.878f, 1.0f);
}

QWidgetAction* TrackItemView::MakeMenuItem(const QRect& frame, const QColor& color, const QString& title,
                                           QObject* parent) {
    auto* item = new QWidgetAction(parent);
    auto* view = new TrackItemView(frame, color, title);
    view->setEnclosingMenuItem(item);
    item->setDefaultWidget(view);
    return item;
}

void TrackItemView::setHover(bool on) {
    enteredFlag_ = on;
    QPalette palette = titleLabel_->palette();
    // The normal colour is read from the application palette at each change, not saved beforehand,
    // so a palette changed in between is picked up.
    palette.setColor(QPalette::WindowText, on ? QColor(Qt::white) : QApplication::palette().color(QPalette::WindowText));
    titleLabel_->setPalette(palette);
    update();
}

void TrackItemView::enterEvent(QEnterEvent* event) {
    MorvantaView::enterEvent(event);
    setHover(true);
}

void TrackItemView::leaveEvent(QEvent* event) {
    setHover(false);
    MorvantaView::leaveEvent(event);
}

void TrackItemView::paintEvent(QPaintEvent*) {
    if (!enteredFlag_) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), HoverColor());
}

void TrackItemView::mousePressEvent(QMouseEvent* event) {
    // With no item, a destroyed one or a disabled one, the press goes straight to the base class
    // and the highlight stays as it is.
    if (QAction* item = menuItem_; item && item->isEnabled()) {
        // Queued: the menu finishes its own handling of the click before the action runs.
        QPointer<QAction> guard(item);
        // The item is also the receiver, so Qt drops the queued call if the item is destroyed
        // before it is delivered.
        QMetaObject::invokeMethod(
            item, [guard] {
                if (guard) {
                    guard->trigger();
                }
            },
            Qt::QueuedConnection);
        setHover(false);
    }
    MorvantaView::mousePressEvent(event);
}
