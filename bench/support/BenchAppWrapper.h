#pragma once
// The application wrapper started as the program starts it, for benchmarks over the real bridge.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "support/ScratchRoot.h"
#include "app/VideoEffectLoader.h"
#include "bridge/VideoEditorAppWrapper.h"

namespace fwbench {

// Hears the wrapper's plug-in, save and load reports.
struct BenchAppDelegate : AppWrapperDelegate, AppWrapperLoadProjDelegate {
    void appWrapperStartLoadPlugin(VideoEditorAppWrapper*) override {}
    void appWrapperLoadPluginProgress(VideoEditorAppWrapper*, double, const QString&) override {}
    void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper*) override { pluginsLoaded = true; }
    void appWrapperStartSaveProject(VideoEditorAppWrapper*) override {}
    void appWrapperFinishedSaveProject(VideoEditorAppWrapper*, bool success, std::error_code) override {
        ++saveEnds;
        saveFailed = saveFailed || !success;
    }
    void appWrapperStartLoadProject(VideoEditorAppWrapper*) override {}
    void appWrapperLoadProjectProgress(VideoEditorAppWrapper*, double, const QString&) override {}
    void appWrapperFinishedLoadProject(VideoEditorAppWrapper*, const QStringList&, bool result) override {
        ++loadEnds;
        loaded = result;
    }
    bool pluginsLoaded = false;
    int saveEnds = 0;
    bool saveFailed = false;
    int loadEnds = 0;
    bool loaded = false;
};

// A fresh scratch folder named after `name` ("<TMPDIR or /tmp>/<name>_XXXXXX") that holds the
// program's data, settings, log and home for the run (XDG_DATA_HOME, XDG_CONFIG_HOME and HOME point
// below it); "" when it cannot be made.
inline std::string MakeScratchHome(const std::string& name) {
    const std::string pattern = MakeScratchFolder(name + "_");
    if (pattern.empty()) {
        return {};
    }
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("HOME", (pattern + "/home").c_str(), 1);
    std::error_code ec;
    std::filesystem::create_directories(pattern + "/home", ec);
    return pattern;
}

// The wrapper over the stage's plug-ins and video effects, once its plug-ins have loaded (within
// two minutes), with `delegate` hearing its loads; null, with a line, when it does not start.
inline std::unique_ptr<VideoEditorAppWrapper> StartAppWrapper(BenchAppDelegate& delegate) {
    VideoEditorAppWrapper::Options options;
    options.name = "FramewickBench";
    options.installPrefix = FW_STAGE_DIR;
    options.families.videoEffects = std::make_unique<VideoEffectLoader>();
    std::unique_ptr<VideoEditorAppWrapper> wrapper = VideoEditorAppWrapper::create(&delegate, std::move(options));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (wrapper != nullptr && !(delegate.pluginsLoaded && !wrapper->c_app()->IsLoading()) &&
           std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (wrapper == nullptr || !delegate.pluginsLoaded || wrapper->c_app()->IsLoading()) {
        std::fprintf(stderr, "the application wrapper did not start\n");
        return nullptr;
    }
    wrapper->setLoadProjDelegate(&delegate);
    return wrapper;
}

}  // namespace fwbench
