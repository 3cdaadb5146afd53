/*
 * Paints the control bar's icons and turns clicks into actions. A left press sets the pressed
 * flag, which picks the colour of the next paint; the release clears it and runs the stored action
 * if the pointer is still over the button. DNBarControl::paintEvent gets its path from the virtual
 * controlShape(), so a subclass need only build geometry and pass it through flipped().
 * DNControlSound strokes arcs after that fill, while DNControlAirPlay replaces the painting with a
 * scaled picture.
 */
#include "controls/DNControlButtons.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "util/Localize.h"

// A 25 wide, right-pointing triangle has its base at x = 3.75 and its apex at x = 25.
QPainterPath TriangleShapeInRect(bool pointRight, const QRectF& rect) {
    const double h = rect.height();
    QPainterPath path;
    if (pointRight) {
        const double base = rect.x() + 0.15 * rect.width();
        path.moveTo(rect.x() + rect.width(), h / 2);
        path.lineTo(base, h);
        path.lineTo(base, 0);
    } else {
        const double base = rect.x() + 0.85 * rect.width();
        path.moveTo(rect.x(), h / 2);
        path.lineTo(base, h);
        path.lineTo(base, 0);
    }
    path.closeSubpath();
    return path;
}

QImage ExitFullScreenImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white);
    pen.setWidthF(size / 10.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const double s = size;
    const double edge = s * 0.12;     // the arrows' outer ends
    const double corner = s * 0.40;   // where each arrow's head sits
    const double head = s * 0.18;     // the length of the head's arms
    // Each arrow runs from a corner of the image towards the centre, its head at the inner end.
    for (const auto& [sx, sy] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
        const auto at = [&](double fromCorner, double along) {
            // `fromCorner` along x, `along` along y, measured inwards from the corner (sx, sy).
            return QPointF(sx > 0 ? fromCorner : s - fromCorner, sy > 0 ? along : s - along);
        };
        // At size 32 the top-left shaft runs from (3.84, 3.84) to (12.8, 12.8), with arms back to
        // (7.04, 12.8) and (12.8, 7.04). The other sign pairs mirror these points: x = 12.8
        // becomes 19.2.
        p.drawLine(at(edge, edge), at(corner, corner));
        p.drawLine(at(corner, corner), at(corner - head, corner));
        p.drawLine(at(corner, corner), at(corner, corner - head));
    }
    return image;
}

// ---- DNBarControl ----

DNBarControl::DNBarControl(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
}

// made() calls this after construction because accessibleTitle() is virtual: in the base
// constructor it would give the base's empty title.
void DNBarControl::nameControl(DNBarControl* control) {
    const QString title = control->accessibleTitle();
    control->setAccessibleName(title.isEmpty() ? QString() : LocalizedString(title));
}

QPainterPath DNBarControl::controlShape() const {
    return {};
}

void DNBarControl::setMouseDown(bool down) {
    mouseDown_ = down;
    Q_EMIT mouseDownChanged(down);
    update();
}

// Maps y to height - y: in an 18 high widget, y = 4 becomes 14. The result holds only for the
// current height.
QPainterPath DNBarControl::flipped(const QPainterPath& path) const {
    return QTransform(1, 0, 0, -1, 0, height()).map(path);
}

void DNBarControl::paintEvent(QPaintEvent*) {
    const QPainterPath shape = controlShape();
    if (shape.isEmpty()) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shape, stateColor());
}

void DNBarControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setMouseDown(true);
}

void DNBarControl::mouseMoveEvent(QMouseEvent*) {
    // The pressed look stays until the release, wherever the pointer goes.
}

void DNBarControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mouseDown_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the action runs, so the action finds the button already released.
    setMouseDown(false);
    const QPointF at = event->position();
    // The right and bottom edges are outside: in a 25 wide button x = 24.9 counts, x = 25 does
    // not.
    const bool inside = at.x() >= 0 && at.y() >= 0 && at.x() < width() && at.y() < height();
    if (inside && action_) {
        action_(this);
    }
}

// ---- DNControlPlayPause ----

void DNControlPlayPause::setState(int state) {
    state_ = state;
    // The accessible name follows the state, and is renewed before the signal so that listeners
    // read the new one.
    nameControl(this);
    Q_EMIT stateChanged(state);
    update();
}

QString DNControlPlayPause::accessibleTitle() const {
    static const char* const kNames[] = {"Pause", "Play", "Stop"};
    return state_ >= 0 && state_ <= 2 ? QString::fromLatin1(kNames[state_]) : QString();
}

QPainterPath DNControlPlayPause::controlShape() const {
    const double w = width();
    const double h = height();
    QPainterPath path;
    switch (state_) {
        case 0:
            // At width 25 the bars cover x = 2 to 10.5 and 14.5 to 23.
            path.addRect(QRectF(0.08 * w, 0, 0.34 * w, h));
            path.addRect(QRectF(0.58 * w, 0, 0.34 * w, h));
            break;
        case 1:
            path = TriangleShapeInRect(true, QRectF(0, 0, w, h));
            break;
        case 2: {
            const double d = std::min(w, h) - 2;
            path.addRect(QRectF((w - d) / 2, (h - d) / 2, d, d));
            break;
        }
        default:
            break;
    }
    return flipped(path);
}

