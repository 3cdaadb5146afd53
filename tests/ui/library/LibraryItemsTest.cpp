// The library grid's tiles, headers, add tile and placeholder, its refresh on library changes, its
// context commands, the progress sheet and its drag data, over engine resources without an engine
// (the bridge's side is in LibraryImportTest).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "controls/CNAlert.h"
#include "controls/LFileLoadWindowController.h"
#include "controls/StateTextField.h"
#include "library/AppNodes.h"
#include "library/LBorderImageView.h"
#include "library/LibraryFolderWalker.h"
#include "library/LibraryIcons.h"
#include "library/ResourceAddIconItem.h"
#include "library/ResourceCollectionViewItem.h"
#include "library/ResourceHeaderView.h"
#include "library/VEResourcePlaceHolderViewController.h"
#include "library/VEResourceViewController.h"
#include "resource/ResourceList.h"
#include "resource/SubtitleFileResource.h"
#include "resource/SubtitleResource.h"
#include "resource/TextEffectConfig.h"
#include "support/ScratchDir.h"
#include "support/SpinEventLoop.h"
#include "support/SolidThumbnail.h"
#include "support/TestItems.h"
#include "ui/library/LibraryDoubles.h"
#include "ui/library/LibraryTestSupport.h"
#include "util/MainThread.h"
#include "util/NotificationCenter.h"
#include "util/DragTypes.h"

namespace fs = std::filesystem;

