// The header column in a real window on the private X server: headers at their rows in their
// colours on the screen, a click that selects, and a header drag by its handle under synthetic
// mouse input whose drag image shows on screen within the table's scroll view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <string>
#include <vector>

#include "controls/ColorView.h"
#include "controls/TitleColorButtons.h"
#include "support/SpinEventLoop.h"
#include "timeline/HeaderColumnChangeDelegate.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/HeaderIcons.h"
#include "timeline/VEHeaderItemBaseViewController.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

namespace {

struct DelegateLog : HeaderColumnChangeDelegate {
    std::vector<std::string> calls;
    void timelineRowHeaderDragBegin(int64_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void timelineRowHeaderUpdate(double row) override { calls.push_back("update " + std::to_string(int(row))); }
    void timelineRowHeaderEnd() override { calls.emplace_back("end"); }
    void timelineRowHeaderDragExit() override { calls.emplace_back("exit"); }
};

struct Table : HeaderColumnTable {
    QWidget* scroll = nullptr;
    std::vector<int64_t> selected;
    void selectRowAlone(int64_t row) override { selected.push_back(row); }
    QPixmap rowImageAtIndex(int64_t) override {
        QPixmap p(300, 79);
        p.fill(Qt::white);
        return p;
    }
    QWidget* enclosingScrollView() override { return scroll; }
};

// Channel distance of two colours.
int Distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class HeaderColumnShot : public XScreenTest {
protected:
    void SetUp() override {
        XScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        window.setGeometry(0, 0, 700, 500);
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 96));
        window.setPalette(palette);
        scroll = new QWidget(&window);  // stands for the table's scroll view
        scroll->setGeometry(200, 40, 500, 420);
        column = new HeaderColumnView(&window);
        column->setGeometry(0, 40, 200, 420);
        table.scroll = scroll;
        column->setTableView(&table);
        column->setExchangeDelegate(&log);
        column->insertHeaderItemType(1, 118, 0);
        column->insertHeaderItemType(4, 79, 1);
        column->insertHeaderItemType(4, 79, 2);
        column->setAllSameType(4, true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage Shot() {
        QCoreApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    // The screen point of a point of a widget.
    static QPoint OnScreen(QWidget* w, QPoint p) { return w->mapToGlobal(p); }

    QWidget window;
    QWidget* scroll = nullptr;
    HeaderColumnView* column = nullptr;
    DelegateLog log;
    Table table;
};

TEST_F(HeaderColumnShot, HeadersShowAtTheirRowsInTheirColoursAndAClickHighlights) {
    // Probe each header's background just left of its drag handle, at its vertical middle.
    auto probe = [&](const QImage& shot, int64_t index) {
        QWidget* view = column->headerItemAtIndex(index)->view();
        return shot.pixelColor(OnScreen(view, QPoint(150, view->height() / 2)));
    };
    ASSERT_TRUE(SpinUntil([&] { return Distance(probe(Shot(), 1), QColor(0x1e, 0x1e, 0x1e)) <= 2; }, 5000));
    QImage shot = Shot();
    const int rowTops[] = {0, 118, 197};
    for (int64_t i = 0; i < 3; ++i) {
        QWidget* view = column->headerItemAtIndex(i)->view();
        EXPECT_EQ(OnScreen(view, QPoint(0, 0)).y(), OnScreen(column, QPoint(0, rowTops[i])).y());
        EXPECT_LE(Distance(probe(shot, i), QColor(0x1e, 0x1e, 0x1e)), 2) << i;
        // The icon column.
        EXPECT_LE(Distance(shot.pixelColor(OnScreen(view, QPoint(2, 3))), QColor(0x1a, 0x1a, 0x1a)), 2) << i;
    }
    // The buttons show their glyphs: light strokes inside the lock button of every header.
    for (int64_t i = 0; i < 3; ++i) {
        QWidget* lock = column->headerItemAtIndex(i)->trackLockButton();
        int ink = 0;
        for (int y = 0; y < lock->height(); ++y) {
            for (int x = 0; x < lock->width(); ++x) {
                ink += Distance(shot.pixelColor(OnScreen(lock, QPoint(x, y))), QColor(0x1e, 0x1e, 0x1e)) > 60;
            }
        }
        EXPECT_GT(ink, 6) << i;
    }
    // The main header is 118 points high: the next header's colour starts there, the window's
    // blue below the last one.
    EXPECT_LE(Distance(shot.pixelColor(OnScreen(column, QPoint(150, 300))), QColor(0, 0, 96)), 2);

    QTest::mouseClick(column, Qt::LeftButton, {}, QPoint(60, 118 + 30));
    EXPECT_EQ(table.selected, (std::vector<int64_t>{1}));
    ASSERT_TRUE(SpinUntil([&] { return Distance(probe(Shot(), 1), QColor(0x25, 0x25, 0x25)) <= 2; }, 5000));
    EXPECT_LE(Distance(probe(Shot(), 0), QColor(0x1e, 0x1e, 0x1e)), 2);
}

TEST_F(HeaderColumnShot, DraggingTheSelectedHeaderShowsItsImageWithinTheScrollViewAndEscapeCancels) {
    column->setRow(2, true);
    VEHeaderItemBaseViewController* header = column->headerItemAtIndex(2);
    const QRect handle = header->trackDragImage()->geometry().translated(header->trackBGView()->pos());
    const QPoint start = header->view()->mapTo(column, handle.center());
    QTest::mousePress(column, Qt::LeftButton, {}, start);
    ASSERT_EQ(log.calls, (std::vector<std::string>{"begin 2"}));
    QTest::mouseMove(column, QPoint(start.x(), 118 + 20));
    QTest::mouseMove(column, QPoint(start.x(), -200));  // far above the scroll view
    EXPECT_EQ(log.calls.at(1), "update 1");
    QLabel* image = column->dragThumbImageView();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry().top(), scroll->geometry().top());

    // On screen: the header's highlighted colour at the left, the row image at half opacity over
    // black to its right.
    const QPoint headerPart = OnScreen(image, QPoint(150, 40));
    const QPoint rowPart = OnScreen(image, QPoint(350, 40));
    ASSERT_TRUE(SpinUntil(
        [&] {
            const QImage shot = Shot();
            return Distance(shot.pixelColor(headerPart), QColor(0x25, 0x25, 0x25)) <= 2 &&
                   Distance(shot.pixelColor(rowPart), QColor(0x80, 0x80, 0x80)) <= 3;
        },
        5000));
    const QImage shot = Shot();
    // Nothing of the image above the scroll view.
    EXPECT_LE(Distance(shot.pixelColor(OnScreen(&window, QPoint(350, 30))), QColor(0, 0, 96)), 2);

    // The drag holds the keyboard: Escape reaches the column without it having the focus.
    EXPECT_EQ(QWidget::keyboardGrabber(), column);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    QTest::mouseRelease(column, Qt::LeftButton, {}, QPoint(start.x(), -200));
    EXPECT_EQ(log.calls.back(), "exit");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "end"), 0);
    ASSERT_TRUE(SpinUntil([&] { return Distance(Shot().pixelColor(rowPart), QColor(0x80, 0x80, 0x80)) > 20; }, 5000));
}

