// The play-head pointer over a shown scroll area: its play-head, bookmark lines, boxes, snap lines
// with their labels, hover line, zoom text and drag images, painted into images and probed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <QTest>

#include <functional>
#include <memory>

#include "RulerSupport.h"
#include "support/PaintCounter.h"
#include "timeline/LTimelinePointer.h"

using namespace rulertest;

namespace {

struct Owner : LTimelinePointerDelegate {
    double timelinePointerViewPositionForTime(LTimelinePointer*, double ms) override { return ms / 10.0; }
    bool timelineProjectOpened(LTimelinePointer*) override { return opened; }
    void timelinePointerViewMouseMove(LTimelinePointer*) override { ++moves; }
    bool opened = true;
    int moves = 0;
};

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.setFrameShape(QFrame::NoFrame);
        area.resize(400, 200);
        document = new QWidget();  // owned by the scroll area
        document->resize(2000, 200);
        area.setWidget(document);
        pointer = new LTimelinePointer(document);  // owned by the document
        pointer->setGeometry(document->rect());
        pointer->setScrollView(&area);
        pointer->setDelegate(&owner);
        pointer->setMouseProbe([this] { return mouse; }, [this] { return leftDown; });
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        mouse = area.mapToGlobal(QPoint(10, 10));
    }
    QImage Paint() {
        QImage image(pointer->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        pointer->render(&image);
        return image;
    }
    // Whether column x carries a line of `colour` at mid height.
    bool LineAt(const QImage& image, int x, const QColor& colour) { return Near(image.pixelColor(x, 100), colour, 40); }

    QScrollArea area;
    QWidget* document = nullptr;
    LTimelinePointer* pointer = nullptr;
    Owner owner;
    QPoint mouse;
    bool leftDown = false;
};

TEST_F(PointerTest, PlayHeadIgnoresTinyMovesAndBookmarksDrawInTheirColours) {
    pointer->setPointerLocation(100);
    pointer->setPointerLocation(100.05);
    EXPECT_EQ(pointer->pointerLocation(), 100);
    pointer->setPointerLocation(100.2);
    EXPECT_EQ(pointer->pointerLocation(), 100.2);
    const QColor red = LTimelineRulerTag::systemRedColor();
    pointer->setPointerLocation(120);
    QImage image = Paint();
    EXPECT_TRUE(LineAt(image, 120, red));
    EXPECT_FALSE(LineAt(image, 100, red));
    pointer->setOriginOffset(5);
    EXPECT_TRUE(LineAt(Paint(), 125, red));
    pointer->setOriginOffset(0);

    auto plain = std::make_shared<LTimelineRulerTag>();
    plain->setTime(2000);  // 200 pt, as the owner answers
    auto selected = std::make_shared<LTimelineRulerTag>();
    selected->setTime(3000);
    selected->setSelected(true);
    pointer->addTimelineMarker(plain);
    pointer->addTimelineMarker(selected);
    image = Paint();
    EXPECT_TRUE(LineAt(image, 200, LTimelineRulerTag::systemGrayColor()));
    EXPECT_TRUE(LineAt(image, 300, QColor(224, 142, 52)));
    pointer->removeTimelineMarker(plain.get());
    EXPECT_FALSE(LineAt(Paint(), 200, LTimelineRulerTag::systemGrayColor()));
    pointer->clearAllTimelineMarker();
    EXPECT_TRUE(pointer->markerLines().empty());
}

