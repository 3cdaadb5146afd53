// The text editor opened from the real main window on a private X server: the program's plain
// text (the package of the title catalogue) on the text track, its clip clicked, and the text
// panel's "Advanced Edit" opening the editor on line 1, titled with the clip's label. "HELLO"
// typed in place of the line's text shows in the editor's subtitle preview where the title was;
// the fill colour set to red through the well (chooser scripted) turns it red; Done shows the red
// "HELLO" in the main preview; one Undo brings back the title and its colour; a second visit closed
// with Don't Save leaves the preview and the undo stack alone. Pixels are read back at the widgets'
// rectangles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "app/UserFolders.h"
#include "app/VideoEffectLoader.h"
#include "base/BuildPlace.h"
#include "base/CommandManager.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "bridgeviews/MediaPlayerViewContianer.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/JCocoaColorWell.h"
#include "controls/SegmentControl.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TextOptions.h"
#include "model/MainTimeline.h"
#include "model/SubtitleTrack.h"
#include "model/TextEffectBlock.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectConfigReader.h"
#include "resource/TextEffectResource.h"
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "subeditors/SubWindowRules.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/text/JTextEditViewController.h"
#include "subeditors/text/TextColourControls.h"
#include "support/ScriptedAlerts.h"
#include "text/FontConfig.h"
#include "text/LocalFontDB.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
// Last: the X headers define names such as None.
#include "EditorCoordinationFixture.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;
using Rgb = std::array<int, 3>;

bool White(const Rgb& rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200; }
bool TextEditorMainWindowRed(const Rgb& rgb) { return rgb[0] > 200 && rgb[1] < 60 && rgb[2] < 60; }

class TextEditorMainWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    bool OpenWithDemo() {
        // What the program's font start-up does: the system's fonts for the text engine and the
        // Liberation faces for the subtitle renderer.
        LocalFontDB::setScanDirectories(SystemFontFolders());
        SetFontDirectories({"/usr/share/fonts/truetype/liberation2"});
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }
    // Pixels of `window`'s rectangle `area` (window coordinates) that pass `test`, and their box.
    // Also gives the box of the passing pixels and a sum of their positions (it changes when the
    // drawn shapes change).
    template <typename Test>
    int Count(QWidget* top, const QRect& area, Test test, QRect* box = nullptr, long long* where = nullptr) {
        QCoreApplication::processEvents();
        XSync(display(), kXlibFalse);
        WindowPixels pixels(display(), static_cast<Window>(top->winId()), top->width(), top->height());
        int count = 0;
        int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (test(pixels.rgb(x, y))) {
                    ++count;
                    if (where != nullptr) {
                        *where += static_cast<long long>(y) * 4099 + x;
                    }
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (box != nullptr) {
            *box = count > 0 ? QRect(QPoint(x0, y0), QPoint(x1, y1)) : QRect();
        }
        return count;
    }
    template <typename Test>
    int PreviewPixels(Test test) {
        return Count(window.get(), InWindow(view->previewContainer()->holdView()), test);
    }
    // Opens the editor from the panel's button; `inside` plays the user in the open window.
    bool RunTextEditor(QAbstractButton* advanced,
                       const std::function<void(VESubWindowController&, JTextEditViewController&)>& inside) {
        bool opened = false;
        modals.answer = [&](QDialog& dialog) {
            auto* sub = qobject_cast<VESubWindowController*>(&dialog);
            if (sub == nullptr) {
                return static_cast<int>(QDialog::Rejected);
            }
            opened = true;
            dialog.setWindowModality(Qt::ApplicationModal);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                ADD_FAILURE() << "the text editor's window was not exposed";
                return static_cast<int>(QDialog::Rejected);
            }
            auto* editor = dynamic_cast<JTextEditViewController*>(sub->getViewController());
            if (editor == nullptr || !SpinUntil([&] { return editor->subPlayer() != nullptr; }, 10000)) {
                ADD_FAILURE() << "the subtitle preview did not start";
            } else {
                inside(*sub, *editor);
            }
            SpinUntil([&] { return !dialog.isVisible(); }, 5000);
            if (dialog.isVisible()) {
                ADD_FAILURE() << "the text editor's window stayed open";
                sub->setQuitType(1);
                dialog.close();
            }
            return static_cast<int>(QDialog::Accepted);
        };
        QTest::mouseClick(advanced, Qt::LeftButton);
        modals.answer = nullptr;
        Idle();
        return opened;
    }

    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
    std::unique_ptr<TextEffectResource> resource;
};

