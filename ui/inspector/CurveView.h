#pragma once
// The small drawing of a clip's speed curve: a dark panel with rounded corners, a centre line at
// normal speed, dashed guides at twice and half the speed, and the clip's curve across the width
// (faster above the centre, slower below). The speed-curve editor completes what it can show.

#include <QWidget>

#include <memory>
#include <vector>

class SpeedPropertyMgrWrapper;

class CurveView : public QWidget {
    Q_OBJECT
public:
    explicit CurveView(QWidget* parent = nullptr);

    // Keeps the wrapper (weakly) and redraws.
    void setSpeedProperty(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper);
    std::shared_ptr<SpeedPropertyMgrWrapper> speedProperty() const { return wrapper_.lock(); }

    // The curve's polyline in view coordinates as drawn now (empty without a curve).
    std::vector<QPointF> curvePolyline() const;
    // The y of an encoded curve value in a view `height` high (0 at the centre; ±3 at the edges).
    static double YForValue(double value, double height);

    QSize sizeHint() const override { return {120, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<SpeedPropertyMgrWrapper> wrapper_;
};
