// The news room over the real news store and a local HTTPS server for its pages: opening, the
// segments and their bubbles, search, mark-all-read, the favourite buttons, the not-found page and
// the navigation policy; offscreen widgets.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "UpdateTestFixture.h"
#include "base/BuildPlace.h"
#include "base/LanguageBundle.h"
#include "controls/ColorView.h"
#include "controls/LIconButton.h"
#include "controls/LSegmentControl.h"
#include "controls/MenuRunner.h"
#include "controls/MouseOverButton.h"
#include "controls/NewsImages.h"
#include "shell/NewsRoomWindowController.h"
#include "support/RecordingLinks.h"
#include "support/SpinEventLoop.h"
#include "util/NotificationCenter.h"

namespace {

// Runs test JSON through rapidjson and ReadNewsEntries, so the items take the same form the store
// gets from a parsed reply. The document dies on return, so the entries must not point into it.
// The parse result is not looked at: the text passed in has to be valid JSON.
QList<NewsEntry> Entries(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    return ReadNewsEntries(doc);
}

// Keeps the list's order, so one comparison checks membership and order together: a list holding 4
// before 2 does not equal {"2", "4"}.
QStringList Ids(const NewsList& list) {
    QStringList ids;
    for (const LAdvertismentPtr& item : list) {
        ids << item->ID;
    }
    return ids;
}

// Two null pixmaps convert to equal images, so without the null test a button with no picture
// would match a picture that could not be found. Testing one side is enough, since a real picture
// never equals a null one.
bool SamePicture(const QPixmap& a, const QPixmap& b) { return !a.isNull() && a.toImage() == b.toImage(); }

// Picks the menu item with the title given, as a person would, and remembers every title shown.
class PickingMenus : public MenuRunner {
public:
    // Installing hands back the runner that was in place, and the destructor puts it back. Two of
    // these alive at once must therefore be destroyed in reverse order, or the wrong runner stays
    // installed.
    explicit PickingMenus(QString pick) : pick_(std::move(pick)) { previous_ = InstallMenuRunner(this); }
    ~PickingMenus() override { InstallMenuRunner(previous_); }
    // Collects the titles in a pass of its own, because the second pass returns at the first
    // match. When no title matches, nothing is triggered, yet shown still tells what the menu
    // offered.
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        for (QAction* action : menu.actions()) {
            shown << action->text();
        }
        for (QAction* action : menu.actions()) {
            if (action->text() == pick_) {
                action->trigger();
                return;
            }
        }
    }
    QStringList shown;

private:
    QString pick_;
    MenuRunner* previous_ = nullptr;
};

// Ties one window to state shared by the whole process: the default store, the URL opener and the
// app link delegate. SetUp replaces all three and TearDown takes them back, so a test only fills
// the store, calls open() and looks at room.
class NewsRoom : public UpdateServerFixture {
protected:
    void SetUp() override {
        UpdateServerFixture::SetUp();
        // The store is a single object for the process, so it is moved to a folder under scratch
        // before anything is synced. The reset also reads the archive found there, which is why
        // the folder must not hold another test's items.
        store().resetForTesting(QString::fromStdString(scratch / "support"));
        // A sink that does nothing swallows the favourite reports. With no sink set the store
        // sends them to the service address, where they would mix with the page requests the
        // server records.
        store().setReportSinkForTesting([](const QString&) {});
        SetUrlOpener(&opener);
        SetAppLinkDelegate(&links);
        for (int i = 1; i <= 4; ++i) {
            // Each page has its own text, so a test can tell which one is shown: for i = 3 the
            // path is /page3 and the body says "Page number 3". Tests that need other content call
            // setReply for the same path again before open().
            server->setReply(QStringLiteral("/page%1").arg(i),
                             {200, QStringLiteral("<html><body><p>Page number %1</p></body></html>").arg(i).toUtf8(),
                              QStringLiteral("text/html")});
        }
    }
    // The order matters. The window goes first, while the store, opener and delegate it works with
    // are still in place. Reports under way finish before their sink is removed. The opener and
    // delegate are members of this fixture, so their pointers are withdrawn before it is
    // destroyed, and the base class, which owns the server, comes last.
    void TearDown() override {
        room.reset();
        store().waitForReports();
        store().setReportSinkForTesting({});
        store().resetForTesting(QString::fromStdString(scratch / "gone"));
        SetAppLinkDelegate(nullptr);
        SetUrlOpener(nullptr);
        UpdateServerFixture::TearDown();
    }
    static LADManager& store() { return LADManager::defaultManager(); }

