#pragma once
// The arithmetic of the motion editor's thumbnail strip: where it stops drawing at the clip's
// end, how a picture clip repeats its picture, when the title shows, its markers and snap points,
// and the zoom it asks of its ruler for a Ctrl-scroll or a pinch. Plain values; nothing paints.
//
// Numbers are bottom-up (y = 0 at the strip's bottom edge) as in the strip's drawing rules.

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "timeline/MediaClipGeometry.h"

namespace thumbstrip {

constexpr double kWaveBand = 34.0;
constexpr double kTitleBand = 19.0;
constexpr double kMarkerLead = 6.0;
constexpr double kMarkerWidth = 17.0;
constexpr double kPictureOpacity = 0.75;
constexpr double kPictureGap = 1.0;
constexpr double kScrollStep = 1.5;
constexpr double kPinchStep = 1.0;

// The width to clip the strip to, when the view is longer (in ms of its ruler) than the clip.
std::optional<double> ClipWidth(double viewMs, double lengthMs, double lengthPx);

// The x of each copy of a repeated picture: drawn frame height − 19 high with its aspect kept,
// 1 point apart, from 0 while x is less than the frame width. The drawn size goes to `drawn`.
std::vector<double> RepeatedPictureXs(double frameWidth, double frameHeight, const QSizeF& picture, QSizeF* drawn);

// The title stands at the strip's start: drawn while its width exceeds the visible x.
inline bool TitleDrawn(double textWidth, double visibleX) {
    return textWidth > visibleX;
}

// A marker's flag: 6 points left of its time, 17 wide, the strip's full height.
QRectF MarkerRect(double markerPx, double height);

// The ruler's snap points for its marker drag: the strip's start, its end, then every marker
// (at its file time less the clip's first frame's).
std::vector<ClipSnapPoint> SnapPoints(double lengthMs, double lengthPos, const std::vector<double>& markerTimesMs,
                                      const mediaclip::PixelsFromMsec& pixels);

enum class GesturePhase { None, Began, Changed, Ended, Other };

// A zoom asked of the ruler: its new scale percent, and whether the gesture goes on.
struct ZoomRequest {
    double percent = 0.0;
    bool more = false;
    bool operator==(const ZoomRequest&) const = default;
};

// The zoom values a scroll and a pinch carry between their events.
class StripZoom {
public:
    // A wheel event; nothing without the zoom modifier (the event then scrolls) or when the
    // gesture moves mostly sideways.
    std::optional<ZoomRequest> scroll(GesturePhase phase, bool zoomModifier, double deltaX, double deltaY,
                                      double currentPercent);
    // A pinch: began, changed (by the sign of its delta) and ended.
    std::optional<ZoomRequest> pinch(GesturePhase phase, double delta, double currentPercent);
    double scrollValue() const { return scroll_; }
    double pinchValue() const { return pinch_; }

private:
    double scroll_ = 0.0;
    double pinch_ = 0.0;
};

}  // namespace thumbstrip
