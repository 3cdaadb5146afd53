/*
 * Holds a duration as separate hours, minutes and seconds, lets the user edit one of them by key,
 * click or stepper, and paints the result. Input reaches the widget, which passes it to its cell;
 * the cell applies a step or digit by working out the whole total in 64 bits and splitting it
 * again, so a change in one component carries into the others. The cell knows nothing of the
 * minimum and maximum: the widget applies them through checkTimeValue, which fire2SendAction calls
 * before it emits. The accessibility class reads and edits the same cell through the picker.
 */
#include "controls/NXTimePicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The range is symmetric, so a held total can be negated without overflow, and it fits an int
// either way.
std::int64_t HoldTotal(std::int64_t total) {
    return std::clamp(total, -NXTimeCell::kMaxTotal, NXTimeCell::kMaxTotal);
}

// a + b without overflow, held to the cell's range.
std::int64_t AddHeld(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both operands have the same sign, so the sign of b alone tells
        // which end was passed.
        return b > 0 ? NXTimeCell::kMaxTotal : -NXTimeCell::kMaxTotal;
    }
    return HoldTotal(sum);
}

std::int64_t MulHeld(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // An overflowing product has no zero operand; equal signs therefore mean it ran off the
        // positive end.
        return (a > 0) == (b > 0) ? NXTimeCell::kMaxTotal : -NXTimeCell::kMaxTotal;
    }
    return HoldTotal(product);
}

// Turns a rectangle measured upwards from the bottom edge into Qt's y-down form. With height 27,
// yUp 0 and h 21 the top lands at y = 6.
QRectF NXTimePickerFromBottom(double x, double yUp, double w, double h, double height) {
    return QRectF(x, height - yUp - h, w, h);
}

}  // namespace

// ---- NXTimeCell ----

std::int64_t NXTimeCell::total() const {
    // Widened before multiplying: setTimeHours stores any int, and a large one times 3600 would
    // overflow 32 bits.
    return static_cast<std::int64_t>(hours_) * 3600 + static_cast<std::int64_t>(minutes_) * 60 + seconds_;
}

void NXTimeCell::setIntegerValue(std::int64_t seconds) {
    // Splitting keeps the sign in every component (C division), as the components' setters allow.
    const std::int64_t s = HoldTotal(seconds);
    // 3725 splits into 1, 2 and 5; -3725 into -1, -2 and -5, so total() gives back the same number
    // in both cases.
    hours_ = static_cast<int>(s / 3600);
    minutes_ = static_cast<int>((s % 3600) / 60);
    seconds_ = static_cast<int>(s % 60);
}

void NXTimeCell::setDoubleValue(double seconds) {
    // NaN must go first: clamp would let it through, and converting it to an integer is undefined.
    if (std::isnan(seconds)) {
        setIntegerValue(0);
        return;
    }
    // Clamping first makes the cast below defined even for infinities. The limits are whole
    // numbers, so rounding up cannot leave the range; 2.1 becomes 3 and -2.9 becomes -2.
    const double up =
        std::ceil(std::clamp(seconds, -static_cast<double>(kMaxTotal), static_cast<double>(kMaxTotal)));
    setIntegerValue(static_cast<std::int64_t>(up));
}

std::int64_t NXTimeCell::integerValue() const {
    return total();
}

int NXTimeCell::intValue() const {
    // Components set one by one are not checked, so their total may exceed an int and is held
    // before narrowing.
    return static_cast<int>(HoldTotal(total()));
}

QString NXTimeCell::stringValue() const {
    return QString::asprintf("%d:%d:%d", hours_, minutes_, seconds_);
}

bool NXTimeCell::setStringValue(const QString& text) {
    // The digit limits keep each captured number well inside 64 bits, so toLongLong cannot fail on
    // a match. No sign is accepted.
    static const QRegularExpression hms(QStringLiteral("^\\s*(\\d{1,9}):(\\d{1,9}):(\\d{1,9})\\s*$"));
    static const QRegularExpression plain(QStringLiteral("^\\s*(\\d{1,10})\\s*$"));
    if (const QRegularExpressionMatch m = hms.match(text); m.hasMatch()) {
        const std::int64_t h = m.captured(1).toLongLong();
        const std::int64_t mi = m.captured(2).toLongLong();
        const std::int64_t s = m.captured(3).toLongLong();
        // Parts above 59 are allowed and carry over: "0:90:0" is 5400 seconds and is stored as
        // 1:30:0.
        setIntegerValue(AddHeld(AddHeld(MulHeld(h, 3600), MulHeld(mi, 60)), s));
        return true;
    }
    if (const QRegularExpressionMatch m = plain.match(text); m.hasMatch()) {
        setIntegerValue(HoldTotal(m.captured(1).toLongLong()));
        return true;
    }
    return false;
}

