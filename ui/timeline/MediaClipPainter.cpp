/*
 * Paints the contents of video, overlay and audio clips and of the motion editor's strip from
 * scene structures the caller fills in. Each content function saves the painter, draws backgrounds
 * and pictures first, then wave and name, then the marker flags, and restores the painter at the
 * end. Waves go through PlanWaveform and StrokeWave, names through a cache of laid-out text shared
 * by measuring and drawing. Fonts, band pictures, icons and most colours are kept in function
 * statics made on first use. The text cache and its switch have no locking, so the painting
 * belongs on the GUI thread.
 */
#include "timeline/MediaClipPainter.h"

#include <algorithm>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include "controls/LSegmentControl.h"  // NamedImage
#include "timeline/ThumbStripGeometry.h"
#include "util/NSColorFromHex.h"

namespace mediaclip {

namespace {

QColor Hex(const char* text) {
    return NSColorFromHex(QString::fromLatin1(text));
}

// The system font at a size in points (one point is one unit of the views).
QFont MakeSystemFont(int size) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A pixel size does not change with the screen's logical DPI, as a point size would, so the
    // text keeps fitting the fixed bands.
    font.setPixelSize(size);
    return font;
}

const QFont& MediaClipPainterSystemFont(int size) {
    static const QFont twelve = MakeSystemFont(12);
    static const QFont thirteen = MakeSystemFont(13);
    // Only 12 and 13 exist; any other size silently gets the font of 13. NameTextOf and RiseOf
    // choose in the same way, so a new size has to be added in all three.
    return size == 12 ? twelve : thirteen;
}

// Chooses how DrawName draws: kept layouts or plain drawText. Measuring goes through the cache
// either way.
bool keptNameLayouts = true;

bool FastNames() {
    return keptNameLayouts;
}

// A name as the clips draw it: its width and its laid-out text. Every paint of every clip view
// draws a name and asks its width; laying the same few names out again each time is most of what
// a name costs, so they are kept (GUI thread only), by font size.
struct NameText {
    double advance = 0.0;
    QStaticText text;
};

// The returned reference lasts only until the next call, since an insertion or a clear can move or
// destroy the entry. The callers here use it at once and do not hold on to it.
const NameText& NameTextOf(const QString& name, const QFont& font, int size) {
    static QHash<QString, NameText> twelve;
    static QHash<QString, NameText> thirteen;
    QHash<QString, NameText>& cache = size == 12 ? twelve : thirteen;
    if (auto it = cache.constFind(name); it != cache.constEnd()) {
        return it.value();
    }
    // Bounds the memory: a new name that finds 4096 entries drops them all, and names still in use
    // are laid out again at their next paint.
    if (cache.size() >= 4096) {
        cache.clear();
    }
    NameText made;
    made.advance = QFontMetricsF(font).horizontalAdvance(name);
    made.text.setText(name);
    // Without this, Qt would guess the format, and a clip name containing tags could be drawn as
    // rich text.
    made.text.setTextFormat(Qt::PlainText);
    made.text.setPerformanceHint(QStaticText::AggressiveCaching);
    // Comes last because the text and its format must be settled before the layout. DrawName sets
    // the same font on the painter, so this layout can be reused.
    made.text.prepare(QTransform(), font);
    return cache.insert(name, std::move(made)).value();
}

// The ascent and descent of the clips' fonts, measured once.
struct FontRise {
    double ascent = 0.0;
    double descent = 0.0;
    double height = 0.0;
};

const FontRise& RiseOf(int size) {
    static const FontRise twelve = [] {
        const QFontMetricsF m(MediaClipPainterSystemFont(12));
        return FontRise{m.ascent(), m.descent(), m.height()};
    }();
    static const FontRise thirteen = [] {
        const QFontMetricsF m(MediaClipPainterSystemFont(13));
        return FontRise{m.ascent(), m.descent(), m.height()};
    }();
    return size == 12 ? twelve : thirteen;
}

// Draws a name whose baseline starts at (x, baseline).
void DrawName(QPainter& painter, const QString& text, int size, const QColor& colour, double x, double baseline) {
    const QFont& font = MediaClipPainterSystemFont(size);
    // The font and pen stay changed on the painter; the public paint functions put them back with
    // their own save and restore.
    painter.setFont(font);
    painter.setPen(colour);
    if (FastNames()) {
        // drawStaticText takes the top left corner while drawText takes the baseline, so the
        // ascent is subtracted to put both in the same place. With an ascent of 11, a baseline at
        // 13 gives a top at 2.
        painter.drawStaticText(QPointF(x, baseline - RiseOf(size).ascent), NameTextOf(text, font, size).text);
    } else {
        painter.drawText(QPointF(x, baseline), text);
    }
}

// Draws text whose box's bottom-left corner is at (x, bottom) top-down, in the system font of `size`.
void DrawTextAbove(QPainter& painter, const QString& text, int size, const QColor& colour, double x, double bottom) {
    DrawName(painter, text, size, colour, x, bottom - RiseOf(size).descent);
}

// Draws text in the box of its size at x, centred vertically in a height h.
void DrawTextCentred(QPainter& painter, const QString& text, int size, const QColor& colour, double x, double h) {
    const FontRise& rise = RiseOf(size);
    // For h = 50, a font height of 16 and an ascent of 12, the top is 17 and the baseline 29. A
    // font taller than h gives a negative top and sticks out equally at both ends.
    const double top = (h - rise.height) / 2.0;
    DrawName(painter, text, size, colour, x, top + rise.ascent);
}

double NameAdvance(const QString& text, int size) {
    // Uses the cache that drawing uses, so a name measured first is not laid out again when it is
    // drawn.
    return NameTextOf(text, MediaClipPainterSystemFont(size), size).advance;
}

QPen WavePen(QColor colour) {
    QPen pen(colour, 1.0);
    pen.setCosmetic(true);  // 1 point whatever the stretch and volume
    return pen;
}

QPen DashedGreyPen() {
    QPen pen(DashedLineGrey(), 1.0);
    // Dash lengths count in pen widths; at width 1 that is 3 points drawn and 3 left out.
    pen.setDashPattern({3.0, 3.0});
    pen.setDashOffset(0.0);
    return pen;
}

// Strokes a wave through its plan into the band whose top edge is at bandTop; the path's y runs
// down from 0 at that edge. The painter's transform is the widget's.
void StrokeWave(QPainter& painter, const ClipWave& wave, double volume, double middle, double dirtyX, double dirtyWidth,
                double bandTop, const QColor& colour) {
    WaveformInput in;
    // An empty path passes a null rectangle, for which PlanWaveform does not stretch.
    in.pathBounds = wave.path.isEmpty() ? QRectF() : wave.path.boundingRect();
    in.startPx = wave.startPx;
    in.spanPx = wave.spanPx;
    in.durationMs = wave.durationMs;
    in.volume = volume;
    in.middle = middle;
    in.dirtyX = dirtyX;
    in.dirtyWidth = dirtyWidth;
    const WaveformPlan plan = PlanWaveform(in);
    // QTransform applies the left factor first: the plan places the wave in its band, the
    // translation moves it down to bandTop, and the widget's transform comes last. With bandTop =
    // 66, a path point that the plan leaves at y = 17 lands at 83. The painter keeps this
    // transform, so the caller must save before and restore after.
    painter.setWorldTransform(plan.transform * QTransform::fromTranslate(0.0, bandTop) * painter.worldTransform());
    painter.setPen(WavePen(colour));
    painter.setBrush(Qt::NoBrush);
    if (plan.flatLine) {
        // The line's ends are in path coordinates and go through the same transform, which puts
        // them on the edges of the dirty part.
        painter.drawLine(*plan.flatLine);
    } else {
        painter.drawPath(wave.path);
    }
}

// Flags of `width` and `height` standing on the view's bottom edge (view height h).
void DrawMarkers(QPainter& painter, const std::vector<double>& markerPx, MarkerFlagPainter flag, double height,
                 double width, double h) {
    if (flag == nullptr) {
        return;
    }
    for (double x : markerPx) {
        // The rectangle is bottom-up, with y = 0 at the view's bottom edge, which is why the view
        // height h is handed over with it. A marker at x = 100 starts at 94 whatever the width.
        flag(painter, QRectF(x - kMarkerLead, 0.0, width, height), h);
    }
}

QImage PaintedBand(bool muted) {
    // Every column is alike, so the 4 wide tile repeats sideways without a seam. RGB32 has no
    // alpha, so PaintVideoStrip needs no fill beneath this picture. QImage leaves new pixels
    // undefined, and the gradient covers them all.
    QImage image(4, 34, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 34);
    gradient.setColorAt(0.0, muted ? QColor(38, 38, 38) : QColor(34, 40, 56));
    gradient.setColorAt(1.0, muted ? QColor(30, 30, 30) : QColor(26, 30, 42));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 16, 4, 1), muted ? QColor(48, 48, 48) : QColor(40, 48, 68));
    return image;
}