    // Four items: 1 and 2 "news", 3 "ads", 4 "tips"; pages on the local server.
    void fourItems() {
        // The address stops before the digit, and each JSON piece supplies its own: page followed
        // by 1 gives /page1. The tags decide the segments: 0 holds all items, 1 the ads, 2 the
        // news, 3 the tips and 4 the favourites. Unread counts therefore start as 4, 1, 2, 1, 0,
        // before opening marks the first item read.
        const std::string page = server->url(QStringLiteral("/page")).toStdString();
        store().syncNewItems(Entries(R"([{"id":"1","ver":"1","tag":["news"],"headline":"Launch day","url":")" + page +
                                     R"(1"},{"id":"2","ver":"1","tag":["news"],"headline":"Trim faster","url":")" + page +
                                     R"(2"},{"id":"3","ver":"1","tag":["ads"],"headline":"Sale","url":")" + page +
                                     R"(3"},{"id":"4","ver":"1","tag":["tips"],"headline":"Trim tip","url":")" + page + R"(4"}])"));
    }
    // Fill the store before calling this, since opening selects the first row and marks it read.
    // With homePage left empty the address comes from the service hosts. A second call builds the
    // new window before the assignment destroys the old one, so a test that opens twice resets
    // room in between.
    NewsRoomWindowController& open(const QString& homePage = QString()) {
        NewsRoomWindowController::Options options;
        options.page.resourceFolder = QString::fromUtf8(FW_SHARE_DIR_BUILD);
        options.homePage = homePage;
        room = std::make_unique<NewsRoomWindowController>(options);
        room->showWindow();
        // The condition is never true, so this simply runs the event loop for the whole of the
        // given time.
        SpinUntil([] { return false; }, 50);  // the bubbles follow on the next pass
        return *room;
    }
    // Reads the count from the button, not from the store, so a bubble that was not refreshed is
    // noticed. The index must be between 0 and 4.
    qint64 bubble(int index) const {
        return room->newsListSeg()->buttons()[static_cast<std::size_t>(index)]->bubbleCount();
    }
    // The counts in segment order: all, ads, news, tips, favourites.
    QList<qint64> bubbles() const {
        QList<qint64> out;
        for (int i = 0; i < 5; ++i) {
            out << bubble(i);
        }
        return out;
    }
    // Pages arrive through the event loop, so the text is awaited, and false means it did not
    // appear in time. The wait ends at once when the text is already there, so it proves a change
    // of page only if the page before lacks that text.
    bool pageShows(const QString& text) const {
        return SpinUntil([&] { return room->webview()->toPlainText().contains(text); });
    }

    // Declared ahead of room: members are destroyed in reverse order, so the opener and the
    // delegate outlive the window.
    fwtest::RecordingOpener opener;
    fwtest::FakeLinkDelegate links;
    std::unique_ptr<NewsRoomWindowController> room;
};

TEST_F(NewsRoom, OpeningSelectsTheFirstItemShowsItsPageAndMarksItRead) {
    fourItems();
    open();
    EXPECT_EQ(room->listIndex(), 0);
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(room->selectedRow(), 0);
    EXPECT_EQ(room->originURL(), server->url(QStringLiteral("/page1")));
    EXPECT_TRUE(pageShows(QStringLiteral("Page number 1")));
    EXPECT_DOUBLE_EQ(room->pgColorView()->progress(), 100.0);
    EXPECT_FALSE(store().itemWithId(QStringLiteral("1"))->isUnread);
    // Opening read item 1, which is tagged news: all drops from 4 to 3 and news from 2 to 1, while
    // ads and tips keep their 1 and there are no favourites.
    EXPECT_EQ(bubbles(), QList<qint64>({3, 1, 1, 1, 0}));
    EXPECT_EQ(room->newsListView()->visualItemRect(room->newsListView()->item(0)).height(), 94);

    // Another row: its page, its mark.
    room->selectRow(1);
    EXPECT_TRUE(pageShows(QStringLiteral("Page number 2")));
    // Item 2 is news as well, so one selection lowers two bubbles: all from 3 to 2 and news from 1
    // to 0.
    EXPECT_EQ(bubble(0), 2);
    EXPECT_EQ(bubble(2), 0);
}

