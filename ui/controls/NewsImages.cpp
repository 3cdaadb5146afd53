/*
 * Supplies a picture by name, preferring one from the program's images and otherwise drawing it as
 * vector shapes on a transparent square. NewsImage splits the name into a base and a state ending;
 * the ending chooses the colour and the base chooses the shape in DrawGlyph. A null pixmap means
 * that either part was not recognised.
 */
#include "controls/NewsImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

#include "controls/LSegmentControl.h"
#include "util/NSColorFromHex.h"

namespace {

constexpr int kSide = 20;

QPainterPath Star(double cx, double cy, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Ten points 36 degrees apart alternate between the two radii. Starting at -90 degrees
        // puts the first tip on top, since y grows downwards: centre (10, 10.5) with outer radius
        // 8 gives (10, 2.5).
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

// The glyph of `base` in `colour`; false for an unknown base.
bool DrawGlyph(QPainter& p, const QString& base, const QColor& colour) {
    // Sets pen and brush for all glyphs; their coordinates assume a picture of kSide by kSide.
    QPen pen(colour, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (base == QLatin1String("VEADAllNews")) {  // a sheet with lines
        p.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 2, 2);
        for (double y : {7.5, 10.5, 13.5}) {
            p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
        }
    } else if (base == QLatin1String("VEADDiscount")) {  // a price tag
        QPolygonF tag;
        tag << QPointF(3, 10) << QPointF(10, 3) << QPointF(17, 3) << QPointF(17, 10) << QPointF(10, 17);
        p.drawPolygon(tag);
        p.drawEllipse(QPointF(13.5, 6.5), 1.4, 1.4);
    } else if (base == QLatin1String("VEADUpgrade")) {  // an arrow up over a bar
        p.drawLine(QPointF(10, 15), QPointF(10, 4));
        p.drawLine(QPointF(5.5, 8.5), QPointF(10, 4));
        p.drawLine(QPointF(14.5, 8.5), QPointF(10, 4));
        p.drawLine(QPointF(5, 17), QPointF(15, 17));
    } else if (base == QLatin1String("VEADTutorial")) {  // a play mark in a ring
        p.drawEllipse(QPointF(10, 10), 7, 7);
        QPolygonF play;
        play << QPointF(8, 6.5) << QPointF(14, 10) << QPointF(8, 13.5);
        // Set only after the ring is drawn, so the ring stays hollow and the triangle is filled.
        p.setBrush(colour);
        p.drawPolygon(play);
    } else if (base == QLatin1String("VEADCollection") || base == QLatin1String("VEADUnfavorite")) {
        // Both names share the filled star and differ only in the colour passed in; VEADFavorite
        // below is the outline alone.
        p.setBrush(colour);
        p.drawPath(Star(10, 10.5, 8, 3.4));
    } else if (base == QLatin1String("VEADFavorite")) {
        p.drawPath(Star(10, 10.5, 8, 3.4));
    } else {
        return false;
    }
    return true;
}

}  // namespace

QPixmap NewsImage(const QString& name) {
    if (QPixmap named = NamedImage(name); !named.isNull()) {
        return named;
    }
    struct State {
        const char* ending;
        const char* colour;
        const char* starColour;  // a marked favourite keeps its gold
    };
    static const State kStates[] = {{"Nor", "0x808080", "0xF2B705"},
                                    {"On", "0xFFFFFF", "0xFFD13B"},
                                    {"Down", "0xB4B4B4", "0xC99600"},
                                    {"Dis", "0x4D4D4D", "0x6B5A22"}};
    for (const State& state : kStates) {
        const QString ending = QString::fromLatin1(state.ending);
        // No ending is a suffix of another, so the table's order does not matter. "VEADDiscountOn"
        // matches "On", leaving "VEADDiscount" to be drawn in 0xFFFFFF. The comparison is
        // case-sensitive.
        if (!name.endsWith(ending)) {
            continue;
        }
        const QString base = name.left(name.size() - ending.size());
        QPixmap image(kSide, kSide);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const bool gold = base == QLatin1String("VEADUnfavorite");
        if (!DrawGlyph(p, base, NSColorFromHex(QString::fromLatin1(gold ? state.starColour : state.colour)))) {
            // A known ending on an unknown base gives null rather than a blank square.
            return QPixmap();
        }
        return image;
    }
    return QPixmap();
}
