// The news room's rows over a recording news store: category tags laid out from the right edge,
// the unread dot, the hover and selection looks, the favourite toggle reaching the store and then
// the block, a reused cell's clean state, plain-text headlines and HTML that fetches nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ColorView.h"
#include "controls/TransScroller.h"
#include "shell/VEADItemCellView.h"
#include "shell/VEADTableRowView.h"
#include "support/RgbWithin.h"
#include "support/ScopedApplicationFont.h"
#include "support/SpinEventLoop.h"

namespace {

// Toggles the mark as the store does, and writes down each call.
class RecordingNewsStore : public NewsFavoriteStore {
public:
    // The log is borrowed, not owned, so the vector must outlive the store.
    explicit RecordingNewsStore(std::vector<std::string>* log) : log_(log) {}
    void markItemAsFavorite(LAdvertisment& item) override {
        // The flip comes before the log entry, so "store 42 on" means that item 42 has just become
        // a favourite, not that it was one.
        item.isFavorite = !item.isFavorite;
        log_->push_back("store " + item.ID.toStdString() + (item.isFavorite ? " on" : " off"));
    }

private:
    std::vector<std::string>* log_;
};

LAdvertismentPtr Item(const QString& id, QStringList categories, bool unread = true) {
    auto item = std::make_shared<LAdvertisment>();
    item->ID = id;
    item->adHeadline = QStringLiteral("Headline ") + id;
    item->adSubheadline = QStringLiteral("Second line ") + id;
    item->cate = std::move(categories);
    item->isUnread = unread;
    return item;
}

// The colour the title is drawn in where it stands.
QColor TitleColour(VEADItemCellView* cell) {
    // Asking the label for its foreground role reads the colour from whichever palette entry the
    // label draws with, so the helper holds even if that role changes.
    return cell->titleLabel()->palette().color(cell->titleLabel()->foregroundRole());
}

// The event is delivered synchronously, so the effect can be checked on the next line and the real
// pointer need not move.
void SendEnter(QWidget* w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}
void SendLeave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// Members are built in order and destroyed in reverse: the log exists before the store takes its
// address and goes away after it. The font is set per test in SetUp, so text sizes do not depend
// on the machine's default font.
class NewsRowTest : public ::testing::Test {
protected:
    std::optional<fwtest::ScopedApplicationFont> font_;
    void SetUp() override { font_.emplace(QFont(QStringLiteral("DejaVu Sans"))); }
    std::vector<std::string> log;
    RecordingNewsStore store{&log};
};

}  // namespace

