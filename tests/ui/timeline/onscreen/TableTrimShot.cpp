// A trim by mouse on a shown track table in a real window: a lavfi clip of the real model behind
// a row cell, its right edge dragged 30 pt with synthetic mouse input, and the screen read back at
// the clip's rectangle.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "ui/timeline/ModelRowCell.h"
#include "ui/timeline/TimelineFixture.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"
#include "support/ScratchDir.h"

using namespace tabletest;
using namespace timelinetest;

namespace {

bool IsClip(QRgb p) { return qRed(p) > 170 && qGreen(p) < 110 && qBlue(p) < 110; }
bool IsBackground(QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; }
bool TableTrimShotIsLine(QRgb p) { return qGreen(p) > 200; }  // white or green snap lines

class TableTrimShot : public TimelineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TimelineFixture::SetUp();
        block = Place(kOverlay, "clip4.mp4", 1000);
        clip = ClipOf(kOverlay, block);
        ASSERT_NE(clip, nullptr);
        clip->resize(TimelineClipData::kEdgeEnd, -1000.0);  // ends a second before its media
        rig = std::make_unique<TableRig>(2, 2.0, QSize(800, 300), [this](LTimelineTableView* t, Log* log, int row) {
            auto* made = new ModelRowCell(t, log, "row" + std::to_string(row));
            if (row == 0) {
                cell = made;
            }
            return made;
        });
        view = cell->addModelClip(clip);
        QPalette red = view->palette();
        red.setColor(QPalette::Window, QColor(220, 40, 40));
        view->setPalette(red);
        rig->window.move(40, 40);
        QTest::qWait(100);
    }
    void TearDown() override {
        rig.reset();
        TimelineFixture::TearDown();
    }
    QImage Grab() {
        QApplication::processEvents();
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    }
    // The screen point of a document x in row 0 at y 30.
    QPoint Screen(double x) const { return cell->mapToGlobal(rig->InCell(0, x)); }

    BlockBase* block = nullptr;
    TimelineClipData* clip = nullptr;
    std::unique_ptr<TableRig> rig;
    ModelRowCell* cell = nullptr;
    TestClip* view = nullptr;
};

}  // namespace

TEST_F(TableTrimShot, RightEdgeDraggedThirtyPointsShowsTheLongerBodyAndNoSnapLine) {
    // Body over 50..200.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Grab();
            return IsClip(shot.pixel(Screen(120))) && IsBackground(shot.pixel(Screen(215)));
        },
        5000))
        << "the clip never showed";

    QTest::mousePress(cell, Qt::LeftButton, {}, rig->InCell(0, 198));
    for (int i = 1; i <= 3; ++i) {
        QMouseEvent move(QEvent::MouseMove, rig->InCell(0, 198 + 10 * i), cell->mapToGlobal(rig->InCell(0, 198 + 10 * i)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cell, &move);
    }
    // While dragging: the trim box and the snap line at the proposed edge (230).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Grab();
            return TableTrimShotIsLine(shot.pixel(Screen(230)));
        },
        3000))
        << "no snap line during the trim";
    EXPECT_FALSE(IsClip(shot.pixel(Screen(215))));  // the body itself waits for the release

    QTest::mouseRelease(cell, Qt::LeftButton, {}, rig->InCell(0, 228));
    EXPECT_NEAR(clip->duration(), 3600.0, 1e-6);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = Grab();
            return IsClip(shot.pixel(Screen(215))) && IsClip(shot.pixel(Screen(227)));
        },
        3000))
        << "the body did not grow";
    shot.save(QString::fromStdString(fwtest::TestTmpDir() + "/TableTrimShot.png"));
    EXPECT_TRUE(IsBackground(shot.pixel(Screen(234))));
    // No snap line or trim box left anywhere along the row, below the clip's band.
    for (double x = 10; x < 700; x += 1) {
        const QPoint below = cell->mapToGlobal(QPoint(static_cast<int>(x), 80));
        ASSERT_FALSE(TableTrimShotIsLine(shot.pixel(below))) << x;
    }
}
