/*
 * Shows one track's clips as child views of a row whose document can be far wider than its widget.
 * Messages from the track create and remove views; layoutSubViews then turns clip times into
 * document frames through the ruler, and realiseClipViews turns the frames near the visible part
 * into widget geometry. Very narrow clips can be painted by the row as marks instead, below the
 * child widgets or on a layer above them. stacking_ holds the order, bottom to top, that hit
 * testing, mark drawing and the widgets share. Scrolling leaves the frames alone and places the
 * views again.
 */
#include "timeline/LTimelineTableCellView.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

#include "bridge/TimelineWrapper.h"
#include "controls/MenuRunner.h"
#include "timeline/ClipViewGeometry.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VETextClip.h"
#include "timeline/VETransitionClip.h"

namespace {

constexpr const char* kAnimationName = "fwFrameAnimation";

// Views sorted by address, and a search of them: a Select All asks each row which of every clip's
// views are its own, and one sorted list costs one allocation where a hash set costs one a view.
template <typename Views>
std::vector<const LTimelineClipView*> SortedViews(const Views& views) {
    std::vector<const LTimelineClipView*> sorted(views.begin(), views.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The list must be in address order, as SortedViews and ownViews leave it; a binary search of an
// unsorted list can miss a view that is there.
bool SortedViewsHas(const std::vector<const LTimelineClipView*>& sorted, const LTimelineClipView* view) {
    return std::binary_search(sorted.begin(), sorted.end(), view);
}

// Stops a view's frame animation (it deletes itself afterwards).
void StopAnimation(LTimelineClipView* view, QPropertyAnimation* animation) {
    (void)view;
    // frameAnimation gives null for a view that isn't sliding, so callers can pass its result
    // straight in.
    if (animation != nullptr) {
        animation->stop();
    }
}

bool Contains(const std::vector<LTimelineClipView*>& views, const LTimelineClipView* view) {
    return std::find(views.begin(), views.end(), view) != views.end();
}

// The result tells the caller whether the view was in this list, so that overlayCells_ is searched
// only after clipCells_ has failed.
bool Remove(std::vector<LTimelineClipView*>& views, const LTimelineClipView* view) {
    auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end()) {
        return false;
    }
    views.erase(it);
    return true;
}

// The row places its children itself, and this layout, which holds none of them, keeps Qt from
// asking for layout passes it has no use for. Without a layout, every child shown or hidden posts
// the row a layout request, and Qt looks through the whole queue of posted events for one to join
// it to, a queue that holds a repaint request of every view just shown: showing many views (a
// zoom out, Fit) cost the square of their number. A layout is told instead, and this one has
// nothing to do.
class ChildlessLayout : public QLayout {
public:
    explicit ChildlessLayout(QWidget* parent) : QLayout(parent) {
        // With the default constraint Qt would set the row's minimum size from this empty layout.
        setSizeConstraint(QLayout::SetNoConstraint);
        setContentsMargins(0, 0, 0, 0);
    }
    // A layout owns the items it is given. Deleting the item at once keeps count() at 0 without
    // leaking it.
    void addItem(QLayoutItem* item) override { delete item; }
    int count() const override { return 0; }
    QLayoutItem* itemAt(int index) const override { (void)index; return nullptr; }
    QLayoutItem* takeAt(int index) override { (void)index; return nullptr; }
    QSize sizeHint() const override { return {}; }
    // Nothing to lay out again: no request is posted.
    void invalidate() override {}
};

}  // namespace

// ---- the marks over the views ----

RowMarkLayer::RowMarkLayer(LTimelineTableCellView* cell) : QWidget(cell), cell_(cell) {
    // Clicks must pass through the layer, which covers the whole row, to the views and the row
    // below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without a background of its own, the layer leaves the pixels between its marks as the
    // widgets below painted them.
    setAttribute(Qt::WA_NoSystemBackground);
}

// The layer is given the row's own rect, so its coordinates are the row's and the event's rect can
// be passed on unchanged.
void RowMarkLayer::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    cell_->drawMarks(painter, event->rect(), true);
}

// ---- the blank ----

TimelineBlankView::TimelineBlankView(QWidget* parent) : QWidget(parent) {}

void TimelineBlankView::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    // Drawn over the blank's whole frame; the widget may show only part of it.
    const double offset = realisedOffset_;
    // The box is laid out from the frame's left edge, which may be far outside the widget. With an
    // offset of 200 and a frame 1000 wide it runs from -199 to 799, so the side edges show only
    // where the blank really begins and ends.
    const QRectF box = QRectF(-offset, 0.0, frame_.width(), height()).adjusted(1.0, 1.0, -1.0, -1.0);
    QPen pen(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f), 1.0);
    pen.setDashPattern({3.0, 3.0});
    painter.setPen(pen);
    painter.setBrush(QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.1f));
    painter.drawRect(box);
}

void TimelineBlankView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        // Kept relative to the blank's whole frame, not to the widget, because the widget's left
        // edge moves within the frame as the row scrolls.
        const QPointF loc(event->position().x() + realisedOffset_, event->position().y());
        contextMenuPopupLoc_ = loc;
        Q_EMIT contextMenuRequested(loc);
        return;
    }
    // An ignored press goes on to the parent widget, so the row handles a left click on the blank
    // like one on its own surface.
    event->ignore();
}

// ---- the cell ----

LTimelineTableCellView::LTimelineTableCellView(QWidget* parent) : QWidget(parent) {
    // Moves must arrive with no button held too, for the mouse handler to follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    new ChildlessLayout(this);
    using namespace ClipMenuTag;
    // Built once and kept for the row's life; menuWillOpen brings the Paste entry up to date
    // before each opening.
    blankMenu_ = ClipMenu::Build({kPlayTimeline, kSeparator, kPaste, kAddMarkerInTimeline, kSeparator, kRippleDelete});
    connect(blankMenu_.get(), &QMenu::triggered, this, [this](QAction* item) {
        if (item->isEnabled()) {
            blankContextMenuClicked(item);
        }
    });
    blankView_ = new TimelineBlankView(this);
    blankView_->setMenu(blankMenu_.get());
    blankView_->setGeometry(0, 0, 0, 0);
    connect(blankView_, &TimelineBlankView::contextMenuRequested, this, &LTimelineTableCellView::showBlankMenu);
}

LTimelineTableCellView::~LTimelineTableCellView() {
    // The track may have been given to another row in the meantime. Clearing its agent without
    // this test would cut that row off from the track's messages.
    if (track_ && track_->agent() == this) {
        track_->setAgent(nullptr);
    }
}

TimelineTrackWrapper* LTimelineTableCellView::objectValue() const {
    return track_.data();
}

void LTimelineTableCellView::setObjectValue(TimelineTrackWrapper* track) {
    track_ = track;
    if (track != nullptr) {
        track->setAgent(this);
        setAlphaValue(track->visibled() ? 1.0 : 0.1);
    } else {
        // A row without a track goes back to full opacity, so that a reused row doesn't stay
        // dimmed from a hidden track.
        setAlphaValue(1.0);
    }
}

