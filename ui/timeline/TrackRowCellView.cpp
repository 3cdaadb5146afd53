/*
 * Turns changes to a track's clips into changes to the row's list of clip views, with the
 * differences between kinds of row read from style_. An added clip is given a view kind, then a
 * view, then a place in the list; a removed clip has its views collected first and deleted after.
 * Updates find their views through an index keyed by clip, which checks itself at lookup and is
 * rebuilt when stale, so code that changes the lists need not report to it. The seekable row hands
 * its drags to one ClipSeekTracker.
 */
#include "timeline/TrackRowCellView.h"

#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TrackCellSupport.h"

TrackRowCellView::TrackRowCellView(const RowStyle& style, QWidget* parent)
    : LTimelineTableCellView(parent), style_(style) {}

QStringList TrackRowCellView::allowedDragingTypes() const {
    return TrackCellDragTypes(style_.kind);
}

LTimelineClipView* TrackRowCellView::createClipView(TimelineClipData* clip) {
    return trackcells::MakeClipView(ClipViewKindFor(style_.kind, clip, false), clip, 0);
}

void TrackRowCellView::createClipsView() {
    LTimelineTableCellView::createClipsView();
    layoutSubViews(false, true);
}

void TrackRowCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    // A reference to the row's own list: insertions below take effect in place, and the search
    // also sees views added earlier in this loop, so {a, a, null} adds a once.
    std::vector<LTimelineClipView*>& cells = mutableClipCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(cells.begin(), cells.end(), view) != cells.end()) {
            continue;
        }
        if (style_.startOrdered) {
            trackcells::InsertByStart(cells, view);
        } else {
            cells.push_back(view);
        }
        addSubview(view);
    }
    // Asked for once, after the whole batch is in the list, and also when every view was skipped.
    requestLayout(style_.animatesAdditions && animated, true);
}

void TrackRowCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    addClipViewOfKind(ClipViewKindFor(style_.kind, clip, true), clip);
}

void TrackRowCellView::addClipViewOfKind(ClipViewKind kind, TimelineClipData* clip) {
    LTimelineClipView* view = trackcells::MakeClipView(kind, clip, trackcells::VisibleWidth(this));
    if (view == nullptr) {
        return;
    }
    // Not animated, whatever the row's style says. The view has to be in the row before the
    // selection is announced for it.
    addSliceCells({view}, false);
    trackcells::AnnounceIfSelected(this, view);
    if (QWidget* row = parentWidget()) {
        row->update();
    }
}

void TrackRowCellView::removeResClip(TimelineClipData* clip) {
    // A separate vector, because deleteSliceCells works on the row's cells while these views are
    // still needed.
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    if (!views.empty()) {
        // A temporary clip changes two things: the layout request gets false as its second
        // argument, and the snap line is not ended.
        const bool temp = trackcells::IsTempClip(clip);
        if (style_.hidesRemovedViews) {
            for (LTimelineClipView* view : views) {
                view->hide();
            }
        }
        deleteSliceCells(views);
        requestLayout(true, !temp);
        if (!temp) {
            if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
                pointer->displaySnapLineEnd();
            }
        }
    }
    // Tested after the deletion. If a row with two clip views loses one, a row that redraws only
    // when empty does nothing here, while the other style redraws.
    if (style_.redrawsRowOnlyWhenEmpty ? clipCells().empty() : !views.empty()) {
        trackcells::RedrawRow(this);
    }
}

void TrackRowCellView::reindexViews() {
    // Built from nothing, walking the cells in row order, so each clip's list keeps that order and
    // its first entry is the first view in the row. Views that show no clip are left out.
    viewIndex_.clear();
    for (LTimelineClipView* view : clipCells()) {
        if (const TimelineClipData* shown = trackcells::ClipOf(view)) {
            viewIndex_[shown].clips.emplace_back(view);
        }
    }
    for (LTimelineClipView* view : overlayCells()) {
        if (const TimelineClipData* shown = trackcells::ClipOf(view)) {
            viewIndex_[shown].transitions.emplace_back(view);
        }
    }
    // The lengths are the cheap test for a changed row. A change that leaves both lengths alone is
    // not seen by them, which is why a lookup also checks the views of its entry.
    indexedClipCells_ = clipCells().size();
    indexedOverlayCells_ = overlayCells().size();
}

