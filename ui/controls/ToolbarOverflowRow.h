#pragma once
// A toolbar row that gives up its optional items when it is narrower than all of them: what does not
// fit is hidden, and a "more" button at the row's end lists it in a menu (a button's item clicks the
// hidden button, so it does what the button does; a label's item shows its text). The row never holds
// its parent's width up. Which items stay is ToolbarFit's arithmetic over the items' widths.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QMenu;
class QToolButton;

class ToolbarOverflowRow : public QWidget {
    Q_OBJECT

public:
    explicit ToolbarOverflowRow(QWidget* parent);

    // The row's layout: widgets are added to it as to any row, then registered with addItem.
    QHBoxLayout* row() const { return row_; }
    // Registers `widget` (already in the row): rank 0 keeps it, higher ranks are given up first (see
    // ToolbarFit). `trigger` runs when its menu item is picked; a button without one is clicked. An
    // item added after `finish` still comes before the "more" button.
    void addItem(QWidget* widget, int rank, std::function<void()> trigger = {});
    // Puts the "more" button at the row's end; called once every item is in.
    void finish();

    QToolButton* moreButton() const { return more_; }
    // The menu of the items given up now (built as it pops up).
    std::unique_ptr<QMenu> overflowMenu() const;
    // Fits the items to the row's present width.
    void refit();
    // As wide as every item side by side: the width at which nothing is given up.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        int rank = 0;
        std::function<void()> trigger;
    };
    QHBoxLayout* row_ = nullptr;
    QToolButton* more_ = nullptr;
    std::vector<Item> items_;
    bool fitting_ = false;
};