TEST_F(NewsRoom, WithoutItemsTheHomePageOrABlankPageShows) {
    open();
    EXPECT_EQ(room->newsListView()->count(), 0);
    // With no item to select and no homePage option, the window falls back to the root address of
    // the service host, which the fixture has pointed at the local server.
    EXPECT_EQ(room->originURL(), server->url(QString()));
    room.reset();
    // Default-made hosts leave no address to build a home page from, so the second window ends up
    // on the blank page.
    SetServiceHostsForTesting(ServiceHosts());
    open();
    EXPECT_EQ(room->originURL(), QStringLiteral("about:blank"));
    EXPECT_EQ(room->webview()->shownKind(), QStringLiteral("blank"));
}

TEST_F(NewsRoom, SearchNarrowsTheCategoryListsButNeverFavouritesOrBubbles) {
    fourItems();
    // Item 3 is the favourite because its headline, "Sale", does not contain the word searched for
    // later. Its presence in segment 4 then shows that the search was not applied there.
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("3")));
    open();
    // Taken after opening, so item 1 is already read: 3, 1, 1, 1 and 1 for the unread favourite.
    const QList<qint64> before = bubbles();
    // Types into the field itself, so the filter has to follow the edits without Enter being
    // pressed. The lower-case word also checks that case is ignored: it finds "Trim faster" and
    // "Trim tip".
    QTest::keyClicks(room->filterField(), QStringLiteral("trim"));
    EXPECT_EQ(room->filterKeyword(), QStringLiteral("trim"));
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"2", "4"}));
    EXPECT_EQ(room->newsListView()->count(), 2);
    // The word stays in force when the segment changes: news holds 1 and 2, and only 2 contains
    // it.
    room->updateSegmentControlIndex(2);
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"2"}));
    room->updateSegmentControlIndex(3);
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"4"}));
    room->updateSegmentControlIndex(4);
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"3"})) << "the favourites are not searched";
    EXPECT_EQ(bubbles(), before);
    EXPECT_TRUE(pageShows(QStringLiteral("Page number 1"))) << "the page stays";
}

TEST_F(NewsRoom, SegmentsRebuildTheListAndKeepThePage) {
    fourItems();
    open();
    ASSERT_TRUE(pageShows(QStringLiteral("Page number 1")));
    // Presses the real button, which covers the connection from the bar to the window; the call to
    // updateSegmentControlIndex further down skips that connection.
    room->newsListSeg()->buttons()[1]->click();
    EXPECT_EQ(room->listIndex(), 1);
    EXPECT_EQ(Ids(room->currentDataSource()), QStringList({"3"}));
    EXPECT_EQ(room->newsListView()->count(), 1);
    // Item 1 is not among the ads, yet its page stays: changing the segment rebuilds the list
    // without selecting a row or loading a page.
    EXPECT_EQ(room->originURL(), server->url(QStringLiteral("/page1")));
    EXPECT_TRUE(room->webview()->toPlainText().contains(QStringLiteral("Page number 1")));
    // The segment already shown: nothing happens (the row stays selected).
    room->selectRow(0);
    room->updateSegmentControlIndex(1);
    EXPECT_EQ(room->selectedRow(), 0);
}

TEST_F(NewsRoom, MarkAllReadOnFavouritesLowersTheOtherBubbles) {
    fourItems();
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("2")));
    store().markItemAsFavorite(*store().itemWithId(QStringLiteral("4")));
    open();
    // Item 1 was read on opening, so 2, 3 and 4 remain unread. Items 2 and 4 count twice more,
    // once under their tag and once as favourites.
    EXPECT_EQ(bubbles(), QList<qint64>({3, 1, 1, 1, 2}));
    // Mark-all-read works on the list being shown, so the favourites have to be chosen first; in
    // segment 0 item 3 would be marked too.
    room->updateSegmentControlIndex(4);
    room->markAllReadButton()->click();
    // Items 2 and 4 are now read everywhere. Item 3 alone is left, counted under all and under
    // ads.
    EXPECT_EQ(bubbles(), QList<qint64>({1, 1, 0, 0, 0}));
    EXPECT_TRUE(store().itemWithId(QStringLiteral("3"))->isUnread);
}

