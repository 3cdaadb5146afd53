#pragma once
// The row cell of the main video track: video, opener, picture and frozen-frame views, transition
// views between clips (kept in the overlay list, 44 points down and 69 points shorter than the
// row), a coloured range on the main ruler for every clip view but a drop preview, images of moved
// clips on the play-head overlay while they are dragged, and seeking inside a video clip (while the
// table's seek mode is on) with its "Add Marker in Clip" menu. It feeds the track's clips to a strip
// of numbered tiles (AnimationDisplayViewController) that shows, while a clip is moved, the clips
// around it in start order and slides the tiles when two clips exchange places. GUI thread only.

#include <QHash>
#include <QPointer>
#include <QRectF>

#include "timeline/TrackRowCellView.h"

class AnimationDisplayViewController;
class LTimelineMainRulerCell;
class LTimelineRulerView;

class VEMediaCellView : public SeekableTrackRowCellView {
    Q_OBJECT
public:
    explicit VEMediaCellView(QWidget* parent = nullptr);
    ~VEMediaCellView() override;

    // The clip views and the transition views of the track's clips.
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;
    void addTransitionCells(const std::vector<LTimelineClipView*>& views, bool animated);
    // The base layout, then the ruler ranges and the transition frames.
    void layoutSubViews(bool animate, bool updateScrollerFrame) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void addTransition(TimelineClipData* clip);
    void removeTransition(TimelineClipData* clip);
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResThumb(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override;

    // Moving clips: images of the dragged views follow on the play-head overlay; the end redraws
    // the transitions.
    void dragSlicesStart(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QPointF point);
    void dragSlicesUpdate(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QSizeF totalDelta);
    void dragSlicesEnd(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QPointF point,
                       bool confirm);
    // The frames the dragged views had at the drag's start (play-head overlay coordinates).
    const QHash<const LTimelineClipView*, QRectF>& dragMediaFrame() const { return dragMediaFrame_; }

    // The strip of the row's clips (a child of the cell; while a clip is moved it is shown on the
    // play-head overlay, above the moved clips' images, and comes back to the cell at the end).
    AnimationDisplayViewController* clipStrip() const;
    // Two clips exchanged places: the strip's tiles follow.
    void exchangeClip(TimelineClipData* a, TimelineClipData* b);

protected:
    // The layout, then the strip follows the clips' order.
    void layoutForModel(bool animate, bool updateScrollerFrame) override;
    // Video clips.
    bool isSeekableView(const LTimelineClipView* view) const override;

private:
    LTimelineMainRulerCell* mainRulerCell() const;
    void endDraggedImages();
    // The strip holds the clips of the row's clip views (not a drop preview's); a change of their
    // start order since the last layout is an exchange.
    void syncClipStrip();
    void keepClipStrip();
    void placeClipStrip(QPointF point);

    QHash<const LTimelineClipView*, QRectF> dragMediaFrame_;
    // The ruler that holds this row's ranges (its ranges go with the row).
    mutable QPointer<LTimelineRulerView> rangeRuler_;
    QPointer<AnimationDisplayViewController> clipStrip_;
};