TEST_F(NewsRowTest, CategoryTagsLineUpFromTheRightEdgeLessTheSmallScroller) {
    struct Case {
        QStringList categories;
        QStringList tags;  // right to left
    };
    // In these cases "ads" yields "Event" and "news" yields "Upgrade"; "tips" and "other" yield
    // nothing. The last category stands furthest right, so {"news", "ads"} reads "Event" then
    // "Upgrade" from the right edge, and swapping the categories swaps the tags. A category
    // without a tag leaves no gap.
    const Case cases[] = {{{"news", "ads"}, {"Event", "Upgrade"}},
                          {{"ads", "news"}, {"Upgrade", "Event"}},
                          {{"tips"}, {}},
                          {{"tips", "ads", "other"}, {"Event"}},
                          {{}, {}}};
    for (const Case& c : cases) {
        VEADItemCellView cell(&store);
        cell.resize(320, 94);
        cell.setupCellViewWithItem(Item(QStringLiteral("1"), c.categories));
        const QList<QLabel*> tags = cell.tagLabels();
        // This must stop the test on a mismatch, because the loop below indexes the expected tags
        // by the actual count.
        ASSERT_EQ(tags.size(), c.tags.size()) << c.categories.join(',').toStdString();
        // Exclusive right edge expected for the next tag. It starts at the cell width less the
        // scroller width and moves left after each tag.
        double right = 320 - ScrollerGeometry::ScrollerWidth(false);
        for (int i = 0; i < tags.size(); ++i) {
            QLabel* tag = tags[i];
            EXPECT_EQ(tag->text(), c.tags[i]);
            // The numbering follows the layout from the right: the rightmost tag carries 9000, its
            // left neighbour 9001.
            EXPECT_EQ(tag->property("tag").toInt(), 9000 + i);
            // QRect::right() is x + width - 1, so adding 1 gives the exclusive edge that the
            // running value holds.
            EXPECT_EQ(tag->geometry().right() + 1, static_cast<int>(right)) << tag->text().toStdString();
            EXPECT_EQ(tag->y(), 70);
            EXPECT_EQ(tag->textFormat(), Qt::PlainText);
            EXPECT_EQ(tag->palette().color(tag->foregroundRole()), QColor(Qt::white));
            const QColor fill = tag->text() == QStringLiteral("Event") ? QColor(0xF0, 0xA0, 0x39) : QColor(0x25, 0x9E, 0x43);
            EXPECT_EQ(tag->palette().color(tag->backgroundRole()), fill);
            EXPECT_TRUE(tag->autoFillBackground());
            // A tag starting at x = 260 puts the next one's exclusive edge at 257, which leaves
            // pixels 257 to 259 free between them.
            right = tag->x() - 3;
        }
    }
    EXPECT_EQ(VEADItemCellView::createTagLabelForTitle(std::nullopt), nullptr);

    // A cell that grows keeps its tags at the right edge and at their distance from the bottom.
    VEADItemCellView cell(&store);
    cell.resize(320, 94);
    cell.setupCellViewWithItem(Item(QStringLiteral("1"), {"news", "ads"}));
    // Qt holds back the resize event of a hidden widget until it is shown. Showing the cell first
    // makes the next resize reach it at once.
    cell.show();
    cell.resize(500, 120);
    const QList<QLabel*> tags = cell.tagLabels();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags[0]->geometry().right() + 1, 500 - static_cast<int>(ScrollerGeometry::ScrollerWidth(false)));
    EXPECT_EQ(tags[1]->geometry().right() + 1, tags[0]->x() - 3);
    // The distance from the bottom stays 24: 94 - 70 before the growth, 120 - 96 after it.
    EXPECT_EQ(tags[0]->y(), 96);
    // Unlike the tags, the dot takes no scroller width off and touches the cell's very edge.
    EXPECT_EQ(cell.dotView()->geometry().right() + 1, 500);
}

TEST_F(NewsRowTest, TheUnreadDotSitsAtTheRightEdgeAndASecondSetUpRefreshesItWithoutDoublingTags) {
    VEADItemCellView cell(&store);
    cell.resize(300, 94);
    const LAdvertismentPtr item = Item(QStringLiteral("7"), {"news", "ads"});
    cell.setupCellViewWithItem(item);
    EXPECT_FALSE(cell.dotView()->isHidden());
    EXPECT_EQ(cell.dotView()->geometry().right() + 1, 300);
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Headline 7"));
    EXPECT_EQ(cell.dateLabel()->text(), QStringLiteral("Second line 7"));
    EXPECT_FALSE(cell.favButton()->isChecked());

    // The same object is changed in place and handed in again, so the cell meets a known item with
    // new flags. Dot and favourite button must follow the flags.
    item->isUnread = false;
    item->isFavorite = true;
    item->adHeadline = QStringLiteral("changed");  // a second set-up for the same item keeps the texts
    cell.setupCellViewWithItem(item);
    EXPECT_TRUE(cell.dotView()->isHidden());
    EXPECT_TRUE(cell.favButton()->isChecked());
    EXPECT_EQ(cell.titleLabel()->text(), QStringLiteral("Headline 7"));
    EXPECT_EQ(cell.tagLabels().size(), 2) << "the tags are laid out anew, not added again";

    // Another item: texts replaced; absent texts give empty labels.
    auto bare = std::make_shared<LAdvertisment>();
    bare->isUnread = false;
    cell.setupCellViewWithItem(bare);
    EXPECT_EQ(cell.titleLabel()->text(), QString());
    EXPECT_EQ(cell.dateLabel()->text(), QString());
    EXPECT_TRUE(cell.tagLabels().isEmpty());
}

