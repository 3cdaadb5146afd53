// The news store: merging a reply's items with the held ones, the queries, the read and favourite
// marks with their reports, the archive per language (replaced atomically, damaged files read as
// none), and the road from the service's reply into the store and back into the next request.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include "UpdateTestFixture.h"
#include "shell/FCUpdateService.h"
#include "shell/LADManager.h"
#include "support/SpinEventLoop.h"

namespace {

// Uses ReadNewsEntries instead of filling entries by hand, so odd values go through the real
// conversion: an id given as the number 1 comes out as the text "1".
QList<NewsEntry> NewsStoreEntries(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    return ReadNewsEntries(doc);
}

// Order is kept because the merge promises one: the reply's items first, then the favourites it
// did not list.
QStringList NewsStoreIds(const NewsList& list) {
    QStringList ids;
    for (const LAdvertismentPtr& item : list) {
        ids << item->ID;
    }
    return ids;
}

// Gives each test the process-wide store on a folder of its own, with a sink that records report
// addresses instead of sending them. Resetting the store to the same folder again stands in for a
// restart of the program.
class NewsStore : public UpdateServerFixture {
protected:
    void SetUp() override {
        UpdateServerFixture::SetUp();
        folder = QString::fromStdString(scratch / "support");
        store().resetForTesting(folder);
        // The sink may be called from another thread, hence the lock. It captures this fixture, so
        // it must be removed before the fixture is destroyed.
        store().setReportSinkForTesting([this](const QString& address) {
            std::lock_guard<std::mutex> hold(reportLock);
            reports << address;
        });
    }
    // Waits first, so that no report is still running when the sink and the members it writes to
    // go away.
    void TearDown() override {
        store().waitForReports();
        store().setReportSinkForTesting({});
        store().resetForTesting(QString::fromStdString(scratch / "gone"));
        UpdateServerFixture::TearDown();
    }
    static LADManager& store() { return LADManager::defaultManager(); }
    // Follows the store's current path, so it reads the file of the language set at that moment. A
    // missing file and one that is not a JSON object both give an empty object.
    QJsonObject archive() const {
        QFile file(store().storageFilePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    QString folder;
    std::mutex reportLock;
    QStringList reports;
};

// The details matter to the tests: item 2 has two tags and a date, item 1 an apostrophe in its
// subheading, and all three are at version "1".
const char* kThree = R"([{"id":"1","ver":"1","tag":["news"],"headline":"Launch day","subheading":"It's here","url":"https://n.test/1"},
    {"id":"2","ver":"1","tag":["tips","news"],"headline":"Trim faster","subheading":"Tip","url":"https://n.test/2","Date":"2026-12-01"},
    {"id":"3","ver":"1","tag":["ads"],"headline":"Sale","subheading":"Half price","url":"https://n.test/3"}])";

TEST_F(NewsStore, ASyncKeepsTheReplysItemsThenTheFavouritesAndDropsTheRest) {
    store().syncNewItems(NewsStoreEntries(kThree));
    EXPECT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"1", "2", "3"}));
    EXPECT_EQ(store().countOfUnreadNews(), 3);
    EXPECT_TRUE(store().hasUnreadNews());
    // These pointers are kept across the syncs below. The later checks through two show that a
    // sync changes the held item in place, so others holding it see the new fields.
    LAdvertismentPtr one = store().itemWithId(QStringLiteral("1"));
    LAdvertismentPtr two = store().itemWithId(QStringLiteral("2"));
    store().markItemAsRead(*one);
    store().markItemAsFavorite(*two);

    // Held 1 without "ver" stays as it was; 4 is new; 99 is unknown without "ver"; 2 (favourite) and 3
    // are not listed: the favourite stays after the reply's items, 3 goes.
    store().syncNewItems(NewsStoreEntries(R"([{"id":1},{"id":"4","ver":"1","tag":["ads"]},{"id":"99"}])"));
    EXPECT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"1", "4", "2"}));
    EXPECT_FALSE(store().itemWithId(QStringLiteral("1"))->isUnread) << "id 1 (a number) matched the held \"1\"";
    EXPECT_EQ(store().itemWithId(QStringLiteral("1"))->adHeadline, QStringLiteral("Launch day"));
    EXPECT_TRUE(store().itemWithId(QStringLiteral("4"))->isUnread);

    // A new version of a held favourite: unread again, still a favourite, its fields replaced.
    store().markItemAsRead(*two);
    store().syncNewItems(NewsStoreEntries(R"([{"id":"2","ver":"2","tag":["ads"],"headline":"Trim even faster",
        "subheading":"New","url":"https://n.test/2b","Date":7}])"));
    EXPECT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"2"}));
    // The item was marked read just before the sync, so this is the effect of the version going
    // from "1" to "2".
    EXPECT_TRUE(two->isUnread);
    EXPECT_TRUE(two->isFavorite);
    EXPECT_EQ(two->version, QStringLiteral("2"));
    EXPECT_EQ(two->cate, QStringList({"ads"}));
    EXPECT_EQ(two->adHeadline, QStringLiteral("Trim even faster"));
    EXPECT_EQ(two->adSubheadline, QStringLiteral("New"));
    EXPECT_EQ(two->adLink, QStringLiteral("https://n.test/2b"));
    // The date is kept as the JSON value it came as: the number 7 stays a number and is not turned
    // into text.
    EXPECT_EQ(two->adDate, QJsonValue(7));

    // An empty reply keeps only the favourites.
    store().syncNewItems(NewsStoreEntries(kThree));
    // Marking is a toggle, so item 2, a favourite since the start of the test, must not be marked
    // again here: that would drop it from the expected result.
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("3")));
    store().syncNewItems({});
    EXPECT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"2", "3"}));
}

