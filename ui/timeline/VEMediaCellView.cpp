/*
 * Keeps the main row's clip views, transition views, ruler ranges and tile strip in step with the
 * track's clips. Adding or removing a clip edits one of two view lists and then asks for a layout;
 * the layout places the views and hands the clip frames to the ruler, and layoutForModel brings
 * the strip up to date after it. A drag runs start, update, end: the start records frames in
 * overlay coordinates and lends out the strip, updates shift those recorded frames, and the end
 * takes the strip back. A view's address is the key of its ruler range, drag image and recorded
 * frame.
 */
#include "timeline/VEMediaCellView.h"

#include <QPropertyAnimation>

#include <algorithm>
#include <unordered_set>

#include "timeline/AnimatedClipStrip.h"

#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineMainRulerCell.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/TrackCellSupport.h"
#include "timeline/VEVideoClipView.h"

namespace {

// Drop previews get no ruler range and no strip tile, so the loops over clipCells() ask this
// first. A null view gives false.
bool IsPreview(const LTimelineClipView* view) {
    return dynamic_cast<const VEPreviewClip*>(view) != nullptr;
}

// A dragged view's tag on the play-head overlay.
int DragTag(const LTimelineClipView* view) {
    // The tag is worked out from the address alone, so start, update and end of a drag reach the
    // same image without a stored table.
    return static_cast<int>(qHash(reinterpret_cast<quintptr>(view)));
}

}  // namespace

VEMediaCellView::VEMediaCellView(QWidget* parent)
    : SeekableTrackRowCellView(RowStyle{.kind = TrackCellKind::Media, .tagRedraw = TagRedraw::FirstView},
                               parent),
      clipStrip_(new AnimationDisplayViewController(this)) {
    // Without an explicit hide Qt would show the child together with the cell; placeClipStrip is
    // what shows it.
    clipStrip_->hide();
}

// As a child of the cell the strip is deleted by Qt, so only one under another parent needs
// deleting by hand. The QPointer is null if the overlay went first and took the strip along.
VEMediaCellView::~VEMediaCellView() {
    // A strip lent to the play-head overlay by a drag that never ended goes with the cell.
    if (clipStrip_ != nullptr && clipStrip_->parentWidget() != this) {
        delete clipStrip_.data();
    }
    // Not through the table: it may be going already.
    if (rangeRuler_) {
        // rangeRuler_ is a QPointer and reads null once the ruler is gone, which skips this whole
        // step.
        if (auto* cell = dynamic_cast<LTimelineMainRulerCell*>(rangeRuler_->rulerCell())) {
            for (const LTimelineClipView* view : clipCells()) {
                cell->removeColorForObject(view);
            }
        }
    }
}

// Null when there is no ruler or its cell is of another class, so callers must test the result.
// The ruler is remembered only on success, for the destructor to find later.
LTimelineMainRulerCell* VEMediaCellView::mainRulerCell() const {
    LTimelineRulerView* ruler = rulerView();
    auto* cell = ruler != nullptr ? dynamic_cast<LTimelineMainRulerCell*>(ruler->rulerCell()) : nullptr;
    if (cell != nullptr) {
        rangeRuler_ = ruler;
    }
    return cell;
}

// Builds views only for clips that have none, so a second call adds just what is missing. Both
// lists are filled before anything is added, which lets each list join with one layout request
// instead of one per clip.
void VEMediaCellView::createClipsView() {
    std::vector<LTimelineClipView*> clips;
    std::vector<LTimelineClipView*> transitions;
    if (TimelineTrackWrapper* track = objectValue()) {
        for (const auto& clip : track->resClips()) {
            if (clipViewForClip(clip.get()) != nullptr) {
                continue;
            }
            const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Media, clip.get(), false);
            if (LTimelineClipView* view = trackcells::MakeClipView(kind, clip.get(), 0)) {
                (kind == ClipViewKind::Transition ? transitions : clips).push_back(view);
            }
        }
    }
    addSliceCells(clips, false);
    addTransitionCells(transitions, false);
}

