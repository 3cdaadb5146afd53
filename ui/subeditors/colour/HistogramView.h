#pragma once
// The colour editor's small live histogram: three overlaid sets of vertical lines (blue, green,
// red, one per brightness level of each channel) on a dark rounded panel. It only draws: the colour
// player counts the levels and hands over three paths (y up, x 1 to 254); the view centres their
// 256 points of width and clips them to its rounded panel.

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <optional>

class _HistogramView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 5;
    static constexpr double kHistogramWidth = 256;

    explicit _HistogramView(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& colour) { color_ = colour; }
    const std::optional<QPainterPath>& redPath() const { return red_; }
    const std::optional<QPainterPath>& greenPath() const { return green_; }
    const std::optional<QPainterPath>& bluePath() const { return blue_; }
    // The three paths of one report (a missing red path draws no lines at all); marks the view for
    // redrawing.
    void setPaths(std::optional<QPainterPath> red, std::optional<QPainterPath> green,
                  std::optional<QPainterPath> blue);
    // The horizontal move that centres the histogram in a view `width` wide.
    static double offsetFor(double width);
    // Draws the panel and the lines into `painter` for a view of `size`.
    void draw(QPainter& painter, const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    std::optional<QPainterPath> red_;
    std::optional<QPainterPath> green_;
    std::optional<QPainterPath> blue_;
};
