#pragma once
// An image button that repeats its action while held: from 1.0 s after the press, every 0.2 s,
// until the release (which sends the usual click when it ends inside the button).

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "controls/MouseOverButton.h"

// The timer behind the repeat: one first delay, then a fixed interval, until stopped.
class RepeatTimer {
public:
    virtual ~RepeatTimer() = default;
    virtual void start(std::chrono::milliseconds first, std::chrono::milliseconds interval,
                       std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The real one, on a precise QTimer of the GUI thread.
class QtRepeatTimer : public RepeatTimer {
public:
    QtRepeatTimer();
    void start(std::chrono::milliseconds first, std::chrono::milliseconds interval,
               std::function<void()> fire) override;
    void stop() override;
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::chrono::milliseconds interval_{0};
    std::function<void()> fire_;
};

class RepeatActionButton : public MouseOverButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstRepeat{1000};
    static constexpr std::chrono::milliseconds kRepeatInterval{200};

    explicit RepeatActionButton(QWidget* parent = nullptr);
    ~RepeatActionButton() override;

    void setRepeatTimer(std::unique_ptr<RepeatTimer> timer);
    // True while a press is in progress.
    bool isRepeating() const { return timer_->isActive(); }
    // False from the start of a press until its end; true after a press has ended.
    bool mouseUpFlag() const { return mouseUpFlag_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTimerChecker();
    void timerCallback();
    void cancelDelayChecker();

    std::unique_ptr<RepeatTimer> timer_;
    bool mouseUpFlag_ = false;
};

// A repeating button whose title is drawn in its own colour.
class RepeatActionColorButton : public RepeatActionButton {
    Q_OBJECT
public:
    explicit RepeatActionColorButton(QWidget* parent = nullptr);
    std::optional<QColor> storedTitleColor() const { return storedTitleColor_; }
    void setTitleColor(const QColor& colour) { storedTitleColor_ = colour; }
    // Once the title and colour are set up: restyles the title in the colour.
    void awakeFromNib();

private:
    std::optional<QColor> storedTitleColor_;
};
