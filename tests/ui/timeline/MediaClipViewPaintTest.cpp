// What the media clip views paint, drawn into images from plain scenes and checked with pixel
// probes: the video clip's bands, strip, name, waveform by volume and status, compact tile and
// markers; the overlay clip's translucent pictures under its tab band; the audio clip's waveform
// scaling, dimming and muted grey.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "timeline/MediaClipPainter.h"

using namespace mediaclip;

namespace {

constexpr int kW = 200;
constexpr int kH = 118;  // the main track's row

bool Near(const QColor& c, const QColor& want, int tolerance = 6) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

int Count(const QImage& image, const QRect& rect, const QColor& want, int tolerance = 6) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += Near(image.pixelColor(x, y), want, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// The rows of a rect holding any pixel near `want`: first and last, or {-1, -1}.
std::pair<int, int> Rows(const QImage& image, const QRect& rect, const QColor& want, int tolerance = 6) {
    int first = -1;
    int last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if (Count(image, QRect(rect.left(), y, rect.width(), 1), want, tolerance) > 0) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

QImage Canvas(int w = kW, int h = kH) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    return image;
}

// A test flag: a solid yellow rectangle, so a marker's place can be probed.
void YellowFlag(QPainter& painter, const QRectF& rectUp, double flipHeight) {
    painter.fillRect(ToWidget(rectUp, flipHeight), Qt::yellow);
}

// A square wave between y 2 and 32 (the band's own numbers), 100 points wide.
ClipWave SquareWave(double startPx = 0, double spanPx = 200) {
    ClipWave wave;
    wave.path.moveTo(0, 17);
    for (int x = 0; x < 100; x += 4) {
        wave.path.lineTo(x, 32);
        wave.path.lineTo(x + 2, 2);
    }
    wave.timeMs = 0;
    wave.durationMs = 8000;
    wave.startPx = startPx;
    wave.spanPx = spanPx;
    return wave;
}

VideoClipScene Video() {
    VideoClipScene s;
    s.size = QSizeF(kW, kH);
    s.dirtyX = 0;
    s.dirtyWidth = kW;
    s.selected = true;
    s.wave = SquareWave();
    s.markerFlag = YellowFlag;
    return s;
}

QImage PaintVideo(const VideoClipScene& s) {
    QImage image = Canvas();
    QPainter painter(&image);
    PaintVideoBackground(painter, s);
    PaintVideoContent(painter, s);
    return image;
}

TEST(MediaClipViewPaint, VideoStripBandsPicturesAndSeparator) {
    VideoClipScene s = Video();
    QImage red(50, kH - 49, QImage::Format_RGB32);
    red.fill(Qt::red);
    s.pictures = {{10, red}, {60, red}};
    const QImage image = PaintVideo(s);
    EXPECT_TRUE(Near(image.pixelColor(100, 5), QColor(30, 37, 54))) << "name bar";
    EXPECT_TRUE(Near(image.pixelColor(5, 50), Qt::black)) << "strip before the first picture";
    EXPECT_TRUE(Near(image.pixelColor(20, 16), Qt::red));
    EXPECT_TRUE(Near(image.pixelColor(109, 83), Qt::red));
    EXPECT_TRUE(Near(image.pixelColor(111, 50), Qt::black));
    // The separator at the right edge: grey 0.3.
    EXPECT_TRUE(Near(image.pixelColor(kW - 1, 50), QColor(77, 77, 77), 2));
    // The audio band holds its picture, not the strip's black.
    EXPECT_FALSE(Near(image.pixelColor(150, kH - 30), Qt::black, 10));
}

TEST(MediaClipViewPaint, VideoWaveformScalesByVolumeAboutTheBandMiddle) {
    const QRect band(0, kH - 34, kW - 2, 34);
    struct Case {
        double volume;
        int top, bottom;  // rows of the stroke
    };
    const Case cases[] = {
        {1.0, kH - 32, kH - 2},     // unscaled
        {1.0005, kH - 32, kH - 2},  // within 0.001 of 1
        {0.5, kH - 25, kH - 9},     // half the height about row kH − 17
        {0.05, kH - 17, kH - 17},   // a flat line
        {2.0, kH - 34, kH - 1},     // doubled, cut by the band
    };
    for (const Case& c : cases) {
        VideoClipScene s = Video();
        s.volume = c.volume;
        const auto rows = Rows(PaintVideo(s), band, VideoWaveColor());
        EXPECT_NEAR(rows.first, c.top, 1) << c.volume;
        EXPECT_NEAR(rows.second, c.bottom, 1) << c.volume;
    }
    // The flat line crosses the whole dirty width even though the wave is stretched.
    VideoClipScene flat = Video();
    flat.volume = 0.0;
    flat.wave->spanPx = 60;  // 100 path points in 60
    const QImage image = PaintVideo(flat);
    EXPECT_TRUE(Near(image.pixelColor(3, kH - 17), VideoWaveColor()));
    EXPECT_TRUE(Near(image.pixelColor(190, kH - 17), VideoWaveColor()));
}

TEST(MediaClipViewPaint, VideoAudioBandFollowsStatusTrackAndSelection) {
    const QRect band(0, kH - 34, kW - 2, 34);
    // Detached or absent audio: a dashed grey line at 15 and no wave.
    for (int status : {1, 3}) {
        VideoClipScene s = Video();
        s.audioStatus = status;
        const QImage image = PaintVideo(s);
        EXPECT_EQ(Count(image, band, VideoWaveColor()), 0);
        const int grey = Count(image, QRect(0, kH - 15, kW - 2, 1), DashedLineGrey(), 2);
        EXPECT_GT(grey, 60) << status;
        EXPECT_LT(grey, 140) << status;  // dashed, not solid
    }
    // A muted track turns a sounding clip's wave grey; a clip muted itself too.
    for (auto [status, trackMuted] : {std::pair{0, true}, std::pair{2, false}}) {
        VideoClipScene s = Video();
        s.audioStatus = status;
        s.trackMuted = trackMuted;
        const QImage image = PaintVideo(s);
        EXPECT_EQ(Count(image, band, VideoWaveColor()), 0);
        EXPECT_GT(Count(image, band, MutedWaveColor(), 2), 30);
    }
    // Unselected: the stroke at 0.75 over the band, not the full colour.
    VideoClipScene s = Video();
    s.selected = false;
    const QImage image = PaintVideo(s);
    EXPECT_EQ(Count(image, band, VideoWaveColor(), 2), 0);
    EXPECT_GT(Rows(image, band, VideoWaveColor(), 40).first, 0);
    // Other status values: only the band's picture.
    s.audioStatus = 7;
    EXPECT_EQ(Count(PaintVideo(s), band, VideoWaveColor(), 40), 0);
}

TEST(MediaClipViewPaint, VideoNameShowsOnlyWhileItsSpanIsInView) {
    auto nameInk = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < kW - 2; ++x) {
                n += image.pixelColor(x, y).blue() > 70 ? 1 : 0;
            }
        }
        return n;
    };
    VideoClipScene s = Video();
    s.name = QStringLiteral("Beach.mov");
    EXPECT_GT(nameInk(PaintVideo(s)), 10);
    s.visibleX = 30;  // scrolled, but part of the name still in view
    EXPECT_GT(nameInk(PaintVideo(s)), 10);
    s.visibleX = 150;  // scrolled past it
    EXPECT_EQ(nameInk(PaintVideo(s)), 0);
}