TEST_F(NewsStore, QueriesFilterByCategoryAndPlainKeyword) {
    store().syncNewItems(NewsStoreEntries(kThree));
    struct Case {
        const char* category;
        const char* keyword;
        QStringList ids;
    };
    // An empty category or keyword sets no limit, and when both are given both must match: "Launch
    // day" is news, so ads with "launch" finds nothing. The keyword is looked for in headline and
    // subheading without regard to case. The apostrophe and the percent sign are ordinary
    // characters, so "%" matches nothing here instead of everything.
    const Case cases[] = {{"", "", {"1", "2", "3"}},          {"news", "", {"1", "2"}},
                          {"tips", "", {"2"}},                {"news", "TRIM", {"2"}},
                          {"", "it's", {"1"}},                {"", "'", {"1"}},
                          {"", "half", {"3"}},                {"", "%", {}},
                          {"ads", "launch", {}},              {"none", "", {}}};
    for (const Case& c : cases) {
        EXPECT_EQ(NewsStoreIds(store().advertismentsOfCategory(QString::fromUtf8(c.category), QString::fromUtf8(c.keyword))), c.ids)
            << c.category << " / " << c.keyword;
    }
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("3")));
    EXPECT_EQ(NewsStoreIds(store().allFavoriteAdvertisments()), QStringList({"3"}));
    EXPECT_TRUE(LADManager::isItem(*store().itemWithId(QStringLiteral("3")), store().allFavoriteAdvertisments()));
    EXPECT_TRUE(store().itemIdSaved(QStringLiteral("2")));
    // Ids are compared whole: "2" is held, but "20" is not found by its first character.
    EXPECT_FALSE(store().itemIdSaved(QStringLiteral("20")));
}

