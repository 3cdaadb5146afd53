// The effect panel in the main window on a private X server, over the real bridge, model, player and
// effect library: two red/blue clips on the main track with the library's "Fade" dragged from the
// transitions pane between them and its "Border" dragged from the effects pane onto the effect
// track over the first. A click on the transition's view shows its type
// in the inspector; a click on "Stretch Frame" changes it as one undo step and Ctrl+Z in the timeline
// restores it, as it restores a shorter duration applied in the same panel.
// A click on the effect's view shows its parameters; dragging "Size" from 5 to about 60 turns the
// preview's left edge white, unticking "Apply to Canvas" brings red back, and the toolbar's undo
// walks back through both. The transition panel's settings button opens the batch-transition window
// through the program's modal runner; its Done puts the chosen group's transitions at every place of
// the main track as one undo step. The screen is read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <array>
#include <cmath>
#include <filesystem>

#include "EditorCoordinationFixture.h"
#include "app/VideoEffectLoader.h"
#include "base/BuildPlace.h"
#include "base/CommandManager.h"
#include "bridge/LibraryNode.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/LStepperTimeField.h"
#include "controls/StepSlider.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "inspector/EffectPropertyWrapper.h"
#include "inspector/EffectScopeOpt.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TransitionOpt.h"
#include "library/VEResourceViewController.h"
#include "inspector/VideoEffectOpt.h"
#include "model/BlockResource.h"
#include "model/GraphicItemStatus.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "support/LibraryToTimeline.h"
#include "support/MediaFixtures.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/TimelineClipData.h"

// Includes Xlib, whose macros clash with Qt's names: last.
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

bool Reddish(const std::array<int, 3>& rgb) {
    return rgb[0] > 150 && rgb[1] < 90 && rgb[2] < 90;
}
bool Whitish(const std::array<int, 3>& rgb) {
    return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200;
}

// Clicks the batch window's Done (popups closed first, retried while the window stays up) and
// answers the window's result.
int PressDone(AVTransitionUpdateController* batch) {
    for (int attempt = 0; attempt < 5 && batch->isVisible(); ++attempt) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        QTest::mouseClick(batch->doneButton(), Qt::LeftButton);
        SpinUntil([&] { return !batch->isVisible(); }, 1000);
    }
    EXPECT_FALSE(batch->isVisible()) << "Done closed the window";
    return batch->result();
}

class EffectWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        // As the program is installed: the effect library in the prefix's plug-in folder.
        const std::string folder = scratch / "prefix/lib/framewick/plugins/VideoEffect";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(FW_VIDFX_LIBRARY, folder + "/libvidfx.so",
                                   std::filesystem::copy_options::overwrite_existing);
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }

    // Two 10 s red/blue clips on the main track.
    bool PutTwoClips() {
        const std::string clip = scratch / "redblue.mp4";
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                "color=red:s=320x180:d=10,drawbox=x=160:w=160:h=180:c=blue:t=fill", "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip})) {
            return false;
        }
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {},
                                [&ended] { ended = true; });
        if (!SpinUntil([&] { return ended; }, 60000)) {
            return false;
        }
        Idle();
        const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(clip));
        for (double at : {0.0, 10000.0}) {
            if (!node || !Drop(node, RowOfType(TRACK_KIND_VIDEO), at)) {
                return false;
            }
        }
        return MainTrack()->GetChildCount() == 2;
    }

    bool Drop(const std::shared_ptr<ILibraryNode>& node, int row, double atMs) {
        TimelineWrapper* timeline = wrapper->timeline();
        const bool dropped = timeline->dragResourceBegin({node}) &&
                             timeline->dragUpdatePoistion(row + 0.5, atMs) && timeline->dragEnd({node});
        Idle();
        QCoreApplication::processEvents();
        return dropped;
    }

    // The library node titled `name` in a catalogue's groups.
    static std::shared_ptr<ILibraryNode> NodeNamed(const LibraryNodeList& groups, const QString& name) {
        for (const std::shared_ptr<ILibraryNode>& entry : groups) {
            auto group = std::dynamic_pointer_cast<ILibraryGroup>(entry);
            for (const std::shared_ptr<ILibraryNode>& node :
                 group != nullptr ? group->medias() : LibraryNodeList{}) {
                if (node != nullptr && node->name() == name) {
                    return node;
                }
            }
        }
        return nullptr;
    }

    // The drag of the tile of `node` from library pane `pane` (1 transitions, 3 video effects), shown
    // first, onto the track table at `atMs` of `row`, as the grid's drag runs it.
    bool DragTile(int pane, const std::shared_ptr<ILibraryNode>& node, int row, double atMs) {
        EditorLibraryPane* library = view->libraryPane();
        library->switchResourceContainerToIndex(pane);
        VEResourceViewController* grid = library->currentResourceVC();
        Idle();
        std::optional<CVIndexPath> tile;
        SpinUntil([&] { return (tile = grid->indexPathOfBaseNode(node)).has_value(); }, 10000);
        std::unique_ptr<QMimeData> data = tile ? grid->writeItemsAtIndexPaths({*tile}) : nullptr;
        if (data == nullptr) {
            ADD_FAILURE() << "no tile of " << node->name().toStdString() << " in pane " << pane;
            return false;
        }
        const QRectF r = table->rectOfRow(row);
        const QPoint to =
            table->viewportPointFromTable(QPointF(table->rulerView()->posFromMsec(atMs), r.center().y())).toPoint();
        return fwtest::DragAndDrop(table->viewport(), *data, to, 40, [this] {
            Idle();
            QCoreApplication::processEvents();
        });
    }

    VideoTrack* MainTrack() { return wrapper->c_app()->GetMainTimeline()->GetMainVideoTrack(); }
    CommandManager& Commands() { return wrapper->c_app()->GetMainTimeline()->GetCommandManager(); }

    // Clicks the view of the clip over `block` in its row; the property pane's effect panel then.
    EffectEditorViewController* ClickClipOf(const BlockBase* block, int row) {
        auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(row));
        if (cell == nullptr) {
            return nullptr;
        }
        LTimelineClipView* found = nullptr;
        SpinUntil(
            [&] {
                std::vector<LTimelineClipView*> views = cell->clipCells();
                views.insert(views.end(), cell->overlayCells().begin(), cell->overlayCells().end());
                for (LTimelineClipView* clipView : views) {
                    for (TimelineClipData* data : clipView->representedMedias()) {
                        if (data != nullptr && data->c_pointer() == block) {
                            found = clipView;
                        }
                    }
                }
                return found != nullptr;
            },
            10000);
        if (found == nullptr) {
            ADD_FAILURE() << "no view over the block in row " << row;
            return nullptr;
        }
        QTest::mouseClick(found, Qt::LeftButton, {}, found->rect().center());
        Idle();
        auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
        return pane != nullptr ? pane->findChild<EffectEditorViewController*>() : nullptr;
    }

    // Whether the grab shows drawn controls (several colours) along the middle of `widget`.
    bool Drawn(QWidget* widget) {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect rect = InWindow(widget);
        const auto first = pixels->rgb(rect.left() + 1, rect.center().y());
        int differing = 0;
        for (int x = rect.left(); x < rect.right(); ++x) {
            const auto rgb = pixels->rgb(x, rect.center().y());
            differing += std::abs(rgb[0] - first[0]) + std::abs(rgb[1] - first[1]) > 60 ? 1 : 0;
        }
        return differing > 5;
    }

    std::array<int, 3> PreviewAt(const WindowPixels& pixels, double fraction) const {
        const QRect rect = InWindow(view->previewContainer()->holdView());
        return pixels.rgb(rect.left() + static_cast<int>(rect.width() * fraction), rect.center().y());
    }
    bool PreviewEdge(bool white) {
        return SpinUntil(
            [&] {
                const auto rgb = PreviewAt(*Grab(), 0.10);
                return white ? Whitish(rgb) : Reddish(rgb);
            },
            15000);
    }

    // Demo with two clips on the main track, the ruler showing their 20 s.
    bool OpenWithTwoClipsInView() {
        if (!OpenWithDemo() || !PutTwoClips()) {
            return false;
        }
        view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
        QTest::qWait(200);
        return true;
    }
    // The transitions pane's "Fade" dragged onto the two clips' joint; the library node, or null when
    // it is missing or did not land as the track's one transition.
    std::shared_ptr<ILibraryNode> DropFadeOnTheJoint() {
        std::shared_ptr<ILibraryNode> fade = NodeNamed(wrapper->videoTransition(), QStringLiteral("Fade"));
        if (fade == nullptr || !DragTile(1, fade, RowOfType(TRACK_KIND_VIDEO), 10000.0) ||
            MainTrack()->GetTransitions().size() != 1u) {
            ADD_FAILURE() << "the transitions pane's Fade did not land on the joint";
            return nullptr;
        }
        return fade;
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(EffectWindowTest, TheTransitionTypeChangesInTheInspectorAndCtrlZRestoresIt) {
    ASSERT_TRUE(OpenWithTwoClipsInView());
    const std::shared_ptr<ILibraryNode> fade = DropFadeOnTheJoint();
    ASSERT_NE(fade, nullptr);
    TransitionBlock* transition = MainTrack()->GetTransitions().front();
    EXPECT_EQ(transition->GetResource(), dynamic_cast<Resource*>(fade->c_resource()));
    EXPECT_NEAR(transition->GetStart() + transition->GetDuration() / 2.0, 10000.0, 1.0) << "on the joint";

    EffectEditorViewController* panel = ClickClipOf(transition, RowOfType(TRACK_KIND_VIDEO));
    ASSERT_NE(panel, nullptr) << "the effect panel shows the transition";
    auto* parameters = dynamic_cast<VideoEffectOpt*>(panel->moduleWithCode(MODULE_VIDEO_EFFECT));
    ASSERT_NE(parameters, nullptr);
    ASSERT_NE(panel->moduleWithCode(MODULE_TRANSITION), nullptr);
    EXPECT_EQ(panel->moduleWithCode(MODULE_EFFECT_SCOPE), nullptr);
    QButtonGroup* segments = parameters->segmentGroup(VideoEffectOpt::kSegmentTag);
    ASSERT_NE(segments, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return segments->button(2)->isVisible(); }, 5000));
    panel->scrollArea()->ensureWidgetVisible(segments->button(2));
    QTest::qWait(100);
    EXPECT_EQ(segments->checkedId(), 1);
    EXPECT_TRUE(Drawn(parameters->headerView())) << "the module's header is drawn";
    EXPECT_TRUE(Drawn(segments->button(2)->parentWidget())) << "the segments are drawn";

    const auto type = [&] {
        auto* item = dynamic_cast<IItemVideoEffect*>(transition->GetAttribute());
        TRANSI_TYPE value = TRANSI_TYPE_DEFAULT;
        return item != nullptr && item->getUniversalProperties()[0]->getTransiType(&value, nullptr)
                   ? int(value)
                   : -1;
    };
    Commands().Clear();
    QTest::mouseClick(segments->button(2), Qt::LeftButton);
    Idle();
    EXPECT_EQ(type(), 2);
    EXPECT_TRUE(Commands().CanUndo());
    QWidget* reset = parameters->viewWithTag(VideoEffectOpt::kResetTag);
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(SpinUntil([&] { return reset->isVisible(); }, 3000));

    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(type(), 1) << "Ctrl+Z restores the type";
    EXPECT_FALSE(Commands().CanUndo());

    // The duration module of the same panel: a shorter duration applied, Ctrl+Z restores it.
    StackDiscloseViewController* duration = panel->moduleWithCode(MODULE_DURATION);
    ASSERT_NE(duration, nullptr);
    const auto fields = duration->findChildren<LStepperTimeField*>();
    auto* apply = duration->findChild<QPushButton*>(QStringLiteral("applyButton"));
    ASSERT_EQ(fields.size(), 3);
    ASSERT_NE(apply, nullptr);
    const double before = transition->GetDuration();
    ASSERT_GT(before, 600.0);
    fields[2]->setTimeValue(500.0);
    fields[2]->delegate()->stepperTimerFieldValueDidChange(fields[2]);
    panel->scrollArea()->ensureWidgetVisible(apply);
    QTest::qWait(100);
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    Idle();
    EXPECT_NEAR(transition->GetDuration(), 500.0, 40.0) << "to the frame";
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_NEAR(transition->GetDuration(), before, 1.0) << "Ctrl+Z restores the duration";
}