TEST_F(TextEditorMainWindowTest, HelloTypedAndColouredRedInTheEditorShowsInTheMainPreviewAndUndoTakesItBack) {
    ASSERT_TRUE(OpenWithDemo());
    // The program's plain text, the package the library's title catalogue lists, on the text track.
    // The package as the catalogue reads it (its start-up and layout scripts).
    const TextEffectConfigReader reader(std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects", "en");
    std::string sort;
    std::unique_ptr<TextEffectConfig> config = reader.ReadPackage("plain_text", sort);
    ASSERT_NE(config, nullptr);
    ASSERT_FALSE(config->script.empty());
    resource = std::make_unique<TextEffectResource>(wrapper->c_app(), config.release());
    auto* block = new TextEffectBlock(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    MainTimeline* timeline = wrapper->c_app()->GetMainTimeline();
    SubtitleTrack* track = nullptr;
    const auto findTrack = [&] {
        for (int i = 0; i < timeline->GetChildCount() && track == nullptr; ++i) {
            track = dynamic_cast<SubtitleTrack*>(timeline->GetChild(i));
        }
    };
    findTrack();
    if (track == nullptr) {
        ASSERT_TRUE(timeline->AddTrack("SubtitleTrack"));
        findTrack();
    }
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(track->AddBlock(block, 0.0));
    view->projectLoader()->reloadTimelineDataAndUI();
    Idle();
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_SUBTITLE)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the text got a clip view";
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->clipCells().front()->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<TextEditorViewController*>();
    ASSERT_NE(panel, nullptr) << "the text panel";
    ASSERT_TRUE(TextEditorViewController::HasAdvancedEditor()) << "the program installed the text editor";
    auto* module = dynamic_cast<TextEditorOpt*>(panel->moduleWithCode(MODULE_TEXT_EDITOR));
    ASSERT_NE(module, nullptr);
    panel->scrollArea()->ensureWidgetVisible(module->editBtn());
    QTest::qWait(100);
    auto document = std::dynamic_pointer_cast<SubtitleDocPropertyMgrWrapper>(panel->mediaProperty());
    ASSERT_NE(document, nullptr);
    const QString label = document->label();
    const auto line = [&] {
        document->reload();
        return document->getDialogProperty(0);
    };
    const QString original = line()->text();
    const std::uint32_t originalFill = line()->fillColor();
    ASSERT_FALSE(original.isEmpty());

    // The title in white in the main preview before.
    ASSERT_TRUE(SpinUntil([&] { return PreviewPixels(White) > 30; }, 15000)) << "the title in the main preview";
    CommandManager& commands = timeline->GetCommandManager();
    commands.Clear();

    struct RedChooser : ColorChooser {
        std::optional<QColor> chooseColor(const QColor&) override { return QColor(255, 0, 0); }
    } red;
    ASSERT_TRUE(RunTextEditor(module->editBtn(), [&](VESubWindowController& sub, JTextEditViewController& editor) {
        EXPECT_EQ(sub.windowTitle(), label);
        EXPECT_EQ(editor.titleSegment()->getSelection(), 0);
        EXPECT_EQ(editor.textEditView()->toPlainText(), original);
        if (editor.isPlaying()) {
            editor.playbackButton()->click();
        }
        QWidget* picture = editor.playerContainer();
        const QRect area(picture->mapTo(&sub, QPoint(0, 0)), picture->size());
        QRect titleBox;
        long long titleShape = 0;
        ASSERT_TRUE(SpinUntil(
            [&] {
                titleShape = 0;
                return Count(&sub, area, White, &titleBox, &titleShape) > 30;
            },
            15000))
            << "the title in the editor's preview";
        // The box around the title's position, with room for bigger text.
        const QRect around = QRect(titleBox.center() - QPoint(area.width() / 3, area.height() / 5),
                                   QSize(area.width() * 2 / 3, area.height() * 2 / 5)) & area;

        QTest::mouseClick(editor.textEditView()->viewport(), Qt::LeftButton);
        editor.textEditView()->selectAll();
        QTest::keyClicks(editor.textEditView(), QStringLiteral("HELLO"));
        Idle();
        EXPECT_EQ(editor.dialogue()->text(), QStringLiteral("HELLO"));
        QRect helloBox;
        long long helloShape = 0;
        EXPECT_TRUE(SpinUntil(
            [&] {
                helloShape = 0;
                return Count(&sub, around, White, &helloBox, &helloShape) > 30 && helloShape != titleShape;
            },
            10000))
            << "HELLO drawn where the title was";
        EXPECT_EQ(Count(&sub, area.adjusted(0, 0, 0, -area.height() / 2), White), 0) << "nothing in the top half";
        const int helloWhite = Count(&sub, around, White);

        ColorChooser* previous = InstallColorChooser(&red);
        JCocoaColorWell* well = editor.fillControls()->textColor1();
        editor.settingScrollView()->ensureWidgetVisible(well);
        QTest::qWait(50);
        QTest::mouseClick(well, Qt::LeftButton, {}, well->rect().center());
        Idle();
        InstallColorChooser(previous);
        EXPECT_EQ(editor.dialogue()->fillColorNS().rgb() & 0xFFFFFFu, 0xFF0000u);
        EXPECT_TRUE(SpinUntil(
            [&] { return Count(&sub, around, TextEditorMainWindowRed) > 30 && Count(&sub, around, White) < helloWhite / 4; }, 10000))
            << "HELLO turned red in the editor's preview";
        // The settings column is dark, with the red well and its red swatch in it.
        const QRect column(editor.settingScrollView()->mapTo(&sub, QPoint(0, 0)), editor.settingScrollView()->size());
        const int dark = Count(&sub, column, [](const Rgb& c) { return c[0] < 60 && c[1] < 60 && c[2] < 60; });
        EXPECT_GT(dark, column.width() * column.height() * 6 / 10) << "a dark settings column";
        const QRect wellRect(well->mapTo(&sub, QPoint(0, 0)), well->size());
        EXPECT_GT(Count(&sub, wellRect, TextEditorMainWindowRed), wellRect.width() * wellRect.height() / 3) << "the well shows red";
        QTest::mouseClick(editor.doneButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(line()->text(), QStringLiteral("HELLO"));
    EXPECT_TRUE(SpinUntil([&] { return PreviewPixels(TextEditorMainWindowRed) > 30; }, 15000)) << "the red HELLO in the main preview";
    ASSERT_TRUE(commands.CanUndo());

    // One Undo: the title and its colour come back.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(commands.CanUndo()) << "the visit was one step";
    EXPECT_EQ(line()->text(), original);
    EXPECT_EQ(line()->fillColor(), originalFill);
    EXPECT_TRUE(SpinUntil([&] { return PreviewPixels(TextEditorMainWindowRed) < 5 && PreviewPixels(White) > 30; }, 15000))
        << "the white title back in the main preview";

    // A second visit closed with Don't Save: nothing changes.
    Idle();
    const int whiteBefore = PreviewPixels(White);
    ScriptedAlerts alerts;
    alerts.answers.push_back(SubWindowClosing::DontSave);
    ASSERT_TRUE(RunTextEditor(module->editBtn(), [&](VESubWindowController& sub, JTextEditViewController& editor) {
        sub.setAlertService(&alerts);
        QTest::mouseClick(editor.textEditView()->viewport(), Qt::LeftButton);
        editor.textEditView()->selectAll();
        QTest::keyClicks(editor.textEditView(), QStringLiteral("BYE"));
        Idle();
        EXPECT_TRUE(editor.haveSubChanges());
        sub.close();
    }));
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked";
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_EQ(line()->text(), original);
    QTest::qWait(300);
    EXPECT_NEAR(PreviewPixels(White), whiteBefore, std::max(10, whiteBefore / 10));
    EXPECT_LT(PreviewPixels(TextEditorMainWindowRed), 5);
}

}  // namespace
