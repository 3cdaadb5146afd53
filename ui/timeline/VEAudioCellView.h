#pragma once
// The row cell of an audio track: audio clip views kept in start order (a view with the same
// start as an existing one goes before it), media and audio items dropped from the library, and
// the preview of a drop. GUI thread only.

#include "timeline/LTimelineTableCellView.h"

class VEAudioCellView : public LTimelineTableCellView {
    Q_OBJECT
public:
    explicit VEAudioCellView(QWidget* parent = nullptr);

    QStringList allowedDragingTypes() const override;
    LTimelineClipView* createClipView(TimelineClipData* clip) override;
    void createClipsView() override;
    void addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) override;

    void addResClip(TimelineClipData* clip) override;
    void removeResClip(TimelineClipData* clip) override;
    void updateResClip(TimelineClipData* clip) override;
    void updateResClipFrame(TimelineClipData* clip) override;
    void updateResThumb(TimelineClipData* clip) override;
    void updateResColor(TimelineClipData* clip) override;
    void resClipAddTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipRemoveTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;
    void resClipUpdateTag(TimelineClipData* clip, TimelineBookmarkMirror* tag) override;

private:
    void redrawViewsOf(TimelineClipData* clip);
};
