#pragma once
// A grid of items in sections that tells its items and delegate when the pointer enters or leaves
// an item, forwards double clicks, lets the delegate veto Select All and filter selections, can
// reload without losing the selection and can draw thin separators between columns.
//
// It is a QListView in icon mode whose elements (section headers, items, section footers: one row
// of an internal model each) are placed by a CollectionViewLayout. Items are painted by item
// objects that the delegate makes on demand; only items in view have one, so a view of thousands
// of elements stays cheap.

#include <QFont>
#include <QItemSelection>
#include <QListView>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "controls/CollectionViewLayout.h"

class MouseTrackingCollectionView;
class CollectionRowsModel;
class CollectionElementPainter;

class MouseTrackingCollectionViewItem : public QObject {
    Q_OBJECT
public:
    explicit MouseTrackingCollectionViewItem(QObject* parent = nullptr);

    // Plain stores: the pointer is over the item / the view is selectable.
    bool isEntered() const { return mouseEntered_; }
    virtual void setEntered(bool entered) { mouseEntered_ = entered; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }

    MouseTrackingCollectionView* collectionView() const { return view_; }
    CVIndexPath indexPath() const { return indexPath_; }

    // Draws the item in `frame` (viewport coordinates).
    virtual void paint(QPainter& painter, const QRectF& frame);
    // The text the item draws (its name or title), which the view's model answers for the item's
    // row as its display text: keyboard search, accessibility and window checks read it. Empty for
    // an item that draws none.
    virtual QString shownText() const { return {}; }
    // The room the item gives its text (item coordinates; empty when the text may take any width),
    // the font it draws it in and the tooltip that holds the whole text of a shortened one. The
    // view's model answers them for the item's row (kTextRoomRole, Qt::FontRole, Qt::ToolTipRole).
    virtual QRectF shownTextRoom() const { return {}; }
    virtual QFont shownTextFont() const { return {}; }
    virtual QString toolTip() const { return {}; }
    // A press on the item: a double click of a selectable view goes to the delegate first.
    virtual void mouseDown(int clickCount);

private:
    friend class MouseTrackingCollectionView;
    MouseTrackingCollectionView* view_ = nullptr;
    CVIndexPath indexPath_;
    bool mouseEntered_ = false;
    bool enabled_ = true;
    bool selected_ = false;
};

// Data source and delegate. Only the two counts and the item factory must be answered.
class MouseTrackingCollectionViewDelegate {
public:
    virtual ~MouseTrackingCollectionViewDelegate() = default;

    virtual int numberOfSections(MouseTrackingCollectionView*) { return 1; }
    virtual int numberOfItemsInSection(MouseTrackingCollectionView* view, int section) = 0;
    // A new item for `path`; the view owns it and drops it once it leaves the view.
    virtual std::unique_ptr<MouseTrackingCollectionViewItem> itemForIndexPath(MouseTrackingCollectionView* view,
                                                                              CVIndexPath path) = 0;
    // Layout questions; empty answers take the layout's own values.
    virtual std::optional<QMarginsF> insetForSection(MouseTrackingCollectionView*, int) { return std::nullopt; }
    virtual std::optional<QSizeF> itemSizeForSection(MouseTrackingCollectionView*, int) { return std::nullopt; }
    virtual double headerHeight(MouseTrackingCollectionView*, int) { return 0; }
    virtual double footerHeight(MouseTrackingCollectionView*, int) { return 0; }
    virtual void paintSupplementary(MouseTrackingCollectionView*, QPainter&, CVElementKind, int /*section*/,
                                    const QRectF& /*frame*/) {}
    // A click on a header or footer, in the element's own coordinates.
    virtual void supplementaryClicked(MouseTrackingCollectionView*, CVElementKind, int /*section*/, QPointF) {}

    virtual void doubleClickedItem(MouseTrackingCollectionView*, MouseTrackingCollectionViewItem*) {}
    virtual void itemMouseHoverChanged(MouseTrackingCollectionView*, CVIndexPath, bool /*entered*/) {}
    // Empty: the delegate does not answer (Select All is then ignored).
    virtual std::optional<bool> shouldResponseSelectAll(MouseTrackingCollectionView*) { return std::nullopt; }
    // Which of the newly proposed index paths may be selected; all by default.
    virtual std::set<CVIndexPath> shouldSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>& paths) {
        return paths;
    }
    virtual void didSelectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>&) {}
    virtual void didDeselectItems(MouseTrackingCollectionView*, const std::set<CVIndexPath>&) {}
    // After every press on an item (click count 1 or 2, right button included).
    virtual void itemPressed(MouseTrackingCollectionView*, MouseTrackingCollectionViewItem*, int /*clickCount*/,
                             Qt::MouseButton) {}
};

