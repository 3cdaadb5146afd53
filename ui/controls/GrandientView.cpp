/*
 * Builds a gradient from two or three colours and a direction, and fills the view with it.
 * gradient() works from the current size at each call, so a resized view gets a fitting gradient
 * without any stored state.
 */
#include "controls/GrandientView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "controls/ViewGeometry.h"

GrandientView::GrandientView(QWidget* parent) : MorvantaView(parent) {}

void GrandientView::setDirection(int direction) {
    direction_ = direction;
    update();
}

std::optional<QGradient> GrandientView::gradient() const {
    if (!startColor_.isValid() || !endColor_.isValid()) {
        return std::nullopt;
    }
    QGradientStops stops{{0.0, startColor_}};
    if (middleColor_.isValid()) {
        stops.append({0.5, middleColor_});
    }
    stops.append({1.0, endColor_});
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    if (IsRadialGradient(direction_)) {
        QRadialGradient radial(bounds.center(), RadialGradientRadius(bounds.size()));
        if (IsInwardGradient(direction_)) {
            // Start colour at the rim, end colour at the centre.
            QGradientStops reversed;
            // Walking backwards while mirroring the positions keeps them ascending: start 0,
            // middle 0.5, end 1 becomes end 0, middle 0.5, start 1.
            for (auto it = stops.crbegin(); it != stops.crend(); ++it) {
                reversed.append({1.0 - it->first, it->second});
            }
            stops = reversed;
        }
        radial.setStops(stops);
        // QGradient itself holds the type and geometry, so returning the base class loses nothing.
        return radial;
    }
    const QLineF line = LinearGradientLine(bounds, *GradientAngle(direction_));
    QLinearGradient linear(line.p1(), line.p2());
    linear.setStops(stops);
    return linear;
}

void GrandientView::paintEvent(QPaintEvent*) {
    const std::optional<QGradient> g = gradient();
    if (!g) {
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), QBrush(*g));
}
