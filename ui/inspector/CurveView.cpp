/*
 * Draws a speed curve as a small graph: the curve's cubic segments are scaled to the given size
 * and stroked over a dark plate with a zero line and two dashed guides. The drawing and the
 * polyline share one mapping, so the returned points lie on the painted curve. The static methods
 * work on a passed curve and keep no state. The widget holds its wrapper weakly and takes a fresh
 * curve copy for each paint or polyline, which it must free itself.
 */
#include "inspector/CurveView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "attr/CubicBezierUtil.h"
#include "bridge/SpeedPropertyMgrWrapper.h"

namespace {

constexpr int kStepsPerSegment = 16;

// The valid segments of `curve` (the array is freed here).
std::vector<CurveSegment> Segments(const CubicCurve* curve) {
    std::vector<CurveSegment> out;
    int32_t count = 0;
    CurveSegment** segments = GetCurveSegments(const_cast<CubicCurve*>(curve), &count);
    if (segments != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            // Null entries are skipped and the others copied by value, so the result no longer
            // depends on the array freed below.
            if (segments[i] != nullptr) {
                out.push_back(*segments[i]);
            }
        }
        std::free(segments);
    }
    return out;
}

// Turns curve coordinates into widget coordinates. With height 44 and range 8 the scale is 2.5:
// value 8 lands at y = 2.5, 0 at 22.5 and -8 at 42.5. The span must not be zero, which
// MappingFor() ensures.
struct Mapping {
    double start = 0, span = 0, w = 0, h = 0, scale = 0;
    QPointF operator()(CurvePoint p) const {
        const double x = (w - 2 * CurveView::kInset) * (p.x - start) / span + CurveView::kInset;
        const double yUp = p.y * scale + h * 0.5 - 0.5;
        return {x, h - yUp};
    }
};

std::optional<Mapping> MappingFor(const CubicCurve* curve, const std::vector<CurveSegment>& segments, const QSizeF& size) {
    if (segments.empty()) {
        return std::nullopt;
    }
    const double start = segments.front().start.x;
    const double span = segments.back().end.x - start;
    // Written as a negation so that a NaN span is rejected along with one too short to divide by.
    if (!(span >= 0.001)) {
        return std::nullopt;
    }
    const double range = CurveView::ThumbnailRange(curve, size.width());
    // Taking 4 off the height keeps the largest value about 2 away from the edges. The range is at
    // least 8, so the division is sound.
    return Mapping{start, span, size.width(), size.height(), (size.height() - 4) * 0.5 / range};
}

// The point of the cubic segment at parameter t.
CurvePoint Bezier(const CurveSegment& s, double t) {
    const double u = 1.0 - t;
    return {u * u * u * s.start.x + 3 * u * u * t * s.ctrl1.x + 3 * u * t * t * s.ctrl2.x + t * t * t * s.end.x,
            u * u * u * s.start.y + 3 * u * u * t * s.ctrl1.y + 3 * u * t * t * s.ctrl2.y + t * t * t * s.end.y};
}

}  // namespace

CurveView::CurveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("curveView"));
    setMinimumSize(60, 32);
}

void CurveView::setSpeedProperty(const std::shared_ptr<SpeedPropertyMgrWrapper>& wrapper) {
    wrapper_ = wrapper;
    update();
}

double CurveView::ThumbnailRange(const CubicCurve* curve, double width) {
    double range = 8.0;
    // Too narrow for even one sample; the default range stands.
    if (curve == nullptr || !(width - 2 * kInset > kInset)) {
        return range;
    }
    for (double x = kInset; x < width - 2 * kInset; x += 2) {
        const double v = GetCurveValueAtRatio(curve, static_cast<float>(x / width)).y;
        // An infinite or NaN sample would ruin the scale of the whole graph. Samples peaking at
        // -12 give range 12; a peak of 3 keeps 8.
        if (std::isfinite(v)) {
            range = std::max(range, std::fabs(v));
        }
    }
    return range;
}

// The same vertical formula as in Mapping, for a single value; the two must change together.
double CurveView::YForValue(double value, double height, double range) {
    const double scale = (height - 4) * 0.5 / (range > 0 ? range : 8.0);
    return height - (value * scale + height * 0.5 - 0.5);
}

std::vector<QPointF> CurveView::ThumbnailPolyline(const CubicCurve* curve, const QSizeF& size) {
    std::vector<QPointF> points;
    if (curve == nullptr) {
        return points;
    }
    const std::vector<CurveSegment> segments = Segments(curve);
    const std::optional<Mapping> map = MappingFor(curve, segments, size);
    if (!map) {
        return points;
    }
    for (const CurveSegment& s : segments) {
        // Both ends are included, so a segment gives 17 points and a joint between two segments
        // appears twice.
        for (int k = 0; k <= kStepsPerSegment; ++k) {
            points.push_back((*map)(Bezier(s, static_cast<double>(k) / kStepsPerSegment)));
        }
    }
    return points;
}

void CurveView::DrawThumbnail(QPainter& painter, const QSizeF& size, const CubicCurve* curve) {
    const double w = size.width();
    const double h = size.height();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), 4, 4);
    painter.setBrush(Qt::NoBrush);
    // Takes heights measured from the bottom, like the mapping, so h * 0.5 - 0.5 is exactly where
    // value 0 lies.
    const auto lineAt = [&](double yUp) { return QLineF(kInset, h - yUp, w - kInset, h - yUp); };
    painter.setPen(QPen(QColor(0x37, 0x37, 0x37), 1));
    painter.drawLine(lineAt(h * 0.5 - 0.5));
    QPen dashed(QColor(0x37, 0x37, 0x37), 1);
    dashed.setDashPattern({5, 5});
    painter.setPen(dashed);
    // These guides stay at fixed quarters of the height and do not follow the range.
    painter.drawLine(lineAt(h * 0.75 - 0.5));
    painter.drawLine(lineAt(h * 0.25 - 0.5));
    if (curve != nullptr) {
        const std::vector<CurveSegment> segments = Segments(curve);
        if (const std::optional<Mapping> map = MappingFor(curve, segments, size)) {
            QPainterPath path((*map)(segments.front().start));
            for (const CurveSegment& s : segments) {
                // Mapping the control points is enough, because scaling and shifting them moves
                // the whole Bézier curve alike. Each piece starts where the last one ended.
                path.cubicTo((*map)(s.ctrl1), (*map)(s.ctrl2), (*map)(s.end));
            }
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor(0xe6, 0xc3, 0x29), 1));
            painter.drawPath(path);
        }
    }
    painter.restore();
}

std::vector<QPointF> CurveView::curvePolyline() const {
    const std::shared_ptr<SpeedPropertyMgrWrapper> wrapper = wrapper_.lock();
    CubicCurve* curve = wrapper != nullptr ? wrapper->speedCurveCopy() : nullptr;
    std::vector<QPointF> points = ThumbnailPolyline(curve, QSizeF(size()));
    // The wrapper hands out a copy that belongs to the caller.
    if (curve != nullptr) {
        FreeSpeedCurve(curve);
    }
    return points;
}

void CurveView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const std::shared_ptr<SpeedPropertyMgrWrapper> wrapper = wrapper_.lock();
    CubicCurve* curve = wrapper != nullptr ? wrapper->speedCurveCopy() : nullptr;
    // A null curve, as after the wrapper is gone, still paints the plate and guides.
    DrawThumbnail(painter, QSizeF(size()), curve);
    if (curve != nullptr) {
        FreeSpeedCurve(curve);
    }
}
