// The motion editor's thumbnail strip and its pointer overlay as widgets over a real clip and a
// ruler counting frames at 25 per second: snap points, nothing drawn past the clip's end, zoom by
// Ctrl-scroll only, and the overlay following the ruler's marker and the strip's geometry.

#include "timeline/MediaClipViewSupport.h"


#include <gtest/gtest.h>

#include <QImage>
#include <QPointingDevice>
#include <QWheelEvent>

#include "TimelineFixture.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/MotionPointerView.h"
#include "timeline/TrackThumbView.h"

using namespace timelinetest;
using namespace mediaclip;

namespace {

// A main ruler cell with flags of the test's choosing.
class FlagCell : public LTimelineMainRulerCell {
public:
    using LTimelineMainRulerCell::LTimelineMainRulerCell;
    // Returns the public field as it is at the time of the call, so a test can set the flags after
    // the cell has been handed to the ruler.
    RulerTagList flagMarkers() const override { return flags; }
    RulerTagList flags;
};

bool StripThumbViewNear(const QColor& c, const QColor& want, int tolerance = 6) {
    return std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
           std::abs(c.blue() - want.blue()) <= tolerance;
}

class StripThumbViewTest : public TimelineFixture {
protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        auto flagCell = std::make_unique<FlagCell>(&ruler);
        // The plain pointer is taken before the move empties flagCell. The ruler holds the cell
        // from then on, so the pointer must not be used after the ruler is gone or gets another
        // cell.
        cell = flagCell.get();
        ruler.setRulerCell(std::move(flagCell));
        ruler.setMeasurementUnits(QStringLiteral("frames"));
        ruler.resize(800, 50);
        // A frame at 25 per second lasts 40 ms and takes 4 points here, which gives the 10 ms a
        // point that the widths in the tests rely on.
        ruler.updateRulerView(4.0);  // 10 ms a point
    }
    // Sends a wheel event with an angle delta, no pixel delta and no scroll phase, so one call is
    // a complete zoom step. sendEvent delivers it before returning, and the ruler's percent can be
    // read straight afterwards.
    void Wheel(TrackThumbView& strip, Qt::KeyboardModifiers modifiers, QPoint angle) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&strip, &event);
    }

    RecordingThumbnailQueue thumbs;
    LTimelineRulerView ruler;
    FlagCell* cell = nullptr;
};

