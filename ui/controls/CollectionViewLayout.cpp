/*
 * Computes frames for a sectioned grid in plain functions, with layout classes that cache the
 * results. prepareLayout() reads the source, runs ComputeFlowLayout() and builds the indexes that
 * the queries use, so it has to run before them and again when the source or width changes. The
 * two centred layouts reuse that flow and replace item positions at query time from the metrics of
 * the first section.
 */
#include "controls/CollectionViewLayout.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Walks downwards with `y`, adding header, items row by row, then footer for each section.
// prepareLayout() and elementsInRows() depend on this element order.
CVFlowResult ComputeFlowLayout(const CVFlowInput& input) {
    CVFlowResult result;
    double y = 0;
    // The content is never narrower than the view; an item too wide for it makes the content
    // wider.
    double widest = input.width;
    for (size_t s = 0; s < input.sections.size(); ++s) {
        const CVFlowSection& section = input.sections[s];
        const int index = static_cast<int>(s);
        if (section.headerHeight > 0) {
            result.elements.push_back({{index, 0}, CVElementKind::Header, QRectF(0, y, input.width, section.headerHeight)});
            y += section.headerHeight;
        }
        // A section without items adds no insets either, only its header and footer.
        if (section.itemCount > 0) {
            const QMarginsF& in = section.insets;
            const double w = std::max(0.0, section.itemSize.width());
            const double h = std::max(0.0, section.itemSize.height());
            const double room = input.width - in.left() - in.right();
            // Columns: n items and n - 1 gaps must fit; always at least one.
            int columns = 1;
            // Zero width with zero spacing would divide by zero; such items stay in one column.
            if (w + input.interItemSpacing > 0) {
                // With room 300, items 100 wide and gaps of 10, 310 / 110 is 2.8, so 2 columns.
                // Adding one gap to the room makes up for the last item having none after it.
                columns = std::max(1, static_cast<int>(std::floor((room + input.interItemSpacing) /
                                                                  (w + input.interItemSpacing))));
            }
            y += in.top();
            for (int i = 0; i < section.itemCount; ++i) {
                const int row = i / columns;
                const int column = i % columns;
                const double x = in.left() + column * (w + input.interItemSpacing);
                result.elements.push_back({{index, i}, CVElementKind::Item,
                                           QRectF(x, y + row * (h + input.lineSpacing), w, h)});
                widest = std::max(widest, x + w + in.right());
            }
            // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
            const int rows = (section.itemCount + columns - 1) / columns;
            y += rows * h + (rows - 1) * input.lineSpacing + in.bottom();
        }
        if (section.footerHeight > 0) {
            result.elements.push_back({{index, 0}, CVElementKind::Footer, QRectF(0, y, input.width, section.footerHeight)});
            y += section.footerHeight;
        }
    }
    result.contentSize = QSizeF(widest, y);
    return result;
}

// `frameWidth` less the insets limits the number of columns, while the whole of `boundsWidth` is
// shared out as gaps. With no items the metrics keep their previous contents.
void PrepareCenteredGrid(CenteredGridMetrics& metrics, uint64_t itemCount, QSizeF itemSize, QMarginsF insets,
                         double frameWidth, double boundsWidth, double interItemSpacing) {
    if (itemCount == 0) {
        return;
    }
    metrics.itemCount = itemCount;
    metrics.itemSize = itemSize;
    metrics.insets = insets;
    const double available = frameWidth - insets.left() - insets.right();
    const double w = itemSize.width();
    // A first guess without gaps, which the loop below lowers until the gaps fit too. With 320
    // available, items 100 wide and spacing 15, 3 columns need 330, so 2 remain.
    int64_t n = w > 0 ? static_cast<int64_t>(std::floor(available / w)) : 0;
    if (n <= 0) {
        // Zero columns is the mark CenteredGridKeepsFlow() reads as "do not centre".
        metrics.nColumns = 0;
    } else {
        while (n > 1 && available - (static_cast<double>(n) * w + static_cast<double>(n - 1) * interItemSpacing) < 0) {
            --n;
        }
        metrics.nColumns = static_cast<uint64_t>(n);
    }
    // Fewer items than columns: only as many columns as items, so that a short row is centred as
    // well.
    if (metrics.itemCount < metrics.nColumns) {
        metrics.nColumns = metrics.itemCount;
    }
    const double columns = static_cast<double>(metrics.nColumns);
    // One gap before each column and one after the last: 320 wide with 2 columns of 100 gives 120
    // / 3 = 40. With zero columns the divisor is still 1.
    metrics.gridSpacing = std::floor((boundsWidth - columns * w) / (columns + 1));
}

