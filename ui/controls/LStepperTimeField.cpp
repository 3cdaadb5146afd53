/*
 * Shows a time as four text segments and turns keys, clicks and stepper presses into changes to
 * it. TimecodeSegments holds the numbers and works out carries, and TimecodeTyping decides from
 * key times what a digit means. A key runs through handleKeyDownEvent and applyStep, a button
 * through stepperButtonAction; both reach updateValue, which stores, redraws and tells the
 * delegate, while the owner's setters skip the delegate. The selection, the pending number, the
 * commit timer and the open-entry flag are shared between these paths. The rate must be set before
 * the time, because the split into frames uses it.
 */
#include "controls/LStepperTimeField.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/TimeText.h"

namespace {

// Holds a 64-bit part to the int range before narrowing. A time of 9e18 ms has about 2.5e12 hours,
// which a plain cast would turn into an arbitrary int; clamped, it reaches setHour as a large
// value and is stored as 24.
int ClampToInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString TwoDigits(int v) {
    return QString::asprintf("%02d", v);
}

// Milliseconds since the first call, from a monotonic clock, so a change of the system time cannot
// split or join a typing run. The start point does not matter, as the typing run uses differences
// alone.
std::int64_t SteadyMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// A rectangle measured from the bottom edge (y up) in Qt's coordinates for a view `height` high.
QRectF FromBottom(const QRectF& r, double height) {
    // With height 22, a rectangle at y 1 and 10 high has its top edge 11 above the bottom, so its
    // Qt y is 22 - 1 - 10 = 11.
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

}  // namespace

// ---- TimecodeSegments ----

void TimecodeSegments::setHour(int v) {
    // The cap is one above the 23 that typing and stepping stop at, so an owner can show
    // 24:00:00:00 although the user cannot step or type to it.
    hour_ = v > 24 ? 24 : v;
}

void TimecodeSegments::setMinute(int v) {
    minute_ = v > 60 ? 60 : v;
}

void TimecodeSegments::setSecond(int v) {
    second_ = v > 60 ? 60 : v;
}

void TimecodeSegments::setFrameValue(int v) {
    // The rate is held to the int range before the cast, since converting a larger double to int
    // is undefined. At 29.97 the cap is 29, so 40 is stored as 29.
    frame_ = static_cast<int>(std::min(static_cast<double>(v), std::trunc(std::min(fps_, 2147483647.0))));
}

// timeValue divides by the rate, so zero, negative, infinite and NaN rates must not get in. The
// stored frame number is not capped again here; that happens when it is next set.
bool TimecodeSegments::setFps(double fps) {
    if (!std::isfinite(fps) || fps <= 0) {
        return false;
    }
    fps_ = fps;
    return true;
}

void TimecodeSegments::setTimeValue(double ms) {
    std::int64_t h = 0, m = 0, s = 0, f = 0;
    // Whole milliseconds; a time that is no number or beyond the 64-bit range is not split.
    const bool splittable = std::isfinite(ms) && std::fabs(ms) < 9.0e18;
    // The 9.0e18 bound lies just under the 64-bit limit of about 9.22e18, which keeps this cast
    // defined. If the split fails, the parts are zeroed together, so no half-filled result reaches
    // the setters.
    if (!splittable || !MsToTimecodeParts(static_cast<std::int64_t>(std::trunc(ms)), &h, &m, &s, &f, fps_)) {
        h = m = s = f = 0;
    }
    setHour(ClampToInt(h));
    setMinute(ClampToInt(m));
    setSecond(ClampToInt(s));
    setFrameValue(ClampToInt(f));
}

double TimecodeSegments::timeValue() const {
    const std::int64_t whole =
        static_cast<std::int64_t>(hour_) * 3600 + static_cast<std::int64_t>(minute_) * 60 + second_;
    // The frames count as a fraction of a second at the exact rate: 00:00:01:05 at 25 fps is (1 +
    // 5 / 25) * 1000 = 1200 ms.
    return (static_cast<double>(whole) + frame_ / fps_) * 1000.0;
}

QString TimecodeSegments::format() const {
    return QString::asprintf("%02d:%02d:%02d:%02d", hour_, minute_, second_, frame_);
}

int TimecodeSegments::valueOf(int index) const {
    switch (index) {
        case kHours:
            return hour_;
        case kMinutes:
            return minute_;
        case kSeconds:
            return second_;
        case kFrames:
            return frame_;
        default:
            return 0;
    }
}

void TimecodeSegments::set(int index, int value) {
    switch (index) {
        case kHours:
            setHour(value);
            break;
        case kMinutes:
            setMinute(value);
            break;
        case kSeconds:
            setSecond(value);
            break;
        case kFrames:
            setFrameValue(value);
            break;
        default:
            break;
    }
}

// The value at which a step up rolls over to 0 and above which typed digits are refused. At 25 fps
// the frame gate is 25, at 29.97 it is 29.
int TimecodeSegments::gateValueOf(int index) const {
    if (index == kHours) {
        return 23;
    }
    if (index == kFrames) {
        return static_cast<int>(std::trunc(std::min(fps_, 2147483647.0)));
    }
    return 59;
}

int TimecodeSegments::wrapDownValueOf(int index) const {
    if (index == kHours) {
        return 23;
    }
    if (index == kFrames) {
        // The last frame the time split gives at this rate.
        return std::max(0, static_cast<int>(std::min(std::round(fps_), 2147483647.0)) - 1);
    }
    return 59;
}

// Walks from `index` towards the hours and stops at the first segment that can absorb the change.
// A carry into the seconds of 01:59:59 gives seconds 0, minutes 0, hours 2. Hours at 23 become 0
// with nothing above them, so the time wraps past midnight; a borrow from 0 hours likewise gives
// 23. Nothing is stored here, the pairs are only returned.
std::vector<std::pair<int, int>> TimecodeSegments::carryUpdates(int index, bool increase) const {
    std::vector<std::pair<int, int>> updates;
    for (int i = index; i >= kHours; --i) {
        const int v = valueOf(i);
        if (increase) {
            if (v != gateValueOf(i)) {
                updates.emplace_back(i, v + 1);
                break;
            }
            updates.emplace_back(i, 0);
        } else {
            if (v != 0) {
                updates.emplace_back(i, v - 1);
                break;
            }
            updates.emplace_back(i, wrapDownValueOf(i));
        }
    }
    return updates;
}

// At 25 fps, one step down from 00:01:00:00 on the frames returns seconds 59, minutes 0, frames
// 24, which makes 00:00:59:24. The pairs hold final values rather than differences, so each can be
// applied on its own through set().
std::vector<std::pair<int, int>> TimecodeSegments::stepUpdates(int index, bool increase) const {
    if (index < kHours || index > kFrames) {
        return {};
    }
    std::vector<std::pair<int, int>> updates;
    const int v = valueOf(index);
    int next = 0;
    if (increase) {
        if (v == gateValueOf(index)) {
            updates = carryUpdates(index - 1, true);
            next = 0;
        } else {
            // Stepping an int at its limit would overflow, which is undefined, so the value stays
            // where it is. The step down guards the lower limit in the same way, since the setters
            // let negative numbers through.
            next = v == std::numeric_limits<int>::max() ? v : v + 1;
        }
    } else {
        if (v != 0) {
            next = v == std::numeric_limits<int>::min() ? v : v - 1;
        } else {
            updates = carryUpdates(index - 1, false);
            next = wrapDownValueOf(index);
        }
    }
    updates.emplace_back(index, next);
    return updates;
}

// ---- TimecodeTyping ----

TimecodeTyping::Step TimecodeTyping::digit(int d, std::int64_t nowMs, int gate) {
    Step step;
    if (!lastKeyMs_ || nowMs - *lastKeyMs_ > kRunMs) {
        // A new run: the timer starts before the digit is shown, so it shows without a leading zero.
        pending_ = d;
        lastKeyMs_ = nowMs;
        step.timer = Timer::kRestart;
        step.timerFirst = true;
        step.setValue = d;
        return step;
    }
    // The pending number can be gone although the last key is recent, after Return or a change of
    // selection; the digit then stands alone. The product is taken in 64 bits so that a large
    // frame gate cannot make it overflow.
    const std::int64_t candidate = pending_ < 0 ? d : static_cast<std::int64_t>(pending_) * 10 + d;
    if (candidate > gate) {
        // Too large: the number typed so far is set again.
        if (pending_ >= 0) {
            step.setValue = pending_;
        }
    } else {
        pending_ = static_cast<int>(candidate);
        step.setValue = pending_;
    }
    // From the second digit on, the timer stops after the value is set, so the number is still
    // drawn as typed. The pending number is kept, and a third quick digit is tried against the
    // gate too.
    step.timer = Timer::kStop;
    step.timerFirst = false;
    lastKeyMs_ = nowMs;
    return step;
}

TimecodeTyping::Step TimecodeTyping::otherKey(std::int64_t nowMs) {
    Step step;
    // Recording this key's time means a digit pressed within a second after it does not start a
    // new run: the timer is not started, and a 5 typed right after Return is drawn at once as
    // "05".
    lastKeyMs_ = nowMs;
    step.timer = Timer::kStop;
    step.timerFirst = true;
    if (pending_ >= 0) {
        step.setValue = pending_;
    }
    pending_ = -1;
    return step;
}

// Stopping the timer before setting the number again is what redraws a lone digit: "5" becomes
// "05". The last key time is left alone, as no key was pressed.
TimecodeTyping::Step TimecodeTyping::timerFired() {
    Step step;
    step.timer = Timer::kStop;
    step.timerFirst = true;
    if (pending_ >= 0) {
        step.setValue = pending_;
    }
    pending_ = -1;
    return step;
}

// ---- TimecodeFieldLayout ----

TimecodeFieldLayout TimecodeFieldLayout::For(const QSizeF& bounds, const QSizeF& upImage,
                                             const QSizeF& downImage) {
    TimecodeFieldLayout layout;
    const double stepperWidth = std::max(upImage.width(), downImage.width());
    const QRectF inner = QRectF(QPointF(0, 0), bounds).adjusted(1, 1, -1, -1);
    const double h = bounds.height();
    // Worked out from the bottom edge, as the segments stand on it, then turned into Qt's coordinates.
    const double buttonX = 1 + inner.width() - stepperWidth;
    layout.increaseButton =
        FromBottom(QRectF(buttonX, inner.y() + inner.height() / 2, stepperWidth, inner.height() / 2), h);
    layout.decreaseButton = FromBottom(QRectF(buttonX, inner.y(), stepperWidth, inner.height() / 2), h);
    // The four segments share what the stepper leaves: (130 - 12) / 4 = 29.5 wide in the 132 x 22
    // example, starting at x 1, 30.5, 60 and 89.5. They touch, and end where the buttons begin.
    const double w = (inner.width() - stepperWidth) * 0.25;
    std::array<QRectF, 4> up;
    for (int i = 0; i < 4; ++i) {
        up[static_cast<std::size_t>(i)] = QRectF(1 + i * w, inner.y() - 1, w, inner.height());
        layout.segments[static_cast<std::size_t>(i)] = FromBottom(up[static_cast<std::size_t>(i)], h);
    }
    for (std::size_t pair = 0; pair < 3; ++pair) {
        const QRectF& l = up[pair];
        const QRectF& r = up[pair + 1];
        // Adjacent segments touch, so the gap is 0 and x falls 1 left of the shared edge, which
        // centres a dot 2 wide on it. With segments 20 high in a field 22 high, the dots land at y
        // 6 and y 14; the upper one comes first in each pair.
        const double gap = r.x() - (l.x() + l.width());
        const double x = l.x() + l.width() + (gap - 2) / 2;
        const double half = r.height() / 2;
        layout.dots[pair * 2] = FromBottom(QRectF(x, l.y() + half + (half - 2) / 2, 2, 2), h);
        layout.dots[pair * 2 + 1] = FromBottom(QRectF(x, l.y() + half - (half - 2) / 2, 2, 2), h);
    }
    return layout;
}

// ---- LTimerField ----

LTimerField::LTimerField(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Clicks pass through to the LStepperTimeField, which finds the segment from the layout
    // itself. Without this and the missing focus, a segment could take the mouse or the keys away
    // from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

LTimerField::LTimerField(const QRect& frame, QWidget* parent) : LTimerField(parent) {
    setGeometry(frame);
}

void LTimerField::setEditing(bool editing) {
    editing_ = editing;
    update();
}

void LTimerField::setBgColor(const QColor& colour) {
    bgColor_ = colour;
    update();
}

void LTimerField::setHighlightedBGColor(const QColor& colour) {
    highlightedBGColor_ = colour;
    update();
}

void LTimerField::setTextColor(const QColor& colour) {
    textColor_ = colour;
    if (!isEnabled()) {
        textColor_.setAlphaF(0.4f);
    }
    QPalette p = palette();
    p.setColor(QPalette::WindowText, textColor_);
    p.setColor(QPalette::Disabled, QPalette::WindowText, textColor_);
    setPalette(p);
}

QRectF LTimerField::fillRect() const {
    return QRectF(2, 3, width() - 6, height() - 4);
}

void LTimerField::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setTextColor(textColor_);
    }
}

