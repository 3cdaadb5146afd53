#pragma once
// The transparent overlay over the motion editor's thumbnail strip: the editor's play-head line
// and a line for each flag marker of its ruler (selected ones brighter). Its play-head follows the
// ruler's marker and its geometry the strip's once bound (bindTo). Mouse events pass through.
// GUI thread only.

#include <QPointer>
#include <QWidget>

#include <vector>

#include "timeline/MediaClipPainter.h"

class LTimelineRulerView;

class MotionPointerView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double pointerLocation READ pointerLocation WRITE setPointerLocation)

public:
    explicit MotionPointerView(QWidget* parent = nullptr);

    double pointerLocation() const { return pointerLocation_; }
    // Stores the play-head's x (points in the view) and redraws the whole view.
    void setPointerLocation(double location);
    LTimelineRulerView* rulerView() const { return ruler_.data(); }
    void setRulerView(LTimelineRulerView* ruler);
    // Follows the ruler's marker and lies over `strip` wherever it is placed or resized.
    void bindTo(LTimelineRulerView* ruler, QWidget* strip);
    // The flag lines to draw: x of each flag marker of the ruler's cell and its selection.
    std::vector<mediaclip::PointerFlag> flagLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double pointerLocation_ = 0.0;
    QPointer<LTimelineRulerView> ruler_;
    QPointer<QWidget> strip_;
};