// Null views and views already in the row are skipped, so a view has one list entry and one ruler
// range even if it is passed twice.
void VEMediaCellView::addSliceCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    if (views.empty()) {
        return;
    }
    LTimelineMainRulerCell* ruler = mainRulerCell();
    std::vector<LTimelineClipView*>& cells = mutableClipCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(cells.begin(), cells.end(), view) != cells.end()) {
            continue;
        }
        const QRectF f = view->frame();
        if (ruler != nullptr && !IsPreview(view)) {
            const TimelineClipData* clip = trackcells::ClipOf(view);
            // A range is a start and a length, not two ends: a view at x 120 with width 80 gives
            // LRange{120, 80}. Without a clip the colour worked out from an invalid QColor is
            // used.
            ruler->addNewRange(LRange{f.x(), f.width()}, RulerRangeColor(clip ? clip->color() : QColor()), view);
        }
        // Only the height changes, to fill the row, so the range taken from the old frame still
        // fits.
        view->setFrame(QRectF(f.x(), f.y(), f.width(), height()));
        addSubview(view);
        cells.push_back(view);
    }
    requestLayout(animated, true);
}

// Transitions live in the overlay list, apart from the clips. The ruler and strip loops walk
// clipCells() and so never meet them.
void VEMediaCellView::addTransitionCells(const std::vector<LTimelineClipView*>& views, bool animated) {
    if (views.empty()) {
        return;
    }
    std::vector<LTimelineClipView*>& overlays = mutableOverlayCells();
    for (LTimelineClipView* view : views) {
        if (view == nullptr || std::find(overlays.begin(), overlays.end(), view) != overlays.end()) {
            continue;
        }
        addSubview(view);
        overlays.push_back(view);
    }
    requestLayout(animated, false);
}

void VEMediaCellView::layoutSubViews(bool animate, bool updateScrollerFrame) {
    const RealisationHold hold(*this);
    // The base is told false here, so that the scroll rectangle is reset once, at the end, after
    // the transitions have their frames too.
    LTimelineTableCellView::layoutSubViews(animate, false);
    if (LTimelineMainRulerCell* ruler = mainRulerCell()) {
        for (const LTimelineClipView* view : clipCells()) {
            if (!IsPreview(view)) {
                // The ruler gets the frame the view is heading for, since view->frame() may still
                // be on its way during a slide.
                const QRectF f = targetFrameForClipView(view);
                ruler->updateRange(LRange{f.x(), f.width()}, view);
            }
        }
    }
    LTimelineRulerView* ruler = rulerView();
    const QRectF visible = visibleRect();
    for (LTimelineClipView* view : overlayCells()) {
        // Without a ruler, times can't be turned into positions and both edges fall back to 0.
        const double x = ruler != nullptr ? ruler->posFromMsec(view->startTime()) : 0.0;
        const double right = ruler != nullptr ? ruler->posFromMsec(view->endTime()) : 0.0;
        const QRectF target = TransitionViewFrame(x, right, height());
        // A slide still running towards an earlier layout's frame stops here.
        QPropertyAnimation* running = frameAnimation(view);
        if (running != nullptr) {
            running->stop();
        }
        // A frame that stays where it is has nothing to slide, and, as with the clips, only a
        // transition in view slides: the rest of a long row (every transition after an undone
        // delete) takes its frame at once.
        const QRectF current = view->frame();
        // The current frame is read after the stop above, so a new slide sets out from where the
        // old one halted.
        if (current != target) {
            // contains() wants the whole rectangle inside: with x 0 to 1000 in view, a target from
            // 980 to 1024 is set at once. An empty current frame marks a transition that has not
            // been placed yet, which may still be animated.
            if (shouldAnimate(animate) && visible.contains(target) && (current.isEmpty() || visible.contains(current))) {
                if (current.isEmpty()) {
                    view->setFrame(TransitionGrowStartFrame(target));
                }
                // Reads view->frame() again instead of using current, which is still empty for a
                // new transition that has just been given its start frame.
                animateFrame(view, view->frame(), target);
            } else {
                view->setFrame(target);
            }
        }
        // Stores the final place even while the view is still sliding towards it.
        view->setDisplayFrame(target);
        view->refresh();
    }
    if (updateScrollerFrame) {
        if (TimelineCellTable* table = tableView()) {
            table->resetTimelineScrollRect();
        }
    }
}

void VEMediaCellView::endDraggedImages() {
    if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
        // No tag list is passed, unlike in dragSlicesEnd, which names the images of its own views.
        pointer->draggedImagesEnd(std::nullopt);
    }
}