TEST(MediaClipViewPaint, VideoCompactTileWithoutAudioBand) {
    VideoClipScene s = Video();
    s.thumbnails = false;
    s.name = QStringLiteral("Beach.mov");
    QImage thumb(160, 90, QImage::Format_RGB32);
    thumb.fill(Qt::green);
    s.thumb = thumb;
    s.size = QSizeF(400, kH);
    s.dirtyWidth = 400;
    QImage image(400, kH, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        PaintVideoBackground(painter, s);
        PaintVideoContent(painter, s);
    }
    // The box: (2, 1, 118, 116), the picture fitted: 118 × 66.4 centred.
    EXPECT_TRUE(Near(image.pixelColor(3, 5), Qt::black));
    EXPECT_TRUE(Near(image.pixelColor(60, 59), Qt::green));
    EXPECT_TRUE(Near(image.pixelColor(300, 5), QColor(64, 64, 64)));
    EXPECT_TRUE(Near(image.pixelColor(300, kH - 5), QColor(64, 64, 64))) << "no audio band";
    EXPECT_EQ(Count(image, image.rect(), VideoWaveColor(), 10), 0);
    // The name in white right of the picture.
    EXPECT_GT(Count(image, QRect(125, 40, 150, 40), Qt::white, 30), 10);
}

