/*
 * Builds a floating playback bar that shows itself on pointer activity and fades out after a
 * pause. An application-wide event filter feeds setHiden and re-arms a one-shot timer, whose
 * callback autoHide blanks the cursor and starts the fade. The slider maps a range of doubles onto
 * integer steps and ignores outside updates while it is dragged, so playback and the user don't
 * pull at the same knob. Slider moves and button clicks end in calls to the control delegate,
 * which are dropped when none is set. The filter and the blank cursor act on the whole
 * application, so orderOut and the destructor both undo them.
 */
#include "bridgeviews/DNQTControlBar.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/TimeText.h"
#include "controls/DNControlButtons.h"

namespace {

// A time in milliseconds truncated to an integer; 0 for a value that is not a number, saturated at
// the ends of the range.
std::int64_t TruncatedMs(double ms) {
    // Must come first: every comparison with NaN is false, so it would slip past both range checks
    // into a cast whose result is undefined.
    if (std::isnan(ms)) {
        return 0;
    }
    // The limit lies a little below 2^63 (about 9.223e18), so whatever passes fits into 64 bits.
    // 1234.9 gives 1234, -1.5 gives -1, and 1e19 gives INT64_MAX.
    if (ms >= 9.2e18) {
        return INT64_MAX;
    }
    if (ms <= -9.2e18) {
        return INT64_MIN;
    }
    return static_cast<std::int64_t>(ms);
}

QString Timecode(double ms, double framerate) {
    return QString::fromStdString(MsToTimecode(TruncatedMs(ms), framerate));
}

// The "ease out" timing curve: a cubic Bezier through (0, 0), (0.58, 1) to (1, 1).
QEasingCurve EaseOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The timer used when the bar is given none. It holds one callback at a time, so a new schedule
// replaces the one still pending.
class QtControlBarTimer : public ControlBarTimer {
public:
    QtControlBarTimer() {
        timer_.setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the bar must not go before its time.
        timer_.setTimerType(Qt::PreciseTimer);
        // The timer is the context: the connection ends with it.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // Called through a copy because schedule() assigns fn_; without it, a callback that
            // schedules again would destroy the function object it is running in.
            const std::function<void()> fn = fn_;  // the call may schedule the next one
            if (fn) {
                fn();
            }
        });
    }
    // Starting a running QTimer restarts it, so the delay counts from the latest call and the
    // earlier callback never fires.
    void schedule(int ms, std::function<void()> fn) override {
        fn_ = std::move(fn);
        timer_.start(ms);
    }
    // Also drops the callback, and with it whatever it captured.
    void cancel() override {
        timer_.stop();
        fn_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fn_;
};

}  // namespace

// ---- FSNSSlider ----

FSNSSlider::FSNSSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // QSlider works in integers, so it only holds a step from 0 to kSteps. The real numbers live
    // in min_, max_ and value_.
    setRange(0, kSteps);
    setFocusPolicy(Qt::NoFocus);
}

// Values arriving during a drag are dropped, not kept for later; the next update after the release
// brings the knob up to date. NaN and infinity are refused because they would spoil the fraction
// in showValue. The two setters below follow the same rule.
void FSNSSlider::setMinValue(double value) {
    if (mouseDown_ || !std::isfinite(value)) {
        return;
    }
    min_ = value;
    showValue();
}

void FSNSSlider::setMaxValue(double value) {
    if (mouseDown_ || !std::isfinite(value)) {
        return;
    }
    max_ = value;
    showValue();
}

void FSNSSlider::setDoubleValue(double value) {
    if (mouseDown_ || !std::isfinite(value)) {
        return;
    }
    value_ = value;
    showValue();
}

// Places the knob from the three doubles: with a range of 0 to 200, a value of 50 lands at a
// quarter of kSteps. Values outside the range rest at the nearer end, while value_ itself stays
// unclamped. An empty or reversed range puts the knob at 0 and avoids the division.
void FSNSSlider::showValue() {
    int position = 0;
    if (max_ > min_) {
        const double fraction = std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
        position = static_cast<int>(std::lround(fraction * kSteps));
    }
    // Keeps programmatic moves from emitting valueChanged, so only user input is reported, through
    // action_.
    const QSignalBlocker quiet(this);
    setValue(position);
}

