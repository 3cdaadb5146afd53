// The look modules in the main window on a private X server, over the real bridge, model, player
// and the filters' GL programs: the red/blue clip F on the main track and the green clip O with a
// white box on an overlay track (placed centred at half size). O's panel shows the colours, chroma
// key and compositing modules; O's opacity at 0 lets F through until Ctrl+Z; switching the key on lets F's red through O's green while the white
// box stays; the "Difference" blend turns the box over red cyan; F's saturation dragged to -100
// turns its red grey. Each toolbar undo brings the previous picture back. The screen is read back
// at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <array>
#include <cmath>

#include "../ClipOptionsSupport.h"
#include "EditorCoordinationFixture.h"
#include "app/VideoEffectLoader.h"
#include "base/CommandManager.h"
#include "bridge/VideoPropertyMgrWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/StepSlider.h"
#include "inspector/ColorsOpt.h"
#include "inspector/CompositingOpt.h"
#include "inspector/GreenScreenOpt.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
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
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;
using Rgb = std::array<int, 3>;

bool LookWindowReddish(const Rgb& rgb) { return rgb[0] > 150 && rgb[1] < 90 && rgb[2] < 90; }
bool Greenish(const Rgb& rgb) { return rgb[1] > 150 && rgb[0] < 90 && rgb[2] < 90; }
bool LookWindowWhitish(const Rgb& rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200; }
bool Cyanish(const Rgb& rgb) { return rgb[0] < 70 && rgb[1] > 180 && rgb[2] > 180; }
bool Greyish(const Rgb& rgb) {
    return std::abs(rgb[0] - rgb[1]) <= 8 && std::abs(rgb[1] - rgb[2]) <= 8 && std::abs(rgb[0] - rgb[2]) <= 8;
}

class LookWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        // The video-effect family builds the filters' GL programs, as the program does.
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }

    // The library tile whose name holds `name`, dropped on the first row of `trackType` at time 0.
    bool DropTile(const QString& name, int trackType) {
        VEResourceViewController* grid = view->libraryPane()->mResourceVC();
        std::unique_ptr<QMimeData> data;
        if (!SpinUntil(
                [&] {
                    for (int section = 0; section < grid->numberOfSections(grid->collectionView()) && !data; ++section) {
                        for (int item = 0; item < grid->numberOfItemsInSection(grid->collectionView(), section) && !data;
                             ++item) {
                            const auto node = grid->baseMediaAtIndexPath(CVIndexPath{section, item});
                            if (node != nullptr && node->name().contains(name)) {
                                data = grid->writeItemsAtIndexPaths({CVIndexPath{section, item}});
                            }
                        }
                    }
                    return data != nullptr;
                },
                10000)) {
            return false;
        }
        const QRectF row = table->rectOfRow(RowOfType(trackType));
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

    // Clicks the first clip view of the row of `trackType`; answers the panel the pane shows.
    MediaAttFoldViewController* SelectClipOf(int trackType) {
        auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(trackType)));
        if (cell == nullptr || !SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) {
            return nullptr;
        }
        LTimelineClipView* clipView = cell->clipCells().front();
        QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
        Idle();
        auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
        if (pane == nullptr) {
            return nullptr;
        }
        // Panels shown before stay in the pane, hidden: the visible one is the clip's.
        for (MediaAttFoldViewController* panel : pane->findChildren<MediaAttFoldViewController*>()) {
            if (panel->isVisible()) {
                return panel;
            }
        }
        return nullptr;
    }

    // The preview picture's pixel at a fraction of its width, half way down.
    Rgb PreviewAt(const WindowPixels& pixels, double fraction) const {
        const QRect rect = InWindow(view->previewContainer()->holdView());
        return pixels.rgb(rect.left() + static_cast<int>(rect.width() * fraction), rect.center().y());
    }
    bool PreviewShows(double fraction, bool (*test)(const Rgb&), Rgb* last = nullptr) {
        return SpinUntil(
            [&] {
                std::unique_ptr<WindowPixels> pixels = Grab();
                const Rgb rgb = PreviewAt(*pixels, fraction);
                if (last != nullptr) {
                    *last = rgb;
                }
                return test(rgb);
            },
            15000);
    }
    // Whether a module's header is drawn: its text and fold button differ from its background.
    bool HeaderDrawn(StackDiscloseViewController* module) {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect header = InWindow(module->headerView());
        if (!QRect(0, 0, window->width(), window->height()).contains(header)) {
            return false;
        }
        const Rgb first = pixels->rgb(header.left() + 1, header.center().y());
        int differing = 0;
        for (int x = header.left(); x < header.right(); ++x) {
            const Rgb rgb = pixels->rgb(x, header.center().y());
            differing += std::abs(rgb[0] - first[0]) + std::abs(rgb[1] - first[1]) > 60 ? 1 : 0;
        }
        return differing > 5;
    }
    void Reveal(MediaAttFoldViewController* panel, QWidget* widget) {
        panel->scrollArea()->ensureWidgetVisible(widget, 10, 40);
        QTest::qWait(100);
        Idle();
    }
    void ToolbarUndo() {
        QTest::mouseClick(view->opUndoButton(), Qt::LeftButton);
        Idle();
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(LookWindowTest, KeyBlendAndSaturationFromThePanelReachThePreviewAndUndo) {
    ASSERT_TRUE(OpenWithDemo());
    const std::string clipF = scratch / "redblue.mp4";
    const std::string clipO = scratch / "overlay-green.mp4";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=red:s=320x180:d=10,drawbox=x=160:w=160:h=180:c=blue:t=fill",
                                   "-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-c:a", "aac", "-shortest",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clipF}));
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                   "color=0x00FF00:s=320x180:d=10,drawbox=x=120:y=50:w=80:h=80:c=white:t=fill", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clipO}));
    ASSERT_TRUE(ImportThroughAddMedias(clipF, view->libraryPane()->addSourceButton()));
    ASSERT_TRUE(ImportThroughAddMedias(clipO, view->libraryPane()->addSourceButton()));
    ASSERT_TRUE(DropTile(QStringLiteral("redblue"), TRACK_KIND_VIDEO));
    ASSERT_TRUE(DropTile(QStringLiteral("overlay-green"), TRACK_KIND_OVERLAY));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);
    EXPECT_EQ(wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack()->GetChildCount(), 1);

    // O's panel: the overlay panel with the colours, chroma key and compositing modules drawn.
    MediaAttFoldViewController* panel = SelectClipOf(TRACK_KIND_OVERLAY);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelIndex(), 2);
    auto* colours = dynamic_cast<ColorsOpt*>(panel->moduleWithCode(MODULE_COLORS));
    auto* chroma = dynamic_cast<GreenScreenOpt*>(panel->moduleWithCode(MODULE_GREEN_SCREEN));
    auto* compositing = dynamic_cast<CompositingOpt*>(panel->moduleWithCode(MODULE_COMPOSITING));
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(chroma, nullptr);
    ASSERT_NE(compositing, nullptr);
    for (StackDiscloseViewController* module : {static_cast<StackDiscloseViewController*>(colours),
                                                static_cast<StackDiscloseViewController*>(chroma),
                                                static_cast<StackDiscloseViewController*>(compositing)}) {
        Reveal(panel, module->headerView());
        EXPECT_TRUE(HeaderDrawn(module)) << module->moduleCode();
    }

    Rgb seen{};
    ASSERT_TRUE(PreviewShows(0.30, Greenish, &seen)) << "O's green over F: " << seen[0] << "," << seen[1] << "," << seen[2];
    ASSERT_TRUE(PreviewShows(0.45, LookWindowWhitish, &seen)) << "O's white box: " << seen[0] << "," << seen[1] << "," << seen[2];
    CommandManager& commands = wrapper->c_app()->GetMainTimeline()->GetCommandManager();
    commands.Clear();

    // O's opacity typed to 0: F shows through; Ctrl+Z on the timeline brings O back.
    auto* transparency = dynamic_cast<TransparencyOpt*>(panel->moduleWithCode(MODULE_TRANSPARENCY));
    ASSERT_NE(transparency, nullptr);
    Reveal(panel, transparency->opacityRow().field);
    inspectortest::TypeInto(transparency->opacityRow().field, QStringLiteral("0"));
    Idle();
    EXPECT_TRUE(PreviewShows(0.45, LookWindowReddish, &seen)) << "transparent: " << seen[0] << "," << seen[1] << "," << seen[2];
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_TRUE(PreviewShows(0.45, LookWindowWhitish, &seen)) << "opaque again: " << seen[0] << "," << seen[1] << "," << seen[2];
    EXPECT_FALSE(commands.CanUndo());

    // The chroma key on: F's red shows through O's green, the white box stays.
    Reveal(panel, chroma->chromaEnableButton());
    QTest::mouseClick(chroma->chromaEnableButton(), Qt::LeftButton, {},
                      QPoint(8, chroma->chromaEnableButton()->height() / 2));
    Idle();
    EXPECT_TRUE(chroma->chromaEnableButton()->isChecked());
    EXPECT_TRUE(PreviewShows(0.30, LookWindowReddish, &seen)) << "keyed: " << seen[0] << "," << seen[1] << "," << seen[2];
    EXPECT_TRUE(PreviewShows(0.45, LookWindowWhitish, &seen)) << "box: " << seen[0] << "," << seen[1] << "," << seen[2];

    // "Difference": white over red turns cyan.
    MouseTrackingCollectionView* grid = compositing->compositingPresetCollectionView();
    Reveal(panel, grid);
    grid->scrollToItem({0, 16});
    Reveal(panel, grid);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewportRectForItem({0, 16}).center());
    Idle();
    EXPECT_EQ(compositing->selectedPresetIndex(), 16);
    EXPECT_TRUE(PreviewShows(0.45, Cyanish, &seen)) << "difference: " << seen[0] << "," << seen[1] << "," << seen[2];

    // F's saturation at -100: its red turns grey.
    panel = SelectClipOf(TRACK_KIND_VIDEO);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelIndex(), 0);
    auto* fColours = dynamic_cast<ColorsOpt*>(panel->moduleWithCode(MODULE_COLORS));
    ASSERT_NE(fColours, nullptr);
    ASSERT_TRUE(PreviewShows(0.10, LookWindowReddish, &seen));
    Reveal(panel, fColours->row(1).slider);
    inspectortest::DragSliderTo(fColours->row(1).slider, -100.0);
    Idle();
    EXPECT_LT(fColours->videoProperty()->videoColorValueOfType(ColorsOpt::kSaturation), -95.0);
    EXPECT_TRUE(PreviewShows(0.10, Greyish, &seen)) << "desaturated: " << seen[0] << "," << seen[1] << "," << seen[2];

    // The toolbar's undo takes the three back one by one.
    ToolbarUndo();
    EXPECT_TRUE(PreviewShows(0.10, LookWindowReddish, &seen)) << seen[0] << "," << seen[1] << "," << seen[2];
    ToolbarUndo();
    EXPECT_TRUE(PreviewShows(0.45, LookWindowWhitish, &seen)) << seen[0] << "," << seen[1] << "," << seen[2];
    ToolbarUndo();
    EXPECT_TRUE(PreviewShows(0.30, Greenish, &seen)) << seen[0] << "," << seen[1] << "," << seen[2];
    EXPECT_FALSE(commands.CanUndo());
}

}  // namespace
