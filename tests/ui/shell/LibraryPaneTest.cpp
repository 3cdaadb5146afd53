// The editor view's library pane over a real application wrapper: switching the four grids, the
// icon-size, sort, add and remove menus (answered by the test), the end of an import and a
// recording's drop on the timeline.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "EditorOpsFixture.h"
#include "controls/LSegmentControl.h"
#include "controls/MouseOverButton.h"
#include "controls/StepSlider.h"
#include "library/VEResourceViewController.h"
#include "model/BlockBase.h"
#include "model/MainTimeline.h"
#include "shell/EditorLibraryImport.h"
#include "shell/EditorLibraryPane.h"
#include "support/MediaFixtures.h"
#include "util/NotificationCenter.h"

namespace {

// Drives the library pane through its real widgets: a test builds the editor view with Make(),
// clicks a button, switches the segment control or starts an import, then checks the grid, the
// wrapper or the slider. A menu or dialog would wait for a user, so ScriptedMenus and
// ScriptedModals run the callback in answer instead and record what was shown; the answer has to
// be set before the click. Imports end later on the event loop, so the tests spin until a flag set
// by the end callback or the notification turns true, then call Idle() before they read the
// library.
class LibraryPaneTest : public EditorOpsFixture {
protected:
    EditorLibraryPane* pane() { return view->libraryPane(); }
};

TEST_F(LibraryPaneTest, SwitchingGridsKeepsTheIconSizeAndEnablesRemoveForMediaOnly) {
    ASSERT_TRUE(Make());
    EditorLibraryPane* p = pane();
    struct Grid {
        int index;
        int type;
    };
    // The grid's index and its type are different numbers: index 1 has type 3 and index 2 has type
    // 2, so neither can stand in for the other.
    for (const Grid& g : {Grid{0, 1}, Grid{1, 3}, Grid{2, 2}, Grid{3, 4}}) {
        // The size chosen in the grid shown so far travels to the next one.
        p->currentResourceVC()->setIconSizeValue(1.0 + g.index * 0.5);
        // Typed before the switch, so the empty field and empty keywords checked below can only
        // come from the switch itself.
        view->searchField()->setText(QStringLiteral("abc"));
        // The segment control's choice switches the grid.
        view->resourceSegment()->selectBlock(g.index, QString());
        // An ASSERT, since the checks that follow read the current grid and would describe the
        // wrong one if the switch had not happened.
        ASSERT_EQ(p->currentResourceViewIndex(), g.index);
        EXPECT_EQ(p->currentResourceVC()->type(), g.type);
        EXPECT_TRUE(p->currentResourceVC()->isVisibleTo(view.get()));
        EXPECT_EQ(p->removeButton()->isEnabled(), g.index == 0) << g.index;
        EXPECT_TRUE(view->searchField()->text().isEmpty());
        EXPECT_TRUE(p->currentResourceVC()->keywords().isEmpty());
        // The size was written to the grid shown before the switch and is read from the one shown
        // after it. For index 2 that is 1.0 + 2 * 0.5 = 2.0, set while grid 1 was current.
        EXPECT_DOUBLE_EQ(p->currentResourceVC()->iconSizeValue(), 1.0 + g.index * 0.5);
    }
    // The loop ended on index 3, so the other three grids must be hidden. isVisibleTo asks whether
    // a grid would show if the view did, which works even when the view is not on screen.
    for (VEResourceViewController* grid : {p->mResourceVC(), p->ttResourceVC(), p->teResourceVC()}) {
        EXPECT_FALSE(grid->isVisibleTo(view.get()));
    }
    // Back to the media grid: the remove button must come back to life after being disabled, and
    // the filter check below reads mResourceVC, which must be the grid shown.
    view->resourceSegment()->selectBlock(0, QString());
    EXPECT_TRUE(p->removeButton()->isEnabled());
    // Typing filters the shown grid.
    view->searchField()->setText(QStringLiteral("clip"));
    EXPECT_EQ(p->mResourceVC()->keywords(), QStringLiteral("clip"));
}

TEST_F(LibraryPaneTest, IconSizeMenuStepsByWholeStepsAndMovesItsSlider) {
    ASSERT_TRUE(Make());
    ScriptedMenus menus;
    // Starts at a value the slider cannot end on, so a menu callback that never ran or stopped
    // early fails the last check of this part.
    double sliderAfter = -1;
    menus.answer = [&sliderAfter](QMenu& menu) {
        QWidget* holder = menu.findChild<QWidget*>(QStringLiteral("iconLargerButton"))->parentWidget();
        auto* larger = holder->findChild<MouseOverButton*>(QStringLiteral("iconLargerButton"));
        auto* slider = holder->findChild<StepSlider*>(QStringLiteral("iconSizeSlider"));
        // Inside the lambda a failed ASSERT leaves only the lambda, not the test. sliderAfter then
        // keeps its -1 and the check after the click fails too.
        ASSERT_EQ(slider->geometry(), QRect(26, 0, 200, 26));
        EXPECT_FALSE(slider->showCenterDistance());
        EXPECT_EQ(slider->numberOfTickMarks(), 5);
        EXPECT_EQ(slider->tag(), EditorLibraryPane::kIconSlider);
        EXPECT_DOUBLE_EQ(slider->doubleValue(), 1.0) << "the grid's size";
        // Two clicks from 1.0 go to 2.0 and then 3.0, the value expected of both slider and grid.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(larger, Qt::LeftButton);
        }
        sliderAfter = slider->doubleValue();
    };
    // Set before the menu opens, because the slider takes its first value from the grid and the
    // callback expects 1.0.
    pane()->mResourceVC()->setIconSizeValue(1.0);
    QTest::mouseClick(pane()->gridButton(), Qt::LeftButton);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.anchors[0], pane()->gridButton());
    EXPECT_EQ(menus.points[0], QPoint(-100, 22));
    EXPECT_NEAR(pane()->mResourceVC()->iconSizeValue(), 3.0, 1e-9);
    EXPECT_NEAR(sliderAfter, 3.0, 1e-9);

    // Dragging the slider sets the grid's size; the smaller button steps down to the whole step
    // below, and at the ends the size stays in the slider's range.
    menus.answer = [](QMenu& menu) {
        auto* slider = menu.findChild<StepSlider*>(QStringLiteral("iconSizeSlider"));
        auto* smaller = menu.findChild<MouseOverButton*>(QStringLiteral("iconSmallerButton"));
        // Setting the value and then sending the action stands in for a drag. 2.4 is no whole
        // step, so one click on the smaller button must land on 2.0 and not on 1.4.
        slider->setDoubleValue(2.4);
        slider->sendAction();
        QTest::mouseClick(smaller, Qt::LeftButton);
        EXPECT_NEAR(slider->doubleValue(), 2.0, 1e-9);
        // One click more than the range allows: 2.0 goes to 1.0, then 0.0, and the third click
        // must leave it at 0.0.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(smaller, Qt::LeftButton);
        }
        EXPECT_NEAR(slider->doubleValue(), 0.0, 1e-9);
    };
    QTest::mouseClick(pane()->gridButton(), Qt::LeftButton);
    EXPECT_NEAR(pane()->mResourceVC()->iconSizeValue(), 0.0, 1e-9);
}