// Full opacity removes the effect altogether, since Qt paints a widget with an effect through an
// offscreen image. Below 1.0 an existing effect is reused and only its opacity changes;
// setGraphicsEffect owns the effect and deletes the one it replaces.
void LTimelineTableCellView::setAlphaValue(double alpha) {
    alphaValue_ = alpha;
    if (alpha >= 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

// The table set on the row wins over the delegate's. The result is null when there is neither, so
// callers test it.
TimelineCellTable* LTimelineTableCellView::tableView() const {
    if (table_ != nullptr) {
        return table_;
    }
    return delegate_ != nullptr ? delegate_->timelineTableView(const_cast<LTimelineTableCellView*>(this)) : nullptr;
}

// Asks the table first and then the delegate. Without a ruler the getters below answer 0, which
// callers can't tell from a real 0.
LTimelineRulerView* LTimelineTableCellView::rulerView() const {
    if (TimelineCellTable* table = tableView()) {
        if (LTimelineRulerView* ruler = table->tableRulerView()) {
            return ruler;
        }
    }
    return delegate_ != nullptr ? delegate_->timelineTableViewRuler(const_cast<LTimelineTableCellView*>(this)) : nullptr;
}

double LTimelineTableCellView::rulerConversionFactor() const {
    LTimelineRulerView* ruler = rulerView();
    return ruler != nullptr ? ruler->unitConversionFactor() : 0.0;
}

double LTimelineTableCellView::rulerOriginOffset() const {
    LTimelineRulerView* ruler = rulerView();
    return ruler != nullptr ? ruler->originOffset() : 0.0;
}

double LTimelineTableCellView::rulerMarkerLocation() const {
    LTimelineRulerView* ruler = rulerView();
    return ruler != nullptr ? ruler->markerLocation() : 0.0;
}

double LTimelineTableCellView::rulerMarkerTime() const {
    LTimelineRulerView* ruler = rulerView();
    return ruler != nullptr ? ruler->msecFromPos(ruler->markerLocation()) : 0.0;
}

int LTimelineTableCellView::rowNumber() const {
    TimelineCellTable* table = tableView();
    return table != nullptr ? table->rowOfCell(this) : -1;
}

int64_t LTimelineTableCellView::maxTime() const {
    // The result is a document x in points, the right edge of the furthest clip cut to a whole
    // number, so a caller that needs milliseconds has to convert it. Overlay views don't count,
    // and an empty row gives 0.
    double right = 0.0;
    for (LTimelineClipView* view : clipCells_) {
        double edge = 0.0;
        if (auto* res = qobject_cast<VEResClipView*>(view)) {
            // layoutSubViews sets the display frame to the target even while the view is still
            // sliding there, so the edge is taken from where the clip will end up. A view without
            // a clip counts as 0.
            const QRectF f = res->resClip() != nullptr ? res->displayFrame() : QRectF();
            edge = f.x() + f.width();
        } else {
            edge = view->frame().x() + view->frame().width();
        }
        right = std::max(right, edge);
    }
    return static_cast<int64_t>(right);
}

bool LTimelineTableCellView::trackLocked() const {
    return track_ && track_->locked();
}

bool LTimelineTableCellView::trackHidden() const {
    return track_ && !track_->visibled();
}

// ---- document geometry ----

void LTimelineTableCellView::setVisibleDocumentRect(double scrollX, double viewportWidth) {
    // scrollX_ is the document x shown at the widget's left edge. The row itself doesn't move: its
    // children are placed at document x minus scrollX_, so each scroll has to place them again.
    scrollX_ = scrollX;
    viewportWidth_ = viewportWidth;
    realiseClipViews();
    update();
}

QRectF LTimelineTableCellView::visibleRect() const {
    // A negative width means that no viewport width has been set yet; the widget's own width
    // stands in for it.
    const double w = viewportWidth_ < 0.0 ? width() : viewportWidth_;
    return {scrollX_, 0.0, w, static_cast<double>(height())};
}

// Holds may nest. The views are placed once, when the outermost hold is destroyed, so a hold
// around several layouts costs a single pass.
RealisationHold::RealisationHold(LTimelineTableCellView& cell) : cell_(cell) {
    cell_.holdRealisation();
}

RealisationHold::~RealisationHold() {
    cell_.releaseRealisation();
}

void LTimelineTableCellView::holdRealisation() {
    ++realisationHolds_;
}

void LTimelineTableCellView::releaseRealisation() {
    // The count is tested before it is lowered, so a release without a matching hold can't take it
    // below 0.
    if (realisationHolds_ > 0 && --realisationHolds_ == 0) {
        // Hidden views are counted before and after the pass; the difference is the net number
        // that the pass has shown.
        size_t hidden = 0;
        for (const auto* list : {&clipCells_, &overlayCells_}) {
            for (const LTimelineClipView* view : *list) {
                hidden += view->isHidden() ? 1 : 0;
            }
        }
        realiseClipViews();
        size_t hiddenAfter = 0;
        for (const auto* list : {&clipCells_, &overlayCells_}) {
            for (const LTimelineClipView* view : *list) {
                hiddenAfter += view->isHidden() ? 1 : 0;
            }
        }
        // Qt repaints each view it shows through its list of widgets to paint, checking each
        // against every sibling above it: for many views (Fit) the row repaints itself whole
        // instead, and the views' own requests, queued before the call below, are dropped.
        constexpr size_t kManyShown = 64;
        // With 500 views hidden before and 100 after, 500 > 164 and the row repaints whole; with
        // 150 before, 150 > 164 fails and the views repaint themselves.
        if (hidden > hiddenAfter + kManyShown && isVisible() && !repaintsShownViews_) {
            repaintsShownViews_ = true;
            update();
            // The flag falls once control returns to the event loop, so further releases within
            // the same event don't ask for another whole repaint.
            QMetaObject::invokeMethod(this, [this] { repaintsShownViews_ = false; }, Qt::QueuedConnection);
        }
    }
}

void LTimelineTableCellView::realiseClipViews() {
    // Nothing is lost by returning here: the release of the last hold runs the pass with the
    // scroll position and frames of that moment.
    if (realisationHeld()) {
        return;
    }
    const QRectF visible = visibleRect();
    // Views are kept ready for one viewport width on either side of the visible part. At scroll
    // 1000 with a width of 800 the range is 200 to 2600, so a short scroll meets views that are
    // already in place.
    const double left = visible.x() - visible.width();
    const double right = visible.x() + 2.0 * visible.width();
    // The blank's widget has to be moved for the present scroll before decide() reads its geometry
    // below.
    placeBlank(blankView_->frame());
    // While this is set, markDirty gathers the rects that views report as they are placed, and the
    // end of the pass repaints them in one request.
    realising_ = true;
    // The row draws a view's narrow mark itself where that changes nothing on screen, under every
    // widget it holds or over them all (one layer widget above the views):
    // - under them where every widget or mark over them that is below the view in the stacking
    //   order and shares one of its pixel columns is a mark of the same colour (the order of two
    //   such fills shows nothing);
    // - over them where no widget above the view shares one of its columns (and every mark over
    //   the widgets above it is drawn after it, in order).
    // A view between widgets of both kinds stays a widget; when that happens beside a mark drawn
    // over the widgets, the row draws none over them (which is then always exact).
    constexpr uint32_t kNothing = 0;
    constexpr uint32_t kOther = 1;
    // The widget x that index 0 of the column tables stands for. With the range 200 to 2600 and
    // scroll 1000 it is -800, the tables have 2402 entries, and widget x 0 is index 800. The two
    // spare entries take edges rounded outwards.
    const int firstColumn = static_cast<int>(std::floor(left - scrollX_));
    const size_t columnCount = static_cast<size_t>(std::max(0.0, std::ceil(right - scrollX_) - firstColumn)) + 2;
    std::vector<uint32_t> taken(columnCount, kNothing);
    const auto columns = [&](std::vector<uint32_t>& of, const QRect& r) {
        // Both ends are clamped to the table, so a rect that sticks out is cut and one wholly
        // outside gives an empty range, which clear() reports as free.
        const int from = std::clamp(r.x() - firstColumn, 0, static_cast<int>(of.size()));
        const int to = std::clamp(r.x() + r.width() - firstColumn, from, static_cast<int>(of.size()));
        return std::make_pair(of.begin() + from, of.begin() + to);
    };
    // A mark's colour, opaque, is never kNothing or kOther.
    const auto take = [&](std::vector<uint32_t>& of, const QRect& r, uint32_t what) {
        const auto [from, to] = columns(of, r);
        // A second fill of the same colour leaves the column as it was, but two different colours
        // turn it into kOther, which matches no mark. From then on no mark can go under the
        // widgets there.
        for (auto it = from; it != to; ++it) {
            *it = *it == kNothing || *it == what ? what : kOther;
        }
    };
    const auto clear = [&](std::vector<uint32_t>& of, const QRect& r, uint32_t colour) {
        const auto [from, to] = columns(of, r);
        // Asked with a mark's colour, this accepts free columns and those of that colour; asked
        // with kNothing, it accepts free columns only.
        return std::all_of(from, to, [colour](uint32_t c) { return c == kNothing || c == colour; });
    };
    // The row's own views are marked with this pass's number: the stacking order may hold others.
    ++realisationPass_;
    // Compared with placedViews at the end of the pass, to find out whether the stacking order
    // lacked some of the row's views.
    size_t own = 0;
    for (const auto* list : {&clipCells_, &overlayCells_}) {
        for (LTimelineClipView* view : *list) {
            view->setRealisationPass(realisationPass_);
            ++own;
        }
    }
    struct Placed {
        LTimelineClipView* view;
        std::optional<QRect> at;
        bool mark;        // may be drawn by the row
        uint32_t colour;  // the mark's, or kOther
        bool widget;      // shown as a widget when not drawn by the row
        bool widgetAbove = false;
        int where = 0;  // 0 a widget, 1 under the widgets, 2 over them
    };
    // The views in range, bottom to top; those out of range are placed (hidden) at once.
    std::vector<Placed> order;
    // Counts the row's views met in the stacking order, whether in range or not.
    size_t placedViews = 0;
    for (const QPointer<LTimelineClipView>& view : stacking_) {
        if (!view || view->realisationPass() != realisationPass_ || view->parentWidget() != this) {
            continue;
        }
        // Placed once, whatever the stacking order holds.
        view->setRealisationPass(realisationPass_ - 1);
        ++placedViews;
        const std::optional<QRect> at = view->realisedRect(left, right, scrollX_);
        if (!at.has_value()) {
            // No rect means that the view lies outside the range; it takes no column, so it can be
            // left out of the decision.
            view->realise(left, right, scrollX_, false);
            continue;
        }
        const bool mark = view->rowMayDrawMark();
        // A view that isn't a mark carries kOther, so its columns block every mark above it from
        // being painted under the widgets.
        order.push_back({view.data(), at, mark, mark ? (view->narrowMarkColor().rgb() | 0xff000000u) : kOther, view->realisable()});
    }
    // Zoomed in, no view in range is a mark: each is a widget, as it was.
    const bool anyMark = std::any_of(order.begin(), order.end(), [](const Placed& placed) { return placed.mark; });
    // Marks over the widgets only while the row shows nothing else of its own over its views.
    bool overAllowed = anyMark;
    for (const QObject* child : anyMark ? children() : QObjectList()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget != nullptr && widget != blankView_ && widget != markLayer_.data() && !widget->isHidden() &&
            qobject_cast<const LTimelineClipView*>(widget) == nullptr) {
            overAllowed = false;
        }
    }
    if (anyMark) {
        std::vector<uint32_t> bodies(columnCount, kNothing);
        // Going from the top down, bodies holds the columns of the widgets above the view in hand,
        // so one test tells whether a widget covers part of it. Marks aren't entered although one
        // may end up as a widget; decide() reports that case through `between`.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (it->mark) {
                it->widgetAbove = !clear(bodies, *it->at, kNothing);
            } else if (it->widget) {
                take(bodies, *it->at, kOther);
            }
        }
    }
    // Goes bottom to top, with `taken` holding the widgets already met, and prefers painting under
    // them. A mark at columns 20 to 22 above a clip at 10 to 50 can't go under it; with nothing
    // above, it goes over. If another clip above it covers column 21, it stays a widget. False
    // means that marks over the widgets and a mark left as a widget occur together.
    const auto decide = [&](bool over) {
        std::fill(taken.begin(), taken.end(), kNothing);
        // The blank is the lowest child, so its columns are taken before any view is looked at.
        if (!blankView_->isHidden() && !blankView_->geometry().isEmpty()) {
            take(taken, blankView_->geometry(), kOther);
        }
        bool anyOver = false;
        bool between = false;
        for (Placed& placed : order) {
            placed.where = 0;
            if (placed.mark && clear(taken, *placed.at, placed.colour)) {
                placed.where = 1;
                // A mark painted under the widgets takes no columns, since the row paints all of
                // these in stacking order among themselves.
                continue;
            }
            if (placed.mark && over && !placed.widgetAbove) {
                placed.where = 2;
                anyOver = true;
            } else {
                between = between || placed.mark;
            }
            // Marks drawn over the widgets take their columns too. Otherwise a later mark of
            // another colour could be put under the widgets, and so below a mark it should cover.
            if (placed.widget) {
                take(taken, *placed.at, placed.colour);
            }
        }
        return !(anyOver && between);
    };
    if (anyMark && !decide(overAllowed)) {
        // With `over` false, anyOver stays false and the result is true, so it needs no check and
        // no third try.
        decide(false);
    }
    bool anyOver = false;
    for (const Placed& placed : order) {
        // The choices are applied only now, when they are final, so a first try that was given up
        // hasn't touched any view.
        placed.view->realise(left, right, scrollX_, placed.where != 0, placed.where == 2);
        anyOver = anyOver || placed.where == 2;
    }
    if (placedViews < own) {
        for (const auto* list : {&clipCells_, &overlayCells_}) {
            for (LTimelineClipView* view : *list) {
                // Views placed through the stacking order were set back to the previous pass
                // number. One that still has this number was not in that order, and is placed here
                // as a plain widget.
                if (view->realisationPass() == realisationPass_) {
                    view->realise(left, right, scrollX_, false);
                }
            }
        }
    }
    showMarkLayer(anyOver);
    realising_ = false;
    // The rects are flushed after realising_ is cleared, as one repaint of their union, and
    // emptied so that the next pass starts afresh.
    if (!marksDirty_.isEmpty()) {
        update(marksDirty_);
        marksDirty_ = QRect();
    }
}

