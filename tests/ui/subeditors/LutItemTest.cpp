// One cell of the LUT list on its own: the new-mark's geometry, the star and the menu by the LUT's
// name, the requests it sends its delegate, the outline colours and the hover text colour. A small
// list with a recording delegate stands in for the colour editor.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "controls/MenuRunner.h"
#include "subeditors/colour/VCColorLutItem.h"
#include "support/RgbWithin.h"

namespace {

// Checks a LUT cell in three stages: the geometry of its name and new-mark as plain numbers, its
// clicks and menus inside a small collection view, and its colours both as values and as painted
// pixels. RecordingList plays the delegate that builds the cells and notes their requests, and
// CountingMenus takes the place of real menus, so no popup waits for a user. The fixture shows the
// view and lays it out before a test asks for a cell or its position, because clicks are aimed at
// viewport coordinates taken from the layout.
bool Within(const QColor& c, const QColor& want, int tolerance) {
    return RgbWithin({c.red(), c.green(), c.blue()}, want.rgb(), tolerance);
}

// For a new LUT a name wider than 88 takes the fixed left place at x 10, with the dot at 2. A name
// up to 88 is centred at round((90 - width) / 2) with the dot 10 further left: width 40 gives 25
// and 15, width 88 gives 1 and -9.
TEST(LutItemGeometry, TheNewMarkPlacesTheNameAndItsDot) {
    struct Case {
        bool isNew;
        double fitted;
        QRectF field;
        QRectF dot;
    };
    // The dot's frame before the call. Without the mark it must come back unchanged, and the dot
    // is hidden.
    const QRectF before(33, 5, 8, 8);
    const Case cases[] = {
        {true, 120, {10, 2, 88, 14}, {2, 5, 8, 8}},
        {true, 89, {10, 2, 88, 14}, {2, 5, 8, 8}},
        {true, 88, {1, 2, 88, 14}, {-9, 5, 8, 8}},
        {true, 40, {25, 2, 88, 14}, {15, 5, 8, 8}},
        {true, 41, {25, 2, 88, 14}, {15, 5, 8, 8}},  // 24.5 rounds away from zero
        {false, 40, {5, 2, 98, 14}, before},
        {false, 120, {5, 2, 98, 14}, before},
    };
    for (const Case& c : cases) {
        const LutItemMarkFrames frames = VCColorLutItem::markFramesFor(c.isNew, c.fitted, before);
        EXPECT_EQ(frames.field, c.field) << c.isNew << " " << c.fitted;
        EXPECT_EQ(frames.dot, c.dot) << c.isNew << " " << c.fitted;
        EXPECT_EQ(frames.dotHidden, !c.isNew);
    }
}

// The same rule on a real cell, where the width comes from the font. The expected place is
// therefore computed from fittedTextWidth instead of being written as a number.
TEST(LutItemGeometry, ALongNameSizedToFitTakesTheLeftPlaceAndAShortOneIsCentred) {
    VCColorLutItem item;
    item.setText(QStringLiteral("A rather long LUT name for the cell"));
    // Guards the case: with a font so narrow that the name fitted into 88, the left place would
    // not apply.
    ASSERT_GT(item.fittedTextWidth(), 88);
    item.setIsNewAddedItem(true);
    EXPECT_FALSE(item.greenViewHidden());
    EXPECT_EQ(item.textFieldFrame(), QRectF(10, 2, 88, 14));
    EXPECT_EQ(item.greenViewFrame(), QRectF(2, 5, 8, 8));
    item.setText(QStringLiteral("Mo"));
    // Set again after the new text, so that the frames are worked out from the short name's width.
    item.setIsNewAddedItem(true);
    const double x = std::round((90 - item.fittedTextWidth()) / 2);
    EXPECT_EQ(item.textFieldFrame(), QRectF(x, 2, 88, 14));
    EXPECT_EQ(item.greenViewFrame().x(), x - 10);
    // Dropping the mark gives the name its wide field back, whatever place it had with the mark.
    item.setIsNewAddedItem(false);
    EXPECT_TRUE(item.greenViewHidden());
    EXPECT_EQ(item.textFieldFrame(), QRectF(5, 2, 98, 14));
}

// A list of named cells whose delegate records the cells' requests.
class RecordingList : public MouseTrackingCollectionViewDelegate, public LutListDelegate {
public:
    int numberOfItemsInSection(MouseTrackingCollectionView*, int) override { return static_cast<int>(names.size()); }
    // Builds a fresh cell from the names table and hands its ownership to the view. The first
    // string of a pair is the LUT's name, the second the title shown.
    std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView*, CVIndexPath path) override {
        auto item = std::make_unique<VCColorLutItem>();
        item->setLutID(QString::fromLatin1(names[static_cast<size_t>(path.item)].first));
        item->setText(QString::fromLatin1(names[static_cast<size_t>(path.item)].second));
        item->setFavorite(false);
        item->setDisplayMenu(displayMenu);
        item->setIsNewAddedItem(false);
        return item;
    }
    std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) override {
        return QSizeF(VCColorLutItemView::kWidth, VCColorLutItemView::kHeight);
    }
    // Records the request and leaves the names alone, so Warm is still listed after its removal
    // was asked for.
    void collectionViewDeleteItem(MouseTrackingCollectionView*, VCColorLutItem* item) override {
        deleted.push_back(item->lutID().toStdString());
    }
    void collectionViewMakeFavoriteItem(MouseTrackingCollectionView*, VCColorLutItem* item) override {
        // Reads the star's state during the call. A first click recorded as true shows that the
        // cell switched before it told its delegate.
        favourites.emplace_back(item->lutID().toStdString(), item->isFavorite());
    }

    // The second entry has the title of None but another name, which separates rules that go by
    // name from rules that go by title.
    std::vector<std::pair<const char*, const char*>> names{{"None", "None"}, {"Z-None", "None"}, {"Warm", "Warm"}};
    bool displayMenu = true;
    std::vector<std::string> deleted;
    std::vector<std::pair<std::string, bool>> favourites;
};

