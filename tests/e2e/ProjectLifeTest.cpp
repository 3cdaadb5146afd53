// A project's life in the program: a run killed after its autosave and a second start that
// restores the backup; a project handed over by a second program while Preferences is open; a
// damaged project's load panel; Undo and Redo as the edit history stands. Each start is the
// program's own start-up (ProgramRoad.h); the killed run is this test program started again as a
// process of its own, so that its end is a real kill -9, and the second program is the framewick
// executable the build stages.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTextEdit>
#include <QWindow>

#include "attr/MediaAttribute.h"
#include "attr/audioproperty/IAudioAttribute.h"
#include "base/BuildPlace.h"
#include "bridge/AudioPropertyMgrWrapper.h"
#include "controls/LFileLoadWindowController.h"
#include "controls/StepSlider.h"
#include "inspector/AudioOpt.h"
#include "inspector/OptionRows.h"
#include "model/MediaFileBlock.h"
#include "shell/EditorPlayHead.h"
#include "shell/ProjectHandOver.h"
#include "SecondProgram.h"
// Includes Xlib: last.
#include "ProgramRoad.h"

namespace {


// Starts `argv` with this process's environment and its output and error in `log`; its process
// number (0 when it could not start).
pid_t StartProcess(std::vector<std::string> args, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A clip on a timeline, as a project file writes it.
constexpr const char* kClip = "\"MediaFileBlock\"";

// How often `needle` occurs in the file at `path`.
int CountInFile(const std::string& path, const std::string& needle) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

class ProjectLifeTest : public ProgramRoadTest {
protected:
    // The menu's Save; whether the save ended with the project clean.
    bool SaveThroughTheMenu() {
        QAction* save = delegate->menuAction(QStringLiteral("onSaveProject"));
        if (save == nullptr) {
            return false;
        }
        save->trigger();
        const bool saved = SpinUntil([this] { return !App()->needSaveProject() && !App()->c_app()->IsSaving(); }, 30000);
        Idle();
        return saved;
    }
    int MainClips() const {
        VideoTrack* track = App()->c_app()->GetMainTimeline() != nullptr ? MainTrack() : nullptr;
        return track != nullptr ? track->GetChildCount() : -1;
    }
};

}  // namespace

// The first run: a project with two imported clips, one dropped and saved, the other dropped after
// the save; the autosave the timer makes; then the process kills itself as kill -9 does. Started
// only by the test below, with the home and the clips in the environment.
TEST_F(ProjectLifeTest, DISABLED_FirstRunEditsAutosavesAndIsKilled) {
    const char* first = std::getenv("FW_E2E_FIRST_CLIP");
    const char* second = std::getenv("FW_E2E_SECOND_CLIP");
    ASSERT_TRUE(first != nullptr && second != nullptr && std::getenv("FW_E2E_SECOND_HOME") != nullptr)
        << "run only by the restore test as its first run";
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Life")));
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    ASSERT_TRUE(ImportThroughAddMedias(first));
    ASSERT_TRUE(ImportThroughAddMedias(second));
    View()->timelineArea()->ruler()->fitSizeToTimeRange(0, 8000);
    QTest::qWait(100);
    VEResourceViewController* media = View()->libraryPane()->mResourceVC();
    std::unique_ptr<QMimeData> tile;
    ASSERT_TRUE(SpinUntil([&] { return (tile = fwtest::TileNamed(media, "first")) != nullptr; }, 10000));
    ASSERT_TRUE(DropOnTable(*tile, MainRowAt(0.0)));
    ASSERT_EQ(MainClips(), 1);
    ASSERT_TRUE(SaveThroughTheMenu());
    tile = fwtest::TileNamed(media, "second");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(DropOnTable(*tile, MainRowAt(2500.0)));
    ASSERT_EQ(MainClips(), 2);
    ASSERT_TRUE(App()->needSaveProject());
    // What the autosave timer runs when it fires.
    const std::string backup = App()->c_app()->GetCurrentProject()->projectFile + ".autosave";
    App()->autoSave();
    ASSERT_TRUE(SpinUntil([&] { return fs::exists(backup) && !App()->c_app()->IsAutoSaving(); }, 30000));
    ASSERT_EQ(CountInFile(backup, kClip), 2) << "both clips in the backup";
    ASSERT_EQ(CountInFile(App()->c_app()->GetCurrentProject()->projectFile, kClip), 1);
    std::fflush(nullptr);
    ::kill(::getpid(), SIGKILL);
}

// Restore after a crash: the run above is killed after its autosave; a second start on the same home
// opens the project (handed over as from the command line) and the person answers "Restore". The
// project comes up with both clips on the main track and in the library, the program goes on
// painting its windows, a save keeps the restored state, and the backup goes with that save.
TEST_F(ProjectLifeTest, RestoreAfterAKillBringsBackTheAutosavedClipsAndTheProgramGoesOn) {
    const std::string first = *scratch / "first.mp4";
    const std::string second = *scratch / "second.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(first, "red", 440, 2.0, "320x180"));
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(second, "blue", 660, 2.0, "320x180"));
    std::string output;
    int status = 0;
    {
        ScopedEnv clipA("FW_E2E_FIRST_CLIP", first.c_str());
        ScopedEnv clipB("FW_E2E_SECOND_CLIP", second.c_str());
        ScopedEnv sameHome("FW_E2E_SECOND_HOME", home.c_str());
        status = fwtest::RunSecondProgram(
            {"--gtest_filter=ProjectLifeTest.DISABLED_FirstRunEditsAutosavesAndIsKilled", "--gtest_also_run_disabled_tests"},
            {}, output);
    }
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the first run was not killed after its autosave:\n" << output;
    fs::path folder;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.path().filename() == "Life.mfw") {
            folder = entry.path();
        }
    }
    ASSERT_FALSE(folder.empty()) << "the first run's project folder";
    const std::string file = folder / "Life.fwd";
    const std::string backup = file + ".autosave";
    ASSERT_TRUE(fs::exists(backup));
    ASSERT_EQ(CountInFile(file, kClip), 1) << "the saved file holds the first clip only";
    ASSERT_EQ(CountInFile(backup, kClip), 2);

    alerts.answers = {1000};  // "Restore"
    ASSERT_TRUE(StartProgram(QString::fromStdString(folder.string())));
    ASSERT_TRUE(SpinUntil([this] { return App()->hasProject() && !App()->c_app()->IsLoading(); }, 30000));
    Idle();
    ASSERT_FALSE(alerts.texts.empty());
    EXPECT_NE(alerts.texts.front().find("didn't close correctly"), std::string::npos) << alerts.texts.front();
    EXPECT_EQ(MainClips(), 2) << "the autosaved timeline";
    EXPECT_EQ(App()->videoGroup()->contents().size(), 2);
    // The windows paint for a while, the library grid among them: nothing of an earlier load is left
    // for them to read.
    ASSERT_TRUE(SpinUntil([this] { return Table() != nullptr && Table()->isVisible(); }, 10000));
    VEResourceViewController* media = View()->libraryPane()->mResourceVC();
    for (int round = 0; round < 10; ++round) {
        media->collectionView()->viewport()->repaint();
        QTest::qWait(200);
    }
    Shot("restored");
    const std::string names = Names(media);
    EXPECT_NE(names.find("first"), std::string::npos) << names;
    EXPECT_NE(names.find("second"), std::string::npos) << names;
    EXPECT_TRUE(App()->needSaveProject()) << "the restored state is not in the project file yet";
    EXPECT_TRUE(fs::exists(backup)) << "kept until the project is saved";

    ASSERT_TRUE(SaveThroughTheMenu());
    EXPECT_EQ(CountInFile(file, kClip), 2) << "the save keeps the restored state";
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(MainClips(), 2);
}

