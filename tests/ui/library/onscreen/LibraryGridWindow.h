#pragma once
// The fixture of the media grid's window tests: Qt's xcb platform on the private X server, the
// real bridge with the library's node factory, a new project and imports waited for.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <filesystem>
#include <string>

#include "library/AppNodeFactory.h"
#include "ui/bridge/AppWrapperFixture.h"
// Xlib's macros clash with names of Qt's: included last.
#include "support/XWindowEnvironment.h"

class LibraryGridWindow : public AppWrapperFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(WindowEnvironment::why().empty()) << WindowEnvironment::why();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        AppWrapperFixture::SetUp();
        InstallLibraryNodeFactory();
    }
    void StartProject() {
        ASSERT_TRUE(Start());
        std::filesystem::create_directories(scratch / "work");
        ASSERT_TRUE(wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(scratch / "work")}}));
        Idle();
    }
    // Imports through the bridge alone and waits for the end.
    void Import(const std::string& path) {
        bool ended = false;
        wrapper->loadMediaFiles({QString::fromStdString(path)}, nullptr, false, {}, {}, [&ended] { ended = true; });
        ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
        Idle();
    }
};
