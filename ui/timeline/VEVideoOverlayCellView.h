#pragma once
// The row cell of an overlay (picture-in-picture) track: overlay video, picture, frozen-frame and
// opener views in the track's order, media and pictures dropped from the library, the preview of a
// drop, and seeking inside a video clip (while the table's seek mode is on) with its "Add Marker
// in Clip" menu. No transitions and no ruler ranges. GUI thread only.

#include <functional>
#include <memory>

#include "timeline/LTimelineTableCellView.h"

class ClipSeekTracker;

class VEVideoOverlayCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    explicit VEVideoOverlayCellView(QWidget* parent = nullptr);
    ~VEVideoOverlayCellView() override;

    // Answers whether the table's "move seeks inside video clips" mode is on (none: off).
    void setMoveSeekVideoSource(std::function<bool()> source) { moveSeekVideo_ = std::move(source); }

    QStringList allowedDragingTypes() const override;
    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void updateResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResThumb(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override { (void)clip; }
    void resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;

    int dragTypeForClipView(LTimelineClipView* view) override;
    void seekSliceStart(LTimelineClipView* view, QPointF point) override;
    void seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) override;
    void seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) override;
    void onSeekEndEvent(int tag);
    const ClipSeekTracker& seek() const { return *seek_; }

private:
    void redrawViewsOf(TimelineClipData* clip, bool firstOnly);

    std::unique_ptr<ClipSeekTracker> seek_;
    std::function<bool()> moveSeekVideo_;
};
