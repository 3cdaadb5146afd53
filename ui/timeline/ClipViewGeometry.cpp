/*
 * Turns clip frames, sizes and times into the rectangles, lines, paths and hit answers that a
 * timeline row needs to paint its clips and react to the mouse. The functions are pure: each
 * result depends only on the arguments, and the one stateful helper, PlacedTabs, lives for a
 * single LapOffsets call. Tab offsets worked out there for a whole row are what LapBorderPath and
 * LapClipContains take as `lapOffset`, so drawing and hit testing follow the same layout.
 * FindBlank yields indices into the caller's frames, and BlankFrame takes the frames themselves.
 */
#include "timeline/ClipViewGeometry.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace clipgeo {

// The matrix maps y to height - y and is its own inverse, so the same call converts in either
// direction: at height 40, y 10 becomes 30 and 30 becomes 10.
QPainterPath FlipY::path(const QPainterPath& p) const {
    return QTransform(1.0, 0.0, 0.0, -1.0, 0.0, height).map(p);
}

// Half-open on both axes, so two rectangles sharing an edge never both claim a point, and a
// rectangle of zero or negative size contains nothing. The hit tests below rely on both.
bool PointInRect(QPointF p, const QRectF& r) {
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height();
}

bool PointInWidgetRect(QPointF p, const QRectF& r) {
    return PointInRect(p, r);
}

bool DrawsBody(double width) {
    return width > 2.0;
}

// Bit value 4 is masked out before the test: a mask of 4 gives false, 5 gives true.
bool LiveZoomForMask(uint64_t liveChangeMask) {
    return (liveChangeMask & ~uint64_t{4}) != 0;
}

// Edges land on half pixels so that a one-point line fills whole pixels, and rounding goes inwards
// so the outline never leaves the inset bounds. Bounds from x 10 to 40 with inset 1 give 11.5 to
// 38.5.
QRectF OutlineRect(const QRectF& bounds, double inset) {
    if (bounds.width() > 20.0) {
        const QRectF r = bounds.adjusted(inset, inset, -inset, -inset);
        const double x0 = std::ceil(r.x()) + 0.5;
        const double y0 = std::ceil(r.y()) + 0.5;
        const double x1 = std::floor(r.x() + r.width()) - 0.5;
        const double y1 = std::floor(r.y() + r.height()) - 0.5;
        return {x0, y0, x1 - x0, y1 - y0};
    }
    return bounds.adjusted(1.0, 1.0, -1.0, -1.0);
}

std::optional<Resizer> ResizerBars(const QRectF& bounds, double minWidth, double bodyHeight) {
    if (!(bounds.width() > minWidth)) {
        return std::nullopt;
    }
    // A negative height is the marker for "use the bounds"; zero is taken literally.
    const double height = bodyHeight < 0.0 ? bounds.height() : bodyHeight;
    const double x0 = std::ceil(bounds.x()) + 0.5;
    const double xR = std::floor(bounds.x() + bounds.width()) - 0.5;
    const double y0 = std::ceil(bounds.y()) + 0.5;
    const double hA = std::floor(bounds.y() + height) - 0.5 - y0;
    Resizer r;
    r.left = QRectF(x0, y0, 5.0, hA);
    // Both bars lie inside the outline: for bounds from x 0 to 100 the left one spans 0.5 to 5.5
    // and the right one 94.5 to 99.5.
    r.right = QRectF(xR - 5.0, y0, 5.0, hA);
    r.leftGrip = QLineF(x0 + 2.0, hA / 4.0, x0 + 2.0, 3.0 * hA / 4.0);
    r.rightGrip = QLineF(xR - 2.0, hA / 4.0, xR - 2.0, 3.0 * hA / 4.0);
    return r;
}

std::vector<QRectF> CursorZones(const QRectF& bounds, bool moving, double heightReduction) {
    std::vector<QRectF> zones;
    if (moving || !(bounds.width() > 14.0)) {
        return zones;
    }
    const double h = bounds.height() - heightReduction;
    if (bounds.width() / 2.0 > 5.0) {
        zones.emplace_back(bounds.x(), bounds.y(), 5.0, h);
        zones.emplace_back(bounds.width() - 5.0, bounds.y(), 5.0, h);
    }
    return zones;
}

