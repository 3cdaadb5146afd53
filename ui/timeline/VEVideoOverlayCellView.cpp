#include "timeline/VEVideoOverlayCellView.h"

#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/VEVideoOverlayClipView.h"

VEVideoOverlayCellView::VEVideoOverlayCellView(QWidget* parent)
    : LTimelineTableCellView(parent), seek_(std::make_unique<ClipSeekTracker>()) {}

VEVideoOverlayCellView::~VEVideoOverlayCellView() = default;

QStringList VEVideoOverlayCellView::allowedDragingTypes() const {
    return TrackCellDragTypes(TrackCellKind::Overlay);
}

LTimelineClipView* VEVideoOverlayCellView::createClipView(TimelineClipData* clip) {
    return trackcells::MakeClipView(ClipViewKindFor(TrackCellKind::Overlay, clip, false), clip, 0);
}

void VEVideoOverlayCellView::createClipsView() {
    std::vector<LTimelineClipView*> views;
    if (TimelineTrackWrapper* track = objectValue()) {
        for (const auto& clip : track->resClips()) {
            if (clipViewForClip(clip.get()) != nullptr) {
                continue;
            }
            if (LTimelineClipView* view = createClipView(clip.get())) {
                views.push_back(view);
            }
        }
    }
    addSliceCells(views, false);
    layoutSubViews(false, true);
}

void VEVideoOverlayCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    (void)animated;  // overlay rows never animate their additions
    std::vector<LTimelineClipView*>& cells = mutableClipCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(cells.begin(), cells.end(), view) != cells.end()) {
            continue;
        }
        cells.push_back(view);
        addSubview(view);
    }
    layoutSubViews(false, true);
}

void VEVideoOverlayCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Overlay, clip, true);
    LTimelineClipView* view = trackcells::MakeClipView(kind, clip, trackcells::VisibleWidth(this));
    if (view == nullptr) {
        return;
    }
    addSliceCells({view}, false);
    trackcells::AnnounceIfSelected(this, view);
    if (QWidget* row = parentWidget()) {
        row->update();
    }
}

void VEVideoOverlayCellView::removeResClip(TimelineClipData* clip) {
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    if (views.empty()) {
        return;
    }
    const bool temp = trackcells::IsTempClip(clip);
    for (LTimelineClipView* view : views) {
        view->hide();
    }
    deleteSliceCells(views);
    layoutSubViews(true, !temp);
    if (!temp) {
        if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
            pointer->displaySnapLineEnd();
        }
    }
    trackcells::RedrawRow(this);
}

void VEVideoOverlayCellView::redrawViewsOf(TimelineClipData* clip, bool firstOnly) {
    for (LTimelineClipView* view : trackcells::ViewsOf(clipCells(), clip)) {
        view->update();
        if (firstOnly) {
            return;
        }
    }
}

void VEVideoOverlayCellView::updateResClip(TimelineClipData* clip) {
    redrawViewsOf(clip, false);
}

void VEVideoOverlayCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    layoutSubViews(false, true);
}

void VEVideoOverlayCellView::updateResThumb(TimelineClipData* clip) {
    redrawViewsOf(clip, false);
}

void VEVideoOverlayCellView::resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip, true);
}

void VEVideoOverlayCellView::resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip, true);
}

void VEVideoOverlayCellView::resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip, true);
}

int VEVideoOverlayCellView::dragTypeForClipView(LTimelineClipView* view) {
    const bool seekMode = moveSeekVideo_ && moveSeekVideo_();
    return seekMode && dynamic_cast<VEVideoOverlayClip*>(view) != nullptr ? 1 : 2;
}

void VEVideoOverlayCellView::seekSliceStart(LTimelineClipView* view, QPointF point) {
    seek_->start(this, view, point);
}

void VEVideoOverlayCellView::seekSliceUpdate(LTimelineClipView* view, QSizeF totalDelta, QSizeF curDelta) {
    (void)curDelta;
    seek_->update(this, view, totalDelta);
}

void VEVideoOverlayCellView::seekSliceEnd(LTimelineClipView* view, QPointF point, bool confirm) {
    seek_->end(this, view, point, confirm);
}

void VEVideoOverlayCellView::onSeekEndEvent(int tag) {
    seek_->onSeekEndEvent(this, tag);
}
