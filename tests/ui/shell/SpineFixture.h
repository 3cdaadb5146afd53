#pragma once
// The application delegate over a real engine wrapper: a fake clock for its delayed work, scripted
// questions, stand-in windows of later modules, a recording link opener and a recording starter of
// detached processes, in a scratch home.

#include <QApplication>
#include <QUrl>

#include <map>
#include <vector>

#include "ShellFixture.h"
#include "app/CMacApplication.h"
#include "app/PluginFamilies.h"
#include "controls/WebLinks.h"
#include "shell/AppDelegate.h"
#include "shell/ShellTimers.h"
#include "shell/ShellWindowRegistry.h"
#include "shell/VideoEditorWndController.h"
#include "shell/WebService.h"

// A plug-in family that reports `steps` counted items (the dialogue presets' slot; loads nothing).
class CountingPresets : public IDialoguePresets {
public:
    CountingPresets(int steps, std::function<void(int step)> afterStep)
        : steps_(steps), afterStep_(std::move(afterStep)) {}
    int LoadDialoguePresets(const std::string& folder, const Progress& progress) override {
        if (folder.find("/sub_styles") == std::string::npos || done_) {
            return 0;
        }
        done_ = true;  // once, not once per root
        for (int i = 1; i <= steps_; ++i) {
            if (!progress(i, steps_, ("preset " + std::to_string(i)).c_str())) {
                break;
            }
            if (afterStep_) {
                afterStep_(i);  // the GUI thread has handled the report
            }
        }
        return 0;
    }

private:
    int steps_;
    std::function<void(int)> afterStep_;
    bool done_ = false;
};

// Timers on a clock the test moves.
class FakeShellTimers : public ShellTimers {
public:
    Id schedule(int ms, std::function<void()> task) override {
        const Id id = next_++;
        tasks_[id] = {now + std::max(ms, 0), std::move(task)};
        return id;
    }
    void cancel(Id id) override { tasks_.erase(id); }
    // Moves the clock by `ms`, running every task that falls due, in time order.
    void advance(int ms) {
        const int end = now + ms;
        for (;;) {
            auto next = tasks_.end();
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
                if (it->second.due <= end && (next == tasks_.end() || it->second.due < next->second.due)) {
                    next = it;
                }
            }
            if (next == tasks_.end()) {
                break;
            }
            now = next->second.due;
            std::function<void()> task = std::move(next->second.task);
            tasks_.erase(next);
            task();
        }
        now = end;
    }
    size_t pending() const { return tasks_.size(); }
    int now = 0;

private:
    struct Task {
        int due;
        std::function<void()> task;
    };
    std::map<Id, Task> tasks_;
    Id next_ = 1;
};

struct RecordingOpener : UrlOpener {
    bool openUrl(const QUrl& url) override {
        urls.push_back(url);
        return true;
    }
    void revealFiles(const QStringList&) override {}
    std::vector<QUrl> urls;
};

class SpineFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        SetUrlOpener(&opener);
        ServiceHosts hosts;
        hosts.main = QStringLiteral("www.example.com");
        hosts.supportMail = QStringLiteral("support@example.com");
        SetServiceHostsForTesting(hosts);
    }
    void TearDown() override {
        ShellFixture::TearDown();
        SetUrlOpener(nullptr);
        SetServiceHostsForTesting(ServiceHosts());
    }
    void releaseWindows() override {
        if (delegate) {
            delegate->closeWindows();
        }
        delegate.reset();
    }

    AppDelegate::Options Options() {
        AppDelegate::Options options;
        options.makeWrapper = [this](AppWrapperDelegate* owner) -> std::unique_ptr<VideoEditorAppWrapper> {
            ++wrapperAttempts;
            if (failWrapper) {
                return nullptr;
            }
            VideoEditorAppWrapper::Options wrapperOptions;
            wrapperOptions.name = "Framewick";
            wrapperOptions.installPrefix = scratch / "prefix";
            wrapperOptions.alerts = engineAlerts != nullptr ? engineAlerts : &alerts;
            wrapperOptions.clock = [this] { return clockSeconds; };
            wrapperOptions.endPauseMs = 0;
            if (presetSteps > 0) {
                wrapperOptions.families.dialoguePresets = std::make_unique<CountingPresets>(presetSteps, afterPresetStep);
            }
            return VideoEditorAppWrapper::create(owner, std::move(wrapperOptions));
        };
        options.alerts = &alerts;
        options.timers = &timers;
        options.registry = &registry;
        options.updates = &updates;
        options.screenFrame = [] { return QRect(0, 0, 1920, 1080); };
        options.visibleFrame = [this] { return visible; };
        options.block = [this](int ms) { blocked += ms; };
        options.savePanel = [this](QWidget*, const SavePanelRequest& request) {
            panels.push_back(request);
            return panelAnswer;
        };
        options.startDetached = [this](const QString& program, const QStringList& arguments) {
            started.push_back(program);
            startedArguments.push_back(arguments);
            return true;
        };
        options.programPath = QStringLiteral("/opt/framewick/bin/framewick");
        options.exit = [this](int status) { exits.push_back(status); };
        options.now = [this] { return wallClock; };
        options.popupTimer = false;
        options.windowScreenArea = QRect(0, 0, 1920, 1080);
        options.version = version;
        options.showNewProjectWindow = [this] { ++newProjectWindows; };
        return options;
    }

    // Makes the delegate and runs the launch; false when it did not launch.
    bool Launch() {
        delegate = std::make_unique<AppDelegate>(Options());
        return delegate->applicationDidFinishLaunching();
    }
    // Launches and waits until the main window is made (the plug-in loading has ended).
    bool LaunchToWindow() {
        if (!Launch()) {
            return false;
        }
        return SpinUntil([this] { return delegate->videoEditorController() != nullptr; }, 30000);
    }
    VideoEditorAppWrapper* app() { return delegate ? delegate->appWrapper() : nullptr; }
    // A project "Demo" in the scratch folder made through the delegate's wrapper; its folder.
    std::string Demo() {
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        if (!app()->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}, {"framerate", 25}})) {
            ADD_FAILURE() << "newProject failed";
        }
        IdleApp();
        return work + "/Demo.mfw";
    }
    void IdleApp() {
        CMacApplication* engine = app()->c_app();
        SpinUntil([engine] { return !engine->IsLoading() && !engine->IsSaving() && !engine->IsArchiving(); }, 60000);
        engine->JoinProjectThreads();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    FakeShellTimers timers;
    ShellWindowRegistry registry;
    RecordingOpener opener;
    QRect visible = QRect(100, 50, 1600, 1000);
    int blocked = 0;
    int wrapperAttempts = 0;
    int presetSteps = 0;
    int newProjectWindows = 0;
    std::function<void(int)> afterPresetStep;  // on the plug-in thread, after each counted report  // counted plug-in steps the engine reports while loading
    bool failWrapper = false;
    AlertService* engineAlerts = nullptr;  // the engine's questions, where not the scripted alerts
    QString panelAnswer;
    std::vector<SavePanelRequest> panels;
    std::vector<QString> started;
    std::vector<QStringList> startedArguments;
    std::vector<int> exits;
    QString version = QStringLiteral("1.2.0");
    std::unique_ptr<AppDelegate> delegate;
};
