/*
 * Turns the engine's plug-in and save reports into the life of the main window. The end of plug-in
 * loading queues showWindow on the event loop; it makes the window once and then starts a chain of
 * timer polls that ends when the window is exposed, is closed or the attempts run out. window_ is
 * the state the steps share, and null means there is no window to refresh, poll or ask.
 */
#include "LaunchDelegate.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

#include "shell/EditorProjectLoader.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "util/DNLogger.h"

LaunchDelegate::~LaunchDelegate() {
    // The window was given a pointer to windows_, so it goes first, while that object is still
    // whole.
    closeWindow();
}

void LaunchDelegate::closeWindow() {
    window_.reset();
}

void LaunchDelegate::appWrapperStartLoadPlugin(VideoEditorAppWrapper*) {
    DNRoughLog("loading plug-ins");
}

void LaunchDelegate::appWrapperLoadPluginProgress(VideoEditorAppWrapper*, double, const QString&) {}

void LaunchDelegate::appWrapperFinishedLoadPlugin(VideoEditorAppWrapper* wrapper) {
    DNRoughLog("plug-ins loaded");
    // A wrapper set earlier through setApp is kept; the reporting one only fills the gap.
    if (app_ == nullptr) {
        app_ = wrapper;
    }
    // After the engine's report returns: the window is made on a turn of its own.
    QTimer::singleShot(0, this, &LaunchDelegate::showWindow);
}

void LaunchDelegate::appWrapperStartSaveProject(VideoEditorAppWrapper*) {}

void LaunchDelegate::appWrapperFinishedSaveProject(VideoEditorAppWrapper*, bool success, std::error_code error) {
    if (!success) {
        DNRoughLog("saving failed: %s", error.message().c_str());
    }
    if (window_) {
        window_->updateWindowTitle();
        window_->onSaveStatusChanged();
    }
}

void LaunchDelegate::showWindow() {
    // A repeated loading report finds window_ set and makes no second window.
    if (window_ || app_ == nullptr) {
        return;
    }
    VideoEditorWndController::Options options;
    options.windows = &windows_;
    window_ = std::make_unique<VideoEditorWndController>(app_, options);
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->startBackgroundCheckTask();
    reportShownWhenExposed(600);
}

void LaunchDelegate::reportShownWhenExposed(int attemptsLeft) {
    // The window may have been closed between two polls; the chain then ends without setting an
    // exit status.
    if (!window_) {
        return;
    }
    QWindow* handle = window_->windowHandle();
    if (handle != nullptr && handle->isExposed()) {
        const QByteArray title = window_->windowTitle().toUtf8();
        DNRoughLog("main window shown: %s", title.constData());
        std::printf("framewick: main window shown (%s)\n", title.constData());
        std::fflush(stdout);
        if (exitAfterShow_) {
            QCoreApplication::exit(0);
        }
        return;
    }
    if (attemptsLeft <= 0) {
        // Not exposed within a minute (no window manager maps it, say): the window is there all the same.
        std::printf("framewick: main window made but not exposed\n");
        std::fflush(stdout);
        if (exitAfterShow_) {
            QCoreApplication::exit(1);
        }
        return;
    }
    // With this as the timer's context, a pending poll is dropped when the delegate is destroyed.
    // 600 attempts at 100 ms make 60 seconds.
    QTimer::singleShot(100, this, [this, attemptsLeft] { reportShownWhenExposed(attemptsLeft - 1); });
}

void LaunchDelegate::ProgramWindows::showNewProjectWindow() {
    VideoEditorWndController* window = owner_.window_.get();
    if (window != nullptr && window->videoEditorView() != nullptr) {
        window->videoEditorView()->projectLoader()->showNewProjWnd();
    }
}