void LTimerField::paintEvent(QPaintEvent* event) {
    const QColor fill = editing_ ? highlightedBGColor_ : bgColor_;
    // The fill goes under the text, so it is painted before the base class draws. The painter
    // lives in this block because it has to be finished before QLabel opens its own on the same
    // widget.
    if (fill.isValid() && fill.alpha() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(fillRect(), 2, 2);
        painter.fillPath(path, fill);
    }
    QLabel::paintEvent(event);
}

// ---- LStepperTimeField ----

LStepperTimeField::LStepperTimeField(QWidget* parent) : QWidget(parent) {
    configureSelf();
}

LStepperTimeField::LStepperTimeField(const QRect& frame, QWidget* parent) : QWidget(parent) {
    // The size must be known first, because configureSelf lays out the buttons and segments from
    // it.
    setGeometry(frame);
    configureSelf();
}

LStepperTimeField::~LStepperTimeField() = default;

// Runs once from either constructor. The images and colours need their defaults before the
// children are made, as they are handed on to them, and the children must exist before
// placeSubviews and showSegment use them.
void LStepperTimeField::configureSelf() {
    setFocusPolicy(Qt::StrongFocus);
    clock_ = SteadyMs;
    font_ = QApplication::font();
    font_.setPixelSize(12);
    if (!borderColor_.isValid()) {
        borderColor_ = QColor(Qt::lightGray);
    }
    if (upImage_.isNull()) {
        upImage_ = StepperIncrementImage();
    }
    if (downImage_.isNull()) {
        downImage_ = StepperDecrementImage();
    }
    if (!normalBG_.isValid()) {
        normalBG_ = QColor(Qt::transparent);
    }
    if (!normalText_.isValid()) {
        normalText_ = palette().color(QPalette::Text);
    }
    if (!highlightedBG_.isValid()) {
        highlightedBG_ = QColor(Qt::blue);
    }
    if (!highlightedText_.isValid()) {
        highlightedText_ = QColor(Qt::white);
    }

    commitTimer_.setSingleShot(true);
    // The timer lasts as long as the gap allowed between digits, so a number is committed about
    // when a further digit would no longer join it.
    commitTimer_.setInterval(static_cast<int>(TimecodeTyping::kRunMs));
    connect(&commitTimer_, &QTimer::timeout, this, &LStepperTimeField::keyDownEventTimerFunction);

    const auto makeButton = [this](const QPixmap& image, const char* name) {
        auto* button = new LStepperImageButton(this);  // owned by this field
        button->setObjectName(QLatin1String(name));
        button->setImage(image);
        // While a button is held, Qt repeats its clicked signal, so holding it makes a series of
        // full steps, each with its own end of entry.
        button->setAutoRepeat(true);
        connect(button, &QAbstractButton::clicked, this, [this, button] { stepperButtonAction(button); });
        return button;
    };
    increaseButton_ = makeButton(upImage_, "stepperIncreaseButton");
    decreaseButton_ = makeButton(downImage_, "stepperDecreaseButton");

    static const char* const kNames[] = {"hourField", "minuteField", "secondField", "frameField"};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        auto* field = new LTimerField(this);  // owned by this field
        field->setObjectName(QLatin1String(kNames[i]));
        field->setFont(font_);
        field->setBgColor(normalBG_);
        field->setHighlightedBGColor(highlightedBG_);
        field->setTextColor(normalText_);
        field->setEditing(false);
        fields_[i] = field;
    }
    placeSubviews();
    for (int index = 1; index <= 4; ++index) {
        segments_.set(index, 0);
        showSegment(index);
    }
    unselectAll();
}