TEST_F(NewsRowTest, HoverWhitensTheTitleTheSelectedRowKeepsItAndOnlyItShowsTheArrow) {
    QListWidget list;
    list.resize(340, 300);
    std::vector<VEADTableRowView*> rows;
    for (int i = 0; i < 2; ++i) {
        auto* row = new VEADTableRowView(&store);
        // Constructing the item with the list appends it and gives the list ownership, so the loop
        // index is also the row number.
        row->placeInList(&list, new QListWidgetItem(&list));
        row->cellView()->setupCellViewWithItem(Item(QString::number(i), {"news"}));
        rows.push_back(row);
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Start from a known state: showing a list can bring a current row with it, and the grey title
    // below holds only for a row neither selected nor hovered.
    list.clearSelection();
    for (VEADTableRowView* row : rows) {
        SendLeave(row);  // wherever the platform's pointer starts
    }
    ASSERT_FALSE(rows[0]->isSelected());
    ASSERT_FALSE(rows[0]->mouseInside());
    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 94);
    EXPECT_EQ(rows[0]->height(), 94);
    const QColor grey(0x80, 0x80, 0x80);
    const QColor white(0xFF, 0xFF, 0xFF);
    EXPECT_EQ(TitleColour(rows[0]->cellView()), grey);

    SendEnter(rows[0]);
    EXPECT_TRUE(rows[0]->mouseInside());
    EXPECT_EQ(TitleColour(rows[0]->cellView()), white);
    SendLeave(rows[0]);
    EXPECT_EQ(TitleColour(rows[0]->cellView()), grey);

    list.setCurrentRow(1);
    EXPECT_TRUE(rows[1]->isSelected());
    EXPECT_FALSE(rows[0]->isSelected());
    EXPECT_FALSE(rows[1]->cellView()->goRightIcon()->isHidden());
    EXPECT_TRUE(rows[0]->cellView()->goRightIcon()->isHidden());
    // The same enter and leave turned row 0 back to grey above; here the selection must win over
    // the leave.
    SendEnter(rows[1]);
    SendLeave(rows[1]);
    EXPECT_EQ(TitleColour(rows[1]->cellView()), white) << "the selected row stays white after the pointer left";

    // The rows paint their own background and selection.
    const QImage shot = list.grab().toImage();
    auto at = [&](VEADTableRowView* row) {
        // Sampled at mid-width, 4 pixels below the row's top edge, in the coordinates of the
        // grabbed list.
        const QPoint p = row->mapTo(&list, QPoint(row->width() / 2, 4));
        const QRgb c = shot.pixel(p);
        return std::array<int, 3>{qRed(c), qGreen(c), qBlue(c)};
    };
    // Per channel the plain row is 36 and the selected one 57, so a tolerance of 1 cannot confuse
    // them.
    EXPECT_TRUE(RgbWithin(at(rows[0]), 0x242424, 1));
    EXPECT_TRUE(RgbWithin(at(rows[1]), 0x393939, 1));
}

// Removing items frees them and announces the lost selection while their rows still live (the list
// deletes its row widgets later): a row must never reach its freed item. ASan names the fault.
TEST_F(NewsRowTest, RemovingItemsWithASelectedRowReachesNoFreedItem) {
    QListWidget list;
    list.resize(340, 300);
    // QPointer turns null when its widget is destroyed, so the test's own handles never dangle
    // while rows are being deleted.
    std::vector<QPointer<VEADTableRowView>> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = new VEADTableRowView(&store);
        row->placeInList(&list, new QListWidgetItem(&list));
        rows.emplace_back(row);
    }
    list.setCurrentRow(1);
    ASSERT_TRUE(rows[1]->isSelected());
    // Deleting an item takes it out of the list, and the rows after it move up by one.
    delete list.item(1);  // the selected one
    list.setCurrentRow(1);  // the former third row, now second
    EXPECT_TRUE(rows[2]->isSelected());
    EXPECT_FALSE(rows[0]->isSelected());
    delete list.item(1);
    list.clear();
    // Deferred deletions wait for an event loop, which this test does not run. Sending them
    // explicitly destroys the old rows here, inside the test, before a new row joins the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A new row in the emptied list follows its own item only.
    auto* fresh = new VEADTableRowView(&store);
    fresh->placeInList(&list, new QListWidgetItem(&list));
    list.setCurrentRow(0);
    EXPECT_TRUE(fresh->isSelected());
}

