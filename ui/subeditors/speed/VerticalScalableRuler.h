#pragma once
// The vertical speed ruler beside the curve canvas: "Original" at the 1x line, 2x, 3x ... above and
// 1/2, 1/3 ... below, and the vertical zoom: a drag in the 20-point strip at its right edge makes the
// scale larger or smaller, `scaleToFit` fits the curve into the visible height. The canvas (the
// document of `scrollView`) reads the scale from the drawer.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <optional>

#include "timeline/VerticalRulerDrawer.h"

class CurveCanvasView;


class VerticalScalableRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxFactor = 60.0;
    // The resize cursor shows over this much of the right edge (the drag strip is 20).
    static constexpr double kCursorStrip = 22.0;

    explicit VerticalScalableRuler(QWidget* parent = nullptr);

    VerticalRulerDrawer& rulerDrawer() { return drawer_; }
    const VerticalRulerDrawer& rulerDrawer() const { return drawer_; }
    void setRulerDrawer(const VerticalRulerDrawer& drawer);
    QScrollArea* scrollView() const { return scrollView_; }
    void setScrollView(QScrollArea* scrollView);
    // The scroll view's document when it is a curve canvas.
    CurveCanvasView* canvas() const;

    // The smallest factor that lets the whole canvas fit the visible height.
    double minimumFactor() const;
    void scaleToFit();
    // Sets the scale (held to [minimumFactor, 60]) and scrolls so that `middleValue` is in the middle
    // of the visible part.
    void scaleRuler(double factor, double middleValue);
    // The smallest and largest value of the canvas's curve sampled across the canvas width.
    std::optional<std::pair<double, double>> getCurveRegion() const;
    // The canvas's 1x line in the ruler's y-up coordinates (the middle of the ruler without a canvas).
    double midYInSelf() const;
    // Whether a widget point lies in the drag strip.
    bool inZoomStrip(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    VerticalRulerDrawer drawer_;
    QPointer<QScrollArea> scrollView_;
    bool zooming_ = false;
    double zoomMiddle_ = 0;
    double lastY_ = 0;
};
