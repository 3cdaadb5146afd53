/*
 * Draws the library's icons in code instead of loading them from files. A caller passes a name,
 * possibly one obtained from SubtitleFileImageName, to LibraryImageNamed, which paints the picture
 * on first use and afterwards answers from a cache. The cache is shared by all callers and has no
 * lock, so calls must not overlap on different threads.
 */
#include "library/LibraryIcons.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "util/NSColorFromHex.h"

namespace {

// The shapes below use literal coordinates on a 64 x 64 grid, so changing this alone crops or pads
// the icons rather than scaling them.
constexpr int kSide = 64;

QColor Hex(const char* text) { return NSColorFromHex(QString::fromLatin1(text)); }

// The subtitle kinds with a picture of their own, each named "VEResource<KIND>Files".
constexpr const char* kSubtitleKinds[] = {"SRT", "ASS", "SSA", "LRC"};

// "ASS" for "VEResourceASSFiles"; empty for any other name.
QString SubtitleKindOfImage(const QString& name) {
    for (const char* kind : kSubtitleKinds) {
        if (name == QStringLiteral("VEResource%1Files").arg(QLatin1String(kind))) {
            return QLatin1String(kind);
        }
    }
    return {};
}

// Leaves the painter without a pen, so callers set one before drawing lines on top.
void Circle(QPainter& p, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 56, 56));
}

void Star(QPainter& p, bool filled) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the outer radius 28 and the inner 12. The
        // angle starts at -90 degrees, which is up because y grows downwards: point 0 is (32, 5),
        // and point 5, an inner one, is (32, 45).
        const double r = (i % 2 == 0) ? 28 : 12;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(32 + r * std::cos(a), 33 + r * std::sin(a));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    p.setPen(QPen(Hex("0xf5c542"), 4));
    p.setBrush(filled ? QBrush(Hex("0xf5c542")) : QBrush(Qt::NoBrush));
    p.drawPath(star);
}

void Folder(QPainter& p, const QColor& colour) {
    QPainterPath path;
    path.moveTo(6, 14);
    path.lineTo(26, 14);
    path.lineTo(31, 20);
    path.lineTo(58, 20);
    path.lineTo(58, 52);
    path.lineTo(6, 52);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Paints the named icon on a transparent square; an unknown name gives a null image.
QImage Draw(const QString& name) {
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor glyph = Hex("0x9a9a9a");
    if (name == QLatin1String("musicIcon")) {
        p.setPen(QPen(glyph, 5));
        p.drawLine(QPointF(40, 12), QPointF(40, 44));
        p.drawLine(QPointF(40, 12), QPointF(52, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(glyph);
        p.drawEllipse(QRectF(22, 38, 18, 14));
    } else if (name == QLatin1String("videoIcon")) {
        p.setPen(QPen(glyph, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 14, 48, 36), 4, 4);
        QPainterPath play;
        play.moveTo(27, 23);
        play.lineTo(41, 32);
        play.lineTo(27, 41);
        play.closeSubpath();
        p.fillPath(play, glyph);
    } else if (name == QLatin1String("VoiceMemoIcon")) {
        p.setPen(Qt::NoPen);
        p.setBrush(glyph);
        p.drawRoundedRect(QRectF(24, 8, 16, 30), 8, 8);
        p.setPen(QPen(glyph, 4));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and sweeping 180 therefore draws the lower half of the ellipse, whose
        // lowest point (32, 46) is where the stem below begins.
        p.drawArc(QRectF(16, 18, 32, 28), 180 * 16, 180 * 16);
        p.drawLine(QPointF(32, 46), QPointF(32, 56));
    } else if (const QString kind = SubtitleKindOfImage(name); !kind.isEmpty()) {
        p.setPen(QPen(glyph, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 12, 48, 40), 4, 4);
        QFont font;
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(8, 12, 48, 40), Qt::AlignCenter, kind);
    } else if (name == QLatin1String("NSFolder")) {
        Folder(p, Hex("0x5aa9e6"));
    } else if (name == QLatin1String("VEResourceInused")) {
        Circle(p, Hex("0x2f9e52"));
        p.setPen(QPen(Qt::white, 6));
        p.drawPolyline(QPolygonF({QPointF(19, 33), QPointF(28, 42), QPointF(45, 23)}));
    } else if (name == QLatin1String("VEResourceRemove")) {
        Circle(p, Hex("0x4a4a4a"));
        p.setPen(QPen(Qt::white, 6));
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    } else if (name == QLatin1String("VEResourceInfo")) {
        Circle(p, Hex("0x4a4a4a"));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(28, 14, 8, 8));
        p.drawRect(QRectF(28, 27, 8, 23));
    } else if (name == QLatin1String("VEResourceFavorite") || name == QLatin1String("VEResourceFavoriteOn")) {
        // Both names share this branch; the "On" ending selects the filled star, otherwise only
        // the outline is drawn.
        Star(p, name.endsWith(QLatin1String("On")));
    } else if (name == QLatin1String("VEResourceFolderAdd")) {
        Folder(p, Hex("0x0196ff"));
        p.setPen(QPen(Qt::white, 6));
        p.drawLine(QPointF(32, 26), QPointF(32, 48));
        p.drawLine(QPointF(21, 37), QPointF(43, 37));
    } else {
        return {};
    }
    return image;
}

}  // namespace

QString SubtitleFileImageName(const QString& path) {
    // Only the part after the last dot counts, in either case: "talk.en.ass" gives "ASS" and so
    // "VEResourceASSFiles".
    const QString suffix = QFileInfo(path).suffix().toUpper();
    for (const char* kind : kSubtitleKinds) {
        if (suffix == QLatin1String(kind)) {
            return QStringLiteral("VEResource%1Files").arg(suffix);
        }
    }
    // Other suffixes, or none, fall back to the SRT picture, so the result is always a name that
    // Draw knows.
    return QStringLiteral("VEResourceSRTFiles");
}

QImage LibraryImageNamed(const QString& name) {
    static QHash<QString, QImage> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        // The null image of an unknown name is cached as well, so it is not looked up in Draw
        // again. Entries are never removed, so the cache grows with the number of different names
        // asked for.
        it = cache.insert(name, Draw(name));
    }
    // The returned QImage shares its pixels with the cached one until either is modified, so a
    // caller that paints on its copy leaves the cache unchanged.
    return *it;
}
