#pragma once
// The compact timecode entry: one time shown as four segments, hours, minutes, seconds and frames
// (HH:MM:SS:FF) with colon dots between them, a two-button stepper (up above, down below) at the
// right edge and a thin rounded outline. The value is a time in milliseconds at a frame rate. A
// click selects a segment; digits typed into it form a number within a second of each other
// (committed by a 1.0 s timer, Return or any other key); the stepper buttons and the Up and Down
// keys step the selected segment (frames when none is selected), carrying into and borrowing from
// the higher segments. The delegate hears every change and every click.
//
// The arithmetic (TimecodeSegments), the typing run (TimecodeTyping) and the layout
// (TimecodeFieldLayout) are plain classes; geometry is in Qt's coordinates (y down).

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "controls/LStepperField.h"

class QAbstractButton;
class QKeyEvent;
class LStepperTimeField;

// Told of the user's changes (after every segment update by typing, stepping or the commit timer,
// also when the value stayed the same), of the end of each entry, and of every click with the
// segment now selected (0 none, 1 hours, 2 minutes, 3 seconds, 4 frames).
//
// An entry is the user's digits typed into the field, ended by Return or Enter or by the focus
// moving to another control of the window, or one step of the stepper. While it is open (isEntering()) the value is the
// partial number as typed: a "0" on the way to "05" is not a time the user chose. An owner that
// holds the value to bounds does so when the entry ends, never per keystroke.
class LStepperTimeFieldDelegate {
public:
    virtual ~LStepperTimeFieldDelegate() = default;
    virtual void stepperTimerFieldValueDidChange(LStepperTimeField* field) { (void)field; }
    virtual void stepperTimerFieldEntryDidEnd(LStepperTimeField* field) { (void)field; }
    virtual void stepperTimerFieldSelectionDidChange(LStepperTimeField* field, int selectionField) {
        (void)field;
        (void)selectionField;
    }
};

// The four segments and their arithmetic.
class TimecodeSegments {
public:
    enum Index { kNone = 0, kHours = 1, kMinutes = 2, kSeconds = 3, kFrames = 4 };

    int hour() const { return hour_; }
    int minute() const { return minute_; }
    int second() const { return second_; }
    int frameValue() const { return frame_; }
    // Hours above 24 are stored as 24, minutes and seconds above 60 as 60, frames above the rate as
    // the rate (truncated); negative values unchanged.
    void setHour(int v);
    void setMinute(int v);
    void setSecond(int v);
    void setFrameValue(int v);

    double fps() const { return fps_; }
    // Keeps the old rate (and answers false) for a rate that is not finite or not above 0.
    bool setFps(double fps);

    // Splits whole milliseconds at the rounded rate; a negative or unsplittable time gives 0s.
    void setTimeValue(double ms);
    // ((h * 3600 + m * 60 + s) + frames / fps) * 1000.
    double timeValue() const;
    // "%02d:%02d:%02d:%02d".
    QString format() const;

    // The segment's value; 0 outside 1..4.
    int valueOf(int index) const;
    // Stores through the segment's setter; nothing outside 1..4.
    void set(int index, int value);
    // The largest value for typing and stepping: 23, 59, 59, the integer part of fps.
    int gateValueOf(int index) const;
    // The value a segment takes when stepped down from 0: 23, 59, 59, round(fps) - 1.
    int wrapDownValueOf(int index) const;

    // One step of segment `index` (1..4) up or down: the updates, in the order they are applied
    // (the segments a carry or borrow reached, upwards, then the stepped one). Applying them with
    // set() gives the stepped time.
    std::vector<std::pair<int, int>> stepUpdates(int index, bool increase) const;
    // A carry (increase) or borrow into segment `index` and on upwards: the updates in order;
    // none for index 0.
    std::vector<std::pair<int, int>> carryUpdates(int index, bool increase) const;

private:
    int hour_ = 0;
    int minute_ = 0;
    int second_ = 0;
    int frame_ = 0;
    double fps_ = 25.0;
};