namespace {

// Compares channel by channel and ignores alpha. The default tolerance of 8 still tells the normal
// background 0x2e from the selected one 0x3e, which are 16 apart.
bool Near(QColor a, QColor b, int tolerance = 8) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Draws the view without showing a widget. It is placed at the origin, so a pixel's position in
// the image is its position in the view, and the black fill makes any spot left undrawn stand out
// from the backgrounds tested.
QImage Paint(const LBorderImageView& view, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    view.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Builds a group without an engine list behind it, hence the null. The tag tells the media groups
// apart: these tests use 1 for videos, 2 for pictures, 3 for music and 4 for subtitles, and 0
// where the grid is not a media grid.
std::shared_ptr<AppMediaGroup> Group(const char* name, int tag, const LibraryNodeList& nodes) {
    auto group = std::make_shared<AppMediaGroup>(nullptr, QString::fromLatin1(name), nodes);
    group->setTag(tag);
    return group;
}

// Resources and the grid over them; the grid shows `groups`.
class LibraryItems : public ::testing::Test {
protected:
    // Creates the resource, keeps it in the fixture and returns a leaf node over it. The number of
    // files so far makes the uuid unique: "u0", "u1" and so on. A default QSize is invalid and
    // means no thumbnail.
    std::shared_ptr<ILibraryNode> Node(LibraryNodeClass nodeClass, const std::string& title, QSize thumb = {}) {
        files.push_back(std::make_unique<TestMediaFile>("u" + std::to_string(files.size()), title, 2));
        if (thumb.isValid()) {
            files.back()->thumbnail = std::make_unique<SolidThumbnail>(thumb.width(), thumb.height(), qRgb(200, 0, 0));
        }
        // A path for show, since no such file has to exist. The test that reveals files expects
        // exactly this prefix before the title.
        files.back()->path = "/media/" + title;
        return MakeLibraryLeaf(nodeClass, files.back().get())->asLibraryNode();
    }
    std::shared_ptr<ILibraryNode> Effect(const std::string& title) {
        effects.push_back(std::make_unique<FakeEffect>(title));
        return MakeLibraryLeaf(LibraryNodeClass::VideoTransition, effects.back().get())->asLibraryNode();
    }
    // The folder's resource is a list owned by the fixture, while its members are passed as nodes,
    // which a test usually makes with Node().
    std::shared_ptr<AppMediaFolder> Folder(const std::string& title, const LibraryNodeList& members) {
        lists.push_back(std::make_unique<ResourceList>());
        lists.back()->SetTitle(title);
        return AppMediaFolder::make(lists.back().get(), members);
    }
    // Makes a visible grid without a bridge. The source returns the groups captured by value, so
    // they live as long as the grid. Size and visibility come before the first update, and the
    // events are run last, so that tile rectangles are valid when this returns.
    std::unique_ptr<VEResourceViewController> Grid(int type, QList<std::shared_ptr<AppMediaGroup>> shown) {
        auto grid = std::make_unique<VEResourceViewController>(type, nullptr);
        grid->setMediaSource([shown] {
            LibraryNodeList nodes;
            for (const auto& group : shown) {
                nodes.push_back(group->asLibraryNode());
            }
            return nodes;
        });
        grid->resize(640, 480);
        grid->show();
        grid->updateSortType(0, QString(), true, true);
        QApplication::processEvents();
        return grid;
    }
    QPoint Centre(VEResourceViewController& grid, CVIndexPath path) {
        return grid.collectionView()->viewportRectForItem(path).center();
    }
    // Calls the grid's own hover check with a position instead of moving the mouse, which makes
    // the result independent of the real pointer.
    void Hover(VEResourceViewController& grid, CVIndexPath path) {
        grid.collectionView()->judgeMousePointerPosition(Centre(grid, path));
    }
    // Null when there is no item at the path or when it is of another class; most callers use the
    // result directly and so have to pass the path of a resource tile.
    ResourceCollectionViewItem* Tile(VEResourceViewController& grid, CVIndexPath path) {
        return dynamic_cast<ResourceCollectionViewItem*>(grid.collectionView()->itemAtIndexPath(path));
    }
    // Presses one of a tile's buttons with the mouse (its rectangle's centre).
    void ClickButton(VEResourceViewController& grid, CVIndexPath path, QRectF (*rect)(const QRectF&)) {
        // The rectangle function turns a tile's frame into the button's rectangle. Given the frame
        // in viewport coordinates, it returns a place that can be clicked as it is.
        const QRectF frame(grid.collectionView()->viewportRectForItem(path));
        QTest::mouseClick(grid.collectionView()->viewport(), Qt::LeftButton, {}, rect(frame).center().toPoint());
    }

    // The nodes are built on plain pointers to these resources, which is why the fixture owns
    // them: a grid or node made in a test body is gone before they are. Growing the vectors moves
    // only the unique pointers, not the resources.
    std::vector<std::unique_ptr<TestMediaFile>> files;
    std::vector<std::unique_ptr<FakeEffect>> effects;
    std::vector<std::unique_ptr<ResourceList>> lists;
};

// ---- the thumbnail view ----

TEST(LibraryTileImage, BadgeTextColourAndPlace) {
    // Counts above 99 are cut to "99+", the badge is green for new content and grey otherwise, and
    // a count of zero shows no badge even when the content is new.
    const QColor green(0x34, 0xc7, 0x59), grey(0xaa, 0xaa, 0xaa), background(0x2e, 0x2e, 0x2e);
    const struct {
        int64_t count;
        bool fresh;
        const char* text;
        QColor fill;
    } cases[] = {{120, false, "99+", grey}, {7, true, "7", green}, {7, false, "7", grey}, {0, true, "", background}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        LBorderImageView view;
        QImage blue(100, 80, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        view.setImage(blue);  // without a picture nothing but the background is drawn
        view.displayGroupContentCount(c.count, c.fresh);
        EXPECT_EQ(QString::fromLatin1(c.text), LBorderImageView::badgeText(c.count));
        const QImage shot = Paint(view, QSize(95, 80));
        const QRectF badge = view.badgeRect(QRectF(0, 0, 95, 80));
        // With no badge, the corner where it would be has to show the picture. The 100 x 80
        // picture is fitted to 95 x 76 and covers rows 2 to 78, so the pixel at (88, 74) is blue.
        if (c.count == 0) {
            EXPECT_TRUE(badge.isEmpty());
            EXPECT_TRUE(Near(Qt::blue, shot.pixelColor(88, 74)));
            continue;
        }
        // The badge keeps two pixels from the right and the bottom edge of the 95 x 80 view: 95 -
        // 2 = 93 and 80 - 2 = 78.
        EXPECT_DOUBLE_EQ(93, badge.right());
        EXPECT_DOUBLE_EQ(78, badge.bottom());
        // Taken two pixels from the badge's left end at half its height, where the fill shows and
        // the text does not reach.
        EXPECT_TRUE(Near(c.fill, shot.pixelColor(QPoint(static_cast<int>(badge.left()) + 2, static_cast<int>(badge.center().y())))));
    }
}

TEST(LibraryTileImage, PortraitPictureFittedAndCentred) {
    // The height limits the scale: 80 / 120 is less than 95 / 60. The picture becomes 40 x 80 and
    // starts at (95 - 40) / 2 = 27.5. One that is only half a unit high gives an empty rectangle.
    EXPECT_EQ(QRectF(27.5, 0, 40, 80), LBorderImageView::fittedImageRect(QSizeF(60, 120), QRectF(0, 0, 95, 80)));
    EXPECT_TRUE(LBorderImageView::fittedImageRect(QSizeF(60, 0.5), QRectF(0, 0, 95, 80)).isEmpty());
    LBorderImageView view;
    QImage red(60, 120, QImage::Format_ARGB32);
    red.fill(Qt::red);
    view.setImage(red);
    const QImage shot = Paint(view, QSize(95, 80));
    // The picture covers columns 27.5 to 67.5. The samples lie just outside and just inside both
    // ends, at 26 and 29 and at 66 and 69, and leave out the blended columns on the edges.
    EXPECT_TRUE(Near(QColor(0x2e, 0x2e, 0x2e), shot.pixelColor(26, 40)));
    EXPECT_TRUE(Near(Qt::red, shot.pixelColor(29, 40)));
    EXPECT_TRUE(Near(Qt::red, shot.pixelColor(66, 40)));
    EXPECT_TRUE(Near(QColor(0x2e, 0x2e, 0x2e), shot.pixelColor(69, 40)));
    // Selected: the light border on the edge and the lighter background.
    view.setSelected(true);
    const QImage selected = Paint(view, QSize(95, 80));
    // The border at the very edge is blended with what lies under it, hence the wide tolerance of
    // 40. Column 10 is beside the picture and shows the background alone.
    EXPECT_TRUE(Near(QColor(0xdf, 0xdf, 0xdf), selected.pixelColor(0, 40), 40));
    EXPECT_TRUE(Near(QColor(0x3e, 0x3e, 0x3e), selected.pixelColor(10, 40)));
}

// ---- the tile's buttons by node, hover and state ----

TEST_F(LibraryItems, HoverAndInUseTable) {
    // The same button has two roles. On a media file it is a badge for being in use and cannot be
    // pressed; on a transition it toggles the favourite and shows on hover or while it is set. The
    // remove button needs the pointer and is not offered on transitions, and the info button is
    // there for media files with or without the pointer.
    auto video = Node(LibraryNodeClass::Media, "v.mp4");
    auto used = Node(LibraryNodeClass::Media, "used.mp4");
    AppNode(used)->storeInUse(true);
    auto folder = Folder("Trip", {Node(LibraryNodeClass::Image, "p.png")});
    auto transition = Effect("Wipe");
    auto favourite = Effect("Slide");
    AppNode(favourite)->applyFavorite(true);
    const struct {
        const char* what;
        std::shared_ptr<ILibraryNode> node;
        bool entered;
        bool removeShown, favouriteShown, favouriteEnabled, infoShown;
        const char* favouriteImage;
    } cases[] = {
        {"video, hovered", video, true, true, false, false, true, "VEResourceInused"},
        {"video in use, hovered", used, true, true, true, false, true, "VEResourceInused"},
        {"video in use, left", used, false, false, true, false, true, "VEResourceInused"},
        {"folder, hovered", folder, true, true, false, true, false, "VEResourceFavorite"},
        {"transition, hovered", transition, true, false, true, true, false, "VEResourceFavorite"},
        {"transition, left", transition, false, false, false, true, false, "VEResourceFavorite"},
        {"favourite transition, left", favourite, false, false, true, true, false, "VEResourceFavorite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceCollectionViewItem item;
        item.prepareForReuse();
        item.setRepresentedObject(c.node);
        item.viewDidAppear();
        // Every row is entered first, also those that expect the pointer to be gone. So leaving
        // has to undo what entering had shown, which a tile that was never entered would not test.
        item.setEntered(true);
        if (!c.entered) {
            item.setEntered(false);
        }
        EXPECT_EQ(c.removeShown, !item.removeButton().hidden);
        EXPECT_EQ(c.favouriteShown, !item.favoriteButton().hidden);
        EXPECT_EQ(c.favouriteEnabled, item.favoriteButton().enabled);
        EXPECT_EQ(c.infoShown, !item.infoButton().hidden);
        EXPECT_EQ(QString::fromLatin1(c.favouriteImage), item.favoriteButton().image);
        EXPECT_EQ(c.entered, item.imageView().isEntered());
    }
    // A folder's badge counts its files and is green while it holds new ones.
    ResourceCollectionViewItem item;
    item.setRepresentedObject(folder);
    // The one picture in the folder gives a count of 1, and as nothing in it is marked as new the
    // badge is not green.
    EXPECT_EQ(1, item.imageView().count());
    EXPECT_FALSE(item.imageView().newState());
}

// The picture is chosen by the file's suffix without regard to case: "Talk.SSA" gets the same
// treatment as a lower-case name would.
TEST_F(LibraryItems, SubtitleTilesShowTheirOwnKind) {
    // Each subtitle kind has a picture of its own, labelled with the kind; an unknown suffix (or
    // none) keeps the SubRip one.
    const struct {
        const char* file;
        const char* picture;
    } cases[] = {
        {"talk.srt", "VEResourceSRTFiles"}, {"talk.ass", "VEResourceASSFiles"}, {"Talk.SSA", "VEResourceSSAFiles"},
        {"song.lrc", "VEResourceLRCFiles"}, {"notes", "VEResourceSRTFiles"},
    };
    std::vector<QImage> shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto* media = new TestMediaFile("u-" + std::string(c.file), c.file, 5);
        media->path = std::string("/media/") + c.file;
        auto subtitle = std::make_unique<SubtitleFileResource>(nullptr, media, ("s-" + std::string(c.file)).c_str());
        auto node = MakeLibraryLeaf(LibraryNodeClass::Subtitle, subtitle.get())->asLibraryNode();
        ResourceCollectionViewItem item;
        item.setRepresentedObject(node);
        const QImage picture = item.currentThumbnail();
        ASSERT_FALSE(picture.isNull());
        // Compares the images pixel by pixel with the named icon, so a wrong choice is found even
        // if both have the same size.
        EXPECT_EQ(LibraryImageNamed(QString::fromLatin1(c.picture)), picture);
        shown.push_back(picture);
    }
    // The four kinds tell themselves apart.
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = i + 1; j < 4; ++j) {
            EXPECT_NE(shown[i], shown[j]) << cases[i].file << " and " << cases[j].file;
        }
    }
}

// The press has to reach the button and not the tile: the favourite changes and the grid reloads,
// but nothing becomes selected.
TEST_F(LibraryItems, FavouriteButtonTogglesAndReloads) {
    auto transition = Effect("Wipe");
    auto grid = Grid(3, {Group("Wipes", 0, {transition})});
    MouseTrackingCollectionView* view = grid->collectionView();
    // The button of a transition that is no favourite is hidden until the pointer is over the
    // tile, so the hover has to come before the click.
    Hover(*grid, {0, 0});
    ASSERT_FALSE(Tile(*grid, {0, 0})->favoriteButton().hidden);
    const int reloads = view->fullReloadCount();
    ClickButton(*grid, {0, 0}, &ResourceCollectionViewItem::favoriteButtonRect);
    EXPECT_TRUE(AppNode(transition)->favorite());
    EXPECT_GT(view->fullReloadCount(), reloads);
    EXPECT_TRUE(view->selectionIndexPaths().empty()) << "the press did not select";
    // The reload has happened since the last hover, so the tile is hovered again before its button
    // is pressed a second time.
    Hover(*grid, {0, 0});
    ClickButton(*grid, {0, 0}, &ResourceCollectionViewItem::favoriteButtonRect);
    EXPECT_FALSE(AppNode(transition)->favorite());
}

TEST_F(LibraryItems, RenamingAFolderInPlace) {
    auto folder = Folder("Trip", {Node(LibraryNodeClass::Image, "p.png")});
    auto grid = Grid(1, {Group("Picture", 2, {folder})});
    // Selects the folder first, because the menu enables its commands by the selection and Rename
    // needs exactly one selected item.
    QTest::mouseClick(grid->collectionView()->viewport(), Qt::LeftButton, {}, Centre(*grid, {0, 1}));
    std::unique_ptr<QMenu> menu = grid->properMenuForSpecificItem(folder);
    QAction* rename = nullptr;
    for (QAction* action : menu->actions()) {
        // Commands are identified by the action's data and not by its visible title, so the test
        // does not depend on the wording in the menu.
        rename = action->data().toString() == QLatin1String("renameGroup:") ? action : rename;
    }
    ASSERT_NE(nullptr, rename);
    ASSERT_TRUE(rename->isEnabled());
    rename->trigger();
    // Triggering the command opens the editor at once, filled with the current name, and the tile
    // below it knows that it is being edited.
    StateTextField* editor = grid->nameEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(editor->isEditing());
    EXPECT_EQ(QStringLiteral("Trip"), editor->text());
    EXPECT_TRUE(Tile(*grid, {0, 1})->isEditing());
    editor->setText(QStringLiteral("Holiday"));
    // Return commits the name: the folder takes it, the editor goes away and the tile shows the
    // new text without an update being asked for.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("Holiday"), folder->name());
    EXPECT_EQ(nullptr, grid->nameEditor());
    EXPECT_FALSE(Tile(*grid, {0, 1})->isEditing());
    EXPECT_EQ(QStringLiteral("Holiday"), Tile(*grid, {0, 1})->text());
}

// ---- headers, add tile, placeholder ----

TEST_F(LibraryItems, HeaderCountsTheShownNodesInGrey) {
    // Twelve nodes, of which the filter "A" leaves a1, a2 and a3: the match ignores case. The
    // paths all begin with "/media/", which has an "a" in it, so the count of three also shows
    // that only the title is searched.
    LibraryNodeList nodes;
    for (const char* name : {"a1", "a2", "a3", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9"}) {
        nodes.push_back(Node(LibraryNodeClass::Media, std::string(name) + ".mp4"));
    }
    auto videos = Group("Video", 1, nodes);
    auto grid = Grid(1, {videos});
    grid->updateSortType(0, QStringLiteral("A"), true, true);
    EXPECT_EQ(QStringLiteral(" Video (3)"), grid->headerTitle(0));
    ResourceHeaderView header;
    // This header is set up from the group alone, without the grid, so the filtered count of three
    // is held by the group itself.
    header.setupHeaderViewWithGroup(videos);
    // Name and count are separate runs so that each has its own colour, the count being the darker
    // one. Checked with ASSERT, as both are indexed below.
    ASSERT_EQ(2, header.titleRuns().size());
    EXPECT_EQ(QStringLiteral(" Video "), header.titleRuns()[0].text);
    EXPECT_EQ(QColor(0xcc, 0xcc, 0xcc), header.titleRuns()[0].colour);
    EXPECT_EQ(QStringLiteral("(3)"), header.titleRuns()[1].text);
    EXPECT_EQ(QColor(0x66, 0x66, 0x66), header.titleRuns()[1].colour);
    // The folder header's back button: fitted width plus 12, 24 high.
    ResourceFolderHeaderView folderHeader;
    EXPECT_DOUBLE_EQ(24, folderHeader.backButtonSize().height());
    EXPECT_DOUBLE_EQ(24, VEResourceViewController::backButtonRect().height());
    EXPECT_GT(folderHeader.backButtonSize().width(), 12 + 14);
}

// The title depends on the tile's width: it shows at 123 and is missing at 120. The last case,
// 118.75 x 100, is higher than the tile that has a title and still has none, so the height does
// not decide.
TEST_F(LibraryItems, AddTileShowsItsTitleOnlyWhenBigEnough) {
    auto grid = Grid(1, {Group("Video", 1, {Node(LibraryNodeClass::Media, "v.mp4")})});
    VEResourceViewController::setDefaultIconSize(QSizeF(120, 90));
    const struct {
        double value;
        QSizeF size;
        QString title;
        double offset;
    } cases[] = {
        {1.3, {123, 92.25}, QStringLiteral("Add Video"), 0.08 * 92.25},
        {1.0, {120, 90}, QString(), 0},
        {0.0, {90, 67.5}, QString(), 0},
        {1.3, {123, 92.25}, QStringLiteral("Add Video"), 0.08 * 92.25},  // the title comes back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        grid->setIconSizeValue(c.value);
        // The update lays the grid out at the new size, so the tile is fetched again afterwards
        // instead of being kept from one row to the next.
        grid->updateSortType(0, QString(), true, true);
        auto* tile = dynamic_cast<ResourceAddIconItem*>(grid->collectionView()->itemAtIndexPath({0, 0}));
        ASSERT_NE(nullptr, tile);
        EXPECT_EQ(c.size, tile->viewSize());
        EXPECT_EQ(c.title, tile->buttonTitle());
        // The full title is kept even while the button shows none, which is how it can come back
        // in the last row.
        EXPECT_EQ(QStringLiteral("Add Video"), tile->addButtonTitle());
        EXPECT_NEAR(c.offset, tile->iconOffset(), 1e-9);
    }
    VEResourceViewController::setDefaultIconSize(QSizeF(95, 80));
    // The largest step is 1.25 times the default: 95 x 80 becomes 118.75 x 100.
    grid->setIconSizeValue(4);  // 118.75 x 100: still too narrow
    grid->updateSortType(0, QString(), true, true);
    auto* tile = dynamic_cast<ResourceAddIconItem*>(grid->collectionView()->itemAtIndexPath({0, 0}));
    ASSERT_NE(nullptr, tile);
    EXPECT_TRUE(tile->buttonTitle().isEmpty());
    EXPECT_DOUBLE_EQ(0, tile->iconOffset());
    // Puts the shared default back for the tests that follow, since it belongs to the class and
    // not to this grid.
    VEResourceViewController::setDefaultIconSize(QSizeF(156, 112));
}

TEST_F(LibraryItems, PlaceholderCentredInAnEmptyMediaGridOnly) {
    auto grid = Grid(1, {Group("Video", 1, {}), Group("Picture", 2, {}), Group("Music", 3, {}), Group("Subtitle", 4, {})});
    MouseTrackingCollectionView* view = grid->collectionView();
    ASSERT_TRUE(grid->isPlaceholderShown());
    // Allows one pixel either way, because the centre of a rectangle with whole coordinates is
    // rounded when a side is even.
    auto centred = [&] {
        const QRect frame = grid->placeHolderVC()->geometry();
        return std::abs(frame.center().x() - view->rect().center().x()) <= 1 &&
               std::abs(frame.center().y() - view->rect().center().y()) <= 1;
    };
    EXPECT_TRUE(centred());
    grid->resize(900, 700);
    QApplication::processEvents();
    EXPECT_TRUE(centred()) << "centred again after a resize";
    ScriptedModalRunner dialogs;
    QTest::mouseClick(grid->placeHolderVC()->findChild<QAbstractButton*>(), Qt::LeftButton);
    EXPECT_EQ(std::vector<QString>{QStringLiteral("QFileDialog")}, dialogs.seen) << "its button imports";
    // The other grid types have an empty group here as well and still show no placeholder: it
    // belongs to the media grid.
    for (int type : {2, 3, 4}) {
        auto other = Grid(type, {Group("Empty", 0, {})});
        EXPECT_FALSE(other->isPlaceholderShown()) << type;
    }
}

// ---- refresh ----

TEST_F(LibraryItems, LibraryChangesRefilterOnTheGuiThread) {
    auto grid = Grid(1, {Group("Video", 1, {Node(LibraryNodeClass::Media, "v.mp4")})});
    QSignalSpy spy(grid.get(), &VEResourceViewController::refiltered);
    QThread* where = nullptr;
    // The direct connection is essential: the lambda then runs in the thread that emits the
    // signal. A queued one would run in the grid's thread whatever the emitter was, and the check
    // below would always pass.
    QObject::connect(grid.get(), &VEResourceViewController::refiltered, grid.get(),
                     [&where] { where = QThread::currentThread(); }, Qt::DirectConnection);
    std::thread poster([] {
        NotificationCenter::defaultCenter().post(QStringLiteral("AVAddRemove"), nullptr,
                                                 {{QStringLiteral("AVChangedReason"), 2}});
    });
    // The GUI thread waits here for the poster, so posting must not in turn wait for the GUI
    // thread. The change can only be handled afterwards, in the event loop that spy.wait runs.
    poster.join();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(QApplication::instance()->thread(), where);

    // Reason 1, which an import sends, drops the keyword so that the new files are not filtered
    // away; reason 2 leaves it alone.
    const struct {
        int reason;
        bool kept;
    } cases[] = {{1, false}, {2, true}};
    for (const auto& c : cases) {
        grid->updateSortType(0, QStringLiteral("v"), true, true);
        NotificationCenter::defaultCenter().post(QStringLiteral("AVAddRemove"), nullptr,
                                                 {{QStringLiteral("AVChangedReason"), c.reason}});
        // Checked without running events: a change posted from the GUI thread has been handled
        // when post returns.
        EXPECT_EQ(c.kept, grid->keywords() == QLatin1String("v")) << c.reason;
    }
}

TEST_F(LibraryItems, InUseChangeShowsTheBadgeWithoutAReload) {
    auto video = Node(LibraryNodeClass::Media, "v.mp4");
    auto grid = Grid(1, {Group("Video", 1, {video})});
    MouseTrackingCollectionView* view = grid->collectionView();
    // A video that is not in use shows no badge. The flag and the notification come separately
    // below, and the notification names the node as its sender so that the grid can find the tile.
    ASSERT_TRUE(Tile(*grid, {0, 1})->favoriteButton().hidden);
    const int reloads = view->fullReloadCount();
    for (bool inUse : {true, false}) {
        video->setInUse(inUse);
        NotificationCenter::defaultCenter().post(QStringLiteral("AppNotificationMediaItemUsedStatusChanged"), video.get());
        EXPECT_EQ(!inUse, Tile(*grid, {0, 1})->favoriteButton().hidden) << inUse;
        EXPECT_EQ(QStringLiteral("VEResourceInused"), Tile(*grid, {0, 1})->favoriteButton().image);
    }
    // The badge went on and off without a full reload, which a long library would feel each time a
    // clip is put on the timeline or removed.
    EXPECT_EQ(reloads, view->fullReloadCount());
}

TEST_F(LibraryItems, ScrollToNewMediaExpandsAndCentres) {
    LibraryNodeList many, more;
    // Thirty videos above and thirty audio files below the picture. Without those below, the
    // scroll range could end before the picture reached the middle of the view.
    for (int i = 0; i < 30; ++i) {
        many.push_back(Node(LibraryNodeClass::Media, "v" + std::to_string(i) + ".mp4"));
        more.push_back(Node(LibraryNodeClass::Audio, "m" + std::to_string(i) + ".mp3"));
    }
    auto fresh = Node(LibraryNodeClass::Image, "new.png");
    auto pictures = Group("Picture", 2, {fresh});
    // Starts collapsed, so the new picture has no tile to scroll to until its section has been
    // expanded.
    pictures->setCollapsed(true);
    auto grid = Grid(1, {Group("Video", 1, many), pictures, Group("Music", 3, more)});
    grid->resize(640, 300);
    QApplication::processEvents();
    // The sender is the added node. With reason 1 the grid remembers it as the latest addition,
    // which scrollToNewMedia then uses.
    NotificationCenter::defaultCenter().post(QStringLiteral("AVAddRemove"), fresh.get(),
                                             {{QStringLiteral("AVChangedReason"), 1}});
    ASSERT_EQ(LibraryNodeList{fresh}, grid->latestAddMedias());
    grid->scrollToNewMedia();
    EXPECT_FALSE(pictures->collapsed());
    MouseTrackingCollectionView* view = grid->collectionView();
    ASSERT_EQ(2, view->numberOfItemsInSection(1));
    const QRect tile = view->viewportRectForItem({1, 1});
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    // The tile's centre is half the viewport's height down, give or take two pixels for rounding.
    EXPECT_NEAR(view->viewport()->height() / 2.0, tile.center().y(), 2);
}

// ---- commands ----

QStringList Titles(const QMenu& menu) {
    QStringList titles;
    for (QAction* action : menu.actions()) {
        // Separators appear as "-", so a single list comparison covers the commands, their order
        // and the dividing lines.
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return titles;
}

// Finds an action by its command string and returns null if the menu lacks it. The action belongs
// to the menu and is valid only while the menu lives.
QAction* Command(const QMenu& menu, const char* command) {
    for (QAction* action : menu.actions()) {
        if (action->data().toString() == QLatin1String(command)) {
            return action;
        }
    }
    return nullptr;
}

// The clicked node decides which commands the menu has, and the selection decides which of them
// are enabled.
TEST_F(LibraryItems, MenusByNodeAndTheirEnabling) {
    auto picture = Node(LibraryNodeClass::Image, "p.png");
    auto inside = Node(LibraryNodeClass::Image, "q.png");
    auto folder = Folder("Trip", {inside});
    auto grid = Grid(1, {Group("Picture", 2, {folder, picture})});
    MouseTrackingCollectionView* view = grid->collectionView();
    view->setSelectionIndexPaths({{0, 1}});
    auto menu = grid->properMenuForSpecificItem(folder);
    EXPECT_EQ((QStringList{"Open", "Ungroup", "Group", "Rename", "-", "Delete"}), Titles(*menu));
    EXPECT_TRUE(Command(*menu, "openGroup:")->isEnabled());
    EXPECT_FALSE(Command(*menu, "groupFromItemSelection:")->isEnabled()) << "one item selected";
    // With two items the rules swap over: Group becomes available, while Rename, which needs a
    // single item, is disabled.
    view->setSelectionIndexPaths({{0, 1}, {0, 2}});
    menu = grid->properMenuForSpecificItem(folder);
    EXPECT_TRUE(Command(*menu, "groupFromItemSelection:")->isEnabled());
    EXPECT_FALSE(Command(*menu, "renameGroup:")->isEnabled());
    EXPECT_EQ((QStringList{"Play", "View MediaInfo", "Show in Folder", "Group", "-", "Delete"}),
              Titles(*grid->properMenuForSpecificItem(picture)));
    // Inside a folder the picture's menu loses Group, while the rest stays as at the top level.
    grid->openFolder(folder);
    EXPECT_EQ((QStringList{"Play", "View MediaInfo", "Show in Folder", "-", "Delete"}),
              Titles(*grid->properMenuForSpecificItem(inside)));

    auto transition = Effect("Wipe");
    auto transitions = Grid(3, {Group("Wipes", 0, {transition})});
    EXPECT_EQ((QStringList{"Play", "Add to Favorite"}), Titles(*transitions->properMenuForSpecificItem(transition)));
    transitions->collectionView()->setSelectionIndexPaths({{0, 0}});
    // The menu is a temporary that lives to the end of this statement, which is long enough for
    // the command to run.
    Command(*transitions->properMenuForSpecificItem(transition), "addToFavorite:")->trigger();
    EXPECT_TRUE(AppNode(transition)->favorite());
    // Built again after the command: the entry names the action that is now possible, so it has
    // turned into its opposite.
    EXPECT_EQ((QStringList{"Play", "Remove from Favorite"}), Titles(*transitions->properMenuForSpecificItem(transition)));

    // Nothing selected: everything disabled.
    grid->collectionView()->deselectAll();
    const auto none = grid->properMenuForSpecificItem(inside);
    for (QAction* action : none->actions()) {
        // Separators are left out of the check because they can count as enabled although they do
        // nothing.
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
    }
}

TEST_F(LibraryItems, DeletingAnInUseVideoIsRefusedWithTheAlert) {
    TestItem timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);
    auto used = Node(LibraryNodeClass::Media, "used.mp4");
    // Uses the resource made by the latest Node() call, so this has to come before the next node
    // is created; afterwards files.back() would be the loose video.
    auto* block = new TestResourceBlock(files.back().get());
    track->AddChild(block);
    AppNode(used)->storeInUse(true);
    auto loose = Node(LibraryNodeClass::Media, "loose.mp4");
    auto videos = Group("Video", 1, {used, loose});
    auto grid = Grid(1, {videos});
    int deleteCalls = 0;
    grid->setDeleteBlock([&deleteCalls](const LibraryNodeList&) { ++deleteCalls; });
    QString alertText;
    ScriptedModalRunner modal;
    // The text is copied while the alert is open, since the dialog cannot be asked for it once it
    // has closed.
    modal.script = [&alertText](QDialog& dialog) {
        if (auto* alert = qobject_cast<CNAlert*>(&dialog)) {
            alertText = alert->messageView()->toPlainText();
        }
        return 1000;
    };
    const auto path = grid->indexPathOfBaseNode(used);
    ASSERT_TRUE(path);
    // The remove button appears only under the pointer, so the tile is hovered before the button
    // is pressed.
    Hover(*grid, *path);
    ClickButton(*grid, *path, &ResourceCollectionViewItem::removeButtonRect);
    ASSERT_EQ(std::vector<QString>{QStringLiteral("CNAlert")}, modal.seen);
    EXPECT_TRUE(alertText.contains(QStringLiteral("The media resource can't be deleted because it's in use.")))
        << alertText.toStdString();
    // The refusal comes before the delete block: it is not called, and both videos are still in
    // the group.
    EXPECT_EQ(0, deleteCalls);
    EXPECT_EQ(2, videos->medias().size());
    // The menu is opened on the loose video, which could be deleted by itself. One item in use
    // among the selected ones is enough to disable the command for all of them.
    grid->collectionView()->setSelectionIndexPaths({{0, 1}, {0, 2}});
    EXPECT_FALSE(Command(*grid->properMenuForSpecificItem(loose), "delete:")->isEnabled());
    // The block is taken off the track and deleted here, while the resource it refers to still
    // exists in the fixture, and the track no longer lists it when the timeline goes.
    track->RemoveChild(block);
    delete block;
}

TEST_F(LibraryItems, TwoSelectedPlayDisabledShowInFolderRevealsBoth) {
    auto a = Node(LibraryNodeClass::Media, "a.mp4");
    auto b = Node(LibraryNodeClass::Media, "b.mp4");
    auto grid = Grid(1, {Group("Video", 1, {a, b})});
    std::vector<int> clicks;
    grid->setSelectBlock([&clicks](const std::shared_ptr<ILibraryNode>&, int count) { clicks.push_back(count); });
    grid->collectionView()->setSelectionIndexPaths({{0, 1}, {0, 2}});
    auto menu = grid->properMenuForSpecificItem(a);
    // Playing and showing media information apply to a single item, while revealing files works
    // for several.
    EXPECT_FALSE(Command(*menu, "play:")->isEnabled());
    EXPECT_FALSE(Command(*menu, "mediaInfo:")->isEnabled());
    ASSERT_TRUE(Command(*menu, "showInFinder:")->isEnabled());
    // Records the request instead of opening a file manager. It has to exist before the command is
    // triggered.
    RecordingOpener opener;
    Command(*menu, "showInFinder:")->trigger();
    // Both files go out in one request and not in one request each.
    ASSERT_EQ(1u, opener.revealed.size());
    EXPECT_EQ((QStringList{"/media/a.mp4", "/media/b.mp4"}), opener.revealed[0]);
    grid->collectionView()->setSelectionIndexPaths({{0, 2}});
    grid->play();
    // play() reaches the select block with a count of 2, like a double click. It is the only
    // entry, so setting the selection from code did not call the block.
    EXPECT_EQ(std::vector<int>{2}, clicks);
}

TEST_F(LibraryItems, ProgressSheetShowsRoundedPercent) {
    auto grid = Grid(1, {Group("Video", 1, {})});
    grid->displayFileLoadWindow();
    LFileLoadWindowController* sheet = grid->fileLoadWindowController();
    ASSERT_NE(nullptr, sheet);
    EXPECT_TRUE(sheet->isSheetShown());
    // 0.426 is 42.6 percent and shown rounded as 43%, while the indicator keeps the exact value.
    grid->updateFileLoadProgress({{QStringLiteral("progress"), 0.426}, {QStringLiteral("message"), QStringLiteral("a.mp4")}});
    EXPECT_EQ(QStringLiteral("43%"), sheet->loadingProgressField()->text());
    EXPECT_DOUBLE_EQ(0.426, sheet->indicatorValue());
    EXPECT_EQ(QStringLiteral("a.mp4"), sheet->loadingFileNameField()->text());
    grid->hideFileLoadWindow();
    EXPECT_EQ(nullptr, grid->fileLoadWindowController());
}

// ---- drag data ----

TEST_F(LibraryItems, DragDataRoundTripsPerTypeAndRefusesForeignData) {
    class TitleResource : public SubtitleResource {
    public:
        explicit TitleResource(TextEffectConfig* config) : SubtitleResource(nullptr, config) {}
        uint64_t GetTypeid() const override { return 0x5b; }
    };
    // Owns the resources; it is declared before the nodes and the grid and therefore outlives
    // them.
    std::vector<std::unique_ptr<TitleResource>> titles;
    LibraryNodeList nodes;
    // The kind in the configuration decides the drag type: "opener" is written as
    // kTextOpenerDragType and "editor" as kTextRemarkDragType, so one drag of both carries two
    // formats.
    for (const char* kind : {"opener", "editor"}) {
        auto* config = new TextEffectConfig();
        config->type = kind;
        config->title = std::string("T ") + kind;
        titles.push_back(std::make_unique<TitleResource>(config));
        nodes.push_back(MakeLibraryLeaf(LibraryNodeClass::TextEffect, titles.back().get())->asLibraryNode());
    }
    auto grid = Grid(2, {Group("Title", 0, nodes)});
    std::unique_ptr<QMimeData> data = grid->writeItemsAtIndexPaths({{0, 0}, {0, 1}});
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QString(kTextOpenerDragType)));
    EXPECT_TRUE(data->hasFormat(QString(kTextRemarkDragType)));
    // No file list is offered, as titles are not files that another program could open.
    EXPECT_FALSE(data->hasFormat(QStringLiteral("text/uri-list")));
    EXPECT_EQ(LibraryNodeList{nodes[0]},
              VEResourceViewController::draggedNodes(data.get(), QString(kTextOpenerDragType)));
    const LibraryNodeList back = VEResourceViewController::draggedNodes(data.get());
    EXPECT_EQ(2, back.size());
    EXPECT_TRUE(grid->isOwnDragData(data.get()));

