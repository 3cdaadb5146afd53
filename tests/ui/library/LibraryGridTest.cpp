// The library grid over the real engine behind the bridge: sections, add tiles, index paths,
// item sizes, the one-section selection, collapsing and folders opened in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <filesystem>

#include "library/AppNodeFactory.h"
#include "library/AppNodes.h"
#include "library/VEResourceViewController.h"
#include "library/ResourceCollectionViewItem.h"
#include "ui/library/LibraryGridFixture.h"
#include "ui/library/LibraryTestSupport.h"
#include "resource/EffectResource.h"
#include "resource/MediaFileResource.h"
#include "resource/ResourceList.h"
#include "resource/ResourceLists.h"
#include "support/BodyFamily.h"
#include "support/MediaFixtures.h"
#include "ui/bridge/AppWrapperFixture.h"
#include "util/NotificationCenter.h"
#include "util/DragTypes.h"

namespace fs = std::filesystem;

namespace {

// Minimal concrete effect resource for the transitions test: a fixed type id, a duration of one
// second and no attribute. Instances are made with new and handed to a ResourceList; the tests do
// not delete them.
class Transition : public EffectResource {
public:
    Transition(const std::string& uuid, const std::string& title) : EffectResource(uuid.c_str()) { SetTitle(title); }
    uint64_t GetTypeid() const override { return 0x7a; }
    double GetDuration() override { return 1.0; }
    ObjectAttribute* GetAttribute() override { return nullptr; }
};

TEST(LibraryGridSizes, IconSizeSteps) {
    VEResourceViewController grid(1, nullptr);
    EXPECT_EQ(QSizeF(156, 112), grid.resourceItemSize());  // before any default
    VEResourceViewController::setDefaultIconSize(QSizeF(120, 90));
    const struct {
        double value, stored;
        QSizeF size;
    } cases[] = {
        {0, 0, {90, 67.5}},      {2.5, 2.5, {135, 101.25}}, {4, 4, {150, 112.5}},
        {7, 4, {150, 112.5}},    {-1, 0, {90, 67.5}},       {1, 1, {120, 90}},
    };
    // One grid serves all the rows, so each row also shows that nothing of the previous value
    // lingers: after the clamped 7 and -1, the plain 1 is back at the default size.
    for (const auto& c : cases) {
        grid.setIconSizeValue(c.value);
        EXPECT_DOUBLE_EQ(c.stored, grid.iconSizeValue());
        EXPECT_EQ(c.size, grid.resourceItemSize()) << c.value;
    }
    // The default size is static and so shared by every grid in the process. Putting 156 x 112
    // back keeps the first check above true on a repeated run and leaves later tests the tile size
    // they started with.
    VEResourceViewController::setDefaultIconSize(QSizeF(156, 112));
    EXPECT_EQ(0, grid.collectionView()->numberOfSections());  // no bridge: no source
}

// One grid is followed from the empty library through imports, filtering, selection and
// collapsing. The steps build on each other: the index paths checked in the middle are the ones
// clicked later, and the selection made there has to survive the collapse at the end.
TEST_F(LibraryGrid, SectionsAddTilesIndexPathsAndSelection) {
    StartProject();
    VEResourceViewController grid(1, wrapper.get());
    std::vector<std::pair<std::shared_ptr<ILibraryNode>, int>> picked;
    // Records every call with the node and the click count. The vector is captured by reference,
    // so it has to stay alive for as long as the grid can call the block.
    grid.setSelectBlock([&picked](const std::shared_ptr<ILibraryNode>& node, int clicks) {
        picked.emplace_back(node, clicks);
    });
    ScriptedModalRunner dialogs;  // the add tile's press opens the import dialog, which is cancelled
    Show(grid);
    grid.updateSortType(0, QString(), true, true);
    MouseTrackingCollectionView* view = grid.collectionView();
    // With nothing in the library not even the add tiles are shown, because empty groups yield no
    // sections. One file in any group brings up all four sections, as the next step shows.
    EXPECT_EQ(0, view->numberOfSections());  // four empty groups

    // No updateSortType follows this import, so the four sections can only come from the grid
    // reacting to the library's change. Section 0 then holds the add tile and the red clip, the
    // other three their add tile alone.
    Import({Clip("red")});
    ASSERT_EQ(4, view->numberOfSections()) << "the grid follows the import";
    EXPECT_EQ(2, view->numberOfItemsInSection(0));
    for (int s = 1; s < 4; ++s) {
        EXPECT_EQ(1, view->numberOfItemsInSection(s)) << "add tile only";
    }
    Import({Clip("green")});
    Import({Picture("one.png")});
    // A keyword that matches no title differs from an empty library: the groups still have files,
    // so the four sections stay, each reduced to its add tile.
    grid.updateSortType(0, QStringLiteral("zzz"), true, true);
    ASSERT_EQ(4, view->numberOfSections());
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(1, view->numberOfItemsInSection(s));
    }
    // The filter is lifted and pending events are run before nodes and tile positions are read, as
    // both depend on the filtered layout being up to date.
    grid.updateSortType(0, QString(), true, true);
    QApplication::processEvents();