// Moves the knob's centre under the pointer and reports the new value. With a groove 300 wide at x
// 0 and a handle 20 wide, the span is 280; a pointer at 150 gives 140, which is half of kSteps.
void FSNSSlider::trackTo(const QPointF& point, bool mouseUp) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int span = groove.width() - handle.width();
    const int at = static_cast<int>(std::lround(point.x())) - handle.width() / 2 - groove.x();
    // std::clamp needs its lower bound not above the upper one, hence max(span, 0) for a groove
    // narrower than the handle. The position is then 0.
    const int position = QStyle::sliderValueFromPosition(0, kSteps, std::clamp(at, 0, std::max(span, 0)), span);
    {
        const QSignalBlocker quiet(this);
        setValue(position);
    }
    // Computed back from the step, so a dragged value is a multiple of (max - min) / kSteps above
    // min_. It is set before the action runs, so a handler that reads the slider gets the new
    // value.
    value_ = max_ > min_ ? min_ + (max_ - min_) * position / kSteps : min_;
    if (action_) {
        action_(this, mouseUp);
    }
}

// Replaces QSlider's own handling: a press anywhere jumps the knob there and begins a drag. Other
// buttons are ignored, so the event passes on to the parent.
void FSNSSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseDown_ = true;
    setSliderDown(true);
    trackTo(event->position(), false);
}

void FSNSSlider::mouseMoveEvent(QMouseEvent* event) {
    if (mouseDown_) {
        trackTo(event->position(), false);
    }
}

void FSNSSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseDown_) {
        return;
    }
    // The last position goes out while the knob still counts as held, then the knob is let go.
    trackTo(event->position(), true);
    setSliderDown(false);
    // Cleared last, so a position the action's receiver sets during the final report is still
    // dropped.
    mouseDown_ = false;
}

void FSNSSlider::wheelEvent(QWheelEvent* event) {
    event->ignore();  // the position changes only by dragging
}

// ---- DNQTControlView ----

DNQTControlView::DNQTControlView(QWidget* parent) : QWidget(parent) {}

void DNQTControlView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, fillColor());
    p.strokePath(path, QPen(strokeColor(), 1));
}

void DNQTControlView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Distance from the window's corner to the pointer, reused on each move. With the window
        // at (100, 800) and the pointer at (130, 820) it is (30, 20); dragging the pointer to
        // (230, 820) puts the window at (200, 800).
        grab_ = event->globalPosition().toPoint() - window()->pos();
    }
}

void DNQTControlView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        window()->move(event->globalPosition().toPoint() - grab_);
    }
}

// ---- DNQTControlBar ----

