#pragma once
// The main window on the private X server for the shell's real-window tests: the window made over
// the fixture's app wrapper (optionally with a new project "Demo"), its pixels read back through the
// X server, and widget rectangles in window coordinates. Includes Xlib (through
// support/XWindowEnvironment.h): include this header last.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>

#include "shell/EditorProjectLoader.h"
#include "shell/EditorTimelineWidgets.h"
#include "shell/VE2ViewController.h"
#include "shell/VideoEditorWndController.h"
#include "timeline/LTimelineTableView.h"
// Xlib's macros clash with names of ours and Qt's: included last.
#include "support/XWindowEnvironment.h"

template <class Fixture>
class MainWindowScreen : public Fixture {
protected:
    void SetUp() override {
        if (!WindowEnvironment::why().empty()) {
            GTEST_FAIL() << "no X server could be started (" << WindowEnvironment::why() << ")";
        }
        Fixture::SetUp();
    }
    void releaseWindows() override {
        window.reset();
        Fixture::releaseWindows();
    }
    // The main window over a new project "Demo" (of `framerate` frames a second), shown and laid out.
    bool OpenWithDemo(int framerate = 25) {
        if (!this->Start()) {
            return false;
        }
        VideoEditorWndController::Options options;
        options.updates = &this->updates;
        options.windows = &this->windows;
        options.terminate = [] {};
        options.popupTimer = false;
        window = std::make_unique<VideoEditorWndController>(this->wrapper.get(), options);
        this->NewDemoProject(framerate);
        window->updateWindowTitle();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return false;
        }
        // The split views get their sizes on the next turns.
        QTest::qWait(300);
        return true;
    }
    // After OpenWithDemo: the editor view with its timeline loaded into the interface, and the
    // timeline's table; false when the table did not come up.
    bool LoadDemoTimeline(VE2ViewController*& view, LTimelineTableView*& table) {
        view = window->videoEditorView();
        view->projectLoader()->reloadTimelineDataAndUI();
        QTest::qWait(100);
        table = view->timelineWidgets() != nullptr ? view->timelineWidgets()->table() : nullptr;
        return table != nullptr && table->isVisible();
    }
    // The window's pixels now.
    std::unique_ptr<WindowPixels> Grab() {
        QCoreApplication::processEvents();
        XSync(display(), kXlibFalse);
        return std::make_unique<WindowPixels>(display(), static_cast<Window>(window->winId()), window->width(),
                                              window->height());
    }
    ::Display* display() {
        if (x_ == nullptr) {
            x_.reset(XOpenDisplay(nullptr));
        }
        return x_.get();
    }
    QRect InWindow(const QWidget* widget) const {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    std::unique_ptr<VideoEditorWndController> window;
    std::unique_ptr<::Display, int (*)(::Display*)> x_{nullptr, &XCloseDisplay};
};
