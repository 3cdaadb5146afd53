/*
 * Draws a transition in its normal, replacing and dragged looks. The left and right sides are
 * looked up in the clip data at each draw and kept nowhere in the view, so the handles and arrow
 * icons follow the data. The view's only own state is the replacing flag, which picks the
 * background. Positions come from the clipgeo functions and are flipped just before painting.
 */
#include "timeline/VETransitionClip.h"

#include <QFontMetricsF>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "timeline/ClipViewGeometry.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/TimelineClipKinds.h"

namespace {

bool HasNeighbour(const TimelineClipData* clip, const char* side) {
    // qobject_cast gives null for a null clip as well as for another kind of clip, so both count
    // as having no neighbour.
    const auto* transition = qobject_cast<const TimelineTransClip*>(clip);
    if (transition == nullptr) {
        return false;
    }
    const auto affected = transition->affectedClips();
    return affected && affected->contains(QString::fromLatin1(side));
}

}  // namespace

VETransitionClip::VETransitionClip(TimelineClipData* clip, QWidget* parent) : VEResClipView(clip, parent) {}

void VETransitionClip::setReplacing(bool replacing) {
    replacing_ = replacing;
    // Only schedules a repaint; the new colour shows at the next paint event.
    update();
}

bool VETransitionClip::hasLeft() const {
    return HasNeighbour(resClip(), "left");
}

bool VETransitionClip::hasRight() const {
    return HasNeighbour(resClip(), "right");
}

QImage VETransitionClip::leftIcon() {
    return TimelineClipIconNamed(QStringLiteral("VETransitionLeftIcon"));
}

QImage VETransitionClip::rightIcon() {
    return TimelineClipIconNamed(QStringLiteral("VETransitionRightIcon"));
}

QColor VETransitionClip::backgroundColor() const {
    // The 0.5 rounds the opacity to the nearest step: 0.85 * 255 + 0.5 = 217.25, cut to 217.
    return replacing_ ? QColor::fromRgb(215, 97, 85) : QColor::fromRgb(0, 9, 22, static_cast<int>(0.85 * 255.0 + 0.5));
}

void VETransitionClip::drawBackground(QPainter& painter, const QRectF& dirty) {
    // The base paints the normal look; the replacing look is a plain rounded fill that leaves the
    // base out.
    if (!replacing_) {
        VEResClipView::drawBackground(painter, dirty);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(bounds(), 2.0, 2.0);
    painter.fillPath(path, backgroundColor());
}

void VETransitionClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)liveZoom;
    // This fill is translucent, so it darkens what is already painted in the dirty area instead of
    // hiding it.
    painter.fillRect(dirty, QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.85f));
    const QRectF b = bounds();
    // Each clipgeo rectangle goes through flip before it is drawn, so flip has to be built from
    // the height of the same bounds.
    const clipgeo::FlipY flip{b.height()};
    const QString name = resClip() != nullptr ? resClip()->name() : QString();
    if (!name.isEmpty()) {
        QFont font = QApplication::font();
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        // The name is measured in the font it is drawn with. When no rectangle comes back, the
        // name is left out and the icons are still drawn.
        if (const auto label = clipgeo::TransitionLabelRect(b, QSizeF(metrics.horizontalAdvance(name), metrics.height()))) {
            painter.save();
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(flip.rect(*label), Qt::AlignLeft | Qt::AlignTop, name);
            painter.restore();
        }
    }
    const QImage left = leftIcon();
    const QImage right = rightIcon();
    // The place and presence of the icons depend on the icon sizes, the neighbours and the
    // selection, so a change of any of these needs a repaint.
    const auto icons = clipgeo::TransitionIconRects(b, left.size(), right.size(), hasLeft(), hasRight(), selected());
    if (icons.left) {
        painter.drawImage(flip.rect(*icons.left), left);
    }
    if (icons.right) {
        painter.drawImage(flip.rect(*icons.right), right);
    }
}

void VETransitionClip::drawResizer(QPainter& painter, const QRectF& dirty) {
    (void)dirty;
    const auto bars = clipgeo::ResizerBars(bounds());
    // Without bars there is no handle on either side, whatever the neighbours are.
    if (!bars) {
        return;
    }
    const bool left = hasLeft();
    const bool right = hasRight();
    const clipgeo::FlipY flip{bounds().height()};
    painter.save();
    if (left) {
        painter.fillRect(flip.rect(bars->left), highlightedBorderColor());
    }
    if (right) {
        painter.fillRect(flip.rect(bars->right), highlightedBorderColor());
    }
    // The grip lines come after both fills, so that no fill can cover a grip.
    painter.setPen(QPen(palette().color(QPalette::Mid), 2.0));
    if (left) {
        painter.drawLine(flip.line(bars->leftGrip));
    }
    if (right) {
        painter.drawLine(flip.line(bars->rightGrip));
    }
    painter.restore();
}

void VETransitionClip::drawRect(QPainter& painter, const QRectF& dirty) {
    // While moving, the dragged state replaces the base's drawing altogether, so drawBackground()
    // and drawContent() are not reached through the base here.
    if (moving()) {
        drawDraggingState(painter, dirty);
        return;
    }
    VEResClipView::drawRect(painter, dirty);
}

bool VETransitionClip::drawsNarrowMarkOnly() const {
    return !moving() && VEResClipView::drawsNarrowMarkOnly();
}

void VETransitionClip::changeSelectedState(bool selected) {
    VEResClipView::changeSelectedState(selected);
    // The icon rectangles depend on selected(), so the clip is refreshed once the base has handled
    // the change.
    refresh();
}