class MouseTrackingCollectionView : public QListView, private CollectionViewLayoutSource {
    Q_OBJECT
public:
    // The model's role for an item's text room (a QRectF in item coordinates).
    static constexpr int kTextRoomRole = Qt::UserRole + 1;

    explicit MouseTrackingCollectionView(QWidget* parent = nullptr);
    ~MouseTrackingCollectionView() override;

    void setCollectionDelegate(MouseTrackingCollectionViewDelegate* delegate);
    MouseTrackingCollectionViewDelegate* collectionDelegate() const { return delegate_; }
    // Takes over `layout`; the default is a plain flow layout.
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);
    CollectionViewLayout* collectionViewLayout() const { return layout_.get(); }
    // Lays out again (sizes changed); keeps the items and the selection.
    void invalidateLayout();

    // Asks the delegate for everything again; the selection is cleared.
    void reloadData();
    // Rebuilds the given sections only; the others keep their items and selection.
    void reloadSections(const std::set<int>& sections);
    // reloadData, then the same index paths are selected again.
    void reloadWithoutLossSelection();
    // How many sections were rebuilt on their own, and how many full reloads ran.
    int reloadedSectionCount() const { return reloadedSections_; }
    int fullReloadCount() const { return fullReloads_; }

    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);
    void setAllowsMultipleSelection(bool multiple);
    bool displaySplitLine() const { return displaySplitLine_; }
    void setDisplaySplitLine(bool on);

    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;
    std::set<CVIndexPath> selectionIndexPaths() const;
    void setSelectionIndexPaths(const std::set<CVIndexPath>& paths);
    void deselectAll();
    // Select All: only when the delegate answers yes.
    void selectAll() override;

    // The item object of a path in view (made on demand), or null.
    MouseTrackingCollectionViewItem* itemAtIndexPath(CVIndexPath path);
    // The item element under a viewport point, if any.
    std::optional<CVIndexPath> indexPathForItemAt(QPoint viewportPoint) const;
    // Content coordinates of an element; empty when there is none.
    std::optional<QRectF> frameForItem(CVIndexPath path) const;
    std::optional<QRectF> frameForSupplementary(CVElementKind kind, int section) const;
    // Viewport rectangle of an item, in view or not.
    QRect viewportRectForItem(CVIndexPath path) const;
    void scrollToItem(CVIndexPath path);
    std::optional<CVIndexPath> lastHoveredIndexPath() const { return lastHovered_; }
    size_t liveItemCount() const { return live_.size(); }

    // Hover from a viewport position: the item under it is told it was entered, the one before left.
    void judgeMousePointerPosition(QPoint viewportPoint);
    // The model row of an element, -1 when none.
    int rowForItem(CVIndexPath path) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void doItemsLayout() override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    // A tooltip over an item is the item's own (the whole text of a shortened name).
    bool viewportEvent(QEvent* event) override;

private:
    friend class CollectionRowsModel;
    friend class CollectionElementPainter;
    struct Row {
        CVElementKind kind;
        CVIndexPath path;
    };

    int layoutSectionCount() const override;
    int layoutItemCount(int section) const override;
    std::optional<QMarginsF> layoutInsets(int section) const override;
    std::optional<QSizeF> layoutItemSize(int section) const override;
    double layoutHeaderHeight(int section) const override;
    double layoutFooterHeight(int section) const override;
    double layoutViewWidth() const override;

    void readCounts();
    // Lays out for the current counts and width; answers the rows in layout order.
    std::vector<Row> prepare();
    void placeRows();
    void pruneLiveItems();
    void syncItemSelection();
    QRectF visibleContentRect() const;
    void pressAt(QMouseEvent* event, int clickCount);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    std::set<CVIndexPath> pathsOf(const QItemSelection& selection) const;
    std::vector<Row>::const_iterator rowOfElement(CVElementKind kind, CVIndexPath path) const;
    void setHoverPath(std::optional<CVIndexPath> path);

    MouseTrackingCollectionViewDelegate* delegate_ = nullptr;
    std::unique_ptr<CollectionViewLayout> layout_;
    CollectionRowsModel* model_ = nullptr;
    std::vector<Row> rows_;
    std::vector<QRectF> frames_;  // of each row, content coordinates
    std::vector<int> sectionCounts_;
    double contentHeight_ = 0;
    std::map<CVIndexPath, std::unique_ptr<MouseTrackingCollectionViewItem>> live_;
    std::optional<CVIndexPath> lastHovered_;
    bool lastHoveredEntered_ = false;
    bool selectable_ = true;
    bool multiple_ = true;
    bool displaySplitLine_ = false;
    bool adjusting_ = false;
    bool placing_ = false;
    int reloadedSections_ = 0;
    int fullReloads_ = 0;
    double preparedWidth_ = -1;
    std::optional<int> keptScroll_;  // the scroll value a full reload keeps, until the next geometry update
};
