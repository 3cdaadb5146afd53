/*
 * Three widgets that add painted decoration to fields and containers. The two line edits let
 * QLineEdit draw the text and add their own shapes around that call, so the order of painting
 * decides what lies on top. BorderedTextField also swaps its palette and frame when a border is
 * switched on or off.
 */
#include "controls/FieldDecorations.h"

#include <QPainter>
#include <QPainterPath>

#include "util/NSColorFromHex.h"

TextFieldLine::TextFieldLine(QWidget* parent) : QLineEdit(parent) {}

QColor TextFieldLine::LineColor() { return QColor::fromRgbF(0.202f, 0.202f, 0.202f, 1.0f); }

void TextFieldLine::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    // A 1-pt line on the last row.
    painter.fillRect(QRectF(0, height() - 1.0, width(), 1.0), LineColor());
}

BorderedTextField::BorderedTextField(QWidget* parent) : QLineEdit(parent) {}

void BorderedTextField::setBorderColor(const QColor& color) {
    // The look is saved only on the step from no border to a border. Going from red to blue must
    // not save again, or the transparent base set below would be taken for the field's own.
    const bool had = borderColor_.isValid();
    borderColor_ = color;
    if (color.isValid() && !had) {
        // The rounded shape replaces the field's frame: the field paints its text on no background
        // and this class fills the rounded shape in the field's own base colour.
        plainPalette_ = palette();
        plainFrame_ = hasFrame();
        QPalette clear = plainPalette_;
        clear.setColor(QPalette::Base, Qt::transparent);
        setPalette(clear);
        setFrame(false);
    } else if (!color.isValid() && had) {
        setPalette(plainPalette_);
        setFrame(plainFrame_);
    }
    update();
}

void BorderedTextField::paintEvent(QPaintEvent* event) {
    if (!borderColor_.isValid()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainterPath shape;
    // Inset by half the pen's width, so the 1-point outline lies wholly inside the widget instead
    // of being cut at its edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    {
        // The block ends this painter before the base class opens its own, as a widget can have
        // only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taken from the saved palette, because the live one now has a transparent base.
        painter.fillPath(shape, plainPalette_.color(QPalette::Base));
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor_, 1.0));
    painter.drawPath(shape);
}

BorderedRoundContainerView::BorderedRoundContainerView(QWidget* parent) : QWidget(parent) {}

void BorderedRoundContainerView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor frame = NSColorFromHex(QStringLiteral("0xFFFFFF"));
    frame.setAlphaF(0.08f);
    QColor fill = NSColorFromHex(QStringLiteral("0x000000"));
    fill.setAlphaF(0.15f);
    QPainterPath outer;
    // This path follows the widget's very edge, so the outer half of the 1-point line is clipped
    // away.
    outer.addRoundedRect(QRectF(rect()), 4.0, 4.0);
    painter.setPen(QPen(frame, 1.0));
    painter.drawPath(outer);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4.0, 4.0);
    painter.fillPath(inner, fill);
}
