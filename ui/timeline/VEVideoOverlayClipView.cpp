/*
 * Shows an overlay video clip inside the tabbed clip base, which keeps the tab and the frame. As
 * in the main track view, a scene is gathered first and then painted by a plain function. Marker
 * hits decide which menu is built, and marker commands are tried before the base's.
 */
#include "timeline/VEVideoOverlayClipView.h"


#include <QPainter>

using namespace mediaclip;
using namespace mediaclipview;

VEVideoOverlayClip::VEVideoOverlayClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

TimelineVideoClip* VEVideoOverlayClip::videoClip() const {
    return qobject_cast<TimelineVideoClip*>(resClip());
}

QImage VEVideoOverlayClip::lapIcon() const {
    return ClipTabIcon(false);
}

QColor VEVideoOverlayClip::normalBorderColor() const {
    return Qt::transparent;
}

std::vector<TimelineSnapPoint> VEVideoOverlayClip::refPoints() const {
    return SnapPointsOf(*this, videoClip());
}

void VEVideoOverlayClip::viewWillEndLiveZoom() {
    LTimelineClipView::viewWillEndLiveZoom();
    stripAfterZoom_.zoomEnded(videoClip());
}

OverlayClipScene VEVideoOverlayClip::scene(const QRectF& dirty) const {
    OverlayClipScene s;
    TimelineVideoClip* clip = videoClip();
    // The setting is read for each scene, so switching it takes effect at the next drawing.
    FillSharedScene(s, *this, clip, dirty, ClipSnapshotsShown(clip));
    // The body's area comes from the base, so the painter need not work out the tab's share
    // itself.
    s.contentFrame = contentFrame();
    if (s.thumbnails) {
        s.pictures = VisiblePictures(*this, clip);
    }
    return s;
}

void VEVideoOverlayClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)liveZoom;
    // The tracker is told before scene() looks up the pictures. This view does not override
    // drawRect(), so the call sits in the content stage.
    stripAfterZoom_.drawing(*this, videoClip());
    PaintOverlayContent(painter, scene(dirty));
}

TimelineBookmarkWrapper* VEVideoOverlayClip::tagAtPoint(QPointF boundsPoint) const {
    // Passing the tab band keeps a click on the tab from finding a marker, so it opens the clip's
    // own menu.
    return MarkerAtPoint(*this, videoClip(), boundsPoint, kTabBand);
}

std::unique_ptr<QMenu> VEVideoOverlayClip::menuForEvent(QPointF boundsPoint) {
    return ClipOrMarkerMenu(tagAtPoint(boundsPoint), ClipMenuKind::Overlay);
}

void VEVideoOverlayClip::menuWillOpen(QMenu* menu) {
    ValidateMenu(*this, menu, ClipMenuKind::Overlay, MenuStateOf(videoClip(), PlayheadTime(*this), menu));
}

void VEVideoOverlayClip::contextMenuClicked(QAction* item) {
    // This view has no commands of its own: what is not a marker item goes straight to the base.
    if (RunMarkerItem(videoClip(), item, PlayheadTime(*this), false)) {
        return;
    }
    VELapClip::contextMenuClicked(item);
}

