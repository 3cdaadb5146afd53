#pragma once
// The row cell of a video-effect track: effect clip views kept in start order (a view with the
// same start as an existing one goes before it), effects dropped from the library and the preview
// of a drop. Additions never animate; a removed effect's views hide before they go. GUI thread only.

#include "timeline/TrackRowCellView.h"

class VEVideoEffectCellView : public TrackRowCellView {
    Q_OBJECT
public:
    explicit VEVideoEffectCellView(QWidget* parent = nullptr);
};
