#include "timeline/VEVideoEffectCellView.h"

#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"

VEVideoEffectCellView::VEVideoEffectCellView(QWidget* parent) : LTimelineTableCellView(parent) {}

QStringList VEVideoEffectCellView::allowedDragingTypes() const {
    return TrackCellDragTypes(TrackCellKind::Effect);
}

LTimelineClipView* VEVideoEffectCellView::createClipView(TimelineClipData* clip) {
    return trackcells::MakeClipView(ClipViewKindFor(TrackCellKind::Effect, clip, false), clip, 0);
}

void VEVideoEffectCellView::createClipsView() {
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
}

void VEVideoEffectCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    (void)animated;  // effect rows never animate their additions
    std::vector<LTimelineClipView*>& cells = mutableClipCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(cells.begin(), cells.end(), view) != cells.end()) {
            continue;
        }
        trackcells::InsertByStart(cells, view);
        addSubview(view);
    }
    layoutSubViews(false, true);
}

void VEVideoEffectCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Effect, clip, true);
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

void VEVideoEffectCellView::removeResClip(TimelineClipData* clip) {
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

void VEVideoEffectCellView::updateResClip(TimelineClipData* clip) {
    for (LTimelineClipView* view : trackcells::ViewsOf(clipCells(), clip)) {
        view->update();
    }
}

void VEVideoEffectCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    layoutSubViews(false, true);
}
