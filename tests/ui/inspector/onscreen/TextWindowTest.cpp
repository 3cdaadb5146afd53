// The text panel in the main window on a private X server, over the real bridge, model and player:
// the program's plain text on the text track, a click on its clip view shows the text panel with
// "Text 1"; keystrokes in its text box, a size typed in the font picker and a drag of the vertical
// slider reach the line as one undo step each, and Ctrl+Z on the timeline takes them back one by
// one. A title clip's panel shows its five modules; pure green from the (scripted) colour chooser
// turns the title green in the preview and the well's swatch green, and Ctrl+Z takes the colour
// back. The screen is read back at the widgets' rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTextCursor>
#include "base/BuildPlace.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include <QPlainTextEdit>
#include <QTest>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/VideoEffectLoader.h"
#include "base/CommandManager.h"
#include "app/UserFolders.h"
#include "text/FontConfig.h"
#include "text/LocalFontDB.h"
#include "bridge/MarkPropertyMgrWrapper.h"
#include "bridgeviews/MainPlayerViewContianer.h"
#include "controls/JCocoaColorPanel.h"
#include "controls/JCocoaColorWell.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TextOptions.h"
#include "model/MainTimeline.h"
#include "model/TextEffectBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TrackBase.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "controls/StepSlider.h"
#include <algorithm>
#include "shell/EditorPropertyPanels.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/EditorToolbar.h"
#include "shell/EditorProjectLoader.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/LTimelineTableView.h"
// Last: the X headers define names such as None.
#include "EditorCoordinationFixture.h"
#include "MainWindowScreen.h"