void NXTimeCell::normalise(std::int64_t t) {
    // Edits stop at zero instead of wrapping or going negative, so stepping down from 0:0:0 stays
    // there. setIntegerValue does not pass through here and can store a negative total.
    if (t <= 0) {
        hours_ = minutes_ = seconds_ = 0;
        return;
    }
    setIntegerValue(HoldTotal(t));
}

void NXTimeCell::incrementHMS(std::int64_t h, std::int64_t m, std::int64_t s) {
    // Adding to the total rather than to the components makes carries work: 0:59:59 plus one
    // second becomes 1:0:0.
    normalise(AddHeld(total(), AddHeld(AddHeld(MulHeld(h, 3600), MulHeld(m, 60)), s)));
}

void NXTimeCell::decrementHMS(std::int64_t h, std::int64_t m, std::int64_t s) {
    normalise(AddHeld(total(), -AddHeld(AddHeld(MulHeld(h, 3600), MulHeld(m, 60)), s)));
}

int NXTimeCell::selectionValue() const {
    switch (selection_) {
        case 0:
            return hours_;
        case 1:
            return minutes_;
        // Also reached with no selection (-1). setSelectionValue falls back to the seconds in the
        // same way, so a step reads and writes the same component.
        default:
            return seconds_;
    }
}

void NXTimeCell::setSelectionValue(std::int64_t v) {
    // The other components stay; the total is worked out in 64 bits before it is split again.
    const std::int64_t h = selection_ == 0 ? v : hours_;
    const std::int64_t m = selection_ == 1 ? v : minutes_;
    const std::int64_t s = selection_ == 0 || selection_ == 1 ? seconds_ : v;
    // A value outside 0 to 59 borrows or carries. With the minutes selected, 1:59:30 set to 60
    // gives 7230 seconds, or 2:0:30; 1:0:30 set to -1 gives 3570, or 0:59:30.
    normalise(AddHeld(AddHeld(MulHeld(h, 3600), MulHeld(m, 60)), s));
}

void NXTimeCell::autoIncrement(std::int64_t by) {
    setSelectionValue(AddHeld(selectionValue(), by));
}

void NXTimeCell::autoDecrement(std::int64_t by) {
    setSelectionValue(AddHeld(selectionValue(), -by));
}

void NXTimeCell::moveRight() {
    // Wraps from seconds to hours; with none selected, -1 + 1 picks the hours.
    selection_ = selection_ == 2 ? 0 : selection_ + 1;
    // Forgetting the last key time makes typeDigit start a new number in the newly selected
    // component, instead of appending to what it holds (once timestamps are past one second).
    eventTime_ = 0;
}

void NXTimeCell::moveLeft() {
    // With none selected this starts from the right, at the seconds.
    selection_ = selection_ == 0 || selection_ < 0 ? 2 : selection_ - 1;
    eventTime_ = 0;
}

void NXTimeCell::moveUp() {
    autoIncrement(1);
    // A digit typed straight after a step begins a new number rather than extending the stepped
    // value.
    eventTime_ = 0;
}

void NXTimeCell::moveDown() {
    autoDecrement(1);
    eventTime_ = 0;
}

void NXTimeCell::setCellPickerStyle(int style) {
    style_ = style;
}

QRectF NXTimeCell::timeRectWithIndex(int i, const QSizeF& bounds) const {
    const double b = bounds.width();
    double x = 0;
    if (alignment_ == 2) {
        // Components are 20 wide at a pitch of 28. In a view 100 wide without stepper they start
        // at 14, 42 and 70; the stepper shifts them left by 8, half its width.
        x = (i - 1.5) * 28 + b / 2 - (hasStepper() ? 8 : 0) + 6;
    } else if (alignment_ == 1) {
        // At width 100 without stepper the seconds span 78 to 98. With it they end at 77, clear of
        // the stepper, which begins at 84.
        x = b - (hasStepper() ? 21 : 0) - 28 * (3 - i) + 6;
    } else {
        x = i * 28 + 5 + 6;
    }
    return NXTimePickerFromBottom(x, 0, kComponentWidth, kComponentHeight, bounds.height());
}

