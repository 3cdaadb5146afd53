#include "controls/StateTextField.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

double TextWidth(const QString& text, const QFont& font, double room) {
    return std::min(QFontMetricsF(font).horizontalAdvance(text), room);
}

}  // namespace

StateTextField::StateTextField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setEditing(false);
}

void StateTextField::displayStateDot(bool display) {
    if (dot_ != display) {
        dot_ = display;
        update();
    }
}

void StateTextField::setEditing(bool editing) {
    setReadOnly(!editing);
    setFrame(editing);
    if (editing) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    } else {
        deselect();
    }
    update();
}

QColor StateTextField::stateDotColor() { return QColor(0x62, 0xf5, 0x8a); }

QRectF StateTextField::stateDotRect(const QRectF& rect, const QString& text, const QFont& font) {
    const double room = std::max(0.0, rect.width() - kDotSize - kDotGap);
    const double width = TextWidth(text, font, room);
    const double left = rect.center().x() - (width + kDotSize + kDotGap) / 2;
    return QRectF(left, rect.center().y() - kDotSize / 2, kDotSize, kDotSize);
}

void StateTextField::paintStateText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                                    const QColor& colour, bool dot) {
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    QRectF textRect = rect;
    const double room = dot ? std::max(0.0, rect.width() - kDotSize - kDotGap) : rect.width();
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, room);
    if (dot) {
        const QRectF mark = stateDotRect(rect, shown, font);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path;
        path.addRoundedRect(mark, kDotSize / 2, kDotSize / 2);
        painter.fillPath(path, stateDotColor());
        textRect.setLeft(mark.right() + kDotGap);
        textRect.setWidth(TextWidth(shown, font, room) + 1);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    } else {
        painter.drawText(textRect, Qt::AlignCenter, shown);
    }
    painter.restore();
}

void StateTextField::paintEvent(QPaintEvent* event) {
    if (isEditing() || !dot_) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintStateText(painter, QRectF(rect()), text(), font(), palette().color(QPalette::Text), true);
}
