#pragma once
// The news store: the news items the web service delivers with each update check, which of them the
// user has opened and which ones the user keeps, in a file per interface language
// ("newsroom.<language>.archive" in the application-data folder, JSON). Used on the GUI thread only;
// the update check's thread reads the thread-safe snapshot (the items' ids and versions for the
// next request, whether any are unread) that every change publishes.

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/AppSetting.h"
#include "shell/LAdvertisment.h"
#include "shell/UPParser.h"

using NewsList = QList<LAdvertismentPtr>;

// A new item from a fetched entry: not a favourite, unread.
LAdvertismentPtr AdvertismentWithEntry(const NewsEntry& entry);
// Takes the entry's tags, lines, date, link and version and marks the item unread; id and favourite stay.
void UpdateNewsWithEntry(LAdvertisment& item, const NewsEntry& entry);

class LADManager : public NewsFavoriteStore {
public:
    static LADManager& defaultManager();
    ~LADManager() override;

    NewsList allAdvertisments() const { return items_; }
    NewsList localNewsItems();
    // Items of the category (all when empty) whose headline or second line holds the keyword (any
    // when empty), ignoring case; the keyword is plain text.
    NewsList advertismentsOfCategory(const QString& category, const QString& keyword);
    NewsList allFavoriteAdvertisments() const;
    int countOfUnreadNews() const;
    bool hasUnreadNews() const { return unreadNews_; }
    void markItemAsRead(LAdvertisment& item);
    void markItemAsFavorite(LAdvertisment& item) override;
    // Merges a reply's items: updated and new ones in reply order, then the favourites the reply
    // no longer lists; the rest is dropped. Saves.
    void syncNewItems(const QList<NewsEntry>& entries);
    LAdvertismentPtr itemWithId(const QString& id) const;
    bool itemIdSaved(const QString& id);
    static bool isItem(const LAdvertisment& item, const NewsList& list);

    // Reads the archive when no list is held; false when the file is missing or damaged.
    bool readFromFile();
    // Replaces the archive atomically; false when it could not be written (the old file stays whole).
    bool saveToFile();
    QString storageFilePath() const;
    // The language code of the file: the interface language when it is one of the program's, else "en".
    static QString ArchiveLanguage(const QString& preferred);

    // Thread-safe: the snapshot of the last change.
    AppSetting::NewsItems newsItemsSnapshot() const;
    bool snapshotHasUnread() const { return snapshotUnread_.load(); }
    bool snapshotHasNews() const { return snapshotNews_.load(); }

    // Tests: forget the held list and use `folder` for the archive ("" : the application-data folder).
    void resetForTesting(const QString& folder);
    // Tests: where favourite reports go instead of the web service (empty: the service).
    void setReportSinkForTesting(std::function<void(const QString& address)> sink);
    // Waits until the favourite reports sent so far have finished (tests).
    void waitForReports();

private:
    LADManager();
    void load();
    void publish();
    void report(const QString& address);
    void reportLoop(std::stop_token stop);

    NewsList items_;
    bool loaded_ = false;
    bool unreadNews_ = false;
    QString folder_;

    mutable std::mutex snapshotLock_;
    AppSetting::NewsItems snapshot_;
    std::atomic<bool> snapshotUnread_{false};
    std::atomic<bool> snapshotNews_{false};

    std::function<void(const QString&)> sink_;
    std::mutex reportLock_;
    std::condition_variable_any reportWake_;
    std::deque<QString> reports_;  // under reportLock_
    int reportsBusy_ = 0;          // under reportLock_
    std::atomic<bool> stopReports_{false};
    std::jthread reportThread_;
};