// Works from the images' logical sizes, so high-density pixmaps do not widen the stepper. The
// layout keeps its fractional rectangles for hit testing and for the dots; the child widgets get
// whole-pixel versions.
void LStepperTimeField::placeSubviews() {
    layout_ = TimecodeFieldLayout::For(QSizeF(size()), upImage_.deviceIndependentSize(),
                                       downImage_.deviceIndependentSize());
    increaseButton_->setGeometry(layout_.increaseButton.toAlignedRect());
    decreaseButton_->setGeometry(layout_.decreaseButton.toAlignedRect());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setGeometry(layout_.segments[i].toRect());
    }
}

void LStepperTimeField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSubviews();
}

// Segment numbers run from 1 to 4 and the array from 0 to 3; 0 means no segment and gives null.
LTimerField* LStepperTimeField::fieldAt(int index) const {
    return index >= 1 && index <= 4 ? fields_[static_cast<std::size_t>(index - 1)] : nullptr;
}

void LStepperTimeField::showSegment(int index) {
    LTimerField* field = fieldAt(index);
    if (field == nullptr) {
        return;
    }
    const int v = segments_.valueOf(index);
    // While a typing run's timer runs, the segment being typed shows the digits as typed.
    const bool typing = commitTimer_.isActive() && index == selected_;
    field->setText(typing ? QString::number(v) : TwoDigits(v));
}