QImage PaintedIcon(bool audio) {
    QImage image(13, 8, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the shape is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 220, 220));
    if (audio) {
        painter.drawEllipse(QRectF(3, 4.5, 4, 3.5));
        painter.drawRect(QRectF(6, 0, 1.2, 6.5));
        painter.drawRect(QRectF(6, 0, 4.5, 1.5));
    } else {
        painter.drawRoundedRect(QRectF(1, 1, 8, 6), 1, 1);
        painter.drawPolygon(QPolygonF({QPointF(9.5, 4), QPointF(12.5, 1.5), QPointF(12.5, 6.5)}));
    }
    return image;
}

// The waveform band's picture across a band 34 points high, repeated sideways (never scaled).
void FillBand(QPainter& painter, const QRectF& band, bool trackMuted) {
    // Both brushes are built on first use and kept, so a paint does not convert the picture again.
    static const QBrush normal(AudioBandImage(false));
    static const QBrush muted(AudioBandImage(true));
    painter.save();
    // Starts the texture at the band's top row. From origin 0, a band at y = 66 would begin with
    // row 66 mod 34 = 32 of the picture. The x origin stays 0, so neighbouring partial repaints
    // join up.
    painter.setBrushOrigin(QPointF(0.0, band.top()));
    painter.fillRect(band, trackMuted ? muted : normal);
    painter.restore();
}

