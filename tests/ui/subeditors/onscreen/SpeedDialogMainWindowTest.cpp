// The speed editors in the real main window on a private X server, over a 4 s clip dropped on the
// main row. The inspector's "Custom" opens the constant-speed dialog: cancelled it changes nothing,
// 2x with Done halves the clip on the timeline (read back from a grab at the clip's row) as one step
// that Ctrl+Z takes back, and a duration typed into the dialog's time field gives a one-second clip.
// The inspector's "Edit Curve" opens the speed editor: the middle key point dragged to the 2x line
// and Done make the clip shorter as one step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "EditorCoordinationFixture.h"
#include "base/CommandManager.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/MediaAttFoldViewController.h"
#include "inspector/PlaySpeedOpt.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorLaunchers.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/SubEditorWindows.h"
#include "shell/VE2ViewController.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/speed/AVPlayerSpeedUpdateController.h"
#include "subeditors/speed/SpeedCurveViewController.h"
#include "subeditors/speed/SpeedPresets.h"
#include "support/ScriptedAlerts.h"
#include "support/MediaFixtures.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

// Compares channel by channel with the limit included: at tolerance 10, a red of 50 still counts
// as near 40 and 51 does not. One channel outside the limit is enough to make the colours differ.
bool SpeedDialogMainWindowNear(const std::array<int, 3>& rgb, const std::array<int, 3>& other, int tolerance) {
    return std::abs(rgb[0] - other[0]) <= tolerance && std::abs(rgb[1] - other[1]) <= tolerance &&
           std::abs(rgb[2] - other[2]) <= tolerance;
}

