#pragma once
// The text editor in its sub-editor window over a real subtitle clip: a generated ".ass" of three
// lines (line 1 holds "{", "}" and a line break, line 2 has an animation, line 3 runs from 1000 to
// 4000 ms with an animation of 500 ms) on the real timeline, the clip's real document wrapper, the
// real subtitle player, and the real dialogue style presets in a scratch "sub_styles" folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "SubtitleClipFixture.h"
#include "app/UserFolders.h"
#include "base/CommandManager.h"
#include "bridge/SubPreset.h"
#include "bridge/SubtitleDailogPropertyMgrWrapper.h"
#include "bridge/SubtitleDocPropertyMgrWrapper.h"
#include "controls/ModalRunner.h"
#include "subeditors/VESubWindowController.h"
#include "subeditors/text/JTextEditViewController.h"
#include "subtitle/DialoguePresets.h"
#include "support/ScriptedAlerts.h"
#include "support/SpinEventLoop.h"
#include "text/LocalFontDB.h"

namespace texttest {

// Answers modal windows as the test says; without an answer a window is rejected.
class ActingModals : public ModalRunner {
public:
    int runModal(QDialog& dialog) override {
        ++runs;
        return act ? act(dialog) : static_cast<int>(QDialog::Rejected);
    }
    std::function<int(QDialog&)> act;
    int runs = 0;
};

inline std::string AssOf(const std::string& events) {
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
           "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
           "MarginL, MarginR, MarginV, Encoding\n"
           "Style: Default,Liberation Sans,48,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,2,"
           "2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
           "Text\n" +
           events;
}

class TextEditorTest : public proptest::SubtitleClipTest {
protected:
    void SetUp() override {
        proptest::SubtitleClipTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        static bool fontsScanned = false;
        if (!fontsScanned) {
            fontsScanned = true;
            LocalFontDB::setScanDirectories(SystemFontFolders());
        }
        previousModals = InstallModalRunner(&modals);
        morvanta::ass::dialogue_preset_clear();
        styles = scratch / "sub_styles";
        std::filesystem::create_directories(styles);
        clip = PlaceSubtitleFile(AssOf("Dialogue: 0,0:00:00.00,0:00:03.00,Default,,0,0,0,,a\\{b\\}\\Nc\n"
                                       "Dialogue: 0,0:00:00.50,0:00:03.50,Default,,0,0,0,,Second\n"
                                       "Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,Third\n"),
                                 0.0);
        ASSERT_NE(clip, nullptr);
        document = SubtitleDocPropertyMgrWrapper::create(player, clip);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->nbDialog(), 3);
        // Animations of lines 2 and 3, as a user chose them before.
        for (int line : {1, 2}) {
            auto dialog = document->getDialogProperty(line);
            ASSERT_GT(dialog->nbOfAnimation(), 3);
            dialog->setAnimateType(2);
            dialog->setAnimateDelay(0);
            dialog->setAnimateTime(500);
        }
        timeline->GetCommandManager().Clear();
    }
    void TearDown() override {
        CloseDiscarding();
        window.reset();
        document.reset();
        morvanta::ass::dialogue_preset_clear();
        InstallModalRunner(previousModals);
        proptest::SubtitleClipTest::TearDown();
    }

    // Opens the editor's window on line `line` of the clip and waits for its preview.
    void Open(int line = 0) {
        window = VESubWindowController::createSubEditorWith(wrapper.get(), clip, 5);
        window->setAlertService(&alerts);
        window->setClosingRunMs(20);
        editor = dynamic_cast<JTextEditViewController*>(window->getViewController());
        ASSERT_NE(editor, nullptr);
        editor->setStartDelayMs(60000);  // stays paused: every change redraws at once
        editor->setAlertService(&alerts);
        editor->setStyleFolder(QString::fromStdString(styles));
        editor->setDocument(document);
        editor->setDialogue(document->getDialogProperty(line));
        window->windowDidLoad();
        window->show();
        ASSERT_TRUE(SpinUntil([&] { return editor->subPlayer() != nullptr; }, 5000));
    }
    void CloseDiscarding() {
        if (window != nullptr && window->isVisible()) {
            window->setQuitType(1);
            window->close();
        }
    }

    // A fresh wrapper of line `index` over the clip's current attribute.
    std::shared_ptr<SubtitleDailogPropertyMgrWrapper> Line(int index) {
        auto fresh = SubtitleDocPropertyMgrWrapper::create(player, clip);
        fresh_.push_back(fresh);
        return fresh != nullptr ? fresh->getDialogProperty(index) : nullptr;
    }
    // Steps on the sub-edit's private undo stack, counted by undoing them all and redoing them
    // through the editor (which re-reads the document after each).
    int SubSteps() {
        CommandManager* stack = document->c_subCommandManager();
        if (stack == nullptr) {
            return -1;
        }
        int n = 0;
        while (stack->CanUndo() && n < 1000) {
            editor->onUndoAction();
            ++n;
        }
        for (int i = 0; i < n; ++i) {
            editor->onRedoAction();
        }
        return n;
    }
    static void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->editingFinished();
    }

    ActingModals modals;
    ModalRunner* previousModals = nullptr;
    ScriptedAlerts alerts;
    std::string styles;
    proptest::PropertyClip* clip = nullptr;
    std::shared_ptr<SubtitleDocPropertyMgrWrapper> document;
    std::unique_ptr<VESubWindowController> window;
    JTextEditViewController* editor = nullptr;

private:
    std::vector<std::shared_ptr<SubtitleDocPropertyMgrWrapper>> fresh_;
};

}  // namespace texttest