class CountingMenus : public MenuRunner {
public:
    // Installs itself for its own lifetime and keeps the earlier runner, which the destructor puts
    // back. A test that ends early thus leaves no dangling runner behind.
    CountingMenus() { previous_ = InstallMenuRunner(this); }
    ~CountingMenus() override { InstallMenuRunner(previous_); }
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        ++shown;
        for (QAction* action : menu.actions()) {
            texts.push_back(action->text().toStdString());
            // With remove set, the entry is triggered while the menu is still alive, as a user's
            // choice would do. Unset, the menu is merely counted and its texts noted.
            if (remove) {
                action->trigger();
            }
        }
    }
    int shown = 0;
    bool remove = false;
    std::vector<std::string> texts;

private:
    MenuRunner* previous_ = nullptr;
};

class LutItemList : public ::testing::Test {
protected:
    void SetUp() override {
        view.setCollectionDelegate(&list);
        view.resize(400, 200);
        view.show();
        view.reloadData();
        // Lets the view finish its layout, since the helpers below read cells and rectangles from
        // it.
        QCoreApplication::processEvents();
    }
    // Null when there is no cell at that place or when it is of another type, so tests can assert
    // on the result.
    VCColorLutItem* Item(int i) { return dynamic_cast<VCColorLutItem*>(view.itemAtIndexPath(CVIndexPath{0, i})); }
    QPoint Centre(int i) { return view.viewportRectForItem(CVIndexPath{0, i}).center(); }
    // The star's frame is given relative to the cell. toFrame carries it into the cell's rectangle
    // in the viewport, and the centre is then rounded to a whole pixel for the click.
    QPoint Star(int i) {
        return VCColorLutItem::toFrame(VCColorLutItem::favButtonFrame(), view.viewportRectForItem(CVIndexPath{0, i}))
            .center()
            .toPoint();
    }

    // Declared before the view and therefore destroyed after it, so the view's delegate pointer
    // stays valid for the view's whole life.
    RecordingList list;
    LutCollectionView view;
};

// Three cells, three cases: None by name, a user LUT merely titled None, and an ordinary LUT. Star
// and menu follow the name, so the second behaves like the third.
TEST_F(LutItemList, NoneByItsNameHasNoStarNorMenuAndAUserLutShownAsNoneHasBoth) {
    CountingMenus menus;
    ASSERT_NE(Item(0), nullptr);
    EXPECT_TRUE(Item(0)->favButtonHidden());
    EXPECT_FALSE(Item(1)->favButtonHidden()) << "a user LUT titled None keeps its star";
    EXPECT_FALSE(Item(2)->favButtonHidden());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, Centre(0));
    EXPECT_EQ(menus.shown, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(1));
    EXPECT_EQ(menus.shown, 1);
    EXPECT_EQ(menus.texts, (std::vector<std::string>{"Remove"}));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<CVIndexPath>{{0, 1}})) << "the Control-click selected it";
    // A second Control-click keeps the selection (it does not toggle it away).
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(1));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<CVIndexPath>{{0, 1}}));
    // From here on the menu's entry is triggered too. Set after the two Control-clicks so that
    // they open the menu without asking for a removal.
    menus.remove = true;
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, Centre(2));
    EXPECT_EQ(list.deleted, (std::vector<std::string>{"Warm"}));
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<CVIndexPath>{{0, 1}})) << "a right press does not select";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Centre(2));
    // Two Control-clicks and the right click on Warm make three. The right click on None opened
    // nothing and was not counted.
    EXPECT_EQ(menus.shown, 3) << "a plain click opens nothing";
}