    // Index paths: the add tile at item 0, nodes after it; and back.
    const LibraryNodeList videos = wrapper->videoGroup()->contents();
    // Checked with ASSERT because videos[0] and videos[1] are indexed below. In a media section,
    // item n stands for contents()[n - 1]: {0, 2} is videos[1], while {0, 3} and section 4 lie
    // past the end and give null.
    ASSERT_EQ(2, videos.size());
    EXPECT_EQ(nullptr, grid.baseNodeAtIndexPath({0, 0}));
    EXPECT_EQ(videos[0], grid.baseNodeAtIndexPath({0, 1}));
    EXPECT_EQ(videos[1], grid.baseMediaAtIndexPath({0, 2}));
    EXPECT_EQ(nullptr, grid.baseNodeAtIndexPath({0, 3}));
    EXPECT_EQ(wrapper->pictureGroup()->contents()[0], grid.baseNodeAtIndexPath({1, 1}));
    EXPECT_EQ(nullptr, grid.baseNodeAtIndexPath({4, 1}));
    EXPECT_EQ(grid.indexPathOfBaseNode(videos[1]), (CVIndexPath{0, 2}));
    EXPECT_EQ(grid.indexPathOfBaseNode(wrapper->pictureGroup()->contents()[0]), (CVIndexPath{1, 1}));
    // A group is a section and not an item, so looking it up gives an empty optional instead of an
    // index path.
    EXPECT_FALSE(grid.indexPathOfBaseNode(wrapper->videoGroup()));
    // The number in the title counts the nodes and leaves out the add tile: the section has three
    // items and the header says 2.
    EXPECT_EQ(QStringLiteral(" Video (2)"), grid.headerTitle(0));
    EXPECT_EQ(QStringLiteral("Add Picture"), VEResourceViewController::addTitleOfGroup(wrapper->pictureGroup()));

    // The selection stays in one section.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(grid, {0, 1}));
    // A plain press selects the tile and also reaches the select block, which gets the node and a
    // click count of 1.
    ASSERT_EQ((std::set<CVIndexPath>{{0, 1}}), view->selectionIndexPaths());
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(videos[0], picked.back().first);
    EXPECT_EQ(1, picked.back().second);
    // The control key would normally extend a selection. As the picture is in section 1 and the
    // selection in section 0, the press is dropped and the old selection is kept, not replaced.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(grid, {1, 1}));
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}}), view->selectionIndexPaths()) << "another section is refused";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(grid, {0, 0}));
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}}), view->selectionIndexPaths()) << "the add tile is never selected";
    // Select-all keeps to the section that already has the selection and skips its add tile, so it
    // yields the two videos and leaves the picture at {1, 1} out.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}, {0, 2}}), view->selectionIndexPaths());
    EXPECT_EQ((LibraryNodeList{videos[0], videos[1]}), grid.selectedMedias());
    // Exactly one dialog was opened in the whole test, by the press on {0, 0}. Select-all covered
    // that section too, and a second entry would mean that it had triggered the add tile.
    ASSERT_EQ(1u, dialogs.seen.size());  // the add tile's press opened the import dialog
    EXPECT_EQ(QStringLiteral("QFileDialog"), dialogs.seen[0]);

    // Collapsing reloads that section only; the header's button does it.
    const int fullReloads = view->fullReloadCount();
    // The header frame is in content coordinates and the button's rectangle is relative to the
    // header. The click needs viewport coordinates, so the two are added and the scroll position
    // is taken off the y value.
    const auto header = view->frameForSupplementary(CVElementKind::Header, 1);
    ASSERT_TRUE(header);
    const QPointF button = VEResourceViewController::collapseButtonRect(view->viewport()->width()).center() +
                           header->topLeft() - QPointF(0, view->verticalScrollBar()->value());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.toPoint());
    // A collapsed section has no items at all; its add tile goes as well. The counters tell a
    // reload of one section from a full one, and the full count is compared with a snapshot
    // because the earlier steps already caused some.
    EXPECT_EQ(0, view->numberOfItemsInSection(1));
    EXPECT_EQ(1, view->reloadedSectionCount());
    EXPECT_EQ(fullReloads, view->fullReloadCount());
    EXPECT_EQ((std::set<CVIndexPath>{{0, 1}, {0, 2}}), view->selectionIndexPaths());
    // The same action toggles, so calling it again expands the section to its add tile and the
    // picture.
    grid.headerCollapseExpandAction(1);
    EXPECT_EQ(2, view->numberOfItemsInSection(1));
}

