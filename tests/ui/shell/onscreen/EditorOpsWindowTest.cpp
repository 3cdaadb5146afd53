// The editor view's operations in the main window on a private X server, with input through
// QTest: the constant-speed dialog opened on a clip and cancelled, and a guide line added in the
// third colour and read back from the screen; the import step: media added through the add menu
// and the open dialog show as a tile with its thumbnail.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "EditorOpsFixture.h"
#include "bridge/SpeedPropertyMgrWrapper.h"
#include "bridgeviews/DragEmitorView.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/MouseOverButton.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorGuides.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorLaunchers.h"
#include "shell/VideoEditorWndController.h"
#include "support/LibraryToTimeline.h"
#include "util/NotificationCenter.h"
#include "MainWindowScreen.h"

namespace {

// Drives the main window with synthetic input and judges the outcome from both the model and
// grabbed pixels. Both tests start with OpenWithDemo, which also hands `editorWindows` to the
// launchers. Menus and dialogs block the call that opens them, so whatever answers them is set up
// beforehand: a timer that clicks Cancel in the first test, scripted handlers in the second.
// Painting and thumbnails lag behind the input, so screen readings are repeated for a limited
// number of tries.
class EditorOpsWindowTest : public MainWindowScreen<EditorOpsFixture> {
protected:
    bool OpenWithDemo() {
        if (!MainWindowScreen::OpenWithDemo()) {
            return false;
        }
        // The launchers belong to the window's view, so this has to wait until the window has
        // opened.
        window->videoEditorView()->launchers()->setWindows(&editorWindows);
        return true;
    }
};

TEST_F(EditorOpsWindowTest, TheConstantSpeedDialogCancelledAndAGuideInTheThirdColour) {
    StandInMirrors mirrors;
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = window->videoEditorView();
    BlockBase* block = PutClip(2.0);
    ASSERT_NE(block, nullptr);
    QTest::qWait(300);

    // The constant-speed dialog on that clip, cancelled by a click: no undo step.
    VideoTrack* track = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    TimelineTrackMirror* mainTrack = MirrorOf(track);
    ASSERT_NE(mainTrack, nullptr);
    // The speed wrapper is given this object's address. Being declared earlier, the clip is
    // destroyed after `speed`.
    StandInClip clip(block, mainTrack);
    std::shared_ptr<SpeedPropertyMgrWrapper> speed = SpeedPropertyMgrWrapper::create(view->currPlayerShared(), &clip);
    ASSERT_NE(speed, nullptr);
    bool shown = false;
    // Declared apart from its body because the lambda passes itself to the timer again. It
    // captures the locals around it by reference.
    std::function<void()> cancelWhenShown;
    int clicks = 0;
    cancelWhenShown = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Until the dialog appears the check reschedules itself every 50 ms. Once it has been
        // seen, a missing modal window means it closed, and the chain ends.
        if (modal == nullptr || !modal->isVisible()) {
            if (!shown) {
                QTimer::singleShot(50, window.get(), cancelWhenShown);
            }
            return;
        }
        shown = true;
        // Clicked again while it stays open; after many tries closed, so the test fails, not hangs.
        if (++clicks > 100) {
            ADD_FAILURE() << "the dialog does not close on Cancel";
            modal->close();
            return;
        }
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
        if (modal->isVisible()) {
            QTimer::singleShot(50, window.get(), cancelWhenShown);
        }
    };
    // Armed before the notification is posted, because the post does not return until the dialog
    // has closed.
    QTimer::singleShot(50, window.get(), cancelWhenShown);
    QVariantMap info;
    // The notification carries the wrapper under this key, so the dialog works on the same object
    // whose speed is checked below.
    info.insert(QString::fromLatin1(EditorLaunchers::kSpeedWrapperKey), QVariant::fromValue(speed));
    NotificationCenter::defaultCenter().post(QStringLiteral("VideoClipRequestEditConstantSpeedNotification"), nullptr,
                                             info);
    EXPECT_TRUE(shown) << "the dialog came up in a window";
    // Cancel must leave the speed at its normal 1.0.
    EXPECT_DOUBLE_EQ(speed->constantSpeed(), 1.0);
    ASSERT_TRUE(wrapper->timeline()->c_timeline()->GetCommandManager().CanUndo());
    view->opUndoButton()->setEnabled(true);
    view->opUndoButton()->click();
    Idle();
    // Had the cancelled dialog left a step, this Undo would have taken that one back and the track
    // would still hold one clip.
    EXPECT_EQ(track->GetChildCount(), 0) << "the undo took back the drop: the cancel left no step";
    view->opRedoButton()->setEnabled(true);
    // Redo puts the clip back, so that the preview has a picture again for the guide.
    view->opRedoButton()->click();
    Idle();
    ASSERT_EQ(track->GetChildCount(), 1);
    QTest::qWait(300);