TEST_F(HeaderColumnShot, LockButtonClickedOnScreenCallsItsActionAndShowsTheClosedPadlock) {
    VEHeaderItemBaseViewController* header = column->headerItemAtIndex(1);
    std::vector<VEHeaderItemBaseViewController*> locked;
    header->connectLockAction([&locked](VEHeaderItemBaseViewController* h) { locked.push_back(h); });
    QWidget* lock = header->trackLockButton();
    const auto region = [&] {
        const QPoint at = OnScreen(lock, QPoint(0, 0));
        return Shot().copy(QRect(at, lock->size()));
    };
    ASSERT_TRUE(SpinUntil([&] { return !region().isNull(); }, 2000));
    const QImage open = region();
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(lock->width() / 2, lock->height() / 2));
    ASSERT_EQ(locked, (std::vector<VEHeaderItemBaseViewController*>{header}));
    EXPECT_EQ(header->trackLockButton()->state(), 1);
    EXPECT_FALSE(header->trackDeleteButton()->isEnabled());
    // The glyph on screen changes (hover aside: the pointer is moved off first).
    QTest::mouseMove(&window, QPoint(650, 480));
    ASSERT_TRUE(SpinUntil([&] { return region() != open; }, 5000));
    const QImage shown = header->trackLockButton()->currentImage().toImage();
    EXPECT_TRUE(shown == HeaderIcon(QStringLiteral("VETimelineHeaderLockOn")).toImage() ||
                shown == HeaderIcon(QStringLiteral("VETimelineHeaderLockOnHover")).toImage());
}

}  // namespace