TEST_F(LibraryPaneTest, SortMenuShowsTheGridsOrderAndSortsIt) {
    ASSERT_TRUE(Make());
    ScriptedMenus menus;
    struct Case {
        int index;
        const char* third;
    };
    // The third entry's text depends on the grid, but its action is kSortDateCreated in all three
    // cases and leads to sort type 2.
    for (const Case& c : {Case{0, "Date Created"}, Case{2, "Sort Type"}, Case{1, "Sort Type"}}) {
        view->resourceSegment()->selectBlock(c.index, QString());
        VEResourceViewController* grid = pane()->currentResourceVC();
        // Gives each grid the same known start, type 1 and descending, which the menu must show as
        // the checked items Duration and Descending.
        grid->updateSortType(1, QString(), false, true);
        std::vector<std::string> checked;
        menus.answer = [&checked](QMenu& menu) {
            // The checked items are collected before Choose triggers an action, since the choice
            // changes the sort they describe.
            for (QAction* action : menu.actions()) {
                if (action->isChecked()) {
                    checked.push_back(action->text().toStdString());
                }
            }
            ScriptedMenus::Choose(menu, EditorLibraryPane::kSortDateCreated);
        };
        QTest::mouseClick(pane()->sortButton(), Qt::LeftButton);
        EXPECT_EQ(menus.shown.back(), (std::vector<std::string>{"Name", "Duration", c.third, "-", "Ascending", "Descending"}));
        EXPECT_EQ(menus.points.back(), QPoint(-50, 22));
        EXPECT_EQ(checked, (std::vector<std::string>{"Duration", "Descending"}));
        EXPECT_EQ(grid->sortType(), 2);
        EXPECT_FALSE(grid->ascend());
        // The second answer picks only the order. The type must stay 2, and the keywords set just
        // below must survive the new sort.
        menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, EditorLibraryPane::kAscending); };
        grid->setKeywords(QStringLiteral("k"));
        QTest::mouseClick(pane()->sortButton(), Qt::LeftButton);
        EXPECT_EQ(grid->sortType(), 2) << "the order item keeps the sort type";
        EXPECT_TRUE(grid->ascend());
        EXPECT_EQ(grid->keywords(), QStringLiteral("k"));
    }
}

