#pragma once
// The row cell of an audio track: audio clip views kept in start order (a view with the same
// start as an existing one goes before it), media and audio items dropped from the library, and
// the preview of a drop; a clip's views redraw when its thumbnail, colour or markers change.
// GUI thread only.

#include "timeline/TrackRowCellView.h"

class VEAudioCellView : public TrackRowCellView {
    Q_OBJECT
public:
    explicit VEAudioCellView(QWidget* parent = nullptr);

    void updateResThumb(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override;
};
