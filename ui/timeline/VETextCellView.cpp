#include "timeline/VETextCellView.h"

#include "library/VEResourceViewController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"

VETextCellView::VETextCellView(QWidget* parent) : LTimelineTableCellView(parent) {}

QStringList VETextCellView::allowedDragingTypes() const {
    return TrackCellDragTypes(TrackCellKind::Text);
}

std::vector<std::shared_ptr<ILibraryNode>> VETextCellView::getDraggedMediaNodes(const RowCellDragInfo& info) {
    std::vector<std::shared_ptr<ILibraryNode>> nodes;
    if (info.mimeData == nullptr) {
        return nodes;
    }
    for (const auto& node : VEResourceViewController::draggedNodes(info.mimeData, allowedDragingTypes().front())) {
        nodes.push_back(node);
    }
    return nodes;
}

bool VETextCellView::processDragging(const RowCellDragInfo& info) {
    (void)info;
    return false;
}

LTimelineClipView* VETextCellView::createClipView(TimelineClipData* clip) {
    return trackcells::MakeClipView(ClipViewKindFor(TrackCellKind::Text, clip, false), clip, 0);
}

void VETextCellView::createClipsView() {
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

void VETextCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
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

void VETextCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Text, clip, true);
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

void VETextCellView::removeResClip(TimelineClipData* clip) {
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    if (!views.empty()) {
        const bool temp = trackcells::IsTempClip(clip);
        deleteSliceCells(views);
        layoutSubViews(true, !temp);
        if (!temp) {
            if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
                pointer->displaySnapLineEnd();
            }
        }
    }
    if (clipCells().empty()) {
        trackcells::RedrawRow(this);
    }
}

void VETextCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    layoutSubViews(false, true);
}

void VETextCellView::updateResClip(TimelineClipData* clip) {
    (void)clip;
    layoutSubViews(false, false);
}
