#pragma once
// The speed-curve editor's canvas as far as its ruler reads it: the curve's key points in curve
// order (its two end points included) and whether the curve is locked (the speed property
// manager's answer, which the editor keeps here). The speed editor builds the canvas's drawing and
// editing on this class.

#include <QWidget>

#include <memory>
#include <vector>

#include "timeline/CurveKeyPoint.h"

class CurveCanvasView : public QWidget {
    Q_OBJECT
public:
    explicit CurveCanvasView(QWidget* parent = nullptr);
    ~CurveCanvasView() override;

    const std::vector<std::shared_ptr<CurveKeyPoint>>& curveKeyPoints() const { return curveKeyPoints_; }
    void setCurveKeyPoints(std::vector<std::shared_ptr<CurveKeyPoint>> points) { curveKeyPoints_ = std::move(points); }
    bool curveLocked() const { return curveLocked_; }
    void setCurveLocked(bool locked) { curveLocked_ = locked; }

private:
    std::vector<std::shared_ptr<CurveKeyPoint>> curveKeyPoints_;
    bool curveLocked_ = false;
};
