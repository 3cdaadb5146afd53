#pragma once
// The environment of a real-window test executable: a private full-HD X server (or the screen
// FW_TEST_SCREEN names) and a QApplication on
// Qt's xcb platform (DejaVu Sans as its font, for stable text metrics), made once before any test touches GL (the EGL display of a process is chosen at
// the first GL call) and gone at the end of the run. Tests check WindowEnvironment::why() first.
// Includes Xlib (through PrivateXServer.h): include this header last.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QFont>
#include <cstdlib>
#include <memory>
#include <string>

#include "support/PrivateXServer.h"

class WindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<PrivateXServer>();
        // FW_TEST_SCREEN ("WxHxDepth") gives another screen, for a run of a test in a child process
        // on a smaller screen.
        const char* screen = std::getenv("FW_TEST_SCREEN");
        why_ = server_->start(screen != nullptr && *screen != '\0' ? screen : "1920x1080x24");
        if (!why_.empty()) {
            return;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "test_ui_onscreen";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }
    // Empty once the server and the application run; else why they do not.
    static const std::string& why() { return why_; }

private:
    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<QApplication> app_;
    static inline std::string why_ = "the window environment did not run";
};

[[maybe_unused]] inline ::testing::Environment* const kWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

// A real-window test with its own connection to the private X server, for reading the screen back.
class XScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << "no X server: " << WindowEnvironment::why();
        ASSERT_NE(qApp, nullptr) << "no application: the private X server did not start";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        if (x != nullptr) {
            XCloseDisplay(x);
        }
    }
    ::Display* x = nullptr;
};
