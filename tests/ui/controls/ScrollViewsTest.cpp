// Dark and overlay scrolling: the knob arithmetic without widgets, then scrollers and scroll areas
// grabbed, wheeled, dragged and left to fade.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "KitFixture.h"
#include "KitGrab.h"
#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "controls/TransScrollView.h"
#include "controls/TransScroller.h"
#include "support/SpinEventLoop.h"

namespace {

const QColor kSlot(0x2b, 0x2b, 0x2b);
const QColor kKnob(0x4d, 0x4d, 0x4d);

TEST(ScrollerGeometry, KnobIsInsetAcrossItsThicknessAndRounded) {
    struct Case {
        QRectF knob;
        bool horizontal;
        double knobWidth;
        QRectF drawn;
        double radius;
        double storedWidth;
    };
    const Case cases[] = {
        // Drawn one point thinner than knobWidth: 5.5 off each side of 16.
        {QRectF(0, 10, 16, 40), false, 6, QRectF(5.5, 10, 5, 40), 2.4, 6},
        {QRectF(10, 0, 40, 14), true, 6, QRectF(10, 4.5, 40, 5), 2.4, 6},
        // 0 and wider-than-thick become the thickness: the plain rectangle.
        {QRectF(0, 10, 16, 40), false, 0, QRectF(0, 10, 16, 40), 0, 16},
        {QRectF(0, 10, 16, 40), false, 30, QRectF(0, 10, 16, 40), 0, 16},
        {QRectF(10, 0, 40, 14), true, 0, QRectF(10, 0, 40, 14), 0, 14},
        // A knob as long as knobWidth is drawn plain too.
        {QRectF(0, 10, 16, 6), false, 6, QRectF(0, 10, 16, 6), 0, 6},
    };
    for (const Case& c : cases) {
        double width = c.knobWidth;
        const ScrollerGeometry::KnobShape shape = ScrollerGeometry::Knob(c.knob, c.horizontal, width);
        EXPECT_EQ(shape.rect, c.drawn) << c.knobWidth;
        EXPECT_DOUBLE_EQ(shape.radius, c.radius) << c.knobWidth;
        EXPECT_DOUBLE_EQ(width, c.storedWidth) << c.knobWidth;
    }
    EXPECT_DOUBLE_EQ(ScrollerGeometry::ScrollerWidth(true), 16.0);
    EXPECT_DOUBLE_EQ(ScrollerGeometry::ScrollerWidth(false), 14.0);
}

TEST(ScrollerGeometry, KnobLengthFollowsThePageAndItsPlaceThePosition) {
    const QRectF bounds(0, 0, 16, 200);
    struct Case {
        int min, max, page, position;
        double y, length;
    };
    for (const Case& c : {Case{0, 100, 100, 0, 0, 100}, Case{0, 100, 100, 100, 100, 100}, Case{0, 100, 100, 50, 50, 100},
                          Case{0, 0, 10, 0, 0, 200}, Case{0, 10000, 10, 10000, 180, 20},
                          Case{0, 100, 100, 500, 100, 100}}) {
        const QRectF knob = ScrollerGeometry::KnobRect(bounds, false, c.min, c.max, c.page, c.position);
        EXPECT_DOUBLE_EQ(knob.y(), c.y) << c.position;
        EXPECT_DOUBLE_EQ(knob.height(), c.length) << c.position;
        EXPECT_DOUBLE_EQ(knob.width(), 16.0);
    }
    // Dragging the knob's edge to 50 of its 100-pt travel is the middle of the range.
    EXPECT_EQ(ScrollerGeometry::PositionForKnobOffset(bounds, false, 0, 100, 100, 50), 50);
    EXPECT_EQ(ScrollerGeometry::PositionForKnobOffset(bounds, false, 0, 100, 100, -20), 0);
    EXPECT_EQ(ScrollerGeometry::PositionForKnobOffset(bounds, false, 0, 100, 100, 900), 100);
}

class ScrollTest : public ::testing::Test {
protected:
    static std::unique_ptr<TransScroller> Scroller(double knobWidth) {
        auto s = std::make_unique<TransScroller>(Qt::Vertical);
        s->resize(16, 200);
        s->setRange(0, 100);
        s->setPageStep(100);
        s->setKnobWidth(knobWidth);
        return s;
    }
};

TEST_F(ScrollTest, ScrollerDrawsSlotAndThinRoundedKnob) {
    auto thin = Scroller(6);
    QImage shot = ShownGrab(*thin);
    for (int x : {6, 7, 8, 9}) {
        EXPECT_TRUE(NearColor(shot.pixelColor(x, 50), kKnob)) << x;
    }
    for (int x : {0, 3, 4, 11, 12, 15}) {
        EXPECT_TRUE(NearColor(shot.pixelColor(x, 50), kSlot)) << x;
    }
    // Below the knob (it covers 0..100) only the slot.
    EXPECT_TRUE(NearColor(shot.pixelColor(8, 150), kSlot));
    // Rounded: the knob's very corner is slot coloured.
    EXPECT_TRUE(NearColor(shot.pixelColor(6, 0), kSlot, 40));

    auto whole = Scroller(0);
    shot = ShownGrab(*whole);
    for (int x : {0, 8, 15}) {
        EXPECT_TRUE(NearColor(shot.pixelColor(x, 0), kKnob)) << x;
    }
    EXPECT_DOUBLE_EQ(whole->knobWidth(), 16.0);

    whole->setForegroundColor(QColor(200, 0, 0));
    whole->setBackgroundColor(QColor(0, 0, 200));
    shot = ShownGrab(*whole);
    EXPECT_TRUE(NearColor(shot.pixelColor(8, 50), QColor(200, 0, 0)));
    EXPECT_TRUE(NearColor(shot.pixelColor(8, 150), QColor(0, 0, 200)));
}

TEST_F(ScrollTest, ScrollerKnobDragsAndSlotClickPages) {
    auto s = Scroller(6);
    s->setRange(0, 300);
    s->setPageStep(100);
    s->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get()));
    // Knob 200 * 100 / 400 = 50 long over a travel of 150.
    ASSERT_EQ(s->knobRect(), QRectF(0, 0, 16, 50));
    QTest::mousePress(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
    QTest::mouseMove(s.get(), QPoint(8, 85));
    QTest::mouseRelease(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 85));
    EXPECT_EQ(s->value(), 150);
    QTest::mouseClick(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 190));
    EXPECT_EQ(s->value(), 250);
    QTest::mouseClick(s.get(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 5));
    EXPECT_EQ(s->value(), 150);
}

