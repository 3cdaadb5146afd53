#pragma once
// What the main window and the editor view need of pieces that come later: the update and news
// service, the forced-update record, and the windows they open (upgrade, news, forced update,
// new project). Each has a null form that does nothing: no request is sent, no window opens.

#include <QString>

#include <memory>

// The answer of the update service: data only, nothing in it is ever run.
struct UpdateReply {
    bool foundNewVersion = false;
    QString version;
};

// The update and news service. check() runs on the window's check thread; the rest may be asked
// from that thread or the GUI thread, so implementations keep them thread-safe.
class UpdateService {
public:
    virtual ~UpdateService() = default;
    // Sends the automatic (or manual) update request to `serviceURL` and waits for the reply; null
    // when the request failed or its status was not 200. Never called with an empty address.
    virtual std::shared_ptr<const UpdateReply> check(const QString& serviceURL, bool autoUpdate) = 0;
    // Stored news exist that the user has not read; any stored news at all.
    virtual bool hasUnreadNews() const = 0;
    virtual bool hasNews() const = 0;
    // A forced update is pending.
    virtual bool forcedUpdatePending() const = 0;
};

// The windows of later pieces, opened on the GUI thread.
class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    // Shows the new-version information modally; returns when the user closed it.
    virtual void showUpgradeWindow(const QString& serviceURL, std::shared_ptr<const UpdateReply> reply) = 0;
    // Shows (or raises) the news window.
    virtual void showNewsWindow() = 0;
    // Shows the forced-update window modally.
    virtual void showForcedUpdateWindow() = 0;
    // Shows the new-project window.
    virtual void showNewProjectWindow() = 0;
};

// No service: no request, no news, no forced update.
class NullUpdateService : public UpdateService {
public:
    std::shared_ptr<const UpdateReply> check(const QString&, bool) override { return nullptr; }
    bool hasUnreadNews() const override { return false; }
    bool hasNews() const override { return false; }
    bool forcedUpdatePending() const override { return false; }
};

// No windows yet: each request is only written to the rough log.
class NullShellWindows : public ShellWindows {
public:
    void showUpgradeWindow(const QString& serviceURL, std::shared_ptr<const UpdateReply> reply) override;
    void showNewsWindow() override;
    void showForcedUpdateWindow() override;
    void showNewProjectWindow() override;
};
