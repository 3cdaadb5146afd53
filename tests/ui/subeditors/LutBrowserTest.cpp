// The colour editor's LUT browser over a real clip and the real LUT manager: the four groups, the
// order of their LUTs, favourites, choosing the clip's LUT (blocked while the loader thread prepares
// it), removal from a group and the start on the clip's LUT.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LutBrowserFixture.h"
#include "controls/CellSlider.h"

namespace luttest {
namespace {


// Opens the colour editor on a clip and drives it by clicks on groups, cells and stars, then
// compares what the browser shows with the clip's LUT and with LutMgr. Expectations use LUT names,
// and IndexOf turns a name into a cell position in the group now shown, so a lookup has to follow
// the ChooseGroup that brings the LUT into view. Changes to the clip are counted through SubSteps,
// taken before the action and compared after it. The tests that choose a LUT also wait for
// compileLut to turn false, because the list ignores clicks until then.
TEST_F(LutBrowserTest, GroupsListTheirLutsInPlainOrderAfterNoneAndShareOneEntryPerLut) {
    Open();
    EXPECT_EQ(editor->selectedLutGroup(), 0);
    // The position of a title is the group number used by ChooseGroup, selectedLutGroup and
    // getCurrentDataSourceAt: 0 is Lifestyle, 2 is Landscape, 3 is Favorite.
    EXPECT_EQ(editor->lutGroupControl()->titles(),
              (QStringList{QStringLiteral("Lifestyle"), QStringLiteral("Portrait"), QStringLiteral("Landscape"),
                           QStringLiteral("Favorite")}));
    // "W" before "Z" before "a"; "Z-None" ("-" is below "e") before "Zeta".
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(0)), (NameList{"None", "Wave", "Z-None", "Zeta", "alpha"}));
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(1)), (NameList{"None", "Portra"}));
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(2)), (NameList{"None", "Hills", "Wide", "Zeta"}));
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(3)), (NameList{"None", "Hills", "Wave"}));
    EXPECT_EQ(Shown(), (NameList{"None", "Wave", "Z-None", "Zeta", "alpha"}));
    EXPECT_EQ(editor->selectedLutIndex(), 0) << "no LUT: \"None\" is selected";
    // Zeta stands at index 3 in both lists: after None, Wave and Z-None in Lifestyle, after None,
    // Hills and Wide in Landscape. The entries themselves are compared, not their names.
    EXPECT_EQ(editor->getCurrentDataSourceAt(0)[3], editor->getCurrentDataSourceAt(2)[3])
        << "one entry for Zeta in Lifestyle and Landscape";
    EXPECT_NE(editor->getCurrentDataSourceAt(0)[0], editor->getCurrentDataSourceAt(1)[0]) << "a None per list";

    // The cells: pictures from the thumbnails (none for a file that is no picture), the user icon
    // without one; "None" by its name, so the user LUT shown as "None" keeps its star and menu.
    struct Cell {
        // Name finds the cell, text is the title it shows. They differ for Z-None, whose title is
        // "None" and which must still behave as a user LUT.
        const char* name;
        const char* text;
        bool image;
        bool star;
        bool menu;
    };
    const Cell cells[] = {{"None", "None", true, false, false},  {"Wave", "Wave", true, true, true},
                          {"Z-None", "None", true, true, true},  {"Zeta", "Zeta", true, true, true},
                          {"alpha", "alpha", false, true, true}};
    for (const Cell& c : cells) {
        VCColorLutItem* item = editor->lutItemAt(IndexOf(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->text(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(!item->image().isNull(), c.image) << c.name;
        EXPECT_EQ(!item->favButtonHidden(), c.star) << c.name;
        EXPECT_EQ(item->view().present_block(), c.menu) << c.name;
    }
    // Wide and Hills are not in Lifestyle, so Landscape has to be shown before their cells can be
    // looked up.
    ChooseGroup(2);
    ASSERT_NE(editor->lutItemAt(IndexOf("Wide")), nullptr);
    EXPECT_TRUE(editor->lutItemAt(IndexOf("Wide"))->image().isNull()) << "a picture beyond the size limit is not decoded";
    EXPECT_FALSE(editor->lutItemAt(IndexOf("Hills"))->image().isNull());
    ChooseGroup(0);
    // Wave is in the Favorite list above and Zeta is not, so their stars start on and off.
    EXPECT_EQ(editor->lutItemAt(IndexOf("Wave"))->favButtonState(), 1);
    EXPECT_EQ(editor->lutItemAt(IndexOf("Zeta"))->favButtonState(), 0);
    EXPECT_FALSE(editor->addLutButton()->isHidden());
    EXPECT_TRUE(editor->noFavorateView()->isHidden());

    // Control-click and right click open "Remove" on a LUT; "None" offers nothing.
    LutMenus menus;
    // The recorder's choose is left unset, so the menu is noted but nothing is removed. The count
    // in shown is a running total: 1 here, still 1 after None, 2 after Wave.
    ClickCell(IndexOf("Z-None"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0], (std::vector<QString>{QStringLiteral("Remove")}));
    EXPECT_EQ(editor->selectedLutIndex(), IndexOf("Z-None")) << "the Control-click selected the cell";
    ClickCell(0, Qt::RightButton);
    EXPECT_EQ(menus.shown.size(), 1u) << "no menu for None";
    ClickCell(IndexOf("Wave"), Qt::RightButton);
    EXPECT_EQ(menus.shown.size(), 2u);
}

// A star clicked in an ordinary group changes the Favorite list directly. The same click inside
// Favorite changes the star and LutMgr's flag but leaves the list alone until the group is left.
TEST_F(LutBrowserTest, StarsFeedTheFavoriteGroupWhichKeepsSwitchedOffEntriesUntilTheGroupChanges) {
    Open();
    // Taken before the first star so that the later comparison shows that favourites add no undo
    // step to the clip.
    const int steps = SubSteps();
    ChooseGroup(1);
    ClickStar(IndexOf("Portra"));
    EXPECT_TRUE(LutMgr::instance().isFavorite("Portra"));
    EXPECT_EQ(editor->selectedLutIndex(), 0) << "the star does not select its cell";
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(3)), (NameList{"None", "Hills", "Wave", "Portra"}))
        << "appended at once";
    // The rebuild is what sorts: Portra was appended behind Wave and now moves in front of it.
    editor->InitLut();
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(3)), (NameList{"None", "Hills", "Portra", "Wave"}))
        << "in name order after the rebuild";
    EXPECT_EQ(SubSteps(), steps) << "favourites are the catalogue's, not the clip's";

    // Switched off in Lifestyle: gone from the favourites at once.
    ChooseGroup(0);
    ClickStar(IndexOf("Wave"));
    EXPECT_FALSE(LutMgr::instance().isFavorite("Wave"));
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(3)), (NameList{"None", "Hills", "Portra"}));

    // Inside Favorite: the entry stays, star off, until another group is chosen.
    ChooseGroup(3);
    EXPECT_TRUE(editor->addLutButton()->isHidden());
    EXPECT_TRUE(editor->addLutMsgLabel()->isHidden());
    // Hills is switched off while Favorite is shown, so its cell must stay and can be switched on
    // again from the same place.
    ClickStar(IndexOf("Hills"));
    EXPECT_EQ(Shown(), (NameList{"None", "Hills", "Portra"}));
    EXPECT_EQ(editor->lutItemAt(IndexOf("Hills"))->favButtonState(), 0);
    EXPECT_FALSE(editor->lutItemAt(IndexOf("Hills"))->view().present_block()) << "no menu in the favourites";
    ClickStar(IndexOf("Portra"));
    // Leaving the group drops both switched-off entries, Hills and Portra. Wave went earlier, so
    // None alone remains in the data.
    ChooseGroup(2);
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(3)), (NameList{"None"}));

    // An empty Favorite group: no cell at all, no add button, the notice centred.
    ChooseGroup(3);
    // The data source still holds its None entry here, yet the list reports zero cells. The two
    // counts differ on purpose for an empty Favorite group.
    EXPECT_EQ(editor->lutList()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(editor->addLutButton()->isHidden());
    EXPECT_TRUE(editor->addLutMsgLabel()->isHidden());
    QWidget* notice = editor->noFavorateView();
    ASSERT_TRUE(notice->isVisible());
    const QWidget* holder = notice->parentWidget();
    EXPECT_EQ(holder, editor->lutList()->parentWidget()) << "placed in the list's superview";
    // One pixel of tolerance covers the integer halving: a spare width of 201 gives 100 here, and
    // a notice placed at 101 is accepted too.
    EXPECT_LE(std::abs(notice->x() - (holder->width() - notice->width()) / 2), 1);
    EXPECT_LE(std::abs(notice->y() - (holder->height() - notice->height()) / 2), 1);
    ChooseGroup(0);
    EXPECT_TRUE(notice->isHidden());
    EXPECT_FALSE(editor->addLutButton()->isHidden());
}