TEST_F(LibraryGrid, APictureFolderOpensInPlaceAndTheBackButtonLeavesIt) {
    StartProject();
    Import({Picture("A/A1.png"), Picture("A/A2.png"), Picture("B/B3.png")});
    VEResourceViewController grid(1, wrapper.get());
    Show(grid);
    grid.updateSortType(0, QString(), true, true);
    QApplication::processEvents();
    MouseTrackingCollectionView* view = grid.collectionView();
    ASSERT_EQ(4, view->numberOfSections());
    // The three pictures imported together leave a single node beside the add tile, and the cast
    // below shows that it is a folder.
    ASSERT_EQ(2, view->numberOfItemsInSection(1));
    auto folderNode = std::dynamic_pointer_cast<AppMediaFolder>(grid.baseNodeAtIndexPath({1, 1}));
    ASSERT_TRUE(folderNode);
    EXPECT_FALSE(folderNode->thumb().isNull());  // its cover

    grid.updateSortType(0, QStringLiteral("a"), true, true);  // the keyword stays when a folder opens
    QApplication::processEvents();
    // The filter "a" has to leave the folder at {1, 1}, otherwise the double click would land on
    // something else. The check of the keyword afterwards shows that opening did not reset it.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, Centre(grid, {1, 1}));
    ASSERT_EQ(folderNode, grid.displayFolder());
    EXPECT_EQ(QStringLiteral("a"), grid.keywords());
    EXPECT_EQ(1, view->numberOfSections());
    // Inside a folder there is one section without an add tile, so the offset of one between items
    // and nodes is gone: {0, 0} is already a node here, whereas in the group view it gives null.
    EXPECT_EQ(2, view->numberOfItemsInSection(0));  // A1 and A2 match; no add tile
    EXPECT_EQ(folderNode->medias()[0]->c_resource() != nullptr, true);
    EXPECT_NE(nullptr, grid.baseNodeAtIndexPath({0, 0}));
    EXPECT_EQ(grid.indexPathOfBaseNode(grid.baseNodeAtIndexPath({0, 1})), (CVIndexPath{0, 1}));
    // While it is open the folder is the view and no longer an item in it, so it has no index
    // path.
    EXPECT_FALSE(grid.indexPathOfBaseNode(folderNode));
    const auto header = view->frameForSupplementary(CVElementKind::Header, 0);
    ASSERT_TRUE(header);
    // The folder header, which carries the back button, is 44 high; the group header checked at
    // the end of the test is 36.
    EXPECT_DOUBLE_EQ(44, header->height());

    int backs = 0;
    // Leaving the folder is announced without a sender. The handler counts its calls, so that a
    // single press announcing twice would be noticed.
    NotificationCenter::defaultCenter().observe(QStringLiteral("ResourceFolderBack2GroupNotification"), &grid,
                                                [&backs](QObject* sender, const QVariantMap&) {
                                                    EXPECT_EQ(nullptr, sender);
                                                    ++backs;
                                                });
    QApplication::processEvents();
    const QPoint back = (VEResourceViewController::backButtonRect().center() + header->topLeft()).toPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, back);
    EXPECT_EQ(nullptr, grid.displayFolder());
    // Going back clears the keyword that opening had kept, so the group view comes up unfiltered
    // with its four sections.
    EXPECT_TRUE(grid.keywords().isEmpty());
    EXPECT_EQ(1, backs);
    EXPECT_EQ(4, view->numberOfSections());
    EXPECT_DOUBLE_EQ(36, view->frameForSupplementary(CVElementKind::Header, 0)->height());
}

