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
    drawnDuringLiveZoom_ = false;
    if (TimelineVideoClip* clip = videoClip()) {
        clip->cleanScreenshotCache();
    }
}

void VEVideoOverlayClip::dropStripAfterLiveZoom() {
    if ((liveChangeMask() & kLiveResizeOrZoom) != 0) {
        drawnDuringLiveZoom_ = true;
    } else if (drawnDuringLiveZoom_) {
        drawnDuringLiveZoom_ = false;
        if (TimelineVideoClip* clip = videoClip()) {
            clip->cleanScreenshotCache();
        }
    }
}

OverlayClipScene VEVideoOverlayClip::scene(const QRectF& dirty) const {
    OverlayClipScene s;
    TimelineVideoClip* clip = videoClip();
    s.size = frame().size();
    s.dirtyX = dirty.x();
    s.dirtyWidth = dirty.width();
    s.thumbnails = ClipSnapshotsShown(clip);
    s.contentFrame = contentFrame();
    s.name = DisplayName(clip);
    if (s.thumbnails) {
        s.pictures = VisiblePictures(*this, clip);
    } else if (clip != nullptr) {
        s.thumb = clip->thumb();
    }
    s.markerPx = DrawnMarkerPx(*this, clip);
    s.markerFlag = &DrawMarkerFlag;
    return s;
}

void VEVideoOverlayClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)liveZoom;
    dropStripAfterLiveZoom();
    PaintOverlayContent(painter, scene(dirty));
}

TimelineBookmarkWrapper* VEVideoOverlayClip::tagAtPoint(QPointF boundsPoint) const {
    return MarkerAtPoint(*this, videoClip(), boundsPoint, kTabBand);
}

std::unique_ptr<QMenu> VEVideoOverlayClip::menuForEvent(QPointF boundsPoint) {
    if (TimelineBookmarkWrapper* marker = tagAtPoint(boundsPoint)) {
        return BuildMenu(MarkerMenu(), marker);
    }
    return BuildMenu(ClipMenuEntries(ClipMenuKind::Overlay), nullptr);
}

void VEVideoOverlayClip::menuWillOpen(QMenu* menu) {
    ValidateMenu(*this, menu, ClipMenuKind::Overlay, MenuStateOf(videoClip(), PlayheadTime(*this), menu));
}

void VEVideoOverlayClip::contextMenuClicked(QAction* item) {
    if (RunMarkerItem(videoClip(), item, PlayheadTime(*this), false)) {
        return;
    }
    VELapClip::contextMenuClicked(item);
}

