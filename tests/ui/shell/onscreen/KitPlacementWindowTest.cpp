// The kit's scrolling, split and colour pieces in the real main window on a private X server: 60
// testsrc2 stills imported into the library through the real bridge, the grid wheeled and its
// floating scroller read back from the screen while it shows and after it faded, the upper split's
// first divider lit by the pointer and dragged, and the colour dialog's buttons read back at their
// computed places.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <filesystem>

#include "EditorCoordinationFixture.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/ModalRunner.h"
#include "controls/MouseTrackingCollectionView.h"
#include "controls/OverlayScrollView.h"
#include "controls/OverlayScroller.h"
#include "controls/SplitView.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "util/NotificationCenter.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Each channel is compared on its own and the tolerance is inclusive: with the default 6, a wanted
// 0x4d (77) accepts 71 to 83, and one channel outside that range fails the whole colour.
bool Near(const std::array<int, 3>& rgb, int r, int g, int b, int tolerance = 6) {
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance && std::abs(rgb[2] - b) <= tolerance;
}

class KitPlacementWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    // Leaves view and grid set and the 60 stills imported. It returns false when the demo does not
    // open, ffmpeg fails or the import is not announced in time, so callers must stop on false
    // before they use grid.
    bool OpenWithStills() {
        if (!OpenWithDemo()) {
            return false;
        }
        view = window->videoEditorView();
        grid = view->libraryPane()->mResourceVC();
        const std::string dir = scratch / "stills";
        std::filesystem::create_directories(dir);
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=1", "-frames:v", "60",
                                dir + "/still_%02d.png"})) {
            return false;
        }
        QStringList paths;
        for (int i = 1; i <= 60; ++i) {
            // The number is padded to two digits to match ffmpeg's %02d, which counts from 1: i =
            // 7 gives still_07.png.
            paths << QString::fromStdString(dir) + QStringLiteral("/still_%1.png").arg(i, 2, 10, QLatin1Char('0'));
        }
        bool announced = false;
        QObject context;
        // Registered before the import starts, so an announcement made while the load call is
        // still running is not missed.
        NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), &context,
                                                    [&announced](QObject*, const QVariantMap&) { announced = true; });
        grid->loadMediaFromPathOrURL(paths);
        if (!SpinUntil([&] { return announced; }, 120000)) {
            return false;
        }
        Idle();
        QTest::qWait(200);
        return true;
    }
    // The share of the knob's middle column that shows the knob grey on the screen.
    double KnobShare(OverlayScroller* scroller) {
        const std::unique_ptr<WindowPixels> shot = Grab();
        // The knob's rectangle is in the scroller's own coordinates and the grabbed pixels are in
        // the window's, so the scroller's origin is added to both x and y.
        const QRectF knob = scroller->knobRect();
        const QPoint origin = InWindow(scroller).topLeft();
        const int x = origin.x() + static_cast<int>(knob.center().x());
        int grey = 0;
        int all = 0;
        // Three rows are left out at each end of the knob. A knob from 10 to 50 is read at rows 13
        // to 46, 34 in all.
        for (int y = static_cast<int>(knob.top()) + 3; y < static_cast<int>(knob.bottom()) - 3; ++y) {
            ++all;
            grey += Near(shot->rgb(x, origin.y() + y), 0x4d, 0x4d, 0x4d) ? 1 : 0;
        }
        // A knob six pixels high or less gives no rows to read and counts as not shown, which also
        // avoids a division by zero.
        return all == 0 ? 0.0 : double(grey) / all;
    }
    // Null until a test fills them: OpenWithStills() sets both, while the divider test sets only
    // view.
    VE2ViewController* view = nullptr;
    VEResourceViewController* grid = nullptr;
};

TEST_F(KitPlacementWindowTest, LibraryGridScrollerShowsWhileWheeledAndFades) {
    ASSERT_TRUE(OpenWithStills());
    MouseTrackingCollectionView* list = grid->collectionView();
    OverlayScrollAdaptor* overlay = OverlayScrollAdaptor::Of(list);
    ASSERT_NE(overlay, nullptr);
    OverlayScroller* scroller = overlay->verticalScroller();
    ASSERT_NE(scroller, nullptr);
    ASSERT_GT(scroller->maximum(), 0) << "60 stills overflow the grid";
    // The grid's content runs under the scroller, to the right edge.
    EXPECT_EQ(list->viewport()->width(), list->width());
    EXPECT_EQ(InWindow(scroller).right(), InWindow(list).right());
    // The scroller must have faded completely first, so that the grey read later can only come
    // from the wheel turn.
    ASSERT_TRUE(SpinUntil([&] { return scroller->alpha() == 0.0; }, 5000));

    const QPointF at(40, 40);
    // An angle delta of -240 is two wheel notches of 120 each, scrolling down. The pixel delta
    // stays empty, as with a plain mouse wheel.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marks the event as coming from the window system. It is then handed to notify() directly,
    // because sendEvent() would clear the mark.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(list->viewport(), &wheel);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(50);
    EXPECT_GT(KnobShare(scroller), 0.9);
    // Timed from the wheel turn, so the time spent on the first grab counts towards the 1500 ms.
    ASSERT_TRUE(SpinUntil([&] { return clock.elapsed() >= 1500; }, 3000));
    QTest::qWait(50);
    EXPECT_LT(KnobShare(scroller), 0.1);
}