// Leaves the selection and the typing run as they are, so a number still pending is set into its
// segment again when it is committed.
void LStepperTimeField::setTimeValue(double ms) {
    segments_.setTimeValue(ms);
    for (int index = 1; index <= 4; ++index) {
        showSegment(index);
    }
}

void LStepperTimeField::setHour(int v) {
    segments_.setHour(v);
    showSegment(TimecodeSegments::kHours);
}

void LStepperTimeField::setMinute(int v) {
    segments_.setMinute(v);
    showSegment(TimecodeSegments::kMinutes);
}

void LStepperTimeField::setSecond(int v) {
    segments_.setSecond(v);
    showSegment(TimecodeSegments::kSeconds);
}

void LStepperTimeField::setFrameValue(int v) {
    segments_.setFrameValue(v);
    showSegment(TimecodeSegments::kFrames);
}

void LStepperTimeField::setFps(double fps) {
    segments_.setFps(fps);
}

void LStepperTimeField::setBorderColor(const QColor& colour) {
    borderColor_ = colour;
    update();
}

void LStepperTimeField::setTimeFieldFont(const QFont& font) {
    font_ = font;
    for (LTimerField* field : fields_) {
        field->setFont(font);
    }
}

// The layout is not worked out again here; an image of another width changes the button and
// segment frames at the next resize.
void LStepperTimeField::setStepperUpImage(const QPixmap& image) {
    upImage_ = image;
    increaseButton_->setImage(image);
}