TEST_F(NewsStore, MarksRewriteTheArchiveAndFavouriteTogglesReportInOrder) {
    store().syncNewItems(NewsStoreEntries(kThree));
    LAdvertismentPtr one = store().itemWithId(QStringLiteral("1"));
    store().markItemAsRead(*one);
    // Removing the file makes the next save visible: if it exists again after the second mark, the
    // store wrote it although no mark had changed.
    ASSERT_TRUE(QFile::remove(store().storageFilePath()));
    store().markItemAsRead(*one);
    EXPECT_TRUE(QFile::exists(store().storageFilePath())) << "marking a read item read still saves";

    // The same call switches the mark on and then off, and each switch queues one report:
    // "collect" first, then "uncollect".
    store().markItemAsFavorite(*one);
    EXPECT_TRUE(one->isFavorite);
    store().markItemAsFavorite(*one);
    EXPECT_FALSE(one->isFavorite);
    // Reports finish in the background, so the list is complete only after this wait. The lock is
    // taken afterwards, since the sink needs it to add its entries; holding it while waiting could
    // block both.
    store().waitForReports();
    std::lock_guard<std::mutex> hold(reportLock);
    ASSERT_EQ(reports.size(), 2);
    const QUrlQuery first(QUrl(reports[0]).query());
    const QUrlQuery second(QUrl(reports[1]).query());
    EXPECT_EQ(first.queryItemValue(QStringLiteral("ev")), QStringLiteral("collect"));
    EXPECT_EQ(second.queryItemValue(QStringLiteral("ev")), QStringLiteral("uncollect"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("news_id")), QStringLiteral("1"));

    // The archive: the language's list under the language code, the categories' key as it always was.
    const QJsonArray list = archive().value(QStringLiteral("en")).toArray();
    ASSERT_EQ(list.size(), 3);
    const QJsonObject item = list[0].toObject();
    EXPECT_EQ(item.value(QStringLiteral("AdvertismentID")).toString(), QStringLiteral("1"));
    // The key's spelling is part of the file format. Correcting it would leave the categories in
    // existing archives unread.
    EXPECT_EQ(item.value(QStringLiteral("AdvertismentCateogry")).toArray(), QJsonArray({QStringLiteral("news")}));
    EXPECT_FALSE(item.value(QStringLiteral("AdvertismentUnread")).toBool());

    // A new process reads the marks back.
    store().resetForTesting(folder);
    EXPECT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"1", "2", "3"}));
    EXPECT_FALSE(store().itemWithId(QStringLiteral("1"))->isUnread);
    EXPECT_EQ(store().countOfUnreadNews(), 2);
}

TEST_F(NewsStore, EachLanguageHasItsFileAndUnknownCodesUseEnglish) {
    const struct {
        const char* language;
        const char* file;
    } cases[] = {{"ja", "newsroom.ja.archive"}, {"zh-Hant", "newsroom.zh-Hant.archive"}, {"../x", "newsroom.en.archive"},
                 {"", "newsroom.en.archive"},   {"Default", "newsroom.en.archive"}};
    for (const auto& c : cases) {
        // The language is looked up on each call for the path, so no reset is needed between the
        // cases. A code that is not known, "../x" among them, never becomes part of the file name.
        UserDefaults().setValue(QStringLiteral("AppleLanguages"), QStringList{QString::fromUtf8(c.language)});
        EXPECT_EQ(store().storageFilePath(), folder + QLatin1Char('/') + QString::fromUtf8(c.file)) << c.language;
    }
    UserDefaults().setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("ja")});
    // The path follows the language at once, but the items in memory do not. The reset loads the
    // list that belongs to the new language.
    store().resetForTesting(folder);
    store().syncNewItems(NewsStoreEntries(kThree));
    EXPECT_TRUE(archive().contains(QStringLiteral("ja")));
    // After a relaunch in English the Japanese items are not there.
    UserDefaults().setValue(QStringLiteral("AppleLanguages"), QStringList{QStringLiteral("en")});
    store().resetForTesting(folder);
    EXPECT_TRUE(store().allAdvertisments().isEmpty());
}

TEST_F(NewsStore, DamagedArchivesReadAsNoItemsAndBadEntriesAreSkipped) {
    const QString path = store().storageFilePath();
    // Nothing has been saved yet, so the folder may not exist, and opening the file for writing
    // would not create it.
    QDir().mkpath(folder);
    // Each one breaks at a different depth: no text, a cut-off object, an array at the top, an
    // object where the list belongs, a list of numbers, and bytes that are not valid UTF-8.
    const QByteArray damaged[] = {"", "{", "[]", R"({"en":{"AdvertismentID":"1"}})", R"({"en":[1,2]})", "\xff\xfe"};
    for (const QByteArray& text : damaged) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing writes the text out before the reset reads the file.
        file.close();
        store().resetForTesting(folder);
        EXPECT_TRUE(store().allAdvertisments().isEmpty()) << text.toStdString();
        EXPECT_FALSE(store().hasUnreadNews());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An entry without a text id is skipped whole, as with the number 5. In entry "6" just the
    // fields of the wrong type are lost: "yes" is no boolean and reads as not unread, the 3 drops
    // out of the categories, and the title given as a list becomes empty.
    file.write(R"({"en":[{"AdvertismentID":5},{"AdvertismentID":"6","AdvertismentUnread":"yes","AdvertismentFavorite":true,
        "AdvertismentCateogry":["news",3],"AdvertismentTitle":["x"]}]})");
    file.close();
    store().resetForTesting(folder);
    ASSERT_EQ(NewsStoreIds(store().allAdvertisments()), QStringList({"6"}));
    const LAdvertismentPtr six = store().itemWithId(QStringLiteral("6"));
    EXPECT_FALSE(six->isUnread);
    EXPECT_TRUE(six->isFavorite);
    EXPECT_EQ(six->cate, QStringList({"news"}));
    EXPECT_TRUE(six->adHeadline.isEmpty());
}

