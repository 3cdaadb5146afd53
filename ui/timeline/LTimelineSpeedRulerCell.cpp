/*
 * Gives the speed editor's ruler its colours and its pentagon flags. The flag list is read from
 * the curve canvas again at each call, so the cell holds no copy of the key points that could go
 * stale.
 */
#include "timeline/LTimelineSpeedRulerCell.h"

#include <QPainterPath>
#include <QScrollArea>

#include <mutex>

#include "timeline/CurveCanvasView.h"
#include "timeline/LTimelineRulerView.h"
#include "util/NSColorFromHex.h"

QPainterPath RulerPentagonPath(const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(w / 2.0, h);
    path.lineTo(0, 0.7 * h);
    path.lineTo(0, 0);
    path.lineTo(w, 0);
    path.lineTo(w, 0.7 * h);
    path.closeSubpath();
    return path;
}

QColor LTimelineSpeedRulerCell::timeLabelColor() const { return NSColorFromHex(QStringLiteral("0x808080")); }
QColor LTimelineSpeedRulerCell::markBackgroundColor() const { return NSColorFromHex(QStringLiteral("0x2c2c2c")); }
QColor LTimelineSpeedRulerCell::timeStickColor() const { return NSColorFromHex(QStringLiteral("0x4c4c4c")); }

QImage LTimelineSpeedRulerCell::flagMarkerImageWithColor(const QColor& color) const {
    static std::once_flag once;
    static QPainterPath pentagon;
    const QSizeF size = sizeofFlagMarker();
    // The outline is built once, from the first caller's flag size, and shared by all instances,
    // which works because sizeofFlagMarker returns a constant here.
    std::call_once(once, [&] { pentagon = RulerPentagonPath(size); });
    return FilledFlagImage(size, color, pentagon);
}

RulerTagList LTimelineSpeedRulerCell::flagMarkers() const {
    const auto* canvas = dynamic_cast<const CurveCanvasView*>(rulerView()->clientView());
    if (canvas == nullptr || canvas->curveLocked()) {
        return {};
    }
    const auto& points = canvas->curveKeyPoints();
    // Below three points nothing lies between the ends, and on an empty list begin() + 1 would
    // already be out of range.
    if (points.size() <= 2) {
        return {};
    }
    return RulerTagList(points.begin() + 1, points.end() - 1);
}