// The frame is split at its middle and each half tests only its own 5-point edge zone. At the
// minimum width of 10 the zones just meet, so they never overlap. The height reduction comes off
// the top, since y grows upwards.
int ResizeEdge(QPointF cellPoint, const QRectF& frame, double heightReduction) {
    if (frame.width() < 10.0) {
        return 0;
    }
    const double h = frame.height() - heightReduction;
    if (cellPoint.x() < frame.x() + frame.width() / 2.0) {
        return PointInRect(cellPoint, QRectF(frame.x(), frame.y(), 5.0, h)) ? 1 : 0;
    }
    return PointInRect(cellPoint, QRectF(frame.x() + frame.width() - 5.0, frame.y(), 5.0, h)) ? 2 : 0;
}

// With a scroll width of 800 and a visible part at x 1000, 800 wide, the region runs from 200 to
// 2600. In a frame only 2000 wide it is cut to 1800 so that it ends at the frame's edge.
QRectF DragRegion(const QRectF& visible, double frameWidth, double scrollViewWidth) {
    const double w = scrollViewWidth;
    const double x = visible.x() > w ? visible.x() - w : 0.0;
    double width = visible.width();
    if (3.0 * w > visible.width()) {
        width = 3.0 * w;
        if (x + 3.0 * w > frameWidth) {
            width = frameWidth - x;
        }
    }
    return {x, visible.y(), width, visible.height()};
}

std::vector<QLineF> CellHatchLines(const QRectF& dirty, const QRectF& bounds, double originOffset) {
    std::vector<QLineF> lines;
    const double top = bounds.y() + bounds.height();
    double x = 15.0 * std::floor(std::max(dirty.x(), originOffset) / 15.0);
    // Lines lean left on the way down, so one whose top lies up to a full height right of the
    // dirty area can still cross it. Dirty x 100 to 150 at height 40 takes tops from 90 to 180.
    const double end = dirty.x() + dirty.width() + bounds.height();
    for (; x < end; x += 15.0) {
        lines.emplace_back(x, top, x - bounds.height(), 0.0);
    }
    return lines;
}

std::vector<QLineF> ClipHatchLines(const QRectF& dirty, const QRectF& bounds, double frameX, double originOffset) {
    std::vector<QLineF> lines;
    const double top = bounds.y() + bounds.height();
    // The position is moved into cell coordinates, snapped down to the grid and moved back, so
    // stripes run on unbroken from cell to clip. For dirty x 0, frameX 107 and origin 10, the
    // start is -7, which is cell x 100 = 10 + 6 * 15.
    double x = 15.0 * std::floor((dirty.x() + frameX - originOffset) / 15.0) + originOffset - frameX;
    const double end = dirty.x() + dirty.width() + bounds.height();
    for (; x < end; x += 15.0) {
        lines.emplace_back(x, top, x - bounds.height(), 0.0);
    }
    return lines;
}

QPainterPath LapBorderPath(const QRectF& bounds, double inset, double lapOffset) {
    QPainterPath path;
    if (bounds.width() < kLapHitTab) {
        path.addRect(bounds.adjusted(inset, inset, -inset, -inset));
        return path;
    }
    QRectF r = bounds.adjusted(inset, inset, -inset, -inset);
    r.setHeight(r.height() - kLapStrip);
    const double X = std::ceil(r.x()) + 0.5;
    const double Y = std::ceil(r.y()) + 0.5;
    const double W = std::floor(r.x() + r.width()) - 0.5 - X;
    const double H = std::floor(r.y() + r.height()) - 0.5 - Y;
    const double L = lapOffset;
    // The inset is taken off both sides of the tab, so at inset 1 it is drawn 13 points wide.
    const double tabRight = X + L + kLapTab - 2.0 * inset;
    path.moveTo(X, Y);
    // With the tab at the left edge there is no body to its left, and the outline rises straight
    // to the tab's top.
    if (L > 0.0) {
        path.lineTo(X, Y + H);
        path.lineTo(X + L, Y + H);
    }
    path.lineTo(X + L, Y + H + kLapStrip);
    path.lineTo(tabRight, Y + H + kLapStrip);
    path.lineTo(tabRight, Y + H);
    path.lineTo(X + W, Y + H);
    path.lineTo(X + W, Y);
    path.closeSubpath();
    return path;
}

bool LapClipContains(QPointF p, const QRectF& f, double lapOffset) {
    if (f.width() < kLapHitTab) {
        return PointInRect(p, f);
    }
    const double L = lapOffset;
    // Three pieces are tested: body left of the tab, the tab's column at full height, and body
    // right of it. When the tab reaches past the frame the last width turns negative and that
    // piece matches nothing.
    return PointInRect(p, QRectF(f.x(), f.y(), L, f.height() - kLapStrip)) ||
           PointInRect(p, QRectF(f.x() + L, f.y(), kLapHitTab, f.height())) ||
           PointInRect(p, QRectF(f.x() + L + kLapHitTab, f.y(), f.width() - kLapHitTab - L, f.height() - kLapStrip));
}

