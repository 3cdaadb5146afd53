// The ruler view's time scale: conversions in each unit, the unit table, zoom by percentage with
// its still point, and fitting a duration, over a shown scroll area whose document follows the
// zoom (offscreen platform).

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "RulerSupport.h"

using namespace rulertest;

namespace {

TEST(RulerView, ConversionsInFrames) {
    auto ruler = MainRuler(600, 2.0);  // 25 f/s, 2 pt a frame, origin 0
    EXPECT_EQ(ruler->msecFromPos(21), 440);  // 10.5 frames round away from zero to 11
    EXPECT_EQ(ruler->pixelsFromMsec(1039), 52);
    EXPECT_EQ(ruler->frameFromPixels(5), 3);
    EXPECT_EQ(ruler->frameFromPos(21), 11);
    EXPECT_EQ(ruler->posFromMsec(1000), 50);
    EXPECT_EQ(ruler->posFromMsec(1019), 50);  // whole frames
    EXPECT_EQ(ruler->posFromMsec(1021), 52);
    EXPECT_EQ(ruler->msecFromPixels(51), 1040);
    EXPECT_EQ(ruler->uniformPos(21), 22);
    EXPECT_EQ(ruler->uniformPixels(3.2), 4);
    EXPECT_EQ(ruler->msecFromFrame(27), 1080);
    EXPECT_EQ(ruler->frameFromMsec(1039), 26);
    EXPECT_EQ(ruler->pixelsFromFrame(7), 14);
    ruler->setOriginOffset(10);
    EXPECT_EQ(ruler->posFromMsec(1000), 60);
    EXPECT_EQ(ruler->msecFromPos(60), 1000);
    EXPECT_EQ(ruler->pixelsFromMsec(1000), 50);  // a length: no origin
}

TEST(RulerView, ConversionsInSecondsMillisecondsAndUnknownUnits) {
    LTimelineRulerView ruler;
    ASSERT_TRUE(ruler.setMeasurementUnits(QStringLiteral("seconds")));
    ruler.updateRulerView(10.0);
    EXPECT_EQ(ruler.pixelsFromMsec(1999), 10);  // whole seconds
    EXPECT_DOUBLE_EQ(ruler.posFromMsec(1999), 19.99);  // positions keep the fraction
    EXPECT_EQ(ruler.msecFromPos(19.99), 1999);
    EXPECT_EQ(ruler.msecFromPixels(25), 2000);
    EXPECT_EQ(ruler.frameFromPos(100), 0);  // frames only in frames

    ASSERT_TRUE(ruler.setMeasurementUnits(QStringLiteral("milliseconds")));
    ruler.updateRulerView(0.5);
    EXPECT_EQ(ruler.pixelsFromMsec(1000), 500);
    EXPECT_EQ(ruler.msecFromPos(333), 666);
    EXPECT_EQ(ruler.msecFromPixels(333.3), 666);

    // A name never registered is refused; the unit in use stays.
    EXPECT_FALSE(ruler.setMeasurementUnits(QStringLiteral("furlongs")));
    EXPECT_EQ(ruler.unit().unitName(), QStringLiteral("milliseconds"));
    EXPECT_EQ(ruler.unitConversionFactor(), 0.5);

    // A unit of another name: every conversion is 0, the uniform ones give their argument back.
    LTimelineRulerView::registerUnitWithName(QStringLiteral("beats"), QStringLiteral("b"), 3.0, {2.0F}, {0.5F});
    ASSERT_TRUE(ruler.setMeasurementUnits(QStringLiteral("beats")));
    EXPECT_EQ(ruler.unit().maxConversionFactor(), 0.0);  // no limits of its own
    EXPECT_EQ(ruler.msecFromPos(30), 0);
    EXPECT_EQ(ruler.posFromMsec(30), 0);
    EXPECT_EQ(ruler.uniformPos(30), 30);
    EXPECT_EQ(ruler.uniformPixels(30), 30);
}

// A ruler over a shown scroll area whose document is `units` frames at the current factor.
struct ZoomRig {
    explicit ZoomRig(int width = 1200, double units = 20000) {
        window.resize(width, 300);
        ruler = new LTimelineRulerView(&window);  // owned by the window
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setGeometry(0, 0, width, 50);
        area = new QScrollArea(&window);  // owned by the window
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setGeometry(0, 50, width, 250);
        document = new RulerDocument(units);  // owned by the scroll area
        document->resize(static_cast<int>(units), 200);
        area->setWidget(document);
        ruler->setScrollView(area);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        ruler->updateRulerView(1.0);
        document->factors.clear();
    }
    double screenX(double documentX) const { return documentX - ruler->visibleRect().x(); }

