#include "timeline/VEAudioCellView.h"

#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"

VEAudioCellView::VEAudioCellView(QWidget* parent) : LTimelineTableCellView(parent) {}

QStringList VEAudioCellView::allowedDragingTypes() const {
    return TrackCellDragTypes(TrackCellKind::Audio);
}

LTimelineClipView* VEAudioCellView::createClipView(TimelineClipData* clip) {
    return trackcells::MakeClipView(ClipViewKindFor(TrackCellKind::Audio, clip, false), clip, 0);
}

void VEAudioCellView::createClipsView() {
    if (TimelineTrackWrapper* track = objectValue()) {
        for (const auto& clip : track->resClips()) {
            if (clipViewForClip(clip.get()) != nullptr) {
                continue;
            }
            if (LTimelineClipView* view = createClipView(clip.get())) {
                addSliceCells({view}, false);
            }
        }
    }
    layoutSubViews(false, true);
}

void VEAudioCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    std::vector<LTimelineClipView*>& cells = mutableClipCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(cells.begin(), cells.end(), view) != cells.end()) {
            continue;
        }
        trackcells::InsertByStart(cells, view);
        addSubview(view);
    }
    layoutSubViews(animated, true);
}

void VEAudioCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Audio, clip, true);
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

void VEAudioCellView::removeResClip(TimelineClipData* clip) {
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    if (views.empty()) {
        return;
    }
    const bool temp = trackcells::IsTempClip(clip);
    deleteSliceCells(views);
    layoutSubViews(true, !temp);
    if (!temp) {
        if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
            pointer->displaySnapLineEnd();
        }
    }
    trackcells::RedrawRow(this);
}

void VEAudioCellView::redrawViewsOf(TimelineClipData* clip) {
    for (LTimelineClipView* view : trackcells::ViewsOf(clipCells(), clip)) {
        view->update();
    }
}

void VEAudioCellView::updateResClip(TimelineClipData* clip) {
    redrawViewsOf(clip);
}

void VEAudioCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    layoutSubViews(false, true);
}

void VEAudioCellView::updateResThumb(TimelineClipData* clip) {
    redrawViewsOf(clip);
}

void VEAudioCellView::updateResColor(TimelineClipData* clip) {
    updateResClip(clip);
}

void VEAudioCellView::resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip);
}

void VEAudioCellView::resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip);
}

void VEAudioCellView::resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) {
    (void)tag;
    redrawViewsOf(clip);
}