namespace {

using shelltest::EditorCoordinationFixture;

bool Green(const std::array<int, 3>& rgb) { return rgb[1] > 150 && rgb[0] < 90 && rgb[2] < 90; }
bool White(const std::array<int, 3>& rgb) { return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200; }


class TextWindowTest : public MainWindowScreen<EditorCoordinationFixture> {
protected:
    static SubtitleTrack* TextTrack(MainTimeline* timeline) {
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* found = dynamic_cast<SubtitleTrack*>(timeline->GetChild(i))) {
                return found;
            }
        }
        return nullptr;
    }
    std::unique_ptr<TextEffectResource> resource;
    bool OpenWithDemo() {
        // What the program's font start-up does: the system's fonts for the text engine.
        LocalFontDB::setScanDirectories(SystemFontFolders());
        // The subtitle renderer's folder: the Liberation faces (what fontconfig gives for "Arial").
        SetFontDirectories({"/usr/share/fonts/truetype/liberation2"});
        families.videoEffects = std::make_unique<VideoEffectLoader>();
        return MainWindowScreen::OpenWithDemo() && this->LoadDemoTimeline(view, table);
    }
    // Pixels of the preview picture that pass `test`.
    template <typename Test>
    int PreviewPixels(Test test) {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect rect = InWindow(view->previewContainer()->holdView());
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                count += test(pixels->rgb(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    // Pixels passing `test` inside the title's box (x, y 0.25, size 0.5 of the preview), 8 points in
    // from its edges.
    template <typename Test>
    int TitleBoxPixels(Test test) {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect preview = InWindow(view->previewContainer()->holdView());
        const QRect box = QRect(preview.left() + preview.width() / 4, preview.top() + preview.height() / 4,
                                preview.width() / 2, preview.height() / 2)
                              .adjusted(8, 8, -8, -8);
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                count += test(pixels->rgb(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    VE2ViewController* view = nullptr;
    LTimelineTableView* table = nullptr;
};

TEST_F(TextWindowTest, TypingSizeAndPositionInTheTextPanelAreUndoStepsThatCtrlZTakesBack) {
    ASSERT_TRUE(OpenWithDemo());
    // The program's plain text (what the toolbar's Text button adds), placed on the text track.
    const std::string folder = std::string(FW_SHARE_DIR_BUILD) + "/subtitle_effects/plain_text";
    auto config = new TextEffectConfig();
    config->folder = folder;
    config->type = "text";
    config->init = folder + "/init.lua";
    config->script = folder + "/anim.lua";
    config->resize = true;
    config->initdurMs = 3000;
    resource = std::make_unique<TextEffectResource>(wrapper->c_app(), config);
    auto* block = new TextEffectBlock(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    MainTimeline* timeline = wrapper->c_app()->GetMainTimeline();
    TrackBase* track = nullptr;
    const auto textTrack = [timeline] {
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* found = dynamic_cast<SubtitleTrack*>(timeline->GetChild(i))) {
                return found;
            }
        }
        return static_cast<SubtitleTrack*>(nullptr);
    };
    if (textTrack() == nullptr) {
        ASSERT_TRUE(timeline->AddTrack("SubtitleTrack"));
    }
    for (int i = 0; i < timeline->GetChildCount() && track == nullptr; ++i) {
        track = dynamic_cast<SubtitleTrack*>(timeline->GetChild(i));
    }
    ASSERT_NE(track, nullptr) << "a text track";
    ASSERT_TRUE(track->AddBlock(block, 0.0));
    view->projectLoader()->reloadTimelineDataAndUI();
    Idle();
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_SUBTITLE)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000)) << "the text got a clip view";
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);

    LTimelineClipView* clipView = cell->clipCells().front();
    QTest::mouseClick(cell, Qt::LeftButton, {}, clipView->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<TextEditorViewController*>();
    ASSERT_NE(panel, nullptr) << "the text panel";
    EXPECT_EQ(panel->panelIndex(), 8);
    auto* module = dynamic_cast<SBTextOpt*>(panel->moduleWithCode(MODULE_SUBTITLE_TEXT));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->disclosureNameButton()->text(), QStringLiteral("Text 1"));
    EXPECT_EQ(module->textEditView()->toPlainText(), QStringLiteral("Title"));

    auto* dialogueDoc = dynamic_cast<SubtitleDocPropertyMgrWrapper*>(module->propertyWrapper().get());
    ASSERT_NE(dialogueDoc, nullptr);
    const auto line = [&] { return dialogueDoc->getDialogProperty(0); };
    panel->scrollArea()->ensureWidgetVisible(module->textEditView());
    QTest::qWait(200);

    // The grab shows the line's text in the module's text box: light grey glyph pixels on the
    // box's dark ground.
    const auto textPixels = [&] {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect box = InWindow(module->textEditView()->viewport());
        int count = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const auto rgb = pixels->rgb(x, y);
                if (rgb[0] > 120 && rgb[0] < 220 && std::abs(rgb[0] - rgb[1]) < 12 && std::abs(rgb[1] - rgb[2]) < 12) {
                    ++count;
                }
            }
        }
        return count;
    };
    ASSERT_TRUE(SpinUntil([&] { return textPixels() > 20; }, 5000)) << "the text in the box";
    const int textBefore = textPixels();
    // The line in the preview: white ink in the band around three quarters of the picture's height.
    const auto lineInPreview = [&] {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect preview = InWindow(view->previewContainer()->holdView());
        const QRect band(preview.left() + preview.width() / 4, preview.top() + preview.height() * 3 / 4 - 30,
                         preview.width() / 2, 60);
        int ink = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                ink += White(pixels->rgb(x, y)) ? 1 : 0;
            }
        }
        return ink;
    };
    EXPECT_TRUE(SpinUntil([&] { return lineInPreview() > 100; }, 15000))
        << "the plain text drawn in the preview's lower third: " << lineInPreview();
    CommandManager& commands = timeline->GetCommandManager();
    commands.Clear();
    // Typing at the end of the text: one undo step per keystroke, more text in the box.
    QTest::mouseClick(module->textEditView()->viewport(), Qt::LeftButton, {},
                      module->textEditView()->viewport()->rect().bottomRight() - QPoint(4, 4));
    QTextCursor end = module->textEditView()->textCursor();
    end.movePosition(QTextCursor::End);
    module->textEditView()->setTextCursor(end);
    QTest::keyClicks(module->textEditView(), QStringLiteral(" WW"));
    Idle();
    EXPECT_EQ(line()->text(), QStringLiteral("Title WW"));
    EXPECT_TRUE(SpinUntil([&] { return textPixels() > textBefore; }, 5000)) << "the typed text in the box";

    // A size typed in the font picker.
    panel->scrollArea()->ensureWidgetVisible(module->fontControl());
    QTest::qWait(100);
    QLineEdit* size = module->fontControl()->sizeButton()->lineEdit();
    QTest::mouseClick(size, Qt::LeftButton);
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("196"));
    QTest::keyClick(size, Qt::Key_Return);
    Idle();
    EXPECT_FLOAT_EQ(line()->fontsize(), 196.0f);

    // The vertical slider dragged to its low end: one undo step.
    StepSlider* slider = module->vRow().slider;
    panel->scrollArea()->ensureWidgetVisible(slider);
    QTest::qWait(100);
    const double posBefore = line()->posY();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    for (int x = slider->width() / 2; x > 0; x -= 8) {
        QTest::mouseMove(slider, QPoint(x, y));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(0, y));
    Idle();
    EXPECT_LT(line()->posY(), posBefore - 0.2);

    // Ctrl+Z on the timeline: the drag, the size and the three keystrokes, one at a time.
    const auto undoByKey = [&] {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
        Idle();
    };
    undoByKey();
    EXPECT_NEAR(line()->posY(), posBefore, 1e-6);
    undoByKey();
    EXPECT_FLOAT_EQ(line()->fontsize(), 110.0f);
    for (int i = 0; i < 3; ++i) {
        undoByKey();
    }
    EXPECT_FALSE(commands.CanUndo());
    EXPECT_EQ(line()->text(), QStringLiteral("Title"));
    // The panel (its modules made anew by the undo's full reload) shows the line as it is now, and
    // typing goes on from there.
    auto* shown = dynamic_cast<SBTextOpt*>(panel->moduleWithCode(MODULE_SUBTITLE_TEXT));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->textEditView()->toPlainText(), QStringLiteral("Title"));
    panel->scrollArea()->ensureWidgetVisible(shown->textEditView());
    QTest::mouseClick(shown->textEditView()->viewport(), Qt::LeftButton);
    QTextCursor again = shown->textEditView()->textCursor();
    again.movePosition(QTextCursor::End);
    shown->textEditView()->setTextCursor(again);
    QTest::keyClicks(shown->textEditView(), QStringLiteral("!"));
    Idle();
    EXPECT_EQ(line()->text(), QStringLiteral("Title!"));
    EXPECT_TRUE(commands.CanUndo()) << "the keystroke after the undos is a step again";
}