DNQTControlBar::DNQTControlBar(std::unique_ptr<ControlBarTimer> timer)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      timer_(timer ? std::move(timer) : std::make_unique<QtControlBarTimer>()),
      pointer_([] { return QCursor::pos(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Together with the window flag against focus, this lets the bar appear without taking the
    // keyboard from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kContentSize);
    controlView_ = new DNQTControlView(this);  // owned by this window
    controlView_->setGeometry(rect());
    setup();
}

// The event filter and the override cursor belong to the application and would outlast the bar, so
// both are taken back here. Cancelling the timer drops the callback that captured this.
DNQTControlBar::~DNQTControlBar() {
    removeMonitor();
    showCursor();
    timer_->cancel();
}

void DNQTControlBar::setup() {
    initPositionWithAnimated(false);
    createControls();
}

void DNQTControlBar::initPositionWithAnimated(bool animated) {
    const QScreen* where = screen();
    const QRect s = where != nullptr ? where->geometry() : QRect();
    // Centred horizontally, with the lower edge 10 above the bottom of the screen. On a 1920 by
    // 1080 screen at (0, 0), a bar of 400 by 60 would go to (760, 1010).
    const QPoint to(s.x() + static_cast<int>((s.width() - width()) * 0.5), s.y() + s.height() - 5 - 5 - height());
    if (!animated) {
        move(to);
        return;
    }
    auto* slide = new QPropertyAnimation(this, "pos", this);  // deletes itself when done
    slide->setDuration(kFadeMs);
    slide->setEndValue(to);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Lays out the children once, from the fixed window size: slider and time labels along the bottom,
// buttons along the top. The slider comes first because the labels take their x from it.
void DNQTControlBar::createControls() {
    const int w = width();
    const int h = height();

    progressBar_ = new FSNSSlider(controlView_);
    const int sliderHeight = progressBar_->sizeHint().height();
    const int sliderX = (w - 300) / 2;
    progressBar_->setGeometry(sliderX, h - 8 - sliderHeight, 300, sliderHeight);
    progressBar_->setAction([this](FSNSSlider*, bool mouseUp) { handlePorgressSlider(mouseUp); });

    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    const QFontMetrics metrics(font);
    // Measured with a text one digit longer than the labels' first one, plus a small margin, so a
    // longer timecode still fits.
    const QSize labelSize(metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + 4, metrics.height() + 2);
    const auto makeLabel = [&](int x, Qt::Alignment alignment) {
        auto* label = new QLabel(QStringLiteral("00:00:00.00"), controlView_);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgbF(0.8F, 0.8F, 0.8F, 0.9F));
        label->setPalette(palette);
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setGeometry(x, h - 10 - labelSize.height(), labelSize.width(), labelSize.height());
        return label;
    };
    timeLeft_ = makeLabel(sliderX - labelSize.width() - 2, Qt::AlignRight);
    timeRight_ = makeLabel(sliderX + 300 + 2, Qt::AlignLeft);

    // Placed before its neighbours, whose x is derived from it: forward starts 20 past its right
    // edge, backward ends 20 before its left edge.
    playPause_ = DNControlPlayPause::barControl(controlView_);
    const QSize playSize = playPause_->size();
    playPause_->move((w - playSize.width()) / 2, 10);
    playPause_->setAction([this](DNBarControl*) { onPlayPauseClicked(); });

    forward_ = DNControlForward::barControl(controlView_);
    forward_->move(playPause_->x() + playSize.width() + 20, 13);
    forward_->setAction([this](DNBarControl*) { onForwardClicked(); });

    backward_ = DNControlBackward::barControl(controlView_);
    backward_->move(playPause_->x() - backward_->width() - 20, 13);
    backward_->setAction([this](DNBarControl*) { onBackwardClicked(); });

    exit_ = DNControlAirPlay::barControl(QRect(w - 15 - 10, 10, 15, 15), controlView_);
    exit_->setAction([this](DNBarControl*) { onExitFullScreen(); });
}

// Shows the bar, starts watching events and arms the first countdown, which has its own length,
// kFirstHideMs. A repeated call leaves the filter in place and only restarts the countdown.
void DNQTControlBar::makeKeyAndOrderFront() {
    orderedIn_ = true;
    show();
    raise();
    if (!monitoring_) {
        qApp->installEventFilter(this);
        monitoring_ = true;
    }
    timer_->schedule(kFirstHideMs, [this] { autoHide(); });
}

// Takes the bar down at once, without a fade. Filter and timer go first, so no event or timeout
// shows or fades it again, and a cleared orderedIn_ keeps setHiden from calling show().
void DNQTControlBar::orderOut() {
    removeMonitor();
    showCursor();
    timer_->cancel();
    orderedIn_ = false;
    if (fade_ != nullptr) {
        fade_->stop();
    }
    hide();
}

void DNQTControlBar::removeMonitor() {
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
}

// Override cursors form a stack in Qt, and each restore pops one. The flag pairs it with the
// single push in autoHide, so a cursor set elsewhere is not popped.
void DNQTControlBar::showCursor() {
    if (cursorHidden_) {
        QGuiApplication::restoreOverrideCursor();
        cursorHidden_ = false;
    }
}

void DNQTControlBar::autoHide() {
    // Both sides are in global screen coordinates. pointer_ is a replaceable function that by
    // default reads QCursor::pos().
    if (frameGeometry().contains(pointer_())) {
        return;  // the pointer rests on the bar: it stays until the next event re-arms the timer
    }
    if (!cursorHidden_) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        cursorHidden_ = true;
    }
    setHiden(true, true);
}

// Fades towards shown or hidden. A fade already running the right way is left alone, so frequent
// mouse moves don't restart it. A change of direction stops it and starts another, which has no
// start value and so sets out from the current opacity: interrupted at 0.4, it goes from 0.4 to 1.
void DNQTControlBar::setHiden(bool hidden, bool animated) {
    const bool changed = hiden_ != hidden;
    hiden_ = hidden;
    const double target = hidden ? 0.0 : 1.0;
    if (fade_ != nullptr) {
        if (!changed && fade_->state() == QAbstractAnimation::Running) {
            return;  // already fading that way
        }
        fade_->stop();  // deletes itself
        fade_ = nullptr;
    }
    if (!hidden && orderedIn_ && !isVisible()) {
        show();
    }
    // A window at opacity 0 is taken down as well: without a compositor the opacity shows nothing.
    if (!animated || windowOpacity() == target) {
        setWindowOpacity(target);
        if (hidden) {
            hide();
        }
        return;
    }
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);  // deletes itself when stopped
    fade->setDuration(kFadeMs);
    fade->setEasingCurve(EaseOut());
    fade->setEndValue(target);
    if (hidden) {
        QObject::connect(fade, &QAbstractAnimation::finished, this, [this] {
            // Checked again at the end, since the bar may have been asked back while the fade was
            // running.
            if (hiden_) {
                hide();
            }
        });
    }
    fade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Range first, then value, so the last knob placement uses all three new numbers. During a drag
// the slider ignores them while both labels still follow. The right label shows the end of the
// range, not the time remaining.
void DNQTControlBar::updateTime(double value, double min, double max, double framerate) {
    progressBar_->setMinValue(min);
    progressBar_->setMaxValue(max);
    progressBar_->setDoubleValue(value);
    timeLeft_->setText(Timecode(value, framerate));
    timeRight_->setText(Timecode(max, framerate));
}

bool DNQTControlBar::eventFilter(QObject* watched, QEvent* event) {
    // Each pointer event reaches the window first, then the widget under it: count it once.
    if (!watched->isWindowType()) {
        return false;
    }
    bool monitored = false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Three things count as activity: a left press, a right release, and a move with no
            // button held. Everything else leaves bar and countdown alone.
            monitored = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            break;
        case QEvent::MouseButtonRelease:
            monitored = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
            break;
        case QEvent::MouseMove:
            showCursor();  // hidden only until the pointer moves
            // A move with a button held brings the cursor back but neither shows the bar nor
            // restarts the countdown.
            monitored = static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
            break;
        default:
            break;
    }
    if (monitored) {
        setHiden(false, true);
        // Each counted event replaces the pending timeout, so the bar hides only after kHideMs
        // without activity.
        timer_->schedule(kHideMs, [this] { autoHide(); });
    }
    return false;  // the event goes on unchanged
}

