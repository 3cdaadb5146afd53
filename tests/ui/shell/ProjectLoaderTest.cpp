// The editor view's project loader over a real application wrapper: the new-project window's
// outcomes, the load and archive reports turned into a sheet (a recording stand-in), the alerts,
// and a real project load and archive through the engine.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <map>

#include "ProjectWindowStandIns.h"
#include "ShellFixture.h"
#include "app/CMacApplication.h"
#include "bridge/ProjConfigWrapper.h"
#include "controls/WebLinks.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorTimelineViewAdapters.h"
#include "shell/EditorTimelineViews.h"
#include "shell/EditorToolbar.h"
#include "controls/CellSlider.h"
#include "shell/NewProjWndController.h"
#include "shell/ProjectLoadSheet.h"
#include "shell/VE2ViewController.h"
#include "util/NotificationCenter.h"
#include "support/MediaFixtures.h"

namespace {

// Records what the loader shows; the test confirms the messages with confirm().
struct RecordingSheet : ProjectLoadSheet {
    struct Log {
        int begun = 0;
        bool withCompletion = false;
        std::vector<double> values;
        QStringList texts;
        QStringList files;
        QStringList messages;
        std::optional<int> waitingCode;
        std::optional<int> endedWith;
        std::function<void(int)> completion;
    };
    explicit RecordingSheet(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void begin(QWidget*, std::function<void(int)> completion) override {
        ++log_->begun;
        log_->withCompletion = static_cast<bool>(completion);
        log_->completion = std::move(completion);
    }
    double progressValue() const override { return value_; }
    void setProgressValue(double value) override {
        value_ = value;
        log_->values.push_back(value);
    }
    void setProgressText(const QString& text) override { log_->texts << text; }
    void setFileName(const QString& name) override { log_->files << name; }
    void showMessageAndWait(const QStringList& messages, int code) override {
        log_->messages = messages;
        log_->waitingCode = code;
    }
    void end(int code) override {
        log_->endedWith = code;
        if (log_->completion) {
            auto completion = std::move(log_->completion);
            completion(code);
        }
    }

private:
    std::shared_ptr<Log> log_;
    double value_ = 0;
};

class ProjectLoaderTest : public ShellFixture {
protected:
    void releaseWindows() override {
        view.reset();
    }
    bool Make() {
        if (!wrapper && !Start()) {
            return false;
        }
        view = std::make_unique<VE2ViewController>(wrapper.get(), VE2ViewController::Services{&updates, &windows});
        view->resize(1400, 800);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) {
            return false;
        }
        loader = view->projectLoader();
        loader->setSheetFactory([this] {
            logs.push_back(std::make_shared<RecordingSheet::Log>());
            return std::make_unique<RecordingSheet>(logs.back());
        });
        loader->setTerminate([this] { ++terminations; });
        loader->setScheduler([this](int ms, std::function<void()> task) { tasks.push_back({ms, std::move(task)}); });
        view->projectDidReload = [this] { ++reloads; };
        return true;
    }
    // Runs the scheduled tasks (and those they schedule); answers their delays in order.
    std::vector<int> RunTasks() {
        std::vector<int> delays;
        while (!tasks.empty()) {
            auto [ms, task] = std::move(tasks.front());
            tasks.erase(tasks.begin());
            delays.push_back(ms);
            task();
        }
        return delays;
    }
    // A step of the modal runner that makes "Demo" in the new-project window.
    ScriptedModalRunner::Step CreateDemo() {
        return {0, [this](QDialog& dialog) {
                    auto& window = dynamic_cast<NewProjWndController&>(dialog);
                    const std::string work = scratch / "work";
                    std::filesystem::create_directories(work);
                    panels.folder = QString::fromStdString(work);
                    window.onBrowseLocation();
                    window.nameField()->setText("Demo");
                    window.onNewProject();
                    return window.newProj();
                }};
    }