TEST_F(LibraryPaneTest, AnImportWhileTheEffectsShowMarksTheMediaSegmentAndKeepsTheGrid) {
    ASSERT_TRUE(Make());
    // Puts the segment's mark and the shown grid both at 3, so that the notification's effect on
    // each can be told apart.
    view->resourceSegment()->setSelectedIndexSilently(3);
    view->resourceSegment()->selectBlock(3, QString());
    view->searchField()->setText(QStringLiteral("x"));
    view->searchField()->setFocus();
    // No event loop runs between this post and the checks, so the pane has to react within the
    // call.
    NotificationCenter::defaultCenter().post(QStringLiteral("AddMediaResourceDidFinish"), pane()->mResourceVC());
    EXPECT_EQ(view->resourceSegment()->selectedIndex(), 0);
    // Segment and grid disagree here on purpose: the mark moves to 0 while the grid stays at 3.
    EXPECT_EQ(pane()->currentResourceViewIndex(), 3) << "the effects stay shown";
    EXPECT_EQ(pane()->currentResourceVC(), pane()->veResourceVC());
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    EXPECT_FALSE(view->searchField()->hasFocus());
}

TEST_F(LibraryPaneTest, AddMenuOffersMediasAndAFolder) {
    ASSERT_TRUE(Make());
    ScriptedMenus menus;
    ScriptedModals modals;
    menus.answer = [](QMenu& menu) { ScriptedMenus::Choose(menu, EditorLibraryPane::kAddFolder); };
    // No real file mode is -1, so a dialog that never ran cannot pass for one in directory mode.
    int folderMode = -1;
    modals.answer = [&folderMode](QDialog& dialog) {
        // The callback receives a plain QDialog, so the mode is read by its Qt property name.
        // Rejected then ends the dialog with nothing chosen and nothing imported.
        folderMode = dialog.property("fileMode").toInt();
        return QDialog::Rejected;
    };
    QTest::mouseClick(pane()->addSourceButton(), Qt::LeftButton);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], (std::vector<std::string>{"Add Medias...", "Add Folder..."}));
    EXPECT_EQ(menus.points[0], QPoint(0, pane()->addSourceButton()->height()));
    ASSERT_EQ(modals.names.size(), 1u) << "the open dialog ran";
    EXPECT_EQ(modals.names[0], "LibraryOpenPanel");
    EXPECT_EQ(folderMode, 2) << "QFileDialog::Directory";
}

TEST_F(LibraryPaneTest, ARecordingImportLandsOnTheTimelineAtThePlayStart) {
    ASSERT_TRUE(Make());
    const std::string wav = scratch / "voice.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", wav}));
    // Position and flag are both set before the import starts, because the drop reads them when
    // the import ends.
    view->setPlayStartPos(12000);
    pane()->setAutoAddRecordFile(true);
    bool announced = false;
    // Observed before LoadRecording is called, so that the notification cannot be missed. The
    // observer stays registered for the second import as well.
    NotificationCenter::defaultCenter().observe(QStringLiteral("AddMediaResourceDidFinish"), view.get(),
                                                [&announced](QObject*, const QVariantMap&) { announced = true; });
    libraryimport::LoadRecording(pane()->mResourceVC(), QString::fromStdString(wav));
    ASSERT_TRUE(SpinUntil([&] { return announced; }, 60000));
    // Lets work queued behind the notification finish before the timeline is read.
    Idle();
    EXPECT_FALSE(pane()->autoAddRecordFile()) << "one drop per recording";
    const std::vector<double> starts = BlockStarts(*wrapper);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NEAR(starts[0], 12000, 1.0);

    // A later import is not dropped.
    const std::string second = scratch / "second.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=frequency=220:duration=1", second}));
    // The same observer sets this flag again, so it must be cleared first or the wait below would
    // end at once.
    announced = false;
    libraryimport::LoadRecording(pane()->mResourceVC(), QString::fromStdString(second));
    ASSERT_TRUE(SpinUntil([&] { return announced; }, 60000));
    Idle();
    // Still one block: the first drop cleared the flag, and nothing set it again.
    EXPECT_EQ(BlockStarts(*wrapper).size(), 1u);
}

