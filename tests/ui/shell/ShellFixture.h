#pragma once
// A real application wrapper (the bridge's fixture) with the user defaults in the scratch folder,
// a settable wall clock, and stand-ins for the update service and the windows of later pieces.

#include <QDateTime>
#include <QTimeZone>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "controls/AppInfo.h"
#include "shell/ShellServices.h"
#include "ui/bridge/AppWrapperFixture.h"

struct StandInUpdates : UpdateService {
    std::shared_ptr<const UpdateReply> check(const QString& url, bool autoUpdate) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++checks;
        lastURL = url;
        lastAuto = autoUpdate;
        return reply;
    }
    bool hasUnreadNews() const override { return unread; }
    bool hasNews() const override { return news; }
    bool forcedUpdatePending() const override { return force; }

    mutable std::mutex mutex;
    int checks = 0;  // under mutex
    QString lastURL;
    bool lastAuto = false;
    std::shared_ptr<const UpdateReply> reply;  // set before the check starts
    std::atomic<bool> unread{false};
    std::atomic<bool> news{false};
    std::atomic<bool> force{false};
};

struct StandInWindows : ShellWindows {
    void showUpgradeWindow(const QString& url, std::shared_ptr<const UpdateReply> reply) override {
        ++upgrades;
        upgradeURL = url;
        upgradeReply = std::move(reply);
        if (duringUpgrade) {
            duringUpgrade();
        }
    }
    void showNewsWindow() override { ++news; }
    void showForcedUpdateWindow() override { ++forced; }
    void showNewProjectWindow() override { ++newProject; }

    int upgrades = 0;
    int news = 0;
    int forced = 0;
    int newProject = 0;
    QString upgradeURL;
    std::shared_ptr<const UpdateReply> upgradeReply;
    std::function<void()> duringUpgrade;  // what the user does while the upgrade window is open
};

class ShellFixture : public AppWrapperFixture {
protected:
    void SetUp() override {
        AppWrapperFixture::SetUp();
        QCoreApplication::setApplicationName(QStringLiteral("Framewick"));
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults.ini"));
    }
    void TearDown() override {
        releaseWindows();
        AppWrapperFixture::TearDown();
        SetUserDefaultsFile(QString::fromStdString(scratch / "defaults-after.ini"));
    }
    // Lets the windows go before the wrapper goes.
    virtual void releaseWindows() {}

    // Makes a project "Demo" (of `framerate` frames a second) in the scratch folder; its folder.
    std::string NewDemoProject(int framerate = 25) {
        const std::string work = scratch / "work";
        std::filesystem::create_directories(work);
        if (!wrapper->newProject({{"name", "Demo"}, {"path", QString::fromStdString(work)}, {"framerate", framerate}})) {
            ADD_FAILURE() << "newProject failed";
        }
        Idle();
        return work + "/Demo.mfw";
    }

    QDateTime wallClock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());
    StandInUpdates updates;
    StandInWindows windows;
};