    // The grid changed mid-drag: an entry whose node changed is skipped.
    const auto openerPath = grid->indexPathOfBaseNode(nodes[0]);
    ASSERT_TRUE(openerPath);
    // Turning the order round swaps the two items, so each recorded index path now leads to the
    // other node. Neither entry matches, and the result is empty instead of wrong items.
    grid->updateSortType(0, QString(), false, true);
    ASSERT_NE(nodes[0], grid->baseMediaAtIndexPath(*openerPath));
    EXPECT_TRUE(VEResourceViewController::draggedNodes(data.get()).isEmpty());
    grid->updateSortType(0, QString(), true, true);
    // The same data works again once the order is restored. The nodes are looked up each time the
    // data is read, so a failed attempt spoils nothing.
    ASSERT_EQ(2, VEResourceViewController::draggedNodes(data.get()).size()) << "the grid is back as the drag began";

    // The grid's own data with the items' real UUIDs, refused for its token alone.
    struct Case {
        const char* what;
        std::optional<QByteArray> tokenHex;
        bool accepted;
    };
    // The first row is the control: the token is replaced by the right one and the data is still
    // accepted, so the other rows fail for their token and not for having been touched. In the
    // last row two hex digits, that is one byte, are missing.
    const Case cases[] = {
        {"this process's token (the forging itself changes nothing)", ProcessDragToken().toHex(), true},
        {"no token", std::nullopt, false},
        {"an empty token", QByteArray(), false},
        {"a short token", QByteArray("00"), false},
        {"another process's token", ForeignDragTokenHex(), false},
        {"this process's token cut short", ProcessDragToken().toHex().left(2 * kDragTokenSize - 2), false},
    };
    for (const Case& c : cases) {
        // Written afresh for every row, so no row works on data that an earlier one has altered.
        std::unique_ptr<QMimeData> forged = grid->writeItemsAtIndexPaths({{0, 0}, {0, 1}});
        ForgeDragToken(*forged, c.tokenHex);
        EXPECT_EQ(c.accepted ? 2 : 0, VEResourceViewController::draggedNodes(forged.get()).size()) << c.what;
        EXPECT_EQ(c.accepted, grid->isOwnDragData(forged.get())) << c.what;
    }
    // Another program's data in the same formats, even with this process's token and real UUIDs.
    QMimeData foreign;
    // Copies every format byte for byte into a plain QMimeData. It is still refused, so the
    // contents alone do not make data count as the grid's own.
    for (const QString& format : data->formats()) {
        foreign.setData(format, data->data(format));
    }
    EXPECT_TRUE(VEResourceViewController::draggedNodes(&foreign).isEmpty());
    EXPECT_FALSE(grid->isOwnDragData(&foreign));
}

