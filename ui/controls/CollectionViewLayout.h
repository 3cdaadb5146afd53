#pragma once
// Layouts of the collection views: where each item, section header and section footer goes. The
// arithmetic is kept in plain functions over plain inputs so it can be checked without a view;
// the layout classes feed them from the view's data source.
//
// FlowCollectionViewLayout: sections one below the other, each with an optional header, rows of
// items left to right inside the section's insets, and an optional footer.
// CenterAlignedCollectionViewLayout / CenteredFlowLayout: one section whose items are spread over
// evenly spaced, centred columns.

#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Section and item of an element.
struct CVIndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const CVIndexPath&) const = default;
};

enum class CVElementKind { Item, Header, Footer };

struct CVLayoutAttributes {
    CVIndexPath indexPath;  // for headers and footers the item is 0
    CVElementKind kind = CVElementKind::Item;
    QRectF frame;
};

// What a flow layout needs to know of one section.
struct CVFlowSection {
    int itemCount = 0;
    QSizeF itemSize;
    QMarginsF insets;  // left, top, right, bottom
    double headerHeight = 0;
    double footerHeight = 0;
};

struct CVFlowInput {
    double width = 0;  // the view's width
    double interItemSpacing = 10;
    double lineSpacing = 10;
    std::vector<CVFlowSection> sections;
};

struct CVFlowResult {
    std::vector<CVLayoutAttributes> elements;  // in section order: header, items, footer
    QSizeF contentSize;
};

// Rows left to right from the left inset; at least one item a row, so a view narrower than an
// item still gets one column. Headers and footers span the whole width.
CVFlowResult ComputeFlowLayout(const CVFlowInput& input);

// The columns of a centred grid.
struct CenteredGridMetrics {
    QSizeF itemSize;
    uint64_t nColumns = 0;
    double gridSpacing = 0;
    uint64_t itemCount = 0;
    QMarginsF insets;
};

// Recomputes `metrics` for `itemCount` items of `itemSize`: the columns that fit in `frameWidth`
// less the insets with `interItemSpacing` between them (no more than there are items), and the
// free width of `boundsWidth` split into equal gaps around them. With no items nothing changes.
void PrepareCenteredGrid(CenteredGridMetrics& metrics, uint64_t itemCount, QSizeF itemSize, QMarginsF insets,
                         double frameWidth, double boundsWidth, double interItemSpacing);

// The column of an item, or 0 without columns.
uint64_t CenteredGridColumn(const CenteredGridMetrics& metrics, int item);
// True when the flow layout's own placement stays: no columns, or a single item.
bool CenteredGridKeepsFlow(const CenteredGridMetrics& metrics, int itemsInSection);
// Items get x from their column; y and size stay.
void ApplyCenterAligned(const CenteredGridMetrics& metrics, std::vector<CVLayoutAttributes>& elements);
// Items get x from their column and y from their row (rows spaced by the inter-item spacing).
std::vector<CVLayoutAttributes> ApplyCenteredFlow(const CenteredGridMetrics& metrics,
                                                  const std::vector<CVLayoutAttributes>& elements,
                                                  double interItemSpacing);

// Column separators: 1 pt wide rectangles from y 10 down to 10 above the bottom, between the n
// columns of `itemWidth` that fit with room to spare in `contentWidth`; none below 2 columns.
std::vector<QRectF> SplitLineRects(double itemWidth, double contentWidth, double contentHeight);

// The elements of `elements` that meet `rect`.
std::vector<CVLayoutAttributes> IntersectingRect(std::vector<CVLayoutAttributes> elements, const QRectF& rect);

// The questions a layout asks its view's data source.
class CollectionViewLayoutSource {
public:
    virtual ~CollectionViewLayoutSource() = default;
    virtual int layoutSectionCount() const = 0;
    virtual int layoutItemCount(int section) const = 0;
    // Empty when the source has no answer (the layout's own value is used).
    virtual std::optional<QMarginsF> layoutInsets(int section) const = 0;
    virtual std::optional<QSizeF> layoutItemSize(int section) const = 0;
    virtual double layoutHeaderHeight(int section) const = 0;
    virtual double layoutFooterHeight(int section) const = 0;
    virtual double layoutViewWidth() const = 0;
};

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // Computes every element for the source's current state.
    virtual void prepareLayout(const CollectionViewLayoutSource& source);
    // The elements whose frames meet `rect`, after prepareLayout.
    virtual std::vector<CVLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const;
    // Always true: every change of the view's size lays out again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& bounds) const;

    const std::vector<CVLayoutAttributes>& allAttributes() const { return flow_.elements; }
    std::optional<CVLayoutAttributes> attributesForItem(CVIndexPath path) const;
    QSizeF contentSize() const { return flow_.contentSize; }

    QSizeF itemSize() const { return itemSize_; }
    void setItemSize(QSizeF size) { itemSize_ = size; }
    QMarginsF sectionInset() const { return sectionInset_; }
    void setSectionInset(QMarginsF insets) { sectionInset_ = insets; }
    double minimumInteritemSpacing() const { return interItemSpacing_; }
    void setMinimumInteritemSpacing(double spacing) { interItemSpacing_ = spacing; }
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing) { lineSpacing_ = spacing; }

protected:
    // The elements whose rows meet the band from `top` to `bottom`.
    std::vector<CVLayoutAttributes> elementsInRows(double top, double bottom) const;

    CVFlowResult flow_;
    double tallest_ = 0;
    // First element of each section in flow_.elements, and the element of each item.
    std::vector<size_t> sectionStart_;

private:
    QSizeF itemSize_{50, 50};
    QMarginsF sectionInset_;
    double interItemSpacing_ = 10;
    double lineSpacing_ = 10;
};

// The plain sectioned flow layout.
using FlowCollectionViewLayout = CollectionViewLayout;

class CenterAlignedCollectionViewLayout : public CollectionViewLayout {
public:
    void prepareLayout(const CollectionViewLayoutSource& source) override;
    std::vector<CVLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    uint64_t columnForIndexPath(CVIndexPath path) const { return CenteredGridColumn(metrics_, path.item); }
    const CenteredGridMetrics& metrics() const { return metrics_; }

protected:
    CenteredGridMetrics metrics_;
    int firstSectionItems_ = 0;
};

class CenteredFlowLayout : public CenterAlignedCollectionViewLayout {
public:
    std::vector<CVLayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
};
