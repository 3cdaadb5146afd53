#include "inspector/CurveView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

#include "attr/CubicBezierUtil.h"
#include "bridge/SpeedPropertyMgrWrapper.h"

namespace {

constexpr double kValueSpan = 3.0;  // the encoded value at the top edge (4x), its negative at the bottom
constexpr int kSamples = 64;

// The point of the cubic segment at parameter t.
CurvePoint Bezier(const CurveSegment& s, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u;
    const double b = 3.0 * u * u * t;
    const double c = 3.0 * u * t * t;
    const double d = t * t * t;
    return {a * s.start.x + b * s.ctrl1.x + c * s.ctrl2.x + d * s.end.x,
            a * s.start.y + b * s.ctrl1.y + c * s.ctrl2.y + d * s.end.y};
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

double CurveView::YForValue(double value, double height) {
    const double clamped = std::clamp(value, -kValueSpan, kValueSpan);
    return height / 2.0 - clamped / kValueSpan * (height / 2.0 - 3.0);
}

std::vector<QPointF> CurveView::curvePolyline() const {
    std::vector<QPointF> points;
    const std::shared_ptr<SpeedPropertyMgrWrapper> wrapper = wrapper_.lock();
    if (wrapper == nullptr) {
        return points;
    }
    CubicCurve* curve = wrapper->speedCurveCopy();
    if (curve == nullptr) {
        return points;
    }
    int32_t count = 0;
    CurveSegment** segments = GetCurveSegments(curve, &count);
    const double duration = curve->duration > 0.0 ? curve->duration : 1.0;
    const double w = width();
    const double h = height();
    if (segments != nullptr && count > 0) {
        const int steps = std::max(4, kSamples / count);
        for (int32_t i = 0; i < count; ++i) {
            if (segments[i] == nullptr) {
                continue;
            }
            for (int k = 0; k <= steps; ++k) {
                const CurvePoint p = Bezier(*segments[i], static_cast<double>(k) / steps);
                points.emplace_back(std::clamp(p.x / duration, 0.0, 1.0) * w, YForValue(p.y, h));
            }
        }
    } else {
        // No segments: the curve's constant speed across the width.
        const double y = YForValue(EncodeCurveSpeed(GetCurveConstantSpeed(curve)), h);
        points.emplace_back(0.0, y);
        points.emplace_back(w, y);
    }
    std::free(segments);
    FreeSpeedCurve(curve);
    return points;
}

void CurveView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1e, 0x1e, 0x1e));
    painter.drawRoundedRect(bounds, 4, 4);
    const double h = height();
    painter.setPen(QPen(QColor(0x4d, 0x4d, 0x4d), 1.0));
    painter.drawLine(QPointF(0, h / 2.0), QPointF(width(), h / 2.0));
    QPen dashed(QColor(0x3a, 0x3a, 0x3a), 1.0, Qt::DashLine);
    painter.setPen(dashed);
    for (double value : {1.0, -1.0}) {  // 2x and 1/2x
        const double y = YForValue(value, h);
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    const std::vector<QPointF> points = curvePolyline();
    if (points.size() >= 2) {
        QPainterPath path(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
        painter.setPen(QPen(QColor(0x01, 0x96, 0xff), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}
