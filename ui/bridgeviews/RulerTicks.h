#pragma once
// The arithmetic of the preview's rulers, without a widget: the long-tick unit for a picture size,
// the tick path and the labels of a ruler, and where the rulers and the dark frame go around the
// picture. Tick paths and label points are in the ruler's own coordinates with y growing upwards
// (0 at the ruler's bottom edge), the way the ruler measures them; the ruler turns them into Qt's
// top-down coordinates when it paints (RulerToWidget).

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <vector>

// The long-tick unit of a ruler: how many long units the picture spans and how many pixels one is.
struct RulerUnitInfo {
    int32_t nbLongUnit = -1;
    int32_t pixelLongUnit = -1;
};

// One ruler label: its number as text, the point its text starts at and the transform it is drawn
// with (identity on horizontal rulers; a quarter turn on vertical ones).
class RulerTextPos {
public:
    static RulerTextPos Create(QPointF point, int32_t number);
    QTransform toMatrix() const { return matrix_; }

    const QString& number() const { return number_; }
    void setNumber(const QString& number) { number_ = number; }
    QPointF point() const { return point_; }
    void setPoint(QPointF point) { point_ = point; }
    const QTransform& matrix() const { return matrix_; }
    void setMatrix(const QTransform& matrix) { matrix_ = matrix; }

private:
    QString number_;
    QPointF point_;
    QTransform matrix_;
};

struct RulerTicks {
    QPainterPath path;
    std::vector<RulerTextPos> labels;
};

// What a ruler's ticks depend on.
struct RulerSpec {
    QSizeF bounds;                    // the ruler's size
    int32_t pixels = 0;               // the picture length the ruler stands for
    RulerUnitInfo unit;               // pixelLongUnit must be positive
    bool flip = false;                // ticks hang from the far edge
    bool displayPixelNumber = false;  // labels on the long ticks
};

namespace rulers {

// The smallest multiple of 100 that divides `pixels` into at most 12 long units (integer division),
// and that number of units.
RulerUnitInfo UnitForPixels(int32_t pixels);

// Ticks along x (horizontal rulers) or along y (vertical rulers): a long tick every ten steps, the
// whole thickness long, short ticks 6 long; labels (i / 10) x unit at the long ticks but the first.
RulerTicks PathForHorizontal(const RulerSpec& spec);
RulerTicks PathForVertical(const RulerSpec& spec);
// The transform of a vertical ruler's label: a quarter turn about its point, then 10 to the right.
QTransform VerticalLabelMatrix(QPointF point);

// The ruler's measuring coordinates (y up) to the widget's (y down), for a ruler of `height`.
QTransform RulerToWidget(double height);

// The four rulers around `picture` (widget coordinates) with thickness `margin`: left, right, top,
// bottom.
struct RulerFrames {
    QRectF left, right, top, bottom;
};
RulerFrames PlaceAround(const QRectF& picture, double margin);

// The four bands of `bounds` around `picture` (above, below, left, right), in widget coordinates.
std::array<QRectF, 4> BandsAround(const QRectF& bounds, const QRectF& picture);

}  // namespace rulers
