#pragma once
// The row cell of a text track (titles and subtitles): one text clip view per text clip, kept in
// start order (a view with the same start as an existing one goes before it), titles dropped from
// the media library, and the preview of a title being dropped. Layout, selection, the blank and
// the mouse work are the row cell base's. GUI thread only.

#include "timeline/LTimelineTableCellView.h"

class VETextCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    explicit VETextCellView(QWidget* parent = nullptr);

    QStringList allowedDragingTypes() const override;
    // The library items a drag carries under the title type (none for data of another source).
    std::vector<std::shared_ptr<ILibraryNode>> getDraggedMediaNodes(const RowCellDragInfo& info) override;
    bool processDragging(const RowCellDragInfo& info) override;

    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResClip(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override { (void)clip; }
    void updateResThumb(TimelineClipData* clip) override { (void)clip; }
};
