/*
 * Sets up an overlay row by its style, redraws a clip's views when its thumbnail changes, and
 * tells the base which views allow seeking.
 */
#include "timeline/VEVideoOverlayCellView.h"

#include "timeline/VEVideoOverlayClipView.h"

VEVideoOverlayCellView::VEVideoOverlayCellView(QWidget* parent)
    : SeekableTrackRowCellView(RowStyle{.kind = TrackCellKind::Overlay,
                                        .startOrdered = false,
                                        .animatesAdditions = false,
                                        .hidesRemovedViews = true,
                                        .tagRedraw = TagRedraw::FirstView},
                               parent) {}

void VEVideoOverlayCellView::updateResThumb(TimelineClipData* clip) {
    redrawViewsOf(clip);
}

bool VEVideoOverlayCellView::isSeekableView(const LTimelineClipView* view) const {
    // VEVideoOverlayClip declares no Q_OBJECT, so qobject_cast cannot pick it out. A null view
    // gives false.
    return dynamic_cast<const VEVideoOverlayClip*>(view) != nullptr;
}
