/*
 * Shows a centred line of text with an optional dot before it. The widget leaves painting to
 * QLineEdit while it is editable or has no dot; otherwise it passes its own text, font and palette
 * colour to the static paintStateText. That helper builds a temporary cell for the geometry, so it
 * needs no widget and other views can call it with their own painter.
 */
#include "controls/StateTextField.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "util/ViewConveniences.h"

QRectF StateTextFieldCell::drawingRectForBounds(const QRectF& bounds) const {
    if (!dot_) {
        return bounds;
    }
    return QRectF(bounds.x() + kDotSize, bounds.y(), bounds.width() - kDotSize, bounds.height());
}

QRectF StateTextFieldCell::dotRect(const QRectF& bounds, double textWidth) {
    // With bounds 100 wide and text 40 wide the dot spans x 24 to 30. The text is centred in the
    // 94 left after its shift and starts at 33, so 3 stay free between them.
    const double x = bounds.width() > textWidth ? (bounds.width() - textWidth) / 2 - kDotSize : 0;
    return QRectF(bounds.x() + x, bounds.y() + bounds.height() / 2 - kDotSize / 2, kDotSize, kDotSize);
}

StateTextField::StateTextField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setEditing(false);
}

void StateTextField::displayStateDot(bool display) {
    cell_.displayDot(display);
    update();
}

void StateTextField::setEditing(bool editing) {
    setReadOnly(!editing);
    setFrame(editing);
    if (editing) {
        // Focus and selection come after the field is writable, so the first key typed replaces
        // the whole old text.
        setFocus(Qt::OtherFocusReason);
        selectAll();
    } else {
        deselect();
    }
    update();
}

QColor StateTextField::stateDotColor() { return QColor(0, 255, 0); }

QRectF StateTextField::stateDotRect(const QRectF& rect, const QString& text, const QFont& font) {
    return StateTextFieldCell::dotRect(rect, QFontMetricsF(font).horizontalAdvance(text));
}

void StateTextField::paintStateText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                                    const QColor& colour, bool dot) {
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    StateTextFieldCell cell;
    cell.displayDot(dot);
    const QRectF textRect = cell.drawingRectForBounds(rect);
    // Elided to the room left after the shift for the dot, not to the full width of rect.
    const QString shown = ElidedToRoom(text, QFontMetricsF(font), textRect.width());
    painter.drawText(textRect, Qt::AlignCenter, shown);
    if (dot) {
        const QRectF mark = stateDotRect(rect, text, font);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(mark, StateTextFieldCell::kDotSize / 2, StateTextFieldCell::kDotSize / 2);
        painter.fillPath(path, stateDotColor());
    }
    painter.restore();
}

void StateTextField::paintEvent(QPaintEvent* event) {
    if (isEditing() || !cell_.isDotDisplayed()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintStateText(painter, QRectF(rect()), text(), font(), palette().color(QPalette::Text), true);
}
