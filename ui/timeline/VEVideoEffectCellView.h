#pragma once
// The row cell of a video-effect track: effect clip views kept in start order (a view with the
// same start as an existing one goes before it), effects dropped from the library and the preview
// of a drop. GUI thread only.

#include "timeline/LTimelineTableCellView.h"

class VEVideoEffectCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    explicit VEVideoEffectCellView(QWidget* parent = nullptr);

    QStringList allowedDragingTypes() const override;
    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void updateResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override { (void)clip; }
};