TEST_F(LibraryItems, DragPermissionAndImage) {
    auto tall = Node(LibraryNodeClass::Image, "tall.png", QSize(90, 160));
    auto square = Node(LibraryNodeClass::Image, "square.png", QSize(100, 100));
    auto grid = Grid(1, {Group("Picture", 2, {tall, square})});
    EXPECT_FALSE(grid->canDragItemsAtIndexPaths({{0, 0}})) << "the add tile";
    // A single add tile in the set forbids the whole drag, also when the other item could be
    // dragged.
    EXPECT_FALSE(grid->canDragItemsAtIndexPaths({{0, 0}, {0, 1}}));
    EXPECT_TRUE(grid->canDragItemsAtIndexPaths({{0, 1}, {0, 2}}));
    // The paths are looked up because the grid sorts its items, and the order in which the nodes
    // were made need not be the order shown.
    const CVIndexPath tallPath = *grid->indexPathOfBaseNode(tall), squarePath = *grid->indexPathOfBaseNode(square);
    const QImage portrait = grid->draggingImageForItemsAtIndexPaths({{0, 0}, tallPath});
    // The 90 x 160 picture is scaled to a height of 30, which gives 90 * 30 / 160 = 16.875 and
    // rounds to 17. The add tile in the set contributes nothing to the image.
    EXPECT_EQ(QSize(17, 30), portrait.size());  // 16.875 x 30
    // Half of 255 is about 128. The pixel is near the middle, clear of any smoothing at the edges.
    EXPECT_NEAR(128, qAlpha(portrait.pixel(8, 15)), 2) << "dimmed to half"; 
    EXPECT_EQ(QSize(40, 40), grid->draggingImageForItemsAtIndexPaths({squarePath, tallPath}).size());
    EXPECT_TRUE(grid->draggingImageForItemsAtIndexPaths({{0, 0}}).isNull());
}

