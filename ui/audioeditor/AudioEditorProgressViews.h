#pragma once
// The audio editor's own progress and level views: the export sheet's bar with its percentage and
// Cancel button, the progress ring whose middle turns into a cancel cross under the pointer, and
// the two-row dot meter of the playback level; and the animation groups (a block of changes with a
// completion that runs once the group's duration has passed).

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

#include "controls/GrandientView.h"

class QPushButton;

class AEExportProgressView : public QWidget {
    Q_OBJECT
public:
    explicit AEExportProgressView(QWidget* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double percent);
    QPushButton* cancelButton() const { return cancelButton_; }
    // Geometry of the drawing (widget coordinates, y down).
    QRectF trackRect() const;
    QRectF barRect() const;
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double progress_ = 0.0;
    QPushButton* cancelButton_ = nullptr;  // owned by the view
};

class AECircleProgressView : public QWidget {
    Q_OBJECT
public:
    explicit AECircleProgressView(QWidget* parent = nullptr);
    double progress() const { return progress_; }
    void setProgress(double percent);
    double baseLineWidth() const { return baseLineWidth_; }
    void setBaseLineWidth(double width) { baseLineWidth_ = width; }
    double progressLineWidth() const { return progressLineWidth_; }
    void setProgressLineWidth(double width) { progressLineWidth_ = width; }
    QColor foregroundColor() const { return foreground_; }
    void setForegroundColor(const QColor& colour) { foreground_ = colour; }
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& colour) { background_ = colour; }
    void setCancelAction(std::function<void()> action) { cancelAction_ = std::move(action); }
    // Whether the pointer is over the cancel area (the cross shows then).
    bool mouseEntered() const { return mouseEntered_; }
    // The middle of the ring that cancels: inset by 0.4 x width on both axes.
    QRectF cancelRect() const;
    // The ring's radius and centre.
    double ringRadius() const;
    QPointF ringCentre() const;
    QString progressText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void track(const QPointF& point);

    double progress_ = 0.0;
    double baseLineWidth_ = 1.0;
    double progressLineWidth_ = 6.0;
    QColor foreground_{0x00, 0xc8, 0x53};
    QColor background_{Qt::transparent};
    std::function<void()> cancelAction_;
    bool mouseEntered_ = false;
};

class LGrandientDotLevelView : public GrandientView {
    Q_OBJECT
public:
    static constexpr int kDots = 12;
    explicit LGrandientDotLevelView(QWidget* parent = nullptr);
    int leftLevel() const { return leftLevel_; }
    void setLeftLevel(int level);
    int rightLevel() const { return rightLevel_; }
    void setRightLevel(int level);
    bool mono() const { return mono_; }
    void setMono(bool mono) { mono_ = mono; }
    // Cell i (0..11) of the left (lower) or right (upper) row, widget coordinates.
    QRectF dotRect(bool left, int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int leftLevel_ = 0;
    int rightLevel_ = 0;
    bool mono_ = false;
};

// A group of changes run at once, whose completion runs after the group's duration (seconds).
// The target form asks `target` to run `action` 0.5 s after the duration; a target that has gone
// by then is skipped.
namespace AnimationGroups {
void groupWithDuration(double seconds, std::function<void()> completion, const std::function<void()>& changes);
void groupWithDuration(double seconds, QObject* target, std::function<void()> action,
                       const std::function<void()>& changes);
}  // namespace AnimationGroups
