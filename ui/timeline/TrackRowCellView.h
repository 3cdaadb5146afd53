#pragma once
// What the row cells of the track kinds (main video, audio, text, overlay, video effect) do alike
// over the row cell base: the views of the track's clips made by kind, kept in start order or in
// the order added, a clip added by the timeline shown (and made the selection when it arrives
// selected), a removed clip's views taken away with the snap line ended, and the views of a clip
// redrawn when it or its markers change. A kind of row says how it differs with its RowStyle and
// overrides what it does on its own. SeekableTrackRowCellView adds seeking inside video clips for
// the rows that have it (main and overlay tracks). GUI thread only.

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "timeline/LTimelineTableCellView.h"
#include "timeline/TrackCellRules.h"

class ClipSeekTracker;

class TrackRowCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    // Which views of a clip redraw when one of its markers is added, removed or changed.
    enum class TagRedraw { None, FirstView, AllViews };

    // How a kind of row differs in the shared work.
    struct RowStyle {
        TrackCellKind kind = TrackCellKind::Media;
        // Views kept in start order (a view with the same start as another goes before it); else
        // in the order added.
        bool startOrdered = true;
        // addSliceCells animates when asked; else its layout never animates.
        bool animatesAdditions = true;
        // The views of a removed clip are hidden before they go.
        bool hidesRemovedViews = false;
        // After a removal the row is redrawn only when it has no clip view left (even when the
        // clip had no view); else whenever views were removed.
        bool redrawsRowOnlyWhenEmpty = false;
        TagRedraw tagRedraw = TagRedraw::None;
    };

    TrackRowCellView(const RowStyle& style, QWidget* parent);

    TrackCellKind cellKind() const { return style_.kind; }

    QStringList allowedDragingTypes() const override;
    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    // The base's views of the track's clips, then the row laid out (also with no track).
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    // Redraws the clip's views.
    void updateResClip(TimelineClipData* clip) override;
    // Nothing: the row's views draw the colour when they next redraw.
    void updateResColor(TimelineClipData* clip) override { (void)clip; }
    void resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;

protected:
    // Shows an added clip with a view of the kind (none for a kind that makes no view): adds it,
    // makes it the selection when it arrives selected and redraws the row.
    void addClipViewOfKind(ClipViewKind kind, TimelineClipData* clip);
    // Redraws the clip's views (only the first when asked; its transition views too when asked).
    void redrawViewsOf(TimelineClipData* clip, bool firstOnly = false, bool transitionsToo = false);

private:
    void tagsChanged(TimelineClipData* clip);
    // The row's views of `clip` (its clip views, then its transition views), from an index of the
    // row's views by the clip each shows: a Select All or a click after it changes every clip of the
    // row, and a search of the row for each would cost the square of its clips. The index is made
    // again when the row's lists changed in length, when a view listed for the clip is gone, left the
    // row or shows another clip now, or when the clip is not in it.
    struct IndexedViews {
        std::vector<QPointer<LTimelineClipView>> clips;
        std::vector<QPointer<LTimelineClipView>> transitions;
    };
    const IndexedViews* indexedViewsOf(const TimelineClipData* clip);
    void reindexViews();

    RowStyle style_;
    std::unordered_map<const TimelineClipData*, IndexedViews> viewIndex_;
    std::size_t indexedClipCells_ = SIZE_MAX;
    std::size_t indexedOverlayCells_ = SIZE_MAX;
};

// A row whose video clips can be seeked inside by dragging while the table's seek mode is on, with
// the "Add Marker in Clip" menu at the drag's end.
class SeekableTrackRowCellView : public TrackRowCellView {
    Q_OBJECT
public:
    SeekableTrackRowCellView(const RowStyle& style, QWidget* parent);
    ~SeekableTrackRowCellView() override;

    // Answers whether the table's "move seeks inside video clips" mode is on (none: off).
    void setMoveSeekVideoSource(std::function<bool()> source) { moveSeekVideo_ = std::move(source); }

    // 1 (seek) for a seekable view while the seek mode is on, else 2 (move).
    int dragTypeForClipView(LTimelineClipView* view) override;
    void seekSliceStart(LTimelineClipView* view, QPointF point) override;
    void seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) override;
    void seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) override;
    void onSeekEndEvent(int tag);
    const ClipSeekTracker& seek() const { return *seek_; }

protected:
    // The view is of a video clip this row seeks inside.
    virtual bool isSeekableView(const LTimelineClipView* view) const = 0;

private:
    std::unique_ptr<ClipSeekTracker> seek_;
    std::function<bool()> moveSeekVideo_;
};
