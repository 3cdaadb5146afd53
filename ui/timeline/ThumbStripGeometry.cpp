/*
 * Turns lengths, picture sizes and gesture steps into plain numbers for a thumbnail strip. The
 * free functions keep no state. StripZoom does: a phased gesture loads its value from the current
 * percent at Began, steps it at Changed and reports it unstepped at Ended, so it builds on its own
 * start and ignores the percent passed in between.
 */
#include "timeline/ThumbStripGeometry.h"

#include <cmath>

namespace thumbstrip {

std::optional<double> ClipWidth(double viewMs, double lengthMs, double lengthPx) {
    if (viewMs > lengthMs) {
        return lengthPx;
    }
    return std::nullopt;
}

std::vector<double> RepeatedPictureXs(double frameWidth, double frameHeight, const QSizeF& picture, QSizeF* drawn) {
    std::vector<double> xs;
    const double h = frameHeight - kTitleBand;
    // Rules out a division by a zero height below; on this path `drawn` keeps the caller's value.
    if (frameWidth <= 0.0 || picture.isEmpty() || h <= 0.0) {
        return xs;
    }
    // A 160 x 90 picture in a frame 109 high gives h = 90 and w = 160. With a frame width of 400
    // the copies start at 0, 161 and 322, and the last one runs on to 482, past the frame.
    const double w = h * picture.width() / picture.height();
    if (drawn != nullptr) {
        *drawn = QSizeF(w, h);
    }
    for (double x = 0.0; x < frameWidth; x += w + kPictureGap) {
        xs.push_back(x);
    }
    return xs;
}

QRectF MarkerRect(double markerPx, double height) {
    return {markerPx - kMarkerLead, 0.0, kMarkerWidth, height};
}

std::vector<ClipSnapPoint> SnapPoints(double lengthMs, double lengthPos, const std::vector<double>& markerTimesMs,
                                      const mediaclip::PixelsFromMsec& pixels) {
    std::vector<ClipSnapPoint> points{{0.0, 0.0}, {lengthPos, lengthMs}};
    for (double t : markerTimesMs) {
        points.push_back({pixels(t), t});
    }
    return points;
}

std::optional<ZoomRequest> StripZoom::scroll(GesturePhase phase, bool zoomModifier, double deltaX, double deltaY,
                                             double currentPercent) {
    if (!zoomModifier) {
        return std::nullopt;
    }
    switch (phase) {
    case GesturePhase::Began:
        scroll_ = currentPercent;
        return std::nullopt;
    case GesturePhase::Changed:
        if (std::abs(deltaY) > std::abs(deltaX)) {
            scroll_ += deltaY > 0.0 ? kScrollStep : -kScrollStep;
            return ZoomRequest{scroll_, true};
        }
        return std::nullopt;
    case GesturePhase::Ended:
        return ZoomRequest{scroll_, false};
    // A wheel without phases has no start to load from, so one event is a whole zoom: at 50
    // percent a positive deltaY gives 51.5.
    case GesturePhase::None:
        scroll_ = currentPercent + (deltaY > 0.0 ? kScrollStep : -kScrollStep);
        return ZoomRequest{scroll_, false};
    case GesturePhase::Other:
        break;
    }
    return std::nullopt;
}

std::optional<ZoomRequest> StripZoom::pinch(GesturePhase phase, double delta, double currentPercent) {
    switch (phase) {
    case GesturePhase::Began:
        pinch_ = currentPercent;
        return std::nullopt;
    case GesturePhase::Changed:
        pinch_ += delta > 0.0 ? kPinchStep : -kPinchStep;
        return ZoomRequest{pinch_, true};
    case GesturePhase::Ended:
        return ZoomRequest{pinch_, false};
    default:
        return std::nullopt;
    }
}

}  // namespace thumbstrip