// OpenWithDemo fills `view` and `table`, DropOnMainRow needs both, and PrepareClip fills the
// clip's pointers. The order in a test is therefore OpenWithDemo, then PrepareClip, then Duration,
// BodyEnd and RunDialog.
class SpeedDialogMainWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    // Hides the base class's function of the same name and calls it first, since `window` is used
    // straight after. The result is false when the timeline table does not exist or is not
    // visible.
    bool OpenWithDemo() {
        if (!MainWindowScreen::OpenWithDemo()) {
            return false;
        }
        view = window->videoEditorView();
        // The launchers get a pointer to the fixture's own member, so the object lives as long as
        // the test body that clicks the inspector's buttons.
        view->launchers()->setWindows(&subEditors);
        view->projectLoader()->reloadTimelineDataAndUI();
        // Gives the event loop time to act on the reload before the table is looked up and its
        // visibility read.
        QTest::qWait(100);
        table = view->timelineWidgets() != nullptr ? view->timelineWidgets()->table() : nullptr;
        return table != nullptr && table->isVisible();
    }

    // Plays a drag from the library by hand: takes the mime data from the grid, then sends enter,
    // move and drop to the table. `data` owns the mime object and outlives the three events, which
    // hold only a raw pointer to it.
    bool DropOnMainRow() {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        std::unique_ptr<QMimeData> data;
        // The grid may not offer the imported item at once, so the search repeats for up to 10 s.
        // Both loops stop at the first item that yields data, so the first such tile is the one
        // dropped.
        if (!SpinUntil(
                [&] {
                    for (int section = 0; section < grid->numberOfSections(grid->collectionView()) && !data; ++section) {
                        for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section) && !data;
                             ++item) {
                            data = grid->writeItemsAtIndexPaths({CVIndexPath{section, item}});
                        }
                    }
                    return data != nullptr;
                },
                10000)) {
            return false;
        }
        const QRectF row = table->rectOfRow(RowOfType(TRACK_KIND_VIDEO));
        // Aims one unit right of time 0, at the middle of the main video row. The point is built
        // in table coordinates and converted, because the events below go to the viewport.
        const QPoint to =
            table->viewportPointFromTable(QPointF(table->rulerView()->posFromMsec(0.0) + 1.0, row.center().y())).toPoint();
        QWidget* target = table->viewport();
        // Enters 40 px to the right of the target so that the following move is a real change of
        // position before the drop.
        QDragEnterEvent enter(to + QPoint(40, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(to, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(to, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        Idle();
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // Clicks the inspector's "Custom" and, once the dialog is up, runs `inDialog` on it (retried
    // until the dialog has closed; after many tries the dialog is closed and the test fails).
    bool RunDialog(PlaySpeedOpt* speed, const std::function<void(AVPlayerSpeedUpdateController&)>& inDialog) {
        // These locals are captured by reference in `drive`. They stay alive while the dialog is
        // up because the mouse click further down does not return until the dialog's event loop
        // has ended.
        bool shown = false;
        int tries = 0;
        std::function<void()> drive;
        drive = [&] {
            // A pop-up still open is closed on each poll, before the dialog is handled, so that it
            // does not stay on top of it.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
            auto* dialog = qobject_cast<AVPlayerSpeedUpdateController*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                // Before the dialog has been seen, polling goes on for about 200 tries of 50 ms,
                // some 10 s. Once it has been seen, finding no visible dialog means that it
                // closed, and no further timer is set.
                if (!shown && ++tries < 200) {
                    QTimer::singleShot(50, window.get(), drive);
                }
                return;
            }
            shown = true;
            // The counter is shared with the wait above, so polls spent waiting also use up these
            // tries. Rejecting the dialog ends its event loop; without that the test would hang in
            // exec().
            if (++tries > 200) {
                ADD_FAILURE() << "the dialog does not close";
                dialog->reject();
                return;
            }
            // `inDialog` can run more than once if the dialog stays open, so callbacks should
            // assign their results and not add them up.
            inDialog(*dialog);
            if (dialog->isVisible()) {
                QTimer::singleShot(50, window.get(), drive);
            }
        };
        // The first poll has to be scheduled before the click, since the click blocks inside the
        // dialog's own loop and nothing after it runs until the dialog is gone.
        QTimer::singleShot(50, window.get(), drive);
        // The dialog runs in its own event loop as in the program.
        modals.answer = [](QDialog& dialog) { return dialog.exec(); };
        // The last segment is found from the size of the title map, so the index follows the
        // number of speeds offered.
        QAbstractButton* custom = speed->segment(static_cast<int>(PlaySpeedOpt::SpeedTitleMap().size()) - 1);
        QTest::mouseClick(custom, Qt::LeftButton);
        Idle();
        // Takes the handler away again so that it applies only to the dialog opened by this click.
        modals.answer = nullptr;
        // True means that the dialog came up; what it did to the clip is for the caller to check.
        return shown;
    }

    // A clip of `seconds` (4 s unless told) imported, dropped on the main row, selected; its
    // inspector module shown.
    void PrepareClip(int seconds = 4) {
        // The ASSERT macros need a void function and leave only this one when they fail. Callers
        // therefore follow with ASSERT_FALSE(HasFatalFailure()) before they use the pointers set
        // here.
        const std::string length = std::to_string(seconds);
        // The length is part of the name, so clips of different lengths do not overwrite each
        // other.
        const std::string file = scratch / (length + "-seconds.mp4");
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=" + length, "-f", "lavfi", "-i",
                                       "sine=frequency=440:duration=" + length, "-c:v", "libx264", "-preset",
                                       "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file}));
        ASSERT_TRUE(ImportThroughAddMedias(file, view->libraryPane()->addSourceButton()));
        ASSERT_TRUE(DropOnMainRow());
        VideoTrack* mainTrack = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
        ASSERT_EQ(mainTrack->GetChildCount(), 1);
        block = dynamic_cast<BlockBase*>(mainTrack->GetChild(0));
        ASSERT_NE(block, nullptr);
        cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
        ASSERT_NE(cell, nullptr);
        // The model has its block before the row has a view for it, so the view is waited for
        // before front() is called on the list.
        ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
        // With 8 s fitted, a 4 s clip takes about half the width and leaves empty row to its
        // right, where BodyEnd samples the background. A 10 s clip runs past the range, but its
        // centre at 5 s can still be clicked.
        view->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
        QTest::qWait(200);
        clipView = cell->clipCells().front();
        // Selecting the clip comes before the property pane is read, because the pane looked up
        // next has to be the one for this clip.
        QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
        Idle();
        auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
        ASSERT_NE(pane, nullptr);
        auto* panel = pane->findChild<MediaAttFoldViewController*>();
        ASSERT_NE(panel, nullptr);
        speed = dynamic_cast<PlaySpeedOpt*>(panel->moduleWithCode(MODULE_PLAY_SPEED));
        ASSERT_NE(speed, nullptr);
        // The inspector scrolls, so the speed row is brought into view before a test clicks on it.
        panel->scrollArea()->ensureWidgetVisible(speed->segment(0));
        QTest::qWait(100);
    }
    // Milliseconds, read from the model at each call, so the value follows edits and undo, even
    // while an editor is still open.
    double Duration() const { return block->GetEnd() - block->GetStart(); }
    // Where the clip's body ends in the grab, along the middle of its row as it was at 4 s.
    int BodyEnd(const QRect& oldRect) {
        // `oldRect` is in window coordinates and is the clip's rectangle before the edit. With
        // left 100 and width 200, a clip at 2x should give a result of about 200. If no pixel
        // differs from the background the result is -1.
        std::unique_ptr<WindowPixels> pixels = Grab();
        const int y = oldRect.center().y();
        // The background is taken from the same grab, 30 px past the old end. The scan stops at 20
        // px past it, so the sample lies outside the scanned stretch.
        const auto background = pixels->rgb(oldRect.right() + 30, y);
        int last = -1;
        for (int x = oldRect.left(); x <= oldRect.right() + 20; ++x) {
            // Keeps the last differing pixel and does not stop at the first match, so a spot
            // inside the body that has the background's colour does not cut the result short.
            if (!SpeedDialogMainWindowNear(pixels->rgb(x, y), background, 10)) {
                last = x;
            }
        }
        return last;
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    SubEditorWindows subEditors;
    // Points at the child of the main track. The tests read the same object before the edit, after
    // it and after undo.
    BlockBase* block = nullptr;
    LTimelineTableCellView* cell = nullptr;
    LTimelineClipView* clipView = nullptr;
    PlaySpeedOpt* speed = nullptr;
};

// Does its own setup. The locals `block`, `cell`, `clipView` and `speed` hide the fixture's
// fields, which stay null here, so Duration() must not be called in this test.
TEST_F(SpeedDialogMainWindowTest, CustomSpeedFromTheInspectorRetimesTheClipAsOneStep) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string clip = scratch / "four-seconds.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=4", "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=4", "-c:v", "libx264", "-preset", "ultrafast",
                                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip}));
    ASSERT_TRUE(ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()));
    ASSERT_TRUE(DropOnMainRow());
    VideoTrack* mainTrack = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 1);
    auto* block = dynamic_cast<BlockBase*>(mainTrack->GetChild(0));
    ASSERT_NE(block, nullptr);
    const auto duration = [&] { return block->GetEnd() - block->GetStart(); };
    // A frame at 25 fps lasts 40 ms, so 45 ms allows the clip to be one frame longer or shorter.
    EXPECT_NEAR(duration(), 4000.0, 45.0);
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(200);

    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<MediaAttFoldViewController*>();
    ASSERT_NE(panel, nullptr);
    auto* speed = dynamic_cast<PlaySpeedOpt*>(panel->moduleWithCode(MODULE_PLAY_SPEED));
    ASSERT_NE(speed, nullptr);
    panel->scrollArea()->ensureWidgetVisible(speed->segment(0));
    QTest::qWait(100);

    // Where the clip's body ends in the grab, along the middle of its row.
    const QRect oldRect = InWindow(clipView);
    // `oldRect` is fixed before the first edit, so later calls measure against the 4 s position
    // even when the clip view has changed its size.
    const auto bodyEnd = [&]() {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const int y = oldRect.center().y();
        const auto background = pixels->rgb(oldRect.right() + 30, y);
        int last = -1;
        for (int x = oldRect.left(); x <= oldRect.right() + 20; ++x) {
            if (!SpeedDialogMainWindowNear(pixels->rgb(x, y), background, 10)) {
                last = x;
            }
        }
        return last;
    };
    // Proves that the measurement finds the full clip before anything is changed, so a later
    // difference can be put down to the speed.
    ASSERT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - oldRect.right()) <= 4; }, 5000)) << bodyEnd();
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    // Import and drop may have left steps of their own. With the stack emptied, CanUndo() speaks
    // only of the speed change.
    commands.Clear();

    ASSERT_NE(speed->videoProperty(), nullptr);
    ASSERT_TRUE(speed->segment(7)->isEnabled());
    // Cancelled: nothing changes, no step.
    ASSERT_TRUE(RunDialog(speed, [](AVPlayerSpeedUpdateController& d) {
        // A speed is chosen before Cancel so that there is a choice to throw away.
        QTest::mouseClick(d.segmentButton(4), Qt::LeftButton);
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
    }));
    EXPECT_NEAR(duration(), 4000.0, 45.0);
    EXPECT_FALSE(commands.CanUndo());

    // 2x and Done: half the length, one step; the grab shows the shorter body.
    double durationShown = 0;
    ASSERT_TRUE(RunDialog(speed, [&](AVPlayerSpeedUpdateController& d) {
        QTest::mouseClick(d.segmentButton(4), Qt::LeftButton);
        // Read before Done, while the dialog is open: it shows that picking 2x already changed the
        // time field, 4000 / 2 = 2000 ms.
        durationShown = d.durationStepperField()->timeValue();
        QTest::mouseClick(d.doneButton(), Qt::LeftButton);
    }));
    EXPECT_NEAR(durationShown, 2000.0, 45.0);
    EXPECT_NEAR(duration(), 2000.0, 45.0);
    const int halfEnd = oldRect.left() + oldRect.width() / 2;
    // The model changes first and the drawing follows, so the grab is repeated until the body ends
    // within 6 px of the middle.
    EXPECT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - halfEnd) <= 6; }, 10000))
        << "body ends at " << bodyEnd() << ", expected about " << halfEnd;
    ASSERT_TRUE(commands.CanUndo());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_NEAR(duration(), 4000.0, 45.0);
    // One Ctrl+Z both restored the length and emptied the stack, so the retiming was a single
    // command.
    EXPECT_FALSE(commands.CanUndo()) << "the speed was one step";
    EXPECT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - oldRect.right()) <= 4; }, 10000)) << bodyEnd();

    // The duration typed as 00:00:01:00 (a click on the seconds, "1", Return, then the frames "0").
    QTest::mouseClick(cell, Qt::LeftButton, {}, InWindow(clipView).center() - oldRect.topLeft() + clipView->geometry().topLeft());
    // The point clicked is the clip's centre in window coordinates, less the old top left corner,
    // plus the clip's position in the cell. That turns it into the cell's own coordinates.
    Idle();
    ASSERT_TRUE(RunDialog(speed, [&](AVPlayerSpeedUpdateController& d) {
        LStepperTimeField* field = d.durationStepperField();
        QTest::mouseClick(field, Qt::LeftButton, {}, field->fieldRectForIndex(3).center().toPoint());
        QTest::keyClick(field, Qt::Key_1);
        QTest::keyClick(field, Qt::Key_Return);
        durationShown = field->timeValue();
        QTest::mouseClick(d.doneButton(), Qt::LeftButton);
    }));
    // The typed value must be met to 1 ms, while the clip's own length below may be off by about a
    // frame.
    EXPECT_NEAR(durationShown, 1000.0, 1.0);
    EXPECT_NEAR(duration(), 1000.0, 45.0);
    const int quarterEnd = oldRect.left() + oldRect.width() / 4;
    EXPECT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - quarterEnd) <= 6; }, 10000))
        << "body ends at " << bodyEnd() << ", expected about " << quarterEnd;
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_NEAR(duration(), 4000.0, 45.0);
    EXPECT_FALSE(commands.CanUndo());
}