// The test for a clip already shown comes before the drag images are ended, so a repeated add
// leaves a running drag alone.
void VEMediaCellView::addResClip(TimelineClipData* clip) {
    // A clip the row already shows (built from the track while its addition was on its way).
    if (trackcells::ShowsClip(this, clip)) {
        return;
    }
    endDraggedImages();
    const ClipViewKind kind = ClipViewKindFor(TrackCellKind::Media, clip, true);
    if (kind == ClipViewKind::Transition) {
        addTransition(clip);
        return;
    }
    addClipViewOfKind(kind, clip);
}

// The view joins the overlay list before its selection is announced. If no view can be made,
// nothing changes.
void VEMediaCellView::addTransition(TimelineClipData* clip) {
    LTimelineClipView* view = trackcells::MakeClipView(ClipViewKind::Transition, clip, 0);
    if (view == nullptr) {
        return;
    }
    addTransitionCells({view}, false);
    trackcells::AnnounceIfSelected(this, view);
}

// Covers both kinds of clip: a transition has no view among clipCells(), so the first part finds
// nothing for it and removeTransition looks in the overlay list.
void VEMediaCellView::removeResClip(TimelineClipData* clip) {
    endDraggedImages();
    const bool temp = trackcells::IsTempClip(clip);
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    // The ranges go before the views are deleted, because the view pointer is the key they are
    // found by.
    if (LTimelineMainRulerCell* ruler = mainRulerCell()) {
        for (const LTimelineClipView* view : views) {
            ruler->removeColorForObject(view);
        }
    }
    if (!views.empty()) {
        deleteSliceCells(views);
        // A temporary clip passes false here and also leaves the snap line alone below.
        requestLayout(true, !temp);
    }
    if (qobject_cast<TimelineTransClip*>(clip) != nullptr) {
        removeTransition(clip);
    }
    if (!temp) {
        if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
            pointer->displaySnapLineEnd();
        }
    }
    trackcells::RedrawRow(this);
}

void VEMediaCellView::removeTransition(TimelineClipData* clip) {
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(overlayCells(), clip);
    if (views.empty()) {
        return;
    }
    for (LTimelineClipView* view : views) {
        // Hidden before deletion, so the row stops showing the transition while its neighbours are
        // laid out again.
        view->hide();
    }
    deleteSliceCells(views);
    requestLayout(true, false);
}

// The clip isn't needed, as the layout goes over all views of the row. It is asked for without
// animation, so views follow the change directly.
void VEMediaCellView::updateResClipFrame(TimelineClipData* clip) {
    (void)clip;
    requestLayout(false, true);
}

// A direct layoutSubViews call leaves the strip as it was; dragSlicesStart syncs it once more
// before showing it.
void VEMediaCellView::layoutForModel(bool animate, bool updateScrollerFrame) {
    layoutSubViews(animate, updateScrollerFrame);
    syncClipStrip();
}

void VEMediaCellView::exchangeClip(TimelineClipData* a, TimelineClipData* b) {
    // Must come before the strip is used: the pointer is null if an overlay was destroyed while
    // holding it.
    keepClipStrip();
    clipStrip_->exchangeTimelineClip(a, b);
}

// May be null after the overlay that held the strip has gone, until keepClipStrip next runs.
AnimationDisplayViewController* VEMediaCellView::clipStrip() const {
    return clipStrip_.data();
}

void VEMediaCellView::keepClipStrip() {
    // Lent to an overlay that went away during a drag: a new one, filled by the next sync.
    if (clipStrip_ == nullptr) {
        clipStrip_ = new AnimationDisplayViewController(this);
        clipStrip_->hide();
    }
}

