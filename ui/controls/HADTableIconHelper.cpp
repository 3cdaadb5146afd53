/*
 * Paints the small table pictures in code and hands them out by name. A column identifier is first
 * turned into an image name; the name then selects either a coloured disc with a tick or cross, or
 * a grey line icon picked by its place in a list. Finished pictures stay in one hash shared by
 * every caller, so a later request for the same name paints nothing.
 */
#include "controls/HADTableIconHelper.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include "controls/HADTableView.h"

namespace {

// The stroke coordinates below are written for a 20 pixel square and only the disc in Mark follows
// this value, so changing it alone leaves the strokes off centre.
constexpr int kIconSize = 20;
const QColor kIconInk(0x80, 0x80, 0x80);

// A new QPixmap has undefined content, so it must be filled before anything is painted; the
// transparent fill lets the cell show around the drawing.
QPixmap Blank() {
    QPixmap image(kIconSize, kIconSize);
    image.fill(Qt::transparent);
    return image;
}

QPixmap Mark(bool support) {
    QPixmap image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(support ? HADTableIconHelper::supportColor() : HADTableIconHelper::nonSupportColor());
    // The inset keeps the smoothed edge inside the canvas: with 20 the disc runs from 1 to 19 both
    // ways.
    painter.drawEllipse(QRectF(1, 1, kIconSize - 2, kIconSize - 2));
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Without this the open tick path would be filled as if it were closed.
    painter.setBrush(Qt::NoBrush);
    if (support) {
        QPainterPath tick;
        tick.moveTo(5.5, 10.5);
        tick.lineTo(8.8, 13.8);
        tick.lineTo(14.5, 6.8);
        painter.drawPath(tick);
    } else {
        painter.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
        painter.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
    }
    return image;
}

// `kind` is the index of a name in the `columns` list of namedImage, so the cases must keep that
// list's order.
QPixmap ColumnIcon(int kind) {
    QPixmap image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kIconInk, 1.5));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case 0:  // codec: a film frame
        painter.drawRoundedRect(QRectF(3, 5, 14, 10), 1.5, 1.5);
        painter.drawLine(QPointF(7, 5), QPointF(7, 15));
        painter.drawLine(QPointF(13, 5), QPointF(13, 15));
        break;
    case 1:  // profile: three bars
        // The bars lie at y 6, 10 and 14 and end at x 16, 13 and 10, each 3 shorter than the one
        // above.
        for (int i = 0; i < 3; ++i) {
            painter.drawLine(QPointF(4, 6 + i * 4), QPointF(16 - i * 3, 6 + i * 4));
        }
        break;
    case 2:  // resolution: a frame with corner marks
        painter.drawRect(QRectF(3, 4, 14, 12));
        painter.drawLine(QPointF(6, 12), QPointF(10, 8));
        painter.drawLine(QPointF(10, 8), QPointF(14, 12));
        break;
    case 3:  // encoder: an arrow into a box
        painter.drawRect(QRectF(9, 5, 8, 10));
        painter.drawLine(QPointF(2, 10), QPointF(12, 10));
        painter.drawLine(QPointF(9, 7), QPointF(12, 10));
        painter.drawLine(QPointF(9, 13), QPointF(12, 10));
        break;
    default:  // decoder: an arrow out of a box
        painter.drawRect(QRectF(3, 5, 8, 10));
        painter.drawLine(QPointF(8, 10), QPointF(18, 10));
        painter.drawLine(QPointF(15, 7), QPointF(18, 10));
        painter.drawLine(QPointF(15, 13), QPointF(18, 10));
        break;
    }
    return image;
}

}  // namespace

// The match is exact, case included, and the names returned must also be known to namedImage, or
// the column gets a null pixmap.
QString HADTableIconHelper::imageNameForIdentifier(const QString& identifier) {
    if (identifier == QLatin1String(kHADColumnCodec)) {
        return QStringLiteral("VEHADCodecIcon");
    }
    if (identifier == QLatin1String(kHADColumnProfile)) {
        return QStringLiteral("VEHADProfileIcon");
    }
    if (identifier == QLatin1String(kHADColumnResolution)) {
        return QStringLiteral("VEHADResolutionIcon");
    }
    if (identifier == QLatin1String(kHADColumnEncoder)) {
        return QStringLiteral("VEHADEncodeIcon");
    }
    if (identifier == QLatin1String(kHADColumnDecoder)) {
        return QStringLiteral("VEHADDecodeIcon");
    }
    return QString();
}

QPixmap HADTableIconHelper::iconWithIdentifier(const QString& identifier) {
    const QString name = imageNameForIdentifier(identifier);
    return name.isEmpty() ? QPixmap() : namedImage(name);
}

QPixmap HADTableIconHelper::namedImage(const QString& name) {
    // There is no lock here; calls belong on the GUI thread, as QPixmap itself does.
    static QHash<QString, QPixmap> kept;
    const auto found = kept.constFind(name);
    if (found != kept.constEnd()) {
        return *found;
    }
    static const QStringList columns = {QStringLiteral("VEHADCodecIcon"), QStringLiteral("VEHADProfileIcon"),
                                        QStringLiteral("VEHADResolutionIcon"), QStringLiteral("VEHADEncodeIcon"),
                                        QStringLiteral("VEHADDecodeIcon")};
    QPixmap image;
    if (name == QStringLiteral("AEHADSupport")) {
        image = Mark(true);
    } else if (name == QStringLiteral("AEHADNonSupport")) {
        image = Mark(false);
    } else if (columns.contains(name)) {
        // The contains check rules out -1; "VEHADResolutionIcon", for example, has index 2 and so
        // draws case 2.
        image = ColumnIcon(static_cast<int>(columns.indexOf(name)));
    } else {
        // Leaving before the insert keeps unknown names out of the hash.
        return QPixmap();
    }
    kept.insert(name, image);
    return image;
}