TEST(MediaClipViewPaint, VideoMarkersAtTheirPlacesOverTheFullHeight) {
    VideoClipScene s = Video();
    s.markerPx = {50};
    const QImage image = PaintVideo(s);
    EXPECT_TRUE(Near(image.pixelColor(44, 2), Qt::yellow));
    EXPECT_TRUE(Near(image.pixelColor(55, kH - 2), Qt::yellow));
    EXPECT_FALSE(Near(image.pixelColor(57, 50), Qt::yellow));
    EXPECT_FALSE(Near(image.pixelColor(43, 50), Qt::yellow));
}

TEST(MediaClipViewPaint, OverlayPicturesAreTranslucentBelowTheTabBand) {
    OverlayClipScene s;
    s.size = QSizeF(kW, 79);
    s.dirtyWidth = kW;
    s.contentFrame = QRectF(2, 10, kW - 4, 69);
    QImage red(80, 69, QImage::Format_RGB32);
    red.fill(Qt::red);
    s.pictures = {{0, red}};
    s.markerPx = {150};
    s.markerFlag = YellowFlag;
    QImage image = Canvas(kW, 79);
    {
        QPainter painter(&image);
        PaintOverlayContent(painter, s);
    }
    EXPECT_TRUE(Near(image.pixelColor(40, 40), QColor(217, 0, 0)));  // 0.85 over black
    EXPECT_TRUE(Near(image.pixelColor(100, 40), Qt::black));
    EXPECT_TRUE(Near(image.pixelColor(40, 5), Qt::magenta)) << "the tab band is the base's";
    EXPECT_TRUE(Near(image.pixelColor(150, 5), Qt::magenta)) << "no marker in the tab band";
    EXPECT_TRUE(Near(image.pixelColor(150, 12), Qt::yellow));
    EXPECT_EQ(Count(image, image.rect(), VideoWaveColor(), 30), 0);
}

AudioClipScene Audio(double volume) {
    AudioClipScene s;
    s.size = QSizeF(kW, 61);  // an audio row: body 51
    s.dirtyWidth = kW;
    s.selected = true;
    s.volume = volume;
    ClipWave wave;  // made for the body: between 1 and 50, middle 25.5
    wave.path.moveTo(0, 25.5);
    for (int x = 0; x < 100; x += 4) {
        wave.path.lineTo(x, 50);
        wave.path.lineTo(x + 2, 1);
    }
    wave.durationMs = 8000;
    wave.spanPx = 200;
    s.wave = wave;
    s.outline.addRect(QRectF(0, 0, kW, 61));
    return s;
}

