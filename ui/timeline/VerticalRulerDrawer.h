#pragma once
// The scale of the speed-curve canvas and the drawing of its vertical ruler: `factor` points per
// unit of the curve value v (1x = 0, 2x = 1, 1/2 = -1) and the spacing of the short ticks; the
// labelled ticks (and the canvas's grid lines) are five short ticks apart, always a whole number of
// units. Positions here are y-up (0 at the bottom of the drawn rectangle), as the canvas counts.

#include <QRectF>
#include <QString>
#include <QSizeF>

#include <vector>

class QFont;
class QPainter;

class VerticalRulerDrawer {
public:
    struct Tick {
        double y = 0;  // y-up within the drawn rectangle
        bool major = false;
        QString label;  // empty for none
    };

    VerticalRulerDrawer() { initSelf(); }
    void initSelf();

    double factor() const { return yFactor_; }
    double lineGap() const { return lineGap_; }
    double minLineGap() const { return minLineGap_; }
    double maxLineGap() const { return maxLineGap_; }
    // Sets the scale and derives the tick spacing; a factor not above 0 or not finite keeps the
    // previous scale.
    void setFactor(double factor);

    // The ticks of a rectangle `height` high with the 1x line at `midY` (y-up), upwards then downwards.
    std::vector<Tick> ticks(double height, double midY) const;
    // Draws ticks and labels into `rect` (widget coordinates, y down) with the 1x line `midY` above
    // the rectangle's bottom.
    void drawInRect(QPainter& painter, const QRectF& rect, double midY) const;
    // The bounding size of `text` in `font`; zero for an empty text.
    static QSizeF calculateStringSize(const QString& text, const QFont& font);

    // The width of the zoom strip at the right edge and the colours of the ruler.
    static constexpr double kStripWidth = 20.0;

private:
    double yFactor_ = 60.0;
    double minLineGap_ = 10.0;
    double maxLineGap_ = 20.0;
    double lineGap_ = 12.0;
};