void LTimelineTableCellView::marksRecoloured() {
    // A pass is already queued and will read the colours as they are when it runs.
    if (markPassPosted_) {
        return;
    }
    // Once for every change of colour made before control returns to the event loop (a Select
    // All recolours every mark), and before the repaint those changes asked for.
    markPassPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            markPassPosted_ = false;
            // A repaint alone wouldn't do: marks may share columns only if their colours match, so
            // a new colour can change which marks the row may draw.
            realiseClipViews();
        },
        Qt::QueuedConnection);
}

void LTimelineTableCellView::markDirty(const QRect& rect) {
    if (rect.isEmpty()) {
        return;
    }
    // During a pass or a hold the rects are joined and left for the end of realiseClipViews, which
    // spares one repaint request per view.
    if (realising_ || realisationHeld()) {
        marksDirty_ |= rect;
        return;
    }
    update(rect);
}

void LTimelineTableCellView::showMarkLayer(bool shown) {
    if (!shown) {
        if (markLayer_ != nullptr && !markLayer_->isHidden()) {
            markLayer_->hide();
        }
        return;
    }
    // Made when first needed and then kept, so a row that has no marks over its widgets never pays
    // for the extra widget.
    if (markLayer_ == nullptr) {
        markLayer_ = new RowMarkLayer(this);
    }
    markLayer_->setGeometry(rect());
    // Raised again at each pass because views may have been added or raised above it since the
    // last one.
    markLayer_->raise();
    if (markLayer_->isHidden()) {
        markLayer_->show();
    }
}

