#pragma once
// The step sliders of the inspector and the sub-editors, over the step slider cells.
// StepSlider: the distance flags live in its cell; with magnetic snapping on, a drag within 20
// points of a tick mark takes that tick's value. ExtStepSlider tells its target when a drag begins
// (1) and ends (2) around the ordinary actions. ImageSlider draws its track from a background
// image. TriangleTagStepSlider marks a second value with a small triangle under the track.

#include <QPixmap>

#include "controls/CellSlider.h"
#include "controls/PressNotification.h"
#include "controls/StepSliderCell.h"

class StepSlider : public CellSlider {
    Q_OBJECT
public:
    // Starts with a StepSliderCell (as awakeFromNib leaves it).
    explicit StepSlider(QWidget* parent = nullptr);

    // A cell that is not a StepSliderCell is replaced by a new one (default range and value).
    virtual void awakeFromNib();
    // The cell as a step slider cell (null when another cell was installed since).
    StepSliderCell* mycell() const;
    bool showCenterDistance() const;
    void setShowCenterDistance(bool on);
    bool showOriginDistance() const;
    void setShowOriginDistance(bool on);
    bool enableMagnetic() const { return enableMagnetic_; }
    void setEnableMagnetic(bool on) { enableMagnetic_ = on; }

protected:
    void mouseDragged(QMouseEvent* event) override;

private:
    bool enableMagnetic_ = false;
};

class ExtStepSlider : public StepSlider {
    Q_OBJECT
public:
    explicit ExtStepSlider(QWidget* parent = nullptr);
    // The target's press method (the action's "evt:" form); looked up at the first press after
    // awakeFromNib.
    void setPressHandler(PressHandler handler) { notifier_.setHandler(std::move(handler)); }
    void awakeFromNib() override;

protected:
    void mouseDown(QMouseEvent* event) override;
    void endTracking() override;

private:
    PressNotifier notifier_;
    bool pressing_ = false;
};

class ImageSliderCell;

class ImageSlider : public CellSlider {
    Q_OBJECT
public:
    // Starts with an ImageSliderCell.
    explicit ImageSlider(QWidget* parent = nullptr);
    // The cell as an image slider cell (null when another cell was installed since).
    ImageSliderCell* _GetCell() const;
    void setBackground(const QPixmap& image);
};

class TriangleTagStepSlider : public StepSlider {
    Q_OBJECT
public:
    explicit TriangleTagStepSlider(QWidget* parent = nullptr);
    void updateTrianglePosition(double value);
    double getTriangle() const { return triangle_; }
    double trianglePosition() const { return triangle_; }
    // The triangle's three corners for the slider's size and range.
    QPolygonF trianglePolygon() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double triangle_ = 0.0;
};
