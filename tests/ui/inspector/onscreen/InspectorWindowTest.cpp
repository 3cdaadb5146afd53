// The inspector in the main window on a private X server, over the real bridge, model and player:
// the red/blue clip imported through the library's "Add Medias...", dropped on the main track, a
// click on its clip view shows the media panel in the property pane; a click on the horizontal
// flip flips the clip as one undo step, swaps the preview's red and blue halves and turns the
// button's border blue; the toolbar's undo brings all three back. The screen is read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include "app/PlayerInfo.h"
#include "app/ProjectInfo.h"
#include "base/TimeText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <cmath>

#include "EditorCoordinationFixture.h"
#include "app/VideoEffectLoader.h"
#include "base/CommandManager.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridge/ProjConfigWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/LStepperTimeField.h"
#include "controls/TitleColorButtons.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/StackDiscloseViewController.h"
#include "inspector/TransformOpt.h"
#include "inspector/AppearanceOpt.h"
#include "inspector/DenoiseOpt.h"
#include "inspector/OverlayInOutOpt.h"
#include "shell/VideoEditorWndController.h"
#include <QLineEdit>
#include "inspector/PlaySpeedOpt.h"
#include "inspector/ReverseOpt.h"
#include "controls/LiOSLikeSwitch.h"
#include "bridge/MediaPlayerWrapper.h"
#include "library/VEResourceViewController.h"
#include "model/MainTimeline.h"
#include "model/VideoTrack.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "support/MediaFixtures.h"
#include "support/UndoDepth.h"
#include "model/BlockBase.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "util/NotificationCenter.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

bool InspectorWindowReddish(const std::array<int, 3>& rgb) { return rgb[0] > 150 && rgb[1] < 90 && rgb[2] < 90; }
bool Bluish(const std::array<int, 3>& rgb) { return rgb[2] > 150 && rgb[0] < 90 && rgb[1] < 90; }
bool Near(const std::array<int, 3>& rgb, QColor colour, int tolerance = 12) {
    return std::abs(rgb[0] - colour.red()) <= tolerance && std::abs(rgb[1] - colour.green()) <= tolerance &&
           std::abs(rgb[2] - colour.blue()) <= tolerance;
}

class InspectorWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        // As the program does: the video-effect family builds the filters' programs, among them
        // the transformer's that places (and flips) every clip in the preview.
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }

    // Makes the red/blue clip and imports it through the add menu and the open dialog.
    bool ImportRedBlue(const std::string& clip) {
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=red:s=320x180:d=10,drawbox=x=160:w=160:h=180:c=blue:t=fill",
                                "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset",
                                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", clip})) {
            return false;
        }
        return ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()) &&
               wrapper->videoGroup()->contents().size() == 1;
    }

    // The library tile's drag data dropped on the main row at time 0.
    bool DropOnMainRow() {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        std::unique_ptr<QMimeData> data;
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
        const QPoint to =
            table->viewportPointFromTable(QPointF(table->rulerView()->posFromMsec(0.0) + 1.0, row.center().y())).toPoint();
        QWidget* target = table->viewport();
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

    // The preview picture's pixel at a fraction of its width, half way down.
    std::array<int, 3> PreviewAt(const WindowPixels& pixels, double fraction) const {
        const QRect rect = InWindow(view->previewContainer()->holdView());
        return pixels.rgb(rect.left() + static_cast<int>(rect.width() * fraction), rect.center().y());
    }
    bool PreviewShows(bool redLeft) {
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const auto left = PreviewAt(*pixels, 0.25);
                const auto right = PreviewAt(*pixels, 0.75);
                return redLeft ? InspectorWindowReddish(left) && Bluish(right) : Bluish(left) && InspectorWindowReddish(right);
            },
            15000);
    }
    // Whether the button's border, one pixel in from its left edge at half height, shows `colour`.
    bool BorderShows(QWidget* button, QColor colour) {
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const QRect rect = InWindow(button);
                for (int x = rect.left(); x <= rect.left() + 3; ++x) {
                    if (Near(pixels->rgb(x, rect.center().y()), colour)) {
                        return true;
                    }
                }
                return false;
            },
            5000);
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(InspectorWindowTest, ClickingAClipShowsItsPanelAndTheToolbarUndoesAFlip) {
    ASSERT_TRUE(OpenWithDemo());
    ASSERT_TRUE(ImportRedBlue(scratch / "redblue.mp4"));
    ASSERT_TRUE(DropOnMainRow());
    VideoTrack* mainTrack = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 1);
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the clip got a view";
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);

    // A click on the clip view shows the media panel (a video with audio) in the property pane.
    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr) << "a panel in the property pane";
    auto* panel = pane->findChild<MediaEditorViewController*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelIndex(), 0);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(view->settingContainer()->isAncestorOf(pane));
    auto* transform = dynamic_cast<TransformOpt*>(panel->moduleWithCode(MODULE_TRANSFORM));
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(panel->moduleWithCode(MODULE_AUDIO), nullptr);
    // Make the transform module's flip buttons visible in the pane.
    ASSERT_TRUE(SpinUntil([&] { return transform->horizontalFlipButton()->isVisible(); }, 5000));
    panel->scrollArea()->ensureWidgetVisible(transform->horizontalFlipButton());
    QTest::qWait(100);

    // The grab shows the panel: its module headers differ from the pane's background, and the
    // flip button has its plain grey border.
    {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect header = InWindow(transform->headerView());
        ASSERT_TRUE(QRect(0, 0, window->width(), window->height()).contains(header));
        std::array<int, 3> first = pixels->rgb(header.left() + 1, header.center().y());
        int differing = 0;
        for (int x = header.left(); x < header.right(); ++x) {
            const auto rgb = pixels->rgb(x, header.center().y());
            differing += std::abs(rgb[0] - first[0]) + std::abs(rgb[1] - first[1]) > 60 ? 1 : 0;
        }
        EXPECT_GT(differing, 5) << "the header's text and fold button are drawn";
    }
    EXPECT_TRUE(BorderShows(transform->horizontalFlipButton(), QColor(0x95, 0x95, 0x95)));
    ASSERT_TRUE(PreviewShows(true)) << "red left, blue right";

    // The horizontal flip: one undo step, the clip flipped, the button's border blue in the grab.
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();
    QTest::mouseClick(transform->horizontalFlipButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(commands.CanUndo());
    ASSERT_NE(transform->videoProperty(), nullptr);
    EXPECT_TRUE(transform->videoProperty()->isHFlip());
    QTest::mouseMove(view->opUndoButton());  // the pointer leaves the button: its plain border shows
    Idle();
    EXPECT_TRUE(BorderShows(transform->horizontalFlipButton(), QColor(0x33, 0x64, 0xB9)));
    EXPECT_FALSE(transform->flipResetButton()->isHidden());
    EXPECT_TRUE(PreviewShows(false)) << "the preview shows the flip: blue left, red right";

    // The toolbar's undo brings the clip and the button back.
    QTest::mouseClick(view->opUndoButton(), Qt::LeftButton);
    Idle();
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_FALSE(transform->videoProperty()->isHFlip());
    EXPECT_TRUE(BorderShows(transform->horizontalFlipButton(), QColor(0x95, 0x95, 0x95)));
    EXPECT_TRUE(transform->flipResetButton()->isHidden());
    EXPECT_TRUE(PreviewShows(true)) << "red left, blue right";

    // The appearance row's fold switch folds the other modules (the transform module's body shrinks
    // to nothing on the screen) and its title turns to "Expand All"; a second click opens them again.
    auto* appearance = dynamic_cast<AppearanceOpt*>(panel->moduleWithCode(MODULE_APPEARANCE));
    ASSERT_NE(appearance, nullptr);
    panel->scrollArea()->ensureWidgetVisible(appearance->foldExpandButton());
    QTest::qWait(100);
    const auto titleInk = [&] {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect rect = InWindow(appearance->foldExpandButton());
        const auto ground = pixels->rgb(rect.left() + 1, rect.top() + 1);
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const auto rgb = pixels->rgb(x, y);
                ink += std::abs(rgb[0] - ground[0]) + std::abs(rgb[1] - ground[1]) + std::abs(rgb[2] - ground[2]) > 90;
            }
        }
        return ink;
    };
    EXPECT_GT(titleInk(), 10) << "the switch's title is drawn";
    const int openHeight = transform->height();
    QTest::mouseClick(appearance->foldExpandButton(), Qt::LeftButton);
    EXPECT_TRUE(transform->isDisclosed()) << "folded";
    EXPECT_TRUE(SpinUntil([&] { return transform->height() < openHeight / 2; }, 5000))
        << transform->height() << " of " << openHeight;
    EXPECT_EQ(appearance->foldExpandButton()->text(), QStringLiteral("Expand All"));
    EXPECT_GT(titleInk(), 10);
    QTest::mouseClick(appearance->foldExpandButton(), Qt::LeftButton);
    EXPECT_FALSE(transform->isDisclosed()) << "open again";
    EXPECT_TRUE(SpinUntil([&] { return transform->height() == openHeight; }, 5000));
    EXPECT_EQ(appearance->foldExpandButton()->text(), QStringLiteral("Fold All"));
}