TEST_F(TextWindowTest, TheTitlePanelColoursTheTitleFromTheChooserAndCtrlZTakesItBack) {
    ASSERT_TRUE(OpenWithDemo());
    // A title clip (the editable title's template) on the text track.
    const std::string folder = scratch / "title";
    std::filesystem::create_directories(folder);
    std::string chars;
    for (const char* c : {"72", "105"}) {
        chars += std::string(chars.empty() ? "" : ",") + R"({"char":)" + c +
                 R"(,"ffn":"Liberation Sans","fsize":48,"fcolor":4294967295,"bs":1,"bc":4278190080,"bb":2,)"
                 R"("st":3,"ss":4,"sc":4278190335,"sb":5})";
    }
    std::ofstream(folder + "/template.json")
        << std::string(R"({"type":"editor","fragments":{"scale2":1.0,"chars":[)") + chars +
               R"(],"lineSpace":3,"charSpace":1,"align":2,"angle":0.0,"x":0.25,"y":0.25,"w":0.5,)"
               R"("h":0.5,"inFlter":1,"inFlterTime":500,"outFlter":12,"outFlterTime":700}})";
    auto config = new TextEffectConfig();
    config->folder = folder;
    config->type = "editor";
    config->init = folder + "/template.json";
    config->initdurMs = 3000;
    resource = std::make_unique<TextEffectResource>(wrapper->c_app(), config);
    auto block = std::make_unique<TextEffectBlock>(resource.get());
    ASSERT_TRUE(block->InitAttribute());
    MainTimeline* timeline = wrapper->c_app()->GetMainTimeline();
    if (TextTrack(timeline) == nullptr) {
        ASSERT_TRUE(timeline->AddTrack("SubtitleTrack"));
    }
    ASSERT_NE(TextTrack(timeline), nullptr);
    ASSERT_TRUE(TextTrack(timeline)->AddBlock(block.get(), 0.0));
    block.release();  // the track's
    view->projectLoader()->reloadTimelineDataAndUI();
    Idle();
    auto* cell = qobject_cast<LTimelineTableCellView*>(table->viewAtRow(RowOfType(TRACK_KIND_SUBTITLE)));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !cell->clipCells().empty(); }, 10000));
    view->timelineArea()->ruler()->fitSizeToTimeRange(0, 20000);
    QTest::qWait(200);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->clipCells().front()->geometry().center());
    Idle();
    auto* pane = dynamic_cast<EditorPropertyPane*>(view->curPropertyVC());
    ASSERT_NE(pane, nullptr);
    auto* panel = pane->findChild<MarkEditorViewController*>();
    ASSERT_NE(panel, nullptr) << "the title panel";
    EXPECT_EQ(panel->panelIndex(), 9);
    for (int code : {MODULE_TITLE_TEXT, MODULE_TITLE_FILTER, MODULE_TITLE_BORDER, MODULE_TITLE_SHADOW,
                     MODULE_TITLE_CHAR}) {
        EXPECT_NE(panel->moduleWithCode(code), nullptr) << code;
    }
    auto* module = dynamic_cast<SMTextOpt*>(panel->moduleWithCode(MODULE_TITLE_TEXT));
    ASSERT_NE(module, nullptr);
    auto* mark = dynamic_cast<MarkPropertyMgrWrapper*>(module->propertyWrapper().get());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(module->textEditView()->toPlainText(), QStringLiteral("Hi"));
    ASSERT_TRUE(SpinUntil([&] { return module->colorButton()->isVisible(); }, 5000));
    panel->scrollArea()->ensureWidgetVisible(module->colorButton());
    QTest::qWait(200);

    // The well's swatch in the grab: white before, pure green after the chooser's answer.
    const auto swatch = [&] {
        std::unique_ptr<WindowPixels> pixels = Grab();
        const QRect rect = InWindow(module->colorButton());
        return pixels->rgb(rect.center().x(), rect.center().y());
    };
    ASSERT_TRUE(SpinUntil([&] { const auto c = swatch(); return c[0] > 220 && c[1] > 220 && c[2] > 220; }, 5000));
    // The white title in the preview (the preview's own marks of the chosen block may hold some
    // green already: only the difference counts).
    ASSERT_TRUE(SpinUntil([&] { return PreviewPixels(White) > 30; }, 15000)) << "the title in the preview";
    const int greenBefore = PreviewPixels(Green);
    const int whiteBefore = PreviewPixels(White);
    CommandManager& commands = timeline->GetCommandManager();
    commands.Clear();
    struct GreenChooser : ColorChooser {
        std::optional<QColor> chooseColor(const QColor&) override { return QColor(0, 255, 0); }
    } chooser;
    ColorChooser* previous = InstallColorChooser(&chooser);
    QTest::mouseClick(module->colorButton(), Qt::LeftButton, {}, module->colorButton()->rect().center());
    Idle();
    InstallColorChooser(previous);
    EXPECT_EQ(mark->getTextColorI(), 0xFF00FF00u);
    EXPECT_TRUE(SpinUntil([&] { const auto c = swatch(); return c[1] > 220 && c[0] < 40 && c[2] < 40; }, 5000))
        << "a green swatch";
    EXPECT_TRUE(SpinUntil([&] { return PreviewPixels(Green) > greenBefore + 30 && PreviewPixels(White) < whiteBefore - 30; },
                          15000))
        << "the title turned green in the preview";
    EXPECT_TRUE(SpinUntil([&] { return TitleBoxPixels(Green) > 10 && TitleBoxPixels(White) < 5; }, 5000))
        << "green text inside the title's box";

    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    Idle();
    EXPECT_FALSE(commands.CanUndo());
    mark->reload();
    EXPECT_EQ(mark->getTextColorI(), 0xFFFFFFFFu);
    // The text inside the title's box is white again (the chosen block's marks on the box's edges
    // go with the selection, so only the inside counts).
    EXPECT_TRUE(SpinUntil([&] { return TitleBoxPixels(White) > 10 && TitleBoxPixels(Green) < 5; }, 15000))
        << "white " << TitleBoxPixels(White) << ", green " << TitleBoxPixels(Green) << " inside the title's box";
}

}  // namespace
