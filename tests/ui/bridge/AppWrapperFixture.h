/*
 * Gives each test a private world and then records what the application reports in it. SetUp
 * redirects the environment and installs the hooks, Start builds the wrapper with the fixture's
 * own recorders and runs the event loop until the plug-ins are loaded, and the test reads the
 * recorders afterwards. Idle brings engine threads and the event loop to rest before a test looks
 * at the outcome of project work. TearDown destroys the wrapper while the hooks are still in
 * place.
 */
#pragma once
// A real application wrapper over a scratch home, data and configuration folder and a scratch
// install tree, with recording delegates, scripted alerts, a settable clock and a recording
// library node factory.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AlertService.h"
#include "support/ScriptedAlerts.h"
#include "app/CMacApplication.h"
#include "bridge/AppConfWrapper.h"
#include "util/MainThread.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "support/ScopedEnv.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
#include "ui/bridge/RecordingLibraryNodes.h"

struct RecordingAppDelegate : AppWrapperDelegate {
    struct Progress {
        double value;
        QString message;
    };
    void appWrapperStartLoadPlugin(VideoEditorAppWrapper*) override { ++pluginStarts; }
    void appWrapperLoadPluginProgress(VideoEditorAppWrapper*, double progress, const QString& message) override {
        pluginProgress.push_back({progress, message});
    }
    void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper*) override { ++pluginEnds; }
    void appWrapperStartSaveProject(VideoEditorAppWrapper*) override { ++saveStarts; }
    void appWrapperFinishedSaveProject(VideoEditorAppWrapper*, bool success, std::error_code error) override {
        saveResults.push_back(success);
        saveErrors.push_back(error);
    }
    int pluginStarts = 0;
    int pluginEnds = 0;
    std::vector<Progress> pluginProgress;
    int saveStarts = 0;
    // Filled together with saveErrors, so the same index in both belongs to the same save.
    std::vector<bool> saveResults;
    std::vector<std::error_code> saveErrors;
};

struct RecordingLoadDelegate : AppWrapperLoadProjDelegate {
    void appWrapperStartLoadProject(VideoEditorAppWrapper*) override { ++loadStarts; }
    void appWrapperLoadProjectProgress(VideoEditorAppWrapper*, double progress, const QString& message) override {
        progressValues.push_back(progress);
        progressMessages.push_back(message);
    }
    void appWrapperFinishedLoadProject(VideoEditorAppWrapper* wrapper, const QStringList& errors,
                                       bool result) override {
        finished.push_back(result);
        finishedErrors.push_back(errors);
        // Asked during the callback, because whether a project is open may have changed by the
        // time the test looks.
        projectAtFinish.push_back(wrapper->hasProject());
    }
    void appWrapperFinishedArchiveProject(VideoEditorAppWrapper*, const QString& path, bool result) override {
        archives.push_back({path, result});
    }
    void appWrapperWillClearProject(VideoEditorAppWrapper*) override { ++clears; }
    std::optional<double> heightOfTimelineArea(VideoEditorAppWrapper*) override { return timelineHeight; }

    int loadStarts = 0;
    std::vector<double> progressValues;
    std::vector<QString> progressMessages;
    std::vector<bool> finished;
    std::vector<QStringList> finishedErrors;
    std::vector<bool> projectAtFinish;
    std::vector<std::pair<QString, bool>> archives;
    int clears = 0;
    // The answer given to heightOfTimelineArea. It stays empty, meaning no height, until a test
    // sets it.
    std::optional<double> timelineHeight;
};

class AppWrapperFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InstallMainThreadDispatcher();
        home = scratch / "home";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(scratch / "prefix/share/framewick");
        // The scratch folders go with the test: the variables get their values before it back
        // when the fixture goes, and no later test of the process reads a folder that is gone.
        scopedVariables.push_back(std::make_unique<ScopedEnv>("HOME", home.c_str()));
        scopedVariables.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", (scratch / "data").c_str()));
        scopedVariables.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (scratch / "config").c_str()));
        // The default QSettings store is shared by the whole process, so entries left by an
        // earlier test could otherwise be read here.
        QSettings().clear();
        SetLibraryNodeFactory(&factory);
    }
    void TearDown() override {
        // The order matters: the wrapper goes first, then the events its end may have queued are
        // run, and only then are the node factory and the dispatcher taken away.
        wrapper.reset();
        QCoreApplication::processEvents();
        SetLibraryNodeFactory(nullptr);
        RemoveMainThreadDispatcher();
    }

    // Starts a wrapper and waits until its plug-in thread finished.
    bool Start() {
        VideoEditorAppWrapper::Options options;
        options.name = "Framewick";
        options.installPrefix = scratch / "prefix";
        options.alerts = &alerts;
        // Reads the member at each call, so a test moves time on by changing clockSeconds, even
        // after Start.
        options.clock = [this] { return clockSeconds; };
        options.endPauseMs = 0;
        // The families are moved out, so a test that starts twice has to fill them again before
        // the second start.
        options.families = std::move(families);
        wrapper = VideoEditorAppWrapper::create(&appDelegate, std::move(options));
        if (!wrapper) {
            return false;
        }
        // The load delegate can be set only once the wrapper exists, so it hears nothing of what
        // happens during creation.
        wrapper->setLoadProjDelegate(&loadDelegate);
        return SpinUntil([this] { return appDelegate.pluginEnds > 0 && !wrapper->c_app()->IsLoading(); });
    }

    // Waits until the engine's project threads are idle and the GUI thread ran what they queued.
    void Idle() {
        CMacApplication* app = wrapper->c_app();
        // The event loop has to run while waiting, since an engine thread that reports a load
        // event blocks until the GUI thread handles it. Joining at once could then wait for ever.
        SpinUntil([app] { return !app->IsLoading() && !app->IsSaving() && !app->IsAutoSaving() && !app->IsArchiving(); }, 60000);
        app->JoinProjectThreads();
        // Handling one event may queue another, so several short rounds are run, each limited to 5
        // milliseconds.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    std::string BaseFolder() const { return home + "/Videos/Framewick"; }
    std::string AppData() const { return scratch / "data/Morvanta/Framewick"; }

    // Members are destroyed in reverse order. The folders are declared first and so outlive the
    // restored variables, and the wrapper is declared last and so goes before the delegates and
    // alerts it points to.
    ScratchDir scratch;
    std::vector<std::unique_ptr<ScopedEnv>> scopedVariables;
    std::string home;
    RecordingAppDelegate appDelegate;
    RecordingLoadDelegate loadDelegate;
    ScriptedAlerts alerts;
    RecordingNodeFactory factory;
    double clockSeconds = 1000.0;
    PluginFamilies families;  // handed to the next Start
    std::unique_ptr<VideoEditorAppWrapper> wrapper;
};