    RevealRecorder opener;
    ScriptedModalRunner runner;
    StandInPanels panels;
    std::unique_ptr<VE2ViewController> view;
    EditorProjectLoader* loader = nullptr;
    std::vector<std::shared_ptr<RecordingSheet::Log>> logs;
    std::vector<std::pair<int, std::function<void()>>> tasks;
    int terminations = 0;
    int reloads = 0;
};

TEST(ProjectLoaderRules, TagsRatesAndPercentages) {
    struct Tag {
        QSize size;
        const char* tag;
    };
    for (const Tag& t : {Tag{{1920, 1080}, "1080P"}, Tag{{1080, 1920}, "1920"}, Tag{{1000, 700}, "700"},
                         Tag{{3840, 2160}, "4K"}}) {
        EXPECT_EQ(EditorProjectLoader::videoSizeTagOfSize(t.size), QString::fromLatin1(t.tag)) << t.tag;
    }
    EXPECT_EQ(EditorProjectLoader::findPresetResolution(QSize(1000, 700)), -1);
    EXPECT_EQ(EditorProjectLoader::RoundedFrameRate(30000, 1001), 30) << "rounded, not truncated";
    EXPECT_EQ(EditorProjectLoader::RoundedFrameRate(24000, 1001), 24);
    EXPECT_EQ(EditorProjectLoader::RoundedFrameRate(25, 0), std::nullopt);
    for (const auto& [num, den, fps] : {std::tuple{30000, 1001, 30}, std::tuple{0, 0, 30}, std::tuple{2, 1, 30},
                                        std::tuple{25, 1, 25}, std::tuple{50, 1, 50}}) {
        EXPECT_EQ(EditorProjectLoader::PickerFrameRate(num, den), fps) << num << "/" << den;
    }
    EXPECT_EQ(EditorProjectLoader::PercentText(0.4), "40%");
    EXPECT_EQ(EditorProjectLoader::PercentText(1.0), "100%");
}

TEST_F(ProjectLoaderTest, ProgressNeverGoesBackAndLoadsEndByTheirOutcome) {
    ASSERT_TRUE(Make());
    loader->appWrapperStartLoadProject();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0]->withCompletion);
    for (double value : {0.4, 0.3, 0.5}) {
        loader->appWrapperLoadProjectProgress(value, value == 0.3 ? QString() : QStringLiteral("clip.mp4"));
    }
    EXPECT_EQ(logs[0]->texts, (QStringList{"40%", "40%", "50%"}));
    EXPECT_EQ(logs[0]->files, (QStringList{"clip.mp4", "", "clip.mp4"}));

    // Success without messages: the sheet ends at once and work continues.
    loader->appWrapperFinishedLoadProject({}, true);
    EXPECT_EQ(logs[0]->endedWith, EditorProjectLoader::kContinueCode);
    EXPECT_EQ(reloads, 1) << "the main window's title and check";
    EXPECT_EQ(RunTasks(), std::vector<int>{100}) << "the toolbar refresh 0.1 s later";

    // Success with warnings: the sheet waits; confirming continues as a success.
    loader->appWrapperStartLoadProject();
    loader->appWrapperFinishedLoadProject({"missing.mp4"}, true);
    EXPECT_EQ(logs[1]->waitingCode, EditorProjectLoader::kContinueCode);
    EXPECT_EQ(logs[1]->messages, QStringList{"missing.mp4"});
    EXPECT_FALSE(logs[1]->endedWith.has_value()) << "kept until the user confirms";
    logs[1]->completion(*logs[1]->waitingCode);
    EXPECT_EQ(reloads, 2);
    RunTasks();

    // Failure: confirming brings the new-project window back 0.25 s later; cancelling it without a
    // project quits.
    loader->appWrapperStartLoadProject();
    loader->appWrapperFinishedLoadProject({"broken project"}, false);
    EXPECT_EQ(logs[2]->waitingCode, 0);
    logs[2]->completion(0);
    EXPECT_EQ(reloads, 2);
    runner.steps = {{0, {}}};
    EXPECT_EQ(RunTasks(), std::vector<int>{250});
    ASSERT_FALSE(runner.names.empty());
    EXPECT_EQ(runner.names.back(), "NewProjWndController");
    EXPECT_EQ(terminations, 1);
}

