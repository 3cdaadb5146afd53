// The track table's context menu and edit actions: item states when it opens, what each item
// sends, and the validation table.
#include <QMenu>

#include "TableTestRig.h"
#include "controls/MenuRunner.h"

using namespace tabletest;

namespace {

// Notes the state of every item when a menu pops up and triggers the one titled `choose`.
class PickingMenus : public MenuRunner {
public:
    void popUp(QMenu& menu, QWidget*, QPoint) override {
        states.clear();
        for (QAction* item : menu.actions()) {
            if (!item->isSeparator()) {
                states[item->text().toStdString()] = item->isEnabled();
            }
        }
        for (QAction* item : menu.actions()) {
            if (item->text().toStdString() == choose && item->isEnabled()) {
                item->trigger();
            }
        }
    }
    std::map<std::string, bool> states;
    std::string choose;
};

struct MenuRig : TableRig {
    MenuRig() { previous = InstallMenuRunner(&menus); }
    ~MenuRig() { InstallMenuRunner(previous); }
    // A right click at a table point (on the row's cell, or on the viewport below the rows).
    void RightClick(QPointF p) {
        QWidget* target = table->viewport();
        QPoint at = At(p);
        const int row = table->rowAtPoint(p);
        if (row >= 0) {
            target = Cell(row);
            at = QPoint(static_cast<int>(p.x() - table->horizontalOffset()), static_cast<int>(p.y() - table->rectOfRow(row).y()));
        }
        // The row cells leave right clicks to the table.
        Press(target, at, Qt::NoModifier, Qt::RightButton);
        Release(target, at, Qt::NoModifier, Qt::RightButton);
    }
    PickingMenus menus;
    MenuRunner* previous = nullptr;
};

}  // namespace

TEST(TableMenu, ItemsFollowTheTimelineTheSelectionAndTheDelegate) {
    MenuRig rig;
    // No clip in any row: "Play Timeline" is disabled; nothing selected: "Delete" too.
    rig.RightClick({300, 90});
    EXPECT_FALSE(rig.menus.states.at("Play Timeline"));
    EXPECT_FALSE(rig.menus.states.at("Delete"));
    EXPECT_TRUE(rig.menus.states.at("Paste"));
    EXPECT_TRUE(rig.menus.states.at("Add Marker in Timeline"));
    // Paste is asked with the row's cell and x from the ruler's origin; the marker with the play-head.
    rig.table->rulerView()->setOriginOffset(10);
    rig.table->rulerView()->setMarkerLocation(77);
    rig.log.clear();
    rig.RightClick({300, 90});
    EXPECT_TRUE(rig.Has("can paste cell 290"));
    EXPECT_TRUE(rig.Has("can add marker 77"));

    TestClip* a = rig.Cell(0)->addClip("a", 0, 1000);
    rig.delegate.canPaste = false;
    rig.delegate.canAddMarker = false;
    rig.RightClick({300, 90});
    EXPECT_TRUE(rig.menus.states.at("Play Timeline"));
    EXPECT_FALSE(rig.menus.states.at("Paste"));
    EXPECT_FALSE(rig.menus.states.at("Add Marker in Timeline"));
    EXPECT_FALSE(rig.menus.states.at("Delete"));
    rig.table->selectClips({a}, false);
    rig.RightClick({300, 90});
    EXPECT_TRUE(rig.menus.states.at("Delete"));
    // Outside every row the paste question has no cell.
    rig.log.clear();
    rig.RightClick({300, 250});
    EXPECT_TRUE(rig.Has("can paste nil 290"));
}

TEST(TableMenu, EachItemSendsItsMessage) {
    MenuRig rig;
    rig.Cell(0)->addClip("a", 0, 1000);
    rig.table->rulerView()->setMarkerLocation(120);
    const struct {
        const char* item;
        QPointF at;
        const char* sent;
    } cases[] = {
        {"Play Timeline", {333, 90}, "play 333"},
        {"Paste", {333, 90}, "paste at cell 333"},
        {"Paste", {333, 250}, "paste"},  // outside every row: the plain paste
        {"Add Marker in Timeline", {333, 90}, "add marker 120"},  // at the play-head, not the click
        {"Add Marker in Timeline", {50, 250}, "add marker 120"},
    };
    for (const auto& c : cases) {
        rig.log.clear();
        rig.menus.choose = c.item;
        rig.RightClick(c.at);
        EXPECT_EQ(rig.log.back(), c.sent) << c.item;
    }
    rig.log.clear();
    rig.menus.choose = "Delete";
    rig.table->selectClips(rig.Cell(0)->clipCells(), false);
    rig.RightClick({333, 90});
    EXPECT_EQ(rig.log.back(), "delete");
}

TEST(TableMenu, ValidationTable) {
    TableRig rig;
    using A = LTimelineTableView::Action;
    const auto check = [&rig](bool selection, bool canPaste) {
        rig.delegate.canPaste = canPaste;
        const struct {
            A action;
            int tag;
            bool enabled;
        } rows[] = {
            {A::Undo, 0, true},         {A::Redo, 0, true},         {A::SelectAll, 0, true},
            {A::Delete, 0, selection},  {A::Copy, 0, selection},    {A::Cut, 0, selection},
            {A::Paste, 0, canPaste},    {A::Split, 0, false},       {A::SplitAll, 2001, true},
            {A::Play, 1000, true},      {A::ContextPaste, 1004, true}, {A::AddMarker, 1014, true},
            {A::Split, 1006, true},     {A::Split, 1005, false},    {A::None, 1000, false},
        };
        for (const auto& r : rows) {
            EXPECT_EQ(rig.table->validateMenuItem(r.action, r.tag), r.enabled)
                << static_cast<int>(r.action) << " tag " << r.tag << " selection " << selection << " paste " << canPaste;
        }
    };
    check(false, false);
    rig.log.clear();
    EXPECT_FALSE(rig.table->validateMenuItem(A::Paste, 0));
    EXPECT_TRUE(rig.Has("can paste nil 0"));  // Paste asks with no cell at 0
    TestClip* a = rig.Cell(1)->addClip("a", 0, 1000);
    rig.table->selectClips({a}, false);
    check(true, true);

    // The edit actions send their messages; split and split all alike.
    const struct {
        A action;
        const char* sent;
    } sends[] = {{A::Undo, "undo"}, {A::Redo, "redo"}, {A::Delete, "delete"}, {A::Copy, "copy"}, {A::Cut, "cut"},
                 {A::Paste, "paste"}, {A::Split, "split all"}, {A::SplitAll, "split all"}};
    for (const auto& s : sends) {
        rig.log.clear();
        rig.table->editAction(s.action)->trigger();
        EXPECT_EQ(rig.log.back(), s.sent);
    }
    rig.table->deselectClipsExcept(std::nullopt);
    rig.table->refreshEditActions();
    EXPECT_FALSE(rig.table->editAction(A::Copy)->isEnabled());
    EXPECT_TRUE(rig.table->editAction(A::Undo)->isEnabled());
}
