#pragma once
// The small drawing of a clip's speed curve: a dark panel with rounded corners, a solid centre line
// at normal speed, dashed guides half way to the top and bottom, and the clip's curve from 18 points
// in from the left to 18 points in from the right (faster above the centre, slower below). The
// vertical range is at least ±8 units of the curve value (1x = 0, 2x = 1, 1/2 = -1) and grows to the
// largest value sampled across the curve. Each paint takes a fresh copy of the clip's curve.

#include <QWidget>

#include <memory>
#include <vector>

class QPainter;
class SpeedPropertyMgrWrapper;
struct CubicCurve;

class CurveView : public QWidget {
    Q_OBJECT
public:
    // The inset of the curve at either side.
    static constexpr double kInset = 18.0;

    explicit CurveView(QWidget* parent = nullptr);

    // Keeps the wrapper (weakly) and redraws.
    void setSpeedProperty(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper);
    std::shared_ptr<SpeedPropertyMgrWrapper> speedProperty() const { return wrapper_.lock(); }

    // The curve's path sampled in view coordinates (y down) as drawn now (empty without a curve).
    std::vector<QPointF> curvePolyline() const;

    // The vertical range of `curve` in a view `width` wide: 8, or the largest |value| sampled every
    // 2 points from x = 18 while x < width - 36 (nothing is sampled when width - 36 <= 18).
    static double ThumbnailRange(const CubicCurve* curve, double width);
    // The view y (y down) of a curve value in a view `height` high whose range is `range`.
    static double YForValue(double value, double height, double range = 8.0);
    // The sampled path of `curve` in a view of `size` (y down); empty when there is no valid span.
    static std::vector<QPointF> ThumbnailPolyline(const CubicCurve* curve, const QSizeF& size);
    // Paints the panel, the guides and `curve` (may be null) into a view of `size`.
    static void DrawThumbnail(QPainter& painter, const QSizeF& size, const CubicCurve* curve);

    QSize sizeHint() const override { return {120, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<SpeedPropertyMgrWrapper> wrapper_;
};
