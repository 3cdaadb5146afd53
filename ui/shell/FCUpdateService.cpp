/*
 * Runs update checks and opens the windows that show their outcome. A check fetches and parses the
 * reply on the calling thread, remembers it, and queues its delivery to the GUI thread. When the
 * reply later comes back for display, it is looked up among the remembered results to regain its
 * full type. That list is shared between threads, so it is touched only under ResultsLock.
 */
#include "shell/FCUpdateService.h"

#include <QCoreApplication>

#include <mutex>
#include <vector>

#include "shell/AppSetting.h"
#include "shell/FCUpdate.h"
#include "shell/ForceUpdateWndController.h"
#include "shell/HttpClient.h"
#include "shell/LADManager.h"
#include "shell/UPParser.h"
#include "shell/UpgradeWindowController.h"

namespace {

// The results this service handed out (weakly), so that a reply coming back to the windows can be
// known as one (the reply type has no virtual functions to ask).
std::mutex& ResultsLock() {
    static std::mutex lock;
    return lock;
}
std::vector<std::weak_ptr<const UPParser>>& Results() {
    static std::vector<std::weak_ptr<const UPParser>> results;
    return results;
}

void Remember(const std::shared_ptr<const UPParser>& result) {
    std::lock_guard<std::mutex> hold(ResultsLock());
    auto& results = Results();
    // Dropping expired entries on each insertion keeps the list from growing with every check:
    // with three entries, two of them expired, it ends up holding two.
    std::erase_if(results, [](const std::weak_ptr<const UPParser>& r) { return r.expired(); });
    results.push_back(result);
}

std::shared_ptr<const UPParser> KnownResult(const std::shared_ptr<const UpdateReply>& reply) {
    if (!reply) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(ResultsLock());
    for (const std::weak_ptr<const UPParser>& weak : Results()) {
        // Locking the weak pointer first gives a share in the object, so the result returned stays
        // alive even if the caller drops `reply`. Identity is compared by address, not by content.
        if (std::shared_ptr<const UPParser> result = weak.lock(); result && result.get() == reply.get()) {
            return result;
        }
    }
    return nullptr;
}

}  // namespace

FCUpdateService::FCUpdateService() {
    // This first call reads the stored notice, so forcedUpdatePending answers for the whole run
    // from what was stored by now.
    FCUpdate::ins();
    LADManager& news = LADManager::defaultManager();
    // The lambda refers to the manager itself, so each call takes a fresh snapshot rather than
    // repeating today's list.
    AppSetting::shareSetting().setNewsItemsSource([&news] { return news.newsItemsSnapshot(); });
}

std::shared_ptr<const UpdateReply> FCUpdateService::check(const QString& serviceURL, bool autoUpdate) {
    std::unique_ptr<HttpClient> client = MakeHttpClient();
    std::shared_ptr<UPParser> parser = UPParser::initWithXMLURL(*client, serviceURL, autoUpdate);
    if (!parser) {
        return nullptr;
    }
    // The notice and the news belong to the GUI thread; they arrive there before the window hears
    // that the check ended.
    std::shared_ptr<const UPParser> result = parser;
    Remember(result);
    // The lambda's copy of the pointer keeps the result alive until the GUI thread runs it, even
    // if the caller has let go of the reply.
    QMetaObject::invokeMethod(qApp, [result] { result->deliver(); }, Qt::QueuedConnection);
    return parser;
}

bool FCUpdateService::hasUnreadNews() const {
    return LADManager::defaultManager().snapshotHasUnread();
}

bool FCUpdateService::hasNews() const {
    return LADManager::defaultManager().snapshotHasNews();
}

bool FCUpdateService::forcedUpdatePending() const {
    return FCUpdate::ins().force();
}

void ShowCheckingUpgradeWindow(QWidget* parent, const QString& serviceURL) {
    UpgradeWindowController window(parent);
    window.setUpgradeInfoURLStr(serviceURL);
    window.showUpgradeWindow();
}

void ShowUpgradeResultWindow(QWidget* parent, const QString& serviceURL, std::shared_ptr<const UpdateReply> reply) {
    if (std::shared_ptr<const UPParser> result = KnownResult(reply)) {
        UpgradeWindowController window(parent);
        window.setUpgradeInfoURLStr(serviceURL);
        window.showUpgradeWindowNoProgress(result);
        return;
    }
    // A null or unknown reply has nothing to display, so a new check is run instead.
    ShowCheckingUpgradeWindow(parent, serviceURL);
}

void ShowForcedUpdateWindow(QWidget* parent, std::function<void()> terminate) {
    ForceUpdateWndController::Options options;
    options.terminate = std::move(terminate);
    ForceUpdateWndController window(FCUpdate::ins(), std::move(options), parent);
    window.showWindow();
}