// One repaint uses this in two halves: the row's paintEvent draws the marks under the widgets and
// RowMarkLayer those over them. Both coordinates are the widget's, not the document's.
void LTimelineTableCellView::drawMarks(QPainter& painter, const QRect& dirty, bool aboveWidgets) const {
    // Bottom to top, as the widgets would have painted; a run of marks of one colour over touching
    // columns of one band is one fill.
    QRect run;
    QColor runColor;
    const auto flush = [&] {
        if (!run.isEmpty()) {
            painter.fillRect(run, runColor);
        }
        run = QRect();
    };
    for (const QPointer<LTimelineClipView>& view : stacking_) {
        if (!view || !view->markDrawnByRow() || view->markAboveWidgets() != aboveWidgets) {
            continue;
        }
        const QRect mark = view->geometry() & dirty;
        if (mark.isEmpty()) {
            continue;
        }
        const QColor color = view->narrowMarkColor();
        // QRect's right edge is inclusive, hence the + 1: a run over columns 10 to 11 takes in a
        // mark that starts at 12 but not one that starts at 14. Top and bottom must agree too, as
        // the union would otherwise fill pixels that no mark covers.
        const bool joins = !run.isEmpty() && color == runColor && mark.top() == run.top() && mark.bottom() == run.bottom() &&
                           mark.left() <= run.right() + 1 && mark.right() + 1 >= run.left();
        if (joins) {
            run |= mark;
            continue;
        }
        // The run is painted before a different mark starts a new one, which keeps the later mark
        // on top where they overlap.
        flush();
        run = mark;
        runColor = color;
    }
    // The last run has no following mark to flush it.
    flush();
}

void LTimelineTableCellView::placeBlank(const QRectF& frame) {
    // The whole frame is stored even when just a part, or none, gets a widget, so that a later
    // scroll can work out the visible part from it.
    blankView_->setFrame(frame);
    const QRectF visible = visibleRect();
    const double from = std::max(frame.x(), visible.x() - visible.width());
    const double to = std::min(frame.x() + frame.width(), visible.x() + 2.0 * visible.width());
    // A blank that is empty or out of range shrinks to nothing but isn't hidden: blankShown stays
    // true, and the blank comes back when the row scrolls to it.
    if (!(to > from) || frame.height() <= 0.0) {
        blankView_->setGeometry(0, 0, 0, 0);
        blankView_->setRealisedOffset(0.0);
        return;
    }
    const double wx0 = std::floor(from - scrollX_);
    const double wx1 = std::ceil(to - scrollX_);
    // The distance from the frame's left edge to the widget's. For a frame from 0 to 10000 at
    // scroll 4000 and a viewport of 800, the part kept is 3200 to 5600: the widget starts at x
    // -800, is 2400 wide, and has an offset of 3200.
    blankView_->setRealisedOffset(wx0 + scrollX_ - frame.x());
    blankView_->setGeometry(static_cast<int>(wx0), static_cast<int>(frame.y()), static_cast<int>(wx1 - wx0),
                            static_cast<int>(std::lround(frame.height())));
    // Setting a geometry that hasn't changed doesn't repaint, yet the offset may have moved the
    // dashes and edges within it.
    blankView_->update();
}

// ---- clip views ----

void LTimelineTableCellView::addSubview(LTimelineClipView* view) {
    if (view == nullptr) {
        return;
    }
    if (view->parentWidget() != this) {
        // The other row must drop the view from its lists before it changes parent, or both rows
        // would lay it out.
        if (auto* other = qobject_cast<LTimelineTableCellView*>(view->parentWidget())) {
            other->forgetSubview(view);
        }
        view->setParent(this);
    }
    // Taking out an earlier entry first keeps the view in the order once; the end of the list is
    // the top.
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), view), stacking_.end());
    stacking_.emplace_back(view);
    sortSubviews(view);
    // Qt hides a widget when its parent changes, so it has to be shown again here. The next pass
    // hides it if it lies out of range.
    view->show();
}

void LTimelineTableCellView::sortSubviews(LTimelineClipView* top) {
    const auto isTransition = [](const LTimelineClipView* v) { return qobject_cast<const VETransitionClip*>(v) != nullptr; };
    stacking_.erase(std::remove_if(stacking_.begin(), stacking_.end(), [](const QPointer<LTimelineClipView>& v) { return v.isNull(); }),
                    stacking_.end());
    // Moves the transitions behind all other views and keeps the order within both groups: clip A,
    // transition T, clip B become A, B, T.
    std::stable_partition(stacking_.begin(), stacking_.end(), [&](const QPointer<LTimelineClipView>& v) { return !isTransition(v.data()); });
    blankView_->lower();
    // The widgets stand in this order already, so only `top` moves: a transition to the very top, any
    // other view just under the lowest transition. (Raising every transition again would cost each
    // of them a walk of the row's children and an event, for every view added to a long row.)
    if (isTransition(top)) {
        top->raise();
        return;
    }
    const auto lowest = std::find_if(stacking_.begin(), stacking_.end(),
                                     [&](const QPointer<LTimelineClipView>& v) { return isTransition(v.data()); });
    if (lowest != stacking_.end()) {
        // Gives the widget the place that the view has just received in stacking_: above the other
        // clips, below all transitions.
        top->stackUnder(lowest->data());
    } else {
        top->raise();
    }
    if (markLayer_ != nullptr) {
        markLayer_->raise();
    }
}

// Bottom to top, without entries whose view has been deleted.
std::vector<LTimelineClipView*> LTimelineTableCellView::subviewOrder() const {
    std::vector<LTimelineClipView*> order;
    for (const auto& view : stacking_) {
        if (view) {
            order.push_back(view.data());
        }
    }
    return order;
}