namespace {

// The left edges of the tabs placed so far, in order, and their runs: tabs so close that no tab fits
// between one and the next (their left edges less than two tabs apart). A tab pushed right of one
// tab of a run goes right of the whole run at once, so a long row whose tabs all touch (every clip
// narrower than its tab, at Fit) is placed in n log n, not in a walk over the run per tab.
class PlacedTabs {
public:
    explicit PlacedTabs(size_t count) {
        lefts_.reserve(count);
        next_.reserve(count);
    }
    // The first left edge from `left` rightwards where a tab covers none of the placed ones.
    double freeLeft(double left) {
        // Finds the last tab starting before the candidate's right edge. All tabs are equally wide
        // and sorted, so if that one doesn't cover the candidate, no earlier one does.
        const auto covered = std::lower_bound(lefts_.begin(), lefts_.end(), left + kLapHitTab);
        if (covered == lefts_.begin()) {
            return left;
        }
        const auto k = static_cast<size_t>(covered - lefts_.begin()) - 1;
        if (!(left < lefts_[k] + kLapHitTab)) {
            return left;
        }
        // With tabs at 0, 17 and 40, a request for 5 gives 57: the gap from 34 to 40 is too small
        // for a tab, so all three form one run. The next run starts at least two tab widths after
        // this one's end, so the place found is free.
        return lefts_[runEnd(k)] + kLapHitTab;
    }
    void add(double left) {
        const auto at = std::upper_bound(lefts_.begin(), lefts_.end(), left);
        const auto k = static_cast<size_t>(at - lefts_.begin());
        lefts_.insert(at, left);
        if (k + 1 < lefts_.size()) {
            // Out of order: the runs are worked out again.
            next_.resize(lefts_.size());
            for (size_t j = 0; j < lefts_.size(); ++j) {
                next_[j] = j + 1 < lefts_.size() && touches(j) ? j + 1 : j;
            }
            return;
        }
        next_.push_back(k);
        if (k > 0 && touches(k - 1)) {
            next_[k - 1] = k;  // the last tab ended its run
        }
    }

private:
    bool touches(size_t j) const { return lefts_[j + 1] - lefts_[j] < 2.0 * kLapHitTab; }
    // Halves the path while walking, so later lookups in a long run are short. It stops because a
    // run's last tab points to itself.
    size_t runEnd(size_t k) {
        while (next_[k] != k) {
            next_[k] = next_[next_[k]];
            k = next_[k];
        }
        return k;
    }

    // Sorted ascending; the binary searches depend on it.
    std::vector<double> lefts_;
    // Parallel to lefts_: an index further along the same run, or the tab's own index at the run's
    // end.
    std::vector<size_t> next_;
};

}  // namespace

// The three vectors must be equally long. Starts 0, 0, 5 with lefts 0, 0, 1, all tabbed, give
// offsets 0, 17, 34.
std::vector<double> LapOffsets(const std::vector<double>& starts, const std::vector<double>& lefts,
                               const std::vector<bool>& tabbed) {
    constexpr size_t kNoView = static_cast<size_t>(-1);
    std::vector<double> offsets(starts.size(), 0.0);
    // The earlier tabbed views by start (for those starting less than 10 ms apart), kept sorted: a
    // row's views come in time order, so each lands at the end.
    std::vector<std::pair<double, size_t>> byStart;
    byStart.reserve(starts.size());
    PlacedTabs placed(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        if (!tabbed[i]) {
            continue;
        }
        size_t last = kNoView;
        const auto near = std::lower_bound(byStart.begin(), byStart.end(), starts[i] - 10.0,
                                           [](const std::pair<double, size_t>& e, double t) { return e.first < t; });
        for (auto it = near; it != byStart.end() && it->first <= starts[i] + 10.0; ++it) {
            // The search window includes both ends, so this strict test drops starts exactly 10 ms
            // apart. Among the rest the latest in row order wins, not the nearest in time.
            if (std::fabs(it->first - starts[i]) < 10.0 && (last == kNoView || it->second > last)) {
                last = it->second;
            }
        }
        if (last != kNoView) {
            offsets[i] = offsets[last] + kLapHitTab;
        }
        // Past the earlier tabs it covers (offsets only grow).
        offsets[i] = placed.freeLeft(lefts[i] + offsets[i]) - lefts[i];
        const std::pair<double, size_t> entry(starts[i], i);
        byStart.insert(std::upper_bound(byStart.begin(), byStart.end(), entry), entry);
        // The final position is recorded, after any push to the right, because later tabs must
        // avoid where this one really ends up.
        placed.add(lefts[i] + offsets[i]);
    }
    return offsets;
}

