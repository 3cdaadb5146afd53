/*
 * Works out a tooltip's width, window frame, body and outline by plain arithmetic, with no state
 * kept between calls. PlaceTooltip turns a content size into a frame, a pointer side and a pointer
 * position; the side then selects the body rectangle inside the window, and body, side and
 * position together give the outline. The 10 and 20 added to the frame have to match the margins
 * TooltipBodyRect takes off, so the two change together.
 */
#include "controls/TooltipGeometry.h"

#include <algorithm>

// A missing link counts as 0 and leaves the title to decide: 90 gives 280, 700 gives 500.
double TooltipTextWidth(double titleWidth, std::optional<double> linkWidth) {
    double w = std::max(titleWidth, linkWidth.value_or(0.0));
    w = std::min(w, 500.0);
    return std::max(w, 280.0);
}

TooltipPlacement PlaceTooltip(const QRectF& anchor, const QRectF& screen, const QSizeF& best) {
    const double ww = best.width() + 10;
    const double wh = best.height() + 20;
    const bool tight = anchor.left() - screen.left() <= 10 || screen.right() - anchor.right() <= 10;
    TooltipPlacement out;
    double x = 0;
    double y = 0;
    const bool above = !tight && anchor.top() - screen.top() > best.height() + 20;
    const bool below = !above && !tight && screen.bottom() - anchor.bottom() > best.height() + 20;
    if (above || below) {
        x = anchor.center().x() - ww / 2;
        y = above ? anchor.top() - wh : anchor.bottom();
        out.pointer = above ? TooltipPointer::Bottom : TooltipPointer::Top;
        out.pointerPos = ww / 2;
        // Shifting the frame moves pointerPos the opposite way, so x + pointerPos stays on the
        // anchor's centre: centre 40 with ww 210 gives x = -65 and pointerPos 105, which become 0
        // and 40.
        if (x < 0) {
            out.pointerPos -= -x;
            x = 0;
        }
        if (x + ww > screen.right()) {
            const double over = x + ww - screen.right();
            x -= over;
            out.pointerPos += over;
        }
    } else {
        out.pointerPos = wh / 2;
        y = anchor.center().y() - wh / 2;
        if (screen.right() - anchor.right() > best.width()) {
            x = anchor.right();
            out.pointer = TooltipPointer::Left;
        } else {
            x = anchor.left() - ww;
            out.pointer = TooltipPointer::Right;
        }
    }
    out.frame = QRectF(x, y, ww, wh);
    return out;
}

// A 300 x 100 content has a 310 x 120 frame, which leaves a 300 x 100 body with the pointer at top
// or bottom, but 290 x 110 with it at a side.
QRectF TooltipBodyRect(const QRectF& b, TooltipPointer pointer) {
    switch (pointer) {
        case TooltipPointer::Top:
            return {b.x() + 5, b.y() + 5, b.width() - 10, b.height() - 20};
        case TooltipPointer::Bottom:
            return {b.x() + 5, b.y() + 15, b.width() - 10, b.height() - 20};
        case TooltipPointer::Left:
            return {b.x() + 15, b.y() + 5, b.width() - 20, b.height() - 10};
        case TooltipPointer::Right:
            break;
    }
    return {b.x() + 5, b.y() + 5, b.width() - 20, b.height() - 10};
}

QPainterPath TooltipBubblePath(const QRectF& body, TooltipPointer pointer, double p) {
    const double X = body.x();
    const double Y = body.y();
    const double W = body.width();
    const double H = body.height();
    const double k = 2.24;  // control points along the edges, from the corner
    QPainterPath path(QPointF(X, Y + 5));
    path.cubicTo(QPointF(X, Y + k), QPointF(X + k, Y), QPointF(X + 5, Y));
    // The outline runs right along the low-y edge, up, back left and down, so the Top and Left
    // pointers list their points in falling order; reversed, the outline would cross itself. The
    // base reaches 7 to either side of p, so p needs 12 from both ends of its edge to clear the
    // corners.
    if (pointer == TooltipPointer::Bottom) {
        path.lineTo(X + p - 7, Y);
        path.lineTo(X + p, Y - 10);
        path.lineTo(X + p + 7, Y);
    }
    path.lineTo(X + W - 5, Y);
    path.cubicTo(QPointF(X + W - k, Y), QPointF(X + W, Y + k), QPointF(X + W, Y + 5));
    if (pointer == TooltipPointer::Right) {
        path.lineTo(X + W, Y + p - 7);
        path.lineTo(X + W + 10, Y + p);
        path.lineTo(X + W, Y + p + 7);
    }
    path.lineTo(X + W, Y + H - 5);
    path.cubicTo(QPointF(X + W, Y + H - k), QPointF(X + W - k, Y + H), QPointF(X + W - 5, Y + H));
    if (pointer == TooltipPointer::Top) {
        path.lineTo(X + p + 7, Y + H);
        path.lineTo(X + p, Y + H + 10);
        path.lineTo(X + p - 7, Y + H);
    }
    path.lineTo(X + 5, Y + H);
    path.cubicTo(QPointF(X + k, Y + H), QPointF(X, Y + H - k), QPointF(X, Y + H - 5));
    if (pointer == TooltipPointer::Left) {
        path.lineTo(X, Y + p + 7);
        path.lineTo(X - 10, Y + p);
        path.lineTo(X, Y + p - 7);
    }
    path.closeSubpath();
    return path;
}
