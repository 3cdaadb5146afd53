#pragma once
// Steppers of the kit. Stepper draws two images in place of the arrows (the increment image at
// (0, 10), the decrement image at (0, 2), measured from the bottom; a missing image is skipped) and
// shows the arrow cursor. ExtStepper tells its target when a press begins (1, before any value
// change) and when it has ended (2). ExtStepperCell draws two small triangles, the pressed one in
// the highlight colour.

#include <QColor>
#include <QPixmap>

#include "controls/ArrowStepper.h"
#include "controls/PressNotification.h"

class Stepper : public ArrowStepper {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);
    QPixmap incrementImage() const { return incrementImage_; }
    void setIncrementImage(const QPixmap& image);
    QPixmap decrementImage() const { return decrementImage_; }
    void setDecrementImage(const QPixmap& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap incrementImage_;
    QPixmap decrementImage_;
};

class ExtStepper : public ArrowStepper {
    Q_OBJECT
public:
    explicit ExtStepper(QWidget* parent = nullptr);
    // The target's press method; looked up once, at the first press after awakeFromNib.
    void setPressHandler(PressHandler handler) { notifier_.setHandler(std::move(handler)); }
    void awakeFromNib() { notifier_.reset(); }

protected:
    void mouseDown(QMouseEvent* event) override;
    void endPress(const QPointF& at) override;

private:
    PressNotifier notifier_;
    bool pressing_ = false;
};

class ExtStepperCell : public StepperCell {
public:
    bool xHighlight = false;
    // 0 none, 1 the upper (increment) arrow, 2 the lower one.
    int32_t xhighlightPart = 0;
    QColor xhighlightColor;  // light grey once drawn
    QColor xnormalColor;     // grey once drawn
    QColor xdisableColor;    // dark grey once drawn

    bool startTrackingAt(const QPointF& point, QWidget* view) override;
    void stopTracking(const QPointF& last, const QPointF& at, QWidget* view, bool mouseIsUp) override;
    void highlight(bool flag, const QRectF& frame, QWidget* view) override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view) override;
    // The colours of the upper and lower triangles now (invalid: not drawn).
    std::pair<QColor, QColor> triangleColors();
};
