/*
 * Shows a main track video clip by gathering its state into a plain scene and handing that to the
 * painter functions. drawRect() chooses between the narrow mark, the dragged state and the base's
 * normal drawing, while scene() collects what the content stage paints. Menu work is split in the
 * same way: the menu is built for the point, validated on opening, and its chosen item is run on
 * the clip or passed to the base.
 */
#include "timeline/VEVideoClipView.h"


#include <QPainter>

#include "timeline/ClipViewKinds.h"

using namespace mediaclip;
using namespace mediaclipview;

VEVideoClip::VEVideoClip(TimelineClipData* clip, QWidget* parent) : VEResClipView(clip, parent) {}

TimelineVideoClip* VEVideoClip::videoClip() const {
    return qobject_cast<TimelineVideoClip*>(resClip());
}

bool VEVideoClip::thumbnailsShown() const {
    return ClipSnapshotsShown(resClip());
}

void VEVideoClip::setFrame(const QRectF& frame) {
    VEResClipView::setFrame(frame);
    if (TimelineClipData* clip = resClip()) {
        // The strip loses both bands: with bands of 15 and 34, a frame at y 10 and 100 high gives
        // a strip at y 25 and 51 high.
        clip->setDisplayFrame(QRectF(frame.x(), frame.y() + kNameBar, frame.width(), frame.height() - kNameBar - kAudioBand));
    }
}

// Changes the clip data only and leaves the view's frame alone. Here y is taken as given, and just
// the height is reduced by the two bands.
void VEVideoClip::setDisplayFrame(const QRectF& frame) {
    if (TimelineClipData* clip = resClip()) {
        clip->setDisplayFrame(QRectF(frame.x(), frame.y(), frame.width(), frame.height() - kNameBar - kAudioBand));
    }
}

void VEVideoClip::viewWillEndLiveZoom() {
    LTimelineClipView::viewWillEndLiveZoom();
    // The tracker hears of the end of a zoom here and of each drawing in drawRect().
    stripAfterZoom_.zoomEnded(videoClip());
}

QColor VEVideoClip::backgroundColor() const {
    return VideoBackgroundColor(thumbnailsShown());
}

QColor VEVideoClip::normalBorderColor() const {
    return Qt::transparent;
}

std::vector<TimelineSnapPoint> VEVideoClip::refPoints() const {
    return SnapPointsOf(*this, videoClip());
}

void VEVideoClip::drawRect(QPainter& painter, const QRectF& dirty) {
    // Stands before the early returns, so the tracker is told of narrow and dragged drawings too.
    stripAfterZoom_.drawing(*this, videoClip());
    // Width is tested before movement, so a clip 2 wide or less shows the narrow mark even while
    // it is dragged.
    if (frame().width() <= 2.0) {
        drawNarrowMark(painter, dirty);
        return;
    }
    if (moving()) {
        drawDraggingState(painter, dirty);
        return;
    }
    VEResClipView::drawRect(painter, dirty);
}

VideoClipScene VEVideoClip::scene(const QRectF& dirty) const {
    VideoClipScene s;
    TimelineVideoClip* clip = videoClip();
    FillSharedScene(s, *this, clip, dirty, thumbnailsShown());
    FillAudioState(s, *this, clip);
    s.visibleX = VisibleBounds(*this).x();
    // Pictures and waveform are looked up only when the strip is shown; the compact tile leaves
    // them at their defaults.
    if (s.thumbnails) {
        s.pictures = VisiblePictures(*this, clip);
        s.wave = WaveOf(*this, clip);
    }
    return s;
}

void VEVideoClip::drawBackground(QPainter& painter, const QRectF& dirty) {
    // Only the size and the thumbnail flag are filled in. A background that comes to depend on
    // another scene field needs it set here as well.
    VideoClipScene s;
    s.size = frame().size();
    s.thumbnails = thumbnailsShown();
    (void)dirty;
    PaintVideoBackground(painter, s);
}

void VEVideoClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)liveZoom;
    PaintVideoContent(painter, scene(dirty));
}

TimelineBookmarkWrapper* VEVideoClip::tagAtPoint(QPointF boundsPoint) const {
    // The overlay clip passes its tab band in place of this 0.0; this view has no tab to keep free
    // of hits.
    return MarkerAtPoint(*this, videoClip(), boundsPoint, 0.0);
}

std::unique_ptr<QMenu> VEVideoClip::menuForEvent(QPointF boundsPoint) {
    return ClipOrMarkerMenu(tagAtPoint(boundsPoint), ClipMenuKind::Video);
}

void VEVideoClip::menuWillOpen(QMenu* menu) {
    // The state is taken as the menu opens, so it matches the playhead at that moment and not when
    // the menu was built.
    ValidateMenu(*this, menu, ClipMenuKind::Video, MenuStateOf(videoClip(), PlayheadTime(*this), menu));
}

void VEVideoClip::contextMenuClicked(QAction* item) {
    TimelineVideoClip* clip = videoClip();
    // Marker items get the first chance, and a handled one ends here. Without a video clip nothing
    // runs, not even the base's commands.
    if (clip == nullptr || RunMarkerItem(clip, item, PlayheadTime(*this), false)) {
        return;
    }
    switch (ClipMenu::TagOf(item)) {
    case kTagDetachAudio:
        clip->detachAudio();
        return;
    case kTagReloadAudio:
        clip->resetAudio();
        return;
    case kTagMute:
        // A toggle of the state the item showed (the clip's mute).
        clip->setMute(!clip->mute());
        return;
    case kTagMoveForward:
        // Forward means towards the start of the track, so the clip changes places with the one
        // before it.
        clip->swapItem(TimelineClipData::kSwapPrevious);
        return;
    case kTagMoveBack:
        clip->swapItem(TimelineClipData::kSwapNext);
        return;
    default:
        // Tags that are not handled above belong to the base.
        VEResClipView::contextMenuClicked(item);
    }
}