QWidget* ScrollViewsContent(QSize size) {
    auto* w = new QWidget;
    w->setFixedSize(size);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0x60, 0x70, 0x80));
    w->setPalette(p);
    return w;
}

TEST_F(ScrollTest, CornerIsPaintedOnlyWithBothScrollers) {
    const QColor red(220, 0, 0);
    struct Case {
        QSize content;
        bool corner;
    };
    for (const Case& c : {Case{QSize(600, 600), true}, Case{QSize(100, 600), false}, Case{QSize(600, 100), false}}) {
        TransScrollView view;
        view.setScrollerBG(red);
        view.setWidget(ScrollViewsContent(c.content));
        view.resize(200, 200);
        const QImage shot = ShownGrab(view);
        EXPECT_EQ(view.cornerRect().isEmpty(), !c.corner) << c.content.width();
        bool redSeen = false;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                redSeen = redSeen || NearColor(shot.pixelColor(x, y), red);
            }
        }
        EXPECT_EQ(redSeen, c.corner) << c.content.width();
        if (c.corner) {
            EXPECT_EQ(view.cornerRect(), QRect(184, 184, 16, 16));
            EXPECT_TRUE(NearColor(shot.pixelColor(192, 192), red));
            EXPECT_TRUE(NearColor(shot.pixelColor(192, 10), kKnob) || NearColor(shot.pixelColor(192, 10), kSlot));
        }
    }
}

class WheelRecorder : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* e) override {
        ++wheels;
        e->accept();
    }
};