TEST_F(LibraryItems, ValidateDropTable) {
    auto picture = Node(LibraryNodeClass::Image, "p.png");
    auto media = Grid(1, {Group("Picture", 2, {picture})});
    std::unique_ptr<QMimeData> own = media->writeItemsAtIndexPaths({{0, 1}});
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"))});
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Every action is offered, so the answer in each row is the grid's own choice: files are
    // copied, own items are moved and everything else is ignored.
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    auto transitions = Grid(3, {Group("Wipes", 0, {Effect("Wipe")})});
    auto titles = Grid(2, {Group("Title", 0, {})});
    auto effects = Grid(4, {Group("Blur", 0, {})});
    const struct {
        const char* what;
        VEResourceViewController* grid;
        const QMimeData* data;
        Qt::DropAction action;
    } cases[] = {
        {"files on media", media.get(), &files, Qt::CopyAction},
        {"own items on media", media.get(), own.get(), Qt::MoveAction},
        {"text on media", media.get(), &text, Qt::IgnoreAction},
        {"files on transitions", transitions.get(), &files, Qt::IgnoreAction},
        {"items on titles", titles.get(), own.get(), Qt::IgnoreAction},
        {"files on effects", effects.get(), &files, Qt::IgnoreAction},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action, c.grid->validateDrop(c.data, all)) << c.what;
    }
    // Delivered as events: the drop is refused before it reaches the grid's import.
    QDragEnterEvent enter(QPoint(20, 20), all, &files, Qt::LeftButton, {});
    QApplication::sendEvent(transitions->collectionView()->viewport(), &enter);
    // The refusal already comes when the drag enters. The same data over the media grid is
    // accepted below, with the copy action set on the event.
    EXPECT_FALSE(enter.isAccepted());
    QDragEnterEvent onMedia(QPoint(20, 20), all, &files, Qt::LeftButton, {});
    QApplication::sendEvent(media->collectionView()->viewport(), &onMedia);
    EXPECT_TRUE(onMedia.isAccepted());
    EXPECT_EQ(Qt::CopyAction, onMedia.dropAction());
}

