#pragma once
// The arithmetic of the timeline's clip views and row cells, kept apart from painting so it can be
// checked on its own.
//
// Clip geometry is worked out the way the design draws it: y grows upwards from the bottom edge of
// the view ("y-up"). Widgets paint with y growing downwards; FlipY is the one conversion between
// the two (a view of height h maps y-up y to h - y).

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace clipgeo {

// ---- the y-up to widget conversion ----
struct FlipY {
    double height = 0.0;
    double y(double yUp) const { return height - yUp; }
    QPointF point(QPointF p) const { return {p.x(), height - p.y()}; }
    QRectF rect(const QRectF& r) const { return {r.x(), height - r.y() - r.height(), r.width(), r.height()}; }
    QLineF line(const QLineF& l) const { return {point(l.p1()), point(l.p2())}; }
    QPainterPath path(const QPainterPath& p) const;
};

// A point lies in a rectangle with its left and bottom edges (y-up) and without its right and top.
bool PointInRect(QPointF p, const QRectF& r);
// The same in widget coordinates (top edge included, bottom excluded).
bool PointInWidgetRect(QPointF p, const QRectF& r);

// ---- the clip base ----
// A clip wider than 2 points draws its body; narrower ones draw a centre line.
bool DrawsBody(double width);
// The content is drawn in its quick form during a live resize, zoom or drag-image render, never
// for a live scroll alone.
bool LiveZoomForMask(uint64_t liveChangeMask);
// The clip's outline (y-up): pixel-aligned inside the bounds inset by `inset` above 20 points,
// else the bounds inset by 1.
QRectF OutlineRect(const QRectF& bounds, double inset);
// Resize handles of a selected clip: two bars and two grip lines (y-up).
struct Resizer {
    QRectF left;
    QRectF right;
    QLineF leftGrip;
    QLineF rightGrip;
};
// Handles for the bounds (bodyHeight: the height they span; the bounds' height when negative);
// none when the bounds are not wider than `minWidth`.
std::optional<Resizer> ResizerBars(const QRectF& bounds, double minWidth = 12.5, double bodyHeight = -1.0);
// The resize cursor zones (y-up): none while moving or at 14 points or narrower.
std::vector<QRectF> CursorZones(const QRectF& bounds, bool moving, double heightReduction = 0.0);
// The edge a click in the row cell starts a trim on: 0 none, 1 left, 2 right. `frame` is the
// view's frame in the row cell (y-up), `heightReduction` leaves the tab strip out.
int ResizeEdge(QPointF cellPoint, const QRectF& frame, double heightReduction = 0.0);
// The part of a long clip rendered for its drag image: from one scroll-view width before the visible
// part to two widths after its start, at most to the clip's right edge.
QRectF DragRegion(const QRectF& visible, double frameWidth, double scrollViewWidth);

// ---- hatching of locked tracks ----
// Lines of the row cell's hatching (y-up, cell coordinates) for a dirty rectangle.
std::vector<QLineF> CellHatchLines(const QRectF& dirty, const QRectF& bounds, double originOffset);
// Lines of a clip view's hatching (its own coordinates) that continue the cell's grid at
// originOffset + 15k.
std::vector<QLineF> ClipHatchLines(const QRectF& dirty, const QRectF& bounds, double frameX, double originOffset);

// ---- tabbed clips ----
constexpr double kLapStrip = 10.0;   // height of the tab strip above the body
constexpr double kLapTab = 15.0;     // drawn tab width
constexpr double kLapHitTab = 17.0;  // tab width for hits and side-by-side offsets
// Outline of a tabbed clip (y-up) with its tab at `lapOffset`.
QPainterPath LapBorderPath(const QRectF& bounds, double inset, double lapOffset);
// Whether a point of the row cell hits a tabbed clip of that frame (y-up).
bool LapClipContains(QPointF cellPoint, const QRectF& frame, double lapOffset);
// Tab offsets of a row's views in order, from their start times (ms) and the x of their left edges
// (points): each tabbed view's tab follows the last earlier tabbed view that starts less than 10 ms
// apart, and then moves right past every earlier view's tab that it would still cover (the hit
// width apart), so that every tab of the row shows and takes its own clicks: a clip lying under
// another one stays reachable by its tab. Untabbed views get 0.
std::vector<double> LapOffsets(const std::vector<double>& starts, const std::vector<double>& lefts,
                               const std::vector<bool>& tabbed);

// ---- content ----
// A thumbnail of `image` size fitted into `box`, aspect kept, centred.
QRectF FitInto(const QRectF& box, QSizeF image);
// A marker is drawn and hit only away from the clip's ends.
bool MarkerVisible(double markerMs, double clipDurationMs);

// ---- transitions ----
// Where a transition's icons go (y-up), by its neighbours: the left icon's and the right icon's
// rectangles, when drawn.
struct TransitionIcons {
    std::optional<QRectF> left;
    std::optional<QRectF> right;
};
TransitionIcons TransitionIconRects(const QRectF& bounds, QSizeF leftIcon, QSizeF rightIcon, bool hasLeft, bool hasRight,
                                    bool selected);
// A transition's label rectangle (y-up), or none at 30 points or narrower.
std::optional<QRectF> TransitionLabelRect(const QRectF& bounds, QSizeF text);

// ---- row layout ----
// A view's frame in the row: from its start to its end position, at least 2 points wide.
QRectF TargetFrame(double x0, double x1, double y, double height);
// Where a new view starts: a 1-point sliver at the centre of its target.
QRectF SliverOf(const QRectF& target);
// The blank around x among a row's clip frames: the index of the nearest clip ending before x
// (none at time 0) and of the nearest clip starting after it; none when x is inside a clip or after
// the last clip.
struct BlankRefs {
    std::optional<size_t> left;
    std::optional<size_t> right;
};
BlankRefs FindBlank(const std::vector<QRectF>& frames, double x, double originOffset);
// The blank's frame between the references.
QRectF BlankFrame(std::optional<QRectF> left, const QRectF& right, double originOffset, double height);

}  // namespace clipgeo
