// The main ruler in a real window on the private X server, over a scroll area whose document
// follows its zoom: the marker, its step buttons, the bands, tags and zooming under synthetic mouse
// input, and the screen at the ticks and labels the spacing gives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "timeline/GSRulerUnit.h"
#include "ui/timeline/ruler/RulerSupport.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

using namespace rulertest;

namespace {

class RulerMouseShot : public XScreenTest {
protected:
    void SetUp() override {
        XScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        window.setGeometry(0, 0, 1000, 300);
        ruler = new LTimelineRulerView(&window);  // owned by the window
        ruler->setRulerCell(std::make_unique<LTimelineMainRulerCell>(ruler));
        ruler->setReservedThicknessForMarkers(33);
        ruler->setRuleThickness(16);
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setGeometry(0, 0, 1000, 50);
        ruler->setTagDelegate(&tags);
        area = new QScrollArea(&window);  // owned by the window
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setGeometry(0, 50, 1000, 250);
        document = new RulerDocument(2000);  // owned by the scroll area
        document->resize(4000, 400);
        area->setWidget(document);
        ruler->setScrollView(area);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ruler->updateRulerView(2.0);  // 2 pt a frame at 25 f/s
        ruler->setMarkerLocation(100);
        document->moves.clear();
        document->factors.clear();
    }

    // A press, `steps` moves of `dx` each, a release where the last move ended.
    void Drag(QPoint from, int steps, int dx) {
        QTest::mousePress(ruler, Qt::LeftButton, {}, from);
        QPoint at = from;
        for (int i = 0; i < steps; ++i) {
            at.rx() += dx;
            QTest::mouseMove(ruler, at);
        }
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, at);
    }

    QWidget window;
    LTimelineRulerView* ruler = nullptr;
    QScrollArea* area = nullptr;
    RulerDocument* document = nullptr;
    TagLog tags;
};

TEST_F(RulerMouseShot, MarkerDragSnapsWithinSevenPointsAndStopsAtBothEnds) {
    struct Case {
        double snap;
        double lands;
    };
    // Released at 100 + 57 = 157: the nearest whole frame is 158.
    const Case cases[] = {{151.1, 151.1}, {151.0, 158.0}, {164.9, 164.9}};
    for (const Case& c : cases) {
        ruler->setMarkerLocation(100);
        document->snaps = {400.0, c.snap};
        document->moves.clear();
        Drag({100, 22}, 3, 19);
        ASSERT_FALSE(document->moves.empty());
        EXPECT_TRUE(document->moves.front().more);
        EXPECT_FALSE(document->moves.back().more);
        EXPECT_DOUBLE_EQ(document->moves.back().location, c.lands) << c.snap;
        EXPECT_EQ(ruler->rulerCell()->highlightRulerButton(), 0);
    }
    document->snaps.clear();

    // Left past time zero: 0. Right past the document: its width less the vertical scroller.
    ruler->setMarkerLocation(100);
    Drag({100, 22}, 2, -80);
    EXPECT_EQ(document->moves.back().location, 0.0);
    document->resize(900, 400);  // narrower than the view: its right end is on screen
    ruler->setMarkerLocation(100);
    Drag({100, 22}, 4, 220);
    const double scroller = ruler->verticalScrollerWidth();
    ASSERT_GT(scroller, 0.0);
    EXPECT_DOUBLE_EQ(document->moves.back().location, RulerRoundHalfUp((900 - scroller) / 2.0) * 2.0);
}

TEST_F(RulerMouseShot, StepButtonsMoveOneFrameAndBandClicksMoveTheMarkerUnlessZooming) {
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(123, 25));  // next, right of the handle
    EXPECT_DOUBLE_EQ(document->moves.back().location, 102);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(79, 25));  // previous (the handle moved to 102)
    EXPECT_DOUBLE_EQ(document->moves.back().location, 100);

    // A click in the scale band with two small drags still moves the marker to the click.
    document->moves.clear();
    Drag({400, 42}, 2, 1);
    ASSERT_EQ(document->moves.size(), 1u);
    EXPECT_NEAR(document->moves.back().location, 400 + ruler->visibleRect().x(), ruler->unitConversionFactor());
    // With three it only zooms.
    ruler->setMarkerLocation(100);
    document->moves.clear();
    document->factors.clear();
    Drag({400, 42}, 3, 1);
    EXPECT_TRUE(document->moves.empty());
    EXPECT_FALSE(document->factors.empty());
    // A click in the marker band scrolls with the mouse; a plain click moves the marker there.
    ruler->updateRulerView(2.0);
    ruler->scrollDocumentTo(0);
    ruler->setMarkerLocation(100);
    document->moves.clear();
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(600, 5));
    ASSERT_EQ(document->moves.size(), 1u);
    EXPECT_DOUBLE_EQ(document->moves.back().location, 600);
}

