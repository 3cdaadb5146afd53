// Draws the pictures of the audio-effect plug-ins: for every effect a pictogram of what it does
// on a tile, in the three looks of the effect window's grid (normal, selected, hover):
//   framewick-audio-effect-icons PLUGINS_FOLDER
// writes PLUGINS_FOLDER/<bundle>/pictures/<base>{Nor,On,Checked}.png, PLUGINS_FOLDER being
// plugins/audio of the tree. The pictures are kept in the repository and the build copies them into
// the bundles; run this (scripts/make-audio-effect-icons) after changing a drawing and commit them.
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pictures are drawn in a 64-unit square (the grid shows them in 64 points) at twice that in
// pixels, so that they stay sharp on a display of two pixels per point.
constexpr int kPicturePixels = 128;
constexpr double kUnits = 64.0;
constexpr double kPi = 3.14159265358979323846;

// The three looks, in the order of the state suffixes "Nor", "On" and "Checked".
enum class Look { Normal, Selected, Hover };
constexpr const char* kSuffixes[] = {"Nor", "On", "Checked"};
constexpr Look kLooks[] = {Look::Normal, Look::Selected, Look::Hover};

// The effect window's accent (its preview ring and slider knob): the selected tile's frame.
const QColor kSelectionFrame(0x62, 0xf5, 0x8a);

// What a drawing gets: the painter in units, the effect's ink for the look and a quieter ink
// for the supporting lines.
struct Inks {
    QColor ink;
    QColor soft;
};

using Drawing = std::function<void(QPainter&, const Inks&)>;

struct EffectPicture {
    const char* bundle;  // the bundle's folder under plugins/audio
    const char* base;    // the picture's base name in the bundle
    QColor accent;
    Drawing draw;
};

// ---- drawing helpers ----

