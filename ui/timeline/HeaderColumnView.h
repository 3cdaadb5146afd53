#pragma once
// The column of track headers beside the timeline table: one header item per table row, stacked
// top to bottom in row order and kept level with the rows while the table scrolls (content
// offset). It inserts, deletes and exchanges headers, sliding the affected one into place; a click
// on a header selects its track; the selected track's header can be dragged by its handle to
// reorder tracks (the delegate hears the drag and reorders the model); an "add track" button can
// sit below the last header; wheel events go to the delegate.
//
// The arithmetic (positions, drag targets, the drag loop's states) lives in HeaderColumnLayout.h.

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/MorvantaView.h"
#include "timeline/HeaderColumnLayout.h"

class HeaderColumnChangeDelegate;
class MouseOverButton;
class VEHeaderItemBaseViewController;

// What the column needs of the track table beside it (implemented over the table by its owner).
class HeaderColumnTable {
public:
    virtual ~HeaderColumnTable() = default;
    // Selects the row alone, as a click on it would.
    virtual void selectRowAlone(int64_t row) = 0;
    // An image of the row for the drag image (null: the header alone).
    virtual QPixmap rowImageAtIndex(int64_t row) = 0;
    // The scroll view around the table: the drag image stays within its vertical extent (null: the
    // window's).
    virtual QWidget* enclosingScrollView() = 0;
};

class HeaderColumnView : public MorvantaView {
    Q_OBJECT
public:
    // Makes a header item of a type; a factory that answers null (or none) leaves it to the column:
    // type 8 gets the audio editor's channel header, every other type the base header.
    using ItemFactory = std::function<VEHeaderItemBaseViewController*(int32_t type)>;

    explicit HeaderColumnView(QWidget* parent = nullptr);
    ~HeaderColumnView() override;

    void setItemFactory(ItemFactory factory) { itemFactory_ = std::move(factory); }

    // Not owned; may be null.
    HeaderColumnChangeDelegate* exchangeDelegate() const { return exchangeDelegate_; }
    void setExchangeDelegate(HeaderColumnChangeDelegate* delegate) { exchangeDelegate_ = delegate; }
    HeaderColumnTable* tableView() const { return tableView_; }
    void setTableView(HeaderColumnTable* table) { tableView_ = table; }

    // The add-track button's area (60 points below the last header).
    bool insertButton() const { return insertButton_; }
    void setInsertButton(bool on);
    // The add-track button (created on first use).
    MouseOverButton* defaultNewTrackButton() const { return defaultNewTrackButton_; }
    // The add-track button calls `action` with itself.
    void connectDefaultNewTrackTarget(std::function<void(QWidget* sender)> action);
    void insertNewTrackMethod(QWidget* sender);

    // Inserts a header of the type and height at the index (clamped into [0, count]) and lays the
    // column out; an animated insert slides the new header into place. The column owns the header.
    VEHeaderItemBaseViewController* insertHeaderItemType(int32_t type, double height, int64_t index,
                                                         bool animated = false);
    // Removes the header at the index (an index that does not exist changes nothing: false). The
    // header is deleted once control returns to the event loop.
    bool deleteItemAtIndex(int64_t index);
    // Swaps two headers and slides the dragged and the displaced one into place.
    void exchangeItemAtIndex(int64_t from, int64_t to);
    bool canExchangeItemAtIndex(int64_t, int64_t) const { return true; }
    void removeAllTrackHeaders();

    int64_t count() const { return static_cast<int64_t>(items_.size()); }
    // The header at the index, null outside [0, count).
    VEHeaderItemBaseViewController* headerItemAtIndex(int64_t index) const;
    // The header's index, -1 when it is not in the column.
    int64_t itemViewAtIndex(const VEHeaderItemBaseViewController* item) const;
    int64_t headerTypeCount(int32_t type) const;
    void setAllSameType(int32_t type, bool dragEnabled);
    // Un-highlights every header, then highlights (or not) the one at the index.
    void setRow(int64_t index, bool selected);

    double contentOffset() const { return contentOffset_; }
    // Mirrors the table's vertical scroll offset (moves the content, lays nothing out).
    void setContentOffset(double offset);
    void reload();
    // The sum of the headers' heights.
    double maxHeight() const;

    // The widget that holds the headers and the add-track button.
    QWidget* contentView() const { return contentView_; }
    // The drag image of the running (or last) drag; null before the first drag.
    QLabel* dragThumbImageView() const { return dragThumbImageView_; }
    // The drag loop's state (for observers and tests).
    const HeaderColumnDrag& dragState() const { return drag_; }
    // The slide of the last animated insert or exchange (null when none ran yet).
    QPropertyAnimation* lastSlide() const { return lastSlide_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rearrangeSubViews();
    HeaderColumnLayout layoutNow() const;
    void slide(QWidget* view, const QPoint& from, const QPoint& to);
    void dragBegin(const QPoint& columnPoint);
    void dragUpdate(const QPoint& columnPoint);
    void dragUpdateImage(const QPoint& columnPoint);
    void finishDrag(bool cancelled);
    // The vertical extent (window coordinates) the drag image must stay in.
    std::pair<int, int> dragImageBand() const;

    ItemFactory itemFactory_;
    HeaderColumnChangeDelegate* exchangeDelegate_ = nullptr;  // not owned
    HeaderColumnTable* tableView_ = nullptr;                   // not owned
    bool insertButton_ = false;
    double contentOffset_ = 0;
    bool animateFromBottom_ = false;
    // Where the pointer took the dragged header, from the header's top.
    double grabOffset_ = 0;
    std::function<void(QWidget*)> newTrackAction_;

    // Owned through Qt parenting (this column).
    std::vector<VEHeaderItemBaseViewController*> items_;
    QWidget* contentView_ = nullptr;
    MouseOverButton* defaultNewTrackButton_ = nullptr;
    QPointer<QLabel> dragThumbImageView_;  // a child of the window, made on the first drag
    QPointer<QPropertyAnimation> lastSlide_;

    // The item of the last press on a drag handle, and the views to slide at the next arrangement.
    QPointer<VEHeaderItemBaseViewController> draggedItem_;
    QPointer<QWidget> animateItemView_;
    QPointer<VEHeaderItemBaseViewController> affectedItem_;
    HeaderColumnDrag drag_;
};