// The walk lists whatever is there, the hidden file and the text file included; choosing the media
// types is not its task.
TEST(LibraryFolderWalk, ListsEveryFileWithoutFollowingLinkedFolders) {
    ScratchDir scratch;
    const fs::path root = fs::path(scratch.path()) / "drop";
    fs::create_directories(root / "sub");
    for (const char* name : {"video.mp4", "notes.txt", "sub/pic.png", ".hidden.mp4"}) {
        std::ofstream(root / name) << "x";
    }
    // Leads from drop/sub back to drop, so a walk that followed it would list files twice or not
    // end. The link itself does not appear in the result either.
    fs::create_directory_symlink("..", root / "sub" / "loop");
    QStringList found = VEResourceViewController::traverseFolder(QString::fromStdString(root.string()), 1);
    // A directory is read in no particular order, so both lists are sorted before they are
    // compared.
    found.sort();
    QStringList want;
    for (const char* name : {".hidden.mp4", "notes.txt", "sub/pic.png", "video.mp4"}) {
        want << QString::fromStdString((root / name).string());
    }
    want.sort();
    EXPECT_EQ(want, found);
}

TEST(LibraryFolderWalk, WalksOnAWorkerAndHandsTheFilesBackOnTheGuiThread) {
    ScratchDir scratch;
    const QString folder = QString::fromStdString((fs::path(scratch.path()) / "folder").string());
    const QString file = QString::fromStdString((fs::path(scratch.path()) / "one.mp4").string());
    fs::create_directories(folder.toStdString());
    std::ofstream(file.toStdString()) << "x";
    // Shared with the worker thread, hence atomic. walkedOnGui starts as true, so it can only
    // become false if the walk has run on another thread.
    std::atomic<bool> release{false};
    std::atomic<bool> walkedOnGui{true};
    std::atomic<int> walks{0};
    // This walk stands still until the test releases it or the walker asks it to stop. Heeding
    // stop is necessary: the destructor waits for the walk, and without it the last part of the
    // test would hang.
    auto walker = std::make_unique<LibraryFolderWalker>([&](const QString& path, const std::atomic<bool>& stop) {
        walkedOnGui = IsGuiThread();
        ++walks;
        while (!release && !stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return QStringList{path + QStringLiteral("/inside.mp4")};
    });
    std::vector<QStringList> results;
    bool doneOnGui = false;
    // Three kinds of input: the folder is walked, the path that does not exist is left out and the
    // plain file is passed on unchanged. The results need no lock, because the callback runs on
    // the GUI thread.
    walker->start({folder, QStringLiteral("/no/such/path"), file}, [&](const QStringList& files) {
        doneOnGui = IsGuiThread();
        results.push_back(files);
    });
    EXPECT_EQ(1, walker->running());
    // The GUI thread goes on while the walk is held.
    ASSERT_TRUE(SpinUntil([&] { return walks == 1; }, 5000));
    // Events run for 50 ms while the walk is held, so a result delivered too early would show up
    // here.
    QTest::qWait(50);
    EXPECT_TRUE(results.empty());
    release = true;
    ASSERT_TRUE(SpinUntil([&] { return !results.empty(); }, 5000));
    EXPECT_FALSE(walkedOnGui);
    EXPECT_TRUE(doneOnGui);
    // One call delivers everything, in the order of the input.
    EXPECT_EQ((QStringList{folder + QStringLiteral("/inside.mp4"), file}), results.front());
    EXPECT_EQ(0, walker->running());

    // A walker destroyed mid-walk stops it, waits for it and delivers nothing.
    release = false;
    walker->start({folder}, [&](const QStringList& files) { results.push_back(files); });
    // Waits until the second walk has really begun; otherwise the walker might be destroyed before
    // there was anything to stop.
    ASSERT_TRUE(SpinUntil([&] { return walks == 2; }, 5000));
    walker.reset();
    // A result posted just before the end would arrive now. The count stays at one, from the first
    // walk.
    QTest::qWait(20);
    EXPECT_EQ(1u, results.size());
}

TEST(LibraryFormats, TheImportedExtensions) {
    const QStringList formats = VEResourceViewController::supportedFormats();
    EXPECT_EQ(93, formats.size());
    // A set drops duplicates, so the same size means that each extension is listed once.
    EXPECT_EQ(93, QSet<QString>(formats.begin(), formats.end()).size());
    for (const char* extension : {"mp4", "acc", "aac", "mpc", "heic", "srt", "mkv"}) {
        EXPECT_TRUE(formats.contains(QLatin1String(extension))) << extension;
    }
    // All entries are in lower case, so a file's suffix has to be lowered before it is looked up
    // in the list.
    for (const QString& extension : formats) {
        EXPECT_EQ(extension.toLower(), extension);
    }
}

}  // namespace