// A LUT can be in several groups, and the highest group number wins. Wave is in Lifestyle and
// Favorite and opens 3, Zeta is in Lifestyle and Landscape and opens 2, while alpha and Portra
// have one group each.
TEST_F(LutBrowserTest, TheEditorOpensOnTheLastGroupHoldingTheClipsLutWithItSelected) {
    struct Case {
        const char* lut;
        int group;
    };
    for (const Case c : {Case{"Wave", 3}, Case{"Zeta", 2}, Case{"alpha", 0}, Case{"Portra", 1}}) {
        // The LUT is set before Open because the start group and the selection are chosen from the
        // clip while the editor opens.
        attribute->setLut(c.lut, nullptr);
        Open();
        EXPECT_EQ(editor->selectedLutGroup(), c.group) << c.lut;
        EXPECT_EQ(editor->selectedLutIndex(), IndexOf(c.lut)) << c.lut;
        EXPECT_FALSE(editor->addLutButton()->isHidden()) << "the start does not hide the add button";
        window->setQuitType(1);
        window->close();
        // The window is destroyed after it has hidden, so a round does not cut its own closing
        // short and the next Open starts with a fresh editor.
        ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
        window.reset();
    }
}

TEST_F(LutBrowserTest, AChosenLutIsOneStepAndBlocksTheListUntilTheLoaderHasPreparedIt) {
    Open();
    // Set before the steps are counted, so the strength change is not part of the total checked at
    // the end.
    editor->propertyMgr()->setStrength(0.4f);
    const int steps = SubSteps();
    const VColorViewController::Row& strength = editor->strengthRow();
    EXPECT_FALSE(strength.field->isEnabled());

    // The loader needs the compile context: held here, the LUT stays unprepared.
    ShaderCompiler::instance().makeCurrent();
    ClickCell(IndexOf("Zeta"));
    // The state is copied into locals while the context is held. After doneCurrent the loader may
    // finish, and a check made then could see the wait already over.
    const bool blocked = editor->compileLut();
    ClickCell(IndexOf("Wave"));
    const QString afterSecondClick = editor->propertyMgr()->getLut();
    const int selectedAfterSecondClick = editor->selectedLutIndex();
    ShaderCompiler::instance().doneCurrent();
    EXPECT_TRUE(blocked) << "the choice waits for the loader";
    EXPECT_EQ(afterSecondClick, QStringLiteral("Zeta")) << "a click while preparing changes nothing";
    EXPECT_EQ(selectedAfterSecondClick, IndexOf("Zeta"));
    EXPECT_TRUE(strength.field->isEnabled()) << "a LUT enables the strength row";
    EXPECT_EQ(strength.field->text(), QStringLiteral("0.40")) << "with the kept strength";
    ASSERT_TRUE(SpinUntil([&] { return !editor->compileLut(); }, 10000)) << "the loader's report ends the wait";

    // The same click that was ignored above takes effect now that the loader has reported.
    ClickCell(IndexOf("Wave"));
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("Wave"));
    ASSERT_TRUE(SpinUntil([&] { return !editor->compileLut(); }, 10000));
    ClickCell(0);
    EXPECT_FALSE(editor->compileLut()) << "None waits for nothing";
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("None"));
    EXPECT_FALSE(strength.field->isEnabled());
    // Zeta, Wave and None make three steps. The ignored click on Wave adds none.
    EXPECT_EQ(SubSteps(), steps + 3) << "each choice is one step";
    // Undo takes back the last step, the choice of None, so the clip returns to Wave.
    editor->onUndoAction();
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("Wave"));
    EXPECT_EQ(editor->selectedLutIndex(), IndexOf("Wave")) << "the rebuild after undo selects the clip's LUT";
}