QImage MediaClipPainterNamed(const char* name, QImage fallback) {
    // A named picture wins; a null one means there is none, and the fallback is returned. The
    // lookup yields a QPixmap, so the application object must exist before the first call.
    const QPixmap named = NamedImage(QString::fromLatin1(name));
    return named.isNull() ? fallback : named.toImage();
}

}  // namespace

QColor VideoWaveColor() {
    static const QColor c = Hex("0x73b9ff");
    return c;
}
QColor AudioWaveColor() {
    static const QColor c = Hex("0x5D9DDD");
    return c;
}
QColor StripWaveColor() {
    static const QColor c = Hex("0x4781BC");
    return c;
}
QColor MutedWaveColor() {
    static const QColor c = Hex("0x595959");
    return c;
}
QColor ClipNameColor() {
    static const QColor c = Hex("0x4b5873");
    return c;
}
QColor AudioBandFill() {
    static const QColor c = Hex("0x1a1a1a");
    return c;
}
QColor DashedLineGrey() { return QColor(128, 128, 128); }
QColor StripFrameBandColor() {
    static const QColor c = Hex("0x1A1A1A");
    return c;
}
QColor StripTitleBandColor() {
    static const QColor c = Hex("0x1E2536");
    return c;
}

QColor PointerSelectedFlagColor() {
    // The alpha is set after parsing because the hex text carries only the three colour channels.
    QColor c = Hex("0x00FF59");
    c.setAlphaF(0.6F);
    return c;
}

QColor PointerFlagColor() {
    QColor c = Hex("0x295ED9");
    c.setAlphaF(0.25F);
    return c;
}

QImage AudioBandImage(bool trackMuted) {
    static const QImage normal = MediaClipPainterNamed("VEMainTrackAudioBG", PaintedBand(false));
    static const QImage muted = MediaClipPainterNamed("VEMainTrackAudioMuteBG", PaintedBand(true));
    return trackMuted ? muted : normal;
}

QImage ClipTabIcon(bool audio) {
    static const QImage video = MediaClipPainterNamed("clip_video_icon", PaintedIcon(false));
    static const QImage sound = MediaClipPainterNamed("clip_audio_icon", PaintedIcon(true));
    return audio ? sound : video;
}

void SetKeptNameLayouts(bool on) {
    // Takes effect with the next name drawn. Layouts already kept are not thrown away, so
    // switching back on can reuse them.
    keptNameLayouts = on;
}

int BandStatus(int audioStatus, bool trackMuted) {
    // A muted track changes only status 0, which becomes 2: the wave is still drawn, but in the
    // muted colour. Status 1 on a muted track stays 1 and keeps its dashed line.
    return audioStatus == 0 && trackMuted ? 2 : audioStatus;
}

// ---- video ----

