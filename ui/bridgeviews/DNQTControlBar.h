#pragma once
// The floating control bar of the full-screen preview: a small frameless window near the bottom of
// the screen with play/pause, back, forward, a position slider between the current and the total
// time, and a button that leaves full screen. It fades out when the pointer rests outside it (and
// hides the cursor until the pointer moves) and comes back on pointer activity anywhere in the
// application. It reports to its delegate, the full-screen container.

#include <QPointer>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <memory>

class DNBarControl;
class DNControlAirPlay;
class DNControlPlayPause;
class DNQTControlBar;
class QLabel;
class QPropertyAnimation;

class DNQTControlBarDelegate {
public:
    virtual ~DNQTControlBarDelegate() = default;
    // The slider moved to `position`; `moreComing` is false for the last position of a drag.
    virtual void controlBarPositionDidChanged(DNQTControlBar* bar, double position, bool moreComing) = 0;
    // The play/pause control was clicked; `state` is the control's current state (unchanged by the click).
    virtual void controlBarPlayStateDidChanged(DNQTControlBar* bar, int state) = 0;
    // 0 back, 1 forward.
    virtual void controlBarPlayItemDidChanged(DNQTControlBar* bar, int item) = 0;
    virtual void controlBarExitFullScreenClicked(DNQTControlBar* bar) = 0;
};

// The bar's delayed auto-hide. The bar uses a main-thread QTimer; tests hand in their own.
class ControlBarTimer {
public:
    virtual ~ControlBarTimer() = default;
    // Runs `fn` once after `ms`, replacing any call still pending.
    virtual void schedule(int ms, std::function<void()> fn) = 0;
    virtual void cancel() = 0;
};

// The position slider: values are doubles, and while the user holds the knob the range and the
// value stay where the user has them, whatever updates arrive.
class FSNSSlider : public QSlider {
public:
    // `mouseUp` is true for the position sent as the button goes up.
    using Action = std::function<void(FSNSSlider*, bool mouseUp)>;

    explicit FSNSSlider(QWidget* parent = nullptr);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    double doubleValue() const { return value_; }
    // Each does nothing while the knob is held; a value that is not finite is ignored.
    void setMinValue(double value);
    void setMaxValue(double value);
    void setDoubleValue(double value);

    bool mouseDown() const { return mouseDown_; }
    void setMouseDown(bool down) { mouseDown_ = down; }
    void setAction(Action action) { action_ = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int kSteps = 100000;  // the knob's resolution over the range
    // Puts the knob under the pointer, takes its value and runs the action.
    void trackTo(const QPointF& point, bool mouseUp);
    void showValue();

    double min_ = 0;
    double max_ = 1;
    double value_ = 0;
    bool mouseDown_ = false;
    Action action_;
};

// The bar's background: a rectangle with corners of radius 5, dark and translucent with a light
// hairline. A drag on it moves the bar's window.
class DNQTControlView : public QWidget {
public:
    explicit DNQTControlView(QWidget* parent = nullptr);
    static QColor fillColor() { return QColor::fromRgbF(0.12F, 0.12F, 0.12F, 0.8F); }
    static QColor strokeColor() { return QColor::fromRgbF(0.55F, 0.55F, 0.55F, 0.4F); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint grab_;  // the pointer's offset from the window's corner while dragging
};

class DNQTControlBar : public QWidget {
public:
    static constexpr QSize kContentSize{460, 66};
    static constexpr int kFirstHideMs = 3500;  // after showing
    static constexpr int kHideMs = 3000;       // after each pointer event
    static constexpr int kFadeMs = 250;

    // A bar of 460 x 66 placed at the bottom centre of its screen, with its controls made. A window
    // of its own (no parent): the container owns it. `timer` null: a main-thread QTimer.
    explicit DNQTControlBar(std::unique_ptr<ControlBarTimer> timer = nullptr);
    static std::unique_ptr<DNQTControlBar> QTControlBar() { return std::make_unique<DNQTControlBar>(); }
    // Removes the event filter and shows the cursor again when the bar hid it.
    ~DNQTControlBar() override;
    DNQTControlBar(const DNQTControlBar&) = delete;
    DNQTControlBar& operator=(const DNQTControlBar&) = delete;

    void setControlDelegate(DNQTControlBarDelegate* delegate) { controlDelegate_ = delegate; }
    DNQTControlBarDelegate* controlDelegate() const { return controlDelegate_; }
    // Where the pointer is, in global coordinates (QCursor::pos() unless replaced, for tests).
    void setPointerLocator(std::function<QPoint()> locator) { pointer_ = std::move(locator); }

    // Centred horizontally, 10 points above the bottom of the bar's screen.
    void initPositionWithAnimated(bool animated);
    // Shows the bar, watches the application's pointer events and schedules the first auto-hide.
    void makeKeyAndOrderFront();
    // Stops watching, shows the cursor again, cancels the auto-hide and takes the window down.
    void orderOut();
    // Hides the cursor and fades the bar out, unless the pointer is over the bar.
    void autoHide();
    // Opacity 0 when hidden, else 1: a 0.25 s ease-out fade when animated, else at once.
    void setHiden(bool hidden, bool animated);
    bool isHiden() const { return hiden_; }
    // The slider's range and value (each left alone while the knob is held), and the two times.
    void updateTime(double value, double min, double max, double framerate);

    DNControlPlayPause* playPause() const { return playPause_; }
    DNBarControl* backward() const { return backward_; }
    DNBarControl* forward() const { return forward_; }
    DNControlAirPlay* exitButton() const { return exit_; }
    QLabel* timeLeft() const { return timeLeft_; }
    QLabel* timeRight() const { return timeRight_; }
    FSNSSlider* progressBar() const { return progressBar_; }
    DNQTControlView* controlView() const { return controlView_; }
    // True while the bar keeps the cursor hidden (until the pointer moves).
    bool hidesCursor() const { return cursorHidden_; }
    bool isMonitoring() const { return monitoring_; }

    void onPlayingProgressChanged(double value, bool moreComing);
    void onPlayPauseClicked();
    void onBackwardClicked();
    void onForwardClicked();
    void onExitFullScreen();

protected:
    // The event monitor: left press, right release and pointer moves anywhere in the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup();
    void createControls();
    void handlePorgressSlider(bool mouseUp);
    void removeMonitor();
    void showCursor();

    DNQTControlBarDelegate* controlDelegate_ = nullptr;  // not owned: the full-screen container
    std::unique_ptr<ControlBarTimer> timer_;
    std::function<QPoint()> pointer_;
    bool hiden_ = false;
    bool monitoring_ = false;
    bool orderedIn_ = false;  // between makeKeyAndOrderFront and orderOut
    bool cursorHidden_ = false;
    // Children of this window (or of its content view).
    DNQTControlView* controlView_ = nullptr;
    DNControlPlayPause* playPause_ = nullptr;
    DNBarControl* backward_ = nullptr;
    DNBarControl* forward_ = nullptr;
    DNControlAirPlay* exit_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* timeRight_ = nullptr;
    FSNSSlider* progressBar_ = nullptr;
    QPointer<QPropertyAnimation> fade_;  // owned by this window while it runs
};
