/*
 * Lays out a category row as a fixed icon beside a stretching title and paints the selected row's
 * tab by hand. setSelected only stores a flag; paintEvent reads it to pick the title colour and to
 * decide whether a background is drawn.
 */
#include "shell/PWKPreferenceTitleView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

PWKPreferenceTitleView::PWKPreferenceTitleView(QWidget* parent)
    : QWidget(parent), iconView_(new QLabel(this)), titleLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("PreferenceCell"));
    iconView_->setObjectName(QStringLiteral("iconView"));
    iconView_->setFixedSize(24, 24);
    iconView_->setAlignment(Qt::AlignCenter);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setTextFormat(Qt::PlainText);
    QFont font = titleLabel_->font();
    font.setPixelSize(14);
    titleLabel_->setFont(font);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 8, 0);
    layout->setSpacing(10);
    layout->addWidget(iconView_);
    layout->addWidget(titleLabel_, 1);
    applyTitleColor();
}

// Only the right end reaches the full height. For a 200 by 54 row the body spans y 3 to 51 up to x
// 197, and the two curves widen it to y 0 to 54 at x 200.
QPainterPath PWKPreferenceTitleView::tabPath(const QRectF& bounds) {
    const double minX = bounds.left();
    const double maxX = bounds.right();
    const double top = bounds.top();
    const double bottom = bounds.bottom();
    QPainterPath path;
    path.moveTo(maxX, top);
    path.cubicTo(maxX, top + 1.5, maxX - 1.5, top + 3, maxX - 3, top + 3);
    path.lineTo(minX, top + 3);
    path.lineTo(minX, bottom - 3);
    path.lineTo(maxX - 3, bottom - 3);
    path.cubicTo(maxX - 1.5, bottom - 3, maxX, bottom - 1.5, maxX, bottom);
    path.closeSubpath();
    return path;
}

// Runs inside paintEvent, so the palette is touched only when the colour differs; a palette change
// schedules another repaint.
void PWKPreferenceTitleView::applyTitleColor() {
    const QColor wanted = selected_ ? selectedTitleColor() : titleColor();
    if (titleLabel_->palette().color(QPalette::WindowText) != wanted) {
        QPalette palette = titleLabel_->palette();
        palette.setColor(QPalette::WindowText, wanted);
        palette.setColor(QPalette::Text, wanted);
        titleLabel_->setPalette(palette);
    }
}

void PWKPreferenceTitleView::paintEvent(QPaintEvent*) {
    applyTitleColor();
    if (!selected_) {
        return;  // the list's background shows through
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(tabPath(QRectF(rect())), tabColor());
    // Smoothing is switched off again so that the one-pixel bar keeps hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(accentBar(height()), accentColor());
}