// A project handed over while Preferences is open: the running program (this process, with the
// hand-over socket main() listens on) keeps the path the second program (the framewick executable,
// `framewick Other.mfw`) hands over; the second program hears that it was taken and ends with 0; the
// editor stays on its project while Preferences is up, and once Preferences closes the handed-over
// project opens after the usual question about the unsaved changes.
TEST_F(ProjectLifeTest, AProjectHandedOverWhilePreferencesIsOpenOpensOncePreferencesCloses) {
    ASSERT_TRUE(StartWithNewProject(QStringLiteral("Here")));
    const fs::path here = App()->c_app()->GetCurrentProject()->folder;
    ASSERT_TRUE(SaveThroughTheMenu());
    // A second project beside it.
    const fs::path other = here.parent_path() / "Other.mfw";
    fs::create_directories(other);
    fs::copy_file(here / "Here.fwd", other / "Other.fwd");
    App()->setNeedSaveProject(true);

    // The socket's folder: private, and short enough for a socket's path.
    char runTemplate[] = "/tmp/fw-handover-XXXXXX";
    ASSERT_NE(mkdtemp(runTemplate), nullptr);
    const fs::path run = runTemplate;
    struct RemoveRun {
        fs::path path;
        ~RemoveRun() { fs::remove_all(path); }
    } removeRun{run};
    HandOverServer server([this](const QString& path) { return delegate->takeHandOver(path); });
    ASSERT_TRUE(server.listen(QString::fromStdString(run.string())));

    int status = -1;
    QString titleWhileOpen;
    QString keptWhileOpen;
    const std::string log = *scratch / "second.log";
    modals.handlers["PWKPreferenceWindowController"] = [&](QDialog& dialog) {
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [&, guard] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << "Preferences never showed";
                return;
            }
            EXPECT_EQ(QApplication::activeModalWidget(), guard.data());
            pid_t pid = 0;
            {
                ScopedEnv runtime("XDG_RUNTIME_DIR", run.c_str());
                ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
                pid = StartProcess({std::string(FW_E2E_STAGE_DIR) + "/bin/framewick", other.string()}, log);
            }
            EXPECT_NE(pid, 0) << "the second program did not start";
            int waited = 0;
            SpinUntil([&] { return pid == 0 || waitpid(pid, &waited, WNOHANG) == pid; }, 60000);
            status = pid != 0 && WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
            QTest::qWait(600);
            titleWhileOpen = Window()->windowTitle();
            keptWhileOpen = delegate->pendingHandOver();
            Shot("preferences-with-a-hand-over");
            if (guard != nullptr) {
                guard->reject();
            }
        });
        return dialog.exec();
    };
    alerts.texts.clear();
    alerts.answers = {1002};  // "Don't Save"
    delegate->menuAction(QStringLiteral("onApplicationPreferences"))->trigger();
    modals.handlers.erase("PWKPreferenceWindowController");
    EXPECT_EQ(status, 0) << "the second program:\n" << ReadText(log);
    EXPECT_EQ(titleWhileOpen, QStringLiteral("Here.mfw")) << "nothing opens under Preferences";
    EXPECT_EQ(keptWhileOpen, QString::fromStdString(other.string()));

    ASSERT_TRUE(SpinUntil([this] { return Window()->windowTitle() == QStringLiteral("Other.mfw"); }, 30000))
        << Window()->windowTitle().toStdString();
    Idle();
    ASSERT_FALSE(alerts.texts.empty()) << "the question about the unsaved changes";
    EXPECT_NE(alerts.texts.front().find("Do you want to save the changes"), std::string::npos) << alerts.texts.front();
    EXPECT_TRUE(delegate->pendingHandOver().isEmpty());
    Shot("handed-over-project-open");
}

