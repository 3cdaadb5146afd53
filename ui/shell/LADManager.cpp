/*
 * Holds the news list in memory, fills it from a JSON archive and rewrites the whole archive after
 * a change. Operations that change items first call load(), which tries the file again as long as
 * no list is held, then edit the items and end in saveToFile(), which recounts the unread ones and
 * publishes ids and versions under a lock for other threads. The list itself has no lock. Reports
 * of favourite changes take a separate path: they are queued, and a thread of the manager sends
 * them one after another, so the caller does not wait for the network.
 */
#include "shell/LADManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/AtomicFile.h"
#include "base/JsonMember.h"
#include "base/JsonReader.h"
#include "controls/AppInfo.h"
#include "platform/AppFolders.h"
#include "shell/HttpClient.h"
#include "util/UiLanguage.h"

namespace {

// A missing member and one of another type both give an empty string, so one bad field does not
// cost the whole item.
QString StringOf(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    if (value == nullptr || !value->IsString()) {
        return {};
    }
    return QString::fromUtf8(value->GetString(), static_cast<qsizetype>(value->GetStringLength()));
}

bool BoolOf(const rapidjson::Value& object, const char* key, bool fallback) {
    const rapidjson::Value* value = FindJsonMember(object, key);
    return value != nullptr && value->IsBool() ? value->GetBool() : fallback;
}

// One archived item; none when its id is not a string.
LAdvertismentPtr ReadItem(const rapidjson::Value& object) {
    const rapidjson::Value* id = FindJsonMember(object, "AdvertismentID");
    if (id == nullptr || !id->IsString()) {
        return nullptr;
    }
    auto item = std::make_shared<LAdvertisment>();
    item->ID = QString::fromUtf8(id->GetString(), static_cast<qsizetype>(id->GetStringLength()));
    item->version = StringOf(object, "AdvertismentVersion");
    // The key names, odd spelling included, are the archive's format: they must match WriteItem
    // letter for letter, or the field is lost on the next load.
    if (const rapidjson::Value* tags = FindJsonMember(object, "AdvertismentCateogry"); tags != nullptr && tags->IsArray()) {
        for (const rapidjson::Value& tag : tags->GetArray()) {
            if (tag.IsString()) {
                item->cate.append(QString::fromUtf8(tag.GetString(), static_cast<qsizetype>(tag.GetStringLength())));
            }
        }
    }
    item->adHeadline = StringOf(object, "AdvertismentTitle");
    item->adSubheadline = StringOf(object, "AdvertismentSubtitle");
    // The date stays a number or a string, as it was stored; a missing date or one of another type
    // becomes an empty string.
    if (const rapidjson::Value* date = FindJsonMember(object, "AdvertismentDate"); date != nullptr && date->IsNumber()) {
        item->adDate = date->GetDouble();
    } else {
        item->adDate = StringOf(object, "AdvertismentDate");
    }
    item->adLink = StringOf(object, "AdvertismentLink");
    item->isFavorite = BoolOf(object, "AdvertismentFavorite", false);
    item->isUnread = BoolOf(object, "AdvertismentUnread", false);
    return item;
}

QJsonObject WriteItem(const LAdvertisment& item) {
    return QJsonObject{{QStringLiteral("AdvertismentID"), item.ID},
                       {QStringLiteral("AdvertismentVersion"), item.version},
                       {QStringLiteral("AdvertismentCateogry"), QJsonArray::fromStringList(item.cate)},
                       {QStringLiteral("AdvertismentTitle"), item.adHeadline},
                       {QStringLiteral("AdvertismentSubtitle"), item.adSubheadline},
                       {QStringLiteral("AdvertismentDate"), item.adDate},
                       {QStringLiteral("AdvertismentLink"), item.adLink},
                       {QStringLiteral("AdvertismentFavorite"), item.isFavorite},
                       {QStringLiteral("AdvertismentUnread"), item.isUnread}};
}

}  // namespace

LAdvertismentPtr AdvertismentWithEntry(const NewsEntry& entry) {
    auto item = std::make_shared<LAdvertisment>();
    item->ID = entry.id;
    UpdateNewsWithEntry(*item, entry);
    item->isFavorite = false;
    return item;
}

void UpdateNewsWithEntry(LAdvertisment& item, const NewsEntry& entry) {
    item.cate = entry.tags;
    item.adHeadline = entry.headline;
    item.adSubheadline = entry.subheading;
    item.adDate = entry.date;
    item.adLink = entry.url;
    // An entry without a version leaves an empty string here; syncNewItems calls this just for
    // entries that have one.
    item.version = entry.version.value_or(QString());
    // An update makes an item unread again even if the user had opened the earlier version.
    item.isUnread = true;
}

LADManager& LADManager::defaultManager() {
    static LADManager manager;
    return manager;
}

LADManager::LADManager() {
    load();
    // Started last, when the list is loaded. The thread is also the last member declared, so it is
    // destroyed, and thereby joined, before the queue, lock and condition it uses.
    reportThread_ = std::jthread([this](std::stop_token stop) { reportLoop(stop); });
}

