// The colour menu's item view: presets, hover highlight, click through its menu item.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidgetAction>

#include "controls/ColorView.h"
#include "support/SpinEventLoop.h"
#include "timeline/TrackItemView.h"

// Checks the preset colour list and the view that shows one colour, first as a plain widget and
// then as the default widget of a QWidgetAction in a menu. Enter and leave events are sent by
// hand, so the hover state follows the test's own events, and the drawing is judged by pixels from
// a grab. A press clears the hover at once but triggers the action through the event loop, so the
// counter is read both before and after events are run. A view without an action, and one whose
// action is disabled, must trigger nothing.
TEST(HeaderColourItem, SevenPresetsInMenuOrder) {
    const QList<QColor> expected = {QColor(0, 0, 0),     QColor(255, 0, 0),   QColor(0, 255, 0), QColor(0, 0, 255),
                                    QColor(255, 255, 0), QColor(0, 255, 255), QColor(255, 128, 0)};
    EXPECT_EQ(TrackItemPresetColors(), expected);
    EXPECT_EQ(TrackItemPresetColors(), TrackItemPresetColors());
}

TEST(HeaderColourItem, SwatchKeepsItsColourAndHoverFillsBlueBehindIt) {
    const QColor orange = TrackItemPresetColors().at(6);
    TrackItemView view(QRect(0, 0, 120, 24), orange, QString());
    EXPECT_EQ(view.trackViewColor(), orange);
    // The swatch is inset 5 at the left and right and 3 at the top and bottom: 120 − 10 = 110 and
    // 24 − 6 = 18. So the pixel (2, 12) probed below shows the margin and (60, 12) the swatch.
    EXPECT_EQ(view.colorView()->geometry(), QRect(5, 3, 110, 18));
    EXPECT_EQ(view.titleLabel()->width(), 0);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto probe = [&] { return view.grab().toImage(); };
    const QColor blue = TrackItemView::HoverColor();
    // 0.043 × 255 rounds to 11, 0.431 × 255 to 110 and 0.878 × 255 to 224. QColor keeps 16 bits
    // per channel, so the pixels below are compared through rgb(), which reduces both sides to 8
    // bits.
    EXPECT_EQ(blue, QColor::fromRgbF(0.043f, 0.431f, 0.878f));
    // The platform may have reported the pointer over the new window: start outside.
    QEvent out(QEvent::Leave);
    QApplication::sendEvent(&view, &out);
    ASSERT_FALSE(view.entered());
    QImage idle = probe();
    EXPECT_NE(idle.pixelColor(2, 12).rgb(), blue.rgb());
    EXPECT_EQ(idle.pixelColor(60, 12).rgb(), orange.rgb());

    QEnterEvent enter(QPointF(60, 12), QPointF(60, 12), view.mapToGlobal(QPointF(60, 12)));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.entered());
    const QImage lit = probe();
    EXPECT_EQ(lit.pixelColor(2, 12).rgb(), blue.rgb());  // around the swatch: (11, 110, 224)
    EXPECT_EQ(lit.pixelColor(60, 12).rgb(), orange.rgb());  // the swatch stays on top
    EXPECT_EQ(view.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.entered());
    EXPECT_NE(probe().pixelColor(2, 12).rgb(), blue.rgb());
    EXPECT_EQ(view.titleLabel()->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

TEST(HeaderColourItem, ClickTriggersItsMenuItemLaterAndWithoutOneDoesNothing) {
    QMenu menu;
    const QColor red = TrackItemPresetColors().at(1);
    QWidgetAction* item = TrackItemView::MakeMenuItem(QRect(0, 0, 120, 24), red, QString(), &menu);
    menu.addAction(item);
    auto* view = qobject_cast<TrackItemView*>(item->defaultWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->enclosingMenuItem(), item);
    int triggered = 0;
    QObject::connect(item, &QAction::triggered, &menu, [&] { ++triggered; });
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(SpinUntil([&] { return view->isVisible(); }));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(view, &enter);
    // Press only, so that the counter can be read before any event loop runs. The hover is already
    // gone at this point, while the trigger is still waiting.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_EQ(triggered, 0);  // queued
    EXPECT_FALSE(view->entered());
    ASSERT_TRUE(SpinUntil([&] { return triggered == 1; }));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(50, 12));
    menu.close();

    // No menu item: nothing happens, the hover stays.
    TrackItemView lone(QRect(0, 0, 120, 24), red, QString());
    lone.show();
    // The hover must be on before the click, or the check that it stays would prove nothing.
    QEnterEvent enter2(QPointF(5, 5), QPointF(5, 5), lone.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&lone, &enter2);
    QTest::mouseClick(&lone, Qt::LeftButton, {}, QPoint(50, 12));
    // Lets a queued trigger arrive if there were one; without this the checks would run too early
    // to notice it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(lone.entered());
    // A disabled item is not triggered.
    item->setEnabled(false);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(50, 12));
    QCoreApplication::processEvents();
    EXPECT_EQ(triggered, 1);
}