// ---- DNControlForward / DNControlBackward ----

namespace {

// Two triangles pointing the same way over the two halves of the bounds, overlapping by 3 points.
QPainterPath DoubleTriangle(bool pointRight, double w, double h) {
    // The rectangles overlap by 3 points, the triangles by less because their bases are inset. At
    // 36 x 18, pointing right, the first spans x = 2.7 to 18 and the second 17.7 to 33.
    QPainterPath path = TriangleShapeInRect(pointRight, QRectF(0, 0, w / 2, h));
    path.addPath(TriangleShapeInRect(pointRight, QRectF(w / 2 - 3, 0, w / 2, h)));
    return path;
}

}  // namespace

QPainterPath DNControlForward::controlShape() const {
    return flipped(DoubleTriangle(true, width(), height()));
}

QPainterPath DNControlBackward::controlShape() const {
    return flipped(DoubleTriangle(false, width(), height()));
}

// ---- DNControlSound ----

DNControlSound::DNControlSound(QWidget* parent) : DNBarControlOf(QRect(), parent) {
    volume_ = 1;
}

QPainterPath DNControlSound::controlShape() const {
    const double h = height();
    // Only the vertical position follows the height: at 18 high the box spans y = 6 to 12, and the
    // cone widens to 2 to 16 at x = 8.
    const double body = (h - 6) / 2;
    const double cone = (h - 14) / 2;
    QPainterPath path;
    path.moveTo(0, body);
    path.lineTo(0, body + 6);
    path.lineTo(4, body + 6);
    path.lineTo(8, cone + 14);
    path.lineTo(8, cone);
    path.lineTo(4, body);
    path.closeSubpath();
    return flipped(path);
}

QPainterPath DNControlSound::volumeShape(int volume) const {
    struct Arc {
        double centreX, radius, degrees;
    };
    static constexpr Arc kArcs[] = {{5, 6, 35}, {6, 8, 40}, {7, 10, 45}};
    QPainterPath path;
    if (volume < 1 || volume > 3) {
        return path;
    }
    const double cy = height() / 2.0;
    // Arcs add up: volume 2 draws the first two. They reach x = 11, 14 and 17, inside the default
    // width of 18.
    for (int i = 0; i < volume; ++i) {
        const Arc& arc = kArcs[i];
        const QRectF box(arc.centreX - arc.radius, cy - arc.radius, 2 * arc.radius, 2 * arc.radius);
        // From +a down through 0 to -a: the arc opens towards the right.
        path.arcMoveTo(box, arc.degrees);
        path.arcTo(box, arc.degrees, -2 * arc.degrees);
    }
    return path;  // symmetric about the middle line: the same in both frames
}

void DNControlSound::drawVolumeShape(QPainter& painter, int volume) const {
    QPen pen(stateColor());
    pen.setWidthF(1);
    painter.strokePath(volumeShape(volume), pen);
}

void DNControlSound::paintEvent(QPaintEvent* event) {
    // The base's painter has ended when this returns; a widget takes only one active painter at a
    // time.
    DNBarControl::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawVolumeShape(p, volume_);
}

// ---- DNControlPlayList ----

QPainterPath DNControlPlayList::pointAndLine(const QRectF& rect) {
    QPainterPath path;
    // Dot and bar share the middle line y + 2: the dot spans y + 0.5 to y + 3.5, the bar y + 1 to
    // y + 3.
    path.addEllipse(QRectF(rect.x(), rect.y() + 0.5, 3, 3));
    path.addRect(QRectF(rect.x() + 5, rect.y() + 1, rect.width() - 5, 2));
    return path;
}

QPainterPath DNControlPlayList::arrowInRect(const QRectF& rect) {
    QPainterPath path;
    // The apex has the larger y, so the arrow points up only after flipped().
    path.moveTo(rect.x() + rect.width() / 2, rect.y() + rect.height());
    path.lineTo(rect.x(), rect.y());
    path.lineTo(rect.x() + rect.width(), rect.y());
    path.closeSubpath();
    return path;
}

QPainterPath DNControlPlayList::controlShape() const {
    const double w = width();
    const double h = height();
    QPainterPath path;
    // Rows count from the bottom. At 18 x 20 their rectangles end at y = 14, and the arrow takes y
    // = 16 to 19.
    for (const double y0 : {0.0, 5.0, 10.0}) {
        path.addPath(pointAndLine(QRectF(0, y0, w - 2, 4)));
    }
    path.addPath(arrowInRect(QRectF(w / 2 - 3.5, h - 4, 7, 3)));
    return flipped(path);
}

// ---- DNControlAirPlay ----

void DNControlAirPlay::setHighlight(bool highlight) {
    highlight_ = highlight;
    update();
}

void DNControlAirPlay::paintEvent(QPaintEvent*) {
    // The fallback is stored, so it is drawn and logged once and exitImage() then returns it.
    // Setting a null image brings it back at the next paint.
    if (exitImage_.isNull()) {
        exitImage_ = ExitFullScreenImage();
        qInfo("size %dx%d", exitImage_.width(), exitImage_.height());
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), exitImage_);
}
