#pragma once
// A segmented control drawn as plain grey labels, without bezel or background, with a 12-pt grey
// separator between segments. A press alone selects the segment under it (no tracking, the release
// is not waited for) and the action is sent for every press, also one that hits no segment. The
// selected label brightens once the first press has lit the control.
//
// BorderlessSegmentedCell holds the segments' geometry and does the drawing.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class BorderlessSegmentedCell {
public:
    int segmentCount() const { return static_cast<int>(labels_.size()); }
    void setSegmentCount(int count);
    QString labelForSegment(int segment) const;
    void setLabel(const QString& label, int segment);
    // 0 means automatic: the control's width shared equally.
    double widthForSegment(int segment) const;
    void setWidth(double width, int segment);
    int selectedSegment() const { return selected_; }
    void setSelectedSegment(int segment);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; }

    static QColor SeparatorColor() { return QColor::fromRgbF(0.22, 0.22, 0.22); }
    static QColor LabelColor() { return QColor::fromRgbF(0.664, 0.664, 0.664); }
    static QColor SelectedLabelColor() { return QColor::fromRgbF(0.851, 0.851, 0.851); }
    QFont labelFont() const;

    // Segment `segment` in a control of `view`'s size: its width (or the shared width when automatic)
    // placed at index x that width.
    QRectF rectForSegment(int segment, QSizeF view) const;
    // The separators' x after each segment but the last.
    QVector<double> separatorXs(QSizeF view) const;
    // The label's colour as drawn now.
    QColor labelColorFor(int segment) const;
    // All segments and separators in a frame of `view`'s size.
    void drawWithFrame(QPainter& painter, QSizeF view) const;
    void drawSegment(QPainter& painter, int segment, const QRectF& frame) const;

private:
    QVector<QString> labels_;
    QVector<double> widths_;
    int selected_ = -1;
    bool highlighted_ = false;
};

class BorderlessSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit BorderlessSegmentedControl(QWidget* parent = nullptr);

    BorderlessSegmentedCell& cell() { return cell_; }
    const BorderlessSegmentedCell& cell() const { return cell_; }
    int segmentCount() const { return cell_.segmentCount(); }
    void setSegmentCount(int count);
    QString labelForSegment(int segment) const { return cell_.labelForSegment(segment); }
    void setLabel(const QString& label, int segment);
    double widthForSegment(int segment) const { return cell_.widthForSegment(segment); }
    void setWidth(double width, int segment);
    int selectedSegment() const { return cell_.selectedSegment(); }
    void setSelectedSegment(int segment);
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    QSize sizeHint() const override { return {150, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    BorderlessSegmentedCell cell_;
    std::function<void()> action_;
};
