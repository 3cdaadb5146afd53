#pragma once
// A thin slider, vertical by default, with a coloured fill from the minimum to the value, a dark
// remainder, a round knob (a child view the mouse passes through) and short stick marks on both
// sides of the track, every fifth one longer when the count allows. Dragging the knob moves the
// value by the pointer's travel since the press (no jump to the pointer), clamped to the range; a
// press away from the knob changes nothing. The block hears the value on every press and release,
// and during drags when continueEvents is on. Values set in code are stored unclamped.
//
// Vertical sliders grow upwards: the minimum is at the bottom. Geometry and tracking live in
// StickSliderTrack (Qt coordinates).

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <QWidget>

#include <functional>

struct StickSliderTrack {
    double width = 0;
    double height = 0;
    double minValue = 0;
    double maxValue = 100;
    double value = 50;
    bool vertical = true;
    double sliderWidth = 3;
    int stickCount = 21;

    // The value's fraction of the range (0 for an empty range; not clamped).
    double fraction() const;
    QRectF sliderRect() const;
    double trackLength() const;
    // The fill's length along the track.
    double fillLength() const;
    QRectF fillRect() const;
    QRectF remainderRect() const;
    // Always 12 x 12, centred on the track at the fill's end.
    QRectF knobRect() const;
    // The marks on both sides of the track: pairs of lines, index by index.
    QVector<QLineF> sticks() const;
    // A point's coordinate along the track, growing from the minimum's end.
    double along(QPointF p) const { return vertical ? height - p.y() : p.x(); }
    // The value after a drag from `pressAt` (where the value was `pressValue`) to `at`.
    double dragValue(double pressValue, double pressAt, double at) const;
};

// The knob: a dark capsule with a light rim. The mouse passes through it to the slider.
class KnobView : public QWidget {
    Q_OBJECT
public:
    explicit KnobView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DoubleStickSlider : public QWidget {
    Q_OBJECT
public:
    explicit DoubleStickSlider(QWidget* parent = nullptr);

    double value() const { return track_.value; }
    double doubleValue() const { return track_.value; }
    float floatValue() const { return static_cast<float>(track_.value); }
    // Truncated towards zero.
    int intValue() const { return static_cast<int>(track_.value); }
    long long integerValue() const { return static_cast<long long>(track_.value); }
    // Stored as given (not clamped) and repainted.
    void setValue(double v);
    void setDoubleValue(double v) { setValue(v); }
    void setFloatValue(float v) { setValue(v); }
    void setIntValue(int v) { setValue(v); }
    void setIntegerValue(long long v) { setValue(static_cast<double>(v)); }

    double minValue() const { return track_.minValue; }
    double maxValue() const { return track_.maxValue; }
    void setMinValue(double v);
    void setMaxValue(double v);
    bool vertical() const { return track_.vertical; }
    void setVertical(bool on);
    double sliderWidth() const { return track_.sliderWidth; }
    void setSliderWidth(double w);
    int stickCount() const { return track_.stickCount; }
    void setStickCount(int n);
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor& c);
    bool displayStick() const { return displayStick_; }
    void setDisplayStick(bool on) { displayStick_ = on; }
    bool continueEvents() const { return continueEvents_; }
    void setContinueEvents(bool on) { continueEvents_ = on; }
    void setDragEvent(std::function<void(double)> block) { dragEvent_ = std::move(block); }

    KnobView* sliderKnob() const { return knob_; }
    StickSliderTrack track() const;
    bool isDragging() const { return downInRect_; }
    QSize sizeHint() const override { return track_.vertical ? QSize(40, 140) : QSize(140, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeKnob();
    void changed();
    void report();
    void endPress(const QPointF* release);

    StickSliderTrack track_;
    QColor foreColor_{Qt::blue};
    bool displayStick_ = true;
    bool continueEvents_ = true;
    bool downInRect_ = false;
    bool pressed_ = false;
    double mouseDownLoc_ = 0;
    double mouseDownValue_ = 0;
    std::function<void(double)> dragEvent_;
    KnobView* knob_;  // owned by this view (a child)
};