TEST_F(EffectWindowTest, TheBorderSizeAndItsScopeShowInThePreview) {
    ASSERT_TRUE(OpenWithTwoClipsInView());
    const std::shared_ptr<ILibraryNode> border = NodeNamed(wrapper->videoEffect(), QStringLiteral("Border"));
    ASSERT_NE(border, nullptr);
    // Dropped over the main track, the effect goes to an effect track (made for it when there is none).
    ASSERT_TRUE(DragTile(3, border,
                         RowOfType(TRACK_KIND_VIDEO_EFFECT) >= 0 ? RowOfType(TRACK_KIND_VIDEO_EFFECT)
                                                                 : RowOfType(TRACK_KIND_VIDEO),
                         0.0))
        << "the effects pane's tile dropped";
    const int effectRow = RowOfType(TRACK_KIND_VIDEO_EFFECT);
    ASSERT_GE(effectRow, 0);
    TimelineTrackMirror* effects = wrapper->timeline()->tracks()[static_cast<size_t>(effectRow)].get();
    ASSERT_EQ(effects->contents().size(), 1u);
    BlockBase* effect = effects->contents().front()->c_pointer();
    ASSERT_LT(effect->GetStart(), 1.0) << "from the start, under the play-head";
    ASSERT_TRUE(effect->HasStatusFlag(GIS_TICKED)) << "a new effect applies to the canvas";
    ASSERT_TRUE(PreviewEdge(false)) << "red before the effect is tuned";

    EffectEditorViewController* panel = ClickClipOf(effect, effectRow);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->panelIndex(), 6);
    auto* parameters = dynamic_cast<VideoEffectOpt*>(panel->moduleWithCode(MODULE_VIDEO_EFFECT));
    auto* scope = dynamic_cast<EffectScopeOpt*>(panel->moduleWithCode(MODULE_EFFECT_SCOPE));
    ASSERT_NE(parameters, nullptr);
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(Drawn(parameters->headerView()));

    // "Size" dragged from 5 to about 60: one undo step; the left edge of the picture turns white.
    auto* slider = qobject_cast<StepSlider*>(parameters->viewWithTag(VideoEffectOpt::kSliderTag));
    ASSERT_NE(slider, nullptr);
    panel->scrollArea()->ensureWidgetVisible(slider);
    QTest::qWait(100);
    Commands().Clear();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(slider->width() * 0.05), y));
    QTest::mouseMove(slider, QPoint(static_cast<int>(slider->width() * 0.3), y));
    QTest::mouseMove(slider, QPoint(static_cast<int>(slider->width() * 0.6), y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(static_cast<int>(slider->width() * 0.6), y));
    Idle();
    auto* wrapped = dynamic_cast<EffectPropertyWrapper*>(parameters->propertyWrapper().get());
    ASSERT_NE(wrapped, nullptr);
    const double size = wrapped->propertyItems()[0]->propertyItemValue().value_or(-1);
    EXPECT_GT(size, 45.0);
    EXPECT_LT(size, 75.0);
    int steps = 0;
    while (Commands().CanUndo()) {
        Commands().Undo();
        ++steps;
    }
    for (int i = 0; i < steps; ++i) {
        Commands().Redo();
    }
    EXPECT_EQ(steps, 1) << "the whole drag is one undo step";
    EXPECT_TRUE(PreviewEdge(true)) << "the border covers 10 % of the width";

    // Unticking the canvas brings red back.
    scope->reloadParams();
    ASSERT_FALSE(scope->sections().empty());
    QCheckBox* canvas = scope->sections().back()->canvasButton();
    ASSERT_NE(canvas, nullptr);
    panel->scrollArea()->ensureWidgetVisible(canvas);
    QTest::qWait(100);
    EXPECT_TRUE(canvas->isChecked());
    {
        // The canvas section's dark grey, beside its caption.
        const QRect section = InWindow(scope->sections().back());
        const auto rgb = Grab()->rgb(section.right() - 8, section.center().y());
        EXPECT_NEAR(rgb[0], 0x2B, 12);
        EXPECT_NEAR(rgb[1], 0x2B, 12);
        EXPECT_NEAR(rgb[2], 0x2B, 12);
    }
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(7, 7));
    Idle();
    EXPECT_FALSE(effect->HasStatusFlag(GIS_TICKED));
    EXPECT_TRUE(PreviewEdge(false)) << "the effect no longer applies";

    // The toolbar's undo: white again, then red.
    QTest::mouseClick(view->opUndoButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(effect->HasStatusFlag(GIS_TICKED));
    EXPECT_TRUE(PreviewEdge(true));
    QTest::mouseClick(view->opUndoButton(), Qt::LeftButton);
    Idle();
    EXPECT_TRUE(PreviewEdge(false));
}

