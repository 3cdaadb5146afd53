// The project commands of the application menu and the save feedback over a real project: New, Open
// and Close through the editor, the save sheet only for long saves, the tip after a good save, the
// failure alert leading to Save As, Save As and Archive with their proposed names.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDialog>
#include <QFile>

#include <csignal>
#include <cstring>
#include <fstream>

#include "SpineFixture.h"
#include "controls/LTipWindowController.h"
#include "shell/EditorProjectLoader.h"
#include "shell/ProjectFilePanels.h"
#include "shell/VE2ViewController.h"
#include "support/ProcessRoughLog.h"
#include "util/AppBundleName.h"
#include "util/DNLogger.h"

namespace {

// Stands in for the open panel: it answers at once with `project` and counts the questions in
// `asked`, so a test can tell that the command really went through the panel. Folder questions
// always get an empty answer.
struct AnsweringPanels : ProjectFilePanels {
    QString chooseProject(QWidget*) override {
        ++asked;
        return project;
    }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
    QString project;
    int asked = 0;
};

// Files of this process may not grow past 64 bytes while it lives.
class SmallFiles {
public:
    // SIGXFSZ is ignored before the limit drops, because its default action ends the process. With
    // the signal ignored, a write past the limit fails with EFBIG instead, the error the failure
    // tests look for.
    SmallFiles() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFiles() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// Two separate clocks run here: `timers` holds the delegate's delays and moves only by advance(),
// while `loaderTasks` collects the loader's delayed work, which these tests count but never run.
class SpineProjectCommandsTest : public SpineFixture {
protected:
    static void SetUpTestSuite() { fwtest::ProcessRoughLog(); }
    void SetUp() override {
        SpineFixture::SetUp();
        SetProjectFilePanels(&openPanels);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture, so it is taken back before
        // the fixture goes.
        SetProjectFilePanels(nullptr);
        SpineFixture::TearDown();
    }
    // The launched program with the project "Demo" open; the loader's delayed work is recorded.
    void Ready() {
        ASSERT_TRUE(LaunchToWindow());
        // The loader is reached through the window's view, so this can only follow the launch. The
        // tests rely on `loaderTasks` being empty when Ready returns.
        loader()->setScheduler([this](int ms, std::function<void()> task) { loaderTasks.push_back({ms, std::move(task)}); });
        bundle = Demo();
        ASSERT_TRUE(app()->hasProject());
    }
    EditorProjectLoader* loader() { return delegate->videoEditorController()->videoEditorView()->projectLoader(); }
    // Counts over the whole log file, so callers compare with a count taken earlier. An unreadable
    // file gives -1; if it stays unreadable, "before + 1" expects 0 and the comparison fails
    // rather than passing by accident.
    int FinishedSaveReports() {
        QFile log(QString::fromStdString(DNLogger::shareRoughLog().logFilePath()));
        if (!log.open(QIODevice::ReadOnly)) {
            return -1;
        }
        return static_cast<int>(log.readAll().count("finish save project"));
    }
    bool TipShown() { return delegate->tipWindowController() != nullptr && delegate->tipWindowController()->isVisible(); }

    AnsweringPanels openPanels;
    std::vector<std::pair<int, std::function<void()>>> loaderTasks;
    std::string bundle;
};

TEST_F(SpineProjectCommandsTest, NewOpenAndCloseGoThroughTheEditor) {
    Ready();
    delegate->onNewProject();
    ASSERT_EQ(loaderTasks.size(), 1u);
    EXPECT_EQ(loaderTasks[0].first, 100) << "the new-project window 0.1 s later";

    app()->setNeedSaveProject(true);
    // Alert answers number the buttons from 1000 in order: 1001 is the second button, 1002 the
    // third.
    alerts.answers = {1001};  // Cancel
    delegate->onCloseProject();
    EXPECT_TRUE(app()->hasProject());
    // Still the one task from New: a cancelled close schedules nothing.
    EXPECT_EQ(loaderTasks.size(), 1u);
    const QString openTitle = delegate->videoEditorController()->windowTitle();
    EXPECT_TRUE(openTitle.contains(QStringLiteral("Demo"))) << openTitle.toStdString();
    alerts.answers = {1002};  // Don't Save
    delegate->onCloseProject();
    IdleApp();
    EXPECT_FALSE(app()->hasProject());
    // The close itself schedules the second task.
    EXPECT_EQ(loaderTasks.size(), 2u);
    // While the new-project window comes up, the window names no project.
    EXPECT_EQ(delegate->videoEditorController()->windowTitle(),
              AppBundleName().isEmpty() ? QStringLiteral("Framewick") : AppBundleName());

    openPanels.project = QString::fromStdString(bundle);
    delegate->onOpenProject();
    EXPECT_EQ(openPanels.asked, 1);
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return app()->hasProject(); }, 30000));
    EXPECT_EQ(app()->projectName(), "Demo");
}

