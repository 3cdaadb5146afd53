/*
 * Supplies the header icons by name: HeaderIcon returns the image NamedImage has for the name, or
 * else draws a substitute. For the drawing, LookFor turns the name into a glyph, a size and a
 * shade, and DrawGlyph paints it with plain lines and paths. A name that neither way recognises
 * gives a null pixmap. Nothing is cached here, so a drawn icon is painted anew on each call.
 */
#include "timeline/HeaderIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "controls/LSegmentControl.h"

namespace {

// None marks a name without a drawing; HeaderIcon turns it into a null pixmap.
enum class Glyph { None, LockClosed, LockOpen, Eye, EyeSlashed, Speaker, SpeakerMuted, Bin, Plus, Grip,
                   Film, Note, Text, Layers, Effect, AddTrack };

struct Look {
    Glyph glyph = Glyph::None;
    int width = 18;
    int height = 18;
    bool light = false;  // hover or pressed
};

// Reads a name as a base plus an optional state suffix: "VETimelineHeaderLockOnHover" becomes the
// base "VETimelineHeaderLockOn", drawn light.
Look LookFor(const QString& name) {
    Look look;
    // "On" means hover only for the insert, delete and add-track icons. For lock, visible and
    // volume it is the button's state, so "VETimelineHeaderLockOn" keeps the normal shade.
    const bool hover = name.endsWith(QLatin1String("Hover")) || name.endsWith(QLatin1String("Down")) ||
                       (name.endsWith(QLatin1String("On")) && name.startsWith(QLatin1String("VEHeaderInsert"))) ||
                       name == QLatin1String("VETimelineHeaderDeleteOn") || name == QLatin1String("VETrackAddOn") ||
                       name == QLatin1String("VETrackAddDown");
    look.light = hover;
    QString base = name;
    // "On" and "Off" are not stripped, because they select the glyph below; that is why the
    // delete, insert and add-track tests also compare the whole name with its "On" form.
    for (const char* suffix : {"Hover", "Nor", "Down"}) {
        if (base.endsWith(QLatin1String(suffix))) {
            base.chop(static_cast<int>(qstrlen(suffix)));
        }
    }
    // "On" does not stand for the same thing everywhere: it gives the slashed eye for visible, but
    // the sounding speaker for volume.
    if (base == QLatin1String("VETimelineHeaderLockOn")) look.glyph = Glyph::LockClosed;
    else if (base == QLatin1String("VETimelineHeaderLockOff")) look.glyph = Glyph::LockOpen;
    // The visible button shows "Off" while the track shows (the eye open) and "On" while hidden.
    else if (base == QLatin1String("VETimelineHeaderVisibleOff")) look.glyph = Glyph::Eye;
    else if (base == QLatin1String("VETimelineHeaderVisibleOn")) look.glyph = Glyph::EyeSlashed;
    else if (base == QLatin1String("VETimelineHeaderVolumnOff")) look.glyph = Glyph::SpeakerMuted;
    else if (base == QLatin1String("VETimelineHeaderVolumnOn")) look.glyph = Glyph::Speaker;
    else if (base == QLatin1String("VETimelineHeaderDelete") || name == QLatin1String("VETimelineHeaderDeleteOn")) look.glyph = Glyph::Bin;
    else if (base == QLatin1String("VEHeaderInsert") || name == QLatin1String("VEHeaderInsertOn")) look.glyph = Glyph::Plus;
    else if (base == QLatin1String("VEHeaderVideoDrag") || base == QLatin1String("VEHeaderOtherDrag")) {
        look.glyph = Glyph::Grip;
        look.width = 12;
        look.height = 14;
    } else if (base == QLatin1String("VETrackAdd") || name == QLatin1String("VETrackAddOn")) {
        look.glyph = Glyph::AddTrack;
        look.width = look.height = 34;
    } else {
        // Unknown names also end up here; their glyph stays None, so the size set for them is not
        // used.
        look.width = look.height = 16;
        if (base == QLatin1String("VETimelineHeaderVideo")) look.glyph = Glyph::Film;
        else if (base == QLatin1String("VETimelineHeaderAudio")) look.glyph = Glyph::Note;
        else if (base == QLatin1String("VETimelineHeaderSubtitle")) look.glyph = Glyph::Text;
        else if (base == QLatin1String("VETimelineHeaderOverlay")) look.glyph = Glyph::Layers;
        else if (base == QLatin1String("VETimelineHeaderEffect")) look.glyph = Glyph::Effect;
    }
    return look;
}

// Most shapes are fixed offsets from the centre of r, so a larger rectangle recentres them without
// enlarging them; only the grip, the film and the add-track circle follow its edges. Pen and brush
// are set anew on each call, so a case may leave its own behind.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& r, const QColor& colour) {
    QPen pen(colour, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double cx = r.center().x();
    const double cy = r.center().y();
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::LockClosed:
    case Glyph::LockOpen: {
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(cx - 5, cy - 1, 10, 7), 1.5, 1.5);
        // drawPath fills with the current brush, which would turn the shackle into a solid shape.
        p.setBrush(Qt::NoBrush);
        QPainterPath shackle;
        const double right = glyph == Glyph::LockClosed ? cx + 3.5 : cx + 7.5;
        shackle.moveTo(cx - 3.5, cy - 1);
        shackle.lineTo(cx - 3.5, cy - 4);
        // Runs clockwise from the left end (cx - 3.5, cy - 4) over the top to (cx + 3.5, cy - 4).
        shackle.arcTo(QRectF(cx - 3.5, cy - 7.5, 7, 7), 180, -180);
        // Closed, the right leg comes down to the body at cy - 1; open, it ends 3 units above it.
        if (glyph == Glyph::LockClosed) {
            shackle.lineTo(right, cy - 1);
        }
        p.drawPath(shackle);
        break;
    }
    case Glyph::Eye:
    case Glyph::EyeSlashed: {
        QPainterPath eye;
        eye.moveTo(cx - 7, cy);
        // A quadratic curve reaches halfway to its control point, so the lid peaks at cy - 3.5 and
        // the eye is 14 wide and 7 high.
        eye.quadTo(cx, cy - 7, cx + 7, cy);
        eye.quadTo(cx, cy + 7, cx - 7, cy);
        p.drawPath(eye);
        p.setBrush(colour);
        p.drawEllipse(QPointF(cx, cy), 2, 2);
        if (glyph == Glyph::EyeSlashed) {
            p.drawLine(QPointF(cx - 6, cy + 6), QPointF(cx + 6, cy - 6));
        }
        break;
    }
    case Glyph::Speaker:
    case Glyph::SpeakerMuted: {
        QPainterPath body;
        body.moveTo(cx - 7, cy - 2.5);
        body.lineTo(cx - 4, cy - 2.5);
        body.lineTo(cx, cy - 6);
        body.lineTo(cx, cy + 6);
        body.lineTo(cx - 4, cy + 2.5);
        body.lineTo(cx - 7, cy + 2.5);
        body.closeSubpath();
        p.setBrush(colour);
        p.drawPath(body);
        p.setBrush(Qt::NoBrush);
        if (glyph == Glyph::Speaker) {
            // drawArc counts in sixteenths of a degree: from -60 over 120 degrees, a wave opening
            // to the right of the speaker.
            p.drawArc(QRectF(cx - 2, cy - 4, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(cx - 2, cy - 7, 10, 14), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(cx + 2.5, cy - 3), QPointF(cx + 7.5, cy + 3));
            p.drawLine(QPointF(cx + 2.5, cy + 3), QPointF(cx + 7.5, cy - 3));
        }
        break;
    }
    case Glyph::Bin:
        p.drawLine(QPointF(cx - 6, cy - 4.5), QPointF(cx + 6, cy - 4.5));
        p.drawLine(QPointF(cx - 2, cy - 6.5), QPointF(cx + 2, cy - 6.5));
        p.drawRoundedRect(QRectF(cx - 4.5, cy - 4.5, 9, 11), 1, 1);
        p.drawLine(QPointF(cx - 1.5, cy - 2), QPointF(cx - 1.5, cy + 4));
        p.drawLine(QPointF(cx + 1.5, cy - 2), QPointF(cx + 1.5, cy + 4));
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(cx - 6, cy), QPointF(cx + 6, cy));
        p.drawLine(QPointF(cx, cy - 6), QPointF(cx, cy + 6));
        break;
    case Glyph::Grip:
        // In the 12x14 icon the bars run from x 2 to 10 at y 3, 7 and 11.
        for (int i = -1; i <= 1; ++i) {
            p.drawLine(QPointF(r.left() + 2, cy + i * 4), QPointF(r.right() - 2, cy + i * 4));
        }
        break;
    case Glyph::Film:
        p.drawRoundedRect(r.adjusted(1.5, 3.5, -1.5, -3.5), 1.5, 1.5);
        p.drawLine(QPointF(r.left() + 5, r.top() + 3.5), QPointF(r.left() + 5, r.bottom() - 3.5));
        p.drawLine(QPointF(r.right() - 5, r.top() + 3.5), QPointF(r.right() - 5, r.bottom() - 3.5));
        break;
    case Glyph::Note:
        p.setBrush(colour);
        p.drawEllipse(QPointF(cx - 3, cy + 4), 2.5, 2);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(cx - 0.5, cy + 4), QPointF(cx - 0.5, cy - 6));
        p.drawLine(QPointF(cx - 0.5, cy - 6), QPointF(cx + 4.5, cy - 4));
        break;
    case Glyph::Text:
        p.drawLine(QPointF(cx - 5, cy - 5), QPointF(cx + 5, cy - 5));
        p.drawLine(QPointF(cx, cy - 5), QPointF(cx, cy + 6));
        break;
    case Glyph::Layers:
        p.drawRect(QRectF(cx - 6, cy - 5, 8, 7));
        // The filled sheet is drawn second so that it covers the corner of the outlined one.
        p.setBrush(colour);
        p.drawRect(QRectF(cx - 2, cy - 1, 8, 7));
        break;
    case Glyph::Effect: {
        QPainterPath star;
        // Ten points 36 degrees apart alternate between radius 6.5 and 2.8, giving five tips. The
        // first angle is -90 degrees, which points up because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 6.5 : 2.8;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF at(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            i == 0 ? star.moveTo(at) : star.lineTo(at);
        }
        star.closeSubpath();
        p.setBrush(colour);
        p.drawPath(star);
        break;
    }
    case Glyph::AddTrack:
        // Replaces the shared pen with a thicker one. In the 34-unit icon the inset of 3 leaves a
        // circle 28 across.
        p.setPen(QPen(colour, 2));
        p.drawEllipse(r.adjusted(3, 3, -3, -3));
        p.drawLine(QPointF(cx - 7, cy), QPointF(cx + 7, cy));
        p.drawLine(QPointF(cx, cy - 7), QPointF(cx, cy + 7));
        break;
    }
}

}  // namespace

QPixmap HeaderIcon(const QString& name) {
    const QPixmap named = NamedImage(name);
    if (!named.isNull()) {
        return named;
    }
    const Look look = LookFor(name);
    if (look.glyph == Glyph::None) {
        return {};
    }
    // At ratio 2 an 18x18 icon gets 36x36 pixels. Setting the ratio before the painter opens lets
    // DrawGlyph keep working in 18 units.
    const qreal dpr = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(look.width, look.height) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(painter, look.glyph, QRectF(0, 0, look.width, look.height),
              look.light ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x9a, 0x9a, 0x9a));
    return pixmap;
}
