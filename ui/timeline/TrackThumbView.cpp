/*
 * Gathers the clip, ruler and screenshot state into a scene value that a separate function paints,
 * and turns zoom gestures into a new ruler scale. The setters only store a value and ask for a
 * repaint; scene() reads everything at paint time, so they may be called in any order. The ruler
 * converts milliseconds to pixels, and without one lengths and positions come out as 0.
 * Ctrl-scroll and pinch both go through the same StripZoom, which answers with a scale to set or
 * with nothing.
 */
#include "timeline/TrackThumbView.h"


#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineBookmarkWrapper.h"

using namespace mediaclip;
using namespace thumbstrip;

TrackThumbView::TrackThumbView(QWidget* parent) : QWidget(parent) {}

void TrackThumbView::setRulerView(LTimelineRulerView* ruler) {
    ruler_ = ruler;
    update();
}

void TrackThumbView::setScreenshot(const std::shared_ptr<TimelineMotionScreenShot>& screenshot) {
    screenshot_ = screenshot;
    update();
}

void TrackThumbView::setClipData(TimelineClipData* clip) {
    clip_ = clip;
    update();
}

void TrackThumbView::setValidRange(TLWRange range) {
    validRange_ = range;
    update();
}

double TrackThumbView::pixelsFromMsec(double ms) const {
    return ruler_ != nullptr ? ruler_->pixelsFromMsec(ms) : 0.0;
}

QRectF TrackThumbView::visibleRect() const {
    const QRect visible = visibleRegion().boundingRect();
    // The visible region is empty while the widget is hidden or scrolled out of sight; the full
    // rectangle is used then.
    return visible.isEmpty() ? QRectF(rect()) : QRectF(visible);
}

void TrackThumbView::timelineScreenShotUpdateScreenshot(TimelineMotionScreenShot* /*shot*/,
                                                        const std::vector<ClipScreenShot>& /*screenshots*/) {
    const QRectF v = visibleRect();
    // Limits the repaint to the part in view above the waveform: with a height of 120 and a band
    // of 34 that is y 0 to 86. toAlignedRect rounds outwards, so partly covered edge pixels are
    // included.
    update(QRectF(v.x(), 0.0, v.width(), height() - kWaveBand).toAlignedRect());
}

void TrackThumbView::timelineScreenShotUpdateAudioWave(TimelineMotionScreenShot* /*shot*/, const ClipScreenShot& /*wave*/) {
    const QRectF v = visibleRect();
    update(QRectF(v.x(), height() - kWaveBand, v.width(), kWaveBand).toAlignedRect());
}

std::vector<ClipSnapPoint> TrackThumbView::rulerViewAutoSnapLocations(LTimelineRulerView* ruler) const {
    std::vector<double> markers;
    for (const auto& tag : mediaclipview::MarkersOf(qobject_cast<const TimelineAVClip*>(clip_.data()))) {
        if (tag != nullptr) {
            // Marker times count from the start of the media file, so the clip's first frame is
            // taken off: a marker at 5000 ms in a clip that starts at 2000 ms lies 3000 ms into
            // the strip.
            markers.push_back(tag->fileTime() - validRange_.location);
        }
    }
    const double length = validRange_.length;
    if (ruler == nullptr) {
        // The length and the markers are still handed over without a ruler, but with 0 for the
        // end's pixel position and for each conversion.
        return SnapPoints(length, 0.0, markers, [](double) { return 0.0; });
    }
    return SnapPoints(length, ruler->posFromMsec(length), markers, [ruler](double ms) { return ruler->pixelsFromMsec(ms); });
}

