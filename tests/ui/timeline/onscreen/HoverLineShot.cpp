// The hover line over a shown track table in a real window: the X pointer moved across the rows on
// the private server, the regions the row cells repainted gathered, and the screen read back at the
// line's old and new columns.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

#include "support/PaintCounter.h"
#include "timeline/LTimelinePointer.h"
#include "ui/timeline/TableTestRig.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

using namespace tabletest;

namespace {

bool IsLine(QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; }

struct OpenProject : LTimelinePointerDelegate {
    double timelinePointerViewPositionForTime(LTimelinePointer*, double ms) override { return ms / 10.0; }
    bool timelineProjectOpened(LTimelinePointer*) override { return true; }
    void timelinePointerViewMouseMove(LTimelinePointer*) override { ++moves; }
    int moves = 0;
};

class HoverLineShot : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCursor::setPos(1800, 1000);  // away from the window
        rig = std::make_unique<TableRig>(3, 2.0, QSize(800, 300));
        rig->window.move(40, 40);
        // Like the program's row cells, the rows track the mouse and leave its idle moves to the
        // table's viewport, whose moves feed the hover line.
        for (TestRowCell* cell : rig->cells) {
            cell->setMouseTracking(true);
        }
        pointer = rig->table->pointerView();
        pointer->setDelegate(&owner);
        QTest::qWait(200);
    }
    void TearDown() override {
        if (pointer != nullptr) {
            pointer->setDelegate(nullptr);
        }
        rig.reset();
    }
    QImage Grab() {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    // The screen point of a viewport x in the middle of row `row`.
    QPoint Screen(int x, int row) const {
        QWidget* cell = rig->Cell(row);
        return cell->mapToGlobal(QPoint(x - cell->mapTo(rig->table->viewport(), QPoint(0, 0)).x(), cell->height() / 2));
    }
    bool LineAt(const QImage& shot, int x) const {
        for (int row = 0; row < 3; ++row) {
            if (!IsLine(shot.pixel(Screen(x, row)))) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<TableRig> rig;
    LTimelinePointer* pointer = nullptr;
    OpenProject owner;
};

}  // namespace

TEST_F(HoverLineShot, MouseMovesRepaintTheLinesColumnsAloneAndTheLineFollowsTheMouse) {
    ASSERT_GE(rig->cells.size(), 3u);
    QWidget* viewport = rig->table->viewport();
    const int y = Screen(0, 1).y() - viewport->mapToGlobal(QPoint(0, 0)).y();
    QCursor::setPos(viewport->mapToGlobal(QPoint(200, y)));
    ASSERT_TRUE(QTest::qWaitFor([this] { return pointer->mouseInside(); }, 5000)) << "the mouse never entered";
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Grab();
            return LineAt(shot, 200);
        },
        5000))
        << "no hover line under the mouse";
    EXPECT_FALSE(IsLine(shot.pixel(Screen(300, 1)))) << "the rows are dark away from the line";

    // The rows at rest, then the mouse across them in steps of 10 points.
    fwtest::PaintCounter counter;
    for (TestRowCell* cell : rig->cells) {
        counter.watch(cell);
    }
    QTest::qWait(300);
    counter.clear();
    for (int x = 210; x <= 400; x += 10) {
        QCursor::setPos(viewport->mapToGlobal(QPoint(x, y)));
        QTest::qWait(30);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Grab();
            return LineAt(shot, 400);
        },
        5000))
        << "the hover line did not follow the mouse (" << owner.moves << " moves reached the overlay)";
    // Gone from where it stood: the strips it left were repainted too.
    for (int x : {200, 250, 300, 390}) {
        EXPECT_FALSE(IsLine(shot.pixel(Screen(x, 0)))) << x;
        EXPECT_FALSE(IsLine(shot.pixel(Screen(x, 2)))) << x;
    }
    // Each row repainted the line's narrow columns, never a wide part of itself.
    for (TestRowCell* cell : rig->cells) {
        const QRegion region = counter.region(cell);
        EXPECT_FALSE(region.isEmpty()) << "the line crossed the row";
        for (const QRect& rect : region) {
            EXPECT_LE(rect.width(), 8) << "a repaint " << rect.width() << " wide at " << rect.x();
        }
        const int between = 215 - cell->mapTo(viewport, QPoint(0, 0)).x();
        EXPECT_FALSE(region.contains(QPoint(between, cell->height() / 2))) << "between two of the line's places";
    }
}