    // Colour 3, then the add-vertical-guide button: the guide follows the pointer over the
    // picture and stays where the next press puts it.
    EditorGuides* guides = view->guides();
    // The index counts from zero, so 2 is the third colour.
    QTest::mouseClick(guides->lineColorButton(2), Qt::LeftButton);
    EXPECT_EQ(GetCurrentLineColor(), 0xFF4AFFu);
    QTest::mouseClick(guides->addVLineButton(), Qt::LeftButton);
    QWidget* picture = view->previewContainer()->holdView();
    ASSERT_NE(picture, nullptr);
    // The guide goes at 30% of the width, well away from the 80% column read at the end: 192
    // against 512 on a picture 640 wide.
    const QPoint at(picture->width() * 3 / 10, picture->height() / 2);
    QTest::qWait(100);
    QTest::mouseMove(picture, at);
    QTest::qWait(100);
    // One point further on, so this counts as a second real move; the click then lands at the same
    // place.
    QTest::mouseMove(picture, at + QPoint(1, 0));
    QTest::qWait(100);
    QTest::mouseClick(picture, Qt::LeftButton, {}, at + QPoint(1, 0));
    QTest::qWait(400);
    const QRect frame = InWindow(picture);
    int purple = 0;
    std::unique_ptr<WindowPixels> pixels;
    // Up to 20 tries, each with a new grab and a count restarted from zero, as the guide may be
    // painted late.
    for (int attempt = 0; attempt < 20 && purple < frame.height() / 4; ++attempt) {
        QTest::qWait(100);
        pixels = Grab();
        ASSERT_TRUE(pixels->valid());
        purple = 0;
        for (int py = frame.top() + 2; py < frame.bottom() - 2; ++py) {
            // Six pixels either side of the click allow for a small offset of the line. The break
            // counts a row once, so `purple` is a number of rows and can be compared with the
            // picture's height.
            for (int px = frame.left() + at.x() - 6; px <= frame.left() + at.x() + 6; ++px) {
                const std::array<int, 3> rgb = pixels->rgb(px, py);
                // 0xFF4AFF is red 255, green 74, blue 255; the ranges leave room for blending with
                // the picture behind.
                if (rgb[0] > 200 && rgb[1] > 40 && rgb[1] < 120 && rgb[2] > 200) {
                    ++purple;
                    break;
                }
            }
        }
    }
    EXPECT_GE(purple, frame.height() / 2) << "a vertical purple guide across the picture near x " << at.x();
    // Away from the guide the picture shows no purple column.
    int elsewhere = 0;
    for (int py = frame.top() + 2; py < frame.bottom() - 2; ++py) {
        // Uses the last grab of the loop above, so both columns come from the same frame.
        const std::array<int, 3> rgb = pixels->rgb(frame.left() + frame.width() * 8 / 10, py);
        elsewhere += rgb[0] > 200 && rgb[1] > 40 && rgb[1] < 120 && rgb[2] > 200 ? 1 : 0;
    }
    // The limit is a quarter of the rows, not zero, so some purple in the clip's own picture does
    // not fail the check.
    EXPECT_LT(elsewhere, frame.height() / 4);
}