// On a 10 s clip, "0" and "5" typed into the seconds of the dialog's 00:00:10:00, keys and clicks
// sent to the dialog's window, then Done: exactly a 5 s clip at twice the speed (the first "0" is a
// digit on its way to "05", not a duration of 0 held to the shortest one).
TEST_F(SpeedDialogMainWindowTest, SecondsTypedIntoTheDialogGiveExactlyThatDuration) {
    ASSERT_TRUE(OpenWithDemo());
    PrepareClip(10);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(Duration(), 10000.0, 45.0);
    // The real length is kept because the encoded file may not be exactly 10000 ms. The expected
    // speed is taken from it: 10000 / 5000 = 2.0.
    const double before = Duration();
    QString opened;
    QString typed;
    double speedChosen = 0;
    ASSERT_TRUE(RunDialog(speed, [&](AVPlayerSpeedUpdateController& d) {
        // Events go to the native window and not to the field, so Qt itself finds the widget under
        // the mouse and the one with focus. The ASSERT below leaves only this lambda; RunDialog
        // would then call it again.
        QWindow* dialogWindow = d.windowHandle();
        ASSERT_NE(dialogWindow, nullptr);
        LStepperTimeField* field = d.durationStepperField();
        opened = field->timeFieldStringValueFormat();
        // The field's rectangle is in its own coordinates and is mapped to the dialog, whose top
        // left corner is the origin of the window's events.
        const QPoint seconds = field->mapTo(&d, field->fieldRectForIndex(3).center().toPoint());
        QTest::mouseClick(dialogWindow, Qt::LeftButton, {}, seconds);
        QTest::keyClick(dialogWindow, Qt::Key_0);
        QTest::keyClick(dialogWindow, Qt::Key_5);
        // Read with no Return pressed, so the two digits alone must have set the seconds.
        typed = field->timeFieldStringValueFormat();
        QTest::mouseClick(dialogWindow, Qt::LeftButton, {}, d.doneButton()->mapTo(&d, d.doneButton()->rect().center()));
        // Read after Done, which is possible because the dialog object still exists while this
        // callback runs inside its loop.
        speedChosen = d.speedValue();
    }));
    EXPECT_EQ(opened.toStdString(), "00:00:10:00");
    EXPECT_EQ(typed.toStdString(), "00:00:05:00");
    EXPECT_NEAR(speedChosen, before / 5000.0, 0.01);
    EXPECT_NEAR(Duration(), 5000.0, 1.0);
}

