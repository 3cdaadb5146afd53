// Quitting while an export window is up: the export reads the project that quitting closes, so
// Quit is disabled in the menu, the quit path (menu, session end) refuses and the main window does
// not close, for the video and the audio export window alike; once the window is gone, Quit ends the
// program.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>

#include <functional>
#include <string>

#include "ProjectWindowStandIns.h"
#include "SpineFixture.h"
#include "library/AudioExportWndController.h"
#include "library/ExportWndController.h"
#include "shell/ExportWindowOpeners.h"
#include "shell/VE2ViewController.h"

namespace {

class SpineQuitDuringExportTest : public SpineFixture {};

TEST_F(SpineQuitDuringExportTest, QuitWaitsForTheExportWindows) {
    struct Case {
        const char* window;
        std::function<void(TimelineWrapper*, QWidget*)> run;  // shows the window as the editor does
    };
    const Case cases[] = {
        {"video export window",
         [](TimelineWrapper* timeline, QWidget* parent) {
             NewExportWndController window(timeline, parent);
             window.setupWithExportSize(QSizeF(320, 240));
             window.setExpType(NewExportWndController::kOrdinary);
             window.showWindow();
         }},
        {"audio export window",
         [](TimelineWrapper* timeline, QWidget* parent) {
             RunAudioExportWindow(timeline, [] { return std::vector<std::shared_ptr<AudioExportTrack>>{}; }, parent);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ASSERT_TRUE(LaunchToWindow());
        ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->isVisible(); }));
        Demo();  // the second round replaces the first round's Demo (asked and answered)
        alerts.texts.clear();
        QAction* quit = delegate->menuAction(QStringLiteral("MyTerminate"));
        ASSERT_NE(quit, nullptr);
        EXPECT_FALSE(ExportWindowIsUp());

        // While the window is up (shown as the modal runner shows it).
        bool checked = false;
        ScriptedModalRunner runner;
        runner.steps.push_back({0, [&](QDialog& dialog) {
                                    dialog.show();
                                    EXPECT_TRUE(ExportWindowIsUp());
                                    delegate->validateMenuItems();
                                    EXPECT_FALSE(quit->isEnabled()) << "Quit is disabled";
                                    if (auto* video = dynamic_cast<NewExportWndController*>(&dialog)) {
                                        EXPECT_FALSE(video->validateMenuItem(quit))
                                            << "the window refuses the program's own Quit command";
                                    }
                                    EXPECT_FALSE(delegate->requestQuit()) << "the quit path refuses";
                                    quit->trigger();
                                    EXPECT_FALSE(delegate->videoEditorController()->close()) << "the window stays";
                                    EXPECT_TRUE(delegate->videoEditorController()->isVisible());
                                    EXPECT_FALSE(delegate->terminated());
                                    EXPECT_TRUE(app()->hasProject()) << "the project stays open for the export";
                                    checked = true;
                                    dialog.hide();
                                    return static_cast<int>(QDialog::Rejected);
                                }});
        c.run(app()->timeline(), delegate->videoEditorController()->videoEditorView());
        EXPECT_TRUE(checked);
        EXPECT_TRUE(exits.empty());
        EXPECT_TRUE(alerts.texts.empty()) << "nothing was asked about the project";

        // Gone: Quit is enabled again and ends the program.
        EXPECT_FALSE(ExportWindowIsUp());
        delegate->validateMenuItems();
        EXPECT_TRUE(quit->isEnabled());
        app()->setNeedSaveProject(false);
        quit->trigger();
        EXPECT_TRUE(delegate->terminated());
        EXPECT_EQ(exits, (std::vector<int>{0}));
        releaseWindows();
        exits.clear();
    }
}

}  // namespace