// The engine does not import a truncated picture at all; a picture whose thumbnail cannot be
// decoded keeps its tile and shows the video icon on the image view's background.
TEST(LibraryGridPlaceholder, APictureWithoutThumbnailShowsTheVideoIconOnItsTile) {
    // A media resource without a thumbnail. It is declared before the group and the grid because
    // the leaf node is built on its address; locals are destroyed in reverse order, so the
    // resource outlives both.
    class Undecodable : public MediaFileResource {
    public:
        Undecodable() : MediaFileResource(nullptr, "broken") { SetTitle("/m/broken.png"); }
    } broken;
    auto pictures = std::make_shared<AppMediaGroup>(
        nullptr, QStringLiteral("Picture"),
        LibraryNodeList{MakeLibraryLeaf(LibraryNodeClass::Image, &broken)->asLibraryNode()});
    pictures->setTag(2);
    VEResourceViewController grid(1, nullptr);
    // The grid has no bridge here, so its groups come from this function. The lambda holds a
    // shared pointer and thereby keeps the group alive for as long as the grid can ask for it.
    grid.setMediaSource([pictures] { return LibraryNodeList{pictures}; });
    grid.resize(600, 400);
    grid.show();
    grid.updateSortType(0, QString(), true, true);
    QApplication::processEvents();
    MouseTrackingCollectionView* view = grid.collectionView();
    ASSERT_EQ(1, view->numberOfSections());
    ASSERT_EQ(2, view->numberOfItemsInSection(0));
    // First makes sure that the node really has no thumbnail; without that the pixels below would
    // prove nothing about the placeholder icon.
    EXPECT_TRUE(AppNode(grid.baseNodeAtIndexPath({0, 1}))->thumb().isNull());
    const QImage shot = view->viewport()->grab().toImage();
    const QRectF image = ResourceGridItem::imageRect(QRectF(view->viewportRectForItem({0, 1})));
    // Sampled three pixels inside the image area, away from its edge, where the background shows
    // beside the icon.
    EXPECT_EQ(QColor(0x2e, 0x2e, 0x2e), shot.pixelColor((image.topLeft() + QPointF(3, 3)).toPoint()));
    // The icon's play mark, grey, in the middle.
    const QColor centre = shot.pixelColor(image.center().toPoint());
    // The mark's grey is 0x9a = 154, so red may lie between 142 and 166 to allow for smoothing in
    // the drawn icon. Red and blue nearly equal mean that the colour is neutral and not tinted.
    EXPECT_NEAR(0x9a, centre.red(), 12);
    EXPECT_NEAR(centre.red(), centre.blue(), 4);
}

// A transitions grid has no add tiles and keeps one item selected at a time, unlike the media
// grid. The titles grid, over the same bridge, shows the group "Title" but not "Text".
TEST_F(LibraryGrid, TransitionsSelectOneAndTitlesShowOnlyGroups) {
    // The family has to be set before Start(), since its function fills the engine's lists that
    // the grids read afterwards. Each title becomes a group of two effects, "Wipe" giving
    // "fx-Wipe1" and "fx-Wipe2".
    families.videoEffects = std::make_unique<BodyFamily>([](CApplication* app) {
        auto addGroups = [](ResourceLists* list, const std::vector<std::string>& titles) {
            for (const std::string& title : titles) {
                auto* group = new ResourceList();
                group->SetTitle(title);
                group->AddChild(new Transition("fx-" + title + "1", title + " one"));
                group->AddChild(new Transition("fx-" + title + "2", title + " two"));
                list->AddChild(group);
            }
        };
        addGroups(app->GetResourceLists(CApplication::LIST_VIDEO_TRANSITIONS), {"Wipe", "Slide"});
        addGroups(app->GetResourceLists(CApplication::LIST_TEXT_EFFECTS), {"Title", "Text"});
    });
    ASSERT_TRUE(Start());
    VEResourceViewController transitions(3, wrapper.get());
    Show(transitions);
    transitions.updateSortType(transitions.sortType(), QString(), transitions.ascend(), true);
    QApplication::processEvents();
    MouseTrackingCollectionView* view = transitions.collectionView();
    // The favourites section comes first and is shown even while it is empty, so the groups from
    // the engine begin at section 1.
    ASSERT_EQ(3, view->numberOfSections());  // Favorite, Wipe, Slide
    EXPECT_EQ(0, view->numberOfItemsInSection(0));
    ASSERT_EQ(2, view->numberOfItemsInSection(1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Centre(transitions, {1, 0}));
    // With the control key the second item replaces the first, where the media grid would have
    // kept both.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(transitions, {1, 1}));
    EXPECT_EQ((std::set<CVIndexPath>{{1, 1}}), view->selectionIndexPaths());
    EXPECT_EQ(QString(kTransitionDragType), AppNode(transitions.selectedMedias()[0])->dragURI());

    VEResourceViewController titles(2, wrapper.get());
    Show(titles);
    titles.updateSortType(titles.sortType(), QString(), titles.ascend(), true);
    ASSERT_EQ(2, titles.collectionView()->numberOfSections());  // Favorite and Title; "Text" is no group
    EXPECT_EQ(QStringLiteral(" Title (2)"), titles.headerTitle(1));
}

}  // namespace

