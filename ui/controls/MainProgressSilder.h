#pragma once
// The seek bar of the preview players: a thin bar, the elapsed part in a second colour and a round
// knob. The owner sets the position; while the user presses or drags, outside updates are ignored
// and every change of the position, then the end of the press, goes to the action with a flag that
// says whether the press continues. With filterEvent, clicks above the bar (away from the knob)
// fall through to the widgets behind.
//
// The geometry and the press/move/release rules live in ProgressSliderTrack, which the widget paints
// and feeds with its mouse events.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <mutex>

// The slider's values, geometry and press tracking, without a widget. Sizes are in points; the
// position is measured from 0 (with minValue 0, the usual case, the same as from minValue).
class ProgressSliderTrack {
public:
    // Ranges narrower than this draw the knob at the start and ignore presses.
    static constexpr double kMinimumRange = 0.0002;
    // Receives (value, continues): true for each change during a press, false at its end.
    using Send = std::function<void(double value, bool continues)>;

    double minValue = 0.0;
    double maxValue = 100.0;
    double currValue = 0.0;
    int barSize = 6;
    int knobSize = 11;
    bool filterEvent = false;
    bool mouseDown = false;
    QSizeF size;

    // Half the knob, in whole points.
    int delta() const { return knobSize / 2; }
    // The length the knob centre travels.
    double trackLength() const;
    double barY() const;
    double fraction() const;
    QPointF knobCenter() const;
    // The filled bar (a point wider than the track at both ends), the elapsed part, the knob's square.
    QRectF barRect() const;
    QRectF elapsedRect() const;
    QRectF knobRect() const;
    bool pointInKnob(QPointF point, QPointF knob) const;
    // With filterEvent: whether the slider takes a press at `point`; always true without.
    bool acceptsPoint(QPointF point) const;
    // The area that takes presses with filterEvent: the bar band down to the bottom, and the knob.
    QRegion inputRegion() const;
    // The value under x (0 to maxValue - minValue).
    double valueAt(double x) const;

    // A press at `point` (false: ignored, nothing tracked); a drag to `point`; the release.
    bool press(QPointF point, const Send& send);
    void drag(QPointF point, const Send& send);
    void release(const Send& send);
};

class MainProgressSilder : public QWidget {
    Q_OBJECT
public:
    explicit MainProgressSilder(QWidget* parent = nullptr);
    ~MainProgressSilder() override;

    double minValue() const;
    double maxValue() const;
    double currValue() const;
    double doubleValue() const { return currValue(); }
    int barSize() const;
    int knobSize() const;
    QColor barColor() const;
    QColor knobColor() const;
    bool filterEvent() const;
    bool isMouseDown() const;
    int tag() const;
    const ProgressSliderTrack& track() const { return track_; }

    void setMinValue(double value);
    void setMaxValue(double value);
    // Ignored while the user presses.
    void setCurrValue(double value);
    void setDoubleValue(double value) { setCurrValue(value); }
    void setBarSize(int size);
    void setKnobSize(int size);
    void setBarColor(const QColor& color);
    void setKnobColor(const QColor& color);
    void setFilterEvent(bool on);
    void setTag(int tag);

    // The action that takes the continue flag ("...isContinues:"); the plain action is used
    // only when there is none.
    void setContinuesAction(std::function<void(double value, bool continues)> action);
    void setAction(std::function<void()> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sendEvent(double value, bool continues);
    void update_();
    ProgressSliderTrack::Send sender();

    mutable std::recursive_mutex lock_;
    ProgressSliderTrack track_;
    QColor barColor_{Qt::white};
    QColor knobColor_{Qt::lightGray};
    int tag_ = 0;
    std::function<void(double, bool)> continuesAction_;
    std::function<void()> action_;
};