// Three steps in a fixed order: tiles without a clip view go, a changed order is reported as an
// exchange, missing clips join. Removing first keeps vanished clips out of the comparison, and the
// joining places are counted against the strip as the first two steps left it.
void VEMediaCellView::syncClipStrip() {
    keepClipStrip();
    std::vector<TimelineClipData*> shown;
    std::unordered_set<const TimelineClipData*> shownSet;
    for (const LTimelineClipView* view : clipCells()) {
        TimelineClipData* clip = IsPreview(view) ? nullptr : trackcells::ClipOf(view);
        // The set gives a clip one tile even if several views show it, while the vector keeps the
        // order of the views.
        if (clip != nullptr && shownSet.insert(clip).second) {
            shown.push_back(clip);
        }
    }
    const auto& held = clipStrip_->thumbnailClips();
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i] == nullptr || shownSet.count(held[i].data()) == 0) {
            // Indexes are gathered first and removed together, since removing inside the loop
            // would shift the entries still to be read. An entry whose clip was deleted reads null
            // and goes as well.
            gone.push_back(i);
        }
    }
    if (!gone.empty()) {
        clipStrip_->removeTimelineClipsAtIndexes(gone);
    }
    // The held clips in the order of the last layout, against their order by start now.
    std::vector<TimelineClipData*> laidOut;
    for (const auto& clip : clipStrip_->thumbnailClips()) {
        laidOut.push_back(clip.data());
    }
    std::vector<TimelineClipData*> byStart = laidOut;
    // The stable sort leaves clips that compare equal in their present order, so equal starts
    // don't look like an exchange.
    std::stable_sort(byStart.begin(), byStart.end(), AnimationDisplayViewController::clipSortAction);
    // Example: A, B, C are held in that order and now start at 8, 4 and 12. By start they are B,
    // A, C, the first difference is at index 0, and A and B are exchanged.
    const auto first = std::mismatch(laidOut.begin(), laidOut.end(), byStart.begin());
    if (first.first != laidOut.end()) {
        // The first clip out of place and the one that took its place.
        exchangeClip(*first.first, *first.second);
    }
    // The shown clips the strip lacks, each placed after the held clips (and those placed before
    // it) that start earlier: all joined in one step.
    std::unordered_set<const TimelineClipData*> heldSet;
    std::vector<double> starts;
    for (const auto& clip : clipStrip_->thumbnailClips()) {
        heldSet.insert(clip.data());
        starts.push_back(clip != nullptr ? clip->start() : 0.0);
    }
    std::vector<bool> live;
    for (const auto& clip : clipStrip_->thumbnailClips()) {
        // Runs parallel to starts. An entry with a null clip keeps its slot but is marked dead, so
        // indexes still match the strip's.
        live.push_back(clip != nullptr);
    }
    std::vector<TimelineClipData*> joining;
    std::vector<std::size_t> places;
    for (TimelineClipData* clip : shown) {
        if (heldSet.count(clip) != 0) {
            continue;
        }
        const double start = clip->start();
        std::size_t before = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Equal starts are not counted, so a joining clip lands ahead of held clips with the
            // same start.
            before += live[i] && starts[i] < start ? 1 : 0;
        }
        joining.push_back(clip);
        places.push_back(before);
        // Each joined clip enters the lists at once, so later places allow for it. With 0, 10, 20
        // held, a clip at 15 gets place 2; one at 12 then also gets place 2, giving 0, 10, 12, 15,
        // 20.
        starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(before), start);
        live.insert(live.begin() + static_cast<std::ptrdiff_t>(before), true);
        heldSet.insert(clip);
    }
    if (!joining.empty()) {
        clipStrip_->insertTimelineClips(joining, places);
    }
}

void VEMediaCellView::placeClipStrip(QPointF point) {
    // Centred over the press, within the part of the row in view, along the row's top.
    const QRect visible = visibleRegion().boundingRect();
    // With nothing of the row in view the region is empty, and the whole cell is used instead.
    const QRect area = visible.isEmpty() ? rect() : visible;
    const int w = clipStrip_->width();
    // With an area from 0 to 799 and a strip 200 wide, a press at 50 gives -50, held at 0, and a
    // press at 780 gives 680, held at 600. The inner max keeps the upper bound from falling below
    // the lower, which std::clamp requires; a strip wider than the area starts at its left edge.
    const int x = std::clamp(static_cast<int>(point.x()) - w / 2, area.left(), std::max(area.left(), area.right() + 1 - w));
    QPoint at(x, area.top());
    // The play-head overlay lies over every row and shows the moved clips' opaque images: the strip
    // goes there, above them, or it would be hidden under the very clip being moved.
    QWidget* host = trackcells::PointerOf(this);
    if (host != nullptr) {
        QWidget* top = window();
        at = host->window() == top ? host->mapFrom(top, mapTo(top, at)) : host->mapFromGlobal(mapToGlobal(at));
    } else {
        host = this;
    }
    if (clipStrip_->parentWidget() != host) {
        // setParent hides a widget and moves it to (0, 0), so move, raise and show have to follow
        // it.
        clipStrip_->setParent(host);
    }
    clipStrip_->move(at);
    clipStrip_->raise();
    clipStrip_->show();
}

void VEMediaCellView::updateResThumb(TimelineClipData* clip) {
    redrawViewsOf(clip);
}