// A damaged project handed to the program: the load panel keeps its title and names the file and
// why it cannot be read, on the screen; OK leads to the new-project window.
TEST_F(ProjectLifeTest, ADamagedProjectIsNamedWithItsReasonOnAPanelOnTheScreen) {
    const fs::path folder = *scratch / "Broken.mfw";
    fs::create_directories(folder);
    std::ofstream(folder / "Broken.fwd") << R"({"projinfo": {"name": "Broken", "projectfile": )";  // cut short
    bool newProjectAsked = false;
    modals.handlers["NewProjWndController"] = [&newProjectAsked](QDialog&) {
        newProjectAsked = true;
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(StartProgram(QString::fromStdString(folder.string())));
    LFileLoadWindowController* panel = nullptr;
    ASSERT_TRUE(SpinUntil(
        [&panel] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<LFileLoadWindowController*>(widget);
                if (window != nullptr && window->isVisible() && window->errorMessageView()->isVisible()) {
                    panel = window;
                }
            }
            return panel != nullptr;
        },
        30000))
        << "the message panel";
    QTest::qWait(300);
    Shot("damaged-project-panel");
    const QString text = panel->textView()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Failed loading Broken.fwd: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("JSON"))) << text.toStdString();
    const QRect frame = panel->frameGeometry();
    const QRect screen = panel->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                        << frame.height() << " on " << screen.width() << "x" << screen.height();
    // The panel's text is drawn on the screen: red glyphs inside its text view.
    const QImage shot = ScreenImage();
    const QRect textArea(panel->textView()->viewport()->mapToGlobal(QPoint(0, 0)), panel->textView()->viewport()->size());
    int red = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
        for (int x = textArea.left(); x <= textArea.right(); ++x) {
            const QRgb p = shot.rect().contains(x, y) ? shot.pixel(x, y) : 0;
            red += qRed(p) > 160 && qGreen(p) < 120 && qBlue(p) < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 30) << "the message shows";
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([&newProjectAsked] { return newProjectAsked; }, 10000));
    modals.handlers.erase("NewProjWndController");
}