TEST_F(NewsRoom, FavouriteButtonsFollowTheSelectedItemOnly) {
    fourItems();
    open();
    ASSERT_EQ(room->selectedRow(), 0);
    EXPECT_FALSE(room->favoriteButton()->isChecked());
    // A press in another row leaves the window's button.
    room->pressRowFavorite(2);
    EXPECT_TRUE(store().itemWithId(QStringLiteral("3"))->isFavorite);
    EXPECT_FALSE(room->favoriteButton()->isChecked());
    // A press in the selected row turns it on.
    room->pressRowFavorite(0);
    EXPECT_TRUE(room->favoriteButton()->isChecked());
    // The property holds the base name without a state ending. A marked item uses VEADUnfavorite
    // and an unmarked one VEADFavorite.
    EXPECT_EQ(room->favoriteButton()->property("imageName").toString(), QStringLiteral("VEADUnfavorite"));
    // The window's button toggles the selected item.
    room->favoriteButton()->click();
    EXPECT_FALSE(store().itemWithId(QStringLiteral("1"))->isFavorite);
    EXPECT_FALSE(room->favoriteButton()->isChecked());
    // Open in browser: the page's address through the redirect.
    room->openInDefaultBrowserAction();
    // The recording opener takes the address in place of a real browser. A count of exactly one
    // also shows that none of the favourite presses opened anything.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("fui=adui")));
}

// The favourite button shows an outlined star, lighter under the pointer and darker pressed; a
// marked item shows the gold filled star in the same three states. The segment bar shows an icon on
// every segment. Drawn pictures stand in where the program carries no picture of that name.
TEST_F(NewsRoom, FavouriteAndSegmentPicturesFollowPointerPressAndState) {
    const char* const bases[] = {"VEADAllNews", "VEADDiscount", "VEADUpgrade", "VEADTutorial", "VEADCollection",
                                 "VEADFavorite", "VEADUnfavorite"};
    for (const char* base : bases) {
        // Starts empty for each base name, so a picture is compared only with the earlier states
        // of the same icon: four states make six comparisons. Different icons are not compared
        // with each other.
        QList<QImage> states;
        for (const char* ending : {"Nor", "On", "Down", "Dis"}) {
            const QPixmap picture = NewsImage(QString::fromLatin1(base) + QString::fromLatin1(ending));
            ASSERT_FALSE(picture.isNull()) << base << ending;
            EXPECT_EQ(picture.size(), QSize(20, 20));
            for (const QImage& other : states) {
                EXPECT_NE(picture.toImage(), other) << base << ending << ": each state looks its own";
            }
            states << picture.toImage();
        }
    }
    EXPECT_TRUE(NewsImage(QStringLiteral("VEADNothingNor")).isNull());
    EXPECT_TRUE(NewsImage(QStringLiteral("VEADFavorite")).isNull()) << "no state, no picture";
    // The marked star is filled with gold at its centre; the unmarked one is open there.
    const QImage marked = NewsImage(QStringLiteral("VEADUnfavoriteNor")).toImage();
    // The pictures are 20 by 20, so (10, 11) lies by the middle of the star. The limits below
    // leave room around the exact shade: strong red, fairly strong green and little blue.
    const QColor centre = marked.pixelColor(10, 11);
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(centre.green(), 150);
    EXPECT_LT(centre.blue(), 80);
    // Alpha 0 means that nothing was drawn at this pixel, so the background shows through the
    // outlined star.
    EXPECT_EQ(NewsImage(QStringLiteral("VEADFavoriteNor")).toImage().pixelColor(10, 11).alpha(), 0);

    fourItems();
    open();
    MouseOverButton* button = room->favoriteButton();
    EXPECT_TRUE(SamePicture(button->normalImage(), NewsImage(QStringLiteral("VEADFavoriteNor"))));
    EXPECT_TRUE(SamePicture(button->mouseoverImage(), NewsImage(QStringLiteral("VEADFavoriteOn"))));
    EXPECT_TRUE(SamePicture(button->alternateImage(), NewsImage(QStringLiteral("VEADFavoriteDown"))));
    EXPECT_TRUE(SamePicture(button->currentImage(), NewsImage(QStringLiteral("VEADFavoriteNor"))));
    // Press and release are sent apart, because the pressed picture can be read only while the
    // button is held. The release over the same point completes the click, which marks item 1 and
    // swaps the whole set of pictures.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(SamePicture(button->currentImage(), NewsImage(QStringLiteral("VEADFavoriteDown"))));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(store().itemWithId(QStringLiteral("1"))->isFavorite);
    EXPECT_TRUE(SamePicture(button->normalImage(), NewsImage(QStringLiteral("VEADUnfavoriteNor"))));
    EXPECT_TRUE(SamePicture(button->mouseoverImage(), NewsImage(QStringLiteral("VEADUnfavoriteOn"))));
    EXPECT_TRUE(SamePicture(button->alternateImage(), NewsImage(QStringLiteral("VEADUnfavoriteDown"))));

    const auto& segments = room->newsListSeg()->buttons();
    // The test stops here if the bar has another number of segments; a loop over an empty bar
    // would pass without checking anything.
    ASSERT_EQ(segments.size(), 5u);
    for (const auto* segment : segments) {
        EXPECT_FALSE(segment->currentIconImage().isNull());
    }
}

