/*
 * Leaves painting to QLineEdit unless the field lacks focus and its text is too wide; then it
 * draws the panel and the shortened text itself. Measuring and drawing both use textArea(), so the
 * two agree on the room.
 */
#include "controls/PathLineEdit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// QLineEdit's own inset of its text from the contents rectangle, each side.
constexpr int kHorizontalMargin = 2;

}  // namespace

PathLineEdit::PathLineEdit(QWidget* parent) : QLineEdit(parent) {
    // textChanged also fires for text set by code, so the tooltip follows that too.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { setToolTip(text); });
}

QRect PathLineEdit::textArea() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    area.adjust(kHorizontalMargin, 0, -kHorizontalMargin, 0);
    // A very narrow field would give a negative width: contents 3 wide less 2 on each side is -1,
    // which becomes 0.
    return area.isValid() ? area : QRect(area.topLeft(), QSize(0, std::max(0, area.height())));
}

QString PathLineEdit::shownText() const {
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(text()) <= textRoom()) {
        return text();
    }
    return metrics.elidedText(text(), Qt::ElideMiddle, textRoom());
}

void PathLineEdit::paintEvent(QPaintEvent* event) {
    // Empty text always fits, so the ordinary painting handles it, placeholder included.
    if (hasFocus() || shownText() == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The field's own panel, then the shortened path where its text stands.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.drawText(textArea(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}