TEST_F(RulerMouseShot, DraggingRightInTheBandZoomsInOnBothSidesOfTheMarker) {
    ruler->setMarkerLocation(500);
    for (const int pressX : {300, 700}) {
        ruler->updateRulerView(2.0);
        ruler->setMarkerLocation(500);
        const double screenBefore = ruler->markerLocation() - ruler->visibleRect().x();
        Drag({pressX, 42}, 4, 10);
        EXPECT_GT(ruler->unitConversionFactor(), 2.0) << pressX;
        // The marker stays where it was on the screen.
        EXPECT_NEAR(ruler->markerLocation() - ruler->visibleRect().x(), screenBefore, 2.0) << pressX;
        ruler->updateRulerView(2.0);
        ruler->setMarkerLocation(500);
        Drag({pressX, 42}, 4, -10);
        EXPECT_LT(ruler->unitConversionFactor(), 2.0) << pressX;
    }
}

TEST_F(RulerMouseShot, TagsSelectHighlightAndDrag) {
    auto tag = std::make_shared<LTimelineRulerTag>();
    tag->setTime(8000);  // frame 200: x 400
    ruler->rulerCell()->addNewFlagMarker(tag);
    QTest::mouseDClick(ruler, Qt::LeftButton, {}, QPoint(400, 42));
    EXPECT_TRUE(tag->highlight());
    EXPECT_NE(std::find(tags.lines.begin(), tags.lines.end(), "highlight"), tags.lines.end());

    tags.lines.clear();
    Drag({400, 42}, 3, 5);
    EXPECT_EQ(tags.lines, (std::vector<std::string>{"select", "start", "move", "move", "end"}));
    EXPECT_EQ(tags.selected, tag.get());
    EXPECT_TRUE(document->moves.empty());  // a tag press never moves the marker
    tags.lines.clear();
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(400, 42));
    EXPECT_EQ(tags.lines, (std::vector<std::string>{"select"}));  // no drag: no move messages
}

TEST_F(RulerMouseShot, AStillMarkerIgnoresHandleButtonsAndBandsButNotTagsOrZoom) {
    auto tag = std::make_shared<LTimelineRulerTag>();
    tag->setTime(8000);
    ruler->rulerCell()->addNewFlagMarker(tag);
    ruler->setStillMarker(true);
    Drag({100, 22}, 3, 20);                                          // the handle
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(123, 25));  // next
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(600, 42));  // the scale band
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(600, 5));   // the marker band
    EXPECT_TRUE(document->moves.empty());
    EXPECT_EQ(ruler->rulerCell()->highlightRulerButton(), 0);
    Drag({400, 42}, 2, 3);
    EXPECT_EQ(tags.lines.front(), "select");
    Drag({700, 42}, 4, 10);
    EXPECT_FALSE(document->factors.empty());
    EXPECT_TRUE(document->moves.empty());
}

TEST_F(RulerMouseShot, TheScreenShowsLongTicksAndLabelsWhereTheSpacingPutsThem) {
    // At 2 pt a frame: a mark every 10 frames (20 pt), a long tick and a label every 4 s (200 pt).
    ruler->setMarkerLocation(900);
    ruler->rulerCell()->invalidateHashMarks();
    ruler->rulerCell()->verifyCachedValuesWithUnit(ruler->unit());
    ASSERT_FLOAT_EQ(ruler->rulerCell()->markDistance(), 20.0F);
    ASSERT_EQ(ruler->rulerCell()->marksToLabel(), 10);
    const QPoint origin = ruler->mapToGlobal(QPoint(0, 0));
    const int y0 = 32;
    std::unique_ptr<WindowPixels> shot;
    const auto pixel = [&](int px, int py) {
        const auto c = shot->rgb(origin.x() + px, origin.y() + py);
        return QColor(c[0], c[1], c[2]);
    };
    const bool seen = QTest::qWaitFor(
        [&] {
            XSync(x, kXlibFalse);
            shot = std::make_unique<WindowPixels>(x, DefaultRootWindow(x), origin.x() + 1000, origin.y() + 50);
            return shot->valid() && Near(pixel(400, y0 + 12), Hex(0x707070), 8);
        },
        5000);
    ASSERT_TRUE(seen) << "the long tick at 400 never showed";
    for (const int longTick : {200, 400, 600}) {
        EXPECT_TRUE(Near(pixel(longTick, y0 + 12), Hex(0x707070), 8)) << longTick;
        EXPECT_TRUE(Near(pixel(longTick + 20, y0 + 12), Hex(0x232323), 8)) << longTick;  // a short one ends above
        EXPECT_TRUE(Near(pixel(longTick + 20, y0 + 3), Hex(0x707070), 8)) << longTick;
        // Its label ("0′:04", ...) stands above it in the label colour.
        int brightest = 0;
        for (int py = 8; py < y0 - 4; ++py) {
            for (int px = longTick - 14; px <= longTick + 14; ++px) {
                brightest = std::max(brightest, pixel(px, py).red());
            }
        }
        EXPECT_GE(brightest, 0x80) << longTick;
    }
    // Between labels the marker band is plain.
    for (int py = 8; py < y0 - 4; ++py) {
        EXPECT_TRUE(Near(pixel(300, py), Hex(0x2a2a2a), 8)) << py;
    }
}

}  // namespace
