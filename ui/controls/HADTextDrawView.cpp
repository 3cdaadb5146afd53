/*
 * Measures one line of text, centres it in the widget and paints it there, keeping the rectangle
 * for callers. Changes to the text, the offset or the font empty that rectangle and ask for a
 * repaint; the next paint or the next call of textRect() fills it again.
 */
#include "controls/HADTextDrawView.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <utility>

HADTextDrawView::HADTextDrawView(QWidget* parent) : QWidget(parent) { configueDefaultValues(); }

HADTextDrawView::HADTextDrawView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    configueDefaultValues();
}

void HADTextDrawView::configueDefaultValues() {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    setFont(font);
    // The colour is read from the palette once, so a later palette change does not alter it.
    foreground_ = palette().color(QPalette::WindowText);
}

void HADTextDrawView::setForeground(const QColor& colour) {
    foreground_ = colour;
    update();
}

void HADTextDrawView::setStringValue(std::optional<QString> text) {
    stringValue_ = std::move(text);
    // A null rectangle means "not measured"; textRect() tests for it.
    textRect_ = QRectF();
    update();
}

void HADTextDrawView::setIconOffset(double offset) {
    iconOffset_ = offset;
    textRect_ = QRectF();
    update();
}

QRectF HADTextDrawView::MeasureText(const QString& text, const QFont& font, const QSizeF& size, double iconOffset) {
    const QFontMetricsF metrics(font);
    // One line, measured with the font's leading.
    const QSizeF textSize = metrics.boundingRect(QRectF(QPointF(0, 0), size), Qt::TextSingleLine, text).size();
    // With a width of 100, text 40 wide and an offset of 10, x is 30 + 10 = 40; text 120 wide
    // without an offset starts at -10.
    const double x = (size.width() - textSize.width()) / 2 + iconOffset;
    const double y = (size.height() - textSize.height()) / 2;
    return QRectF(x, y, textSize.width(), textSize.height());
}

QRectF HADTextDrawView::textRect() {
    if (textRect_.isNull() && stringValue_ && !stringValue_->isEmpty()) {
        textRect_ = MeasureText(*stringValue_, font(), QSizeF(size()), iconOffset_);
    }
    return textRect_;
}

void HADTextDrawView::paintEvent(QPaintEvent*) {
    if (!stringValue_) {
        return;
    }
    // Measured at each paint because a resize does not empty the kept rectangle.
    textRect_ = MeasureText(*stringValue_, font(), QSizeF(size()), iconOffset_);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(foreground_);
    painter.drawText(textRect_, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop, *stringValue_);
}

void HADTextDrawView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        textRect_ = QRectF();
        update();
    }
    QWidget::changeEvent(event);
}
