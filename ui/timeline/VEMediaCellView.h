#pragma once
// The row cell of the main video track: video, opener, picture and frozen-frame views, transition
// views between clips (kept in the overlay list, 44 points down and 69 points shorter than the
// row), a coloured range on the main ruler for every clip view but a drop preview, images of moved
// clips on the play-head overlay while they are dragged, and seeking inside a video clip (while the
// table's seek mode is on) with its "Add Marker in Clip" menu. GUI thread only.

#include <QHash>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

#include "timeline/LTimelineTableCellView.h"

class ClipSeekTracker;
class LTimelineMainRulerCell;
class LTimelineRulerView;

class VEMediaCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    explicit VEMediaCellView(QWidget* parent = nullptr);
    ~VEMediaCellView() override;

    // Answers whether the table's "move seeks inside video clips" mode is on (none: off).
    void setMoveSeekVideoSource(std::function<bool()> source) { moveSeekVideo_ = std::move(source); }

    QStringList allowedDragingTypes() const override;
    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;
    void addTransitionCells(const std::vector<LTimelineClipView*>& views, bool animated);
    // The base layout, then the ruler ranges and the transition frames.
    void layoutSubViews(bool animate, bool updateScrollerFrame) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void addTransition(TimelineClipData* clip);
    void removeTransition(TimelineClipData* clip);
    void updateResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResThumb(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override;
    void resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;

    int dragTypeForClipView(LTimelineClipView* view) override;
    void seekSliceStart(LTimelineClipView* view, QPointF point) override;
    void seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) override;
    void seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) override;
    void onSeekEndEvent(int tag);
    const ClipSeekTracker& seek() const { return *seek_; }

    // Moving clips: images of the dragged views follow on the play-head overlay; the end redraws
    // the transitions.
    void dragSlicesStart(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QPointF point);
    void dragSlicesUpdate(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QSizeF totalDelta);
    void dragSlicesEnd(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked, QPointF point,
                       bool confirm);
    // The frames the dragged views had at the drag's start (play-head overlay coordinates).
    const QHash<const LTimelineClipView*, QRectF>& dragMediaFrame() const { return dragMediaFrame_; }

private:
    LTimelineMainRulerCell* mainRulerCell() const;
    void redrawViewsOf(TimelineClipData* clip, bool firstOnly, bool transitionsToo);
    void endDraggedImages();

    std::unique_ptr<ClipSeekTracker> seek_;
    std::function<bool()> moveSeekVideo_;
    QHash<const LTimelineClipView*, QRectF> dragMediaFrame_;
    // The ruler that holds this row's ranges (its ranges go with the row).
    mutable QPointer<LTimelineRulerView> rangeRuler_;
};
