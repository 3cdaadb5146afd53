#pragma once
// One news item of the maker's web service, as the news store holds it and the news list shows it,
// and the one thing a news row asks of the store: toggling an item's favourite mark.
//
// Items are shared: the store's held list and the rows of the news room hold the same objects
// (LAdvertismentPtr), so a row that is set up again for the same item sees the store's changes and
// knows it by identity.

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

struct LAdvertisment {
    // Identity of the item; items are matched by equal ID text.
    QString ID;
    // The service's version of the item, sent back with the next automatic check.
    QString version;
    // The item's category tags ("news", "ads", "tips", ...).
    QStringList cate;
    // First and second line of the news list (either may be empty).
    QString adHeadline;
    QString adSubheadline;
    // The fetched date value as delivered; kept and archived, nothing else reads it.
    QJsonValue adDate;
    // The item's web page.
    QString adLink;
    // The user keeps the item; false for a new item.
    bool isFavorite = false;
    // The user has not opened the item since it arrived or last changed; true for a new item.
    bool isUnread = true;
};

using LAdvertismentPtr = std::shared_ptr<LAdvertisment>;

// The news store as a news row sees it. Called on the GUI thread.
class NewsFavoriteStore {
public:
    virtual ~NewsFavoriteStore() = default;
    // Toggles the item's favourite mark (on `item` itself and on the held item of the same ID),
    // stores the list and reports the new state to the web service in the background; the answer
    // is not used.
    virtual void markItemAsFavorite(LAdvertisment& item) = 0;
};