// The typing run of the selected segment: digits within a second of the previous key form one
// number (up to the segment's maximum); the first digit of a run starts the commit timer.
class TimecodeTyping {
public:
    static constexpr std::int64_t kRunMs = 1000;

    enum class Timer { kKeep, kRestart, kStop };
    struct Step {
        std::optional<int> setValue;  // set into the selected segment (delegate told)
        Timer timer = Timer::kKeep;
        // The timer changes before the value is set (else after): a segment shows the digits as
        // typed, without a leading zero, while the timer runs.
        bool timerFirst = true;
    };

    // A digit at `nowMs` into a segment whose maximum is `gate`.
    Step digit(int d, std::int64_t nowMs, int gate);
    // Return, Enter or any other key: the pending number is set once more and dropped.
    Step otherKey(std::int64_t nowMs);
    // The commit timer fired: the pending number is set once more and dropped.
    Step timerFired();
    // A selection change drops the pending number (a running timer goes on).
    void dropPending() { pending_ = -1; }
    int pending() const { return pending_; }
    std::optional<std::int64_t> lastKeyMs() const { return lastKeyMs_; }

private:
    int pending_ = -1;
    std::optional<std::int64_t> lastKeyMs_;
};

// The field's rectangles, fixed from its size and the stepper images' sizes.
struct TimecodeFieldLayout {
    QRectF increaseButton;
    QRectF decreaseButton;
    std::array<QRectF, 4> segments;  // hours, minutes, seconds, frames
    std::array<QRectF, 6> dots;      // two 2 x 2 dots between each adjacent pair

    static TimecodeFieldLayout For(const QSizeF& bounds, const QSizeF& upImage, const QSizeF& downImage);
};

// One segment: a non-editable text that fills a rounded highlight behind its digits while its
// segment is selected.
class LTimerField : public QLabel {
    Q_OBJECT
public:
    explicit LTimerField(QWidget* parent = nullptr);
    LTimerField(const QRect& frame, QWidget* parent);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing);
    QColor bgColor() const { return bgColor_; }
    void setBgColor(const QColor& colour);
    QColor highlightedBGColor() const { return highlightedBGColor_; }
    void setHighlightedBGColor(const QColor& colour);
    // Stored with alpha 0.4 while the field is disabled.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& colour);
    // The rounded fill: x 2, 3 from the top, width W - 6, height H - 4.
    QRectF fillRect() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool editing_ = false;
    QColor bgColor_;
    QColor highlightedBGColor_;
    QColor textColor_;
};

class LStepperTimeField : public QWidget {
    Q_OBJECT
public:
    // Milliseconds of a steady clock; tests inject their own.
    using Clock = std::function<std::int64_t()>;

    explicit LStepperTimeField(QWidget* parent = nullptr);
    LStepperTimeField(const QRect& frame, QWidget* parent);
    ~LStepperTimeField() override;

    // Value.
    void setTimeValue(double ms);
    double timeValue() const { return segments_.timeValue(); }
    int hour() const { return segments_.hour(); }
    void setHour(int v);
    int minute() const { return segments_.minute(); }
    void setMinute(int v);
    int second() const { return segments_.second(); }
    void setSecond(int v);
    int frameValue() const { return segments_.frameValue(); }
    void setFrameValue(int v);
    double fps() const { return segments_.fps(); }
    // Only stores the rate (a rate not finite or not above 0 is refused): set it before the value.
    void setFps(double fps);
    QString timeFieldStringValueFormat() const { return segments_.format(); }
    const TimecodeSegments& segments() const { return segments_; }

    LStepperTimeFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(LStepperTimeFieldDelegate* delegate) { delegate_ = delegate; }