void DNQTControlBar::handlePorgressSlider(bool mouseUp) {
    // The flag is inverted on the way: presses and moves report moreComing as true, the release as
    // false, which marks the final position of a drag.
    onPlayingProgressChanged(progressBar_->doubleValue(), !mouseUp);
}

void DNQTControlBar::onPlayingProgressChanged(double value, bool moreComing) {
    if (controlDelegate_ != nullptr) {
        controlDelegate_->controlBarPositionDidChanged(this, value, moreComing);
    }
}

void DNQTControlBar::onPlayPauseClicked() {
    if (controlDelegate_ != nullptr) {
        controlDelegate_->controlBarPlayStateDidChanged(this, playPause_->state());
    }
}

void DNQTControlBar::onBackwardClicked() {
    if (controlDelegate_ != nullptr) {
        // The last argument gives the direction: 0 here for backward, 1 in onForwardClicked.
        controlDelegate_->controlBarPlayItemDidChanged(this, 0);
    }
}

void DNQTControlBar::onForwardClicked() {
    if (controlDelegate_ != nullptr) {
        controlDelegate_->controlBarPlayItemDidChanged(this, 1);
    }
}

void DNQTControlBar::onExitFullScreen() {
    if (controlDelegate_ != nullptr) {
        controlDelegate_->controlBarExitFullScreenClicked(this);
    }
}
