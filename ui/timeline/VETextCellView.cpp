/*
 * Supplies what sets a text row apart from the shared row base: its style, the reading of library
 * drags, and a layout request when a clip changes.
 */
#include "timeline/VETextCellView.h"

#include "library/VEResourceViewController.h"

VETextCellView::VETextCellView(QWidget* parent)
    : TrackRowCellView(RowStyle{.kind = TrackCellKind::Text, .redrawsRowOnlyWhenEmpty = true}, parent) {}

std::vector<std::shared_ptr<ILibraryNode>> VETextCellView::getDraggedMediaNodes(const RowCellDragInfo& info) {
    std::vector<std::shared_ptr<ILibraryNode>> nodes;
    if (info.mimeData == nullptr) {
        return nodes;
    }
    // front() needs at least one allowed type, as it is undefined on an empty list.
    for (const auto& node :
         VEResourceViewController::draggedNodes(info.mimeData, allowedDragingTypes().front())) {
        nodes.push_back(node);
    }
    return nodes;
}

bool VETextCellView::processDragging(const RowCellDragInfo& info) {
    (void)info;
    return false;
}

void VETextCellView::updateResClip(TimelineClipData* clip) {
    (void)clip;
    requestLayout(false, false);
}
