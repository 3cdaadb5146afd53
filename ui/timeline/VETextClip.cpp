/*
 * Paints a text clip's body and decides whether the clip can be trimmed. isLocalFile() is the one
 * test behind the resize hit, the drawn handles and the cursor areas, so these three have to keep
 * using it together. label() picks the text and the place where dimming starts, and drawContent()
 * then fits that text beside the thumbnail box.
 */
#include "timeline/VETextClip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include "timeline/ClipViewGeometry.h"
#include "timeline/TimelineClipKinds.h"
#include "util/ViewConveniences.h"

VETextClip::VETextClip(TimelineClipData* clip, QWidget* parent) : VELapClip(clip, parent) {}

bool VETextClip::isLocalFile() const {
    return resClip() != nullptr && resClip()->isLocalFile();
}

VETextClip::Label VETextClip::label() const {
    TimelineClipData* clip = resClip();
    if (clip == nullptr) {
        return {};
    }
    const QString name = clip->name();
    // Without snapshots, or for a local file, the name stands alone and undimmed.
    if (!ClipSnapshotsShown(clip) || isLocalFile()) {
        return name.isEmpty() ? Label{} : Label{name, -1};
    }
    const auto* text = qobject_cast<TimelineTextClip*>(clip);
    const QString content = text != nullptr ? text->currentContent() : QString();
    // Both parts are needed here: a clip with a name but no content gets no label at all.
    if (name.isEmpty() || content.isEmpty()) {
        return {};
    }
    // The colon stays bright: "Title" with "Hello" gives "Title:Hello" and a dimmed start of 5 + 1
    // = 6.
    return {name + QLatin1Char(':') + content, static_cast<int>(name.size()) + 1};
}

QImage VETextClip::lapIcon() const {
    return TimelineClipIconNamed(QStringLiteral("clip_text_icon"));
}

int VETextClip::clickPointCanResize(QPointF cellPoint) const {
    return isLocalFile() ? 0 : VELapClip::clickPointCanResize(cellPoint);
}

void VETextClip::drawResizer(QPainter& painter, const QRectF& dirty) {
    if (!isLocalFile()) {
        VELapClip::drawResizer(painter, dirty);
    }
}

void VETextClip::resetCursorRects() {
    if (isLocalFile()) {
        // The base is not called, so no resize cursor is offered over a clip that cannot be
        // trimmed.
        setCursorRects({});
        return;
    }
    VELapClip::resetCursorRects();
}

void VETextClip::drawContent(QPainter& painter, const QRectF& dirty, bool liveZoom) {
    (void)dirty, (void)liveZoom;
    const double H = bounds().height();
    const QImage thumb = resClip() != nullptr ? resClip()->thumb() : QImage();
    const double right = clipkinds::DrawThumbBox(painter, QRectF(2.0, 1.0, H - 10.0, H - 12.0), H, thumb, 1.0, true);
    const QRectF B = bounds().adjusted(3.0, 3.0, -3.0, -3.0);
    const Label text = label();
    // B is 6 narrower than the bounds, so a clip 26 wide or less has no label. The negated test
    // also stops on a width that is not a number.
    if (text.text.isEmpty() || !(B.width() > 20.0)) {
        return;
    }
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const QFontMetricsF metrics(font);
    const double x = right + 5.0;
    // The text sits 3 below the clip's middle: with H 46 and a 16 high font, B is 40 high and top
    // is 46 - 12 - 16 = 18, which puts the text's middle at 26 rather than 23.
    const double top = H - (B.height() - metrics.height()) / 2.0 - metrics.height();
    const double baseline = top + metrics.ascent();
    // The label ends with "…" inside the border when it is longer than its room.
    const QString shown = ElidedToRoom(text.text, metrics, clipkinds::LabelRight(*this) - x);
    if (shown.isEmpty()) {
        return;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Shortening may have cut the whole dimmed part away. With a dimmed start of 6, a shown text
    // of 6 characters or fewer is drawn in white in one go.
    if (text.dimmedFrom < 0 || text.dimmedFrom >= shown.size()) {
        painter.drawText(QPointF(x, baseline), shown);
    } else {
        const QString head = shown.left(text.dimmedFrom);
        painter.drawText(QPointF(x, baseline), head);
        painter.setPen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f));
        painter.drawText(QPointF(x + metrics.horizontalAdvance(head), baseline), shown.mid(text.dimmedFrom));
    }
    painter.restore();
}

std::unique_ptr<QMenu> VETextClip::menuForEvent(QPointF boundsPoint) {
    (void)boundsPoint;
    return ClipMenu::Build(clipkinds::TextMenuTags());
}

void VETextClip::menuWillOpen(QMenu* menu) {
    updateBaseMenuState(menu);
}
