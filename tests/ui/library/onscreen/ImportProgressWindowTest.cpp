// The import sheet's bar in a real window on the private X server with the real bridge: twelve test
// clips imported through the grid's add tile; when the bar's value first reaches 0.3, the screen
// shows its blue fill from the left end to that fraction and the dark slot beyond.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>

#include "controls/ColorfulProgress.h"
#include "controls/LFileLoadWindowController.h"
#include "library/VEResourceViewController.h"
#include "support/MediaFixtures.h"
#include "ui/library/onscreen/OpenPanelDriver.h"
#include "util/NotificationCenter.h"
// Xlib's macros clash with names of Qt's: the window fixture comes last.
#include "ui/library/onscreen/LibraryGridWindow.h"

namespace fs = std::filesystem;

namespace {

bool Near(const std::array<int, 3>& c, QColor want, int tolerance) {
    return std::abs(c[0] - want.red()) <= tolerance && std::abs(c[1] - want.green()) <= tolerance &&
           std::abs(c[2] - want.blue()) <= tolerance;
}

// What the screen showed along the bar's slot at one moment.
struct BarShot {
    double fraction = 0;
    int width = 0;
    int lastFill = -1;    // the last column of fill colour from the left end
    int firstSlot = -1;   // the first column of slot colour after it
    bool slotToEnd = false;
    bool groundAbove = false;
};

TEST_F(LibraryGridWindow, ImportSheetBarShowsItsFillAndSlot) {
    StartProject();
    const std::string media = scratch / "media";
    fs::create_directories(media);
    // A picture first, so that the grid shows its sections and their add tiles.
    ASSERT_TRUE(fwtest::MakePicture(media + "/first.png"));
    Import(media + "/first.png");
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(fwtest::MakeMilestoneClip(media + "/" + name.toStdString()));
        names << name;
    }

    VEResourceViewController grid(1, wrapper.get());
    grid.setGeometry(0, 0, 900, 640);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.updateSortType(grid.sortType(), QString(), grid.ascend(), true);
    MouseTrackingCollectionView* view = grid.collectionView();
    ASSERT_EQ(4, view->numberOfSections());

    // A connection of our own for reading the screen back.
    std::unique_ptr<::Display, int (*)(::Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(display, nullptr);
    ::Display* x = display.get();

    OpenPanelDriver driver(QString::fromStdString(media), names);
    std::optional<BarShot> shot;
    // Reads the screen at the bar the moment its value first reaches 0.3.
    auto grabBar = [&](ColorfulProgress* bar) {
        BarShot s;
        s.fraction = (bar->doubleValue() - bar->minValue()) / (bar->maxValue() - bar->minValue());
        s.width = bar->width();
        bar->repaint();
        const QRectF slot = bar->geometryNow().slotRect();
        const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
        const int row = origin.y() + static_cast<int>(slot.center().y());
        const int expected = static_cast<int>(s.fraction * s.width);
        // No events run here, so the bar keeps this value; wait for the server to show its pixels.
        for (int tries = 0; tries < 100; ++tries) {
            XSync(x, kXlibFalse);
            WindowPixels pixels(x, DefaultRootWindow(x), origin.x() + s.width + 1, origin.y() + bar->height() + 1);
            if (!pixels.valid()) {
                continue;
            }
            s.lastFill = -1;
            for (int px = 1; px < s.width && Near(pixels.rgb(origin.x() + px, row), bar->progressColor(), 6); ++px) {
                s.lastFill = px;
            }
            s.firstSlot = -1;
            s.slotToEnd = true;
            for (int px = std::max(s.lastFill + 1, 1); px < s.width - 2; ++px) {
                const bool inSlot = Near(pixels.rgb(origin.x() + px, row), bar->backgroundColor(), 6);
                if (inSlot && s.firstSlot < 0) {
                    s.firstSlot = px;
                }
                s.slotToEnd = s.slotToEnd && (inSlot || px < s.lastFill + 3);
            }
            s.groundAbove = !Near(pixels.rgb(origin.x() + s.width / 2, origin.y() + static_cast<int>(slot.top()) - 1),
                                  bar->backgroundColor(), 6);
            if (std::abs(s.lastFill - expected) <= 2) {
                break;
            }
            QThread::msleep(10);
        }
        shot = s;
    };
    // The sheet is made when the import starts: its bar is watched from then on.
    bool watching = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        LFileLoadWindowController* sheet = grid.fileLoadWindowController();
        if (watching || sheet == nullptr) {
            return;
        }
        watching = true;
        ColorfulProgress* bar = sheet->loadProgressIndicator();
        EXPECT_LT(bar->doubleValue(), 0.3) << "the sheet came late";
        QObject::connect(bar, &ColorfulProgress::valueChanged, bar, [&, bar](double value) {
            if (!shot && value >= 0.3 && bar->isVisible()) {
                grabBar(bar);
            }
        });
    });
    watch.start(1);
    bool finished = false;
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &grid,
                                                [&](QObject*, const QVariantMap&) { finished = true; });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewportRectForItem({0, 0}).center());
    ASSERT_TRUE(driver.typed()) << "the open dialog never showed";
    ASSERT_TRUE(SpinUntil([&] { return finished; }, 120000));
    ASSERT_TRUE(shot.has_value()) << "the bar never reached 0.3 on screen";
    ASSERT_LT(shot->fraction, 1.0) << "the import ended before the bar could be seen part-way";
    EXPECT_GE(shot->fraction, 0.3);
    const int expected = static_cast<int>(shot->fraction * shot->width);
    EXPECT_NEAR(shot->lastFill, expected, 2) << "fraction " << shot->fraction << " of " << shot->width;
    EXPECT_NEAR(shot->firstSlot, shot->lastFill + 1, 3);
    EXPECT_TRUE(shot->slotToEnd);
    EXPECT_TRUE(shot->groundAbove);
}

}  // namespace