QPen Stroke(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QColor WithAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// A path through y(x) for x from `from` to `to`, sampled finely enough for the curve to look smooth.
QPainterPath Curve(double from, double to, const std::function<double(double)>& y, int steps = 96) {
    QPainterPath path;
    for (int i = 0; i <= steps; ++i) {
        const double x = from + (to - from) * i / steps;
        if (i == 0) {
            path.moveTo(x, y(x));
        } else {
            path.lineTo(x, y(x));
        }
    }
    return path;
}

// A filled arrowhead whose tip is at `tip`, pointing away from `from`.
void ArrowHead(QPainter& p, QPointF from, QPointF tip, const QColor& colour, double size) {
    const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
    const QPointF back(tip.x() - size * std::cos(angle), tip.y() - size * std::sin(angle));
    const QPointF side(-std::sin(angle) * size * 0.55, std::cos(angle) * size * 0.55);
    p.save();
    p.setPen(Stroke(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
    p.restore();
}

// Repeatable values in [0, 1) for the drawings that show noise: the pictures never change between runs.
class NoiseSequence {
public:
    explicit NoiseSequence(std::uint32_t seed) : state_(seed) {}
    double next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    }

private:
    std::uint32_t state_;
};

// ---- the pictograms, each in the square 8..56 ----

// Echo: a burst of sound and two fainter, smaller repeats of it.
void DrawEcho(QPainter& p, const Inks& k) {
    p.setPen(Stroke(k.soft, 1.2));
    p.drawLine(QPointF(8, 32), QPointF(56, 32));
    struct Repeat {
        double centre, halfWidth, height;
        int alpha;
    };
    const Repeat repeats[] = {{17, 8.5, 17, 255}, {34.5, 7, 10.5, 165}, {49, 5.5, 6, 95}};
    for (const Repeat& r : repeats) {
        const auto wave = [&](double x) {
            const double u = (x - r.centre) / r.halfWidth;  // -1..1 across the burst
            const double envelope = 0.5 + 0.5 * std::cos(kPi * u);
            return 32.0 - r.height * envelope * std::sin(2.0 * kPi * 1.5 * u);
        };
        p.setPen(Stroke(WithAlpha(k.ink, r.alpha), 2.4));
        p.drawPath(Curve(r.centre - r.halfWidth, r.centre + r.halfWidth, wave));
    }
}

// Allpass-chain reverb: one strike and the dense tail that dies away after it.
void DrawDiffuseTail(QPainter& p, const Inks& k) {
    p.setPen(Stroke(k.ink, 3.0));
    p.drawLine(QPointF(13, 12), QPointF(13, 52));
    NoiseSequence noise(7);
    for (double x = 18.0; x <= 54.0; x += 2.4) {
        const double fall = std::exp(-(x - 18.0) / 11.0);
        const double h = 2.0 + 15.0 * fall * (0.55 + 0.45 * noise.next());
        p.setPen(Stroke(WithAlpha(k.ink, static_cast<int>(90 + 165 * fall)), 1.5));
        p.drawLine(QPointF(x, 32 - h), QPointF(x, 32 + h));
    }
    p.setPen(Stroke(k.soft, 1.2));
    p.drawPath(Curve(17, 55, [](double x) { return 32.0 - 2.0 - 15.5 * std::exp(-(x - 18.0) / 11.0); }));
    p.drawPath(Curve(17, 55, [](double x) { return 32.0 + 2.0 + 15.5 * std::exp(-(x - 18.0) / 11.0); }));
}

// A filter's response: flat in the band it passes, falling off beyond the cut.
void DrawResponse(QPainter& p, const Inks& k, bool passesLow) {
    const auto level = [passesLow](double x) {
        const double t = passesLow ? x : 64.0 - x;  // the distance into the falling side
        const double past = std::max(0.0, t - 30.0) / 24.0;
        return 20.0 + 30.0 * (1.0 - std::exp(-3.0 * past * past));
    };
    QPainterPath line = Curve(9, 55, level);
    QPainterPath area = line;
    area.lineTo(55, 54);
    area.lineTo(9, 54);
    area.closeSubpath();
    QLinearGradient fill(0, 20, 0, 54);
    fill.setColorAt(0, WithAlpha(k.ink, 110));
    fill.setColorAt(1, WithAlpha(k.ink, 10));
    p.fillPath(area, fill);
    p.setPen(Stroke(k.soft, 1.2));
    p.drawLine(QPointF(9, 54), QPointF(55, 54));
    // The cut frequency, marked where the curve bends.
    p.setPen(Stroke(k.soft, 1.0));
    const double cut = passesLow ? 30.0 : 34.0;
    for (double y = 12; y < 52; y += 4.0) {
        p.drawLine(QPointF(cut, y), QPointF(cut, y + 1.6));
    }
    p.setPen(Stroke(k.ink, 2.8));
    p.drawPath(line);
}

void DrawLowpass(QPainter& p, const Inks& k) { DrawResponse(p, k, true); }
void DrawHighpass(QPainter& p, const Inks& k) { DrawResponse(p, k, false); }

// Gain: a fader in its slot with the scale beside it.
void DrawGain(QPainter& p, const Inks& k) {
    const double slot = 25.0;
    const double cap = 23.0;
    p.setPen(Stroke(k.soft, 3.2));
    p.drawLine(QPointF(slot, 10), QPointF(slot, 54));
    p.setPen(Stroke(k.ink, 3.2));
    p.drawLine(QPointF(slot, cap), QPointF(slot, 54));
    for (int i = 0; i <= 8; ++i) {
        const double y = 11.0 + i * 5.25;
        const double length = i % 2 == 0 ? 12.0 : 7.0;
        p.setPen(Stroke(i % 2 == 0 ? k.ink : k.soft, 1.6));
        p.drawLine(QPointF(36, y), QPointF(36 + length, y));
    }
    const QRectF knob(slot - 9.0, cap - 5.0, 18.0, 10.0);
    p.setPen(Qt::NoPen);
    p.setBrush(k.ink);
    p.drawRoundedRect(knob, 2.5, 2.5);
    p.setPen(Stroke(QColor(0x20, 0x20, 0x20), 1.6));
    p.drawLine(QPointF(knob.left() + 3, cap), QPointF(knob.right() - 3, cap));
}

// Pitch: a wave whose tone rises, and the arrow that moves it up or down.
void DrawPitch(QPainter& p, const Inks& k) {
    p.setPen(Stroke(k.ink, 2.4));
    p.drawPath(Curve(8, 43, [](double x) {
        const double u = (x - 8.0) / 35.0;  // 0..1
        return 32.0 - 12.0 * std::sin(2.0 * kPi * (1.2 * u + 1.6 * u * u));
    }, 160));
    p.setPen(Stroke(k.ink, 2.4));
    p.drawLine(QPointF(51, 17), QPointF(51, 47));
    ArrowHead(p, QPointF(51, 30), QPointF(51, 10), k.ink, 7.0);
    ArrowHead(p, QPointF(51, 34), QPointF(51, 54), k.ink, 7.0);
}

// Reverb: a room in which the sound from a source reaches the listener over its walls.
void DrawRoom(QPainter& p, const Inks& k) {
    const QRectF room(9, 11, 46, 42);
    p.setPen(Stroke(k.soft, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(room, 2.0, 2.0);
    const QPointF source(18, 42);
    const QPointF listener(45, 24);
    // Each reflection goes from the source to a point on a wall and on to the listener.
    const QPointF walls[] = {{28, room.top()}, {room.right(), 41}, {33, room.bottom()}};
    for (const QPointF& at : walls) {
        p.setPen(Stroke(WithAlpha(k.ink, 150), 1.4));
        p.drawLine(source, at);
        p.drawLine(at, listener);
    }
    p.setPen(Stroke(k.ink, 1.8));
    p.drawLine(source, listener);
    p.setPen(Qt::NoPen);
    p.setBrush(k.ink);
    p.drawEllipse(source, 4.2, 4.2);
    p.setPen(Stroke(k.ink, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(listener, 3.8, 3.8);
}

// Equaliser: the band sliders and the curve their knobs make.
void DrawEqualizer(QPainter& p, const Inks& k) {
    const double xs[] = {12, 22, 32, 42, 52};
    const double ys[] = {38, 26, 21, 30, 40};
    for (double x : xs) {
        p.setPen(Stroke(k.soft, 2.0));
        p.drawLine(QPointF(x, 11), QPointF(x, 53));
    }
    QPainterPath curve;
    curve.moveTo(8, ys[0] + 2);
    curve.lineTo(xs[0], ys[0]);
    for (int i = 1; i < 5; ++i) {
        const double mid = (xs[i - 1] + xs[i]) / 2.0;
        curve.cubicTo(QPointF(mid, ys[i - 1]), QPointF(mid, ys[i]), QPointF(xs[i], ys[i]));
    }
    curve.lineTo(56, ys[4] + 2);
    p.setPen(Stroke(WithAlpha(k.ink, 200), 2.0));
    p.drawPath(curve);
    for (int i = 0; i < 5; ++i) {
        p.setPen(Stroke(QColor(0x20, 0x20, 0x20), 1.2));
        p.setBrush(k.ink);
        p.drawRoundedRect(QRectF(xs[i] - 4.5, ys[i] - 3.0, 9.0, 6.0), 1.8, 1.8);
    }
}

// Noise: a rushing signal that swells and fades with its envelope.
void DrawNoise(QPainter& p, const Inks& k) {
    const auto envelope = [](double x) { return 3.0 + 15.0 * std::exp(-std::pow((x - 30.0) / 13.0, 2.0)); };
    NoiseSequence noise(23);
    QPainterPath signal;
    bool first = true;
    for (double x = 9.0; x <= 55.0; x += 1.15) {
        const double y = 32.0 + envelope(x) * (2.0 * noise.next() - 1.0);
        if (first) {
            signal.moveTo(x, y);
            first = false;
        } else {
            signal.lineTo(x, y);
        }
    }
    p.setPen(Stroke(k.soft, 1.2));
    p.drawPath(Curve(9, 55, [&](double x) { return 32.0 - envelope(x) - 1.5; }));
    p.drawPath(Curve(9, 55, [&](double x) { return 32.0 + envelope(x) + 1.5; }));
    p.setPen(Stroke(k.ink, 1.5));
    p.drawPath(signal);
}

// Denoise: a noisy wave that comes out clean, with a glint where it is clear.
void DrawDenoise(QPainter& p, const Inks& k) {
    NoiseSequence noise(5);
    QPainterPath wave;
    for (int i = 0; i <= 140; ++i) {
        const double x = 8.0 + 46.0 * i / 140.0;
        const double grit = std::max(0.0, (34.0 - x) / 26.0);
        const double y = 36.0 - 10.0 * std::sin(2.0 * kPi * (x - 8.0) / 18.0) + 9.0 * grit * (2.0 * noise.next() - 1.0);
        if (i == 0) {
            wave.moveTo(x, y);
        } else {
            wave.lineTo(x, y);
        }
    }
    p.setPen(Stroke(k.ink, 2.0));
    p.drawPath(wave);
    // A four-pointed glint.
    const QPointF c(47, 15);
    QPainterPath star;
    star.moveTo(c.x(), c.y() - 7);
    star.quadTo(c, QPointF(c.x() + 7, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + 7));
    star.quadTo(c, QPointF(c.x() - 7, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - 7));
    p.setPen(Qt::NoPen);
    p.fillPath(star, k.ink);
}

// Speed change: a dial with its needle turned towards fast.
void DrawSpeed(QPainter& p, const Inks& k) {
    const QPointF centre(32, 38);
    const double radius = 21.0;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt's angles: sixteenths of a degree, counter-clockwise from three o'clock.
    p.setPen(Stroke(k.soft, 3.2));
    p.drawArc(box, -30 * 16, 240 * 16);
    p.setPen(Stroke(k.ink, 3.2));
    p.drawArc(box, 60 * 16, 150 * 16);
    for (int i = 0; i <= 8; ++i) {
        const double a = (210.0 - i * 30.0) * kPi / 180.0;
        const QPointF dir(std::cos(a), -std::sin(a));
        p.setPen(Stroke(i <= 5 ? k.ink : k.soft, 1.4));
        p.drawLine(centre + dir * (radius - 7.0), centre + dir * (radius - 4.0));
    }
    const double needle = 35.0 * kPi / 180.0;
    const QPointF tip = centre + QPointF(std::cos(needle), -std::sin(needle)) * (radius - 3.0);
    p.setPen(Stroke(k.ink, 2.8));
    p.drawLine(centre, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(k.ink);
    p.drawEllipse(centre, 4.0, 4.0);
}

// Crossfeed: headphones with each side's sound fed across to the other ear.
void DrawCrossfeed(QPainter& p, const Inks& k) {
    p.setPen(Stroke(k.ink, 3.0));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12, 10, 40, 40), 10 * 16, 160 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(k.ink);
    p.drawRoundedRect(QRectF(8, 30, 9, 18), 3.0, 3.0);
    p.drawRoundedRect(QRectF(47, 30, 9, 18), 3.0, 3.0);
    p.setPen(Stroke(k.soft, 3.0));
    p.drawLine(QPointF(12.5, 30), QPointF(12.5, 27));
    p.drawLine(QPointF(51.5, 30), QPointF(51.5, 27));
    QPainterPath toRight;
    toRight.moveTo(21, 35);
    toRight.cubicTo(QPointF(30, 35), QPointF(34, 45), QPointF(40, 45));
    QPainterPath toLeft;
    toLeft.moveTo(43, 35);
    toLeft.cubicTo(QPointF(34, 35), QPointF(30, 45), QPointF(24, 45));
    p.setPen(Stroke(k.ink, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(toRight);
    p.drawPath(toLeft);
    ArrowHead(p, QPointF(38, 45), QPointF(43.5, 45), k.ink, 5.0);
    ArrowHead(p, QPointF(26, 45), QPointF(20.5, 45), k.ink, 5.0);
}

// A loudspeaker facing right (or left when mirrored), its magnet's middle at `at`.
void Speaker(QPainter& p, QPointF at, bool facesRight, const QColor& colour) {
    const double s = facesRight ? 1.0 : -1.0;
    QPolygonF body;
    body << QPointF(at.x() - s * 3.0, at.y() - 4.0) << QPointF(at.x() + s * 1.5, at.y() - 4.0)
         << QPointF(at.x() + s * 7.0, at.y() - 9.0) << QPointF(at.x() + s * 7.0, at.y() + 9.0)
         << QPointF(at.x() + s * 1.5, at.y() + 4.0) << QPointF(at.x() - s * 3.0, at.y() + 4.0);
    p.setPen(Stroke(colour, 1.0));
    p.setBrush(colour);
    p.drawPolygon(body);
}

// Auto-pan: the sound swinging from the left speaker to the right one and back.
void DrawAutoPan(QPainter& p, const Inks& k) {
    Speaker(p, QPointF(11, 44), true, k.ink);
    Speaker(p, QPointF(53, 44), false, k.ink);
    QPainterPath swing;
    swing.moveTo(20, 31);
    swing.quadTo(QPointF(32, 3), QPointF(44, 31));
    p.setPen(Stroke(k.ink, 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(swing);
    ArrowHead(p, swing.pointAtPercent(0.9), QPointF(44, 31), k.ink, 6.5);
    ArrowHead(p, swing.pointAtPercent(0.1), QPointF(20, 31), k.ink, 6.5);
    // The sound between them, with the waves it gives off.
    const QPointF sound(32, 38);
    p.setPen(Qt::NoPen);
    p.setBrush(k.ink);
    p.drawEllipse(sound, 3.6, 3.6);
    p.setPen(Stroke(WithAlpha(k.ink, 160), 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(sound.x() - 8, sound.y() - 8, 16, 16);
    p.drawArc(ring, -40 * 16, 80 * 16);
    p.drawArc(ring, 140 * 16, 80 * 16);
}

const std::vector<EffectPicture>& Pictures() {
    static const std::vector<EffectPicture> pictures{
        {"sonabase", "EQAudioEffectEcho", QColor(0x4f, 0xc3, 0xf7), DrawEcho},
        {"sonabase", "EQAudioEffectMVEffect", QColor(0xa1, 0x88, 0xe0), DrawDiffuseTail},
        {"sonabase", "EQAudioEffectLowpass", QColor(0x4d, 0xc6, 0xb0), DrawLowpass},
        {"sonabase", "EQAudioEffectGain", QColor(0xff, 0xb7, 0x4d), DrawGain},
        {"sonabase", "EQAudioEffectPitch", QColor(0xf0, 0x6f, 0x9a), DrawPitch},
        {"sonabase", "EQAudioEffectNonlinearSpaceReverb", QColor(0x8c, 0x9e, 0xff), DrawRoom},
        {"sonabase", "EQAudioEffectEqualizer", QColor(0x8b, 0xd1, 0x6f), DrawEqualizer},
        {"sonabase", "EQAudioEffectNoise1", QColor(0xef, 0x7b, 0x6b), DrawNoise},
        {"sonabase", "EQAudioEffectHighpass", QColor(0x5c, 0xc8, 0xe8), DrawHighpass},
        {"sonaclean", "EQSonacleanSpeex", QColor(0xc0, 0xe0, 0x6a), DrawDenoise},
        {"sonatempo", "EQSonatempo", QColor(0xff, 0xd5, 0x4f), DrawSpeed},
        {"sonafeed", "EQSonafeed", QColor(0xcf, 0x82, 0xe0), DrawCrossfeed},
        {"sonapan", "EQSonapan", QColor(0x6c, 0xb4, 0xff), DrawAutoPan},
    };
    return pictures;
}

// ---- the tile ----

QImage Render(const EffectPicture& picture, Look look) {
    QImage image(kPicturePixels, kPicturePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kPicturePixels / kUnits, kPicturePixels / kUnits);

    const QRectF tile(1, 1, 62, 62);
    QLinearGradient fill(0, 1, 0, 63);
    QColor border;
    Inks inks;
    switch (look) {
        case Look::Normal:
            fill.setColorAt(0, QColor(0x36, 0x36, 0x36));
            fill.setColorAt(1, QColor(0x2a, 0x2a, 0x2a));
            border = QColor(0x40, 0x40, 0x40);
            inks.ink = picture.accent.darker(112);
            inks.soft = WithAlpha(QColor(0x8a, 0x8a, 0x8a), 120);
            break;
        case Look::Hover:
            fill.setColorAt(0, QColor(0x4c, 0x4c, 0x4c));
            fill.setColorAt(1, QColor(0x3e, 0x3e, 0x3e));
            border = QColor(0x60, 0x60, 0x60);
            inks.ink = picture.accent.lighter(118);
            inks.soft = WithAlpha(QColor(0xb0, 0xb0, 0xb0), 140);
            break;
        case Look::Selected:
            fill.setColorAt(0, QColor(0x24, 0x3d, 0x2e));
            fill.setColorAt(1, QColor(0x1a, 0x2c, 0x22));
            border = kSelectionFrame;
            inks.ink = picture.accent.lighter(118);
            inks.soft = WithAlpha(QColor(0xb8, 0xd8, 0xc0), 140);
            break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, 8, 8);
    const double frame = look == Look::Selected ? 2.5 : 1.0;
    p.setPen(QPen(border, frame));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2), 8 - frame / 2, 8 - frame / 2);

    p.save();
    picture.draw(p, inks);
    p.restore();
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PLUGINS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path plugins = argv[1];
    for (const EffectPicture& picture : Pictures()) {
        const fs::path folder = plugins / picture.bundle / "pictures";
        std::error_code error;
        fs::create_directories(folder, error);
        for (int i = 0; i < 3; ++i) {
            const fs::path file = folder / (std::string(picture.base) + kSuffixes[i] + ".png");
            if (!Render(picture, kLooks[i]).save(QString::fromStdString(file.string()), "PNG")) {
                std::fprintf(stderr, "could not write %s\n", file.c_str());
                return 1;
            }
        }
    }
    return 0;
}