// A grid scrolled down a long library stays where it was when a drop makes it reload (its badges):
// the tile under the pointer before the reload is the tile under it after, at the bottom as in
// between, so that the next press there takes that tile instead of a section's empty room.
TEST_F(LibraryGrid, AReloadKeepsTheGridWhereItWasScrolled) {
    StartProject();
    QStringList clips;
    for (int i = 0; i < 20; ++i) {
        // Twenty distinct colours give twenty distinct clips. The red part runs from 40 (0x28) to
        // 230 (0xe6), which stays within two hex digits, so every string has eight characters and
        // fits the buffer.
        char colour[16];
        std::snprintf(colour, sizeof colour, "0x%02x4060", 40 + 10 * i);
        clips << Clip(colour);
    }
    Import(clips);
    VEResourceViewController grid(1, wrapper.get());
    // Deliberately small, so that 21 tiles need far more height than there is; the check on the
    // scroll range below guards that assumption.
    grid.resize(420, 360);
    grid.show();
    QApplication::processEvents();
    grid.updateSortType(0, QString(), true, true);
    QApplication::processEvents();
    MouseTrackingCollectionView* view = grid.collectionView();
    QScrollBar* scroller = view->verticalScrollBar();
    ASSERT_EQ(view->numberOfItemsInSection(0), 21) << "twenty videos and the add tile";
    ASSERT_GT(scroller->maximum(), 600) << "the library is longer than the grid";
    // The list is filled before the first pass, so both positions come from the layout as it was
    // then: the very bottom and the middle.
    for (const int value : {scroller->maximum(), scroller->maximum() / 2}) {
        SCOPED_TRACE(value);
        scroller->setValue(value);
        QApplication::processEvents();
        // The middle of the first tile wholly in view.
        std::optional<QPoint> probe;
        for (int section = 0; !probe && section < view->numberOfSections(); ++section) {
            for (int item = 0; !probe && item < view->numberOfItemsInSection(section); ++item) {
                const QRect r = view->viewportRectForItem(CVIndexPath{section, item});
                // A tile cut off by the viewport's edge does not count. Its centre could lie
                // outside the viewport, where no press could reach it.
                if (view->viewport()->rect().contains(r)) {
                    probe = r.center();
                }
            }
        }
        ASSERT_TRUE(probe.has_value()) << "a tile in view";
        const std::optional<CVIndexPath> before = view->indexPathForItemAt(*probe);
        ASSERT_TRUE(before.has_value()) << "a tile under the probe";
        // Passes the grid its own sort type, keywords and direction, so the contents and their
        // order stay the same and any movement can only come from the reload itself.
        grid.updateSortType(grid.sortType(), grid.keywords(), grid.ascend(), false);
        QApplication::processEvents();
        // The scroll value alone would not be enough: the layout could shift under an unchanged
        // value. Hence the tile under the same point is compared as well.
        EXPECT_EQ(scroller->value(), value);
        EXPECT_EQ(view->indexPathForItemAt(*probe), before);
    }
}