TEST_F(SpineProjectCommandsTest, AQuickSaveShowsTheTipAndNoSheet) {
    Ready();
    // Taken after Ready, so that whatever was logged before this save is not counted.
    const int before = FinishedSaveReports();
    app()->setNeedSaveProject(true);
    delegate->onSaveProject();
    delegate->onSaveProject();  // again at once: one save, one report
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return TipShown(); }));
    EXPECT_FALSE(app()->needSaveProject());
    EXPECT_FALSE(delegate->saveProgressShown());
    EXPECT_EQ(FinishedSaveReports(), before + 1);
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(delegate->tipWindowController()->text(), "Save successfully");
    // Centred, 0.15 of the visible height above its bottom edge, on that screen.
    const QRect tip = delegate->tipWindowController()->geometry();
    EXPECT_EQ(tip.center().x(), visible.center().x());
    // QRect::bottom() is top + height - 1, hence the + 1. With a visible area from 0 and 1000
    // high, the tip's lower edge lies at 850 and bottom() gives 849.
    EXPECT_EQ(tip.bottom() + 1, visible.top() + static_cast<int>(0.85 * visible.height()));
    timers.advance(999);
    EXPECT_TRUE(TipShown());
    timers.advance(1);
    EXPECT_FALSE(TipShown()) << "for one second";
    // The 1000 ms advanced above pass the sheet's 250 ms delay, so a show still pending would have
    // fired by now.
    EXPECT_FALSE(delegate->saveProgressShown()) << "the sheet's pending show was cancelled";
}

TEST_F(SpineProjectCommandsTest, ALongSaveShowsTheSheetAfterAQuarterSecond) {
    Ready();
    // The start callback is called directly and no real save runs, so the "save" lasts until the
    // finish callback below, however far the timers move.
    delegate->appWrapperStartSaveProject(app());
    timers.advance(249);
    EXPECT_FALSE(delegate->saveProgressShown());
    // Until the sheet is up, a running save leaves the menu commands available.
    EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction("onSaveProject")));
    timers.advance(1);
    ASSERT_TRUE(delegate->saveProgressShown());
    EXPECT_EQ(delegate->saveProgressSheet()->size(), QSize(258, 50));
    EXPECT_EQ(delegate->saveProgressSheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(delegate->saveProgressSheet()->parentWidget(), delegate->videoEditorController());
    for (QAction* item : delegate->allMenuActions()) {
        EXPECT_FALSE(delegate->validateMenuItem(item)) << item->objectName().toStdString();
    }
    timers.advance(350);
    delegate->appWrapperFinishedSaveProject(app(), true, {});
    EXPECT_FALSE(delegate->saveProgressShown());
    EXPECT_FALSE(TipShown()) << "a save nobody asked to report";
    EXPECT_TRUE(delegate->validateMenuItem(delegate->menuAction("onSaveProject")));
}