// Sizes that would divide by zero give an empty rectangle. A square image in a 100 by 50 box is
// drawn 50 by 50, 25 points in from the left.
QRectF FitInto(const QRectF& box, QSizeF image) {
    if (image.width() <= 0.0 || image.height() <= 0.0 || box.height() <= 0.0) {
        return {};
    }
    const double imageRatio = image.width() / image.height();
    QSizeF drawn;
    if (box.width() / box.height() > imageRatio) {
        drawn = QSizeF(box.height() * imageRatio, box.height());
    } else {
        drawn = QSizeF(box.width(), box.width() / imageRatio);
    }
    return {box.x() + (box.width() - drawn.width()) / 2.0, box.y() + (box.height() - drawn.height()) / 2.0, drawn.width(),
            drawn.height()};
}

bool MarkerVisible(double markerMs, double clipDurationMs) {
    return !(markerMs < 0.001 || markerMs > clipDurationMs - 0.001);
}

// Only the size of the bounds is read, so the icons are relative to their corner. Two icons meet
// at the middle; a lone left icon sits at the right end and a lone right icon at the left end, 1
// point in, or 2 when selected.
TransitionIcons TransitionIconRects(const QRectF& bounds, QSizeF leftIcon, QSizeF rightIcon, bool hasLeft, bool hasRight,
                                    bool selected) {
    const double W = bounds.width();
    const double H = bounds.height();
    const double m = selected ? 2.0 : 1.0;
    TransitionIcons icons;
    if (hasLeft && hasRight) {
        icons.left = QRectF(W / 2.0 - leftIcon.width(), H / 2.0 - leftIcon.height() / 2.0, leftIcon.width(), leftIcon.height());
        icons.right = QRectF(W / 2.0, H / 2.0 - rightIcon.height() / 2.0, rightIcon.width(), rightIcon.height());
    } else if (hasLeft) {
        icons.left = QRectF(W - leftIcon.width() - m, H / 2.0 - leftIcon.height() / 2.0, leftIcon.width(), leftIcon.height());
    } else if (hasRight) {
        icons.right = QRectF(m, H / 2.0 - rightIcon.height() / 2.0, rightIcon.width(), rightIcon.height());
    }
    return icons;
}

std::optional<QRectF> TransitionLabelRect(const QRectF& bounds, QSizeF text) {
    const double W = bounds.width();
    if (!(W > 30.0)) {
        return std::nullopt;
    }
    const double w = std::min(text.width(), W);
    return QRectF((W - w) / 2.0, (bounds.height() - text.height()) / 2.0 + 12.0, w, text.height());
}

QRectF TargetFrame(double x0, double x1, double y, double height) {
    // The minimum is a width at which DrawsBody is still false, so the shortest clips show as a
    // centre line.
    return {x0, y, std::max(x1 - x0, 2.0), height};
}

QRectF SliverOf(const QRectF& target) {
    return {target.x() + target.width() / 2.0, target.y(), 1.0, target.height()};
}

// The frames need no order, as all are scanned for the nearest edges. Comparisons are strict, so
// an x exactly on a clip's edge is not inside it, nor does that clip become a reference.
BlankRefs FindBlank(const std::vector<QRectF>& frames, double x, double originOffset) {
    BlankRefs refs;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double minX = frames[i].x();
        const double maxX = frames[i].x() + frames[i].width();
        if (x > maxX && x > originOffset) {
            if (!refs.left || maxX > frames[*refs.left].x() + frames[*refs.left].width()) {
                refs.left = i;
            }
        }
        if (minX > x) {
            if (!refs.right || minX < frames[*refs.right].x()) {
                refs.right = i;
            }
        }
        // Being inside any clip overrides references already found, which matters when clips
        // overlap.
        if (minX < x && x < maxX) {
            return {};
        }
    }
    if (!refs.right) {
        return {};
    }
    return refs;
}

QRectF BlankFrame(std::optional<QRectF> left, const QRectF& right, double originOffset, double height) {
    // Without a left neighbour the blank starts at time zero's position. Frames 0 to 100 and 150
    // to 200 give a blank at 100, 50 wide.
    const double s = left ? left->x() + left->width() : originOffset;
    return {s, 0.0, right.x() - s, height};
}

}  // namespace clipgeo