TEST_F(PointerTest, PlayHeadOnItsOwnSurfaceFollowsTheLineOverTheVisiblePart) {
    const QColor red = LTimelineRulerTag::systemRedColor();
    pointer->setPointerLocation(120);
    pointer->setPlayHeadOnOwnSurface(true);
    QWindow* surface = pointer->playHeadSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->parent(), area.windowHandle()) << "a child of the window's native window";
    const int viewportHeight = area.viewport()->height();
    EXPECT_EQ(surface->geometry(), QRect(area.viewport()->mapTo(&area, QPoint(120, 0)), QSize(1, viewportHeight)));
    EXPECT_FALSE(LineAt(Paint(), 120, red)) << "the overlay no longer paints the line";

    // The line moves; the document scrolled by 100 moves it along.
    pointer->setPointerLocation(150.4);
    EXPECT_EQ(pointer->playHeadSurface()->geometry().x(), 150);
    pointer->setOriginOffset(5);
    EXPECT_EQ(pointer->playHeadSurface()->geometry().x(), 155);
    pointer->setOriginOffset(0);
    area.horizontalScrollBar()->setValue(100);
    QCoreApplication::processEvents();
    ASSERT_NE(pointer->playHeadSurface(), nullptr);
    EXPECT_EQ(pointer->playHeadSurface()->geometry().x(), 50);
    // Out of the visible part (from 100 to the viewport's last column): none, until it comes back.
    const int lastVisible = 100 + area.viewport()->width() - 1;
    pointer->setPointerLocation(99);
    EXPECT_EQ(pointer->playHeadSurface(), nullptr);
    pointer->setPointerLocation(lastVisible + 1);
    EXPECT_EQ(pointer->playHeadSurface(), nullptr);
    pointer->setPointerLocation(lastVisible);
    ASSERT_NE(pointer->playHeadSurface(), nullptr);
    EXPECT_EQ(pointer->playHeadSurface()->geometry().x(), lastVisible - 100);
    // Hidden with its view.
    pointer->hide();
    EXPECT_EQ(pointer->playHeadSurface(), nullptr);
    pointer->show();
    EXPECT_NE(pointer->playHeadSurface(), nullptr);

    // Off again: the overlay paints the line and the surface goes.
    QPointer<QWindow> gone(pointer->playHeadSurface());
    pointer->setPlayHeadOnOwnSurface(false);
    EXPECT_EQ(pointer->playHeadSurface(), nullptr);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(LineAt(Paint(), lastVisible, red));
}

TEST_F(PointerTest, HoverLineOnlyAwayFromThePlayHeadAndWhenNothingElseShows) {
    pointer->setPointerLocation(100);
    const auto white = QColor(Qt::white);
    pointer->mouseEnteredAt(QPointF(101, 50));  // 1.5 pt from the play-head
    EXPECT_FALSE(LineAt(Paint(), 101, white));
    pointer->mouseMovedTo(QPointF(102.5, 50));  // 3 pt
    EXPECT_EQ(owner.moves, 1);
    EXPECT_TRUE(LineAt(Paint(), 103, white));

    pointer->setSelectBox(QRectF(300, 20, 50, 50));  // a box shows: no hover line
    QImage image = Paint();
    EXPECT_FALSE(LineAt(image, 103, white));
    EXPECT_TRUE(Near(image.pixelColor(320, 200 - 40), QColor(117 / 2, 189 / 2, 199 / 2), 12));  // box fill, y up
    pointer->setSelectBox(QRectF());

    leftDown = true;  // a drag: none
    EXPECT_FALSE(LineAt(Paint(), 103, white));
    leftDown = false;
    mouse = area.mapToGlobal(QPoint(500, 10));  // outside the scroll view: none
    EXPECT_FALSE(LineAt(Paint(), 103, white));
    mouse = area.mapToGlobal(QPoint(10, 10));
    owner.opened = false;  // no project: none
    EXPECT_FALSE(LineAt(Paint(), 103, white));
    owner.opened = true;
    pointer->mouseExited();
    EXPECT_FALSE(LineAt(Paint(), 103, white));
}

