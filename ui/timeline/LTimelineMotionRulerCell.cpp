/*
 * Draws the motion ruler's flags: a pentagon filled with the tag's colour, with a key frame's
 * number painted on top. drawFlags walks the cell's flag markers, picks fill and text colour from
 * the tag's state, asks one of the two image overloads for the picture and places it with the
 * inherited flagRect. The colour getters only supply fixed values to the drawing inherited from
 * the main cell.
 */
#include "timeline/LTimelineMotionRulerCell.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

#include "timeline/CameraPreviewPosTag.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineSpeedRulerCell.h"
#include "util/NSColorFromHex.h"

namespace {

// The path is built on the first call and kept for the life of the program. Later calls ignore
// `size`, so callers must all pass the same one, as both image methods here do.
const QPainterPath& MotionPentagon(const QSizeF& size) {
    static std::once_flag once;
    static QPainterPath pentagon;
    std::call_once(once, [&] { pentagon = RulerPentagonPath(size); });
    return pentagon;
}

}  // namespace

QColor LTimelineMotionRulerCell::timeLabelColor() const { return NSColorFromHex(QStringLiteral("0x808080")); }
QColor LTimelineMotionRulerCell::markBackgroundColor() const { return NSColorFromHex(QStringLiteral("0x2c2c2c")); }
QColor LTimelineMotionRulerCell::scaleRegionColor() const { return NSColorFromHex(QStringLiteral("0x404040")); }
QColor LTimelineMotionRulerCell::secondaryLabelColor() { return QColor(128, 128, 128); }

QImage LTimelineMotionRulerCell::flagMarkerImageWithColor(const QColor& color) const {
    return FilledFlagImage(sizeofFlagMarker(), color, MotionPentagon(sizeofFlagMarker()));
}

QImage LTimelineMotionRulerCell::flagMarkerImageWithColor(const QColor& fill, const QColor& textColor,
                                                          long number) const {
    const QSizeF size = sizeofFlagMarker();
    // An invalid fill leaves a transparent flag, so only the number shows.
    QImage image = FilledFlagImage(size, fill.isValid() ? fill : QColor(Qt::transparent), MotionPentagon(size));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    const QString text = QString::number(number);
    const double width = metrics.horizontalAdvance(text);
    painter.setFont(font);
    // Centred across the flag: in the 16-point width a text 7 points wide starts at 4.5.
    painter.setPen(textColor);
    // Its baseline region 3 points above the bottom, counted upward.
    const QRectF box((size.width() - width) / 2.0, size.height() - 3.0 - metrics.height(), width, metrics.height());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    return image;
}

void LTimelineMotionRulerCell::drawFlags(QPainter& painter, const QRectF& /*rect*/, const GSRulerUnit& /*unit*/) {
    const QSizeF size = sizeofFlagMarker();
    for (const auto& tag : flagMarkers()) {
        const QColor fill = tag->drawColor();
        const QColor text = tag->selected() ? secondaryLabelColor() : QColor(Qt::white);
        QImage image;
        if (dynamic_cast<const CameraPreviewPosTag*>(tag.get()) != nullptr) {
            QColor faded = fill;
            // Replaces the alpha the tag's colour came with; it does not multiply it.
            faded.setAlphaF(0.7F);
            image = flagMarkerImageWithColor(faded);
        } else {
            const auto* keyFrame = dynamic_cast<const CameraPosTag*>(tag.get());
            // Indexes count from 0: index 4 shows "5", and a tag that is not a CameraPosTag shows
            // "1".
            image = flagMarkerImageWithColor(fill, text, (keyFrame != nullptr ? keyFrame->index() : 0) + 1L);
        }
        painter.drawImage(flagRect(tag->time(), size), image);
    }
}