TEST_F(SpineProjectCommandsTest, AFailedSaveOffersSaveAs) {
    Ready();
    app()->setNeedSaveProject(true);
    {
        // The wait for the alert stays inside this block: the save must meet the limit while it
        // runs. The limit covers the whole process, so it is lifted before the checks.
        SmallFiles small;
        delegate->onSaveProject();
        IdleApp();
        ASSERT_TRUE(SpinUntil([this] { return !alerts.texts.empty(); }, 30000));
    }
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0], std::string("Failed to save the project!\n") + std::strerror(EFBIG));
    EXPECT_EQ(alerts.buttonSets[0], (std::vector<std::string>{"Save Project As", "Cancel"}));
    EXPECT_FALSE(TipShown());
    // A failed save must leave the project marked as unsaved, or closing would drop the changes
    // without asking.
    EXPECT_TRUE(app()->needSaveProject());
    // The first button opens Save As 0.2 s later.
    panelAnswer.clear();
    // The empty panel answer stands for a cancelled panel, so Save As only asks here and writes
    // nothing.
    timers.advance(199);
    EXPECT_TRUE(panels.empty());
    timers.advance(1);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "Demo copy");
    // Cancel opens nothing.
    delegate->alertSaveFailed({});
    alerts.answers = {1001};
    delegate->alertSaveFailed(std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(alerts.texts.back(), std::string("Failed to save the project!\n") + std::strerror(ENOSPC));
    // Index 0 is the real failure above, 1 the call with an empty error code, 2 the full disk.
    EXPECT_EQ(alerts.texts[1], "Failed to save the project!") << "no error: no informative text";
    timers.advance(1000);
    // One panel came from the real failure, one from the call with the empty error; the cancelled
    // alert added none.
    EXPECT_EQ(panels.size(), 2u) << "the first of the two (answered Save As) only";
}

TEST_F(SpineProjectCommandsTest, SaveAsProposesACopyAndRetitles) {
    Ready();
    std::filesystem::create_directories(scratch / "elsewhere");
    // The answer carries no extension; the bundle on disk and the window title get ".mfw" added.
    panelAnswer = QString::fromStdString(scratch / "elsewhere/Renamed");
    delegate->onSaveProjectAs();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "Demo copy");
    IdleApp();
    ASSERT_TRUE(SpinUntil([this] { return delegate->videoEditorController()->windowTitle() == "Renamed.mfw"; }, 30000));
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "elsewhere/Renamed.mfw"));
    // Waiting for the tip lets the first Save As finish before the next one starts.
    ASSERT_TRUE(SpinUntil([this] { return TipShown(); }));

    // Into the open project's own folder: refused with a message, nothing written.
    const QString current = app()->projectBundlePath();
    panelAnswer = current + "/Inner";
    delegate->onSaveProjectAs();
    IdleApp();
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("inside its own folder"), std::string::npos) << alerts.texts[0];
    EXPECT_FALSE(std::filesystem::exists(current.toStdString() + "/Inner.mfw"));
    // Cancelled: nothing.
    panelAnswer.clear();
    delegate->onSaveProjectAs();
    // The count is still the one refusal from before: cancelling raises no alert.
    EXPECT_EQ(alerts.texts.size(), 1u);
}

TEST_F(SpineProjectCommandsTest, ArchiveAfterAGoodSaveOnly) {
    Ready();
    const std::string target = scratch / "archives/Demo archive.mfw";
    std::filesystem::create_directories(scratch / "archives");
    panelAnswer = QString::fromStdString(scratch / "archives/Demo archive");
    app()->setNeedSaveProject(true);
    alerts.answers = {1001};  // Cancel on the failure
    {
        SmallFiles small;
        // The alert is checked without running the event loop, so the save before an archive has
        // to fail within this call, while the limit still holds.
        delegate->onArchiveProject();
    }
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "Demo archive");
    EXPECT_EQ(panels[0].prompt, "Archive");
    ASSERT_EQ(alerts.texts.size(), 1u);
    // rfind with position 0 tests for a prefix; the system's error text follows it.
    EXPECT_EQ(alerts.texts[0].rfind("Failed to save the project!", 0), 0u);
    // Well past the 100 ms archive delay, so an archive wrongly scheduled would show up.
    timers.advance(1000);
    IdleApp();
    EXPECT_FALSE(std::filesystem::exists(target)) << "a failed save starts no archive";

    // The same panel answer serves again, now without the limit. The unsaved flag is already
    // cleared when the call returns, before the archive's delay has begun to pass.
    delegate->onArchiveProject();
    EXPECT_FALSE(app()->needSaveProject());
    timers.advance(99);
    EXPECT_FALSE(std::filesystem::exists(target));
    timers.advance(1);
    IdleApp();
    EXPECT_TRUE(std::filesystem::is_directory(target)) << "archived 0.1 s after the save";
    // Nothing earlier in this test hands the loader delayed work, so the first recorded task marks
    // the end of the archive.
    ASSERT_TRUE(SpinUntil([this] { return !loaderTasks.empty(); }, 30000)) << "the editor reports the archive's end";
}

}  // namespace