// What changes over the overlay repaints its own columns and boxes, never the whole overlay and the
// widget beneath it: the hover line as the mouse moves, the progress line, snap lines with their
// labels, the play-head's colour, the outlines of dragged clips and the zoom text's hiding.
TEST_F(PointerTest, ChangesRepaintOnlyTheirOwnColumnsAndBoxes) {
    pointer->setPointerLocation(20);
    pointer->display(true, QStringLiteral("200%"));
    QPainterPath outline;
    outline.addRect(50, 20, 80, 60);
    QTest::qWait(50);
    struct Case {
        const char* name;
        std::function<void()> change;
        QRect bound;  // the repainted region lies inside (document coordinates, y down)
        QPoint untouched = QPoint(-1, -1);  // and leaves this point out
    };
    const Case cases[] = {
        {"zoom text hides", [this] { EXPECT_TRUE(QTest::qWaitFor([this] { return !pointer->displayScale(); }, 3000)); },
         QRect(100, 40, 200, 120)},
        {"hover line enters", [this] { pointer->mouseEnteredAt(QPointF(100, 50)); }, QRect(97, 0, 7, 200)},
        {"hover line moves", [this] { pointer->mouseMovedTo(QPointF(140, 60)); }, QRect(97, 0, 47, 200),
         QPoint(120, 100)},
        {"hover line leaves", [this] { pointer->mouseExited(); }, QRect(137, 0, 7, 200)},
        {"progress line shows", [this] { pointer->displayPlayProgress(300.2, true); }, QRect(0, 0, 304, 200),
         QPoint(150, 100)},
        {"progress line moves", [this] { pointer->displayPlayProgress(310.0, true); }, QRect(297, 0, 17, 200),
         QPoint(305, 100)},
        {"progress line hides", [this] { pointer->displayPlayProgress(310.0, false); }, QRect(307, 0, 7, 200)},
        {"snap line with label", [this] { pointer->displaySnapLineBegin({{200, QStringLiteral("00:01"), true}}); },
         QRect(197, 0, 60, 200), QPoint(230, 100)},
        {"snap line moves", [this] { pointer->displaySnapLineUpdate({{220, QStringLiteral("00:02"), true}}); },
         QRect(197, 0, 80, 200), QPoint(210, 100)},
        {"snap line ends", [this] { pointer->displaySnapLineEnd(); }, QRect(217, 0, 60, 200)},
        {"play-head colour", [this] { pointer->setPointerColor(Qt::yellow); }, QRect(13, 0, 15, 200)},
        {"outlines", [&] { pointer->displayBezierPaths(std::vector<QPainterPath>{outline}); }, QRect(47, 117, 87, 67)},
        {"outlines end", [this] { pointer->displayBezierPaths(std::nullopt); }, QRect(47, 117, 87, 67)},
    };
    fwtest::PaintCounter counter;
    counter.watch(document);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter.clear();
        c.change();
        QTest::qWait(30);
        const QRegion beneath = counter.region(document);
        EXPECT_FALSE(beneath.isEmpty()) << "the change was not repainted";
        EXPECT_TRUE(c.bound.contains(beneath.boundingRect()))
            << "repainted " << beneath.boundingRect().x() << "," << beneath.boundingRect().y() << " "
            << beneath.boundingRect().width() << "x" << beneath.boundingRect().height();
        EXPECT_FALSE(beneath.contains(c.untouched)) << "repainted between the old and the new place";
    }
    // What was repainted shows the new state: the hover line where the mouse is, none where it was.
    pointer->mouseEnteredAt(QPointF(150, 50));
    QImage image = Paint();
    EXPECT_TRUE(LineAt(image, 150, Qt::white));
    EXPECT_FALSE(LineAt(image, 140, Qt::white));
    EXPECT_TRUE(LineAt(image, 20, Qt::yellow));
}

TEST_F(PointerTest, SnapLinesAndLabels) {
    using Snap = LTimelinePointer::SnapLine;
    // Two lines 20 pt apart with a 40 pt label: the first label stands left of its line.
    const std::vector<Snap> two = {{100, QStringLiteral("00:01"), false}, {120, QStringLiteral("00:02"), true}};
    EXPECT_EQ(LTimelinePointer::SnapLabelBox(two, 0, QSizeF(40, 12), 200), QRectF(58, 184, 44, 16));
    EXPECT_EQ(LTimelinePointer::SnapLabelBox(two, 1, QSizeF(40, 12), 200), QRectF(122, 184, 44, 16));
    const std::vector<Snap> three = {two[0], two[1], {300, std::nullopt, false}};
    EXPECT_EQ(LTimelinePointer::SnapLabelBox(three, 0, QSizeF(40, 12), 200).x(), 102);
    EXPECT_EQ(LTimelinePointer::SnapLabelBox(two, 0, QSizeF(15, 12), 200).x(), 102);

    pointer->setPointerLocation(0);
    pointer->displaySnapLineBegin({{150, QStringLiteral("00:00:01.00"), false}, {250, std::nullopt, true},
                                   {1000, QStringLiteral("far"), false}});  // beyond the visible 400 pt
    QImage image = Paint();
    EXPECT_TRUE(LineAt(image, 150, Qt::white));
    EXPECT_TRUE(LineAt(image, 250, Qt::green));
    EXPECT_FALSE(LineAt(image, 1000, Qt::white));
    EXPECT_EQ(Count(image, QRect(990, 0, 60, 40), Qt::white, 120), 0);  // nor its label
    EXPECT_GT(Count(image, QRect(152, 0, 80, 20), Qt::white, 120), 0);  // the label at the top, right of 150
    pointer->displaySnapLineEnd();
    EXPECT_FALSE(LineAt(Paint(), 150, Qt::white));
}

