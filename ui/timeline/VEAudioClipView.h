#pragma once
// The view of one audio clip on an audio track: a tabbed clip whose body shows the clip's
// waveform scaled by its volume about the body's middle (grey when muted), dims an unselected
// clip of normal look, draws the clip's name and markers, and offers split, marker, mute and
// audio-editor commands. With the "VideoTrackSnapShot" setting off it shows its thumbnail box
// instead of the waveform. GUI thread only.

#include "timeline/MediaClipViewSupport.h"


#include "timeline/ClipViewKinds.h"

class VEAudioClip : public VELapClip {
public:
    explicit VEAudioClip(TimelineClipData* clip, QWidget* parent = nullptr);

    TimelineAVClip* audioClip() const;
    QImage lapIcon() const override;
    QColor backgroundColor() const override;
    QColor normalBorderColor() const override;
    std::vector<TimelineSnapPoint> refPoints() const override;

    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    mediaclip::AudioClipScene scene(const QRectF& dirty) const;
    // The marker under a point of the bounds (y down); the tab band never hits.
    TimelineBookmarkWrapper* tagAtPoint(QPointF boundsPoint) const;

    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;
};
using VEAudioClipView = VEAudioClip;

