// How a window fits a screen's available area: its minimum cut to the area, its rectangle cut and
// moved inside it (decoration included), and nothing changed where it fits.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "controls/ScreenFit.h"

namespace {

// A 1366 x 768 screen with a 27-point panel at the top and a 64-point dock at the left.
const QRect kSmall(64, 27, 1366 - 64, 768 - 27);

TEST(ScreenFit, WindowsAreCutAndMovedInsideTheAvailableArea) {
    struct Case {
        const char* what;
        QRect window;
        QRect available;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        {"fits: unchanged", QRect(300, 100, 980, 620), kSmall, {}, QRect(300, 100, 980, 620)},
        {"left of the screen (a window centred on a narrower main window)", QRect(-58, 186, 1200, 500), kSmall, {},
         QRect(64, 186, 1200, 500)},
        {"below the bottom edge", QRect(200, 400, 900, 500), kSmall, {}, QRect(200, 268, 900, 500)},
        {"past the right edge", QRect(600, 100, 900, 500), kSmall, {}, QRect(1366 - 900, 100, 900, 500)},
        {"larger than the area on both axes", QRect(10, 10, 1400, 820), kSmall, {}, kSmall},
        {"wider only: cut in width, the height kept and moved up", QRect(0, 300, 1482, 640), kSmall, {},
         QRect(64, 27 + 741 - 640, 1302, 640)},
        {"a title bar above and borders: the decoration stays inside too", QRect(64, 27, 1400, 820), kSmall,
         QMargins(2, 30, 2, 2), QRect(66, 57, 1298, 709)},
        {"a screen at the right of another", QRect(1800, 50, 800, 600), QRect(1920, 0, 1366, 768), {},
         QRect(1920, 50, 800, 600)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenFit::Place(c.window, c.available, c.frame), c.expected) << c.what;
        const QRect placed = ScreenFit::Place(c.window, c.available, c.frame);
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << c.what;
    }
}

TEST(ScreenFit, MinimumSizesAreTheirOwnOrTheAreaWhicheverIsSmaller) {
    struct Case {
        QSize wanted;
        QMargins frame;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(1400, 820), {}, QSize(1302, 741)},       // the motion and speed editors' minimum
        {QSize(1280, 780), {}, QSize(1280, 741)},       // taller only
        {QSize(1100, 560), {}, QSize(1100, 560)},       // fits
        {QSize(1400, 820), QMargins(2, 30, 2, 2), QSize(1298, 709)},
        {QSize(), {}, QSize()},                          // no minimum of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenFit::Minimum(c.wanted, kSmall, c.frame), c.expected) << c.wanted.width() << "x" << c.wanted.height();
    }
    // A screen not known yet (an empty area) cuts nothing.
    EXPECT_EQ(ScreenFit::Minimum(QSize(1400, 820), QRect()), QSize(1400, 820));
    EXPECT_EQ(ScreenFit::Place(QRect(10, 10, 1400, 820), QRect()), QRect(10, 10, 1400, 820));
}

// A window whose contents ask for more than the screen has, placed past its corner: it comes back
// inside the area, and neither its own minimum nor its layout's holds it larger once it shows.
TEST(ScreenFit, AWindowLargerThanTheScreenIsCutToItBeforeItShows) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new QWidget(&window);
    body->setMinimumSize(available.width() + 200, 100);
    layout->addWidget(body);
    window.setMinimumHeight(available.height() + 100);
    window.setGeometry(available.right() - 50, available.bottom() - 50, 400, 300);
    FitWindowToScreen(&window);
    EXPECT_TRUE(available.contains(QRect(window.pos(), window.size())));
    EXPECT_LE(window.minimumWidth(), available.width());
    EXPECT_LE(window.minimumHeight(), available.height());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_LE(window.width(), available.width()) << "the layout's minimum held it wider";
    EXPECT_LE(window.height(), available.height());
    window.hide();
}

}  // namespace
