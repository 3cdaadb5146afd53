#pragma once
// A small duration picker: hours, minutes and seconds drawn as three two-digit numbers with colons,
// one of which the user selects and types into or steps, with an optional built-in stepper at the
// right edge. The value is a whole number of seconds between a minimum and a maximum; the picker
// sends its action (actionTriggered) when the user changed it: at once after a two-digit number or
// a step, one second after a lone digit.
//
// NXTimeCell holds the value, the selection and the layout and answers clicks; the widget adds keys,
// the range, the delayed action, its rounded background and the switch that makes it ignore the
// mouse. Geometry is in Qt's coordinates (y down); the components stand on the bottom edge.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>

class NXTimeCell {
public:
    // Totals are held within +/- this many seconds (so every component fits an int).
    static constexpr std::int64_t kMaxTotal = 2147483647;
    static constexpr double kComponentWidth = 20;
    static constexpr double kComponentHeight = 21;
    static constexpr double kStepperWidth = 16;

    // The total seconds, rounded up from a fraction, split into the components.
    void setDoubleValue(double seconds);
    void setIntegerValue(std::int64_t seconds);
    std::int64_t integerValue() const;
    int intValue() const;
    double doubleValue() const { return static_cast<double>(integerValue()); }
    // "h:m:s" without leading zeros.
    QString stringValue() const;
    // "h:m:s" or a plain number of seconds; false (nothing changed) for anything else.
    bool setStringValue(const QString& text);

    int timeHours() const { return hours_; }
    int timeMinutes() const { return minutes_; }
    int timeSeconds() const { return seconds_; }
    // Stored unchanged (no normalising).
    void setTimeHours(int v) { hours_ = v; }
    void setTimeMinutes(int v) { minutes_ = v; }
    void setTimeSeconds(int v) { seconds_ = v; }

    // Add to or subtract from the components, then normalise (a total of 0 or less becomes 0:00:00).
    void incrementHMS(std::int64_t h, std::int64_t m, std::int64_t s);
    void decrementHMS(std::int64_t h, std::int64_t m, std::int64_t s);

    // Selection: -1 none, 0 hours, 1 minutes, 2 seconds.
    int selectionIndex() const { return selection_; }
    void setSelectionIndex(int index) { selection_ = index; }
    // The selected component (the seconds with none selected).
    int selectionValue() const;
    void setSelectionValue(std::int64_t v);
    void autoIncrement(std::int64_t by);
    void autoDecrement(std::int64_t by);
    void moveRight();
    void moveLeft();
    void moveUp();
    void moveDown();

    // Seconds (event timestamps) of the last digit key; 0 after a move.
    double eventTimeInterval() const { return eventTime_; }
    void setEventTimeInterval(double t) { eventTime_ = t; }

    // 0 left, 1 right, 2 centre.
    int textAlignment() const { return alignment_; }
    void setTextAlignment(int alignment) { alignment_ = alignment; }
    // 0 plain, any other value with the stepper.
    int cellPickerStyle() const { return style_; }
    void setCellPickerStyle(int style);
    bool hasStepper() const { return style_ != 0; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Invalid: the platform's text colour.
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& colour) { textColor_ = colour; }

    // Component i (0 hours, 1 minutes, 2 seconds) in a view of `bounds`: 20 x 21 on the bottom
    // edge, its x set by the alignment (and the stepper).
    QRectF timeRectWithIndex(int i, const QSizeF& bounds) const;
    // The selected component's rectangle; empty with none selected.
    QRectF selectionRect(const QSizeF& bounds) const;
    // The stepper's rectangle: 16 x 21 at the right edge, on the bottom edge.
    QRectF stepperRect(const QSizeF& bounds) const;

    // What a click did.
    enum class Click { kIgnored, kSelected, kStepped };
    // A click at `at`: ignored while disabled; on the stepper a step of the selected component
    // (the upper half up), keeping the selection; elsewhere the component under it is selected
    // (none when it is on none).
    Click trackClick(const QPointF& at, const QSizeF& bounds);

    // A digit typed at `t` seconds: true when the action is to be sent at once (a two-digit
    // number), false when it is to be sent a second later.
    bool typeDigit(int d, double t);

private:
    void normalise(std::int64_t total);
    std::int64_t total() const;

    int hours_ = 0;
    int minutes_ = 0;
    int seconds_ = 0;
    int selection_ = -1;
    double eventTime_ = 0;
    int alignment_ = 2;
    int style_ = 0;
    bool enabled_ = true;
    QColor textColor_;
};

class NXTimePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kDefaultMaxTime = 1073741823;

    explicit NXTimePicker(QWidget* parent = nullptr);
    ~NXTimePicker() override;

    NXTimeCell& cell() { return cell_; }
    const NXTimeCell& cell() const { return cell_; }

    int pickerStyle() const { return pickerStyle_; }
    void setPickerStyle(int style);
    void setTextColor(const QColor& colour);
    bool userInteractive() const { return userInteractive_; }
    // Interactive pickers take the mouse and draw their background; others let clicks through.
    void setUserInteractive(bool on);

    // Value setters pass the value to the cell, then hold it in range.
    void setDoubleValue(double seconds);
    void setIntegerValue(std::int64_t seconds);
    double doubleValue() const { return cell_.doubleValue(); }
    std::int64_t integerValue() const { return cell_.integerValue(); }
    QString stringValue() const { return cell_.stringValue(); }
    int hours() const { return cell_.timeHours(); }
    int minutes() const { return cell_.timeMinutes(); }
    int seconds() const { return cell_.timeSeconds(); }
    // Stored unchanged, no range check.
    void setHours(int v);
    void setMinutes(int v);
    void setSeconds(int v);

    std::int64_t minTimeValue() const { return min_; }
    void setMinTimeValue(std::int64_t v) { min_ = v; }
    std::int64_t maxTimeValue() const { return max_; }
    void setMaxTimeValue(std::int64_t v) { max_ = v; }
    // Pulls the total seconds into [min, max].
    void checkTimeValue();

    void moveRight();
    void moveLeft();
    // For an external stepper: up when its value rose since the last call, else down.
    void stepperAction(double stepperValue);
    // Holds the value in range, then sends the action.
    void fire2SendAction();
    // The delayed action of a lone digit.
    const QTimer& delayedAction() const { return delayedAction_; }

Q_SIGNALS:
    // The user changed the value (typed, stepped or clicked the stepper).
    void actionTriggered();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintCell(QPainter& painter);

    NXTimeCell cell_;
    int pickerStyle_ = 0;
    bool userInteractive_ = false;
    std::int64_t min_ = 0;
    std::int64_t max_ = kDefaultMaxTime;
    double externalStepperValue_ = 0;
    QTimer delayedAction_;
};