// G: one second of red, then one second of blue, imported and dropped on the main track. The speed,
// reverse and denoise modules of its panel change it with clicks: each change is one undo step that
// reaches the model, the clip's length on the timeline and the preview; Ctrl+Z on the timeline
// brings each back.
TEST_F(InspectorWindowTest, SpeedReverseAndDenoiseFromThePanelReachTheTimelineAndThePreview) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string clip = scratch / "red-then-blue.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=red:s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                                   "color=blue:s=320x180:r=25:d=1", "-filter_complex", "[0:v][1:v]concat=n=2:v=1:a=0",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    ASSERT_TRUE(ImportThroughAddMedias(clip, view->libraryPane()->addSourceButton()));
    ASSERT_TRUE(DropOnMainRow());
    VideoTrack* mainTrack = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 1);
    BlockBase* block = dynamic_cast<BlockBase*>(mainTrack->GetChild(0));
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(block->GetEnd() - block->GetStart(), 2000.0, 45.0);
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(200);

    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<MediaAttFoldViewController*>();
    ASSERT_NE(panel, nullptr);
    auto* speed = dynamic_cast<PlaySpeedOpt*>(panel->moduleWithCode(MODULE_PLAY_SPEED));
    auto* reverse = dynamic_cast<ReverseOpt*>(panel->moduleWithCode(MODULE_REVERSE));
    auto* denoise = dynamic_cast<DenoiseOpt*>(panel->moduleWithCode(MODULE_DENOISE));
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(reverse, nullptr);
    ASSERT_NE(denoise, nullptr);
    EXPECT_EQ(speed->selectedSegment(), 2) << "the clip plays at 1x";

    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_NE(player, nullptr);
    // The preview's centre at `ms` of the timeline, red or blue, and still so 400 ms of grabs later: a
    // seek asked for before (the click on the clip moves the play head) may show its frame after this
    // one is asked for, and the colour of the frame shown before this seek's would pass once.
    const auto previewAt = [&](double ms, bool blue) {
        player->seek(ms);
        QElapsedTimer held;
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const auto rgb = PreviewAt(*pixels, 0.5);
                if (!(blue ? Bluish(rgb) : InspectorWindowReddish(rgb))) {
                    held.invalidate();
                    return false;
                }
                if (!held.isValid()) {
                    held.start();
                }
                return held.elapsed() >= 400;
            },
            15000);
    };
    // The window x where the clip view's body ends, read from the grab along its middle: the last
    // pixel that differs from the row's background right of the old end.
    const QRect oldRect = InWindow(clipView);
    const auto bodyEnd = [&]() {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const int y = oldRect.center().y();
        const auto background = pixels->rgb(oldRect.right() + 30, y);
        int last = -1;
        for (int x = oldRect.left(); x <= oldRect.right() + 20; ++x) {
            if (!Near(pixels->rgb(x, y), QColor(background[0], background[1], background[2]), 10)) {
                last = x;
            }
        }
        return last;
    };
    ASSERT_TRUE(previewAt(750.0, false)) << "red at 0.75 s";
    ASSERT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - oldRect.right()) <= 4; }, 5000)) << bodyEnd();

    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();
    const auto undoByKey = [&] {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        Idle();
    };

    // "2x": the clip lasts one second, its body ends half way, the preview at 0.75 s shows blue.
    panel->scrollArea()->ensureWidgetVisible(speed->segment(3));
    QTest::qWait(100);
    QTest::mouseClick(speed->segment(3), Qt::LeftButton);
    Idle();
    EXPECT_NEAR(block->GetEnd() - block->GetStart(), 1000.0, 45.0);
    EXPECT_TRUE(commands.CanUndo());
    const int halfEnd = oldRect.left() + oldRect.width() / 2;
    EXPECT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - halfEnd) <= 6; }, 10000))
        << "body ends at " << bodyEnd() << ", expected about " << halfEnd;
    EXPECT_TRUE(previewAt(750.0, true)) << "blue at 0.75 s after 2x";
    undoByKey();
    EXPECT_NEAR(block->GetEnd() - block->GetStart(), 2000.0, 45.0);
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_TRUE(SpinUntil([&] { return std::abs(bodyEnd() - oldRect.right()) <= 4; }, 10000)) << bodyEnd();
    EXPECT_TRUE(previewAt(750.0, false)) << "red again after Ctrl+Z";

    // Reverse: blue at 0.25 s; Ctrl+Z: red.
    panel->scrollArea()->ensureWidgetVisible(reverse->reverseBtn());
    QTest::qWait(100);
    LiOSLikeSwitch::setAnimationDuration(0);
    QTest::mouseClick(reverse->reverseBtn(), Qt::LeftButton, {}, reverse->reverseBtn()->rect().center());
    Idle();
    ASSERT_NE(reverse->videoProperty(), nullptr);
    EXPECT_TRUE(reverse->videoProperty()->reversePlaying());
    EXPECT_TRUE(previewAt(250.0, true)) << "blue first when reversed";
    undoByKey();
    EXPECT_FALSE(reverse->videoProperty()->reversePlaying());
    EXPECT_TRUE(previewAt(250.0, false)) << "red first again";
    EXPECT_FALSE(commands.CanUndo());

    // Denoise on: one step in the model; Ctrl+Z: off.
    panel->scrollArea()->ensureWidgetVisible(denoise->denoiseEnabledButton());
    QTest::qWait(100);
    QTest::mouseClick(denoise->denoiseEnabledButton(), Qt::LeftButton, {}, denoise->denoiseEnabledButton()->rect().center());
    Idle();
    ASSERT_NE(denoise->videoPropertyWrapper(), nullptr);
    EXPECT_TRUE(denoise->videoPropertyWrapper()->enableDenoise());
    EXPECT_TRUE(SpinUntil([&] { return !denoise->modifiedLabel()->isHidden(); }, 2000));
    undoByKey();
    EXPECT_FALSE(denoise->videoPropertyWrapper()->enableDenoise());
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_TRUE(SpinUntil([&] { return !denoise->denoiseEnabledButton()->isChecked(); }, 5000)) << "the panel follows";

    // Renaming G "Intro" in the appearance head: no undo step, its caption redrawn in the clip view,
    // the project modified (the save button enabled).
    auto* appearance = dynamic_cast<AppearanceOpt*>(panel->moduleWithCode(MODULE_APPEARANCE));
    ASSERT_NE(appearance, nullptr);
    wrapper->setNeedSaveProject(false);
    Idle();
    ASSERT_TRUE(SpinUntil([&] { return !window->saveButton()->isEnabled(); }, 3000));
    const QRect clipRect = InWindow(cell->clipCells().front());
    const std::unique_ptr<WindowPixels> before = Grab();
    panel->scrollArea()->ensureWidgetVisible(appearance->labelField());
    QLineEdit* name = appearance->labelField();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Intro"));
    Idle();
    EXPECT_EQ(block->GetTitle(), "Intro");
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_TRUE(wrapper->needSaveProject());
    EXPECT_TRUE(SpinUntil([&] { return window->saveButton()->isEnabled(); }, 3000));
    EXPECT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> after = Grab();
            int changed = 0;
            for (int y = clipRect.top(); y <= clipRect.bottom(); ++y) {
                for (int x = clipRect.left(); x <= clipRect.right(); ++x) {
                    const auto a = before->rgb(x, y);
                    const auto b = after->rgb(x, y);
                    changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60 ? 1 : 0;
                }
            }
            return changed > 10;
        },
        5000))
        << "the caption is drawn anew";
}