TEST_F(SpeedDialogMainWindowTest, TheCurveEditorsMilestoneDragShortensTheClipAsOneStep) {
    ASSERT_TRUE(OpenWithDemo());
    PrepareClip();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(Duration(), 4000.0, 45.0);
    const QRect oldRect = InWindow(clipView);
    ASSERT_TRUE(SpinUntil([&] { return std::abs(BodyEnd(oldRect) - oldRect.right()) <= 4; }, 5000));
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();

    // Filled in by `drive` while the editor is open and checked after it has closed.
    QString title;
    bool pausedAfterDrag = false;
    double editorRetimed = 0;
    bool playedToEnd = false;
    double editorEndReport = 0;
    int tries = 0;
    std::function<void()> drive;
    drive = [&] {
        auto* sub = qobject_cast<VESubWindowController*>(QApplication::activeModalWidget());
        auto* editor = sub != nullptr ? dynamic_cast<SpeedCurveViewController*>(sub->getViewController()) : nullptr;
        // At 50 ms a poll this gives the editor about 15 s. Closing the window is needed on this
        // path too, since otherwise exec() would not return.
        if (++tries > 300) {
            ADD_FAILURE() << "the speed editor did not come up or close";
            if (sub != nullptr) {
                sub->setQuitType(1);
                sub->close();
            }
            return;
        }
        // The window can be up before its controller has a property manager, so all three
        // conditions are polled together before the canvas is touched.
        if (editor == nullptr || editor->propertyMgr() == nullptr || !sub->isVisible()) {
            QTimer::singleShot(50, window.get(), drive);
            return;
        }
        title = sub->windowTitle();
        CurveCanvasView* canvas = editor->curveCanvasView();
        int n = 0;
        // The returned array is freed here on both paths, while the points it refers to are not.
        SpeedCurvePoint** keys = GetCurveKeyPoints(canvas->curve(), &n);
        if (n != 5) {
            std::free(keys);
            ADD_FAILURE() << "the flat curve has " << n << " key points";
            sub->setQuitType(1);
            sub->close();
            return;
        }
        // Copied by value before the array is freed, and before the drag changes the curve. With
        // five points the index is 5 / 2 = 2, the middle one.
        const SpeedCurvePoint middle = *keys[n / 2];
        std::free(keys);
        const QPoint from = canvas->widgetPointOf(canvas->toUIPoint({middle.time, middle.value}));
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        // Widget y grows downwards, so subtracting moves the point up to a higher speed. The steps
        // of 10 px make it a drag with several changes, which must still end up as one undo step.
        for (int dy = 10; dy <= 50; dy += 10) {
            QTest::mouseMove(canvas, from - QPoint(0, dy));
        }
        QTest::mouseMove(canvas, from - QPoint(0, 56));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from - QPoint(0, 56));
        pausedAfterDrag = !editor->isPlaying();
        // Read before Done, to show that the clip is already retimed while the editor is open.
        editorRetimed = block->GetEnd() - block->GetStart();
        // Played from the start, the editor's player ends at the clip's new duration.
        QTest::mouseClick(editor->stopButton(), Qt::LeftButton);
        QTest::mouseClick(editor->playbackButton(), Qt::LeftButton);
        // The reported end is negative until the player reaches it. The wait runs inside the
        // editor's event loop.
        playedToEnd = SpinUntil([&] { return editor->endOfStreamAt() >= 0; }, 10000);
        editorEndReport = editor->endOfStreamAt();
        QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
    };
    // Scheduled before the click on the edit button, which blocks until the editor closes.
    QTimer::singleShot(50, window.get(), drive);
    modals.answer = [](QDialog& dialog) { return dialog.exec(); };
    QTest::mouseClick(speed->speedCurveEditButton(), Qt::LeftButton);
    Idle();
    modals.answer = nullptr;

    EXPECT_EQ(title, QStringLiteral("Speed Editor"));
    EXPECT_TRUE(pausedAfterDrag);
    // The exact length depends on the curve's shape, so it is measured and then bounded. 2000 ms
    // would mean 2x from end to end, but only the middle point was raised.
    const double retimed = Duration();
    EXPECT_LT(retimed, 3900.0) << "the middle of the clip plays at up to 2x";
    EXPECT_GT(retimed, 2000.0);
    EXPECT_NEAR(editorRetimed, retimed, 45.0) << "the editor wrote the curve into the clip as it changed";
    EXPECT_TRUE(playedToEnd);
    EXPECT_NEAR(editorEndReport, retimed, 41.0) << "the editor's player ends within a frame of the new duration";
    // The expected end scales with the measured length: at 3000 ms it is the left edge plus three
    // quarters of the old width.
    const int shorterEnd = oldRect.left() + static_cast<int>(oldRect.width() * retimed / 4000.0);
    EXPECT_TRUE(SpinUntil([&] { return std::abs(BodyEnd(oldRect) - shorterEnd) <= 6; }, 10000))
        << "body ends at " << BodyEnd(oldRect) << ", expected about " << shorterEnd;
    // Played from the start, the main player ends at the clip's new duration.
    view->playback()->seekToTime(0.0);
    Idle();
    table->setFocus();
    // Space starts playback from the time 0 sought above, and the wait then leaves 20 s for a clip
    // of less than 4 s.
    QTest::keyClick(table, Qt::Key_Space);
    EXPECT_TRUE(SpinUntil([&] { return view->macState() == 3; }, 20000)) << "the main timeline played to its end";
    EXPECT_NEAR(view->lastReportedTime(), retimed, 41.0) << "its end report within a frame of the new duration";
    ASSERT_TRUE(commands.CanUndo());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_NEAR(Duration(), 4000.0, 45.0);
    // The drag wrote to the clip more than once, yet a single undo empties the stack.
    EXPECT_FALSE(commands.CanUndo()) << "the whole edit was one step";
    EXPECT_TRUE(SpinUntil([&] { return std::abs(BodyEnd(oldRect) - oldRect.right()) <= 4; }, 10000));
}