TEST_F(ScrollTest, DisabledScrollHandsNonHorizontalWheelsToTheParent) {
    struct Case {
        QPoint delta;
        bool toParent;
    };
    for (const Case& c : {Case{QPoint(120, 120), true}, Case{QPoint(0, -120), true}, Case{QPoint(-120, 30), false},
                          Case{QPoint(-120, -119), false}}) {
        WheelRecorder parent;
        parent.resize(300, 300);
        auto* view = new TransScrollView(&parent);
        view->setDisableScroll(true);
        view->setWidget(ScrollViewsContent(QSize(2000, 2000)));
        view->setGeometry(0, 0, 200, 200);
        view->verticalScrollBar()->setValue(500);
        view->horizontalScrollBar()->setValue(500);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        const QPointF at(50, 50);
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from a real wheel: only spontaneous wheel events travel on to the parent.
        // (sendEvent would clear the mark: deliver as the window system does).
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(view->viewport(), &wheel);
        EXPECT_EQ(parent.wheels, c.toParent ? 1 : 0) << c.delta.x() << "," << c.delta.y();
        EXPECT_EQ(view->verticalScrollBar()->value(), 500) << c.delta.x();
        EXPECT_EQ(view->horizontalScrollBar()->value() != 500, !c.toParent) << c.delta.x();
    }
    // Without disableScroll a vertical wheel scrolls the view itself.
    WheelRecorder parent;
    auto* view = new TransScrollView(&parent);
    view->setWidget(ScrollViewsContent(QSize(2000, 2000)));
    view->setGeometry(0, 0, 200, 200);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(parent.wheels, 0);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

class HeaderedOverlayView : public OverlayScrollView {
public:
    double header = 0;

protected:
    double headerOffsetFromSuperView() const override { return header; }
};

TEST_F(ScrollTest, OverlayContentTakesTheWholeAreaUnderFloatingScrollers) {
    for (double header : {0.0, 30.0}) {
        HeaderedOverlayView view;
        view.header = header;
        view.setWidget(ScrollViewsContent(QSize(600, 1000)));
        view.resize(300, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.overlay()->tile();
        EXPECT_EQ(view.viewport()->geometry(), QRect(0, 0, 300, 200)) << header;
        const int h = static_cast<int>(header);
        EXPECT_EQ(view.verticalOverlayScroller()->geometry(), QRect(284, h, 16, 200 - h)) << header;
        EXPECT_EQ(view.horizontalOverlayScroller()->geometry(), QRect(h, 184, 300 - h, 16)) << header;
        EXPECT_TRUE(view.verticalOverlayScroller()->isVisible());
        // Above the content: the top child at the scroller's place is the scroller.
        EXPECT_EQ(view.childAt(QPoint(290, 100)), view.verticalOverlayScroller()) << header;
        EXPECT_TRUE(view.cornerRect().isEmpty());
    }
}

TEST_F(ScrollTest, OverlayScrollerFollowsAndDrivesTheArea) {
    QListWidget list;
    for (int i = 0; i < 200; ++i) {
        list.addItem(QStringLiteral("row %1").arg(i));
    }
    list.resize(200, 200);
    list.setFrameShape(QFrame::NoFrame);
    OverlayScrollAdaptor* overlay = OverlayScrollAdaptor::Install(&list, Qt::Vertical);
    ASSERT_EQ(OverlayScrollAdaptor::Of(&list), overlay);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    OverlayScroller* scroller = overlay->verticalScroller();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(overlay->horizontalScroller(), nullptr);
    EXPECT_EQ(list.viewport()->width(), list.width());
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    EXPECT_EQ(scroller->maximum(), list.verticalScrollBar()->maximum());
    EXPECT_GT(scroller->maximum(), 0);

    QWheelEvent wheel(QPointF(50, 50), list.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -360),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list.viewport(), &wheel);
    ASSERT_GT(list.verticalScrollBar()->value(), 0);
    EXPECT_EQ(scroller->value(), list.verticalScrollBar()->value());

    scroller->setFloatValue(1.0f);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    EXPECT_FLOAT_EQ(scroller->floatValue(), 1.0f);
    scroller->setFloatValue(0.0f);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
}

TEST_F(ScrollTest, OverlayScrollerFadesAfterScrollingUnlessThePointerRestsOnIt) {
    OverlayScrollView view;
    view.setWidget(ScrollViewsContent(QSize(200, 2000)));
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    OverlayScroller* scroller = view.verticalOverlayScroller();

    // A scroll shows it; with the pointer elsewhere it is still opaque just before 1 s and gone by
    // 1 s + the 0.3 s fade.
    scroller->setAlpha(0.0);
    QElapsedTimer clock;
    view.verticalScrollBar()->setValue(100);
    clock.start();
    EXPECT_DOUBLE_EQ(scroller->alpha(), 1.0);
    // The fade starts no earlier than a second after the scroll and is over 0.3 s later.
    ASSERT_TRUE(SpinUntil([&] { return scroller->alpha() < 1.0; }, 3000));
    EXPECT_GE(clock.elapsed(), 990);
    ASSERT_TRUE(SpinUntil([&] { return scroller->alpha() == 0.0; }, 3000));
    EXPECT_GE(clock.elapsed(), 1250);
    EXPECT_LT(clock.elapsed(), 2500);
    QImage shot = ShownGrab(view);
    EXPECT_FALSE(NearColor(shot.pixelColor(192, 5), kKnob));

    // A scroll, then the pointer rests on it: no fade.
    view.verticalScrollBar()->setValue(200);
    Enter(scroller);
    clock.restart();
    ASSERT_TRUE(SpinUntil([&] { return clock.elapsed() >= 1500; }));
    EXPECT_DOUBLE_EQ(scroller->alpha(), 1.0);
    EXPECT_FALSE(scroller->isFadePending());
    shot = ShownGrab(view);
    const QRectF knob = scroller->knobRect().translated(scroller->pos());
    EXPECT_TRUE(NearColor(shot.pixelColor(static_cast<int>(knob.center().x()), static_cast<int>(knob.center().y())),
                          kKnob));

    // Leaving fades it over 0.3 s.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scroller, &leave);
    clock.restart();
    ASSERT_TRUE(SpinUntil([&] { return scroller->alpha() == 0.0; }, 2000));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 1500);
}

}  // namespace
