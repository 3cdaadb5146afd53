#pragma once
// The view of one video clip on the main video track. With the "VideoTrackSnapShot" setting on it
// shows the clip's picture strip between a name bar (15 points, top) and an audio band (34
// points, bottom) holding the waveform scaled by the clip's volume; with it off a compact tile of
// the clip's thumbnail and name. It draws the clip's markers, hits them, reports its snap points,
// and builds, validates and runs the clip's context menu (play, move, split, markers, audio,
// clipboard). Drawing goes through MediaClipPainter's plain functions. GUI thread only.

#include "timeline/MediaClipViewSupport.h"


class VEVideoClip : public VEResClipView {
public:
    explicit VEVideoClip(TimelineClipData* clip, QWidget* parent = nullptr);

    TimelineVideoClip* videoClip() const;
    // The setting read afresh at each drawing.
    bool thumbnailsShown() const;

    // The clip data's display frame is the strip between the name bar and the audio band.
    void setFrame(const QRectF& frame) override;
    void setDisplayFrame(const QRectF& frame) override;
    // Ends a live zoom and empties the strip, so that it is requested again at the new scale.
    void viewWillEndLiveZoom() override;

    QColor backgroundColor() const override;
    QColor normalBorderColor() const override;
    std::vector<TimelineSnapPoint> refPoints() const override;

    void drawRect(QPainter& painter, const QRectF& dirty) override;
    void drawBackground(QPainter& painter, const QRectF& dirty) override;
    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    // The scene the two stages paint (tests and the benchmark paint it too).
    mediaclip::VideoClipScene scene(const QRectF& dirty) const;
    // The marker under a point of the bounds (y down), or null.
    TimelineBookmarkWrapper* tagAtPoint(QPointF boundsPoint) const;

    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;

private:
    mediaclipview::StripAfterLiveZoom stripAfterZoom_;
};
using VEVideoClipView = VEVideoClip;

