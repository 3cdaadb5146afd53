#pragma once
// The two-arrow stepper (the kit's stand-in for the platform stepper): a press on the upper half
// adds the increment, on the lower half subtracts it, and holding the press repeats after a delay.
// The value stays in [min, max] or wraps round when valueWraps is on; the action is sent after
// every change. Drawing and the pressed arrow are its cell's (StepperCell; ExtStepperCell draws
// two triangles).

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ArrowStepper;

// The stepper's cell: what it draws and how it follows a press. Points are the control's (y down).
class StepperCell {
public:
    virtual ~StepperCell() = default;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // A press begins at `point`; answers whether tracking goes on.
    virtual bool startTrackingAt(const QPointF& point, QWidget* view);
    virtual void stopTracking(const QPointF& last, const QPointF& at, QWidget* view, bool mouseIsUp);
    virtual void highlight(bool flag, const QRectF& frame, QWidget* view);
    // The plain look: two grey arrows.
    virtual void drawInteriorWithFrame(QPainter& painter, const QRectF& frame, QWidget* view);

private:
    bool enabled_ = true;
};

class ArrowStepper : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(ArrowStepper* sender)>;

    explicit ArrowStepper(QWidget* parent = nullptr);
    ~ArrowStepper() override;

    StepperCell* cell() const { return cell_.get(); }
    void setCell(std::unique_ptr<StepperCell> cell);

    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    double minValue() const { return min_; }
    void setMinValue(double v) { min_ = v; }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { max_ = v; }
    double increment() const { return increment_; }
    void setIncrement(double v) { increment_ = v; }
    bool valueWraps() const { return wraps_; }
    void setValueWraps(bool on) { wraps_ = on; }
    bool autorepeat() const { return autorepeat_; }
    void setAutorepeat(bool on) { autorepeat_ = on; }
    void setAction(Action action) { action_ = std::move(action); }
    // Steps once up (+1) or down (-1) and sends the action when the value changed.
    void step(int direction);

    QSize sizeHint() const override { return {15, 22}; }

Q_SIGNALS:
    void valueChanged(double value);

protected:
    // The platform's press handling (the press; the release ends it): tracking starts in the cell,
    // one step at once and repeated steps while held.
    virtual void mouseDown(QMouseEvent* event);
    virtual void mouseUp(QMouseEvent* event);
    // Ends a press (release, hiding or disabling): the repeat stops and the cell un-highlights.
    virtual void endPress(const QPointF& at);

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<StepperCell> cell_;
    Action action_;
    QTimer repeat_;
    double value_ = 0.0;
    double min_ = 0.0;
    double max_ = 59.0;
    double increment_ = 1.0;
    bool wraps_ = false;
    bool autorepeat_ = true;
    int direction_ = 0;  // of the press being tracked
    QPointF pressPoint_;
};