TEST_F(PointerTest, ZoomTextHidesAfterTheFirstCallsDelay) {
    QElapsedTimer clock;
    clock.start();
    pointer->display(true, QStringLiteral("200%"));
    QTest::qWait(1000);
    pointer->display(true, QStringLiteral("400%"));
    EXPECT_TRUE(pointer->displayScale());
    const QImage image = Paint();  // a light box in the middle of the visible part
    EXPECT_GT(Count(image, QRect(150, 80, 100, 40), QColor(204, 204, 204), 30), 100);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !pointer->displayScale(); }, 3000));
    EXPECT_GE(clock.elapsed(), LTimelinePointer::kScaleStringMs - 50);
    EXPECT_LT(clock.elapsed(), 2000);
    // The second call's hide comes later and finds nothing to hide: no repaint of the overlay.
    QTest::qWait(100);  // the hide's own repaint
    fwtest::PaintCounter counter;
    counter.watch(pointer);
    QTest::qWait(static_cast<int>(1000 + LTimelinePointer::kScaleStringMs + 200 - clock.elapsed()));
    EXPECT_EQ(counter.paints, 0);
}

TEST_F(PointerTest, TrimBoxOutlinesProgressAndDragImages) {
    pointer->resizeStartInRect(QRectF(300, 10, 60, 80));
    QImage image = Paint();
    EXPECT_TRUE(Near(image.pixelColor(330, 200 - 50), QColor(70, 113, 119), 14));  // fill at 0.6 over black
    pointer->resizeEnd();
    EXPECT_TRUE(pointer->resizeRect().isEmpty());

    QPainterPath outline;
    outline.addRect(50, 20, 80, 60);
    pointer->displayBezierPaths(std::vector<QPainterPath>{outline});
    image = Paint();
    EXPECT_GT(Count(image, QRect(49, 200 - 81, 3, 62), QColor(100, 100, 100), 60), 10);  // dashed border
    pointer->displayBezierPaths(std::nullopt);
    EXPECT_EQ(Count(Paint(), QRect(49, 200 - 81, 3, 62), QColor(100, 100, 100), 60), 0);

    pointer->displayPlayProgress(200.7, true);
    EXPECT_TRUE(LineAt(Paint(), 200, Qt::green));
    pointer->displayPlayProgress(200.7, false);
    EXPECT_FALSE(LineAt(Paint(), 200, Qt::green));

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    pointer->draggedImagesStart({{picture, QRectF(10, 10, 30, 20), 1}, {picture, QRectF(60, 10, 30, 20), 2},
                                 {picture, QRectF(110, 10, 30, 20), 3}});
    EXPECT_EQ(pointer->draggedImageCount(), 3);
    pointer->draggedImagesUpdate({{2, QRectF(70, 30, 30, 20)}});
    const auto labels = pointer->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[1]->geometry(), QRect(70, 200 - 30 - 20, 30, 20));
    pointer->draggedImagesEnd(std::vector<int>{1});
    EXPECT_EQ(pointer->draggedImageCount(), 2);
    pointer->draggedImagesEnd(std::nullopt);
    EXPECT_EQ(pointer->draggedImageCount(), 0);
    EXPECT_TRUE(pointer->findChildren<QLabel*>().isEmpty());
}

TEST_F(PointerTest, TheViewportsMouseFeedsTheHoverPoint) {
    pointer->setTrackedViewport(area.viewport());
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), area.viewport()->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area.viewport(), &move);
    EXPECT_EQ(owner.moves, 1);
    pointer->mouseEnteredAt(QPointF(40, 170));
    EXPECT_TRUE(pointer->mouseInside());
    EXPECT_TRUE(pointer->testAttribute(Qt::WA_TransparentForMouseEvents));  // presses reach the table
}

}  // namespace