QRectF NXTimeCell::selectionRect(const QSizeF& bounds) const {
    if (selection_ < 0 || selection_ > 2) {
        // The empty rectangle is what tells paintCell to draw no selection plate.
        return {};
    }
    return timeRectWithIndex(selection_, bounds);
}

QRectF NXTimeCell::stepperRect(const QSizeF& bounds) const {
    return NXTimePickerFromBottom(bounds.width() - kStepperWidth, 0, kStepperWidth, kComponentHeight, bounds.height());
}

NXTimeCell::Click NXTimeCell::trackClick(const QPointF& at, const QSizeF& bounds) {
    if (!enabled_) {
        return Click::kIgnored;
    }
    // Tested before the selection is cleared below, because the step acts on the selected
    // component and must leave it selected.
    if (hasStepper() && stepperRect(bounds).contains(at)) {
        // The upper half (above 10.5 from the bottom) steps up.
        if (at.y() < bounds.height() - 10.5) {
            autoIncrement(1);
        } else {
            autoDecrement(1);
        }
        return Click::kStepped;
    }
    // Cleared first, so a click in a gap between components ends with none selected.
    selection_ = -1;
    for (int i = 0; i < 3; ++i) {
        if (timeRectWithIndex(i, bounds).contains(at)) {
            selection_ = i;
            break;
        }
    }
    return Click::kSelected;
}

// Builds a two-digit number from keys at most one second apart. After a pause, 4 stores 4 and
// returns false; 2 half a second later makes 42 and returns true. A value above 5 cannot be a
// leading digit, so 7 followed by 3 stores just 3 and waits again. The hours obey the same limit.
bool NXTimeCell::typeDigit(int d, double t) {
    bool now = false;
    if (t - eventTime_ > 1.0) {
        setSelectionValue(d);
    } else {
        const int p = selectionValue();
        if (p > 5) {
            setSelectionValue(d);
        } else {
            setSelectionValue(AddHeld(MulHeld(p, 10), d));
            now = true;
        }
    }
    // Kept after a completed number too: a third quick digit finds 42, which is above 5, and so
    // starts afresh.
    eventTime_ = t;
    return now;
}

// ---- accessibility ----

namespace {

// The widget base answers the action interface; the value interface is added here.
class NXTimePickerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit NXTimePickerAccessible(NXTimePicker* picker) : QAccessibleWidget(picker, QAccessible::SpinBox) {}

    NXTimePicker* picker() const { return static_cast<NXTimePicker*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            // The pointer leaves as void* and is read back as the value interface, so it must
            // first be cast to that base; with two base classes its address can differ from this.
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                // A name set on the widget wins over the generic one.
                const QString name = picker()->accessibleName();
                return name.isEmpty() ? QStringLiteral("Time Picker") : name;
            }
            case QAccessible::Description:
                return QStringLiteral("Time Picker");
            case QAccessible::Value:
                return picker()->stringValue();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    // Value.
    QVariant currentValue() const override { return picker()->stringValue(); }
    void setCurrentValue(const QVariant& value) override {
        // Text the cell cannot parse leaves the value as it was, and then no repaint is needed.
        if (picker()->cell().setStringValue(value.toString())) {
            picker()->update();
        }
    }
    QVariant maximumValue() const override { return QVariant::fromValue<qint64>(picker()->maxTimeValue()); }
    QVariant minimumValue() const override { return QVariant::fromValue<qint64>(picker()->minTimeValue()); }
    QVariant minimumStepSize() const override { return 1; }

    // Actions: increment and decrement the selected component.
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    QString localizedActionDescription(const QString& name) const override {
        if (name == increaseAction()) {
            return QStringLiteral("Increment");
        }
        if (name == decreaseAction()) {
            return QStringLiteral("Decrement");
        }
        return {};
    }
    void doAction(const QString& name) override {
        if (name == increaseAction()) {
            // Takes the same cell path as the Up key, so with nothing selected the seconds change.
            picker()->cell().moveUp();
        } else if (name == decreaseAction()) {
            picker()->cell().moveDown();
        } else {
            return;
        }
        picker()->update();
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        (void)name;
        return {};
    }
};

