#pragma once
// The program's application delegate until the full one exists: it shows the main editor window
// once the engine has loaded its plug-ins, refreshes the window after saves and, when asked,
// ends the program as soon as the window is on screen.

#include <QObject>

#include <memory>

#include "bridge/VideoEditorAppWrapper.h"
#include "shell/ShellServices.h"

class VideoEditorWndController;

class LaunchDelegate : public QObject, public AppWrapperDelegate {
public:
    explicit LaunchDelegate(bool exitAfterShow) : exitAfterShow_(exitAfterShow) {}
    ~LaunchDelegate() override;

    // The wrapper the window is made over; not owned, set before the engine starts reporting.
    void setApp(VideoEditorAppWrapper* app) { app_ = app; }
    VideoEditorWndController* window() const { return window_.get(); }
    // Lets the window go (before the wrapper goes).
    void closeWindow();

    void appWrapperStartLoadPlugin(VideoEditorAppWrapper* wrapper) override;
    void appWrapperLoadPluginProgress(VideoEditorAppWrapper* wrapper, double progress,
                                      const QString& message) override;
    void appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) override;
    void appWrapperStartSaveProject(VideoEditorAppWrapper* wrapper) override;
    void appWrapperFinishedSaveProject(VideoEditorAppWrapper* wrapper, bool success, std::error_code error) override;

private:
    // The windows the main window opens: the new-project window is the editor view's; the others
    // are not built yet.
    class ProgramWindows : public NullShellWindows {
    public:
        explicit ProgramWindows(LaunchDelegate& owner) : owner_(owner) {}
        void showNewProjectWindow() override;

    private:
        LaunchDelegate& owner_;
    };

    void showWindow();
    void reportShownWhenExposed(int attemptsLeft);

    bool exitAfterShow_;
    VideoEditorAppWrapper* app_ = nullptr;  // not owned
    ProgramWindows windows_{*this};
    std::unique_ptr<VideoEditorWndController> window_;
};