void LStepperTimeField::setStepperDownImage(const QPixmap& image) {
    downImage_ = image;
    decreaseButton_->setImage(image);
}

void LStepperTimeField::setNormalFieldBGColor(const QColor& colour) {
    normalBG_ = colour;
    for (LTimerField* field : fields_) {
        field->setBgColor(colour);
    }
}

void LStepperTimeField::setHighlightedFieldBGColor(const QColor& colour) {
    highlightedBG_ = colour;
    for (LTimerField* field : fields_) {
        field->setHighlightedBGColor(colour);
    }
}

void LStepperTimeField::setNormalFieldTextColor(const QColor& colour) {
    normalText_ = colour;
    updateFieldsFGColor();
}

void LStepperTimeField::setHighlightedFieldTextColor(const QColor& colour) {
    highlightedText_ = colour;
    updateFieldsFGColor();
}

void LStepperTimeField::updateFieldForegroundColor(const QColor& colour) {
    setNormalFieldTextColor(colour);
    setHighlightedFieldTextColor(colour);
    update();
}

// Picks each colour by the current selection, so selected_ must be up to date before this is
// called. The repaint is for the colon dots, which are drawn in the normal text colour.
void LStepperTimeField::updateFieldsFGColor() {
    for (int index = 1; index <= 4; ++index) {
        fieldAt(index)->setTextColor(index == selected_ ? highlightedText_ : normalText_);
    }
    update();
}

