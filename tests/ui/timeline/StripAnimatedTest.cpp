// The animated clip strip: its arithmetic (size, display window, tile frames), its tiles kept in
// pairs with the clips in start order, the dragged tile's look in a painted image, and the slide
// after an exchange (offscreen platform).

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "support/SpinEventLoop.h"
#include "timeline/AnimatedClipStrip.h"
#include "timeline/TimelineClipData.h"

namespace {

// A clip with a start and a colour of its own and no block.
class StartClip : public TimelineClipData {
public:
    StartClip(double start, QColor colour) : start_(start), colour_(colour) {}
    double start() const override { return start_; }
    double end() const override { return start_ + 1000.0; }
    QColor color() const override { return colour_; }
    void setStart(double start) { start_ = start; }

private:
    double start_;
    QColor colour_;
};

struct Clips {
    std::vector<std::unique_ptr<StartClip>> owned;
    StartClip* add(double start, QColor colour = QColor(200, 40, 40)) {
        owned.push_back(std::make_unique<StartClip>(start, colour));
        return owned.back().get();
    }
    std::vector<TimelineClipData*> all() const {
        std::vector<TimelineClipData*> out;
        for (const auto& c : owned) {
            out.push_back(c.get());
        }
        return out;
    }
};

QImage Paint(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);  // no window background
    return image;
}

bool StripAnimatedNear(const QColor& c, const QColor& want, int tolerance = 8) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

TEST(StripAnimatedLayout, SizesWindowsAndFrames) {
    EXPECT_EQ(ClipStripLayout::stripSize(0), QSizeF(2, 58));
    EXPECT_EQ(ClipStripLayout::stripSize(3), QSizeF(296, 58));
    EXPECT_EQ(ClipStripLayout::stripSize(5), QSizeF(492, 58));
    EXPECT_EQ(ClipStripLayout::stripSize(7), QSizeF(492, 58));

    struct Case {
        std::size_t count, dragged;
        ClipStripWindow want;
    };
    const Case cases[] = {
        {8, 6, {3, 5}}, {8, 1, {0, 5}}, {8, 4, {2, 5}}, {8, 7, {3, 5}}, {8, 2, {0, 5}}, {8, 5, {3, 5}},
        {4, 3, {0, 4}}, {5, 4, {0, 5}}, {5, 3, {0, 5}}, {6, 3, {1, 5}}, {1, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipStripLayout::displayWindow(c.count, c.dragged), c.want) << c.count << " clips, dragged " << c.dragged;
    }

    // Up to five clips the row never shifts; from six it shifts by the window's start.
    EXPECT_EQ(ClipStripLayout::tileFrame(0, 3, {0, 3}), QRectF(2, 2, 96, 54));
    EXPECT_EQ(ClipStripLayout::tileFrame(2, 5, {3, 5}), QRectF(198, 2, 96, 54));
    EXPECT_EQ(ClipStripLayout::tileFrame(3, 8, {3, 5}), QRectF(2, 2, 96, 54));
    EXPECT_EQ(ClipStripLayout::tileFrame(0, 8, {3, 5}), QRectF(-292, 2, 96, 54));
}

TEST(StripAnimated, ClipsAndTilesStayPairedInStartOrder) {
    Clips clips;
    StartClip* late = clips.add(3000);
    StartClip* early = clips.add(1000);
    StartClip* middle = clips.add(2000);
    AnimationDisplayViewController strip;
    strip.appendTimelineClips(clips.all());

    EXPECT_EQ(strip.size(), QSize(296, 58));
    ASSERT_EQ(strip.thumbnailClips().size(), 3U);
    EXPECT_EQ(strip.thumbnailClips()[0], early);
    EXPECT_EQ(strip.thumbnailClips()[2], late);
    // Tiles come in the given order, numbered from their clip's place, and sit at their clip's place.
    EXPECT_EQ(strip.thumbnailLayers()[0]->dataClip(), late);
    EXPECT_EQ(strip.thumbnailLayers()[0]->curIndex(), 3);
    EXPECT_EQ(strip.clipLayerWithObject(early)->curIndex(), 1);
    EXPECT_EQ(strip.clipLayerWithObject(early)->frame(), QRectF(2, 2, 96, 54));
    EXPECT_EQ(strip.clipLayerWithObject(middle)->frame(), QRectF(100, 2, 96, 54));
    EXPECT_EQ(strip.clipLayerWithObject(late)->frame(), QRectF(198, 2, 96, 54));

    // An inserted clip takes the number of its place; numbers of older tiles stay.
    StartClip* first = clips.add(0);
    strip.insertTimelineClip(first, 0);
    EXPECT_EQ(strip.clipLayerWithObject(first)->curIndex(), 1);
    EXPECT_EQ(strip.clipLayerWithObject(early)->curIndex(), 1);
    EXPECT_EQ(strip.clipLayerWithObject(early)->frame().x(), 100);

    StartClip* a = clips.add(5000);
    StartClip* b = clips.add(6000);
    strip.insertTimelineClips({a, b}, {4, 5});
    EXPECT_EQ(strip.clipLayerWithObject(b)->curIndex(), 6);
    EXPECT_EQ(strip.size(), QSize(492, 58));

    strip.removeTimelineClipsAtIndexes({0, 5});
    ASSERT_EQ(strip.thumbnailClips().size(), 4U);
    EXPECT_EQ(strip.clipLayerWithObject(first), nullptr);
    EXPECT_EQ(strip.clipLayerWithObject(b), nullptr);
    EXPECT_EQ(strip.thumbnailClips()[0], early);
    EXPECT_EQ(strip.size(), QSize(394, 58));
    strip.removeTimelineClipAtIndex(0);
    EXPECT_EQ(strip.thumbnailClips()[0], middle);
    strip.removeTimelineClipAtIndex(99);  // nothing there
    EXPECT_EQ(strip.thumbnailClips().size(), 3U);
}

