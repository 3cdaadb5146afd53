#pragma once
// The row cell of an overlay (picture-in-picture) track: overlay video, picture, frozen-frame and
// opener views in the track's order, media and pictures dropped from the library, the preview of a
// drop, and seeking inside a video clip (while the table's seek mode is on) with its "Add Marker
// in Clip" menu. No transitions and no ruler ranges; additions never animate and a removed clip's
// views hide before they go. GUI thread only.

#include "timeline/TrackRowCellView.h"

class VEVideoOverlayCellView : public SeekableTrackRowCellView {
    Q_OBJECT
public:
    explicit VEVideoOverlayCellView(QWidget* parent = nullptr);

    void updateResThumb(TimelineClipData* clip) override;

protected:
    // Overlay video clips.
    bool isSeekableView(const LTimelineClipView* view) const override;
};