LADManager::~LADManager() {
    // Set before the stop request so that a transfer under way ends early instead of holding up
    // the join.
    stopReports_ = true;
    reportThread_.request_stop();
    reportWake_.notify_all();
}

QString LADManager::ArchiveLanguage(const QString& preferred) {
    const QStringList& known = InterfaceLanguageList();
    // "Default" and codes outside the program's list end up as "en", so the path then reads
    // newsroom.en.archive.
    if (!preferred.isEmpty() && preferred != QLatin1String("Default") && known.contains(preferred)) {
        return preferred;
    }
    return QStringLiteral("en");
}

QString LADManager::storageFilePath() const {
    const QString folder = folder_.isEmpty() ? QString::fromStdString(AppSupportFolder()) : folder_;
    return folder + QStringLiteral("/newsroom.%1.archive").arg(ArchiveLanguage(PreferredLanguage()));
}

// A failure leaves items_ and loaded_ as they were, so the next load() tries again. A readable
// object without an array for the language counts as loaded, with an empty list.
bool LADManager::readFromFile() {
    if (loaded_) {
        return true;
    }
    const QString path = storageFilePath();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Reads at most 64 << 20 = 67,108,864 bytes, which bounds the memory a huge file can take.
    const QByteArray text = file.read(64 << 20);
    rapidjson::Document doc;
    if (!ParseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())), doc).ok || !doc.IsObject()) {
        return false;
    }
    const QByteArray language = ArchiveLanguage(PreferredLanguage()).toUtf8();
    const rapidjson::Value* list = FindJsonMember(doc, language.constData());
    NewsList items;
    if (list != nullptr && list->IsArray()) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (LAdvertismentPtr item = ReadItem(entry)) {
                items.append(item);
            }
        }
    }
    items_ = items;
    loaded_ = true;
    return true;
}

void LADManager::load() {
    if (!loaded_) {
        readFromFile();
    }
    // Runs even when the read failed, so the flag and the snapshot match whatever list is held.
    unreadNews_ = countOfUnreadNews() > 0;
    publish();
}

bool LADManager::saveToFile() {
    // Flag and snapshot are refreshed before the write, so other threads see the change even if
    // the disk refuses it.
    unreadNews_ = countOfUnreadNews() > 0;
    publish();
    QJsonArray list;
    for (const LAdvertismentPtr& item : items_) {
        list.append(WriteItem(*item));
    }
    const QString path = storageFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The list sits under the language code, the same key readFromFile looks up.
    const QByteArray text =
        QJsonDocument(QJsonObject{{ArchiveLanguage(PreferredLanguage()), list}}).toJson(QJsonDocument::Compact);
    // The project's atomic writer: QSaveFile takes a short write (a full disk, a file-size limit)
    // for success and commits a cut-off file.
    AtomicFile file;
    if (!file.Begin(path.toStdString()) || !file.Write(std::string_view(text.constData(), static_cast<size_t>(text.size())))) {
        file.Abort();
        return false;
    }
    return file.Commit();
}

// The pairs are built before the lock is taken, so readers wait just for the assignments. The two
// flags are atomics read without the lock, so a reader may see a flag from one publish beside a
// list from another.
void LADManager::publish() {
    AppSetting::NewsItems pairs;
    for (const LAdvertismentPtr& item : items_) {
        pairs.append({item->ID, item->version});
    }
    std::lock_guard<std::mutex> hold(snapshotLock_);
    snapshot_ = pairs;
    snapshotUnread_ = unreadNews_;
    snapshotNews_ = !items_.isEmpty();
}

AppSetting::NewsItems LADManager::newsItemsSnapshot() const {
    std::lock_guard<std::mutex> hold(snapshotLock_);
    return snapshot_;
}

NewsList LADManager::localNewsItems() {
    load();
    return items_;
}

NewsList LADManager::advertismentsOfCategory(const QString& category, const QString& keyword) {
    load();
    NewsList out;
    for (const LAdvertismentPtr& item : items_) {
        // The category must equal one of the item's tags exactly, case included, unlike the
        // keyword.
        if (!category.isEmpty() && !item->cate.contains(category)) {
            continue;
        }
        if (!keyword.isEmpty() && !item->adHeadline.contains(keyword, Qt::CaseInsensitive) &&
            !item->adSubheadline.contains(keyword, Qt::CaseInsensitive)) {
            continue;
        }
        out.append(item);
    }
    return out;
}

NewsList LADManager::allFavoriteAdvertisments() const {
    NewsList out;
    for (const LAdvertismentPtr& item : items_) {
        if (item->isFavorite) {
            out.append(item);
        }
    }
    return out;
}

int LADManager::countOfUnreadNews() const {
    int count = 0;
    for (const LAdvertismentPtr& item : items_) {
        count += item->isUnread ? 1 : 0;
    }
    return count;
}

void LADManager::markItemAsRead(LAdvertisment& item) {
    load();
    item.isUnread = false;
    // The caller may pass a copy. The held item with the same id has to change too, because
    // saveToFile writes the held list.
    if (LAdvertismentPtr held = itemWithId(item.ID); held && held.get() != &item) {
        held->isUnread = false;
    }
    saveToFile();
}