// G (red) on the main track and O (green) over it on the overlay track: selecting G, then O, swaps
// the pure-video panel for the overlay panel (their module headers in the grab); O's panel holds
// the overlay in/out module; switching O's entrance fade on is one undo step that the module shows as modified;
// Ctrl+Z switches it off again, and the preview shows O over G throughout.
TEST_F(InspectorWindowTest, AnOverlaysEntranceFadeIsSwitchedInItsPanelAndUndoneByKey) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string red = scratch / "g-red.mp4";
    const std::string green = scratch / "o-green.mp4";
    for (const auto& [path, colour] : {std::pair{red, "red"}, std::pair{green, "green"}}) {
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", std::string("color=") + colour + ":s=320x180:r=25:d=2",
                                       "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path}));
    }
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(red), QString::fromStdString(green)}, nullptr, false, {}, {},
                            [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    std::shared_ptr<ILibraryNode> g;
    std::shared_ptr<ILibraryNode> o;
    for (const std::shared_ptr<ILibraryNode>& node : wrapper->videoGroup()->contents()) {
        (node->name().startsWith(QStringLiteral("g-red")) ? g : o) = node;
    }
    ASSERT_NE(g, nullptr);
    ASSERT_NE(o, nullptr);
    TimelineWrapper* timeline = wrapper->timeline();
    for (const auto& [node, type] : {std::pair{g, TRACK_KIND_VIDEO}, std::pair{o, TRACK_KIND_OVERLAY}}) {
        ASSERT_TRUE(timeline->dragResourceBegin({node}));
        ASSERT_TRUE(timeline->dragUpdatePoistion(RowOfType(type) + 0.5, 0.0)) << type;
        ASSERT_TRUE(timeline->dragEnd({node}));
        Idle();
    }
    auto* mainCell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_OVERLAY)));
    ASSERT_NE(mainCell, nullptr);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty() && !mainCell->clipCells().empty(); }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 4000);
    QTest::qWait(200);
    // The shown panel and whether the header of its module `code` is drawn (text and fold button
    // differ from the header's own colour along its middle).
    const auto shownPanel = [&]() -> MediaAttFoldViewController* {
        auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
        if (pane == nullptr) {
            return nullptr;
        }
        for (MediaAttFoldViewController* candidate : pane->findChildren<MediaAttFoldViewController*>()) {
            if (candidate->isVisible()) {
                return candidate;
            }
        }
        return nullptr;
    };
    const auto headerDrawn = [&](MediaAttFoldViewController* shown, int code) {
        StackDiscloseViewController* module = shown->moduleWithCode(code);
        if (module == nullptr) {
            return false;
        }
        shown->scrollArea()->ensureWidgetVisible(module->headerView());
        QCoreApplication::processEvents();
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const QRect header = InWindow(module->headerView());
                const auto first = pixels->rgb(header.left() + 1, header.center().y());
                int differing = 0;
                for (int x = header.left(); x < header.right(); ++x) {
                    const auto rgb = pixels->rgb(x, header.center().y());
                    differing += std::abs(rgb[0] - first[0]) + std::abs(rgb[1] - first[1]) > 60 ? 1 : 0;
                }
                return differing > 5;
            },
            5000);
    };
    // G first: the pure-video panel with its speed module; then O: the overlay panel swaps in.
    QTest::mouseClick(mainCell, Qt::LeftButton, {}, mainCell->clipCells().front()->geometry().center());
    Idle();
    MediaAttFoldViewController* first = shownPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->panelIndex(), 1);
    EXPECT_EQ(first->moduleWithCode(MODULE_OVERLAY_IN_OUT), nullptr);
    EXPECT_TRUE(headerDrawn(first, MODULE_PLAY_SPEED)) << "the speed module's header in the grab";
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->clipCells().front()->geometry().center());
    Idle();
    MediaAttFoldViewController* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelIndex(), 2);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(headerDrawn(panel, MODULE_OVERLAY_IN_OUT)) << "the overlay in/out header in the grab";
    auto* inOut = dynamic_cast<OverlayInOutOpt*>(panel->moduleWithCode(MODULE_OVERLAY_IN_OUT));
    ASSERT_NE(inOut, nullptr) << "the overlay panel " << panel->panelIndex();

    MediaPlayerWrapper* player = view->currPlayer();
    ASSERT_NE(player, nullptr);
    const auto centreAt = [&](double ms) {
        player->seek(ms + 500.0);
        Idle();
        player->seek(ms);
        Idle();
        QTest::qWait(300);
        std::unique_ptr<WindowPixels> pixels = Grab();
        return PreviewAt(*pixels, 0.5);
    };
    const auto greenish = [](const std::array<int, 3>& rgb) { return rgb[1] > 100 && rgb[0] < 90 && rgb[2] < 90; };
    ASSERT_TRUE(SpinUntil([&] { return greenish(centreAt(100.0)); }, 15000)) << "O covers G";

    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();
    panel->scrollArea()->ensureWidgetVisible(inOut->fadeButton(0));
    QTest::qWait(100);
    LiOSLikeSwitch::setAnimationDuration(0);
    QTest::mouseClick(inOut->fadeButton(0), Qt::LeftButton, {}, inOut->fadeButton(0)->rect().center());
    Idle();
    ASSERT_NE(inOut->videoProperty(), nullptr);
    EXPECT_TRUE(inOut->videoProperty()->fadeInOutOverlay(0));
    EXPECT_TRUE(commands.CanUndo());
    // At 0.1 s O has only begun to fade in: G's red shows through.
    const auto reddish = [](const std::array<int, 3>& rgb) { return rgb[0] > 150 && rgb[1] < 100; };
    EXPECT_TRUE(SpinUntil([&] { return reddish(centreAt(100.0)); }, 15000)) << "O fades in over G";
    // The module marks itself: its "Modified" label is drawn in its header.
    ASSERT_TRUE(SpinUntil([&] { return inOut->modifiedLabel()->isVisible(); }, 3000));
    EXPECT_TRUE(SpinUntil(
        [&] {
            std::unique_ptr<WindowPixels> pixels = Grab();
            const QRect label = InWindow(inOut->modifiedLabel());
            const auto ground = pixels->rgb(label.left(), label.top());
            int ink = 0;
            for (int y = label.top(); y <= label.bottom(); ++y) {
                for (int x = label.left(); x <= label.right(); ++x) {
                    const auto rgb = pixels->rgb(x, y);
                    ink += std::abs(rgb[0] - ground[0]) + std::abs(rgb[1] - ground[1]) > 80 ? 1 : 0;
                }
            }
            return ink > 10;
        },
        5000))
        << "the modified label's text";

    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(inOut->videoProperty()->fadeInOutOverlay(0));
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_TRUE(SpinUntil([&] { return inOut->modifiedLabel()->isHidden(); }, 5000)) << "the panel follows";
    EXPECT_TRUE(SpinUntil([&] { return greenish(centreAt(100.0)); }, 15000)) << "O over G";
}

}  // namespace