TEST_F(LibraryPaneTest, AClosedProjectLeavesNoItemInTheGridsAndALoadedOneShowsItsOwn) {
    ASSERT_TRUE(Make());
    const std::string clip = scratch / "closed.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", clip}));
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(clip));
    ASSERT_NE(node, nullptr);
    VEResourceViewController* grid = pane()->mResourceVC();
    // Type and order are the grid's own, so neither changes. The call comes before the lookup,
    // which needs the new node to be listed.
    grid->updateSortType(grid->sortType(), QString(), grid->ascend(), true);
    ASSERT_TRUE(grid->indexPathOfBaseNode(node).has_value());
    // Leaves the media grid, so that finding it current after the reload proves that the reload
    // chose it.
    pane()->switchResourceContainerToIndex(2);

    wrapper->closeProject();
    Idle();
    QCoreApplication::processEvents();
    // The test still holds the node, so it can ask for that very item after the close. The
    // reference is dropped before the next project is made.
    EXPECT_FALSE(grid->indexPathOfBaseNode(node).has_value()) << "the closed project's item is gone";
    EXPECT_TRUE(grid->displayGroups().isEmpty());
    node.reset();

    // A new project, then the editor's refresh after a load: the media grid is chosen again and
    // shows that project's library (its groups, without the closed project's item).
    NewDemoProject();
    Idle();
    view->projectLoader()->reloadTimelineDataAndUI();
    EXPECT_EQ(pane()->currentResourceVC(), grid);
    EXPECT_FALSE(grid->displayGroups().isEmpty());
    // The new library has groups to show, yet the old clip's path finds nothing in it.
    EXPECT_EQ(wrapper->searchMediaNode(QString::fromStdString(clip)), nullptr);
}

TEST_F(LibraryPaneTest, RemoveUnusedResourceRemovesAndSaves) {
    ASSERT_TRUE(Make());
    const std::string clip = scratch / "unused.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", clip}));
    bool ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(clip)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    // The clip must be known now, or the null result after the removal would prove nothing.
    ASSERT_NE(wrapper->searchMediaNode(QString::fromStdString(clip)), nullptr);
    ScriptedMenus menus;
    ScriptedModals modals;
    menus.answer = [](QMenu& menu) {
        QAction* unused = ScriptedMenus::Item(menu, QStringLiteral("Remove Unused Resource"));
        ASSERT_NE(unused, nullptr);
        unused->trigger();
    };
    QTest::mouseClick(pane()->removeButton(), Qt::LeftButton);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], (std::vector<std::string>{"Remove Unused Resource", "Remove Selected Resource"}));
    Idle();
    EXPECT_EQ(wrapper->searchMediaNode(QString::fromStdString(clip)), nullptr);
    EXPECT_FALSE(wrapper->needSaveProject()) << "saved, waiting for the save's end";
    EXPECT_TRUE(modals.names.empty()) << "no failure to show";

    // A selected item removed: gone, and saved once the grid has removed it.
    const std::string selected = scratch / "selected.wav";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", selected}));
    ended = false;
    wrapper->loadMediaFiles({QString::fromStdString(selected)}, nullptr, false, {}, {}, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, 60000));
    Idle();
    const std::shared_ptr<ILibraryNode> node = wrapper->searchMediaNode(QString::fromStdString(selected));
    ASSERT_NE(node, nullptr);
    VEResourceViewController* grid = pane()->mResourceVC();
    grid->updateSortType(grid->sortType(), QString(), grid->ascend(), true);
    const std::optional<CVIndexPath> path = grid->indexPathOfBaseNode(node);
    ASSERT_TRUE(path.has_value());
    // The remove command works on the grid's selection, so the node is turned into an index path
    // and selected first.
    grid->collectionView()->setSelectionIndexPaths({*path});
    // Raised by hand, so that the flag's fall below shows that a save really ran after the
    // deletion.
    wrapper->setNeedSaveProject(true);
    menus.answer = [](QMenu& menu) { ScriptedMenus::Item(menu, QStringLiteral("Remove Selected Resource"))->trigger(); };
    QTest::mouseClick(pane()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(wrapper->searchMediaNode(QString::fromStdString(selected)), nullptr);
    // The node is gone as soon as the click returns, but the save ends later and has to be waited
    // for.
    ASSERT_TRUE(SpinUntil([&] { return !wrapper->needSaveProject(); }, 20000)) << "saved after the deletion";
    EXPECT_TRUE(modals.names.empty());
}

}  // namespace