// The options button pops up one item, "Open in browser", which opens the page's address.
TEST_F(NewsRoom, TheOptionsMenuOpensThePageInTheBrowser) {
    fourItems();
    open();
    // Must be in place before the click, since the button shows its menu through the installed
    // runner. The pick happens inside that call, so the results can be read straight after click()
    // returns.
    PickingMenus menus(QStringLiteral("Open in browser"));
    room->moreButton()->click();
    EXPECT_EQ(menus.shown, QStringList{QStringLiteral("Open in browser")});
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("fui=adui")));
    // The page's address travels inside another address and may be percent-encoded there. %31 is
    // the digit 1, so both spellings name the same page.
    EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("page1")) || opener.opened[0].contains(QStringLiteral("page%31")))
        << opener.opened[0].toStdString();
}

TEST_F(NewsRoom, FailedPagesShowTheNotFoundPageInTheInterfaceLanguageWithTheirTextsEscaped) {
    const std::string bundle = scratch / "bundle";
    std::filesystem::create_directories(bundle);
    // The stream is a temporary, destroyed at the end of the statement. That flushes and closes
    // the file before LoadLanguageBundle reads it.
    std::ofstream(bundle + "/fr.json") << R"({"Something is wrong": "Quelque chose ne va pas", "Reload": "Recharger"})";
    SetLanguageBundleLanguage("fr");
    ASSERT_TRUE(LoadLanguageBundle(bundle));
    // A second kind of failure: no connection is expected to come about on this port, whereas
    // /missing is asked of a server that is running but was given no such page.
    const QString refused = QStringLiteral("https://localhost:1/closed");
    // The backslash belongs to the JSON, not to C++, as this is a raw string. After parsing, the
    // address ends in ?"><script>alert(1)</script>, with a quote that would close an href
    // attribute if it were copied in as it is.
    const std::string hostile = server->url(QStringLiteral("/missing")).toStdString() + R"(?\"><script>alert(1)</script>)";
    store().syncNewItems(Entries(R"([{"id":"1","ver":"1","headline":"Gone","url":")" + server->url(QStringLiteral("/missing")).toStdString() +
                                 R"("},{"id":"2","ver":"1","headline":"Refused","url":")" + refused.toStdString() +
                                 R"("},{"id":"3","ver":"1","headline":"Hostile","url":")" + hostile + R"("}])"));
    open();
    EXPECT_TRUE(pageShows(QStringLiteral("Quelque chose ne va pas")));
    EXPECT_EQ(room->webview()->shownKind(), QStringLiteral("notfound"));
    // The page's picture comes from the program's own folder.
    const QImage picture = room->webview()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("notfound.png"))).value<QImage>();
    EXPECT_EQ(picture.size(), QSize(160, 120));
    room->selectRow(1);
    // The kind is already "notfound" from the row before, so it proves nothing alone. The wait
    // also asks for loading to be over, which relies on selectRow having started the load by the
    // time it returns.
    ASSERT_TRUE(SpinUntil([&] { return !room->webview()->isLoading() && room->webview()->shownKind() == QStringLiteral("notfound"); }));
    room->selectRow(2);
    ASSERT_TRUE(SpinUntil([&] { return !room->webview()->isLoading() && room->webview()->shownKind() == QStringLiteral("notfound"); }));
    const QString html = room->webview()->toHtml();
    EXPECT_FALSE(html.contains(QStringLiteral("<script>"))) << "the address stays text";
    // %22 is the quote, %3E the closing and %3C the opening angle bracket, so the link still leads
    // to the same address without ending its attribute early.
    EXPECT_TRUE(html.contains(QStringLiteral("%22%3E%3Cscript%3E"))) << "the reload link keeps the address, encoded";
    // The language belongs to the process, not to the window, so English is put back for the tests
    // that follow. The folder holds no en.json, and nothing here depends on what the second load
    // returns.
    SetLanguageBundleLanguage("en");
    LoadLanguageBundle(bundle);

    // The page text itself: escaped texts, and a reload link only for an http(s) origin.
    const QString page = NotFoundPageText(QStringLiteral("<a href=\"NOT_FOUND_RELOAD_PAGE_LINK\">NOT_FOUND_RELOAD_TITLE</a>"),
                                          QStringLiteral("https://n.test/a?x=\"><script>"));
    EXPECT_FALSE(page.contains(QStringLiteral("\"><script>")));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<a href=\"https://n.test/a?x=")));
    // The template is the link placeholder alone, so an empty result means that the javascript
    // address was replaced by nothing.
    EXPECT_EQ(NotFoundPageText(QStringLiteral("NOT_FOUND_RELOAD_PAGE_LINK"), QStringLiteral("javascript:alert(1)")), QString());
}