TEST_F(NewsRowTest, TheFavouriteToggleGoesThroughTheStoreOnceThenTheBlockOnce) {
    QWidget row;
    // The parent matters twice: it owns the cell, and the toggle works only for a cell that sits
    // inside another widget, as the loose cell below shows.
    auto* cell = new VEADItemCellView(&store, &row);
    const LAdvertismentPtr item = Item(QStringLiteral("42"), {"ads"});
    cell->setupCellViewWithItem(item);
    LAdvertismentPtr told;
    cell->setFavoriteChangeBlock([&](const LAdvertismentPtr& changed) {
        log.push_back("block " + changed->ID.toStdString() + (changed->isFavorite ? " on" : " off"));
        told = changed;
    });
    QTest::mouseClick(cell->favButton(), Qt::LeftButton);
    // Comparing the whole log checks order and count together; a doubled call or a block that ran
    // before the store would fail. The block already sees the new state, "on".
    EXPECT_EQ(log, (std::vector<std::string>{"store 42 on", "block 42 on"}));
    // Shared pointers compare by address, so the block must receive the very item that was set up,
    // not a copy.
    EXPECT_EQ(told, item);
    EXPECT_TRUE(cell->favButton()->isChecked());
    QTest::mouseClick(cell->favButton(), Qt::LeftButton);
    EXPECT_EQ(log.back(), "block 42 off");
    EXPECT_FALSE(cell->favButton()->isChecked());

    // A cell outside any row changes nothing.
    log.clear();
    VEADItemCellView loose(&store);
    loose.setupCellViewWithItem(Item(QStringLiteral("5"), {}));
    loose.cellPreferedAction();
    EXPECT_TRUE(log.empty());
}

TEST_F(NewsRowTest, AReusedCellCarriesNoTagsAndNoBlock) {
    QWidget row;
    auto* cell = new VEADItemCellView(&store, &row);
    cell->setupCellViewWithItem(Item(QStringLiteral("1"), {"news", "ads"}));
    cell->setFavoriteChangeBlock([&](const LAdvertismentPtr&) { log.push_back("block"); });
    cell->prepareForReuse();
    EXPECT_TRUE(cell->tagLabels().isEmpty());
    EXPECT_FALSE(cell->hasFavoriteChangeBlock());
    // "tips" yields no tag of its own, so a tag found now could only come from the first item.
    cell->setupCellViewWithItem(Item(QStringLiteral("2"), {"tips"}));
    EXPECT_TRUE(cell->tagLabels().isEmpty());
    // The toggle is called directly, without the button. With the block dropped, the store's entry
    // must be the only one, and it must name item 2, not item 1.
    cell->cellPreferedAction();
    EXPECT_EQ(log, (std::vector<std::string>{"store 2 on"}));
}

TEST_F(NewsRowTest, TextsAreShownLiterallyAndNewsHtmlFetchesNothing) {
    QWidget row;
    auto* cell = new VEADItemCellView(&store, &row);
    cell->resize(320, 94);
    auto item = Item(QStringLiteral("1"), {});
    item->adHeadline = QStringLiteral("<b>x</b>");
    item->adSubheadline = QStringLiteral("<img src=\"file:///etc/passwd\">");
    cell->setupCellViewWithItem(item);
    // A QLabel left on its automatic format would take this headline for rich text and show a bold
    // x without the markup.
    EXPECT_EQ(cell->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(cell->dateLabel()->textFormat(), Qt::PlainText);

    // A listener on the loopback address stands in for the web: any fetch by the document would
    // appear as a pending connection. With no port given, the system picks a free one.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // One arg() call fills both %1 markers, so the stylesheet and the image point at the listener.
    const QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1/s.css\"></head><body>"
                                        "<p>Caf\u00e9 news</p><img src=\"%1/a.png\"></body></html>")
                             .arg(address);
    std::unique_ptr<NewsHtmlDocument> document = VEADItemCellView::attributeStringFromHTML(html);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("Caf\u00e9 news")));
    QImage canvas(400, 300, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    // Drawing makes the document resolve what it needs to paint, so a load put off until painting
    // is provoked too.
    document->drawContents(&painter);
    painter.end();
    // A network request would only proceed with the event loop running, so the loop must turn for
    // a while before a missing connection proves anything.
    SpinUntil([&] { return server.hasPendingConnections(); }, 300);
    EXPECT_FALSE(server.hasPendingConnections()) << "the document asked the network for its image";
    // Without this count the check above would also pass for a document that had merely dropped
    // the image tag.
    EXPECT_GE(document->refusedResources(), 1) << "the image was asked for and refused";
    EXPECT_EQ(VEADItemCellView::attributeStringFromHTML(std::nullopt), nullptr);

    const QString date = VEADItemCellView::dateStringFromDate(QDate(2026, 12, 17));
    // Only the year and the day are looked for, so the order of the parts and the form of the
    // month stay free to vary.
    EXPECT_TRUE(date.contains(QStringLiteral("2026"))) << date.toStdString();
    EXPECT_TRUE(date.contains(QStringLiteral("17"))) << date.toStdString();
    EXPECT_FALSE(date.contains(QLatin1Char(':'))) << "no time";
}