TEST(StripAnimated, DraggedClipPicksTheWindowAndIsDrawnWhiteWithADashedFrame) {
    Clips clips;
    for (int i = 0; i < 8; ++i) {
        clips.add(i * 1000.0, QColor(30 * i, 90, 160));
    }
    AnimationDisplayViewController strip;
    strip.appendTimelineClips(clips.all());
    EXPECT_EQ(strip.size(), QSize(492, 58));

    strip.setDraggedClip(clips.owned[6].get());
    EXPECT_EQ(strip.displayRange(), (ClipStripWindow{3, 5}));
    // The dragged tile is the fourth shown: x = 3 × 98 + 2.
    EXPECT_EQ(strip.clipLayerWithObject(clips.owned[6].get())->frame().x(), 296);
    EXPECT_TRUE(strip.clipLayerWithObject(clips.owned[6].get())->beingDragged());
    EXPECT_FALSE(strip.clipLayerWithObject(clips.owned[5].get())->beingDragged());

    const QImage image = Paint(strip);
    // Inside the dragged tile, away from the number: white at 0.9 over black.
    EXPECT_TRUE(StripAnimatedNear(image.pixelColor(300 + 4, 2 + 52 - 4), QColor(230, 230, 230), 12)) << image.pixelColor(304, 50).name().toStdString();
    // Its frame is dashed along the top edge: white dashes 3 long with 3 of the fill between.
    std::vector<int> dashes;
    std::vector<int> gaps;
    int run = 0;
    bool inDash = image.pixelColor(300, 2).red() >= 250;
    for (int x = 300; x < 380; ++x) {
        const QColor c = image.pixelColor(x, 2);
        const bool dash = c.red() >= 250;
        EXPECT_TRUE(dash || (c.red() > 200 && c.red() < 245)) << x;
        if (dash != inDash) {
            (inDash ? dashes : gaps).push_back(run);
            run = 0;
            inDash = dash;
        }
        ++run;
    }
    ASSERT_GT(dashes.size(), 5u);
    ASSERT_GT(gaps.size(), 5u);
    // The first run may start cut by the window.
    for (size_t i = 1; i < dashes.size(); ++i) {
        EXPECT_EQ(dashes[i], 3) << "dash " << i;
    }
    for (size_t i = 1; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i], 3) << "gap " << i;
    }
    // The tile of clip 3 is first in the window and shows its colour.
    EXPECT_TRUE(StripAnimatedNear(image.pixelColor(6, 52), QColor(90, 90, 160)));

    strip.setDraggedClip(clips.owned[1].get());
    EXPECT_EQ(strip.displayRange(), (ClipStripWindow{0, 5}));
    strip.setDraggedClip(clips.owned[4].get());
    EXPECT_EQ(strip.displayRange(), (ClipStripWindow{2, 5}));
    // No dragged clip: the window stays, no tile is marked.
    strip.setDraggedClip(nullptr);
    EXPECT_EQ(strip.displayRange(), (ClipStripWindow{2, 5}));
    EXPECT_FALSE(strip.clipLayerWithObject(clips.owned[4].get())->beingDragged());
    const QImage after = Paint(strip);
    EXPECT_TRUE(StripAnimatedNear(after.pixelColor(198 + 6, 52), QColor(120, 90, 160)));  // clip 4, unmarked
}

TEST(StripAnimated, ExchangeJumpsAtOnceAndSlidesAFifthOfASecondLater) {
    Clips clips;
    StartClip* a = clips.add(0);
    StartClip* b = clips.add(1000);
    AnimationDisplayViewController strip;
    strip.appendTimelineClips(clips.all());
    strip.show();

    a->setStart(2000);  // the two exchanged places
    QElapsedTimer timer;
    timer.start();
    strip.exchangeTimelineClip(a, b);
    EXPECT_EQ(strip.thumbnailClips()[0], b);
    EXPECT_EQ(strip.clipLayerWithObject(a)->presentedFrame().x(), 100);
    EXPECT_EQ(strip.clipLayerWithObject(b)->presentedFrame().x(), 2);
    EXPECT_FALSE(strip.animating());

    ASSERT_TRUE(SpinUntil([&] { return strip.animating(); }, 2000));
    EXPECT_GE(timer.elapsed(), AnimationDisplayViewController::kMoveMs - 20);
    // Starts unchanged meanwhile: the slide runs from and to the same places.
    EXPECT_EQ(strip.clipLayerWithObject(a)->presentedFrame().x(), 100);
    ASSERT_TRUE(SpinUntil([&] { return !strip.animating(); }, 2000));
    EXPECT_EQ(strip.clipLayerWithObject(a)->presentedFrame().x(), 100);
    EXPECT_EQ(strip.clipLayerWithObject(b)->frame().x(), 2);

    // Starts changed between the jump and the slide: the tiles slide to the new places.
    a->setStart(0);
    strip.exchangeTimelineClip(a, b);
    EXPECT_EQ(strip.clipLayerWithObject(a)->presentedFrame().x(), 2);
    b->setStart(-500);
    ASSERT_TRUE(SpinUntil([&] { return strip.animating(); }, 2000));
    bool between = false;
    ASSERT_TRUE(SpinUntil([&] {
        const double x = strip.clipLayerWithObject(a)->presentedFrame().x();
        between = between || (x > 2 && x < 100);
        return !strip.animating();
    }, 2000));
    EXPECT_TRUE(between);
    EXPECT_EQ(strip.clipLayerWithObject(a)->presentedFrame().x(), 100);
    EXPECT_EQ(strip.clipLayerWithObject(b)->presentedFrame().x(), 2);
}

}  // namespace
