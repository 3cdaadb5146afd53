#pragma once
// The clip view of a transition on the main video track: a dark body with its name and arrow
// icons, trim handles only on the sides where it has a neighbour. GUI thread only.

#include "timeline/VEResClipView.h"

class VETransitionClip : public VEResClipView {
    Q_OBJECT
public:
    explicit VETransitionClip(TimelineClipData* clip, QWidget* parent = nullptr);

    // Marked as about to be replaced by a dragged transition (drawn in the replacing colours).
    bool replacing() const { return replacing_; }
    void setReplacing(bool replacing);
    // The neighbours the transition joins (from the clip data's affected clips).
    bool hasLeft() const;
    bool hasRight() const;

    QColor backgroundColor() const override;
    void drawBackground(QPainter& painter, const QRectF& dirty) override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    void drawResizer(QPainter& painter, const QRectF& dirty) override;
    void drawRect(QPainter& painter, const QRectF& dirty) override;
    // A moving transition draws its dragged state at any width.
    bool drawsNarrowMarkOnly() const override;
    void changeSelectedState(bool selected) override;

    // The arrow icons ("VETransitionLeftIcon", "VETransitionRightIcon").
    static QImage leftIcon();
    static QImage rightIcon();

private:
    bool replacing_ = false;
};
