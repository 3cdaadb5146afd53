#pragma once
// A sub-range chosen with two round knobs on one slot: the left knob's value counts from the
// minimum, the right knob's value back from the maximum. The slot between the knobs is highlighted
// and the pressed knob's centre lights up. The knobs may meet but never cross. A block hears the
// drag: phase 0 when a knob is pressed, 1 for each drag step (also when the press missed the
// knobs), 2 at the end; no action is sent otherwise. While a press is tracked the value setters are
// ignored; a press that loses the mouse ends as if released.
//
// Positions, geometry and the press/drag/release steps live in TwoKnobTrack.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

class TwoKnobSlider;

struct TwoKnobTrack {
    enum Knob { Left = 0, Right = 1, None = 2 };

    double width = 0;
    double height = 0;
    double minValue = 0;
    double maxValue = 100;
    double leftPos = 0;   // the left knob's position on the value axis
    double rightPos = 0;  // the right knob's position on the value axis
    double slotWidth = 4;
    double cornerRadius = 6;

    // The knob's fraction of the slot; 0 for an empty range.
    double fraction(double position) const;
    QRectF slotRect() const;
    QRectF knobRect(double position) const;
    QRectF leftKnobRect() const { return knobRect(leftPos); }
    QRectF rightKnobRect() const { return knobRect(rightPos); }
    QRectF highlightedSlotRect() const;
    // The value under x: minValue plus the fraction of the slot times the range (minValue for an
    // empty range).
    double positionAt(double x) const;
    // Places one knob, kept between the other knob and its end of the range.
    void validate(bool left, double position);
    // Which knob a press at `p` takes.
    Knob hit(QPointF p) const;
};

class TwoKnobSlider : public QWidget {
    Q_OBJECT
public:
    using SliderEvent = std::function<void(TwoKnobSlider* slider, int phase)>;

    explicit TwoKnobSlider(QWidget* parent = nullptr);

    // Range 0..100, both knobs at position 0, 4-pt slot, 6-pt radius, no knob lit, then the colours
    // that are still unset.
    void configureDefaultValues();

    double minValue() const { return track_.minValue; }
    double maxValue() const { return track_.maxValue; }
    void setMinValue(double v) { track_.minValue = v; }
    void setMaxValue(double v) { track_.maxValue = v; }
    double leftValue() const { return track_.leftPos; }
    // maxValue minus the right knob's position.
    double rightValue() const { return track_.maxValue - track_.rightPos; }
    // Ignored while a press is tracked.
    void setLeftValue(double v);
    void setRightValue(double v);
    double slotWidth() const { return track_.slotWidth; }
    double cornerRadius() const { return track_.cornerRadius; }
    void setSlotWidth(double w) { track_.slotWidth = w; }
    void setCornerRadius(double r) { track_.cornerRadius = r; }
    int knobHighlighted() const { return knobHighlighted_; }
    void setKnobHighlighted(int k) { knobHighlighted_ = k; }

    QColor foregroundColor() const { return foregroundColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    QColor knobColor() const { return knobColor_; }
    QColor knobHighlightColor() const { return knobHighlightColor_; }
    void setForegroundColor(const QColor& c) { foregroundColor_ = c; }
    void setBackgroundColor(const QColor& c) { backgroundColor_ = c; }
    void setKnobColor(const QColor& c) { knobColor_ = c; }
    void setKnobHighlightColor(const QColor& c) { knobHighlightColor_ = c; }

    void setSliderEvent(SliderEvent block) { sliderEvent_ = std::move(block); }

    TwoKnobTrack track() const;
    bool isTracking() const { return tracking_; }
    QSize sizeHint() const override { return {200, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateLeftOrRight(bool left, double x);
    void endTracking(const QPointF* release);
    void send(int phase);

    TwoKnobTrack track_;
    int knobHighlighted_ = TwoKnobTrack::None;
    bool accept_ = false;
    bool tracking_ = false;
    int drags_ = 0;
    QColor foregroundColor_;
    QColor backgroundColor_;
    QColor knobColor_;
    QColor knobHighlightColor_;
    SliderEvent sliderEvent_;
};