uint64_t CenteredGridColumn(const CenteredGridMetrics& metrics, int item) {
    // Guards the modulo against zero columns and the cast against a negative index. Otherwise item
    // 5 in 3 columns is in column 2.
    if (metrics.nColumns == 0 || item < 0) {
        return 0;
    }
    return static_cast<uint64_t>(item) % metrics.nColumns;
}

// A single item stays where the flow put it instead of being centred.
bool CenteredGridKeepsFlow(const CenteredGridMetrics& metrics, int itemsInSection) {
    return metrics.nColumns == 0 || itemsInSection == 1;
}

namespace {

double ColumnX(const CenteredGridMetrics& metrics, uint64_t column) {
    const double c = static_cast<double>(column);
    // With gaps of 40 and items 100 wide, column 0 starts at 40 and column 1 at 180. Rounded down
    // to whole units.
    return std::floor((c + 1) * metrics.gridSpacing + c * metrics.itemSize.width());
}

}  // namespace

// Changes only the left edge of items, so tops and sizes stay as the flow set them. Headers and
// footers are skipped.
void ApplyCenterAligned(const CenteredGridMetrics& metrics, std::vector<CVLayoutAttributes>& elements) {
    for (CVLayoutAttributes& element : elements) {
        if (element.kind != CVElementKind::Item) {
            continue;
        }
        element.frame.moveLeft(ColumnX(metrics, CenteredGridColumn(metrics, element.indexPath.item)));
    }
}

std::vector<CVLayoutAttributes> ApplyCenteredFlow(const CenteredGridMetrics& metrics,
                                                  const std::vector<CVLayoutAttributes>& elements,
                                                  double interItemSpacing) {
    // Works on copies, so the cached flow keeps its own positions for the next query.
    std::vector<CVLayoutAttributes> copies = elements;
    for (CVLayoutAttributes& element : copies) {
        if (element.kind != CVElementKind::Item || metrics.nColumns == 0) {
            continue;
        }
        const uint64_t row = static_cast<uint64_t>(std::max(0, element.indexPath.item)) / metrics.nColumns;
        element.frame.moveLeft(ColumnX(metrics, CenteredGridColumn(metrics, element.indexPath.item)));
        // Rows come from the item index alone: with 2 columns, height 50, spacing 10 and a top
        // inset of 10, item 5 is in row 2 and its top is 10 + 2 * 60 = 130.
        element.frame.moveTop(metrics.insets.top() +
                              static_cast<double>(row) * (metrics.itemSize.height() + interItemSpacing));
    }
    return copies;
}

// Gives one-unit-wide vertical lines between equal columns, 10 short of the top and bottom. Items
// 100 wide in 350 make 3 columns, with lines at about 116.7 and 233.3.
std::vector<QRectF> SplitLineRects(double itemWidth, double contentWidth, double contentHeight) {
    std::vector<QRectF> lines;
    if (itemWidth <= 0) {
        return lines;
    }
    // The largest n with n * w < C.
    int n = static_cast<int>(std::ceil(contentWidth / itemWidth)) - 1;
    // The two loops correct a count that rounding in the division left one off. An exact fit does
    // not count: 300 / 100 gives 2, not 3.
    while (n > 0 && n * itemWidth >= contentWidth) {
        --n;
    }
    while ((n + 1) * itemWidth < contentWidth) {
        ++n;
    }
    // A single column has nothing to separate.
    if (n < 2) {
        return lines;
    }
    for (int k = 1; k < n; ++k) {
        lines.emplace_back(k * contentWidth / n, 10, 1, contentHeight - 20);
    }
    return lines;
}

// ---- layouts ----

void CollectionViewLayout::prepareLayout(const CollectionViewLayoutSource& source) {
    // Copies the source's answers into plain data, so the computation needs no source. Negative
    // counts become zero.
    CVFlowInput input;
    input.width = source.layoutViewWidth();
    input.interItemSpacing = interItemSpacing_;
    input.lineSpacing = lineSpacing_;
    const int sections = std::max(0, source.layoutSectionCount());
    for (int s = 0; s < sections; ++s) {
        CVFlowSection section;
        section.itemCount = std::max(0, source.layoutItemCount(s));
        // A section without its own size or insets takes the layout's defaults.
        section.itemSize = source.layoutItemSize(s).value_or(itemSize_);
        section.insets = source.layoutInsets(s).value_or(sectionInset_);
        section.headerHeight = source.layoutHeaderHeight(s);
        section.footerHeight = source.layoutFooterHeight(s);
        input.sections.push_back(section);
    }
    flow_ = ComputeFlowLayout(input);
    // The greatest height tells elementsInRows() how far above a rectangle an element can start
    // and still reach it.
    tallest_ = 0;
    for (const CVLayoutAttributes& element : flow_.elements) {
        tallest_ = std::max(tallest_, element.frame.height());
    }
    sectionStart_.assign(static_cast<size_t>(sections), 0);
    // Going backwards leaves each section with the index of its first element. A section without
    // elements keeps 0, where attributesForItem() meets another section and stops.
    for (size_t i = flow_.elements.size(); i-- > 0;) {
        sectionStart_[static_cast<size_t>(flow_.elements[i].indexPath.section)] = i;
    }
}

