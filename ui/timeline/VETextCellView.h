#pragma once
// The row cell of a text track (titles and subtitles): one text clip view per text clip, kept in
// start order (a view with the same start as an existing one goes before it), titles dropped from
// the media library, and the preview of a title being dropped. A change of a clip lays the row out
// again; after a removal the row is redrawn once it has no clip left. Layout, selection, the blank
// and the mouse work are the row cell base's. GUI thread only.

#include "timeline/TrackRowCellView.h"

class VETextCellView : public TrackRowCellView {
    Q_OBJECT
public:
    explicit VETextCellView(QWidget* parent = nullptr);

    // The library items a drag carries under the title type (none for data of another source).
    std::vector<std::shared_ptr<ILibraryNode>> getDraggedMediaNodes(const RowCellDragInfo& info) override;
    bool processDragging(const RowCellDragInfo& info) override;

    void updateResClip(TimelineClipData* clip) override;
};