void LStepperTimeField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && isEnabled()) {
        // The segments faded while disabled get their full colours back.
        updateFieldsFGColor();
    }
}

void LStepperTimeField::unselectAll() {
    updateFieldsColor(0, false);
}

// With `state` true, one segment is highlighted and the others are reset. With `state` false,
// `index` still becomes the selected segment but is drawn as normal, and the others keep their
// look. An index outside 1..4 resets all four.
void LStepperTimeField::updateFieldsColor(int index, bool state) {
    selected_ = index;
    if (index >= 1 && index <= 4) {
        if (state) {
            for (int i = 1; i <= 4; ++i) {
                fieldAt(i)->setEditing(i == index);
                fieldAt(i)->setTextColor(i == index ? highlightedText_ : normalText_);
            }
        } else {
            fieldAt(index)->setEditing(false);
            fieldAt(index)->setTextColor(normalText_);
        }
    } else {
        for (LTimerField* field : fields_) {
            field->setEditing(false);
            field->setTextColor(normalText_);
        }
    }
    // Keeps digits typed into one segment from being continued in the next. Nothing typed is lost,
    // since each accepted digit was already stored.
    typing_.dropPending();
}

QRectF LStepperTimeField::fieldRectForIndex(int index) const {
    if (index < 1 || index > 4) {
        return {};
    }
    return layout_.segments[static_cast<std::size_t>(index - 1)];
}

// The delegate is called synchronously, even if the setter capped the value or left it as it was,
// and it sees the new value already stored and drawn.
void LStepperTimeField::updateValue(int value, int index) {
    if (index >= 1 && index <= 4) {
        segments_.set(index, value);
        showSegment(index);
    }
    if (delegate_ != nullptr) {
        delegate_->stepperTimerFieldValueDidChange(this);
    }
}

int LStepperTimeField::getEventKeyValue(const QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return 200;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        // The modifiers must match exactly, so Ctrl+1 or Shift+1 is no digit and yields -1. Such a
        // key still counts as another key in handleKeyDownEvent and commits the pending number.
        if (mods == Qt::NoModifier || mods == Qt::KeypadModifier) {
            return key - Qt::Key_0;
        }
    }
    return -1;
}

// Carries out the answer of the typing run. The order matters because showSegment looks at the
// timer: started before the value is set, it makes a first 5 appear as "5"; stopped before, it
// gives "05".
void LStepperTimeField::applyStep(const TimecodeTyping::Step& step) {
    const auto timer = [this, &step] {
        if (step.timer == TimecodeTyping::Timer::kRestart) {
            commitTimer_.start();
        } else if (step.timer == TimecodeTyping::Timer::kStop) {
            commitTimer_.stop();
        }
    };
    if (step.timerFirst) {
        timer();
    }
    if (step.setValue) {
        // Set before updateValue, so a delegate that asks isEntering() during the call learns that
        // the number may be partial.
        entering_ = true;
        updateValue(*step.setValue, selected_);
    }
    if (!step.timerFirst) {
        timer();
    }
}

void LStepperTimeField::handleKeyDownEvent(const QKeyEvent* event) {
    const int key = getEventKeyValue(event);
    const std::int64_t now = clock_();
    if (key >= 0 && key <= 9) {
        applyStep(typing_.digit(key, now, gateValueOfIndex(selected_)));
    } else {
        // Return commits the pending number first and ends the entry after it, so the delegate
        // hears the last value before the end. Other keys commit as well but leave the entry open.
        applyStep(typing_.otherKey(now));
        if (key == 200) {
            endEntry();
        }
    }
}

void LStepperTimeField::endEntry() {
    if (!entering_) {
        return;
    }
    // Cleared before the delegate is called, so the delegate finds the entry closed and can call
    // endEntry itself without a second notice.
    entering_ = false;
    if (delegate_ != nullptr) {
        delegate_->stepperTimerFieldEntryDidEnd(this);
    }
}

