/*
 * Paints a check box with its own outline, fill and mark, while the style still supplies the
 * geometry, the label and the focus frame. paintEvent draws the box first, in a saved painter
 * state, then hands the rest to the style.
 */
#include "controls/OutlinedCheckBox.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "util/NSColorFromHex.h"

QColor OutlinedCheckBox::OutlineColor(bool enabled, bool hovered) {
    // Disabled is tested first and so wins over hovering.
    return NSColorFromHex(!enabled  ? QStringLiteral("0x5A5A5A")
                          : hovered ? QStringLiteral("0xC8C8C8")
                                    : QStringLiteral("0x9A9A9A"));
}

QColor OutlinedCheckBox::TickedFillColor(bool enabled) {
    return NSColorFromHex(enabled ? QStringLiteral("0x1668E5") : QStringLiteral("0x4A5A73"));
}

QRectF OutlinedCheckBox::boxRect() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The half-pixel inset centres the 1-wide outline on pixel middles: an indicator from 0 to 13
    // becomes 0.5 to 12.5, and the stroke fills whole pixels.
    return QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this)).adjusted(0.5, 0.5, -0.5, -0.5);
}

void OutlinedCheckBox::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRectF box = boxRect();
    QPainter painter(this);
    const bool enabled = isEnabled();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (checkState() == Qt::Unchecked) {
        painter.setPen(QPen(OutlineColor(enabled, enabled && underMouse()), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 2.0, 2.0);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(TickedFillColor(enabled));
        painter.drawRoundedRect(box, 2.0, 2.0);
        QPainterPath mark;
        if (checkState() == Qt::Checked) {
            // Fractions of the box let the mark scale with whatever indicator size the style
            // reports.
            mark.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            mark.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        } else {
            // The partially checked state gets a level dash through the middle half of the box.
            mark.moveTo(box.left() + box.width() * 0.25, box.center().y());
            mark.lineTo(box.right() - box.width() * 0.25, box.center().y());
        }
        painter.setPen(QPen(enabled ? QColor(Qt::white) : NSColorFromHex(QStringLiteral("0xA0A0A0")), 2.0,
                            Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    }
    // The style must not inherit the mark's pen or the antialiasing hint.
    painter.restore();
    if (!text().isEmpty() || !icon().isNull()) {
        // A copy, because the unmodified option is still needed for the focus rectangle.
        QStyleOptionButton label = option;
        label.rect = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        style()->drawControl(QStyle::CE_CheckBoxLabel, &label, &painter, this);
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to both option types, such as state and palette; the
        // rectangle is then replaced.
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
