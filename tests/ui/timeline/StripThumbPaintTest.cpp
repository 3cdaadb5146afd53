// What the motion editor's strip and its pointer overlay paint, from plain scenes into images:
// nothing past the clip's end, the repeated picture at 0.75, frames and waveform band, the title
// band, 17-point markers, and the flag lines of the pointer overlay.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "timeline/MediaClipPainter.h"

using namespace mediaclip;

namespace {

// Paints plain ThumbStripScene values with PaintThumbStrip into a 400 × 120 image and checks
// single pixels. Strip() gives a scene as wide as the image, a test changes the fields it is
// about, and StripThumbPaintPaint renders the result over magenta, so a magenta pixel afterwards
// means nothing was painted there. The pointer overlay test takes no scene: it calls
// PaintMotionPointer on a black image of its own.
constexpr int kStripThumbPaintW = 400;
constexpr int kStripThumbPaintH = 120;

// Compares channel by channel with an inclusive tolerance and ignores alpha: a wanted 197 with
// tolerance 3 accepts 194 to 200. The slack absorbs rounding in blended colours.
bool StripThumbPaintNear(const QColor& c, const QColor& want, int tolerance = 6) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

// Fills the whole marker rect, so its exact extent can be read from the pixels. The rect has to go
// through ToWidget with flipHeight before it is in the painter's coordinates.
void StripThumbPaintYellowFlag(QPainter& painter, const QRectF& rectUp, double flipHeight) {
    painter.fillRect(ToWidget(rectUp, flipHeight), Qt::yellow);
}

ThumbStripScene Strip() {
    ThumbStripScene s;
    s.size = QSizeF(kStripThumbPaintW, kStripThumbPaintH);
    s.dirtyWidth = kStripThumbPaintW;
    s.visibleWidth = kStripThumbPaintW;
    s.markerFlag = StripThumbPaintYellowFlag;
    return s;
}

QImage StripThumbPaintPaint(const ThumbStripScene& s) {
    QImage image(kStripThumbPaintW, kStripThumbPaintH, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the fill is needed for repeatable pixels.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    PaintThumbStrip(painter, s);
    return image;
}

TEST(StripThumbPaint, VideoClipFramesWaveAndTitleBands) {
    ThumbStripScene s = Strip();
    // The frames are 67 high, 120 less 53, and 53 is the sum of the 34 bottom rows scanned for the
    // wave and the 19 top rows counted in the title test. Two of them at 0 and 60 cover x 0 to
    // 119, so x = 30 hits a frame and x = 200 the bare band.
    QImage blue(60, kStripThumbPaintH - 53, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    s.frames = {{0, blue}, {60, blue}};
    ClipWave wave;
    wave.path.moveTo(0, 17);
    // Draws 25 steep zigzags between 30 and 4, ending at x = 49, so that the band gets plenty of
    // wave pixels.
    for (int x = 0; x < 50; x += 2) {
        wave.path.lineTo(x, 30);
        wave.path.lineTo(x + 1, 4);
    }
    wave.durationMs = 4000;
    wave.spanPx = 100;
    s.wave = wave;
    s.markerPx = {300};
    const QImage image = StripThumbPaintPaint(s);
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(30, 50), Qt::blue));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(200, 50), StripFrameBandColor()));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(200, 10), StripTitleBandColor()));
    int wavePixels = 0;
    for (int x = 0; x < 100; ++x) {
        for (int y = kStripThumbPaintH - 34; y < kStripThumbPaintH; ++y) {
            // The tight tolerance of 2 leaves out pixels blended with the background. The count is
            // compared with a low bound because the exact number depends on how the path is
            // rasterised.
            wavePixels += StripThumbPaintNear(image.pixelColor(x, y), StripWaveColor(), 2) ? 1 : 0;
        }
    }
    EXPECT_GT(wavePixels, 100);
    // Markers are 17 wide, the strip's full height, 6 left of their time.
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(294, 1), Qt::yellow));
    // The marker at 300 starts at 294 and covers 17 columns, 294 to 310, so 310 is the last yellow
    // column and 311 the first without it.
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(310, kStripThumbPaintH - 1), Qt::yellow));
    EXPECT_FALSE(StripThumbPaintNear(image.pixelColor(311, 60), Qt::yellow));

    // A muted track: the wave in grey.
    s.trackMuted = true;
    const QImage muted = StripThumbPaintPaint(s);
    EXPECT_FALSE(StripThumbPaintNear(muted.pixelColor(0, kStripThumbPaintH - 4), StripWaveColor(), 2));
    // One pixel in the muted colour is enough, and both loops stop at the first one found.
    bool grey = false;
    for (int y = kStripThumbPaintH - 34; y < kStripThumbPaintH && !grey; ++y) {
        for (int x = 0; x < 100 && !grey; ++x) {
            grey = StripThumbPaintNear(muted.pixelColor(x, y), MutedWaveColor(), 2);
        }
    }
    EXPECT_TRUE(grey);
}