TEST_F(SpeedDialogMainWindowTest, AConstantSpeedFromThePresetPickerThenDontSaveChangesNothing) {
    ASSERT_TRUE(OpenWithDemo());
    PrepareClip();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(Duration(), 4000.0, 45.0);
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();

    ScriptedAlerts alerts;
    alerts.answers = {1002};  // Don't Save
    bool pickerShown = false;
    bool pickerDrawn = false;
    bool customMarked = false;
    bool constantMarked = false;
    double editorRetimed = 0;
    int tries = 0;
    std::function<void()> drive;
    drive = [&] {
        auto* sub = qobject_cast<VESubWindowController*>(QApplication::activeModalWidget());
        auto* editor = sub != nullptr ? dynamic_cast<SpeedCurveViewController*>(sub->getViewController()) : nullptr;
        if (++tries > 300) {
            ADD_FAILURE() << "the speed editor did not come up";
            if (sub != nullptr) {
                sub->setQuitType(1);
                sub->close();
            }
            return;
        }
        if (editor == nullptr || editor->propertyMgr() == nullptr || !sub->isVisible()) {
            QTimer::singleShot(50, window.get(), drive);
            return;
        }
        // Set before the window is closed further down, so that the question about unsaved changes
        // is answered from the script and does not wait for a user.
        sub->setAlertService(&alerts);
        MouseTrackingCollectionView* strip = editor->speedPresetCollectionView();
        ::Display* x = display();
        // Grabs any top-level window, as both the editor and its pop-up are read. Pending events
        // are processed first so that painting happens, and XSync waits until the server has
        // carried out the drawing before pixels are read.
        auto grab = [&](QWidget* top) {
            QCoreApplication::processEvents();
            XSync(x, kXlibFalse);
            return std::make_unique<WindowPixels>(x, static_cast<Window>(top->winId()), top->width(), top->height());
        };
        // Whether the strip's tile `item` is drawn blue (selected) in the real strip.
        const auto tileBlue = [&](int item) {
            const QRect tile = strip->viewportRectForItem(CVIndexPath{0, item});
            // The tile's rectangle is relative to the strip's viewport, while the grab covers the
            // whole editor window, so the corner is mapped to that window.
            const QPoint at = strip->viewport()->mapTo(sub, tile.topLeft());
            auto pixels = grab(sub);
            int blue = 0;
            for (int y = at.y() + 4; y < at.y() + 60; ++y) {
                for (int xx = at.x() + 6; xx < at.x() + 78; ++xx) {
                    const auto c = pixels->rgb(xx, y);
                    // Blue here means red below 30, green from 121 to 179 and blue above 220.
                    blue += c[0] < 30 && c[1] > 120 && c[1] < 180 && c[2] > 220 ? 1 : 0;
                }
            }
            // The scan covers 72 x 56 = 4032 pixels, so about an eighth of them must be blue. Text
            // or an icon on the tile does not upset the result.
            return blue > 500;
        };
        // The selected Custom tile is drawn blue in the real strip.
        SpinUntil([&] { return customMarked = tileBlue(1) && !tileBlue(0); }, 5000);
        QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->viewportRectForItem(CVIndexPath{0, 0}).center());
        QWidget* popover = editor->constantPopover();
        // Both conditions are needed, because the picker is dereferenced below and its pointer can
        // be null until the pop-up has been filled.
        pickerShown = SpinUntil([&] { return popover->isVisible() && editor->constantPicker() != nullptr; }, 3000);
        if (pickerShown) {
            // Seven dark tiles with light text across the 644 x 111 pop-up.
            pickerDrawn = SpinUntil(
                [&] {
                    auto pixels = grab(popover);
                    int tiles = 0;
                    for (int i = 0; i < 7; ++i) {
                        int light = 0;
                        int dark = 0;
                        for (int y = 10; y < 80; ++y) {
                            // Tiles are 92 px apart, 7 x 92 = 644, and 10 px are left out at each
                            // side. For tile 5 the scan runs from x = 470 to 541.
                            for (int xx = i * 92 + 10; xx < i * 92 + 82; ++xx) {
                                const auto c = pixels->rgb(xx, y);
                                light += c[0] > 200 && c[1] > 200 && c[2] > 200 ? 1 : 0;
                                // A dark grey: red from 31 to 59, with blue within 5 of it. Green
                                // is not looked at.
                                dark += c[0] > 30 && c[0] < 60 && std::abs(c[0] - c[2]) < 6 ? 1 : 0;
                            }
                        }
                        // A tile counts only with both text and ground: over 20 light and over
                        // 1500 dark pixels out of 72 x 70 = 5040. An empty or unpainted area fails
                        // one of the two.
                        tiles += light > 20 && dark > 1500 ? 1 : 0;
                    }
                    return pixels->valid() && tiles == 7;
                },
                5000);
            MouseTrackingCollectionView* picker = editor->constantPicker()->speedCollectionView();
            QTest::mouseClick(picker->viewport(), Qt::LeftButton, {},
                              picker->viewportRectForItem(CVIndexPath{0, 5}).center());  // 4X
            // Read while the editor is open, before the change is dropped: 4000 / 4 = 1000 ms.
            editorRetimed = Duration();
            popover->close();
            // A constant speed lights the Constant tile, not Custom.
            constantMarked = SpinUntil([&] { return tileBlue(0) && !tileBlue(1); }, 5000);
        }
        sub->close();  // asks; Don't Save
    };
    // `drive` does its work once and sets no new timer afterwards; closing the editor at its end
    // lets the click below return.
    QTimer::singleShot(50, window.get(), drive);
    modals.answer = [](QDialog& dialog) { return dialog.exec(); };
    QTest::mouseClick(speed->speedCurveEditButton(), Qt::LeftButton);
    Idle();
    modals.answer = nullptr;

    EXPECT_TRUE(customMarked) << "the strip marks the flat curve's tile";
    EXPECT_TRUE(pickerShown);
    EXPECT_TRUE(pickerDrawn) << "seven tiles in the pop-up";
    EXPECT_NEAR(editorRetimed, 1000.0, 45.0) << "4X made the clip a quarter as long while editing";
    EXPECT_TRUE(constantMarked) << "the strip marks the constant speed's tile";
    ASSERT_EQ(alerts.texts.size(), 1u) << "closing with changes asks";
    // The clip was 1000 ms long during the edit, so this shows that it was put back and not merely
    // left alone.
    EXPECT_NEAR(Duration(), 4000.0, 45.0) << "Don't Save gives the clip its curve back";
    EXPECT_FALSE(commands.CanUndo()) << "and records nothing";
}

}  // namespace
