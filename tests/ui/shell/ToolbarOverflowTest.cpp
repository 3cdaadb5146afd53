// Toolbar rows that give up what does not fit: which items stay at a width (ranks, ties, the room the
// "more" button takes, items that are never given up) and the row itself on offscreen widgets: the
// given-up buttons stay reachable through the "more" menu, whose items do what the buttons do.
#include <gtest/gtest.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "controls/MenuRunner.h"
#include "controls/ToolbarFit.h"
#include "controls/ToolbarOverflowRow.h"

namespace {

TEST(ToolbarFitRules, WhatStaysAtAWidth) {
    // Four items 100 wide, 10 apart (all four: 430); the "more" button 20 wide.
    const std::vector<ToolbarFitItem> items = {{100, 0}, {100, 2}, {100, 1}, {100, 1}};
    struct Case {
        int room;
        std::vector<bool> shown;
        bool more;
    };
    const Case cases[] = {
        {430, {true, true, true, true}, false},   // exactly enough: nothing given up, no "more"
        {429, {true, true, true, false}, true},   // rank 1 goes first, the rightmost of the two
        {350, {true, true, true, false}, true},   // 320 + the "more" button's 30 fit
        {349, {true, true, false, false}, true},  // then the other rank 1
        {240, {true, true, false, false}, true},
        {239, {true, false, false, false}, true},  // then rank 2
        {10, {true, false, false, false}, true},   // rank 0 stays, even past the row's end
    };
    for (const Case& c : cases) {
        const ToolbarFitResult result = ToolbarFit::Fit(items, c.room, 10, 20);
        EXPECT_EQ(result.shown, c.shown) << c.room;
        EXPECT_EQ(result.more, c.more) << c.room;
        EXPECT_EQ(ToolbarFit::Width(items, std::vector<bool>(4, true), 10), 430);
    }
    // Nothing to give up: every item stays and no "more" button comes.
    const ToolbarFitResult kept = ToolbarFit::Fit({{100, 0}, {100, 0}}, 50, 10, 20);
    EXPECT_EQ(kept.shown, std::vector<bool>({true, true}));
    EXPECT_FALSE(kept.more);
    EXPECT_TRUE(ToolbarFit::Fit({}, 0, 10, 20).shown.empty());
}

// Picks the menu item named `pick` as a person would, recording the items it saw.
class PickingMenus : public MenuRunner {
public:
    PickingMenus() { previous_ = InstallMenuRunner(this); }
    ~PickingMenus() override { InstallMenuRunner(previous_); }
    void popUp(QMenu& menu, QWidget* anchor, QPoint) override {
        anchors.push_back(anchor);
        seen.clear();
        for (QAction* action : menu.actions()) {
            seen.push_back({action->text(), action->isEnabled(), action->isCheckable(), action->isChecked()});
            if (action->objectName() == pick && action->isEnabled()) {
                action->trigger();
            }
        }
    }
    struct Seen {
        QString text;
        bool enabled, checkable, checked;
        bool operator==(const Seen&) const = default;
    };
    QString pick;
    std::vector<Seen> seen;
    std::vector<QWidget*> anchors;

private:
    MenuRunner* previous_ = nullptr;
};

TEST(ToolbarOverflowRow, GivenUpButtonsStayReachableThroughTheMoreMenu) {
    QWidget window;
    auto* row = new ToolbarOverflowRow(&window);
    row->setObjectName(QStringLiteral("tools"));
    row->row()->setContentsMargins(0, 0, 0, 0);
    const auto add = [row](const char* name, const QString& text, int rank) {
        auto* button = new QToolButton(row);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        row->row()->addWidget(button);
        row->addItem(button, rank);
        return button;
    };
    QToolButton* undo = add("undo", QStringLiteral("Undo"), 0);
    QToolButton* lock = add("lock", QStringLiteral("Lock"), 3);
    lock->setCheckable(true);
    QToolButton* record = add("record", QStringLiteral("Record"), 2);
    record->setEnabled(false);
    QToolButton* glyph = add("clean", QStringLiteral("\u2715"), 2);
    glyph->setToolTip(QStringLiteral("Clear Guide"));
    auto* duration = new QLabel(QStringLiteral("Duration:00:00:06.00"), row);
    row->row()->addWidget(duration);
    row->addItem(duration, 1);
    int custom = 0;
    auto* other = new QWidget(row);
    other->setFixedSize(30, 10);
    other->setToolTip(QStringLiteral("Add Guide"));
    row->row()->addWidget(other);
    row->addItem(other, 4, [&custom] { ++custom; });
    row->finish();
    const int full = row->sizeHint().width();
    window.resize(full, 40);
    row->setGeometry(0, 0, full, 40);
    window.show();
    for (QWidget* item : std::initializer_list<QWidget*>{undo, lock, record, glyph, duration, other}) {
        EXPECT_TRUE(item->isVisibleTo(&window)) << item->objectName().toStdString();
    }
    EXPECT_FALSE(row->moreButton()->isVisibleTo(&window)) << "all fit: no \"more\" button";

    // Room for the kept button alone: everything else goes to the menu, in the row's order.
    row->setGeometry(0, 0, undo->sizeHint().width() + row->moreButton()->sizeHint().width() + 5, 40);
    EXPECT_TRUE(undo->isVisibleTo(&window));
    EXPECT_TRUE(row->moreButton()->isVisibleTo(&window));
    for (QWidget* item : std::initializer_list<QWidget*>{lock, record, glyph, duration, other}) {
        EXPECT_FALSE(item->isVisibleTo(&window)) << item->objectName().toStdString();
    }
    PickingMenus menus;
    menus.pick = QStringLiteral("lock");
    row->moreButton()->click();
    ASSERT_EQ(menus.anchors.size(), 1u);
    EXPECT_EQ(menus.anchors[0], row->moreButton()) << "the menu comes under the \"more\" button";
    const std::vector<PickingMenus::Seen> expected = {
        {QStringLiteral("Lock"), true, true, false},
        {QStringLiteral("Record"), false, false, false},  // a disabled button: a disabled item
        {QStringLiteral("Clear Guide"), true, false, false},  // a one-glyph title: its tooltip
        {QStringLiteral("Duration:00:00:06.00"), false, false, false},  // a label: its text, not clickable
        {QStringLiteral("Add Guide"), true, false, false},
    };
    EXPECT_EQ(menus.seen, expected);
    EXPECT_TRUE(lock->isChecked()) << "the item clicked the hidden button";
    menus.pick = QStringLiteral("lock");
    row->moreButton()->click();
    EXPECT_TRUE(menus.seen[0].checked) << "the item shows the button's state";
    EXPECT_FALSE(lock->isChecked());
    other->setObjectName(QStringLiteral("addGuide"));
    menus.pick = QStringLiteral("addGuide");
    row->moreButton()->click();
    EXPECT_EQ(custom, 1) << "an item with its own action runs it";

    // Wide again: everything is back on the row.
    row->setGeometry(0, 0, full, 40);
    EXPECT_TRUE(lock->isVisibleTo(&window));
    EXPECT_TRUE(duration->isVisibleTo(&window));
    EXPECT_FALSE(row->moreButton()->isVisibleTo(&window));
}

}  // namespace