namespace {

// The inspector's Duration module of the 10 s red/blue clip (opened with its fold button), every
// click and key sent to the main window: "0" and "5" typed into the seconds of the duration (00:00:10:00) change nothing while
// they are typed (the "0" is a digit on its way to "05", not a duration held to the shortest
// one); Apply gives exactly a 5 s clip as one undo step. Then "0" and "3" typed into the seconds of
// the end, ended by Return, and Apply: exactly 3 s, one more step; then "2" and "0" into the frames
// of the duration: 3 s and 20 frames, which the module's labels and the player's total read alike.
TEST_F(InspectorWindowTest, TimesTypedIntoTheDurationModuleGiveExactlyThoseTimesOneStepEach) {
    ASSERT_TRUE(OpenWithDemo());
    ASSERT_TRUE(ImportRedBlue(scratch / "redblue.mp4"));
    ASSERT_TRUE(DropOnMainRow());
    VideoTrack* mainTrack = wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 1);
    BlockBase* block = dynamic_cast<BlockBase*>(mainTrack->GetChild(0));
    ASSERT_NE(block, nullptr);
    const auto duration = [&] { return block->GetEnd() - block->GetStart(); };
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_VIDEO)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the clip got a view";
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);
    QWindow* top = window->windowHandle();
    ASSERT_NE(top, nullptr);
    const auto clickAt = [&](QWidget* widget, QPoint at) {
        QTest::mouseClick(top, Qt::LeftButton, {}, widget->mapTo(window.get(), at));
        Idle();
    };
    clickAt(cell, cell->clipCells().front()->geometry().center());
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<MediaEditorViewController*>();
    ASSERT_NE(panel, nullptr);
    StackDiscloseViewController* module = panel->moduleWithCode(MODULE_DURATION);
    ASSERT_NE(module, nullptr) << "the media panel has its Duration module";
    const auto fields = module->findChildren<LStepperTimeField*>();
    ASSERT_EQ(fields.size(), 3);
    auto* apply = module->findChild<QPushButton*>(QStringLiteral("applyButton"));
    ASSERT_NE(apply, nullptr);
    LStepperTimeField* end = module->findChild<LStepperTimeField*>(QStringLiteral("timeField1"));
    LStepperTimeField* length = module->findChild<LStepperTimeField*>(QStringLiteral("timeField2"));
    ASSERT_NE(end, nullptr);
    ASSERT_NE(length, nullptr);
    ASSERT_NEAR(duration(), 10000.0, 45.0);
    // A video's Duration module starts folded: its fold button opens it.
    if (module->disclosureIsClosed()) {
        panel->scrollArea()->ensureWidgetVisible(module->disclosureButton());
        QTest::qWait(100);
        clickAt(module->disclosureButton(), module->disclosureButton()->rect().center());
        ASSERT_TRUE(SpinUntil([&] { return !module->disclosureIsClosed() && length->height() > 10; }, 3000));
        QTest::qWait(StackDiscloseViewController::kFoldAnimationMs + 200);
    }
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();

    struct Entry {
        LStepperTimeField* field;
        int segment;  // 3 the seconds, 4 the frames
        Qt::Key first, second;
        bool endWithReturn;
        const char* shown;  // the field when the entry has ended
        double ms;          // the clip's duration after Apply
    };
    const double rate = wrapper->projSetting()->quickFrameRate();
    ASSERT_GE(rate, 21.0) << "frame 20 exists";
    const Entry entries[] = {{length, 3, Qt::Key_0, Qt::Key_5, false, "00:00:05:00", 5000.0},
                             {end, 3, Qt::Key_0, Qt::Key_3, true, "00:00:03:00", 3000.0},
                             {length, 4, Qt::Key_2, Qt::Key_0, true, "00:00:03:20", 3000.0 + 20000.0 / rate}};
    int steps = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.shown);
        // Clear of the module header that stays pinned at the pane's top.
        panel->scrollArea()->ensureWidgetVisible(e.field, 50, 120);
        QTest::qWait(100);
        const double before = duration();
        clickAt(e.field, e.field->fieldRectForIndex(e.segment).center().toPoint());
        QTest::keyClick(top, e.first);
        Idle();
        EXPECT_TRUE(e.field->isEntering());
        EXPECT_NEAR(duration(), before, 0.5) << "nothing applied while typing";
        QTest::keyClick(top, e.second);
        Idle();
        if (e.endWithReturn) {
            QTest::keyClick(top, Qt::Key_Return);
            Idle();
            EXPECT_FALSE(e.field->isEntering());
        }
        EXPECT_EQ(e.field->timeFieldStringValueFormat().toStdString(), e.shown);
        ASSERT_TRUE(apply->isEnabled());
        clickAt(apply, apply->rect().center());
        EXPECT_NEAR(duration(), e.ms, 0.5);
        EXPECT_EQ(fwtest::UndoDepth(commands), ++steps) << "one step per entry";
    }
    // The clip's times read as the player's clocks read them: in frames (3 s and 20 frames, which
    // in hundredths of a second would be another number), with the player's tooltip.
    for (const char* name : {"headerDurationLabel", "durationLabel"}) {
        auto* label = module->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text().toStdString(), "00:00:03.20") << name;
        EXPECT_EQ(label->toolTip().toStdString(), "Hours:minutes:seconds.frames") << name;
    }
    for (const char* name : {"headerDurationTimeLabel", "durationTimeLabel"}) {
        auto* label = module->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text().toStdString(), "00:00:00.00 - 00:00:03.20") << name;
    }
    EXPECT_TRUE(SpinUntil([&] { return view->playerDurLabel()->text() == QLatin1String("00:00:03.20"); }, 5000))
        << "the player's total reads " << view->playerDurLabel()->text().toStdString();
    EXPECT_EQ(view->playerDurLabel()->toolTip().toStdString(), "Hours:minutes:seconds.frames");
    // A project that takes its rate from its clips (-1) counts as the player's clock counts it, never
    // a negative zero.
    IPlayerInfo* player = wrapper->c_app()->GetCurrentProject()->GetPlayerInfo();
    ASSERT_NE(player, nullptr);
    int num = 0;
    int den = 0;
    player->GetFrameRate(num, den);
    player->SetFrameRate(-1, -1);
    commands.Undo();  // the module shows the clip's times afresh at each change
    commands.Redo();
    Idle();
    for (const char* name : {"headerDurationTimeLabel", "durationTimeLabel"}) {
        auto* label = module->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_EQ(label->text().toStdString(), "00:00:00.00 - " + MsToTimecode(static_cast<int64_t>(duration()), 25.0))
            << name;
    }
    player->SetFrameRate(num, den);
    // Undo takes each entry back in turn.
    commands.Undo();
    EXPECT_NEAR(duration(), 3000.0, 0.5);
    commands.Undo();
    EXPECT_NEAR(duration(), 5000.0, 0.5);
    commands.Undo();
    EXPECT_NEAR(duration(), 10000.0, 45.0);
}

}  // namespace