QColor VideoBackgroundColor(bool thumbnails) {
    return thumbnails ? QColor(30, 37, 54) : QColor(64, 64, 64);
}

// The bottom layer, to be painted before PaintVideoContent, which would otherwise be covered by
// it.
void PaintVideoBackground(QPainter& painter, const VideoClipScene& s) {
    const double w = s.size.width();
    const double h = s.size.height();
    if (!s.thumbnails) {
        painter.fillRect(QRectF(0, 0, w, h), VideoBackgroundColor(false));
        return;
    }
    // Below the name bar the strip covers the dirty part in full (its black body and its band),
    // so only the name bar is filled here; filling the rest too would paint every pixel twice.
    painter.fillRect(QRectF(0, 0, w, std::min(h, kNameBar)), VideoBackgroundColor(true));
}

namespace {

void PaintVideoStrip(QPainter& painter, const VideoClipScene& s) {
    const double h = s.size.height();
    // For a height of 100 the name bar is 0 to 15, the black body 15 to 66 and the audio band 66
    // to 100, so the three meet without overlap.
    const QRectF band(s.dirtyX, h - kAudioBand, s.dirtyWidth, kAudioBand);
    if (AudioBandImage(s.trackMuted).hasAlphaChannel()) {
        painter.fillRect(band, AudioBandFill());  // what a translucent band picture lies on
    }
    FillBand(painter, band, s.trackMuted);
    painter.fillRect(QRectF(s.dirtyX, kNameBar, s.dirtyWidth, h - kNameBar - kAudioBand), Qt::black);

    if (!s.name.isEmpty()) {
        // visibleX is compared with the name's width: a name 80 wide is skipped once visibleX
        // reaches 80, which saves drawing text that has scrolled out of sight.
        if (NameAdvance(s.name, 12) > s.visibleX) {
            DrawTextAbove(painter, s.name, 12, ClipNameColor(), 2, kNameBar - 1);
        }
    }
    painter.setOpacity(1.0);
    for (const ClipPicture& p : s.pictures) {
        // Pictures stand on the top of the audio band. At a height of 100, one that is 51 high
        // starts at 100 - 34 - 51 = 15, just under the name bar.
        painter.drawImage(QPointF(p.x, h - kAudioBand - p.image.height()), p.image);
    }

    const int status = BandStatus(s.audioStatus, s.trackMuted);
    // Statuses 1 and 3 show a dashed line and no wave; 0 and 2 show the wave if one has been
    // delivered. Other values leave the band bare.
    if (status == 1 || status == 3) {
        painter.setPen(DashedGreyPen());
        painter.drawLine(QPointF(s.dirtyX, h - 15), QPointF(s.dirtyX + s.dirtyWidth, h - 15));
    } else if ((status == 0 || status == 2) && s.wave) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // A volume above 1 pushes the wave out of its band: at volume 2, path y = 0 maps to 17 -
        // 34 = -17. Intersecting keeps any clip the painter already had.
        painter.setClipRect(QRectF(s.dirtyX, h - kAudioBand, s.dirtyWidth, kAudioBand), Qt::IntersectClip);
        QColor colour = status == 2 ? MutedWaveColor() : VideoWaveColor();
        if (!s.selected) {
            // An unselected clip's wave is made partly transparent, so the band shows through and
            // the selected clip stands out.
            colour.setAlphaF(0.75F);
        }
        StrokeWave(painter, *s.wave, s.volume, kBandMiddle, s.dirtyX, s.dirtyWidth, h - kAudioBand, colour);
        painter.restore();
    }
}

// The compact tile: a picture box the clip's height and the name beside it. Returns nothing.
void PaintCompactTile(QPainter& painter, const QRectF& box, const QImage& thumb, const QString& name, double textHeightOf) {
    painter.fillRect(box, Qt::black);
    QRectF drawn = box;
    if (!thumb.isNull()) {
        // The name follows the fitted picture, not the box. In the 50 x 48 box of a 50 high video
        // clip, a 1080 x 1920 picture is 27 wide, spans x = 13.5 to 40.5, and the name starts at
        // 45.5. Without a picture it starts 5 after the whole box.
        drawn = AspectFit(box, QSizeF(thumb.size()));
        painter.setOpacity(1.0);
        painter.drawImage(drawn, thumb);
    }
    if (!name.isEmpty()) {
        DrawTextCentred(painter, name, 13, Qt::white, drawn.right() + 5, textHeightOf);
    }
}

}  // namespace