    // Appearance.
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour);
    QFont timeFieldFont() const { return font_; }
    void setTimeFieldFont(const QFont& font);
    QPixmap stepperUpImage() const { return upImage_; }
    void setStepperUpImage(const QPixmap& image);
    QPixmap stepperDownImage() const { return downImage_; }
    void setStepperDownImage(const QPixmap& image);
    QColor normalFieldBGColor() const { return normalBG_; }
    void setNormalFieldBGColor(const QColor& colour);
    QColor highlightedFieldBGColor() const { return highlightedBG_; }
    void setHighlightedFieldBGColor(const QColor& colour);
    QColor normalFieldTextColor() const { return normalText_; }
    void setNormalFieldTextColor(const QColor& colour);
    QColor highlightedFieldTextColor() const { return highlightedText_; }
    void setHighlightedFieldTextColor(const QColor& colour);
    // Both text colours at once.
    void updateFieldForegroundColor(const QColor& colour);

    // Selection: 0 none, 1 hours, 2 minutes, 3 seconds, 4 frames.
    int selectedIndex() const { return selected_; }
    void unselectAll();
    void updateFieldsColor(int index, bool state);

    // Segment operations.
    QRectF fieldRectForIndex(int index) const;
    int currentValueOfIndex(int index) const { return segments_.valueOf(index); }
    int gateValueOfIndex(int index) const { return segments_.gateValueOf(index); }
    // Sets the segment through its setter, then tells the delegate (only the delegate outside 1..4).
    void updateValue(int value, int index);

    // Whether the user's entry is open: digits typed since the last Return, Enter or focus loss,
    // or a stepper step on its way.
    bool isEntering() const { return entering_; }
    // Ends an open entry (the delegate hears stepperTimerFieldEntryDidEnd); nothing otherwise. The
    // field ends its entries itself; owners call it before they act on the value (Done, Apply).
    void endEntry();

    // Keyboard and stepping.
    // 0..9 for digits (main row without modifiers, keypad with the keypad modifier alone), 200 for
    // Return and Enter, -1 for anything else.
    static int getEventKeyValue(const QKeyEvent* event);
    void handleKeyDownEvent(const QKeyEvent* event);
    void keyDownEventTimerFunction();
    // Up for the increase button, down for any other sender.
    void stepperButtonAction(QAbstractButton* sender);
    void updateEffect(int index, bool increase);
    void moveUp();
    void moveDown();

    LTimerField* hourField() const { return fields_[0]; }
    LTimerField* minuteField() const { return fields_[1]; }
    LTimerField* secondField() const { return fields_[2]; }
    LTimerField* frameField() const { return fields_[3]; }
    LStepperImageButton* stepperIncreaseButton() const { return increaseButton_; }
    LStepperImageButton* stepperDecreaseButton() const { return decreaseButton_; }
    const TimecodeFieldLayout& fieldLayout() const { return layout_; }

    // The usual size: four segments of about 30 points and the stepper, 22 high.
    QSize sizeHint() const override { return {132, 22}; }

    void setClock(Clock clock);
    // The single-shot commit timer of a typing run.
    const QTimer& commitTimer() const { return commitTimer_; }

protected:
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void configureSelf();
    void placeSubviews();
    void showSegment(int index);
    void applyStep(const TimecodeTyping::Step& step);
    void updateFieldsFGColor();
    LTimerField* fieldAt(int index) const;

    TimecodeSegments segments_;
    TimecodeTyping typing_;
    TimecodeFieldLayout layout_;
    LStepperTimeFieldDelegate* delegate_ = nullptr;
    int selected_ = 0;
    bool entering_ = false;
    QColor borderColor_;
    QFont font_;
    QPixmap upImage_;
    QPixmap downImage_;
    QColor normalBG_;
    QColor highlightedBG_;
    QColor normalText_;
    QColor highlightedText_;
    std::array<LTimerField*, 4> fields_{};
    LStepperImageButton* increaseButton_ = nullptr;
    LStepperImageButton* decreaseButton_ = nullptr;
    QTimer commitTimer_;
    Clock clock_;
};