// Redo is greyed while there is nothing to redo, as Undo is while there is nothing to undo: on the
// toolbar and in the Edit menu; a Redo asked for then changes nothing (the play-head stays).
TEST_F(ProjectLifeTest, RedoIsGreyedUntilThereIsAnEditToRedo) {
    const std::string clip = *scratch / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "green", 440, 2.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Steps"), clip, 8000.0));
    QAbstractButton* undo = View()->opUndoButton();
    QAbstractButton* redo = View()->opRedoButton();
    QAction* redoItem = delegate->menuAction(QStringLiteral("redo"));
    QAction* undoItem = delegate->menuAction(QStringLiteral("undo"));
    ASSERT_TRUE(undo != nullptr && redo != nullptr && redoItem != nullptr && undoItem != nullptr);
    QTest::qWait(200);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled()) << "nothing to redo after the drop";
    EXPECT_TRUE(delegate->validateMenuItem(undoItem));
    EXPECT_FALSE(delegate->validateMenuItem(redoItem));
    Shot("redo-greyed");

    QTest::mouseClick(undo->window()->windowHandle(), Qt::LeftButton, {}, undo->mapTo(undo->window(), undo->rect().center()));
    Idle();
    EXPECT_EQ(MainClips(), 0);
    EXPECT_TRUE(SpinUntil([redo] { return redo->isEnabled(); }, 5000)) << "the undone drop can be redone";
    EXPECT_TRUE(delegate->validateMenuItem(redoItem));
    QTest::mouseClick(redo->window()->windowHandle(), Qt::LeftButton, {}, redo->mapTo(redo->window(), redo->rect().center()));
    Idle();
    EXPECT_EQ(MainClips(), 1);
    EXPECT_TRUE(SpinUntil([redo] { return !redo->isEnabled(); }, 5000));
    EXPECT_FALSE(delegate->validateMenuItem(redoItem));

    // Redo with nothing to redo: the keys and the menu item change nothing.
    const double playHead = View()->playHead()->getMarkerLoctionInMsec();
    const double length = Timeline()->duration();
    redoItem->trigger();
    QTest::keyClick(Window()->windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Idle();
    QTest::qWait(200);
    EXPECT_EQ(MainClips(), 1);
    EXPECT_DOUBLE_EQ(View()->playHead()->getMarkerLoctionInMsec(), playHead);
    EXPECT_DOUBLE_EQ(Timeline()->duration(), length);
}