QAccessibleInterface* TimePickerAccessibleFactory(const QString& className, QObject* object) {
    // The cast below relies on this class name match. Returning null for other classes lets Qt go
    // on to its other factories.
    if (className == QLatin1String("NXTimePicker") && object != nullptr && object->isWidgetType()) {
        return new NXTimePickerAccessible(static_cast<NXTimePicker*>(object));
    }
    return nullptr;
}

}  // namespace

// ---- NXTimePicker ----

NXTimePicker::NXTimePicker(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once per process, with the first picker; later ones share the
    // factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(TimePickerAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    // Matches the initial userInteractive_ of false; setUserInteractive(true) turns the mouse on.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    delayedAction_.setSingleShot(true);
    delayedAction_.setInterval(1000);
    connect(&delayedAction_, &QTimer::timeout, this, &NXTimePicker::fire2SendAction);
    setPickerStyle(1);
}

NXTimePicker::~NXTimePicker() = default;

void NXTimePicker::setPickerStyle(int style) {
    pickerStyle_ = style;
    // The style is held twice, here for callers and in the cell for layout, so both must change
    // together.
    cell_.setCellPickerStyle(style);
    update();
}

void NXTimePicker::setTextColor(const QColor& colour) {
    cell_.setTextColor(colour);
    update();
}

void NXTimePicker::setUserInteractive(bool on) {
    userInteractive_ = on;
    // The resulting change event carries the new state to the cell, whose trackClick tests its own
    // flag.
    setEnabled(on);
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    cell_.setSelectionIndex(-1);
    update();
}

void NXTimePicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Asks isEnabled() for the effective state, so disabling a parent widget also stops the
        // cell.
        cell_.setEnabled(isEnabled());
    }
}

void NXTimePicker::setDoubleValue(double seconds) {
    cell_.setDoubleValue(seconds);
    checkTimeValue();
    update();
}

void NXTimePicker::setIntegerValue(std::int64_t seconds) {
    cell_.setIntegerValue(seconds);
    checkTimeValue();
    update();
}

void NXTimePicker::setHours(int v) {
    cell_.setTimeHours(v);
    update();
}

void NXTimePicker::setMinutes(int v) {
    cell_.setTimeMinutes(v);
    update();
}

void NXTimePicker::setSeconds(int v) {
    cell_.setTimeSeconds(v);
    update();
}

void NXTimePicker::checkTimeValue() {
    // The limit setters only store their value, so a new limit takes hold at the next call here.
    // With a minimum of 60, a total of 5 becomes 0:1:0.
    const std::int64_t total = cell_.integerValue();
    if (total < min_) {
        cell_.setIntegerValue(min_);
    } else if (total > max_) {
        cell_.setIntegerValue(max_);
    }
}

void NXTimePicker::moveRight() {
    cell_.moveRight();
    update();
}

void NXTimePicker::moveLeft() {
    cell_.moveLeft();
    update();
}

void NXTimePicker::stepperAction(double stepperValue) {
    // Only the direction counts, not the distance: going from 0 to 5 adds one, then from 5 to 3
    // takes one off. The comparison needs the previous value, so it is replaced last.
    if (stepperValue > externalStepperValue_) {
        cell_.autoIncrement(1);
    } else {
        cell_.autoDecrement(1);
    }
    update();
    externalStepperValue_ = stepperValue;
}

void NXTimePicker::fire2SendAction() {
    // Comes before the signal so that slots read a value already in range.
    checkTimeValue();
    Q_EMIT actionTriggered();
    update();
}

bool NXTimePicker::event(QEvent* event) {
    // Tab moves between the components instead of the focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void NXTimePicker::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (!isEnabled()) {
        return;
    }
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Timestamps are in milliseconds, while typeDigit compares seconds.
        const double t = static_cast<double>(event->timestamp()) / 1000.0;
        if (cell_.typeDigit(key - Qt::Key_0, t)) {
            // A lone digit may have left the timer running; without the stop a finished number
            // would send its action twice.
            delayedAction_.stop();
            fire2SendAction();
        } else {
            // The range check waits along with the action. With a minimum of 10, typing 1 then 5
            // must not have the 1 raised to 10 before the 5 arrives.
            delayedAction_.start();
        }
        update();
        return;
    }
    switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Space:
        case Qt::Key_Right:
            cell_.moveRight();
            // Leaving a component ends its typing, so a half-typed number is brought into range
            // now. The move itself sends no action.
            checkTimeValue();
            break;
        case Qt::Key_Left:
            cell_.moveLeft();
            checkTimeValue();
            break;
        case Qt::Key_Down:
            cell_.moveDown();
            checkTimeValue();
            fire2SendAction();
            break;
        case Qt::Key_Up:
            cell_.moveUp();
            checkTimeValue();
            fire2SendAction();
            break;
        default:
            // Other keys are neither handled nor passed on.
            return;
    }
    update();
}

