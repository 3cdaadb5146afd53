/*
 * Arranges widgets by writing their geometry directly, without Qt layout objects. Sizing comes
 * before placing in each row, because every following position is computed from the fresh right
 * edge of its neighbour. Rows that need all their views are left untouched when one is null, while
 * the title group and the control row skip null entries.
 */
#include "subeditors/text/TextEditorLayout.h"

#include <algorithm>

namespace texteditorlayout {

namespace {

// One past the last pixel, unlike QRect::right(), which is x + width - 1. A view moved to this x
// touches its neighbour without gap or overlap.
int MaxX(const QWidget* view) { return view->geometry().x() + view->geometry().width(); }

void SetX(QWidget* view, int x) { view->move(x, view->y()); }

// The x of `view` in the coordinates of `parent` (its own x when it is a direct child).
int XIn(const QWidget* view, const QWidget* parent) {
    if (view->parentWidget() == parent || parent == nullptr || view->parentWidget() == nullptr) {
        return view->x();
    }
    // mapTo() needs `parent` to be an ancestor of the view's own parent.
    return view->parentWidget()->mapTo(parent, view->pos()).x();
}

}  // namespace

void SizeToFit(QWidget* view) {
    if (view == nullptr) {
        return;
    }
    view->resize(view->sizeHint().width(), view->height());
}

void FitAndAlignRight(QWidget* view, int right) {
    if (view == nullptr) {
        return;
    }
    SizeToFit(view);
    SetX(view, right - view->width());
}

void Transport(QWidget* play, QWidget* stop, QWidget* prev, QWidget* next) {
    if (play == nullptr || stop == nullptr || prev == nullptr || next == nullptr) {
        return;
    }
    for (QWidget* button : {play, stop, prev, next}) {
        button->resize(button->sizeHint().width(), kTransportHeight);
    }
    // The new widths must be set by now. With stop at x 100 and 40 wide and play 30 wide, play
    // lands at 70 and previous at 140.
    SetX(play, stop->x() - play->width());
    SetX(prev, MaxX(stop));
    SetX(next, MaxX(prev));
}

void AlignmentGrid(QWidget* title, const std::array<QWidget*, 9>& grid) {
    if (title == nullptr || std::any_of(grid.begin(), grid.end(), [](QWidget* b) { return b == nullptr; })) {
        return;
    }
    SizeToFit(title);
    SetX(grid[0], MaxX(title) + kGap);
    SetX(grid[1], MaxX(grid[0]));
    SetX(grid[2], MaxX(grid[1]));
    for (size_t column = 0; column < 3; ++column) {
        SetX(grid[3 + column], grid[column]->x());
        SetX(grid[6 + column], grid[column]->x());
    }
}

int WidenGroup(const std::vector<QWidget*>& titles) {
    int widest = 0;
    for (QWidget* title : titles) {
        if (title != nullptr) {
            SizeToFit(title);
            widest = std::max(widest, title->width());
        }
    }
    // A second pass, since the widest width is known only after every title was measured.
    for (QWidget* title : titles) {
        if (title != nullptr) {
            title->resize(widest, title->height());
        }
    }
    return widest;
}

void SliderRow(QWidget* title, QWidget* slider, QWidget* field) {
    if (title == nullptr || slider == nullptr || field == nullptr) {
        return;
    }
    const QWidget* container = field->parentWidget() != nullptr ? field->parentWidget() : field;
    const int containerX = XIn(container, slider->parentWidget());
    const int x = MaxX(title) + kGap;
    // A title ending at 90 and a container at 250 give x 98 and width 144, so the slider ends at
    // 242. With too little room the width stops at 0.
    slider->setGeometry(x, slider->y(), std::max(0, containerX - MaxX(title) - 2 * kGap), slider->height());
}

void ControlRow(QWidget* title, const std::vector<QWidget*>& controls) {
    if (title == nullptr) {
        return;
    }
    int x = MaxX(title) + kGap;
    for (QWidget* control : controls) {
        if (control == nullptr) {
            continue;
        }
        SetX(control, x);
        x = MaxX(control) + kGap;
    }
}

}  // namespace texteditorlayout