void PaintVideoContent(QPainter& painter, const VideoClipScene& s) {
    const double w = s.size.width();
    const double h = s.size.height();
    painter.save();
    if (s.thumbnails) {
        PaintVideoStrip(painter, s);
    } else {
        PaintCompactTile(painter, QRectF(2, 1, h, h - 2), s.thumb, s.name, h);
    }
    painter.setOpacity(1.0);
    // Flags come after pictures and name so that nothing covers them, and at full opacity whatever
    // was drawn before.
    DrawMarkers(painter, s.markerPx, s.markerFlag, h, kMarkerWidth, h);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgbF(0.3F, 0.3F, 0.3F, 1.0F), 1.0));
    // Half a point inside the edge is the middle of the last column, so the 1 wide line is not cut
    // off at the view's border.
    painter.drawLine(QPointF(w - 0.5, 0), QPointF(w - 0.5, h));
    painter.restore();
}

// ---- overlay ----

void PaintOverlayContent(QPainter& painter, const OverlayClipScene& s) {
    const double h = s.size.height();
    painter.save();
    if (s.thumbnails) {
        painter.fillRect(QRectF(s.dirtyX, kTabBand, s.dirtyWidth, h - kTabBand), Qt::black);
        // The pictures blend with the black just filled in, which darkens them. The opacity has to
        // return to 1 before the flags are drawn.
        painter.setOpacity(kOverlayPictureOpacity);
        for (const ClipPicture& p : s.pictures) {
            painter.drawImage(QPointF(p.x, h - p.image.height()), p.image);
        }
        painter.setOpacity(1.0);
    } else {
        const double hc = s.contentFrame.height();
        // Leaves 1 point free at the bottom: for h = 50 and a content height of 40 the box runs
        // from 50 - 1 - 38 = 11 to 49.
        PaintCompactTile(painter, QRectF(2, h - 1 - (hc - 2), hc, hc - 2), s.thumb, s.name, h);
    }
    // Flags are shorter by the tab band, so they stand on the bottom edge and end below the tab.
    DrawMarkers(painter, s.markerPx, s.markerFlag, h - kTabBand, kMarkerWidth, h);
    painter.restore();
}

// ---- audio ----

QColor AudioBackgroundColor(bool thumbnails) {
    static const QColor on = Hex("0x1F2433");
    return thumbnails ? on : QColor(64, 64, 64);
}

QColor AudioBorderColor() {
    static const QColor c = Hex("0x191D2A");
    return c;
}

void PaintAudioContent(QPainter& painter, const AudioClipScene& s) {
    const double h = s.size.height();
    const double body = h - kTabBand;
    painter.save();
    if (s.thumbnails) {
        const int status = s.audioStatus;
        const bool drawn = status == 0 || status == 2;
        // Covers both a wave delivered as muted and a normal one on a muted track. It matters only
        // with statuses 0 and 2, since the others draw no wave here and no dashed line either.
        const bool muted = status == 2 || (status == 0 && s.trackMuted);
        if (drawn && s.wave) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setClipRect(QRectF(s.dirtyX, kTabBand, s.dirtyWidth, body), Qt::IntersectClip);
            // The wave fills the space below the tab and scales about its middle: for h = 50 the
            // body is 40 and the middle 20.
            StrokeWave(painter, *s.wave, s.volume, body / 2.0, s.dirtyX, s.dirtyWidth, kTabBand,
                       muted ? MutedWaveColor() : AudioWaveColor());
            painter.restore();
            if (!muted && !s.selected) {
                // A translucent black over the clip's outline dims wave and background together.
                // It comes after the restore, so the wave's clip and transform no longer apply,
                // and before the name, which therefore stays bright.
                painter.fillPath(s.outline, QColor::fromRgbF(0.0F, 0.0F, 0.0F, static_cast<float>(kAudioDimAlpha)));
            }
        }
        if (!s.name.isEmpty()) {
            DrawTextCentred(painter, s.name, 13, Qt::white, 5, h);
        }
    } else {
        // For h = 50 the box is 40 x 38 at (2, 11), which leaves 1 point under the tab band and 1
        // at the bottom.
        PaintCompactTile(painter, QRectF(2, 11, h - 10, h - 12), s.thumb, s.name, h);
    }
    DrawMarkers(painter, s.markerPx, s.markerFlag, body, kMarkerWidth, h);
    painter.restore();
}