TEST_F(NewsStore, AFailedWriteKeepsTheOldArchiveWhole) {
    store().syncNewItems(NewsStoreEntries(kThree));
    QFile before(store().storageFilePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // A child process whose files may not grow past 64 bytes tries to save a longer list.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Once it is ignored, a write past the limit
        // fails with an error instead, which is what the store has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        store().syncNewItems(NewsStoreEntries(R"([{"id":"7","ver":"1","headline":"A much longer headline than before"}])"));
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // test run. Code 3 stands for a save that reported failure and 0 for one that went
        // through.
        _exit(store().saveToFile() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a normal exit from an end by signal; the exit status has a meaning only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the child's save failed";
    QFile after(store().storageFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compares every byte, so an old file cut short or partly overwritten by the failed save would
    // be noticed.
    EXPECT_EQ(after.readAll(), old);
}

TEST_F(NewsStore, TheServicesNewsReachTheStoreAndReturnWithTheNextAutomaticCheck) {
    // Takes away the fixture's recording sink, so the favourite report at the end really travels
    // to the local server.
    store().setReportSinkForTesting({});
    FCUpdateService service;
    server->setReply(QStringLiteral("/r/ms.php"),
                     {200, QByteArray(R"({"statuscode":200,"news":)") + QByteArray(kThree) + QByteArray("}")});
    ASSERT_TRUE(service.check(serviceURL(), true));
    // The items are still on their way when check returns and reach the store through the event
    // loop, hence the wait.
    ASSERT_TRUE(SpinUntil([&] { return store().allAdvertisments().size() == 3; })) << "handed to the GUI thread";
    EXPECT_TRUE(service.hasNews());
    EXPECT_TRUE(service.hasUnreadNews());
    EXPECT_FALSE(QJsonDocument::fromJson(server->requests().last().body).object().contains(QStringLiteral("news")))
        << "nothing stored before this check";

    ASSERT_TRUE(service.check(serviceURL(), true));
    const QJsonObject automatic = QJsonDocument::fromJson(server->requests().last().body).object();
    EXPECT_EQ(automatic.value(QStringLiteral("ev")).toString(), QStringLiteral("msmessage"));
    const QJsonArray pairs = automatic.value(QStringLiteral("news")).toArray();
    ASSERT_EQ(pairs.size(), 3);
    // Each stored item is sent as a pair of id and version, so item 2 at version "1" becomes
    // ["2","1"].
    EXPECT_EQ(pairs[1].toArray(), QJsonArray({QStringLiteral("2"), QStringLiteral("1")}));
    // The second argument tells an automatic check (true) from one the user asked for (false). The
    // store still holds three items here, so the missing key is due to that argument alone.
    ASSERT_TRUE(service.check(serviceURL(), false));
    EXPECT_FALSE(QJsonDocument::fromJson(server->requests().last().body).object().contains(QStringLiteral("news")))
        << "the user's check sends no news";

    // A favourite toggle reports to the service's redirect address over https.
    SpinUntil([] { return false; }, 100);
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("2")));
    // Once the report has finished it is the newest request the server holds, which is what last()
    // relies on.
    store().waitForReports();
    const fwtest::RecordedRequest report = server->requests().last();
    EXPECT_EQ(report.method, QStringLiteral("GET"));
    EXPECT_TRUE(report.path.startsWith(QStringLiteral("/r/go.php?"))) << report.path.toStdString();
    EXPECT_TRUE(report.path.contains(QStringLiteral("ev=collect")));
    EXPECT_TRUE(report.path.contains(QStringLiteral("news_id=2")));
}

}  // namespace