QImage PaintAudio(const AudioClipScene& s, QColor background = QColor(31, 36, 51)) {
    QImage image(kW, 61, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    PaintAudioContent(painter, s);
    return image;
}

TEST(MediaClipViewPaint, AudioWaveformVolumeTable) {
    const QRect body(0, 10, kW, 51);
    struct Case {
        double volume;
        double height;  // drawn rows, last − first
    };
    const Case cases[] = {{0.05, 0}, {0.06, 49 * 0.06}, {1.0005, 49}, {1.0, 49}, {0.5, 24.5}, {2.0, 50}};
    for (const Case& c : cases) {
        const auto rows = Rows(PaintAudio(Audio(c.volume)), body, AudioWaveColor());
        ASSERT_GE(rows.first, 10) << c.volume;
        EXPECT_NEAR(rows.second - rows.first, c.height, 1.5) << c.volume;
        EXPECT_NEAR((rows.second + rows.first) / 2.0, 10 + 25.5, 1.5) << c.volume;
    }
}

TEST(MediaClipViewPaint, AudioDimsOnlyUnselectedClipsOfNormalLook) {
    const QColor bg(31, 36, 51);
    const QColor dimmed(24, 28, 40);  // 22 % black over the background
    AudioClipScene s = Audio(1.0);
    s.selected = false;
    EXPECT_TRUE(Near(PaintAudio(s).pixelColor(5, 3), dimmed, 2)) << "the tab too";
    s.selected = true;
    EXPECT_TRUE(Near(PaintAudio(s).pixelColor(5, 3), bg, 1));
    // Muted (itself or its track): grey wave, never dimmed.
    for (auto [status, trackMuted] : {std::pair{2, false}, std::pair{0, true}}) {
        AudioClipScene m = Audio(1.0);
        m.selected = false;
        m.audioStatus = status;
        m.trackMuted = trackMuted;
        const QImage image = PaintAudio(m);
        EXPECT_TRUE(Near(image.pixelColor(5, 3), bg, 1));
        EXPECT_GT(Count(image, QRect(0, 10, kW, 51), MutedWaveColor(), 2), 30);
        EXPECT_EQ(Count(image, QRect(0, 10, kW, 51), AudioWaveColor(), 2), 0);
    }
    // No audio stream or attribute: no wave, no dimming.
    AudioClipScene none = Audio(1.0);
    none.selected = false;
    none.audioStatus = 1;
    EXPECT_TRUE(Near(PaintAudio(none).pixelColor(5, 3), bg, 1));
    EXPECT_EQ(Count(PaintAudio(none), QRect(0, 10, kW, 51), AudioWaveColor(), 20), 0);
    // Without a waveform: no dimming either.
    AudioClipScene noWave = Audio(1.0);
    noWave.selected = false;
    noWave.wave.reset();
    EXPECT_TRUE(Near(PaintAudio(noWave).pixelColor(5, 3), bg, 1));
}

TEST(MediaClipViewPaint, AudioThumbnailLookReplacesTheWaveform) {
    AudioClipScene s = Audio(1.0);
    s.thumbnails = false;
    QImage thumb(40, 40, QImage::Format_RGB32);
    thumb.fill(Qt::green);
    s.thumb = thumb;
    s.markerPx = {120};
    s.markerFlag = YellowFlag;
    const QImage image = PaintAudio(s, QColor(64, 64, 64));
    EXPECT_EQ(Count(image, image.rect(), AudioWaveColor(), 20), 0);
    // Box (2, 11, 51, 49): the square picture fitted 49 × 49, centred.
    EXPECT_TRUE(Near(image.pixelColor(2, 30), Qt::black));
    EXPECT_TRUE(Near(image.pixelColor(27, 30), Qt::green));
    // Markers over the body only.
    EXPECT_TRUE(Near(image.pixelColor(120, 12), Qt::yellow));
    EXPECT_FALSE(Near(image.pixelColor(120, 5), Qt::yellow));
}

// Names and titles drawn from the layouts kept per name give the very pixels of names laid out
// afresh, for every kind that draws one, in both sizes, when names change between drawings and
// when one name is drawn in both sizes; and the names really are drawn (the images differ from
// the same scenes without them).
TEST(MediaClipViewPaint, KeptNameLayoutsDrawTheSamePixels) {
    const QImage picture = [] {
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 60, 60));
        return image;
    }();
    const auto paint = [&](int kind, const QString& name) {
        switch (kind) {
        case 0: {  // the video strip's name bar (12)
            VideoClipScene v = Video();
            v.name = name;
            return PaintVideo(v);
        }
        case 1: {  // the video compact tile (13)
            VideoClipScene v = Video();
            v.thumbnails = false;
            v.thumb = picture;
            v.name = name;
            return PaintVideo(v);
        }
        case 2: {  // the audio clip, unselected, dimmed (13)
            AudioClipScene a = Audio(1.0);
            a.selected = false;
            a.name = name;
            return PaintAudio(a);
        }
        case 3: {  // the audio compact tile (13)
            AudioClipScene a = Audio(1.0);
            a.thumbnails = false;
            a.thumb = picture;
            a.name = name;
            return PaintAudio(a);
        }
        default: {  // the motion editor strip's title (12)
            ThumbStripScene t;
            t.size = QSizeF(kW, kH);
            t.dirtyWidth = kW;
            t.visibleWidth = kW;
            t.title = name;
            QImage image = Canvas();
            QPainter painter(&image);
            PaintThumbStrip(painter, t);
            return image;
        }
        }
    };
    // Each name twice in a row and interleaved, so a layout kept for one name is never drawn for another.
    const std::vector<QString> names = {QStringLiteral("tone.mp4"), QStringLiteral("A much longer clip name.mov"),
                                        QStringLiteral("tone.mp4"), QStringLiteral("Ünïcode ñame — 2.wav"),
                                        QStringLiteral("A much longer clip name.mov")};
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const QImage without = paint(kind, QString());
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            SetKeptNameLayouts(false);
            const QImage fresh = paint(kind, name);
            SetKeptNameLayouts(true);
            const QImage kept = paint(kind, name);
            EXPECT_NE(fresh, without);
            EXPECT_EQ(kept, fresh);
        }
    }
    SetKeptNameLayouts(true);
}

}  // namespace