TEST(StripThumbPaint, NothingPastTheClipsEnd) {
    ThumbStripScene s = Strip();
    s.clipWidth = 250;
    const QImage image = StripThumbPaintPaint(s);
    // Column 249 is the last inside a 250 wide clip. The three magenta checks at 251 take a height
    // in the frame, title and wave bands, so a band that ignored the clip width would show.
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(249, 50), StripFrameBandColor()));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(251, 50), Qt::magenta));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(251, 10), Qt::magenta));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(251, kStripThumbPaintH - 5), Qt::magenta));
}

TEST(StripThumbPaint, PictureClipRepeatsItsPictureAtThreeQuarters) {
    ThumbStripScene s = Strip();
    s.pictureClip = true;
    QImage white(101, 101, QImage::Format_RGB32);  // drawn 101 high: copies at 0, 102, 204, 306
    white.fill(Qt::white);
    s.thumb = white;
    const QImage image = StripThumbPaintPaint(s);
    // 0.75 × 255 + 0.25 × 26 is 197.75, which the tolerance of 3 covers whichever way it is
    // rounded.
    const QColor drawn(197, 197, 197);  // 0.75 white over 0x1A1A1A
    // The samples include the edges of the copies, which span 0 to 100, 102 to 202, 204 to 304 and
    // 306 onwards, the last one cut off by the strip's end at 399.
    for (int x : {0, 50, 100, 102, 202, 204, 306, 399}) {
        EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(x, 60), drawn, 3)) << x;
    }
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(101, 60), StripFrameBandColor())) << "the 1-point gap";
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(203, 60), StripFrameBandColor()));
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(50, 10), StripTitleBandColor()));
}

TEST(StripThumbPaint, TitleEvenWiderThanTheStripButNotOnceScrolledPast) {
    // Counts the pixels in the top 19 rows whose blue is above 80. Magenta counts as well, so a
    // result of 0 also needs the title band to cover all 400 columns, which is why dirtyWidth
    // stays at 400 when the test narrows the size to 30.
    auto ink = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < kStripThumbPaintW; ++x) {
                n += image.pixelColor(x, y).blue() > 80 ? 1 : 0;
            }
        }
        return n;
    };
    ThumbStripScene s = Strip();
    s.size = QSizeF(30, kStripThumbPaintH);  // narrower than its title
    s.title = QStringLiteral("A rather long clip title.mov");
    EXPECT_GT(ink(StripThumbPaintPaint(s)), 5);
    // Scrolls further than the title is wide, so no part of it is left in view.
    s.visibleX = 2000;
    EXPECT_EQ(ink(StripThumbPaintPaint(s)), 0);
}

TEST(StripThumbPaint, PointerOverlayLinesAndFlags) {
    QImage image(kStripThumbPaintW, kStripThumbPaintH, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        PaintMotionPointer(painter, QRectF(0, 0, kStripThumbPaintW, kStripThumbPaintH), 100, {{200, true}, {300, false}});
    }
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(100, 50), Qt::red, 10));
    // Over black, opacity just scales the channels: 255 × 0.6 is 153 and 89 × 0.6 is about 53. The
    // unselected flag below works the same way, 217 × 0.25 giving 54.
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(200, 50), QColor(0, 153, 53), 3));  // 0x00FF59 at 0.6
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(300, 50), QColor(10, 24, 54), 3));  // 0x295ED9 at 0.25
    EXPECT_TRUE(StripThumbPaintNear(image.pixelColor(250, 50), Qt::black));
}

}  // namespace