// With `top` 500 and a tallest element of 120, the search starts at tops of 380, since anything
// higher ends before 500. The loop stops at the first top beyond `bottom`.
std::vector<CVLayoutAttributes> CollectionViewLayout::elementsInRows(double top, double bottom) const {
    std::vector<CVLayoutAttributes> found;
    // Tops never decrease along the elements: start at the first that can reach `top`.
    auto it = std::lower_bound(flow_.elements.begin(), flow_.elements.end(), top - tallest_,
                               [](const CVLayoutAttributes& element, double y) { return element.frame.top() < y; });
    for (; it != flow_.elements.end() && it->frame.top() <= bottom; ++it) {
        // Short elements in the starting range may still end above `top`.
        if (it->frame.bottom() >= top) {
            found.push_back(*it);
        }
    }
    return found;
}

std::vector<CVLayoutAttributes> IntersectingRect(std::vector<CVLayoutAttributes> elements, const QRectF& rect) {
    // QRectF::intersects() is false for an empty frame, so one is kept if its corner lies in the
    // rectangle.
    std::erase_if(elements, [&rect](const CVLayoutAttributes& element) {
        return !(element.frame.intersects(rect) || (element.frame.isEmpty() && rect.contains(element.frame.topLeft())));
    });
    return elements;
}

std::vector<CVLayoutAttributes> CollectionViewLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    return IntersectingRect(elementsInRows(rect.top(), rect.bottom()), rect);
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const { return true; }

// Scans from the section's first element to its last and returns the flow's frame, before any
// centring.
std::optional<CVLayoutAttributes> CollectionViewLayout::attributesForItem(CVIndexPath path) const {
    if (path.section < 0 || static_cast<size_t>(path.section) >= sectionStart_.size() || path.item < 0) {
        return std::nullopt;
    }
    for (size_t i = sectionStart_[static_cast<size_t>(path.section)]; i < flow_.elements.size(); ++i) {
        const CVLayoutAttributes& element = flow_.elements[i];
        if (element.indexPath.section != path.section) {
            break;
        }
        if (element.kind == CVElementKind::Item && element.indexPath.item == path.item) {
            return element;
        }
    }
    return std::nullopt;
}

void CenterAlignedCollectionViewLayout::prepareLayout(const CollectionViewLayoutSource& source) {
    // Has to come first, because attributesForItem() below reads the flow it builds.
    CollectionViewLayout::prepareLayout(source);
    firstSectionItems_ = source.layoutSectionCount() > 0 ? source.layoutItemCount(0) : 0;
    if (firstSectionItems_ <= 0) {
        return;
    }
    const auto first = attributesForItem({0, 0});
    // The first item's size stands for all items in the centred grid.
    const QSizeF size = first ? first->frame.size() : itemSize();
    const QMarginsF insets = source.layoutInsets(0).value_or(sectionInset());
    const double width = source.layoutViewWidth();
    PrepareCenteredGrid(metrics_, static_cast<uint64_t>(firstSectionItems_), size, insets, width, width,
                        minimumInteritemSpacing());
}

std::vector<CVLayoutAttributes> CenterAlignedCollectionViewLayout::layoutAttributesForElementsInRect(
    const QRectF& rect) const {
    if (CenteredGridKeepsFlow(metrics_, firstSectionItems_)) {
        return CollectionViewLayout::layoutAttributesForElementsInRect(rect);
    }
    // Columns move sideways only: take whole rows, place them, then keep what meets the rectangle.
    std::vector<CVLayoutAttributes> found = elementsInRows(rect.top(), rect.bottom());
    if (found.empty()) {
        return found;
    }
    // Works on the copies in `found`. The exact test follows, since an item may move into or out
    // of the rectangle sideways.
    ApplyCenterAligned(metrics_, found);
    return IntersectingRect(std::move(found), rect);
}

std::vector<CVLayoutAttributes> CenteredFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    // The same condition as in the sideways layout, so both fall back to the plain flow in the
    // same cases.
    if (CenteredGridKeepsFlow(metrics_, firstSectionItems_)) {
        return CollectionViewLayout::layoutAttributesForElementsInRect(rect);
    }
    // Rows move, so every element is placed before the rectangle is applied.
    const std::vector<CVLayoutAttributes> placed =
        ApplyCenteredFlow(metrics_, allAttributes(), minimumInteritemSpacing());
    return IntersectingRect(placed, rect);
}