TEST_F(ProjectLoaderTest, NewProjectWindowOutcomes) {
    ASSERT_TRUE(Make());
    // Created: the editor refreshes and the resolution button shows the project's tag.
    runner.steps = {CreateDemo()};
    loader->showNewProjWnd();
    EXPECT_EQ(terminations, 0);
    ASSERT_TRUE(wrapper->hasProject());
    Idle();
    ASSERT_NE(loader->veResolutionPickButton(), nullptr);
    EXPECT_EQ(loader->veResolutionPickButton()->text(), "1080P");
    EXPECT_GE(reloads, 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch / "work/Demo.mfw/Demo.fwd"));
    EXPECT_EQ(RunTasks(), std::vector<int>{300}) << "the play-head's time 0.3 s after the refresh";

    // Cancelled while a project is open: it stays, nothing quits.
    runner.steps = {{0, {}}};
    loader->showNewProjWnd();
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(wrapper->hasProject());

    // Close and new: the project goes, the window comes 0.1 s later.
    loader->closeProjectAndNew();
    EXPECT_FALSE(wrapper->hasProject());
    runner.steps = {{0, {}}};
    EXPECT_EQ(RunTasks(), std::vector<int>{100});
    EXPECT_EQ(terminations, 1) << "cancelled without a project";

    // "New" from the menu: the window 0.1 s later; "Open" with a file: the notice that closes an
    // open new-project window.
    loader->newProject(false, QUrl());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].first, 100);
    tasks.clear();
    int notices = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe("AppWillOpenExistProject", &context,
                                                [&notices](QObject*, const QVariantMap&) { ++notices; });
    loader->newProject(true, QUrl::fromLocalFile(QString::fromStdString(scratch / "work/Demo.mfw")));
    EXPECT_EQ(notices, 1);
    Idle();
    EXPECT_TRUE(wrapper->hasProject());
    // Without a file the panel asks; a cancelled panel changes nothing.
    panels.project.clear();
    loader->newProject(true, QUrl());
    EXPECT_EQ(panels.projectAsks, 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(ProjectLoaderTest, RealLoadAndArchiveThroughTheEngine) {
    ASSERT_TRUE(Make());
    const std::string folder = NewDemoProject();
    ASSERT_TRUE(wrapper->saveProject(true));
    wrapper->closeProject();
    Idle();
    int cleared = 0;
    loader->panes().clearLibrary = [&cleared] { ++cleared; };
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(folder)));
    ASSERT_TRUE(SpinUntil([this] { return !logs.empty() && logs.back()->endedWith.has_value(); }, 30000));
    Idle();
    const RecordingSheet::Log& load = *logs.back();
    EXPECT_EQ(load.endedWith, EditorProjectLoader::kContinueCode);
    EXPECT_TRUE(std::is_sorted(load.values.begin(), load.values.end()));
    EXPECT_TRUE(wrapper->hasProject());
    EXPECT_EQ(loader->veResolutionPickButton()->text(), "1080P");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(RunTasks(), (std::vector<int>{300, 100})) << "the play-head's time, the toolbar refresh";

    // Archive: the sheet without a completion, then 0.1 s later the alert, whose second button
    // reveals the archive folder.
    const std::string archive = scratch / "archive";
    wrapper->archiveProject(QString::fromStdString(archive));
    ASSERT_TRUE(SpinUntil([this] { return !tasks.empty(); }, 30000));
    const RecordingSheet::Log& run = *logs.back();
    EXPECT_FALSE(run.withCompletion);
    EXPECT_TRUE(run.endedWith.has_value());
    EXPECT_EQ(RunTasks(), std::vector<int>{100});
    CNAlert* alert = view->findChild<CNAlert*>("archiveFinishedAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageView()->toPlainText(), "Archive Project Completed.");
    ASSERT_EQ(alert->buttons().size(), 2u);
    alert->selectButton(alert->buttons()[1]);
    ASSERT_EQ(opener.revealed.size(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(opener.revealed[0].toStdString()));

    // A failed archive: the untranslated message, run modally.
    loader->appWrapperFinishedArchiveProject("/nowhere", false);
    RunTasks();
    ASSERT_FALSE(runner.messages.empty());
    EXPECT_EQ(runner.names.back(), "archiveFailedAlert");
    EXPECT_EQ(runner.messages.back(), "Archive Project Failed.");

    // Closing clears the panes.
    wrapper->closeProject();
    EXPECT_EQ(cleared, 1);
}

// An archive whose project holds a clip whose file is gone: the archive is made (the other clip
// copied, the project file written) and the alert says it completed and names the clip it could not
// hold, by its title and its path, and why.
TEST_F(ProjectLoaderTest, AnArchiveWithAMissingClipCompletesAndNamesTheClip) {
    ASSERT_TRUE(Make());
    NewDemoProject();
    const std::string kept = scratch / "kept.mp4";
    const std::string gone = scratch / "gone.mp4";
    for (const std::string& clip : {kept, gone}) {
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1", "-c:v",
                                       "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}));
    }
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(kept), QString::fromStdString(gone)}, nullptr, false, {}, {},
                            [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    ASSERT_TRUE(std::filesystem::remove(gone));
    tasks.clear();

    const std::string archive = scratch / "Packed.mfw";
    wrapper->archiveProject(QString::fromStdString(archive));
    ASSERT_TRUE(SpinUntil([this] { return !tasks.empty(); }, 30000));
    RunTasks();
    CNAlert* alert = view->findChild<CNAlert*>("archiveFinishedAlert");
    ASSERT_NE(alert, nullptr) << "no completion: " << (runner.messages.empty() ? "" : runner.messages.back().toStdString());
    EXPECT_EQ(alert->messageView()->toPlainText(), "Archive Project Completed.");
    const std::string told = alert->informationView()->toPlainText().toStdString();
    EXPECT_NE(told.find("\"gone\" (" + gone + "): No such file or directory"), std::string::npos) << told;
    EXPECT_EQ(told.find("kept"), std::string::npos) << "the clip that was copied is not named\n" << told;
    EXPECT_TRUE(std::filesystem::exists(archive + "/Packed.fwd"));
    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(archive)) {
        copies += entry.path().extension() == ".mp4" ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
    alert->selectButton(alert->buttons()[0]);
}

TEST_F(ProjectLoaderTest, TheTimelineZoomComesBackWhenTheProjectOpensAgain) {
    ASSERT_TRUE(Make());
    // Made in the new-project window, as the user makes one.
    runner.steps = {CreateDemo()};
    loader->showNewProjWnd();
    ASSERT_TRUE(wrapper->hasProject());
    Idle();
    RunTasks();
    const std::string folder = scratch / "work/Demo.mfw";
    EditorTimelineRuler* ruler = view->timelineArea()->ruler();
    ASSERT_NE(ruler, nullptr);
    ProjConfigWrapper* settings = wrapper->projSetting();
    ASSERT_NE(settings, nullptr);
    // A new project opens at its stored zoom (40 by default).
    EXPECT_NEAR(ruler->scalePercent(), settings->displayPercent(), 1e-3);

    // Zoom in with the toolbar's button, as the user does: the project keeps each zoom.
    QAbstractButton* larger = view->toolbar()->button(QStringLiteral("opIncreaseScaleButton"));
    ASSERT_NE(larger, nullptr);
    const double before = ruler->scalePercent();
    for (int i = 0; i < 6; ++i) {
        QTest::mouseClick(larger, Qt::LeftButton);
    }
    const double zoom = ruler->scalePercent();
    ASSERT_NEAR(zoom, before + 12.0, 1e-3);
    EXPECT_NEAR(settings->displayPercent(), zoom, 1e-3);
    const double secondWidth = ruler->pixelsFromMsec(1000.0);
    // Where the ruler draws its marks (0x707070 on 0x2A2A2A), read from its picture.
    auto* adapter = dynamic_cast<EditorRulerAdapter*>(ruler);
    ASSERT_NE(adapter, nullptr);
    auto markColumns = [view = adapter->rulerView()] {
        const QImage picture = view->grab().toImage();
        std::vector<int> columns;
        const int y = picture.height() - 2;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - 0x70) <= 24 && std::abs(qGreen(p) - 0x70) <= 24 && std::abs(qBlue(p) - 0x70) <= 24) {
                columns.push_back(x);
            }
        }
        return columns;
    };
    const std::vector<int> savedMarks = markColumns();
    ASSERT_GE(savedMarks.size(), 3u) << "the ruler draws its marks";
    ASSERT_TRUE(wrapper->saveProject(true));

    // Another zoom without a project is not kept anywhere; the reopened project brings its own back.
    wrapper->closeProject();
    Idle();
    view->timelineArea()->updateRulerScaleAction(20.0, false);
    ASSERT_NEAR(ruler->scalePercent(), 20.0, 1e-3);
    ASSERT_NE(markColumns(), savedMarks) << "another zoom draws other marks";
    ASSERT_TRUE(wrapper->openProject(QString::fromStdString(folder)));
    ASSERT_TRUE(SpinUntil([this] { return !logs.empty() && logs.back()->endedWith.has_value(); }, 30000));
    Idle();
    RunTasks();
    EXPECT_NEAR(ruler->scalePercent(), zoom, 1e-3);
    EXPECT_NEAR(ruler->pixelsFromMsec(1000.0), secondWidth, 1e-3) << "a second is as wide as when saved";
    EXPECT_EQ(markColumns(), savedMarks) << "the ruler draws its marks where it did when saved";
    EXPECT_NEAR(view->scaleSliderValue(), zoom, 1e-3);
    EXPECT_NEAR(view->toolbar()->opScaleSlider()->doubleValue(), zoom, 1e-3);

    // A damaged value is limited by the ruler (a number that is none leaves the zoom), and what the
    // ruler shows is what the project keeps.
    struct Case {
        double stored;
        double shown;
    };
    for (const Case c : {Case{1e9, 100.0}, Case{-3.0, 0.0}, Case{std::nan(""), 0.0}}) {
        SCOPED_TRACE(c.stored);
        wrapper->projSetting()->setDisplayPercent(c.stored);
        loader->reloadTimelineDataAndUI();
        RunTasks();
        EXPECT_NEAR(ruler->scalePercent(), c.shown, 1e-3);
        EXPECT_NEAR(wrapper->projSetting()->displayPercent(), c.shown, 1e-3);
    }
}

}  // namespace
