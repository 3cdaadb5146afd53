#include "controls/VerticalCenteredTextFieldCell.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

QRectF VerticalCenteredTextFieldCell::drawingRectForBounds(const QRectF& inherited, double naturalHeight) const {
    if (editing_) {
        return inherited;
    }
    const double d = inherited.height() - naturalHeight;
    if (d <= 0) {
        return inherited;
    }
    return QRectF(inherited.left(), inherited.top() + d / 2, inherited.width(), inherited.height() - d);
}

namespace {
// The plain line edit keeps this much above and below its text line.
constexpr int kLineMargin = 1;
}  // namespace

VerticalCenteredTextField::VerticalCenteredTextField(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QRectF VerticalCenteredTextField::inheritedRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    return QRectF(style()->subElementRect(QStyle::SE_LineEditContents, &option, this));
}

double VerticalCenteredTextField::naturalHeight() const {
    return std::ceil(QFontMetricsF(font()).height()) + 2 * kLineMargin;
}

void VerticalCenteredTextField::place(const QRectF& textLine) {
    textLine_ = textLine;
    const QRectF inherited = inheritedRect();
    const int top = std::max(0, static_cast<int>(std::floor(textLine.top() - inherited.top())));
    const QMargins margins = textMargins();
    if (margins.top() != top) {
        setTextMargins(margins.left(), top, margins.right(), 0);
    }
}

void VerticalCenteredTextField::recentre() {
    if (cell_.isEditing()) {
        return;
    }
    // SE_LineEditContents is the rectangle before the text margins: the inherited one.
    place(cell_.drawingRectForBounds(inheritedRect(), naturalHeight()));
}

void VerticalCenteredTextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    recentre();
}

void VerticalCenteredTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        recentre();
    }
}

void VerticalCenteredTextField::focusInEvent(QFocusEvent* event) {
    // Editing starts in the centred rectangle; the line edit's own focus handling runs inside.
    cell_.editWithFrame(inheritedRect(), naturalHeight(), [this, event](const QRectF& centred) {
        place(QRectF(centred.left(), centred.top(), centred.width(), centred.height()));
        QLineEdit::focusInEvent(event);
    });
}
