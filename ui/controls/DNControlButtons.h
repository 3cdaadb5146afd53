#pragma once
// The buttons of the player's full-screen control bar: small views that fill a vector icon in
// translucent white (opaque white while pressed) and run their action when the mouse is released
// over them. DNBarControl is the base; each subclass supplies its icon and its own size.
//
// Icons are built in a y-up frame (origin at the bottom left) and handed out flipped into the
// widget's y-down frame; shapes symmetric about the middle line come out the same either way.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QWidget>
#include <functional>

// A closed triangle over `rect`: pointing right, apex (x + width, height / 2) and base line at
// x + 0.15 width from y = height to y = 0; pointing left, apex (x, height / 2) and base line at
// x + 0.85 width. It runs from y = 0 to y = height, whatever rect.y() is.
QPainterPath TriangleShapeInRect(bool pointRight, const QRectF& rect);

// The "leave full screen" picture: four corner arrows pointing inwards, white on transparent,
// drawn at `size` device pixels.
QImage ExitFullScreenImage(int size = 32);

class DNBarControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool mouseDown READ mouseDown WRITE setMouseDown NOTIFY mouseDownChanged)
public:
    // The action gets the button; the button does not own what the function captures.
    using Action = std::function<void(DNBarControl*)>;

    explicit DNBarControl(const QRect& frame, QWidget* parent = nullptr);

    static constexpr QSize kBarControlSize{25, 25};
    static DNBarControl* barControl(const QRect& frame, QWidget* parent = nullptr) {
        return made(new DNBarControl(frame, parent));
    }
    static DNBarControl* barControl(QWidget* parent = nullptr) { return barControl(QRect({0, 0}, kBarControlSize), parent); }

    // The icon in widget coordinates; empty in the base class (nothing is drawn).
    virtual QPainterPath controlShape() const;
    static QColor normalColor() { return QColor::fromRgbF(1, 1, 1, 0.75F); }
    static QColor mouseDownColor() { return QColor::fromRgbF(1, 1, 1, 1); }
    // The colour the icon is filled with now.
    QColor stateColor() const { return mouseDown_ ? mouseDownColor() : normalColor(); }

    bool mouseDown() const { return mouseDown_; }
    // Notifies (mouseDownChanged) and repaints.
    void setMouseDown(bool down);
    const Action& action() const { return action_; }
    void setAction(Action action) { action_ = std::move(action); }

    QSize sizeHint() const override { return size(); }

Q_SIGNALS:
    void mouseDownChanged(bool down);

protected:
    // What assistive technology calls the control (through LocalizedString).
    virtual QString accessibleTitle() const { return {}; }
    // A control just made by a barControl maker, named; owned by its parent when it has one, else by
    // the caller.
    template <class Control>
    static Control* made(Control* control) {
        nameControl(control);
        return control;
    }
    static void nameControl(DNBarControl* control);
    // `path` built in the y-up frame, mapped into the widget's y-down frame.
    QPainterPath flipped(const QPainterPath& path) const;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mouseDown_ = false;
    Action action_;
};

// Gives a control class its barControl makers: a new control of that class in a given frame, or at
// the class's own size (kBarControlSize) at the origin.
template <class Control>
class DNBarControlOf : public DNBarControl {
public:
    using DNBarControl::DNBarControl;
    static Control* barControl(const QRect& frame, QWidget* parent = nullptr) { return made(new Control(frame, parent)); }
    static Control* barControl(QWidget* parent = nullptr) {
        return barControl(QRect({0, 0}, Control::kBarControlSize), parent);
    }
};

// Play/pause/stop: state 0 shows the pause bars, 1 the play triangle, 2 the stop square, any other
// value nothing.
class DNControlPlayPause : public DNBarControlOf<DNControlPlayPause> {
    Q_OBJECT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
public:
    using DNBarControlOf::DNBarControlOf;
    static constexpr QSize kBarControlSize{25, 25};

    int state() const { return state_; }
    // Notifies (stateChanged) and repaints.
    void setState(int state);
    QPainterPath controlShape() const override;

Q_SIGNALS:
    void stateChanged(int state);

protected:
    QString accessibleTitle() const override;

private:
    int state_ = 0;
};

// Two right-pointing triangles overlapping by 3 points.
class DNControlForward : public DNBarControlOf<DNControlForward> {
public:
    using DNBarControlOf::DNBarControlOf;
    static constexpr QSize kBarControlSize{36, 18};
    QPainterPath controlShape() const override;

protected:
    QString accessibleTitle() const override { return QStringLiteral("Forward"); }
};

// Two left-pointing triangles overlapping by 3 points.
class DNControlBackward : public DNBarControlOf<DNControlBackward> {
public:
    using DNBarControlOf::DNBarControlOf;
    static constexpr QSize kBarControlSize{36, 18};
    QPainterPath controlShape() const override;

protected:
    QString accessibleTitle() const override { return QStringLiteral("Backward"); }
};

// A loudspeaker (a box and a cone) with 0 to 3 volume arcs stroked beside it.
class DNControlSound : public DNBarControlOf<DNControlSound> {
public:
    // From a frame (barControl included): no arc.
    using DNBarControlOf::DNBarControlOf;
    // Without a frame: one arc.
    explicit DNControlSound(QWidget* parent = nullptr);
    static constexpr QSize kBarControlSize{18, 18};

    int volume() const { return volume_; }
    void setVolume(int volume) { volume_ = volume; }  // shown at the next repaint
    QPainterPath controlShape() const override;
    // The arcs of `volume` (none for 0 or above 3), in widget coordinates.
    QPainterPath volumeShape(int volume) const;

protected:
    QString accessibleTitle() const override { return QStringLiteral("Volume"); }
    void drawVolumeShape(QPainter& painter, int volume) const;
    void paintEvent(QPaintEvent* event) override;

private:
    int volume_ = 0;
};

// Three rows of a dot and a bar, under an upward arrow.
class DNControlPlayList : public DNBarControlOf<DNControlPlayList> {
public:
    using DNBarControlOf::DNBarControlOf;
    static constexpr QSize kBarControlSize{18, 20};
    QPainterPath controlShape() const override;
    // Parts of the icon, in the y-up frame: a dot and a bar in `rect`, and the arrow over `rect`.
    static QPainterPath pointAndLine(const QRectF& rect);
    static QPainterPath arrowInRect(const QRectF& rect);

protected:
    QString accessibleTitle() const override { return QStringLiteral("Play List"); }
};

// The "leave full screen" picture scaled into the bounds; no shape, no pressed colour.
class DNControlAirPlay : public DNBarControlOf<DNControlAirPlay> {
public:
    using DNBarControlOf::DNBarControlOf;
    static constexpr QSize kBarControlSize{25, 25};

    bool highlight() const { return highlight_; }
    void setHighlight(bool highlight);  // repaints; the drawing does not use it
    // Null until the first paint, which falls back to ExitFullScreenImage().
    const QImage& exitImage() const { return exitImage_; }
    void setExitImage(const QImage& image) { exitImage_ = image; }

protected:
    QString accessibleTitle() const override { return QStringLiteral("Exit Full Screen"); }
    void paintEvent(QPaintEvent* event) override;

private:
    bool highlight_ = false;
    QImage exitImage_;
};