void VEMediaCellView::updateResColor(TimelineClipData* clip) {
    const std::vector<LTimelineClipView*> views = trackcells::ViewsOf(clipCells(), clip);
    if (!views.empty()) {
        if (LTimelineMainRulerCell* ruler = mainRulerCell()) {
            const QRectF f = views.front()->frame();
            // This form takes place and colour together, so the present frame is sent along with
            // the new colour.
            ruler->updateRange(LRange{f.x(), f.width()}, RulerRangeColor(clip->color()), views.front());
        }
    }
    updateResThumb(clip);
}

bool VEMediaCellView::isSeekableView(const LTimelineClipView* view) const {
    // A cast, so views derived from VEVideoClip count too.
    return dynamic_cast<const VEVideoClip*>(view) != nullptr;
}

namespace {

// A view's frame (row document coordinates) on the play-head overlay, whose y grows upwards.
QRectF OnPointer(const LTimelineTableCellView* cell, const LTimelinePointer* pointer, const QRectF& frame) {
    // The overlay is no ancestor of the row cell (both lie in the table): through their window.
    const QPoint inCell = cell->widgetPoint(frame.topLeft()).toPoint();
    QWidget* top = cell->window();
    const QPointF topLeft = pointer->window() == top ? pointer->mapFrom(top, cell->mapTo(top, inCell))
                                                     : pointer->mapFromGlobal(cell->mapToGlobal(inCell));
    // Turns a top edge measured downwards into a bottom edge measured upwards: on an overlay 400
    // high, a frame 60 high whose top is 30 down gets y = 400 - 30 - 60 = 310.
    return QRectF(topLeft.x(), pointer->height() - topLeft.y() - frame.height(), frame.width(),
                  frame.height());
}

}  // namespace

void VEMediaCellView::dragSlicesStart(const std::vector<LTimelineClipView*>& views,
                                      LTimelineClipView* clicked, QPointF point) {
    if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
        std::vector<LTimelinePointer::DraggedImage> images;
        for (LTimelineClipView* view : views) {
            const QRectF frame = OnPointer(this, pointer, view->frame());
            // These start frames are what dragSlicesUpdate shifts. Inserting replaces what an
            // earlier drag recorded for the same view.
            dragMediaFrame_.insert(view, frame);
            images.push_back({view->draggedThumbnail().image, frame, DragTag(view)});
        }
        pointer->draggedImagesStart(images);
    }
    // The strip last: it lies above the images.
    if (TimelineClipData* moved = clicked != nullptr ? trackcells::ClipOf(clicked) : nullptr) {
        // Comes first because it also makes a new strip if the old one was lost; the next two
        // lines rely on having one.
        syncClipStrip();
        clipStrip_->setDraggedClip(moved);
        placeClipStrip(point);
    }
}

void VEMediaCellView::dragSlicesUpdate(const std::vector<LTimelineClipView*>& views,
                                       LTimelineClipView* clicked, QSizeF totalDelta) {
    (void)clicked;
    LTimelinePointer* pointer = trackcells::PointerOf(this);
    if (pointer == nullptr) {
        return;
    }
    std::vector<LTimelinePointer::DraggedFrame> frames;
    for (const LTimelineClipView* view : views) {
        // The delta is the total since the start, applied to the recorded frame: from x 100,
        // deltas of 10 and then 25 give 110 and 125, not 135. Images move sideways only.
        frames.push_back({DragTag(view), dragMediaFrame_.value(view).translated(totalDelta.width(), 0)});
    }
    pointer->draggedImagesUpdate(frames);
}

// Ends the drag display in the same way whether or not the move was confirmed.
void VEMediaCellView::dragSlicesEnd(const std::vector<LTimelineClipView*>& views, LTimelineClipView* clicked,
                                    QPointF point, bool confirm) {
    (void)clicked, (void)point, (void)confirm;
    keepClipStrip();
    clipStrip_->hide();
    clipStrip_->setDraggedClip(nullptr);
    if (clipStrip_->parentWidget() != this) {
        // Under the cell again, the strip no longer depends on the overlay's lifetime.
        clipStrip_->setParent(this);  // back from the play-head overlay, hidden
    }
    if (LTimelinePointer* pointer = trackcells::PointerOf(this)) {
        std::vector<int> tags;
        for (const LTimelineClipView* view : views) {
            tags.push_back(DragTag(view));
        }
        pointer->draggedImagesEnd(tags);
    }
    for (LTimelineClipView* view : overlayCells()) {
        view->refresh();
    }
}
