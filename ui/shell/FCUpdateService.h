#pragma once
// The real update and news service behind the main window: the check runs over HTTPS on the
// window's check thread, and what it leaves behind (the forced-update notice, the news) reaches the
// GUI thread by a queued call. The news store's snapshot answers the thread-safe questions. With
// no service host configured the window never calls check, so a normal build sends nothing.
// Also the openers of the update, forced-update and news windows.

#include <QString>

#include <functional>
#include <memory>

#include "shell/ShellServices.h"

class QWidget;

class FCUpdateService : public UpdateService {
public:
    // Made on the GUI thread: loads the news store and the stored forced-update notice, and hands
    // the store's (id, version) snapshot to the request builder.
    FCUpdateService();
    std::shared_ptr<const UpdateReply> check(const QString& serviceURL, bool autoUpdate) override;
    bool hasUnreadNews() const override;
    bool hasNews() const override;
    bool forcedUpdatePending() const override;
};

// The update window running a check against `serviceURL`, modal over `parent`.
void ShowCheckingUpgradeWindow(QWidget* parent, const QString& serviceURL);
// The update window for a result of the automatic check (a check in the window when `reply` is not
// one of this service's results), modal over `parent`.
void ShowUpgradeResultWindow(QWidget* parent, const QString& serviceURL, std::shared_ptr<const UpdateReply> reply);
// The forced-update window for the stored notice, modal; `terminate` ends the application after it.
void ShowForcedUpdateWindow(QWidget* parent, std::function<void()> terminate);