// ---- motion editor strip ----

void PaintThumbStrip(QPainter& painter, const ThumbStripScene& s) {
    using namespace thumbstrip;
    const double h = s.size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (s.clipWidth) {
        // Cuts everything that follows, title and flags included, to the given width; without a
        // value the strip is limited only by the clip the painter came with.
        painter.setClipRect(QRectF(0, 0, *s.clipWidth, h), Qt::IntersectClip);
    }
    if (s.pictureClip) {
        painter.fillRect(QRectF(s.dirtyX, kTitleBand, s.visibleWidth, h - kTitleBand), StripFrameBandColor());
        QSizeF drawn;
        // Returns the left edges of the repeated picture and writes the size of one copy into
        // drawn, so it must run before the loop uses that size.
        const std::vector<double> xs = RepeatedPictureXs(s.size.width(), h, QSizeF(s.thumb.size()), &drawn);
        painter.setOpacity(kPictureOpacity);
        for (double x : xs) {
            painter.drawImage(QRectF(QPointF(x, kTitleBand), drawn), s.thumb);
        }
        painter.setOpacity(1.0);
    } else {
        painter.fillRect(QRectF(s.dirtyX, kTitleBand, s.visibleWidth, h - kWaveBand - kTitleBand), StripFrameBandColor());
        for (const ClipPicture& p : s.frames) {
            painter.drawImage(QPointF(p.x, h - kWaveBand - p.image.height()), p.image);
        }
        // The waveform band.
        FillBand(painter, QRectF(s.dirtyX, h - kWaveBand, s.dirtyWidth, kWaveBand), s.trackMuted);
        // Here a muted track overrides every status, unlike in BandStatus: status 1 becomes 2, so
        // the dashed line gives way to the wave, if there is one.
        const int status = s.trackMuted ? 2 : s.audioStatus;
        if (status == 1 || status == 3) {
            painter.setPen(DashedGreyPen());
            painter.drawLine(QPointF(s.dirtyX, h - 17), QPointF(s.dirtyX + s.dirtyWidth, h - 17));
        } else if ((status == 0 || status == 2) && s.wave) {
            painter.save();
            // The strip passes volume 1, so its wave is never scaled or flattened by the clip's
            // volume. The save around it discards the transform StrokeWave leaves behind.
            StrokeWave(painter, *s.wave, 1.0, kBandMiddle, s.dirtyX, s.dirtyWidth, h - kWaveBand,
                       status == 2 ? MutedWaveColor() : StripWaveColor());
            painter.restore();
        }
    }
    // The title band.
    painter.fillRect(QRectF(s.dirtyX, 0, s.dirtyWidth, kTitleBand), StripTitleBandColor());
    if (!s.title.isEmpty()) {
        if (TitleDrawn(NameAdvance(s.title, 12), s.visibleX)) {
            DrawTextAbove(painter, s.title, 12, ClipNameColor(), 0, kTitleBand - 2);
        }
    }
    // The qualified name picks the strip's own flag width instead of mediaclip::kMarkerWidth. The
    // flags use the full height here, so they cross the title band as well.
    DrawMarkers(painter, s.markerPx, s.markerFlag, h, thumbstrip::kMarkerWidth, h);
    painter.restore();
}

void PaintMotionPointer(QPainter& painter, const QRectF& dirty, double pointerLocation, const std::vector<PointerFlag>& flags) {
    painter.save();
    painter.setPen(QPen(QColor(Qt::red), 1.0));
    // The half point puts the line in the middle of a pixel column. It is drawn first, so a flag
    // at the same place lies over it.
    painter.drawLine(QPointF(pointerLocation + 0.5, dirty.top()), QPointF(pointerLocation + 0.5, dirty.bottom()));
    // The flags are sorted into two paths, so each colour needs one pen and one draw call however
    // many flags there are. An empty path draws nothing.
    QPainterPath selected;
    QPainterPath others;
    for (const PointerFlag& f : flags) {
        QPainterPath& path = f.selected ? selected : others;
        path.moveTo(f.x, dirty.top());
        path.lineTo(f.x, dirty.bottom());
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(PointerFlagColor(), 1.0));
    painter.drawPath(others);
    painter.setPen(QPen(PointerSelectedFlagColor(), 1.0));
    // Selected flags are drawn last and stay on top where another flag shares their position.
    painter.drawPath(selected);
    painter.restore();
}

}  // namespace mediaclip
