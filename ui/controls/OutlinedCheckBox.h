#pragma once
// A tick box that draws its own box, seen on dark windows: the style's own box is drawn in shades of
// the window's colour, which on a dark window leaves an empty box invisible. An empty box is a light
// grey outline (lighter under the pointer, darker when disabled), a ticked one the export blue with
// a white tick, a partly ticked one the blue with a white bar. The title is drawn by the style as
// for any tick box.

#include <QCheckBox>
#include <QColor>
#include <QRectF>

class OutlinedCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    // The colours of the box: the empty box's outline, and the ticked box's fill.
    static QColor OutlineColor(bool enabled, bool hovered);
    static QColor TickedFillColor(bool enabled);
    // Where the box is drawn in this button (the style's indicator, inset half a point for its line).
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