// The last click hits the place where None would have its star. With no star there it is a plain
// click and selects cell 0, while the three star clicks before it select nothing.
TEST_F(LutItemList, TheStarSwitchesItselfAndAsksTheDelegateWithoutSelecting) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Star(2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Star(1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Star(2));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, Star(0));  // no star: a plain click on None
    // Warm is switched on and off again, so it appears twice with different states, in the order
    // of the clicks.
    EXPECT_EQ(list.favourites, (std::vector<std::pair<std::string, bool>>{{"Warm", true}, {"Z-None", true}, {"Warm", false}}));
    EXPECT_EQ(Item(1)->favButtonState(), 1);
    EXPECT_EQ(Item(2)->favButtonState(), 0);
    EXPECT_EQ(view.selectionIndexPaths(), (std::set<CVIndexPath>{{0, 0}}));

    // Without a delegate that takes the requests the star still switches.
    MouseTrackingCollectionViewDelegate* plain = &list;
    // Implements the collection delegate but not LutListDelegate, so the cell finds nobody to take
    // its favourite and delete requests.
    struct Bare : MouseTrackingCollectionViewDelegate {
        int numberOfItemsInSection(MouseTrackingCollectionView*, int) override { return 1; }
        std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView*, CVIndexPath) override {
            auto item = std::make_unique<VCColorLutItem>();
            item->setLutID(QStringLiteral("Warm"));
            return item;
        }
    } bare;
    view.setCollectionDelegate(&bare);
    view.reloadData();
    // The actions are called directly: the star must still switch itself, and the delete request
    // must pass without effect.
    Item(0)->view().onMakeFavoriteAction();
    EXPECT_TRUE(Item(0)->isFavorite());
    Item(0)->view().onDeleteAction();
    EXPECT_EQ(list.deleted.size(), 0u);
    // bare is a local that dies at the end of this test, before the view. The fixture's list is
    // put back so that the view is not left with a dangling delegate.
    view.setCollectionDelegate(plain);
}

// Selection decides the outline and wins over hover, while the name's colour follows hover alone.
// The four cases cover the combinations.
TEST_F(LutItemList, OutlinesAndTheNameColourFollowSelectionAndHover) {
    struct Case {
        bool selected;
        bool hovered;
        QColor outline;  // invalid: none
        QColor text;
    };
    const QColor blue = QColor::fromRgbF(1 / 255.0f, 150 / 255.0f, 1.0f, 0.7f);
    const Case cases[] = {
        {false, false, QColor(), QColor(128, 128, 128)},
        {false, true, blue, Qt::white},
        {true, false, QColor(0xDF, 0xDF, 0xDF), QColor(128, 128, 128)},
        {true, true, QColor(0xDF, 0xDF, 0xDF), Qt::white},
    };
    for (const Case& c : cases) {
        VCColorLutItem* item = Item(2);
        item->setSelected(c.selected);
        item->setEntered(c.hovered);
        // Compared through rgba(), which gives eight bits per channel, so small differences in how
        // a colour was built from floats do not matter.
        EXPECT_EQ(item->view().outlineColour().rgba(), c.outline.rgba()) << c.selected << c.hovered;
        EXPECT_EQ(item->textColour(), c.text) << c.selected << c.hovered;

        // Painted: the left edge of the card's outline, half-way up (background 0.2 grey under it).
        QImage image(static_cast<int>(VCColorLutItemView::kWidth), static_cast<int>(VCColorLutItemView::kHeight),
                     QImage::Format_ARGB32);
        // The black ground shows that the card paints its own background: the inside pixel must
        // come out as 51, which is 0.2 of 255.
        image.fill(Qt::black);
        QPainter painter(&image);
        item->view().drawCard(painter, QRectF(image.rect()));
        // The painter has to be finished before pixels are read from the image.
        painter.end();
        const QColor edge = image.pixelColor(3, 36);
        const QColor inside = image.pixelColor(20, 36);
        EXPECT_TRUE(Within(inside, QColor(51, 51, 51), 2)) << inside.name().toStdString();
        QColor expected = QColor(51, 51, 51);
        if (c.outline.isValid()) {
            // Blends the outline over the 0.2 grey by its alpha. For the hover blue at 0.7 the
            // green channel is 150 / 255 * 0.7 + 0.2 * 0.3 = 0.47, about 120. The opaque selection
            // grey comes out unchanged at 0xDF.
            const double a = c.outline.alphaF();
            expected = QColor::fromRgbF(static_cast<float>(c.outline.redF() * a + 0.2 * (1 - a)),
                                        static_cast<float>(c.outline.greenF() * a + 0.2 * (1 - a)),
                                        static_cast<float>(c.outline.blueF() * a + 0.2 * (1 - a)));
        }
        EXPECT_TRUE(Within(edge, expected, 4)) << c.selected << c.hovered << " " << edge.name().toStdString()
                                                  << " vs " << expected.name().toStdString();
    }
    // Hover from the pointer: entering turns the name white, leaving grey again.
    Item(2)->setSelected(false);
    Item(2)->setEntered(false);
    QTest::mouseMove(view.viewport(), Centre(2));
    // Called directly with the position, so the hover is decided at once and does not hang on when
    // the mouse move arrives.
    view.judgeMousePointerPosition(Centre(2));
    EXPECT_EQ(Item(2)->textColour(), QColor(Qt::white));
    // A point inside the view, near its lower right corner, but off the cell, which must lose its
    // hover.
    view.judgeMousePointerPosition(QPoint(390, 190));
    EXPECT_EQ(Item(2)->textColour(), QColor(128, 128, 128));
}

}  // namespace