TEST_F(KitPlacementWindowTest, UpperDividerLightsUnderThePointerAndDrags) {
    ASSERT_TRUE(OpenWithDemo());
    view = window->videoEditorView();
    auto* split = qobject_cast<SplitView*>(view->topSplitView());
    ASSERT_NE(split, nullptr);
    // QSplitter keeps handle 0 hidden. Handle 1 lies between the first two panes and is divider 0
    // in mousehoverInDivider(), where -1 means none.
    QSplitterHandle* handle = split->handle(1);
    ASSERT_TRUE(handle->isVisible());
    // The drawn divider: the handle's middle column.
    const int dividerX = handle->mapTo(window.get(), QPoint(handle->contentsRect().left(), 0)).x();
    const int y = handle->mapTo(window.get(), QPoint(0, handle->height() / 2)).y();

    QTest::mouseMove(window.get(), QPoint(dividerX, y));
    ASSERT_TRUE(SpinUntil([&] { return split->mousehoverInDivider() == 0; }, 3000));
    QTest::qWait(50);
    std::unique_ptr<WindowPixels> shot = Grab();
    // Three rows over 80 points show that the line is lit along its length. Blue must pass 120 and
    // exceed red by more than 80: (30, 90, 200) passes, while a grey fails whatever its
    // brightness.
    for (int dy : {-40, 0, 40}) {
        const std::array<int, 3> px = shot->rgb(dividerX, y + dy);
        EXPECT_GT(px[2], 120) << dy;
        EXPECT_GT(px[2], px[0] + 80) << dy;
    }
    QTest::mouseMove(window.get(), QPoint(dividerX - 10, y));
    ASSERT_TRUE(SpinUntil([&] { return split->mousehoverInDivider() == -1; }, 3000));
    QTest::qWait(50);
    shot = Grab();
    EXPECT_TRUE(Near(shot->rgb(dividerX, y), 0x1e, 0x1e, 0x1e, 3));

    // Pressed one point beside it and dragged 40 pt, the divider follows.
    const int before = split->sizes().value(0);
    const QPoint press = handle->mapFrom(window.get(), QPoint(dividerX - 1, y));
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, press);
    // The handle moves along with the divider, so each point is fixed in window coordinates and
    // mapped into the handle again just before it is sent. From dividerX - 1 to dividerX + 39 the
    // pointer travels 40.
    for (int dx = 10; dx <= 40; dx += 10) {
        QTest::mouseMove(handle, handle->mapFrom(window.get(), QPoint(dividerX - 1 + dx, y)));
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFrom(window.get(), QPoint(dividerX + 39, y)));
    EXPECT_EQ(split->sizes().value(0), before + 40);
}

TEST_F(KitPlacementWindowTest, ColourDialogShowsItsButtonsAtTheComputedPlaces) {
    ASSERT_TRUE(OpenWithDemo());
    JCocoaColorPanel panel;
    panel.setCurrentColor(QColor(30, 90, 200));
    QDialog* dialog = panel.delegate()->panel();
    JNSPanelContentsWrapper* wrapper = panel.delegate()->wrapper();
    // The real modal session, not the fixture's scripted answers.
    ModalRunner* scripted = InstallModalRunner(nullptr);
    bool checked = false;
    int tries = 0;
    int exposedTicks = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Gives up after 100 ticks of 50 ms, about five seconds. Rejecting the dialog lets exec()
        // return, so the test fails on checked instead of hanging.
        if (++tries > 100) {
            dialog->reject();
            return;
        }
        const bool exposed = dialog->isVisible() && dialog->windowHandle() != nullptr && dialog->windowHandle()->isExposed();
        // Counts exposed ticks in a row; a single tick without exposure starts the count again.
        exposedTicks = exposed ? exposedTicks + 1 : 0;
        // Painted by the second tick after it was exposed.
        if (exposedTicks < 3 || checked) {
            return;
        }
        const PanelContentsLayout layout =
            PanelContentsLayout::Compute(QSizeF(wrapper->size()), QSizeF(wrapper->okButton()->sizeHint()),
                                         QSizeF(wrapper->cancelButton()->sizeHint()), wrapper->panelContentsMargins());
        EXPECT_EQ(wrapper->okButton()->geometry(), layout.ok.toRect());
        EXPECT_EQ(wrapper->cancelButton()->geometry(), layout.cancel.toRect());
        XSync(display(), kXlibFalse);
        WindowPixels shot(display(), static_cast<Window>(dialog->winId()), dialog->width(), dialog->height());
        // A failed assertion here leaves only this lambda. The dialog stays up and a later tick
        // tries again until the limit is reached.
        ASSERT_TRUE(shot.valid());
        // The layout is in the wrapper's coordinates and the shot in the dialog's. Only the
        // vertical offset is added, so the columns match as long as the wrapper starts at the
        // dialog's left edge.
        const int top = wrapper->mapTo(dialog, QPoint(0, 0)).y();
        // Each button's face differs from the band's background beside the buttons, and holds its
        // title's ink.
        const std::array<int, 3> band = shot.rgb(static_cast<int>(layout.cancel.left()) - 5,
                                                 top + static_cast<int>(layout.ok.center().y()));
        for (const QRectF& button : {layout.ok, layout.cancel}) {
            int differing = 0;
            const int row = top + static_cast<int>(button.center().y());
            for (int x = static_cast<int>(button.left()) + 3; x < static_cast<int>(button.right()) - 3; ++x) {
                differing += Near(shot.rgb(x, row), band[0], band[1], band[2], 4) ? 0 : 1;
            }
            EXPECT_GT(differing, 3) << button.x();
        }
        // Set before the click, so a tick that arrives while the dialog closes does not repeat the
        // checks.
        checked = true;
        QTest::mouseClick(wrapper->cancelButton(), Qt::LeftButton);
    });
    poll.start();
    // The timer fires inside this call's event loop, so it has to be started before. Both the
    // Cancel click and the time limit give false here; checked tells them apart.
    EXPECT_FALSE(panel.exec());
    poll.stop();
    InstallModalRunner(scripted);
    EXPECT_TRUE(checked);
}

}  // namespace