TEST_F(EditorOpsWindowTest, ImportStepAddMediasGivesOneItemWhoseTileShowsItsThumbnail) {
    ASSERT_TRUE(OpenWithDemo());
    VE2ViewController* view = window->videoEditorView();
    const std::string clip = scratch / "import.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-c:v", "libx264",
                                   "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    EditorLibraryPane* pane = view->libraryPane();
    QWidget* area = pane->mResourceVC();
    const QRect areaRect = InWindow(area);
    ASSERT_GT(areaRect.width(), 100);
    // Returns how many of six hue ranges have more than 10 strongly coloured samples. Reading
    // every second pixel both ways takes about a quarter of the area, which is enough here and
    // quicker.
    const auto hues = [&](const WindowPixels& pixels) {
        int saturated = 0;
        std::array<int, 6> sextants{};
        for (int py = areaRect.top(); py <= areaRect.bottom(); py += 2) {
            for (int px = areaRect.left(); px <= areaRect.right(); px += 2) {
                const std::array<int, 3> rgb = pixels.rgb(px, py);
                const QColor c(rgb[0], rgb[1], rgb[2]);
                if (c.saturation() > 100 && c.value() > 80) {
                    ++saturated;
                    // Integer division sorts hues into ranges of 60 degrees: 130 / 60 gives range
                    // 2, and 359 / 60 gives 5.
                    ++sextants[static_cast<size_t>(std::clamp(c.hue() / 60, 0, 5))];
                }
            }
        }
        return std::count_if(sextants.begin(), sextants.end(), [](int n) { return n > 10; });
    };
    std::unique_ptr<WindowPixels> before = Grab();
    ASSERT_TRUE(before->valid());
    // The baseline must be below 3, or the same threshold after the import would prove nothing.
    EXPECT_LT(hues(*before), 3) << "the placeholder has no picture";

    // "Add Medias..." from the add menu; the open dialog answers with the clip.
    ScriptedMenus menus;
    // The menu and the open dialog both run inside the click further down, so their answers have
    // to be in place before it.
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, EditorLibraryPane::kAddMedias); };
    ScriptedModals modals;
    modals.answer = [&clip](QDialog& dialog) { return fwtest::OpenInFilePanel(dialog, clip); };
    bool announced = false;
    // Registered before the click, so that an import finishing early is not missed.
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), view,
                                                [&announced](QObject*, const QVariantMap&) { announced = true; });
    QTest::mouseClick(pane->addSourceButton(), Qt::LeftButton);
    // Can be checked straight after the click, without waiting, because the menu and the dialog
    // have been answered by the time it returns.
    ASSERT_EQ(menus.shown.size(), 1u);
    ASSERT_EQ(modals.names.size(), 1u);
    ASSERT_TRUE(SpinUntil([&] { return announced; }, 60000));
    Idle();
    // One import must give exactly one item; the next check finds it by the clip's path.
    ASSERT_EQ(wrapper->videoGroup()->contents().size(), 1);
    EXPECT_NE(wrapper->searchMediaNode(QString::fromStdString(clip)), nullptr);

    // The tile shows the clip's picture (testsrc2's hues), once its thumbnail is made.
    int seen = 0;
    // Tries for about 12 seconds, 60 times 200 ms, and stops as soon as three hue ranges show.
    for (int attempt = 0; attempt < 60 && seen < 3; ++attempt) {
        QTest::qWait(200);
        std::unique_ptr<WindowPixels> after = Grab();
        ASSERT_TRUE(after->valid());
        seen = static_cast<int>(hues(*after));
    }
    EXPECT_GE(seen, 3) << "the tile's thumbnail in the library area";
}

}  // namespace