// Zeta belongs to Lifestyle and Landscape. Removing it from the shown group clears the clip's LUT
// even though the LUT itself lives on in the other group.
TEST_F(LutBrowserTest, RemovingTheClipsLutFromAGroupIsOneStepThatDontSaveTakesBack) {
    attribute->setLut("Zeta", nullptr);
    Open();
    ASSERT_EQ(editor->selectedLutGroup(), 2);
    ChooseGroup(0);
    ASSERT_EQ(editor->selectedLutIndex(), IndexOf("Zeta"));
    const int steps = SubSteps();
    LutMenus menus;
    // With choose set, the recorder triggers that entry, so the next menu really removes the LUT.
    menus.choose = QStringLiteral("Remove");
    ClickCell(IndexOf("Zeta"), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(editor->propertyMgr()->getLut(), QStringLiteral("None"));
    EXPECT_EQ(editor->selectedLutIndex(), 0) << "None is selected";
    EXPECT_EQ(Shown(), (NameList{"None", "Wave", "Z-None", "alpha"}));
    EXPECT_EQ(Names(editor->getCurrentDataSourceAt(2)), (NameList{"None", "Hills", "Wide", "Zeta"})) << "still in Landscape";
    // The manager names its categories from one: group3 is the group at index 2, Landscape.
    EXPECT_EQ(LutMgr::instance().getLutInfo("Zeta").categories, (std::vector<std::string>{"group3"}));
    EXPECT_EQ(SubSteps(), steps + 1) << "the clip's loss of its LUT is one step";
    EXPECT_FALSE(editor->strengthRow().field->isEnabled());

    // Removing a LUT from its only group takes it out of the catalogue file.
    ClickCell(IndexOf("alpha"), Qt::RightButton);
    EXPECT_FALSE(LutMgr::instance().hasLut("alpha"));
    // The name is searched with its quotes, so it must be a complete JSON string and a longer name
    // containing it would not count.
    EXPECT_EQ(fwtest::readText(env->appSupport + "/lut.json").find("\"alpha\""), std::string::npos);
    EXPECT_EQ(SubSteps(), steps + 1) << "another LUT's removal records nothing";

    // The answer is queued before the close, because the close puts up the question that uses it.
    alerts.answers.push_back(SubWindowClosing::DontSave);
    window->close();
    ASSERT_TRUE(SpinUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(alerts.texts.size(), 1u) << "the close asked: the clip's LUT had changed";
    bool empty = true;
    // Don't Save undoes the clip's change. The LUT is still known to the manager through
    // Landscape, so the clip can have it back.
    EXPECT_EQ(attribute->getLut(&empty).name, "Zeta") << "Don't Save gives the clip its LUT back";
}

}  // namespace
}  // namespace luttest
