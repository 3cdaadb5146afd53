#pragma once
// The view of one video clip on an overlay track: a tabbed clip whose body shows the clip's
// pictures at 0.85 opacity (or the compact tile with the setting off), with the clip's markers
// below the tab band, and the overlay menu (layer order instead of the audio commands). GUI
// thread only.

#include "timeline/MediaClipViewSupport.h"


#include "timeline/ClipViewKinds.h"

class VEVideoOverlayClip : public VELapClip {
public:
    explicit VEVideoOverlayClip(TimelineClipData* clip, QWidget* parent = nullptr);

    TimelineVideoClip* videoClip() const;
    QImage lapIcon() const override;
    QColor normalBorderColor() const override;
    std::vector<TimelineSnapPoint> refPoints() const override;
    // Ends a live zoom and empties the strip, so that it is requested again at the new scale.
    void viewWillEndLiveZoom() override;

    void drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) override;
    mediaclip::OverlayClipScene scene(const QRectF& dirty) const;
    // The marker under a point of the bounds (y down); the tab band never hits.
    TimelineBookmarkWrapper* tagAtPoint(QPointF boundsPoint) const;

    std::unique_ptr<QMenu> menuForEvent(QPointF boundsPoint) override;
    void menuWillOpen(QMenu* menu) override;
    void contextMenuClicked(QAction* item) override;

private:
    mediaclipview::StripAfterLiveZoom stripAfterZoom_;
};
using VEVideoOverlayClipView = VEVideoOverlayClip;