void LTimelineTableCellView::raiseSubview(LTimelineClipView* view) {
    auto it = std::find(stacking_.begin(), stacking_.end(), view);
    // A view that isn't in this row's order is left alone rather than added.
    if (it == stacking_.end()) {
        return;
    }
    stacking_.erase(it);
    stacking_.emplace_back(view);
    sortSubviews(view);
    // A mark the row draws is drawn in the new order; raised above a widget, it may need one itself.
    if (view->markDrawnByRow()) {
        markDirty(view->geometry());
        realiseClipViews();
    }
}

LTimelineClipView* LTimelineTableCellView::clipViewForClip(const TimelineClipData* clip) const {
    for (const auto* list : {&clipCells_, &overlayCells_}) {
        for (LTimelineClipView* view : *list) {
            const auto medias = view->representedMedias();
            // A view stands for the last of its represented medias, so a clip that comes earlier
            // in that list doesn't find it.
            if (!medias.empty() && medias.back() == clip) {
                return view;
            }
        }
    }
    return nullptr;
}

LTimelineClipView* LTimelineTableCellView::clipViewAtPoint(QPointF documentPoint) const {
    const auto order = subviewOrder();
    // Searched from the top, so where views overlap the one seen in front wins. The test uses
    // document frames, which also finds clips that have no widget because the row draws their
    // mark.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        LTimelineClipView* view = *it;
        if ((Contains(clipCells_, view) || Contains(overlayCells_, view)) && view->mouseInRect(documentPoint, view->frame())) {
            return view;
        }
    }
    return nullptr;
}

void LTimelineTableCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    for (LTimelineClipView* view : views) {
        // Null and repeated views are skipped, so a view can't be laid out twice.
        if (view == nullptr || Contains(clipCells_, view)) {
            continue;
        }
        clipCells_.push_back(view);
        addSubview(view);
    }
    // One layout for the whole list, after all views are in, instead of one per view.
    requestLayout(animated, true);
}

void LTimelineTableCellView::forgetSubview(const LTimelineClipView* view) {
    // The view is going to another row, so it is only forgotten here, neither hidden nor deleted
    // as in deleteSliceCells.
    if (!Remove(clipCells_, view)) {
        Remove(overlayCells_, view);
    }
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), view), stacking_.end());
    frameAnimations_.remove(view);
    // The blank remembers its neighbours by plain pointer; one to a view of another row would
    // place the blank by the wrong clip.
    if (blankLeftRef_ == view) {
        blankLeftRef_ = nullptr;
    }
    if (blankRightRef_ == view) {
        blankRightRef_ = nullptr;
    }
}

namespace {

// A view the row no longer shows (a drag's preview included: each row has its own): hidden, and
// deleted once control returns to the event loop, since the view may be the one whose menu command
// removed its clip.
void RetireView(LTimelineClipView* view) {
    // deleteLater leaves the object alive for the rest of the current event, so the code that is
    // still running on it can return.
    view->hide();
    view->deleteLater();
}

}  // namespace

void LTimelineTableCellView::deleteSliceCells(const std::vector<LTimelineClipView*>& views) {
    for (LTimelineClipView* view : views) {
        if (view == nullptr) {
            continue;
        }
        if (!Remove(clipCells_, view)) {
            Remove(overlayCells_, view);
        }
        stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), view), stacking_.end());
        // Stopped while the map still knows the animation; a slide left running would go on moving
        // a view that is on its way out.
        StopAnimation(view, frameAnimation(view));
        frameAnimations_.remove(view);
        RetireView(view);
    }
    if (TimelineCellTable* table = tableView()) {
        // The list is held in a local so that the pointer passed below stays good throughout the
        // call. An empty selection is passed as null.
        const std::vector<LTimelineClipView*> selected = table->selectedClips();
        table->deselectClipsExcept(selected.empty() ? nullptr : &selected);
    }
}

void LTimelineTableCellView::wipeStaleData() {
    // Works on a copy of both lists, and looks up each animation before the map is cleared. The
    // table's selection isn't touched here, unlike in deleteSliceCells.
    std::vector<LTimelineClipView*> all = clipCells_;
    all.insert(all.end(), overlayCells_.begin(), overlayCells_.end());
    for (LTimelineClipView* view : all) {
        StopAnimation(view, frameAnimation(view));
        RetireView(view);
    }
    frameAnimations_.clear();
    clipCells_.clear();
    overlayCells_.clear();
    stacking_.clear();
}

void LTimelineTableCellView::prepareForReuse() {
    // The blank is cleared along with the views, since its neighbour pointers would otherwise
    // refer to views about to be deleted. The track and opacity stay until setObjectValue is
    // called.
    wipeStaleData();
    clearBlank();
}

// ---- layout ----

QRectF LTimelineTableCellView::targetFrameForClipView(const LTimelineClipView* view) const {
    LTimelineRulerView* ruler = rulerView();
    // Without a ruler both ends are 0. The y is carried over from the view's present frame, so a
    // layout moves clips sideways without undoing a vertical position.
    const double x0 = ruler != nullptr ? ruler->posFromMsec(view->startTime()) : 0.0;
    const double x1 = ruler != nullptr ? ruler->posFromMsec(view->endTime()) : 0.0;
    return clipgeo::TargetFrame(x0, x1, view->frame().y(), height());
}

bool LTimelineTableCellView::shouldAnimate(bool animate) const {
    // Either is enough: a caller that passes false can still get a slide while TimelineWrapper
    // allows animation.
    return animate || TimelineWrapper::canAnimate();
}