void LStepperTimeField::keyDownEventTimerFunction() {
    commitTimer_.stop();
    applyStep(typing_.timerFired());
}

void LStepperTimeField::stepperButtonAction(QAbstractButton* sender) {
    if (selected_ == TimecodeSegments::kNone) {
        updateFieldsColor(TimecodeSegments::kFrames, true);
    }
    // A step is an entry of its own (and ends one being typed): the segments a carry or borrow
    // reaches pass through times that are no one's choice.
    entering_ = true;
    // The list is complete before the first pair is applied, so the remaining targets do not
    // depend on what the delegate does in between. A step that carries tells the delegate once per
    // segment reached, then the entry ends once.
    for (const auto& [index, value] : segments_.stepUpdates(selected_, sender == increaseButton_)) {
        updateValue(value, index);
    }
    endEntry();
}

// Applies a carry or borrow that starts in `index` itself. Unlike stepperButtonAction, it neither
// opens nor ends an entry.
void LStepperTimeField::updateEffect(int index, bool increase) {
    for (const auto& [i, value] : segments_.carryUpdates(index, increase)) {
        updateValue(value, i);
    }
}

void LStepperTimeField::moveUp() {
    stepperButtonAction(increaseButton_);
}

void LStepperTimeField::moveDown() {
    stepperButtonAction(decreaseButton_);
}

void LStepperTimeField::setClock(Clock clock) {
    // An empty function falls back to the steady clock, since calling an empty std::function
    // throws at the next key press.
    clock_ = clock ? std::move(clock) : Clock(SteadyMs);
}

void LStepperTimeField::keyPressEvent(QKeyEvent* event) {
    if (selected_ == TimecodeSegments::kNone) {
        // Without a selected segment a key is neither handled nor passed on.
        event->accept();
        return;
    }
    // Runs before the arrow keys are looked at, so a number being typed is committed first and Up
    // or Down steps from it.
    handleKeyDownEvent(event);
    const int key = getEventKeyValue(event);
    if (key >= 0) {
        event->accept();
        return;
    }
    // On macOS, Qt marks arrow keys with the keypad modifier; without removing it, Up and Down
    // would not step there.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->key() == Qt::Key_Up ? moveUp() : moveDown();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LStepperTimeField::mousePressEvent(QMouseEvent* event) {
    // The base handler marks the event as ignored, so the accept() further down must come after
    // it. For a disabled field the event stays ignored.
    QWidget::mousePressEvent(event);
    if (!isEnabled()) {
        return;
    }
    const QPointF at = event->position();
    int hit = 0;
    for (int index = 1; index <= 4; ++index) {
        // A point on the edge shared by two segments lies inside both rectangles; the break gives
        // it to the left one.
        if (fieldRectForIndex(index).contains(at)) {
            hit = index;
            break;
        }
    }
    if (hit != 0) {
        updateFieldsColor(hit, true);
    } else {
        unselectAll();
    }
    event->accept();
    // Told after the selection has changed, with 0 for a click beside the segments, and also when
    // the same segment is clicked again. Moving between segments does not end an open entry.
    if (delegate_ != nullptr) {
        delegate_->stepperTimerFieldSelectionDidChange(this, hit);
    }
}

void LStepperTimeField::focusOutEvent(QFocusEvent* event) {
    // Dropping the pending number also means that a commit timer still running finds nothing to
    // set when it fires, so it cannot reopen the entry after the focus has gone.
    unselectAll();
    // The focus moving to another control ends the entry; the window losing its activation (to
    // another window, or as it closes) or a pop-up opening does not: the entry stays open until
    // the user comes back to it or the owner ends it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        endEntry();
    }
    QWidget::focusOutEvent(event);
}

void LStepperTimeField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A field shown again starts with no segment selected; keys are then swallowed until the user
    // clicks a segment or steps.
    unselectAll();
}

void LStepperTimeField::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Moved in by half a pixel so that the 1-pixel pen lies wholly inside the widget, on whole
    // pixels; on the bare edge, half of it would be cut off.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.strokePath(outline, QPen(borderColor_, 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(normalText_);
    for (const QRectF& dot : layout_.dots) {
        painter.drawEllipse(dot);
    }
}
