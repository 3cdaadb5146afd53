#pragma once
// The start-up windows: the splash that shows the engine's plug-in loading (a turning wheel, the
// slogan, the item being loaded and the percentage) and the window that hosts the first-run hardware
// test, which grows out of the splash's frame.

#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

// The percentage text of a loading progress: "42 %" for 0.42; none outside (-0.0001, 1.0001).
std::optional<QString> SplashPercentText(double progress);
// The splash's frame on a screen frame: its size kept, its centre at half the width and 0.6 of the
// height measured from the screen's bottom edge (a little above the middle).
QRect SplashFrameOnScreen(const QRect& screen, const QSize& size);
// The hardware-check window's frame: the view's size, centred where the splash's centre is.
QRect HardwareCheckFrame(const QRect& splash, const QSize& view);

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
    ~SplashWindow() override;

    QLabel* loadingMessageFiled() const { return message_; }
    QLabel* progressFiled() const { return progress_; }
    QLabel* sloganLabel() const { return slogan_; }
    QWidget* loadingImageView() const;
    bool isAnimating() const;

    // Places itself on `screen` (its full frame) and shows, starting the wheel.
    void showOnScreen(const QRect& screen);
    // The engine's report: the percentage when in range, the message always (empty for none).
    void setProgress(double progress, const QString& message);
    // Stops the wheel and hides.
    void orderOut();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Wheel;
    Wheel* wheel_;
    QLabel* slogan_;
    QLabel* message_;
    QLabel* progress_;
    QVariantAnimation* spin_;
};

// The window the first-run hardware view lives in while the test runs.
class HardwareCheckWindow : public QWidget {
    Q_OBJECT
public:
    explicit HardwareCheckWindow(QWidget* parent = nullptr);
    // Starts at `splash`, then grows to `view`'s size about the same centre and takes `view`.
    void growFrom(const QRect& splash, QWidget* view, bool animate);
    QRect targetFrame() const { return target_; }

private:
    QRect target_;
};