// A trimmed clip's fade typed in the inspector comes back as it was saved: the clip (the first half
// of a 4 s clip, split in its middle) gets a Fade In of 1 s, the project is saved and the program ends;
// started again on the project, the program shows the clip's Fade In as 1 s with its reset arrow,
// the clip fades in over 1 s, and a save after showing it writes 1 s again.
TEST_F(ProjectLifeTest, ATrimmedClipsFadeComesBackAsSavedAndShowingItChangesNothing) {
    const std::string clip = *scratch / "tone.mp4";
    ASSERT_TRUE(fwtest::MakeColourClipWithTone(clip, "red", 440, 4.0, "320x180"));
    ASSERT_TRUE(NewProjectWithClipOnTheMainTrack(QStringLiteral("Fades"), clip, 6000.0));
    Idle();
    // A click on the first clip at `fraction` of it selects it and puts the play-head there.
    const auto clickFirst = [this](double fraction) {
        auto* first = dynamic_cast<BlockBase*>(MainTrack()->GetChild(0));
        QWidget* view = first != nullptr ? Table()->timelineClipViewForObj(first) : nullptr;
        if (view == nullptr) {
            return false;
        }
        const QPoint at =
            view->mapTo(Window(), QPoint(static_cast<int>(view->width() * fraction), view->height() / 2));
        QTest::mouseClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        Idle();
        return App()->c_app()->GetMainTimeline()->GetSelectedBlocks().size() == 1;
    };
    const auto selectFirst = [&clickFirst] { return clickFirst(0.25); };
    // The clip split in its middle: the first part plays half of its file.
    ASSERT_TRUE(clickFirst(0.5));
    Timeline()->splitRes(false);
    Idle();
    ASSERT_EQ(MainClips(), 2);
    // The inspector's Audio module of the first part.
    const auto audioModule = [this]() -> AudioOpt* {
        AudioOpt* found = nullptr;
        SpinUntil(
            [&] {
                for (AudioOpt* module : View()->settingContainer()->findChildren<AudioOpt*>()) {
                    if (module->isVisible() && module->audioProperty() != nullptr) {
                        found = module;
                    }
                }
                return found != nullptr;
            },
            10000);
        return found;
    };
    ASSERT_TRUE(selectFirst());
    AudioOpt* module = audioModule();
    ASSERT_NE(module, nullptr);
    ASSERT_NEAR(module->fadeInRow().slider->maxValue(), 2.0, 0.05) << "the slider spans the part";
    OptionNumberField* field = module->fadeInRow().field;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1.00"));
    QTest::keyClick(field, Qt::Key_Return);
    Idle();
    ASSERT_DOUBLE_EQ(module->audioProperty()->fadeIn(), 1.0);
    ASSERT_TRUE(SaveThroughTheMenu());
    const std::string file = App()->c_app()->GetCurrentProject()->projectFile;
    const std::string stored = "\"fadeInDuration\": 1.0";
    const int saved = CountInFile(file, stored);
    ASSERT_GE(saved, 1);

    ASSERT_TRUE(RestartOnProject(file, 6000.0));
    ASSERT_EQ(MainClips(), 2);
    ASSERT_TRUE(selectFirst());
    module = audioModule();
    ASSERT_NE(module, nullptr);
    Shot("reopened-fade");
    EXPECT_DOUBLE_EQ(module->fadeInRow().field->value(), 1.0) << "the inspector shows the saved fade";
    EXPECT_TRUE(module->fadeInRow().reset->isVisible());
    EXPECT_DOUBLE_EQ(module->audioProperty()->fadeIn(), 1.0) << "the clip fades in over 1 s";
    // What the player and the export read: the clip's own fade, at its length as it plays.
    auto* first = dynamic_cast<MediaFileBlock*>(MainTrack()->GetChild(0));
    ASSERT_NE(first, nullptr);
    auto* media = dynamic_cast<MediaAttribute*>(first->GetAttribute());
    ASSERT_NE(media, nullptr);
    media->GetDuration();
    auto* audio = dynamic_cast<IAudioAttribute*>(media->getAudioAttribute());
    ASSERT_NE(audio, nullptr);
    EXPECT_DOUBLE_EQ(audio->getFadeIn(), 1.0);
    ASSERT_TRUE(App()->saveProject(true));
    EXPECT_EQ(CountInFile(file, stored), saved) << "saved again as it was";
    EXPECT_EQ(CountInFile(file, "\"fadeInDuration\": 0.5"), 0);
}