// Needs no fixture: the decision depends only on the address, the page's origin, whether there was
// a click, and the share folder.
TEST(NewsNavigationPolicy, OnlyTheOriginBlankEmbedsAndOwnFilesLoadHere) {
    const QString share = QString::fromUtf8(FW_SHARE_DIR_BUILD);
    const QString origin = QStringLiteral("https://n.test/story");
    struct Case {
        QString address;
        bool click;
        NewsNavigation expected;
    };
    // Several rows differ in one point only. The same web address is dropped when a page asks for
    // it unprompted and goes to the browser when clicked. An embed needs https, the exact host and
    // "embed/" in the path: a longer host name or a match in the query does not count. A file
    // address must still be inside the share folder once its ".." steps are resolved, and file,
    // javascript and mailto addresses are dropped even on a click.
    const Case cases[] = {
        {origin, false, NewsNavigation::Allow},
        {QStringLiteral("about:blank"), false, NewsNavigation::Allow},
        {QStringLiteral("https://www.youtube.com/embed/abc"), false, NewsNavigation::Allow},
        {QStringLiteral("https://www.youtube-nocookie.com/embed/abc"), false, NewsNavigation::Allow},
        {QStringLiteral("http://www.youtube.com/embed/abc"), false, NewsNavigation::Drop},
        {QStringLiteral("https://youtube.com.evil.test/embed/abc"), true, NewsNavigation::OpenInBrowser},
        {QStringLiteral("https://www.youtube.com/watch?v=embed/"), false, NewsNavigation::Drop},
        {QStringLiteral("http://x/?Contents/Resources/"), false, NewsNavigation::Drop},
        {QStringLiteral("http://x/?Contents/Resources/"), true, NewsNavigation::OpenInBrowser},
        {QUrl::fromLocalFile(share + QStringLiteral("/newsroom/404.html")).toString(), false, NewsNavigation::Allow},
        {QUrl::fromLocalFile(share + QStringLiteral("/../../../etc/hosts")).toString(), false, NewsNavigation::Drop},
        {QStringLiteral("file:///etc/passwd"), true, NewsNavigation::Drop},
        {QStringLiteral("javascript:alert(1)"), true, NewsNavigation::Drop},
        {QStringLiteral("mailto:someone@n.test"), true, NewsNavigation::Drop},
        {QStringLiteral("https://other.test/page"), true, NewsNavigation::OpenInBrowser},
        {QStringLiteral("https://other.test/page"), false, NewsNavigation::Drop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecideNewsNavigation(c.address, origin, c.click, share), c.expected)
            << c.address.toStdString() << (c.click ? " clicked" : "");
    }
}

