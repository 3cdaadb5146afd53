/*
 * Wraps one cell in a list row and derives its look from two flags, selected and pointer inside.
 * The list's selection signal and the enter and leave events feed the setters, which on a change
 * adjust the cell and ask for a repaint. Painting applies the cell's look once more before filling
 * the background.
 */
#include "shell/VEADTableRowView.h"

#include <QEnterEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/VEADItemCellView.h"

VEADTableRowView::VEADTableRowView(NewsFavoriteStore* store, QWidget* parent)
    : QWidget(parent), cell_(new VEADItemCellView(store, this)) {
    setObjectName(QStringLiteral("VEADTableRowView"));
    // Makes Qt repaint the row when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cell_);
    updateCellLook();
}

// The item must already be in the list: otherwise row() is -1, the index is invalid and the row
// never follows the selection.
void VEADTableRowView::placeInList(QListWidget* list, QListWidgetItem* item) {
    item->setSizeHint(QSize(std::max(list->viewport()->width(), 1), kRowHeight));
    list->setItemWidget(item, this);
    // Takes over a selection made earlier, for which no signal will come.
    setSelected(item->isSelected());
    // The row follows its item by a persistent index, never the item's pointer: clearing the list
    // frees the items (and announces a selection change) before their row widgets go.
    const QPointer<QListWidget> guard(list);
    const QPersistentModelIndex index(list->model()->index(list->row(item), 0));
    connect(list, &QListWidget::itemSelectionChanged, this, [this, guard, index] {
        if (guard && index.isValid()) {
            // The signal does not say which items changed, so the row looks up its own state.
            setSelected(guard->selectionModel()->isSelected(index));
        }
    });
}

void VEADTableRowView::setSelected(bool selected) {
    // Rows hear of selection changes anywhere in the list; only one whose own state flips goes on
    // to repaint.
    if (selected == selected_) {
        return;
    }
    selected_ = selected;
    updateCellLook();
    update();
}

void VEADTableRowView::setMouseInside(bool inside) {
    if (inside == mouseInside_) {
        return;
    }
    mouseInside_ = inside;
    updateCellLook();
    update();
}

void VEADTableRowView::updateCellLook() {
    const QColor wanted = mouseInside_ || selected_ ? hoverTitleColor() : titleColor();
    QLabel* title = cell_->titleLabel();
    // Also runs from paintEvent(), so the palette is set only when a colour differs; setting it
    // each time would ask for further repaints.
    if (title->palette().color(QPalette::WindowText) != wanted || title->palette().color(QPalette::Text) != wanted) {
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, wanted);
        palette.setColor(QPalette::Text, wanted);
        title->setPalette(palette);
    }
    cell_->goRightIcon()->setVisible(selected_);
}

void VEADTableRowView::paintEvent(QPaintEvent*) {
    updateCellLook();
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    if (selected_) {
        // The selection colour is opaque and covers the background just painted.
        painter.fillRect(rect(), selectionColor());
    }
}

void VEADTableRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setMouseInside(true);
}

void VEADTableRowView::leaveEvent(QEvent* event) {
    setMouseInside(false);
    QWidget::leaveEvent(event);
}