QPropertyAnimation* LTimelineTableCellView::frameAnimation(const LTimelineClipView* view) const {
    const auto found = frameAnimations_.constFind(view);
    if (found == frameAnimations_.constEnd()) {
        return nullptr;
    }
    QPropertyAnimation* animation = found->data();
    // An entry can outlast its animation, so a null or stopped one counts as no animation.
    return animation != nullptr && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

void LTimelineTableCellView::animateFrame(LTimelineClipView* view, const QRectF& from, const QRectF& to) {
    // Two animations on one view would both write its frame and make it jump between them.
    StopAnimation(view, frameAnimation(view));
    // The view is both target and parent, so the animation goes with the view if that is deleted
    // halfway.
    auto* animation = new QPropertyAnimation(view, "frame", view);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setObjectName(QString::fromLatin1(kAnimationName));
    frameAnimations_.insert(view, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LTimelineTableCellView::requestLayout(bool animate, bool updateScrollerFrame) {
    TimelineWrapper* timeline = track_ ? track_->timeline() : nullptr;
    // Outside an operation the layout runs before this returns. Inside one it is put off, so many
    // changes to the model cost one layout at the end.
    if (timeline == nullptr || !timeline->inOperation()) {
        layoutForModel(animate, updateScrollerFrame);
        return;
    }
    // The frames move as the last of the requests would have left them: animated only when every
    // request was (a later layout without animation stops the earlier one's), the scroll extent
    // updated when any asked for it.
    pendingLayout_.animate = (pendingLayout_.asked ? pendingLayout_.animate : true) && animate;
    pendingLayout_.updateScrollerFrame = pendingLayout_.updateScrollerFrame || updateScrollerFrame;
    // The callback is registered by the first request alone; later ones only change what it will
    // read.
    if (pendingLayout_.asked) {
        return;
    }
    pendingLayout_.asked = true;
    timeline->afterOperation(this, [this] {
        const PendingLayout pending = pendingLayout_;
        // Reset before the layout runs, so that a request made during the layout counts as new and
        // isn't wiped afterwards.
        pendingLayout_ = PendingLayout();
        if (pending.asked) {
            layoutForModel(pending.animate, pending.updateScrollerFrame);
        }
    });
}

void LTimelineTableCellView::layoutForModel(bool animate, bool updateScrollerFrame) {
    layoutSubViews(animate, updateScrollerFrame);
}

void LTimelineTableCellView::layoutSubViews(bool animate, bool updateScrollerFrame) {
    // Frames change one by one below, and without the hold each change could place the views
    // again. It ends with the function, after the blank and the scroll extent have been updated.
    const RealisationHold hold(*this);
    const QRectF visible = visibleRect();
    std::vector<double> starts;
    std::vector<double> lefts;
    std::vector<bool> tabbed;
    for (size_t i = 0; i < clipCells_.size(); ++i) {
        LTimelineClipView* view = clipCells_[i];
        const QRectF target = targetFrameForClipView(view);
        // Read before the sliver is set, because that fills the frame. It lets a new view slide in
        // even if its sliver is outside the visible rect, whereas an existing view slides only if
        // both its ends are inside.
        const bool wasEmpty = view->frame().isEmpty();
        if (wasEmpty) {
            view->setFrame(clipgeo::SliverOf(target));
        }
        const QRectF current = view->frame();
        // A frame that stays where it is has nothing to slide (an undo's second of animation
        // would otherwise start a slide for every view in sight at each layout).
        const bool animated = current != target && shouldAnimate(animate) && visible.contains(target) &&
                              (visible.contains(current) || wasEmpty);
        QPropertyAnimation* running = frameAnimation(view);
        if (animated) {
            // A slide already on its way to the same frame (the layout at the end of a change of
            // scale after the one at its start) goes on.
            if (running == nullptr || running->endValue().toRectF() != target) {
                animateFrame(view, current, target);
            }
        } else {
            // A slide must end before the frame is set, or its next step would overwrite the new
            // frame.
            StopAnimation(view, running);
            if (current != target) {
                view->setFrame(target);
            }
        }
        // Set at once to the final place, whether or not the view is still sliding there.
        view->setDisplayFrame(target);
        // The three lists run in step with clipCells_, one entry per view, as the loop over
        // offsets below takes the same index for both.
        starts.push_back(view->startTime());
        lefts.push_back(target.x());
        tabbed.push_back(qobject_cast<VELapClip*>(view) != nullptr);
    }
    // The tabs of clips that start together or near each other stand side by side.
    const std::vector<double> offsets = clipgeo::LapOffsets(starts, lefts, tabbed);
    for (size_t i = 0; i < clipCells_.size(); ++i) {
        if (auto* lap = qobject_cast<VELapClip*>(clipCells_[i])) {
            lap->updateLapOffset(offsets[i]);
        }
    }
    if (blankShown()) {
        // The blank follows its right neighbour. If the left one is gone it is cleared; if the
        // right one is still there it is fitted to the new frames; otherwise it is cleared too.
        // The pointers are only compared until the view is known to be in the row.
        if (blankLeftRef_ != nullptr && !Contains(clipCells_, blankLeftRef_)) {
            clearBlank();
        } else if (blankRightRef_ != nullptr && Contains(clipCells_, blankRightRef_)) {
            const std::optional<QRectF> left = blankLeftRef_ != nullptr ? std::optional<QRectF>(blankLeftRef_->frame()) : std::nullopt;
            placeBlank(clipgeo::BlankFrame(left, blankRightRef_->frame(), rulerOriginOffset(), height()));
        } else {
            clearBlank();
        }
    }
    if (updateScrollerFrame) {
        if (TimelineCellTable* table = tableView()) {
            table->resetTimelineScrollRect();
        }
    }
}

// ---- selection ----

void LTimelineTableCellView::selectSlices(const std::vector<LTimelineClipView*>& views, bool extending) {
    // On a locked or hidden track nothing new is selected, but a call that doesn't extend still
    // clears the old selection below.
    if (!trackLocked() && !trackHidden()) {
        const std::vector<const LTimelineClipView*> own = ownViews();
        for (LTimelineClipView* view : views) {
            // Views of other rows are skipped, so the same list can be given to every row.
            if (SortedViewsHas(own, view) && !view->selected()) {
                view->changeSelectedState(true);
            }
        }
    }
    // With A and B selected, a call for B and C selects C and drops A, while B keeps its state
    // without being switched off and on.
    if (!extending) {
        deselectAllExcept(views);
    }
}

void LTimelineTableCellView::deselectAllExcept(const std::vector<LTimelineClipView*>& views) {
    const std::vector<const LTimelineClipView*> kept = SortedViews(views);
    for (const auto* list : {&overlayCells_, &clipCells_}) {
        for (LTimelineClipView* view : *list) {
            if (view->selected() && !SortedViewsHas(kept, view)) {
                view->changeSelectedState(false);
            }
        }
    }
}

void LTimelineTableCellView::deselectSlices(const std::vector<LTimelineClipView*>& views) {
    const std::vector<const LTimelineClipView*> own = ownViews();
    for (LTimelineClipView* view : views) {
        if (SortedViewsHas(own, view) && view->selected()) {
            view->changeSelectedState(false);
        }
    }
}

std::vector<const LTimelineClipView*> LTimelineTableCellView::ownViews() const {
    std::vector<const LTimelineClipView*> own;
    own.reserve(clipCells_.size() + overlayCells_.size());
    own.insert(own.end(), clipCells_.begin(), clipCells_.end());
    own.insert(own.end(), overlayCells_.begin(), overlayCells_.end());
    // Sorted for SortedViewsHas; the result carries no order in time or stacking.
    std::sort(own.begin(), own.end());
    return own;
}

std::optional<std::vector<LTimelineClipView*>> LTimelineTableCellView::boxSelectSlicesInRect(const QRectF& rect) {
    if (trackLocked() || trackHidden()) {
        // No list at all says that the row takes no part, as opposed to an empty list, which says
        // that the box touches no clip.
        return std::nullopt;
    }
    std::vector<LTimelineClipView*> inside;
    for (const auto* list : {&overlayCells_, &clipCells_}) {
        for (LTimelineClipView* view : *list) {
            // Touching is enough, the clip needn't lie inside. A box without width or height
            // intersects nothing, so it deselects the row's clips.
            if (view->frame().intersects(rect)) {
                if (!view->selected()) {
                    view->changeSelectedState(true);
                }
                inside.push_back(view);
            } else if (view->selected()) {
                view->changeSelectedState(false);
            }
        }
    }
    return inside;
}

void LTimelineTableCellView::doSelectAll() {
    if (trackLocked() || trackHidden()) {
        return;
    }
    if (TimelineCellTable* table = tableView()) {
        // Passed as an extension so that the clips already selected in other rows stay selected.
        // Overlay views are left out.
        table->selectClips(clipCells_, true);
    }
}

// ---- the blank ----

bool LTimelineTableCellView::blankShown() const {
    // Tells whether the blank is active, not whether it is in sight: scrolled far away it has an
    // empty geometry but still counts as shown.
    return !blankView_->isHidden();
}

bool LTimelineTableCellView::testAndDisplayBlank(double x) {
    // A false result doesn't hide a blank that is already on screen; mousePressEvent calls
    // clearBlank first for that reason.
    blankLeftRef_ = nullptr;
    blankRightRef_ = nullptr;
    if (trackLocked() || trackHidden()) {
        return false;
    }
    std::vector<QRectF> frames;
    frames.reserve(clipCells_.size());
    for (LTimelineClipView* view : clipCells_) {
        frames.push_back(view->frame());
    }
    const clipgeo::BlankRefs refs = clipgeo::FindBlank(frames, x, rulerOriginOffset());
    // Space with no clip to its right is the open end of the track, not a gap, so no blank is
    // shown there.
    if (!refs.right) {
        return false;
    }
    // The frames were gathered in the order of clipCells_, so the indexes found apply to both.
    // Without a left neighbour the gap is measured from the ruler's origin.
    blankRightRef_ = clipCells_[*refs.right];
    blankLeftRef_ = refs.left ? clipCells_[*refs.left] : nullptr;
    const std::optional<QRectF> left = blankLeftRef_ != nullptr ? std::optional<QRectF>(blankLeftRef_->frame()) : std::nullopt;
    placeBlank(clipgeo::BlankFrame(left, blankRightRef_->frame(), rulerOriginOffset(), height()));
    blankView_->show();
    return true;
}

void LTimelineTableCellView::clearBlank() {
    blankLeftRef_ = nullptr;
    blankRightRef_ = nullptr;
    // The stored frame is emptied as well, so the realisation pass has nothing left to place.
    placeBlank(QRectF());
    blankView_->hide();
}

double LTimelineTableCellView::blankClickX() const {
    // Both parts are independent of scrolling: a blank at 500 clicked 120 points in gives the
    // document x 620.
    return blankView_->frame().x() + blankView_->contextMenuPopupLoc().x();
}

void LTimelineTableCellView::showBlankMenu(QPointF loc) {
    blankView_->setContextMenuPopupLoc(loc);
    // Called after the click position is stored, because the Paste check takes its time from that
    // position.
    menuWillOpen(blankMenu_.get());
    // Converts from the blank's frame back to its widget: a click 3500 points into the frame with
    // an offset of 3200 opens the menu at 300.
    const QPoint at(static_cast<int>(std::lround(loc.x() - blankView_->realisedOffset())),
                    static_cast<int>(std::lround(loc.y())));
    CurrentMenuRunner().popUp(*blankMenu_, blankView_, at);
}

void LTimelineTableCellView::menuWillOpen(QMenu* menu) {
    if (menu == nullptr) {
        return;
    }
    LTimelineRulerView* ruler = rulerView();
    const double t = ruler != nullptr ? ruler->msecFromPos(blankClickX()) : 0.0;
    TimelineWrapper* timeline = track_ ? track_->timeline() : nullptr;
    // Paste depends on the time clicked as well as on the track, so it is asked anew at each
    // opening. Without a timeline it is disabled.
    ClipMenu::Enable(*menu, ClipMenuTag::kPaste, timeline != nullptr && timeline->canPaste(track_.data(), t));
}

void LTimelineTableCellView::blankContextMenuClicked(QAction* item) {
    const double x = blankClickX();
    LTimelineRulerView* ruler = rulerView();
    // Play takes the document x, while pasting and adding a marker take this time in milliseconds.
    const double t = ruler != nullptr ? ruler->msecFromPos(x) : 0.0;
    TimelineWrapper* timeline = track_ ? track_->timeline() : nullptr;
    switch (ClipMenu::TagOf(item)) {
    case ClipMenuTag::kPlayTimeline:
        if (TimelineCellTable* table = tableView()) {
            table->timelineTableViewPlay(x);
        }
        break;
    case ClipMenuTag::kPaste:
        if (timeline != nullptr) {
            timeline->doPaste(track_.data(), t);
        }
        break;
    case ClipMenuTag::kAddMarkerInTimeline:
        if (timeline != nullptr) {
            timeline->insertTagAtTime(t);
        }
        break;
    case ClipMenuTag::kRippleDelete: {
        // The clip's own times are used in preference to the view's, and a view without medias
        // falls back to its own.
        auto endOf = [](LTimelineClipView* view) {
            const auto medias = view->representedMedias();
            return medias.empty() ? view->endTime() : medias.back()->end();
        };
        auto startOf = [](LTimelineClipView* view) {
            const auto medias = view->representedMedias();
            return medias.empty() ? view->startTime() : medias.back()->start();
        };
        // Without a left neighbour the gap starts at time 0.
        const double s = blankLeftRef_ != nullptr ? endOf(blankLeftRef_) : 0.0;
        if (blankRightRef_ != nullptr && delegate_ != nullptr) {
            const double r = startOf(blankRightRef_);
            // The range is a start and a length: a left clip ending at 2000 and a right one
            // starting at 3500 give 2000 and 1500.
            delegate_->timelineCellViewRemoveSpace(this, TLWMakeRange(s, r - s));
        }
        // The gap this blank stood for is gone or about to change, so neither the widget nor its
        // neighbours may be kept.
        clearBlank();
        break;
    }
    default: break;
    }
}

// ---- live changes ----

void LTimelineTableCellView::cellWillStartLiveZoom() {
    for (LTimelineClipView* view : clipCells_) {
        view->viewWillStartLiveZoom();
    }
}

void LTimelineTableCellView::cellDidEndLiveZoom() {
    for (LTimelineClipView* view : clipCells_) {
        view->viewWillEndLiveZoom();
    }
}

void LTimelineTableCellView::cellWillStartLiveChangeVisibleRect() {
    for (LTimelineClipView* view : clipCells_) {
        view->superViewVisibleRectWillStartLiveChange();
    }
}

void LTimelineTableCellView::cellDidEndChangeVisibleRect() {
    for (LTimelineClipView* view : clipCells_) {
        view->superViewVisibleRectDidEndLiveChange();
    }
}

void LTimelineTableCellView::cellDidLiveChangeVisibleRect() {
    // An empty row or one with the locked hatch shows its own drawing, which has to follow the
    // scroll; other rows skip this repaint.
    if (clipCells_.empty() || trackLocked()) {
        update();
    }
}

// ---- mouse ----

void LTimelineTableCellView::setMouseHandler(std::unique_ptr<RowCellMouseHandler> handler) {
    // The row takes ownership, and the handler it had before is destroyed.
    mouseHandler_ = std::move(handler);
}

void LTimelineTableCellView::mousePressEvent(QMouseEvent* event) {
    // The handler comes first, and the code below runs only for presses that it turns down.
    if (mouseHandler_ && mouseHandler_->mousePress(event)) {
        return;
    }
    if (event->button() == Qt::RightButton && !trackLocked() && !trackHidden()) {
        // A clip whose mark the row draws has no widget to take the click: its menu opens here.
        LTimelineClipView* view = clipViewAtPoint(documentPoint(event->position()));
        if (view != nullptr && view->markDrawnByRow()) {
            event->accept();
            // The menu position is given relative to the clip's frame, in document coordinates on
            // both sides.
            view->showContextMenu(documentPoint(event->position()) - view->frame().topLeft());
            return;
        }
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Without a handler (no table): a click selects the clip under it or shows the blank.
    const QPointF p = documentPoint(event->position());
    // Cleared before the hit test, so a click on a clip leaves no blank behind and a click on a
    // gap starts from a clean state.
    clearBlank();
    LTimelineClipView* view = clipViewAtPoint(p);
    if (view == nullptr) {
        testAndDisplayBlank(p.x());
        // An empty list without extending deselects the whole row.
        selectSlices({}, false);
    } else {
        const bool extending = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
        // Going through the table lets the selection of the other rows follow; without one, only
        // this row can change.
        if (TimelineCellTable* table = tableView()) {
            table->selectClips({view}, extending);
        } else {
            selectSlices({view}, extending);
        }
        // The clicked clip comes to the front of those it overlaps, still below the transitions.
        raiseSubview(view);
    }
    event->accept();
}

void LTimelineTableCellView::mouseMoveEvent(QMouseEvent* event) {
    if (mouseHandler_ && mouseHandler_->mouseMove(event)) {
        return;
    }
    event->ignore();
}

void LTimelineTableCellView::mouseReleaseEvent(QMouseEvent* event) {
    if (mouseHandler_ && mouseHandler_->mouseRelease(event)) {
        return;
    }
    event->ignore();
}

void LTimelineTableCellView::keyPressEvent(QKeyEvent* event) {
    if (mouseHandler_ && mouseHandler_->keyPress(event)) {
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- kinds' hooks and agent messages ----

LTimelineClipView* LTimelineTableCellView::createClipView(TimelineClipData* clip) {
    const int trackType = track_ ? track_->type() : 0;
    // On a track of type 4 openers, freeze frames and images get their overlay views. The other
    // kinds have one view each, whatever the track.
    const bool overlay = trackType == 4;
    if (qobject_cast<TimelineTransClip*>(clip) != nullptr) {
        return new VETransitionClip(clip);
    }
    if (qobject_cast<TimelineTextClip*>(clip) != nullptr) {
        return new VETextClip(clip);
    }
    if (qobject_cast<TimelineOpenerClip*>(clip) != nullptr) {
        return overlay ? static_cast<LTimelineClipView*>(new VEOpenerOverlayClip(clip)) : new VEOpenerClip(clip);
    }
    if (qobject_cast<TimelineVideoEffectClip*>(clip) != nullptr) {
        return new VEVEffectClip(clip);
    }
    if (qobject_cast<TimelineFreezeFrameClip*>(clip) != nullptr) {
        return overlay ? static_cast<LTimelineClipView*>(new VEFreezeOverlayClip(clip)) : new VEFreezeVideoClip(clip);
    }
    if (qobject_cast<TimelineImageClip*>(clip) != nullptr) {
        return overlay ? static_cast<LTimelineClipView*>(new VEImageOverlayClip(clip)) : new VEImageClip(clip);
    }
    // Null for a kind without a view here; callers leave such a clip out of the row.
    return nullptr;
}

void LTimelineTableCellView::createClipsView() {
    if (!track_) {
        return;
    }
    std::vector<LTimelineClipView*> views;
    for (const auto& clip : track_->resClips()) {
        // Clips that already have a view are passed over, so calling this again adds only the
        // missing ones.
        if (clipViewForClip(clip.get()) != nullptr) {
            continue;
        }
        if (LTimelineClipView* view = createClipView(clip.get())) {
            views.push_back(view);
        }
    }
    addSliceCells(views, false);
}

void LTimelineTableCellView::statusDidChange(TimelineTrackWrapper* track) {
    update();
    for (LTimelineClipView* view : clipCells_) {
        view->refresh();
    }
    if (delegate_ != nullptr) {
        delegate_->timelineCellViewAttributeChanged(this);
    }
    // A null argument falls back to the row's own track; with neither, the row is shown at full
    // opacity.
    TimelineTrackWrapper* shown = track != nullptr ? track : track_.data();
    setAlphaValue(shown == nullptr || shown->visibled() ? 1.0 : 0.1);
}

void LTimelineTableCellView::addResClip(TimelineClipData* clip) {
    // A repeated message for the same clip adds no second view.
    if (clip == nullptr || clipViewForClip(clip) != nullptr) {
        return;
    }
    if (LTimelineClipView* view = createClipView(clip)) {
        addSliceCells({view}, true);
    }
}

void LTimelineTableCellView::removeResClip(TimelineClipData* clip) {
    if (LTimelineClipView* view = clipViewForClip(clip)) {
        // The view is hidden now but deleted later, so this may be called from a command of that
        // very view.
        deleteSliceCells({view});
    }
}

void LTimelineTableCellView::updateResClip(TimelineClipData* clip) {
    if (LTimelineClipView* view = clipViewForClip(clip)) {
        view->resetCursorRects();
        view->refresh();
    }
}

void LTimelineTableCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    // The whole row is laid out rather than one clip, since the offsets of neighbouring tabs and
    // the blank depend on each other's frames.
    requestLayout(false, true);
}

void LTimelineTableCellView::updateResColor(TimelineClipData* clip) {
    if (LTimelineClipView* view = clipViewForClip(clip)) {
        view->refresh();
    }
}

// ---- drawing ----

void LTimelineTableCellView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.save();
    // The hatch is drawn in document coordinates. The restore below undoes the shift, because
    // drawMarks works in widget coordinates.
    painter.translate(-scrollX_, 0.0);
    drawRect(painter, QRectF(event->rect()).translated(scrollX_, 0.0));
    painter.restore();
    // Qt paints a parent before its children, so marks painted here come out under every child
    // widget.
    drawMarks(painter, event->rect(), false);
}

void LTimelineTableCellView::drawRect(QPainter& painter, const QRectF& dirty) {
    if (!trackLocked()) {
        return;
    }
    // The hatch lines are computed with y pointing up; each is flipped over the row's height to
    // Qt's y down.
    const clipgeo::FlipY flip{static_cast<double>(height())};
    QPainterPath path;
    const QRectF dirtyUp(dirty.x(), 0.0, dirty.width(), height());
    const QRectF boundsUp(0.0, 0.0, width(), height());
    for (const QLineF& line : clipgeo::CellHatchLines(dirtyUp, boundsUp, rulerOriginOffset())) {
        const QLineF down = flip.line(line);
        path.moveTo(down.p1());
        path.lineTo(down.p2());
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The lines are computed for the full height of the dirty columns, so the clip holds the
    // drawing to the part that is being repainted.
    painter.setClipRect(dirty);
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.0));
    painter.drawPath(path);
    painter.restore();
}

void LTimelineTableCellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (markLayer_ != nullptr) {
        markLayer_->setGeometry(rect());
    }
    // Clip frames take the row's height and must follow it at once, hence no animation. The scroll
    // extent is left as it is.
    layoutSubViews(false, false);
    realiseClipViews();
}
