/*
 * Maps an audio level to two lines growing from the middle, cuts them into bars and paints them.
 * AudioLevelGeometry holds the arithmetic and is rebuilt from the current widget size at each use,
 * while the view keeps the stroke ends. updateAudioLevel turns a level into new ends and requests
 * the changed stretches; paintEvent later draws from the stored ends.
 */
#include "controls/ARAudioLevelView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDash = 4;
constexpr double kPeriod = 10;

}  // namespace

AudioLevelGeometry::AudioLevelGeometry(double width, double height) : w_(width), h_(height) {}

QRectF AudioLevelGeometry::leftFrame() const { return QRectF(0, 0, w_ / 2 - 6, h_); }

QRectF AudioLevelGeometry::rightFrame() const { return QRectF(w_ / 2 + 12, 0, w_ / 2 - 12, h_); }

double AudioLevelGeometry::leftStrokeEnd(double level) const {
    // There is no upper limit here; the lit spans clamp to 1. At width 212 the frames are 100 and
    // 94 wide, so level 0.5 gives 0.47 on the left and 0.5 on the right.
    return rightFrame().width() * std::max(0.0, level) / 100;
}

double AudioLevelGeometry::rightStrokeEnd(double level) const {
    return leftFrame().width() * std::max(0.0, level) / 100;
}

std::pair<double, double> AudioLevelGeometry::leftLitSpan(double strokeEnd) const {
    // The line runs from the frame's right edge leftwards, W/2 long (beyond the frame's left edge).
    const double start = leftFrame().right();
    const double length = std::clamp(strokeEnd, 0.0, 1.0) * (w_ / 2);
    return {start - length, start};
}

std::pair<double, double> AudioLevelGeometry::rightLitSpan(double strokeEnd) const {
    const double start = rightFrame().left();
    const double length = std::clamp(strokeEnd, 0.0, 1.0) * (w_ / 2);
    return {start, start + length};
}

std::vector<QRectF> AudioLevelGeometry::bars(std::pair<double, double> span, bool leftwards) const {
    std::vector<QRectF> result;
    const QRectF frame = leftwards ? leftFrame() : rightFrame();
    const double low = std::max(span.first, frame.left());
    const double high = std::min(span.second, frame.right());
    // An empty span, or one wholly outside the frame, yields no bars.
    if (high <= low) {
        return result;
    }
    const double length = span.second - span.first;
    // Offsets count from the middle end of the span, so bars keep their places as the level
    // changes, which is what lets a partial repaint work. Leftwards, the span 78 to 100 gives
    // 96-100, 86-90 and a cut bar 78-80.
    for (double offset = 0; offset < length; offset += kPeriod) {
        double a = 0;
        double b = 0;
        if (leftwards) {
            b = span.second - offset;
            a = std::max(b - kDash, span.first);
        } else {
            a = span.first + offset;
            b = std::min(a + kDash, span.second);
        }
        a = std::max(a, low);
        b = std::min(b, high);
        if (b > a) {
            result.emplace_back(a, 0, b - a, h_);
        }
    }
    return result;
}

ARAudioLevelView::ARAudioLevelView(QWidget* parent) : QWidget(parent) {
    // The gaps between bars are never filled, so Qt must not assume that this widget paints all
    // its pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ARAudioLevelView::setForgroundColor(const QColor& colour) {
    lit_ = colour;
    update();
}

void ARAudioLevelView::requestRepaint(const QRectF& rect) {
    if (rect.isEmpty()) {
        return;
    }
    ++repaintRequests_;
    // Rounds outwards to whole pixels, so fractional bar edges are covered.
    update(rect.toAlignedRect());
}

void ARAudioLevelView::updateAudioLevel(double level, bool needDisplay) {
    // A level that isn't displayed isn't stored either; the next one is compared with the last
    // level shown.
    if (!needDisplay || std::abs(lastLevel_ - level) <= 0.00001) {
        return;
    }
    const AudioLevelGeometry shape = geometry();
    const double left = shape.leftStrokeEnd(level);
    const double right = shape.rightStrokeEnd(level);
    // Only the stretch between the old and the new end of each side changes.
    const auto oldLeft = shape.leftLitSpan(leftEnd_);
    // The old spans have to be taken before leftEnd_ and rightEnd_ are overwritten below.
    const auto newLeft = shape.leftLitSpan(left);
    const auto oldRight = shape.rightLitSpan(rightEnd_);
    const auto newRight = shape.rightLitSpan(right);
    leftEnd_ = left;
    rightEnd_ = right;
    lastLevel_ = std::max(0.0, level);
    const QRectF leftFrame = shape.leftFrame();
    const QRectF rightFrame = shape.rightFrame();
    // Spans are compared, not stroke ends: two levels beyond the full line have different ends but
    // equal spans and need no repaint. The middle edge is fixed, so the outer one tells.
    if (oldLeft.first != newLeft.first) {
        const double a = std::min(oldLeft.first, newLeft.first);
        const double b = std::max(oldLeft.first, newLeft.first);
        // Where the line moves beyond the frame the intersection is empty, and requestRepaint
        // drops it uncounted.
        requestRepaint(QRectF(a, 0, b - a, height()).intersected(leftFrame));
    }
    if (oldRight.second != newRight.second) {
        const double a = std::min(oldRight.second, newRight.second);
        const double b = std::max(oldRight.second, newRight.second);
        requestRepaint(QRectF(a, 0, b - a, height()).intersected(rightFrame));
    }
}

void ARAudioLevelView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF dirty = QRectF(event->rect());
    const AudioLevelGeometry shape = geometry();
    auto fill = [&](const std::vector<QRectF>& bars, const QColor& colour) {
        for (const QRectF& bar : bars) {
            if (bar.intersects(dirty)) {
                painter.fillRect(bar, colour);
            }
        }
    };
    // The unlit rows under the lit bars.
    fill(shape.leftBars(1), trackColor());
    fill(shape.rightBars(1), trackColor());
    // Drawn after the track, so a translucent lit colour blends with the grey beneath it.
    fill(shape.leftBars(leftEnd_), lit_);
    fill(shape.rightBars(rightEnd_), lit_);
}