ThumbStripScene TrackThumbView::scene(const QRectF& dirty) const {
    ThumbStripScene s;
    const QRectF visible = visibleRect();
    s.size = QSizeF(size());
    s.dirtyX = dirty.x();
    s.dirtyWidth = dirty.width();
    s.visibleX = visible.x();
    s.visibleWidth = visible.width();
    const double viewMs = ruler_ != nullptr ? ruler_->msecFromPixels(width()) : 0.0;
    s.clipWidth = ClipWidth(viewMs, validRange_.length, pixelsFromMsec(validRange_.length));
    auto* clip = qobject_cast<TimelineAVClip*>(clip_.data());
    s.pictureClip = qobject_cast<TimelineImageClip*>(clip_.data()) != nullptr;
    if (clip_ != nullptr) {
        s.title = mediaclipview::DisplayName(clip_.data());
        s.trackMuted = mediaclipview::TrackMuted(clip_.data());
        if (s.pictureClip) {
            s.thumb = clip_->thumb();
        }
    }
    s.audioStatus = clip != nullptr ? static_cast<int>(clip->audioStatus()) : 3;
    // A picture clip has its thumbnail instead, so frames and waveform are not collected for it.
    if (!s.pictureClip) {
        // The lock keeps the screenshot owner alive while its frames are copied. If it is gone,
        // the scene still has its title, size and markers.
        if (const auto shot = screenshot_.lock()) {
            for (const ClipScreenShot& frame : shot->videoScreenshot()) {
                if (!frame.videoImage.isNull()) {
                    // Frame and wave times are converted as they stand; only marker times are
                    // shifted by the range's location.
                    s.frames.push_back({pixelsFromMsec(frame.time), frame.videoImage});
                }
            }
            if (const auto& wave = shot->audioWave()) {
                ClipWave w;
                w.path = wave->waveBezierPath;
                w.timeMs = wave->time;
                w.durationMs = wave->duration;
                w.startPx = pixelsFromMsec(wave->time);
                w.spanPx = pixelsFromMsec(wave->duration);
                s.wave = w;
            }
        }
    }
    for (const auto& tag : mediaclipview::MarkersOf(clip)) {
        if (tag != nullptr) {
            s.markerPx.push_back(pixelsFromMsec(tag->fileTime() - validRange_.location));
        }
    }
    s.markerFlag = &DrawMarkerFlag;
    return s;
}

StripZoom& TrackThumbView::sharedZoom() {
    // Made at the first call and kept for the life of the process, so a gesture starts from the
    // values left by the strip used before.
    static StripZoom zoom;
    return zoom;
}

void TrackThumbView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintThumbStrip(painter, scene(QRectF(event->rect())));
}

namespace {

GesturePhase PhaseOf(Qt::ScrollPhase phase) {
    switch (phase) {
    // An ordinary mouse wheel reports no phase, while a trackpad sends begin, update and end.
    // Momentum after the fingers lift falls to the default case.
    case Qt::NoScrollPhase:
        return GesturePhase::None;
    case Qt::ScrollBegin:
        return GesturePhase::Began;
    case Qt::ScrollUpdate:
        return GesturePhase::Changed;
    case Qt::ScrollEnd:
        return GesturePhase::Ended;
    default:
        return GesturePhase::Other;
    }
}

}  // namespace

void TrackThumbView::wheelEvent(QWheelEvent* event) {
    const bool zoomKey = (event->modifiers() & Qt::ControlModifier) != 0;
    if (!zoomKey || ruler_ == nullptr) {
        QWidget::wheelEvent(event);  // the scroll view scrolls
        return;
    }
    // Pixel deltas are preferred. A wheel that has none gives its angle instead, in eighths of a
    // degree, so one usual notch arrives as 120.
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    const auto request = sharedZoom().scroll(PhaseOf(event->phase()), true, delta.x(), delta.y(), ruler_->scalePercent());
    if (request) {
        ruler_->setScalePercent(request->percent, request->more);
    }
    // Accepted even when no new scale was requested, so that the scroll view does not scroll
    // during a zoom.
    event->accept();
}

bool TrackThumbView::event(QEvent* event) {
    // QWidget has no handler of its own for native gestures, so they are caught here. Gestures
    // other than zoom, with its begin and end, go on to the base class.
    if (event->type() == QEvent::NativeGesture && ruler_ != nullptr) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        GesturePhase phase = GesturePhase::Other;
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            phase = GesturePhase::Began;
            break;
        case Qt::ZoomNativeGesture:
            phase = GesturePhase::Changed;
            break;
        case Qt::EndNativeGesture:
            phase = GesturePhase::Ended;
            break;
        default:
            return QWidget::event(event);
        }
        if (const auto request = sharedZoom().pinch(phase, gesture->value(), ruler_->scalePercent())) {
            ruler_->setScalePercent(request->percent, request->more);
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