TEST_F(StripThumbViewTest, SnapPointsClipAtTheEndAndZoomOnlyWithCtrl) {
    BlockBase* block = Place(kVideo, "voice.mp4", 0);
    auto* clip = qobject_cast<TimelineVideoClip*>(ClipOf(kVideo, block));
    ASSERT_NE(clip, nullptr);
    clip->addTagAtTime(600, false);
    // The tag does not have to be there when addTagAtTime returns, so the event loop runs for up
    // to 3 seconds until it is. The snap points below index tags()[0] and depend on this wait.
    ASSERT_TRUE(SpinUntil([&] { return clip->tags().size() == 1; }, 3000));

    TrackThumbView strip;
    strip.setRulerView(&ruler);
    strip.setClipData(clip);
    strip.setValidRange(TLWMakeRange(0, 2000));
    strip.resize(400, 120);  // 4 s of ruler for a 2 s clip

    const auto snaps = strip.rulerViewAutoSnapLocations(&ruler);
    // The order is fixed: the clip's start, its end, then its tags. The comparisons are exact, so
    // the expected x must come from the same conversion: posFromMsec for the end and
    // pixelsFromMsec for the tag. The tag's time is read back from the clip and not assumed to be
    // 600.
    ASSERT_EQ(snaps.size(), 3U);
    EXPECT_EQ(snaps[0], (ClipSnapPoint{0, 0}));
    EXPECT_EQ(snaps[1], (ClipSnapPoint{ruler.posFromMsec(2000), 2000}));
    const double fileTime = clip->tags()[0]->fileTime();
    EXPECT_EQ(snaps[2], (ClipSnapPoint{ruler.pixelsFromMsec(fileTime), fileTime}));

    // Nothing is drawn past the clip's end (200 points).
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // DrawChildren alone leaves out the window background, which would otherwise cover the magenta
    // and hide whether the strip painted there.
    strip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(150, 60), StripFrameBandColor()));
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(150, 5), StripTitleBandColor()));
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(250, 60), Qt::magenta));
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(250, 5), Qt::magenta));

    // A plain wheel never zooms; Ctrl with a wheel of no phase steps 1.5 and closes at once.
    const double before = ruler.scalePercent();
    Wheel(strip, Qt::NoModifier, QPoint(0, 120));
    EXPECT_DOUBLE_EQ(ruler.scalePercent(), before);
    Wheel(strip, Qt::ControlModifier, QPoint(0, 120));
    EXPECT_NEAR(ruler.scalePercent(), before + 1.5, 0.05);
    Wheel(strip, Qt::ControlModifier, QPoint(0, -120));
    EXPECT_NEAR(ruler.scalePercent(), before, 0.05);

    // A pinch: began takes the percent, each change steps one by the sign of its delta.
    auto pinch = [&](Qt::NativeGestureType type, double value) {
        // The value argument carries the pinch delta; the 2 is the number of fingers.
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(10, 10), QPointF(10, 10),
                                  QPointF(10, 10), value, QPointF());
        QCoreApplication::sendEvent(&strip, &event);
    };
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, 0.05);
    pinch(Qt::ZoomNativeGesture, 0.05);
    // Two changes of 0.05 add 2, since the sign counts and not the size. The smaller −0.01 then
    // takes off a full 1, and the end of the gesture adds no step, leaving +1.
    EXPECT_NEAR(ruler.scalePercent(), before + 2, 0.05);
    pinch(Qt::ZoomNativeGesture, -0.01);
    pinch(Qt::EndNativeGesture, 0);
    EXPECT_NEAR(ruler.scalePercent(), before + 1, 0.05);
}

TEST_F(StripThumbViewTest, PointerOverlayFollowsTheRulerAndTheStrip) {
    QWidget host;
    host.resize(600, 200);
    // A visible widget gets its move and resize events at once, while a hidden one gets them when
    // shown. The geometry checks below run no event loop and rely on this.
    host.show();
    // Strip and overlay are siblings under host, so their geometries are in the same coordinates
    // and can be compared directly. The host deletes both when the test returns, while the
    // fixture's ruler still exists.
    auto* strip = new TrackThumbView(&host);
    strip->setGeometry(10, 20, 400, 120);
    auto* pointer = new MotionPointerView(&host);
    strip->show();
    pointer->show();
    auto selectedTag = std::make_shared<LTimelineRulerTag>();
    selectedTag->setTime(1000);
    selectedTag->setSelected(true);
    auto otherTag = std::make_shared<LTimelineRulerTag>();
    otherTag->setTime(2000);
    cell->flags = {selectedTag, otherTag};

    pointer->bindTo(&ruler, strip);
    // Binding copies the strip's geometry immediately, without waiting for the strip to change.
    EXPECT_EQ(pointer->geometry(), strip->geometry());
    ruler.setMarkerLocation(123);
    EXPECT_DOUBLE_EQ(pointer->pointerLocation(), 123);
    strip->setGeometry(10, 20, 500, 120);
    EXPECT_EQ(pointer->geometry(), QRect(10, 20, 500, 120));

    const auto flags = pointer->flagLines();
    // The lines come in the order of the cell's flags, so index 0 is the selected tag at 1000 ms
    // and index 1 the other one.
    ASSERT_EQ(flags.size(), 2U);
    EXPECT_DOUBLE_EQ(flags[0].x, ruler.posFromMsec(1000));
    EXPECT_TRUE(flags[0].selected);
    EXPECT_FALSE(flags[1].selected);

    // As wide as the strip after its second setGeometry, so the whole overlay fits.
    QImage image(500, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    pointer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(static_cast<int>(flags[0].x), 60), QColor(0, 153, 53), 3));
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(static_cast<int>(flags[1].x), 60), QColor(10, 24, 54), 3));
    EXPECT_TRUE(StripThumbViewNear(image.pixelColor(123, 60), Qt::red, 10));
}

}  // namespace