void NXTimePicker::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const NXTimeCell::Click click = cell_.trackClick(event->position(), QSizeF(size()));
    // Selecting a component does not change the value, so only a step sends the action.
    if (click == NXTimeCell::Click::kStepped) {
        Q_EMIT actionTriggered();
    }
    update();
}

void NXTimePicker::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (userInteractive_) {
        QPainterPath panel;
        // The 1-wide outline is centred on this edge and covers 1 to 2 from the border, so nothing
        // is cut off.
        panel.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        painter.fillPath(panel, QColor(0, 0, 0, qRound(0.1 * 255)));
        painter.strokePath(panel, QPen(QColor(255, 255, 255, qRound(0.3 * 255)), 1));
    }
    paintCell(painter);
}

void NXTimePicker::paintCell(QPainter& painter) {
    const QSizeF bounds(size());
    const double h = bounds.height();
    const double textWidth = cell_.hasStepper() ? bounds.width() - NXTimeCell::kStepperWidth : bounds.width();
    painter.save();
    // Keeps digits and plate out of the stepper in a narrow view. The arrows lie outside this clip
    // and are drawn after the restore.
    painter.setClipRect(QRectF(0, 0, textWidth, h));
    const QRectF selected = cell_.selectionRect(bounds);
    if (!selected.isEmpty()) {
        // Inset by 1 and 2.5, one point higher, as a rounded plate of half-grey.
        QPainterPath plate;
        plate.addRoundedRect(selected.adjusted(1, 2.5, -1, -2.5).translated(0, -1), 5, 5);
        painter.fillPath(plate, QColor(128, 128, 128, 128));
    }
    QColor colour = cell_.textColor();
    if (!colour.isValid()) {
        colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    }
    QFont digits = font();
    digits.setPixelSize(11);
    const QFontMetricsF metrics(digits);
    const int values[3] = {cell_.timeHours(), cell_.timeMinutes(), cell_.timeSeconds()};
    // Kept for the second loop, which places each colon from the texts on both sides of it.
    QRectF textRects[3];
    painter.setPen(colour);
    painter.setFont(digits);
    for (int i = 0; i < 3; ++i) {
        const QString text = QString::asprintf("%02d", values[i]);
        const QRectF box = cell_.timeRectWithIndex(i, bounds);
        const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
        textRects[i] = QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                              size.width(), size.height());
        painter.drawText(textRects[i], Qt::AlignCenter, text);
    }
    // The colons, in the default font, halfway between the texts.
    const QFont colonFont = font();
    const QFontMetricsF colonMetrics(colonFont);
    painter.setFont(colonFont);
    for (int i = 0; i < 2; ++i) {
        // If one text ends at 30 and the next begins at 46, the gap is 16 and the colon's box
        // starts at 38.
        const double gapStart = textRects[i].right();
        const double gap = textRects[i + 1].left() - gapStart;
        const double x = gapStart + gap / 2;
        painter.drawText(QRectF(x, textRects[i + 1].y(), colonMetrics.horizontalAdvance(QLatin1Char(':')) + 1,
                                textRects[i + 1].height()),
                         Qt::AlignCenter, QStringLiteral(":"));
    }
    painter.restore();
    if (cell_.hasStepper()) {
        // The stepper's two arrows, one point above the click area's bottom.
        const QRectF area(textWidth, h - 1 - NXTimeCell::kComponentHeight, NXTimeCell::kStepperWidth,
                          NXTimeCell::kComponentHeight);
        const double cx = area.center().x();
        const double cy = area.center().y();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // y grows downwards, so the upper arrow has the smaller values. In a view 27 high cy is
        // 15.5: the tips are at 9.5 and 21.5, the bases at 13.5 and 17.5.
        const QPointF up[3] = {{cx - 3, cy - 2}, {cx + 3, cy - 2}, {cx, cy - 6}};
        const QPointF down[3] = {{cx - 3, cy + 2}, {cx + 3, cy + 2}, {cx, cy + 6}};
        painter.drawPolygon(up, 3);
        painter.drawPolygon(down, 3);
    }
}