TEST_F(NewsRoom, ALinkClickedInAPageOpensInTheBrowserAndThePageStays) {
    // Replaces the /page1 reply from SetUp. It has to happen before open(), which loads the first
    // item's page.
    server->setReply(QStringLiteral("/page1"),
                     {200, QByteArray("<html><body><p>Linked page</p><a href=\"https://other.test/x\">more</a>"
                                      "<a href=\"javascript:alert(1)\">bad</a></body></html>"),
                      QStringLiteral("text/html")});
    fourItems();
    open();
    ASSERT_TRUE(pageShows(QStringLiteral("Linked page")));
    // Emits the signal a click on a link would raise, which saves finding the link's position in
    // the laid-out page.
    Q_EMIT room->webview()->anchorClicked(QUrl(QStringLiteral("https://other.test/x")));
    Q_EMIT room->webview()->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    // One entry for two signals: the web link was opened and the javascript one was not. Stopping
    // here also protects the index below.
    ASSERT_EQ(opener.opened.size(), 1);
    // The link is carried as a parameter of another address, so its colon and slashes are encoded
    // as %3A and %2F.
    EXPECT_TRUE(opener.opened[0].contains(QStringLiteral("jump=https%3A%2F%2Fother.test%2Fx")));
    EXPECT_TRUE(room->webview()->toPlainText().contains(QStringLiteral("Linked page")));
}

TEST_F(NewsRoom, PicturesLoadOverHttpsOnlyAndAtMostTwentyPerPage) {
    // The http picture comes first on purpose of the count: if it used up a place, only nineteen
    // of the /pic requests would reach the server and the wait below would fail.
    QByteArray html("<html><body><p>Pictures</p><img src=\"http://localhost/plain.png\">");
    for (int i = 0; i < 25; ++i) {
        html += "<img src=\"/pic" + QByteArray::number(i) + ".png\">";
    }
    html += "</body></html>";
    server->setReply(QStringLiteral("/page1"), {200, html, QStringLiteral("text/html")});
    // All 25 pictures have a reply, so the five that are not fetched are held back by the limit
    // and not by a failed load.
    for (int i = 0; i < 25; ++i) {
        server->setReply(QStringLiteral("/pic%1.png").arg(i), {200, PngBytes(QSize(4, 4), Qt::green), QStringLiteral("image/png")});
    }
    fourItems();
    open();
    ASSERT_TRUE(pageShows(QStringLiteral("Pictures")));
    ASSERT_TRUE(SpinUntil([&] {
        int pictures = 0;
        for (const fwtest::RecordedRequest& request : server->requests()) {
            // The page's own request, /page1, does not begin with /pic and is left out of the
            // count.
            pictures += request.path.startsWith(QStringLiteral("/pic")) ? 1 : 0;
        }
        return pictures == NewsPageView::kMaxImages;
    }, 90000));  // twenty TLS handshakes one after another: slow on a loaded machine
    // The wait above ends as soon as the limit is reached. This extra time lets a request beyond
    // it show up before the counts are checked.
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(room->webview()->imagesRequested(), NewsPageView::kMaxImages);
    for (const fwtest::RecordedRequest& request : server->requests()) {
        EXPECT_FALSE(request.path.contains(QStringLiteral("plain"))) << "an http picture is never fetched";
    }
}

TEST_F(NewsRoom, ClosingHidesTheWindowAndAnnouncesItWithAPicture) {
    fourItems();
    open();
    QImage announced;
    int posts = 0;
    QObject observer;
    // The callback writes to announced and posts by reference, so both must live for as long as it
    // can be called.
    NotificationCenter::defaultCenter().observe(QStringLiteral("NewsWindowWillClose"), &observer,
                                                [&](QObject*, const QVariantMap& info) {
                                                    ++posts;
                                                    announced = info.value(QStringLiteral("snapshot")).value<QImage>();
                                                });
    room->close();
    EXPECT_FALSE(room->isVisible());
    // The window is hidden by the time close() returns, but the announcement may come on a later
    // pass of the event loop, so it is awaited.
    ASSERT_TRUE(SpinUntil([&] { return posts == 1; }));
    EXPECT_EQ(announced.size(), room->closeScreenshot().size());
    // Needed beside the size check, because two null images have equal sizes.
    EXPECT_FALSE(announced.isNull());
    // Opening again shows the same list, segment and word.
    room->showWindow();
    EXPECT_EQ(room->newsListView()->count(), 4);
}

}  // namespace