    QWidget window;
    LTimelineRulerView* ruler = nullptr;
    QScrollArea* area = nullptr;
    RulerDocument* document = nullptr;
};

TEST(RulerZoom, PercentClampsAndMapsToTheFourthPower) {
    ZoomRig rig;
    LTimelineRulerView& ruler = *rig.ruler;
    ruler.setScalePercent(150, false);
    EXPECT_EQ(ruler.unitConversionFactor(), 38.5);
    EXPECT_DOUBLE_EQ(ruler.scalePercent(), 100);
    ruler.setScalePercent(0, false);
    const double bottom = ruler.unitConversionFactor();
    EXPECT_NEAR(bottom, 0.005, 1e-7);
    ruler.setScalePercent(0.0001, false);
    EXPECT_EQ(ruler.unitConversionFactor(), bottom);
    ruler.setScalePercent(50, false);
    EXPECT_NEAR(ruler.unitConversionFactor(), 0.005 + (38.5 - 0.005) * 0.0625, 1e-4);
    EXPECT_NEAR(ruler.scalePercent(), 50, 1e-3);
    // Each series is bracketed for the client, and the client hears every factor.
    EXPECT_EQ(rig.document->starts, 4);
    EXPECT_EQ(rig.document->ends, 4);
    EXPECT_EQ(rig.document->factors.size(), 4u);
}

TEST(RulerZoom, AVisibleMarkerKeepsItsScreenXOtherwiseTheLeftEdgeKeepsItsTime) {
    ZoomRig rig;
    LTimelineRulerView& ruler = *rig.ruler;
    ruler.scrollDocumentTo(1000);
    ruler.setMarkerLocation(1300);
    ASSERT_EQ(rig.screenX(1300), 300);
    QSignalSpy live(&ruler, &LTimelineRulerView::didLiveScroll);
    QSignalSpy ended(&ruler, &LTimelineRulerView::didEndLiveScroll);
    ruler.setScalePercent(70, true);
    ruler.setScalePercent(80, false);
    EXPECT_EQ(live.count(), 1);
    // The series ends with one end notification (the marker's own scrolling may add others).
    ASSERT_GE(ended.count(), 1);
    EXPECT_EQ(ended.last()[0].toMap().value(QStringLiteral("RulerViewChangeScroller")), QVariant(true));
    const double f = ruler.unitConversionFactor();
    EXPECT_GT(f, 1.0);
    EXPECT_DOUBLE_EQ(ruler.markerLocation(), 1300 * f);  // on its frame
    EXPECT_NEAR(rig.screenX(ruler.markerLocation()), 300, 1.0);

    // Marker off screen: the time at the left edge stays there.
    ruler.setScalePercent(30, false);
    ruler.scrollDocumentTo(4000);
    const double f1 = ruler.unitConversionFactor();
    const double leftFrames = ruler.visibleRect().x() / f1;
    ASSERT_LT(ruler.markerLocation(), ruler.visibleRect().x());
    ruler.setScalePercent(40, false);
    const double f2 = ruler.unitConversionFactor();
    EXPECT_NEAR(ruler.visibleRect().x() / f2, leftFrames, 1.0 / f2 + 1e-9);
}

TEST(RulerZoom, FittingADurationFillsTheViewAndEndsTheScrollLater) {
    ZoomRig rig;
    LTimelineRulerView& ruler = *rig.ruler;
    ruler.scrollDocumentTo(500);
    QSignalSpy ended(&ruler, &LTimelineRulerView::didEndLiveScroll);
    QElapsedTimer clock;
    clock.start();
    ruler.fitSizeToDuration(60000);
    EXPECT_DOUBLE_EQ(ruler.unitConversionFactor(), 0.8);  // 1200 pt for 60 s of 25 frames
    EXPECT_EQ(ruler.visibleRect().x(), 0);
    const auto before = ended.count();  // the marker's own scrolling to time zero ends at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > before; }, 2000));
    EXPECT_GE(clock.elapsed(), 240);
    EXPECT_EQ(ended.last()[0].toMap().value(QStringLiteral("RulerViewChangeScroller")), QVariant(true));
    EXPECT_EQ(rig.document->starts, 1);
    EXPECT_EQ(rig.document->ends, 1);

    // A range: its length fills the view and its start is at the left edge.
    ruler.fitSizeToTimeRange(20000, 10000);
    EXPECT_DOUBLE_EQ(ruler.unitConversionFactor(), 4.8);
    EXPECT_NEAR(ruler.visibleRect().x(), ruler.posFromMsec(20000), 1.0);
    ruler.fitSizeToDuration(0);  // nothing to fit: the factor stays
    EXPECT_DOUBLE_EQ(ruler.unitConversionFactor(), 4.8);

    ruler.resetDefaultUnitFacotr();
    EXPECT_DOUBLE_EQ(ruler.unitConversionFactor(), 0.17);
    EXPECT_FALSE(ruler.rulerCell()->cacheIsValid());
}

TEST(RulerZoom, AnOffScreenMarkerScrollsItselfIntoView) {
    ZoomRig rig;
    LTimelineRulerView& ruler = *rig.ruler;
    QSignalSpy changed(&ruler, &LTimelineRulerView::markerLocationChanged);
    ruler.setMarkerLocation(5000);  // off screen: scrolled to a third from the left
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NEAR(ruler.visibleRect().x(), 5000 - 1200 / 3.0, 1.0);
    ruler.setMarkerLocation(5000);
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