void LADManager::markItemAsFavorite(LAdvertisment& item) {
    load();
    item.isFavorite = !item.isFavorite;
    if (LAdvertismentPtr held = itemWithId(item.ID); held && held.get() != &item) {
        // Takes the caller's new value instead of toggling on its own, so both agree afterwards:
        // passed false and held true end as true and true.
        held->isFavorite = item.isFavorite;
    }
    saveToFile();
    const QString address =
        AppSetting::shareSetting().makeFavoriteParams(item.ID, item.cate, item.adLink, item.isFavorite);
    if (!address.isEmpty()) {
        report(address);
    }
}

void LADManager::syncNewItems(const QList<NewsEntry>& entries) {
    load();
    // The copy shares its items with items_, so an update below also shows in lists handed out
    // earlier.
    const NewsList held = items_;
    const auto heldWithId = [&held](const QString& id) -> LAdvertismentPtr {
        for (const LAdvertismentPtr& item : held) {
            if (item->ID == id) {
                return item;
            }
        }
        return nullptr;
    };
    NewsList next;
    for (const NewsEntry& entry : entries) {
        LAdvertismentPtr item = heldWithId(entry.id);
        // An entry without a version means no new content: a held item stays as it is, an unknown
        // id is skipped. With A (favourite), B and C held, a reply of B without version and D with
        // one gives B, D, A; C is dropped.
        if (entry.version) {
            if (item) {
                UpdateNewsWithEntry(*item, entry);
            } else {
                item = AdvertismentWithEntry(entry);
                unreadNews_ = true;
            }
        }
        // An id repeated in the reply is listed once. A held item ends with the values of its last
        // versioned entry, a new one keeps those of the first.
        if (item && !isItem(*item, next)) {
            next.append(item);
        }
    }
    for (const LAdvertismentPtr& item : held) {
        if (item->isFavorite && !isItem(*item, next)) {
            next.append(item);
        }
    }
    items_ = next;
    // Set even if no archive could be read, so that a later load() does not replace the merged
    // list with the file's.
    loaded_ = true;
    saveToFile();
}

LAdvertismentPtr LADManager::itemWithId(const QString& id) const {
    for (const LAdvertismentPtr& item : items_) {
        if (item->ID == id) {
            return item;
        }
    }
    return nullptr;
}

bool LADManager::itemIdSaved(const QString& id) {
    load();
    return itemWithId(id) != nullptr;
}

// Compares ids alone; two versions of one item count as the same.
bool LADManager::isItem(const LAdvertisment& item, const NewsList& list) {
    for (const LAdvertismentPtr& other : list) {
        if (other->ID == item.ID) {
            return true;
        }
    }
    return false;
}

void LADManager::resetForTesting(const QString& folder) {
    // Reports in hand finish first. Then loaded_ has to be cleared before load(), or readFromFile
    // would return without reading the new folder.
    waitForReports();
    items_.clear();
    loaded_ = false;
    folder_ = folder;
    load();
}

void LADManager::setReportSinkForTesting(std::function<void(const QString&)> sink) {
    std::lock_guard<std::mutex> hold(reportLock_);
    sink_ = std::move(sink);
}

void LADManager::report(const QString& address) {
    {
        std::lock_guard<std::mutex> hold(reportLock_);
        reports_.push_back(address);
    }
    // Wakes all, because the report thread and waitForReports wait on the same condition and a
    // single wake-up could reach the wrong one.
    reportWake_.notify_all();
}

void LADManager::waitForReports() {
    std::unique_lock<std::mutex> hold(reportLock_);
    reportWake_.wait(hold, [this] { return reports_.empty() && reportsBusy_ == 0; });
}

void LADManager::reportLoop(std::stop_token stop) {
    std::unique_ptr<HttpClient> client;
    while (true) {
        QString address;
        std::function<void(const QString&)> sink;
        {
            std::unique_lock<std::mutex> hold(reportLock_);
            // After a stop request the wait still returns true while reports are queued, so the
            // loop drains them, with stopReports_ already set, and returns once the queue is
            // empty.
            if (!reportWake_.wait(hold, stop, [this] { return !reports_.empty(); })) {
                return;
            }
            address = reports_.front();
            reports_.pop_front();
            // Raised under the same lock as the removal; otherwise waitForReports could see an
            // empty queue and no work while this report is still unsent.
            ++reportsBusy_;
            // Copied so that it runs without the lock and may be replaced meanwhile.
            sink = sink_;
        }
        if (sink) {
            sink(address);
        } else {
            // The reply is not looked at: a failed report changes nothing here.
            if (!client) {
                client = MakeHttpClient();
            }
            HttpRequest request;
            request.url = address.toStdString();
            request.maxBytes = 64 * 1024;
            client->perform(request, &stopReports_);
        }
        {
            std::lock_guard<std::mutex> hold(reportLock_);
            --reportsBusy_;
        }
        reportWake_.notify_all();
    }
}
