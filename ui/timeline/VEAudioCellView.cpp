/*
 * Configures the shared row for audio and sends thumbnail and colour changes to its redraw
 * methods.
 */
#include "timeline/VEAudioCellView.h"

VEAudioCellView::VEAudioCellView(QWidget* parent)
    : TrackRowCellView(RowStyle{.kind = TrackCellKind::Audio, .tagRedraw = TagRedraw::AllViews}, parent) {}

void VEAudioCellView::updateResThumb(TimelineClipData* clip) {
    redrawViewsOf(clip);
}

void VEAudioCellView::updateResColor(TimelineClipData* clip) {
    updateResClip(clip);
}
