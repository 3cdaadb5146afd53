#pragma once
// A scroller that floats over the content: only its knob is drawn (the slot is transparent), it
// shows at once when the position changes and fades out one second after the last change while the
// pointer is elsewhere, stays while the pointer rests on it and fades 0.3 s after the pointer leaves.

#include <QTimer>

#include "controls/TransScroller.h"

class QPropertyAnimation;

class OverlayScroller : public TransScroller {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    explicit OverlayScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The scroll position as a fraction of the range (0 at the start, 1 at the end).
    float floatValue() const;
    void setFloatValue(float value);

    // The painted opacity, 0 (invisible) to 1.
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    // Fades to transparent over the fade duration.
    void fadeOut();
    bool isFadePending() const { return fadeTimer_.isActive(); }

    // Timings in ms (tests set them to 0 or shorten them): the rest after a scroll before the fade,
    // the fade, and the fade-in when the pointer enters.
    void setTimings(int fadeDelayMs, int fadeMs, int enterMs);

    // The overlay's scroller width, the one the tiling reserves for the content: none.
    static double zeroWidth() { return 0.0; }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void drawKnobSlot(QPainter& painter, const QRectF& slot) override;

private:
    void animateAlpha(double to, int ms);

    double alpha_ = 1.0;
    QTimer fadeTimer_;
    // Owned by this scroller (its QObject child).
    QPropertyAnimation* animation_;
    int fadeMs_ = 300;
    int enterMs_ = 100;
};
