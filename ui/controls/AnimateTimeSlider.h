#pragma once
// A time window inside a fixed total: a coloured block (start and duration) on a dark strip along
// the bottom, with grip lines at both ends and a triangular handle standing on the strip under the
// block's end. Dragging the block moves the window (its length kept, inside the strip); dragging the
// handle changes the duration (at least 8 pt, never past the strip's end). The action is sent once,
// when a drag ends. A disabled slider shows only the strip, in a dim grey.
//
// The arithmetic and the press/drag/release steps live in AnimateTimeTrack, in Qt coordinates.

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <functional>

struct AnimateTimeTrack {
    enum class Grab { None, Resize, Move };
    static constexpr double kStripHeight = 14;
    static constexpr double kHandleHeight = 8;

    double width = 0;
    double height = 0;
    double maxTime = 5000;
    double startTime = 1000;
    double durTime = 3000;

    // Strip length L = width - 12; the strip starts 6 pt in.
    double length() const { return width - 12; }
    // Without a positive total or with a strip shorter than 1 pt only the strip is drawn and
    // presses are ignored.
    bool usable() const { return maxTime > 0 && length() >= 1; }
    double xOf(double t) const { return t * length() / maxTime + 6; }
    double startX() const { return xOf(startTime); }
    double endX() const { return xOf(startTime + durTime); }
    double stripTop() const { return height - kStripHeight; }
    QRectF stripRect() const { return {6, stripTop(), length(), kStripHeight}; }
    QRectF blockRect() const;
    // The handle: tip on the strip's top under the end, base 8 pt above, 12 pt wide.
    QPolygonF handle() const;

    // What a press at `p` grabs.
    Grab hit(QPointF p) const;
    // The new duration when the handle is dragged to x / the new start when the block, grabbed at
    // `grabX` with its start at `startAtPress`, is dragged to x.
    double durationForHandleAt(double x) const;
    double startForBlockAt(double x, double grabX, double startAtPress) const;
};

class AnimateTimeSlider : public QWidget {
    Q_OBJECT
public:
    explicit AnimateTimeSlider(QWidget* parent = nullptr);

    double maxTime() const { return track_.maxTime; }
    double startTime() const { return track_.startTime; }
    double durTime() const { return track_.durTime; }
    // A change smaller than 0.000002 is ignored; otherwise stored and repainted.
    void setMaxTime(double t);
    void setStartTime(double t);
    void setDurTime(double t);

    QColor bgColor() const { return bgColor_; }
    QColor knobColor() const { return knobColor_; }
    void setBgColor(const QColor& c) { bgColor_ = c; }
    void setKnobColor(const QColor& c) { knobColor_ = c; }

    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // Repaints asked for by the setters (tests read it).
    int updateCount() const { return updates_; }
    AnimateTimeTrack track() const;
    AnimateTimeTrack::Grab grab() const { return grab_; }
    QSize sizeHint() const override { return {212, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void update_();
    void dragTo(double x);
    void endDrag();

    AnimateTimeTrack track_;
    QColor bgColor_;
    QColor knobColor_;
    AnimateTimeTrack::Grab grab_ = AnimateTimeTrack::Grab::None;
    double grabX_ = 0;
    double startXAtPress_ = 0;
    int updates_ = 0;
    std::function<void()> action_;
};
