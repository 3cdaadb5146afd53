#pragma once
// A thin time ruler drawn under a playback slider: a tick every 12 points standing on the bottom
// edge, a long tick every tenth (every 120 points, the first at the left edge), and from the second
// long tick on a label with the time that point stands for, the full width standing for msSecond
// milliseconds. Ticks and labels are worked out by TimeRulerLayout, cached, and rebuilt at the first
// painting after a resize or a changed duration. No interaction.

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

// The ruler's ticks and labels for a strip of `width` x `height` standing for `msSecond` ms.
// Heights are measured up from the bottom edge.
struct TimeRulerLayout {
    struct Tick {
        double x = 0;    // k * 12 + 0.5
        double top = 0;  // the tick's height above the bottom edge
        bool isLong = false;
    };
    double shortTop = 0;        // round(H / 4) + 0.5
    double longTop = 0;         // round(2 * shortTop) + 0.5
    std::int64_t sections = 0;  // floor(W / 120)
    std::vector<Tick> ticks;
    QStringList labels;  // for the long ticks 1 .. sections - 1, when there are two sections or more

    static TimeRulerLayout For(double width, double height, std::int64_t msSecond);
    // Where label j (0 first) starts: 30.5 points left of its long tick.
    static double LabelX(int j) { return 120.0 * (j + 1) - 30.5; }
};

class JTimeSecsNotify : public QWidget {
    Q_OBJECT
public:
    explicit JTimeSecsNotify(QWidget* parent = nullptr);

    std::int64_t msSecond() const { return msSecond_; }
    // An equal duration changes nothing; another one drops the cache and repaints.
    void setMsSecond(std::int64_t ms);

    // The fill behind the ticks (up to the long ticks' tops); invalid: none.
    QColor keduBackground() const { return background_; }
    void setKeduBackground(const QColor& colour);
    // The labels' text attributes: the system font of 9 points and white 0.75 until set.
    QFont labelFont() const { return labelFont_; }
    void setLabelFont(const QFont& font);
    QColor labelColor() const { return labelColor_; }
    void setLabelColor(const QColor& colour);

    // The cached ticks and labels; none until the next painting after a change.
    const std::optional<TimeRulerLayout>& path() const { return layout_; }
    // The labels of the cached layout (empty without one).
    QStringList timestr() const { return layout_ ? layout_->labels : QStringList(); }
    // How often the cache has been built.
    int rebuildCount() const { return rebuilds_; }
    // Drops the cache.
    void makeRedraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int64_t msSecond_ = 100;
    QColor background_;
    QFont labelFont_;
    QColor labelColor_;
    std::optional<TimeRulerLayout> layout_;
    int rebuilds_ = 0;
};
