#pragma once
// The drawing and geometry of a slider, kept apart from the widget (a cell): the value, its range,
// the orientation, tick marks, the pressed and enabled states, and where the bar, the knob and each
// tick mark sit inside the control's frame. The base draws a plain look; the flat cells of the kit
// override drawKnob, drawBarInside and drawTickMarks. Coordinates are the widget's (y down).
//
// Geometry: the knob is a square of knobThickness() centred on the value's position, which runs from
// half a knob in from one end to half a knob in from the other (the maximum at the top of a vertical
// slider). The bar spans the control less 2 points at each end, 4 points thick. Tick marks sit at
// the same positions as the knob's centre for evenly spaced values; with tick marks below (or right)
// the bar moves up (left) by 4 points to make room for them.

#include <QRectF>

class QPainter;
class QWidget;

class BasicSliderCell {
public:
    enum TickMarkPosition { kTicksBelow = 0, kTicksAbove = 1 };

    BasicSliderCell() = default;
    virtual ~BasicSliderCell() = default;
    BasicSliderCell(const BasicSliderCell&) = delete;
    BasicSliderCell& operator=(const BasicSliderCell&) = delete;

    // The widget the cell draws in (not owned; null while the cell is not installed).
    QWidget* controlView() const { return controlView_; }
    void setControlView(QWidget* view) { controlView_ = view; }

    double minValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    double doubleValue() const { return value_; }
    // Kept inside the range (a value outside it is clamped, as the platform slider does).
    void setDoubleValue(double v);
    bool isVertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // The knob is pressed.
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; }
    int numberOfTickMarks() const { return tickCount_; }
    void setNumberOfTickMarks(int count) { tickCount_ = count < 0 ? 0 : count; }
    int tickMarkPosition() const { return tickPosition_; }
    void setTickMarkPosition(int position) { tickPosition_ = position; }
    bool allowsTickMarkValuesOnly() const { return tickValuesOnly_; }
    void setAllowsTickMarkValuesOnly(bool on) { tickValuesOnly_ = on; }
    // 20 points, 16 for the small control size.
    double knobThickness() const { return smallSize_ ? 16.0 : 20.0; }
    bool isSmallControlSize() const { return smallSize_; }
    void setSmallControlSize(bool on) { smallSize_ = on; }

    // (value - min) / (max - min), 0 for an empty range.
    double fraction() const;
    // Geometry inside `frame` (the control's bounds); `flipped` is always true here (y down) and
    // kept for the drawing methods' sake.
    QRectF barRectFlipped(const QRectF& frame) const;
    QRectF knobRectFlipped(const QRectF& frame) const;
    QRectF rectOfTickMarkAtIndex(const QRectF& frame, int index) const;
    // The value under a point of the control (along its axis), inside the range; snapped to the
    // nearest tick's value when only tick values are allowed.
    double valueAtPoint(const QRectF& frame, double x, double y) const;

    // Draws the whole slider: bar, tick marks, knob.
    void drawWithFrame(QPainter& painter, const QRectF& frame);
    virtual void drawBarInside(QPainter& painter, const QRectF& bar, bool flipped);
    virtual void drawKnob(QPainter& painter, const QRectF& knob);
    virtual void drawTickMarks(QPainter& painter);

protected:
    // The frame of the drawing in progress (the control's bounds when none is running).
    QRectF currentFrame() const;
    // Fills every tick mark's rectangle with white at alpha 0.06 (enabled) or 0.03 (disabled), when
    // the cell has a control view and tick marks.
    void fillTickMarksFaintly(QPainter& painter);

private:
    double travelStart(const QRectF& frame) const;
    double travelLength(const QRectF& frame) const;

    QWidget* controlView_ = nullptr;
    double minValue_ = 0.0;
    double maxValue_ = 1.0;
    double value_ = 0.0;
    bool vertical_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    int tickCount_ = 0;
    int tickPosition_ = kTicksBelow;
    bool tickValuesOnly_ = false;
    bool smallSize_ = false;
    const QRectF* drawingFrame_ = nullptr;  // set while drawWithFrame runs
};