// The transition panel's settings button opens the batch-transition window as a modal window of the
// program; Done with the group that holds "Fade" and 2.5 s puts that group's transitions, 2.5 s long, at
// the track's start and its end (the selected transition stays at the joint), and one undo takes
// them away again.
TEST_F(EffectWindowTest, TheBatchSettingsWindowOpensFromTheTransitionPanelAndDoneFillsTheTrack) {
    ASSERT_TRUE(OpenWithTwoClipsInView());
    ASSERT_NE(DropFadeOnTheJoint(), nullptr);
    TransitionBlock* selected = MainTrack()->GetTransitions().front();
    EffectEditorViewController* panel = ClickClipOf(selected, RowOfType(TRACK_KIND_VIDEO));
    ASSERT_NE(panel, nullptr);
    auto* option = dynamic_cast<TransitionOpt*>(panel->moduleWithCode(MODULE_TRANSITION));
    ASSERT_NE(option, nullptr);
    QPushButton* settings = option->batchSettingsButton();
    ASSERT_NE(settings, nullptr);
    panel->scrollArea()->ensureWidgetVisible(settings);
    QTest::qWait(100);
    ASSERT_TRUE(settings->isVisible());

    // The group of the library that holds "Fade", and its transitions.
    int group = -1;
    std::vector<const Resource*> ofGroup;
    const LibraryNodeList groups = wrapper->videoTransition();
    for (qsizetype g = 0; g < groups.size() && group < 0; ++g) {
        auto entries = std::dynamic_pointer_cast<ILibraryGroup>(groups[g]);
        for (const std::shared_ptr<ILibraryNode>& node : entries != nullptr ? entries->medias() : LibraryNodeList{}) {
            if (node != nullptr && node->name() == QStringLiteral("Fade")) {
                group = static_cast<int>(g);
            }
        }
        if (group >= 0) {
            for (const std::shared_ptr<ILibraryNode>& node : entries->medias()) {
                ofGroup.push_back(dynamic_cast<const Resource*>(node->c_resource()));
            }
        }
    }
    ASSERT_GE(group, 0);

    Commands().Clear();
    bool shown = false;
    bool drawn = false;
    modals.answer = [&](QDialog& dialog) {
        auto* batch = qobject_cast<AVTransitionUpdateController*>(&dialog);
        if (batch == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        shown = QTest::qWaitForWindowExposed(&dialog);
        if (!shown) {
            return static_cast<int>(QDialog::Rejected);
        }
        // The window's own pixels: its Done button is drawn (more than one colour across it).
        QCoreApplication::processEvents();
        XSync(display(), kXlibFalse);
        WindowPixels pixels(display(), static_cast<Window>(dialog.winId()), dialog.width(), dialog.height());
        const QRect done(batch->doneButton()->mapTo(&dialog, QPoint(0, 0)), batch->doneButton()->size());
        const auto first = pixels.rgb(done.left() + 2, done.center().y());
        for (int x = done.left() + 2; x < done.right() - 2 && pixels.valid(); ++x) {
            const auto rgb = pixels.rgb(x, done.center().y());
            drawn = drawn || std::abs(rgb[0] - first[0]) + std::abs(rgb[1] - first[1]) + std::abs(rgb[2] - first[2]) > 60;
        }
        EXPECT_EQ(batch->transitionStylePopup()->count(), groups.size() + 1) << "random, then each group";
        batch->transitionStylePopup()->setCurrentIndex(group + 1);
        batch->transitionDurationStepper()->setValue(2.5);
        return PressDone(batch);
    };
    QTest::mouseClick(settings, Qt::LeftButton);
    modals.answer = nullptr;
    Idle();
    ASSERT_FALSE(modals.names.empty());
    EXPECT_EQ(modals.names.back(), "AVTransitionUpdateController");
    EXPECT_TRUE(shown) << "the window came up on the screen";
    EXPECT_TRUE(drawn) << "its Done button is drawn";

    // The track's start, the joint and the end: the selected transition stays at the joint, the
    // two new ones are of the chosen group.
    const std::vector<TransitionBlock*> placed = MainTrack()->GetTransitions();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_NE(std::find(placed.begin(), placed.end(), selected), placed.end());
    for (const TransitionBlock* transition : placed) {
        EXPECT_NE(std::find(ofGroup.begin(), ofGroup.end(), transition->GetResource()), ofGroup.end());
    }
    const double selectedMs = selected->GetDuration();
    EXPECT_GT(std::fabs(selectedMs - 2500.0), 100.0) << "the selected length would hide the setting";
    for (const TransitionBlock* transition : placed) {
        EXPECT_NEAR(transition->GetDuration(), transition == selected ? selectedMs : 2500.0, 1.0)
            << "the new ones ask for the window's transition duration";
    }
    int steps = 0;
    while (Commands().CanUndo()) {
        Commands().Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 1u);
    EXPECT_EQ(MainTrack()->GetTransitions().front(), selected);

    // The panel's own Apply with "All": copies of the selected transition at the start and the end,
    // while the panels follow the change (the module gets a new wrapper during the batch).
    panel = ClickClipOf(selected, RowOfType(TRACK_KIND_VIDEO));
    ASSERT_NE(panel, nullptr);
    option = dynamic_cast<TransitionOpt*>(panel->moduleWithCode(MODULE_TRANSITION));
    ASSERT_NE(option, nullptr);
    option->batchDirectionSegment()->button(1)->setChecked(true);
    panel->scrollArea()->ensureWidgetVisible(option->applybatchButton());
    QTest::qWait(100);
    QTest::mouseClick(option->applybatchButton(), Qt::LeftButton);
    Idle();
    ASSERT_EQ(MainTrack()->GetTransitions().size(), 3u);
    for (const TransitionBlock* transition : MainTrack()->GetTransitions()) {
        EXPECT_EQ(transition->GetResource(), selected->GetResource());
    }
    EXPECT_TRUE(Commands().CanUndo());

    // The window again with Remove Transitions: every transition of the track goes, the selected
    // one too, and one undo brings the three back.
    Commands().Clear();
    panel = ClickClipOf(selected, RowOfType(TRACK_KIND_VIDEO));
    ASSERT_NE(panel, nullptr);
    option = dynamic_cast<TransitionOpt*>(panel->moduleWithCode(MODULE_TRANSITION));
    ASSERT_NE(option, nullptr);
    panel->scrollArea()->ensureWidgetVisible(option->batchSettingsButton());
    QTest::qWait(100);
    modals.answer = [&](QDialog& dialog) {
        auto* batch = qobject_cast<AVTransitionUpdateController*>(&dialog);
        if (batch == nullptr) {
            return static_cast<int>(QDialog::Rejected);
        }
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            return static_cast<int>(QDialog::Rejected);
        }
        EXPECT_FALSE(batch->removeCheckbox()->isChecked()) << "each showing starts afresh";
        // On the box's indicator (the layout makes the check box wider than its box and text).
        QCheckBox* remove = batch->removeCheckbox();
        QTest::mouseClick(remove, Qt::LeftButton, {}, QPoint(8, remove->height() / 2));
        EXPECT_TRUE(remove->isChecked());
        EXPECT_FALSE(batch->transitionStylePopup()->isEnabled());
        return PressDone(batch);
    };
    QTest::mouseClick(option->batchSettingsButton(), Qt::LeftButton);
    modals.answer = nullptr;
    Idle();
    EXPECT_TRUE(MainTrack()->GetTransitions().empty()) << "Remove Transitions took them all";
    steps = 0;
    while (Commands().CanUndo()) {
        Commands().Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(MainTrack()->GetTransitions().size(), 3u);
    Idle();
}

}  // namespace
