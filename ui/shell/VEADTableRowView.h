#pragma once
// A row of the news room's list: it hosts one VEADItemCellView and paints the row's background
// (0x242424), its selection (0x393939) and follows the pointer: the title is white while the pointer
// is over the row or the row is selected, grey otherwise; the arrow shows on the selected row only.
//
// Use: make a row per item, placeInList() it (94 px high), set its cell up with the item.

#include <QColor>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class VEADItemCellView;
class NewsFavoriteStore;

class VEADTableRowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 94;

    explicit VEADTableRowView(NewsFavoriteStore* store = nullptr, QWidget* parent = nullptr);

    // Puts the row into `list` as the widget of `item` and follows the list's selection from now on.
    void placeInList(QListWidget* list, QListWidgetItem* item);

    // The cell of column 0.
    VEADItemCellView* cellView() const { return cell_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The pointer is over the row; a change repaints the row, the same value does nothing.
    bool mouseInside() const { return mouseInside_; }
    void setMouseInside(bool inside);

    static QColor backgroundColor() { return QColor(0x24, 0x24, 0x24); }
    static QColor selectionColor() { return QColor(0x39, 0x39, 0x39); }
    static QColor hoverTitleColor() { return QColor(0xFF, 0xFF, 0xFF); }
    static QColor titleColor() { return QColor(0x80, 0x80, 0x80); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The cell's title colour and arrow for the row's state.
    void updateCellLook();

    VEADItemCellView* cell_;
    bool selected_ = false;
    bool mouseInside_ = false;
};