const TrackRowCellView::IndexedViews* TrackRowCellView::indexedViewsOf(const TimelineClipData* clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    const auto current = [this, clip](const IndexedViews& views) {
        for (const auto* list : {&views.clips, &views.transitions}) {
            for (const QPointer<LTimelineClipView>& view : *list) {
                if (view == nullptr || view->parentWidget() != this || trackcells::ClipOf(view) != clip) {
                    return false;
                }
            }
        }
        return true;
    };
    // Both counts start at SIZE_MAX, which no list reaches, so the first lookup always builds the
    // index.
    if (indexedClipCells_ == clipCells().size() && indexedOverlayCells_ == overlayCells().size()) {
        const auto found = viewIndex_.find(clip);
        if (found != viewIndex_.end() && current(found->second)) {
            return &found->second;
        }
    }
    reindexViews();
    // A fresh index needs no second check. The returned pointer points into viewIndex_ and holds
    // only until the next reindexViews; null means that no view in the row shows the clip.
    const auto found = viewIndex_.find(clip);
    return found != viewIndex_.end() ? &found->second : nullptr;
}

void TrackRowCellView::redrawViewsOf(TimelineClipData* clip, bool firstOnly, bool transitionsToo) {
    const IndexedViews* views = indexedViewsOf(clip);
    if (views == nullptr) {
        return;
    }
    // In the row's order, as the search of the row found them.
    for (const QPointer<LTimelineClipView>& view : views->clips) {
        view->refresh();
        if (firstOnly) {
            return;
        }
    }
    if (transitionsToo) {
        for (const QPointer<LTimelineClipView>& view : views->transitions) {
            view->refresh();
            // With firstOnly a transition view is reached only when the clip has no clip view,
            // since the loop above returns after its first one.
            if (firstOnly) {
                return;
            }
        }
    }
}

void TrackRowCellView::updateResClip(TimelineClipData* clip) {
    redrawViewsOf(clip, false, true);
}

// Shared end of the three marker calls, which ignore the marker itself. Transition views are not
// redrawn here, unlike in updateResClip.
void TrackRowCellView::tagsChanged(TimelineClipData* clip) {
    switch (style_.tagRedraw) {
        case TagRedraw::None:
            break;
        case TagRedraw::FirstView:
            redrawViewsOf(clip, true);
            break;
        case TagRedraw::AllViews:
            redrawViewsOf(clip);
            break;
    }
}

void TrackRowCellView::resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    tagsChanged(clip);
}

void TrackRowCellView::resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    tagsChanged(clip);
}

void TrackRowCellView::resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    tagsChanged(clip);
}

// ---- seeking inside video clips ----

SeekableTrackRowCellView::SeekableTrackRowCellView(const RowStyle& style, QWidget* parent)
    : TrackRowCellView(style, parent), seek_(std::make_unique<ClipSeekTracker>()) {}

// Defined here because the header only declares ClipSeekTracker, and the unique_ptr needs the full
// type to delete it.
SeekableTrackRowCellView::~SeekableTrackRowCellView() = default;

int SeekableTrackRowCellView::dragTypeForClipView(LTimelineClipView* view) {
    // An unset source counts as off, and the view is asked about only when the mode is on.
    const bool seekMode = moveSeekVideo_ && moveSeekVideo_();
    return seekMode && isSeekableView(view) ? 1 : 2;
}

void SeekableTrackRowCellView::seekSliceStart(LTimelineClipView* view, QPointF point) {
    seek_->start(this, view, point);
}

void SeekableTrackRowCellView::seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) {
    (void)curDelta;
    // The tracker gets the whole distance of the drag, not the last step.
    seek_->update(this, view, totalDelta);
}

void SeekableTrackRowCellView::seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) {
    seek_->end(this, view, point, confirm);
}

void SeekableTrackRowCellView::onSeekEndEvent(int tag) {
    seek_->onSeekEndEvent(this, tag);
}
