/*
 * Connects the timeline's ruler, pointer line, track table, header column and scroll view with the
 * timeline model and the play head. Positions are ruler coordinates and times are milliseconds;
 * the ruler converts between them, and most steps tolerate a view that is absent. Scroll and edit
 * reports can come in bursts, so they are merged through pending flags and deferred tasks: a
 * scroll yields a throttled visible region, and a run of edits yields one reset of the player.
 * Deferred tasks and menus check a liveness token before touching the object again. Set up the
 * ruler before the table, whose header height comes from the ruler.
 */
#include "shell/EditorTimelineArea.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>
#include <cmath>
#include <utility>

#include "bridge/TimelineWrapper.h"
#include "bridge/VideoEditorAppWrapper.h"
#include "util/Localize.h"

namespace {

// The tag travels in the action's data, and the menu handlers switch on it, so a translated title
// does not affect which command runs.
QAction* AddItem(QMenu& menu, const char* title, int tag) {
    QAction* action = menu.addAction(LocalizedString(QString::fromLatin1(title)));
    action->setData(tag);
    return action;
}

}  // namespace

EditorTimelineArea::EditorTimelineArea(EditorViewHost& host, EditorServices services)
    : host_(host), services_(std::move(services)) {}

// The ruler and the pointer hold this object as their delegate and may outlive it, so both are
// told to forget it.
EditorTimelineArea::~EditorTimelineArea() {
    if (views_.ruler != nullptr) {
        views_.ruler->setTagDelegate(nullptr);
    }
    if (views_.pointer != nullptr) {
        views_.pointer->setDelegate(nullptr);
    }
}

// Runs `task` later unless this object is gone by then. The weak pointer expires with `alive_`,
// which is what lets tasks capture `this`.
void EditorTimelineArea::schedule(int ms, std::function<void()> task) {
    std::weak_ptr<int> alive = alive_;
    services_.schedule(ms, [alive, task = std::move(task)] {
        if (!alive.expired()) {
            task();
        }
    });
}

// ---- setup ----

void EditorTimelineArea::setupRulerView() {
    EditorTimelineRuler* ruler = views_.ruler;
    if (ruler != nullptr) {
        ruler->setTagDelegate(this);
        // setupTimelineTable adds these two thicknesses to get the table's header height.
        ruler->setReservedThicknessForMarkers(kReservedThicknessForMarkers);
        ruler->setRuleThickness(kRuleThickness);
        ruler->setMeasurementUnits(QStringLiteral("frames"));
        ruler->setOriginOffset(0.0);
        ruler->setMarkerLocation(host_.cursorLocation());
        host_.setScaleSliderValue(ruler->scalePercent());
    }
    if (EditorTimelinePointer* pointer = views_.pointer) {
        // The pointer takes the ruler's origin, so that both place time zero at the same x.
        pointer->setOriginOffset(ruler != nullptr ? ruler->originOffset() : 0.0);
        pointer->setPointerLocation(host_.cursorLocation());
        if (views_.table != nullptr) {
            pointer->setFrame(views_.table->frame());
        }
        pointer->setDelegate(this);
    }
}

void EditorTimelineArea::setupTimelineTable() {
    EditorTimelineRuler* ruler = views_.ruler;
    // Without a ruler the header gets the height the ruler would have been set to.
    const double headerHeight = ruler != nullptr
                                    ? ruler->ruleThickness() + ruler->reservedThicknessForMarkers()
                                    : kRuleThickness + kReservedThicknessForMarkers;
    if (views_.table != nullptr) {
        views_.table->setUsesStaticContents(true);
    }
    // Old markers are cleared from the ruler and the pointer before the timeline's tags are added
    // below; a second setup would otherwise show each marker twice.
    if (ruler != nullptr) {
        ruler->clearAllColor();
        ruler->clearFlagMarker();
    }
    if (views_.table != nullptr) {
        views_.table->configureTimelineTableHeader(headerHeight);
    }
    if (views_.pointer != nullptr) {
        views_.pointer->clearAllTimelineMarker();
    }
    if (TimelineWrapper* timeline = host_.timelineController()) {
        for (const auto& tag : timeline->tags()) {
            timelineAddTag(tag.get());
        }
    }
    updateTimelineTrackIconPos();
    if (views_.headerColumn != nullptr) {
        views_.headerColumn->connectDefaultNewTrackTarget(
            [this](QWidget* sender) { rowManagerAction(sender); });
    }
}

void EditorTimelineArea::timelineAddTag(TimelineBookmarkMirror* tag) {
    if (tag == nullptr) {
        return;
    }
    if (views_.ruler != nullptr) {
        views_.ruler->addNewFlagMarker(tag);
    }
    if (views_.pointer != nullptr) {
        views_.pointer->addTimelineMarker(tag);
    }
}

// ---- cursor location ----

void EditorTimelineArea::applyCursorLocation(double pos) {
    // `pos` is a ruler position, not a time; a time has to go through positionForTime first.
    if (views_.ruler != nullptr) {
        views_.ruler->setMarkerLocation(pos);
    }
    if (views_.pointer != nullptr) {
        views_.pointer->setPointerLocation(pos);
    }
    if (TimelineWrapper* timeline = host_.timelineController()) {
        timeline->setPointerPosition(pos);
    }
}

std::optional<double> EditorTimelineArea::timeForPosition(double pos) const {
    // Without a ruler, positions and times count as the same number, here and in positionForTime,
    // so converting there and back still gives the starting value.
    if (views_.ruler == nullptr) {
        return pos;
    }
    return views_.ruler->msecFromPos(pos);
}

double EditorTimelineArea::positionForTime(double msec) const {
    return views_.ruler != nullptr ? views_.ruler->posFromMsec(msec) : msec;
}

// ---- visible region and headers ----

TLWRange EditorTimelineArea::timelineVisibleRegion() const {
    if (views_.scrollView == nullptr || views_.ruler == nullptr) {
        return {};
    }
    const QRectF visible = views_.scrollView->documentVisibleRect();
    // The start is a point on the ruler and the length is a distance, hence the two different
    // conversions. The width is scaled by the factor first, so the region's length need not equal
    // what is on screen.
    return {views_.ruler->msecFromPos(visible.x()),
            views_.ruler->msecFromPixels(kVisibleRegionFactor * visible.width())};
}

void EditorTimelineArea::updateTimelineTrackIconPos() {
    if (views_.headerColumn == nullptr) {
        return;
    }
    // The column needs its table before the offset, which is applied to that table's rows.
    views_.headerColumn->setTableView(views_.table);
    clipViewFrameDidChangeNotification();
}

void EditorTimelineArea::clipViewFrameDidChangeNotification() {
    if (views_.headerColumn == nullptr || views_.scrollView == nullptr) {
        return;
    }
    // The top inset is added so that the headers line up with the rows: with a visible y of -40
    // and an inset of 40 the offset is 0.
    const double offset = views_.scrollView->documentVisibleRect().y() + views_.scrollView->topContentInset();
    views_.headerColumn->setContentOffset(offset);
}

void EditorTimelineArea::scrollViewWillStartNotification() {
    if (views_.table != nullptr) {
        views_.table->willChangeVisibleRect();
    }
}

void EditorTimelineArea::scrollViewDidLiveScrollNotification() {
    if (views_.table != nullptr) {
        views_.table->didLiveChangeVisibleRect();
    }
    // Throttle: the first scroll report starts a timer, and further ones return here until it
    // fires. The region is read when the timer fires, so it reflects the latest position, not the
    // one that started the timer.
    if (liveRegionPending_) {
        return;
    }
    liveRegionPending_ = true;
    schedule(kLiveRegionMs, [this] {
        if (!std::exchange(liveRegionPending_, false)) {
            return;  // the scroll ended meanwhile and gave the region itself
        }
        if (TimelineWrapper* timeline = host_.timelineController()) {
            timeline->setVisibleRegion(timelineVisibleRegion(), false);
        }
    });
}

void EditorTimelineArea::scrollViewDidEndNotification() {
    // Clearing the flag makes the waiting timer task return without work, so it does not repeat
    // the region sent below.
    liveRegionPending_ = false;
    if (views_.table != nullptr) {
        views_.table->didEndChangeVisibleRect();
    }
    if (TimelineWrapper* timeline = host_.timelineController()) {
        timeline->setVisibleRegion(timelineVisibleRegion(), false);
    }
}

// ---- scale ----

void EditorTimelineArea::updateRulerScaleAction(double value, bool moreEvent) {
    if (views_.ruler != nullptr) {
        views_.ruler->setScalePercent(value, moreEvent);
    }
}

void EditorTimelineArea::increaseOrDecreaseScaleValue(bool larger) {
    EditorTimelineRuler* ruler = views_.ruler;
    if (ruler == nullptr) {
        return;
    }
    // The table hears of the zoom before the percent changes, while the old scale is still in
    // force.
    if (views_.table != nullptr) {
        views_.table->rulerViewStartScale(ruler);
    }
    const double scale = ruler->scalePercent() + (larger ? kScaleStep : -kScaleStep);
    host_.setScaleSliderValue(scale);
    ruler->setScalePercent(scale, false);
}

void EditorTimelineArea::fitTimelineToView() {
    EditorTimelineRuler* ruler = views_.ruler;
    TimelineWrapper* timeline = host_.timelineController();
    if (ruler == nullptr || timeline == nullptr) {
        return;
    }
    const TLWRange selected = timeline->selectedRegion();
    // Fractions of a millisecond are cut off, so the comparison with the remembered selection is
    // exact: 1500.7 becomes 1500 on both presses.
    const auto location = static_cast<int64_t>(selected.location);
    const auto length = static_cast<int64_t>(selected.length);
    // A second press on a fitted selection goes back to the whole project, so that one button both
    // looks closer at the selection and shows the whole edit again.
    const bool showsSelection = fitted_.has_value() && fitted_->location == location && fitted_->length == length &&
                                fitted_->scale == ruler->scalePercent();
    // The remembered scale must match too. After a zoom by hand, the next press fits the selection
    // again instead of jumping to the whole project. A selection no longer than the minimum also
    // gets the whole project.
    if (selected.length > kFitSelectionMinimumMs && !showsSelection) {
        ruler->fitSizeToTimeRange(location, length);
        // The scale is read back after the fit, because the next press compares against the result
        // of this one.
        fitted_ = FittedSelection{location, length, ruler->scalePercent()};
    } else {
        ruler->fitSizeToDuration(timeline->duration());
        fitted_.reset();
    }
    host_.setScaleSliderValue(ruler->scalePercent());
}

// ---- track menu ----

void EditorTimelineArea::rowManagerAction(QWidget* sender) {
    QMenu menu;
    AddItem(menu, "New Overlay Track", kNewOverlayTrack);
    AddItem(menu, "New Video Effect Track", kNewVideoEffectTrack);
    AddItem(menu, "New Audio Track", kNewAudioTrack);
    AddItem(menu, "New Text Track", kNewTextTrack);
    menu.addSeparator();
    QAction* deleteEmpty = AddItem(menu, "Delete Empty Track", kDeleteEmptyTrack);
    TimelineWrapper* timeline = host_.timelineController();
    // Disabled without a timeline or when no track is empty; the check after the menu returns also
    // refuses a disabled entry.
    deleteEmpty->setEnabled(timeline != nullptr && timeline->haveEmptyTrack());

    // The menu runs its own event loop: the editor may be gone when it returns.
    std::weak_ptr<int> alive = alive_;
    // The menu opens at the sender's lower left corner, or at the origin when there is no sender.
    QAction* chosen =
        services_.chooseFromMenu(menu, sender, QPoint(0, sender != nullptr ? sender->height() : 0));
    // The liveness test comes first, before any member is used. The handler called below fetches
    // the timeline anew, so the pointer taken before the menu is not reused.
    if (alive.expired() || chosen == nullptr || !chosen->isEnabled()) {
        return;
    }
    rowManagerMenuItemAction(chosen->data().toInt());
}

void EditorTimelineArea::rowManagerMenuItemAction(int tag) {
    TimelineWrapper* timeline = host_.timelineController();
    if (timeline == nullptr) {
        return;
    }
    switch (tag) {
        case kNewAudioTrack:
            timeline->addTrack(TRACK_KIND_AUDIO);
            break;
        case kNewOverlayTrack:
            timeline->addTrack(TRACK_KIND_OVERLAY);
            break;
        case kNewVideoEffectTrack:
            timeline->addTrack(TRACK_KIND_VIDEO_EFFECT);
            break;
        case kNewTextTrack:
            timeline->addTrack(TRACK_KIND_SUBTITLE);
            break;
        case kDeleteEmptyTrack:
            timeline->deleteEmptyTrack();
            break;
        // Unknown tags change nothing.
        default:
            break;
    }
}

// ---- markers ----

bool EditorTimelineArea::timelineRulerViewNewTagAtPos(EditorTimelineRuler*, double) {
    // Declines the ruler's request: no marker is added from here.
    return false;
}

// Nothing to prepare, since timelineRulerViewMoveTag applies each reported position to the
// timeline at once; the end of a move is empty for the same reason.
void EditorTimelineArea::timelineRulerViewStartMoveTag(EditorTimelineRuler*, TimelineBookmarkMirror*) {}

void EditorTimelineArea::timelineRulerViewMoveTag(EditorTimelineRuler* ruler, TimelineBookmarkMirror* tag,
                                                  double location) {
    TimelineWrapper* timeline = host_.timelineController();
    if (ruler == nullptr || tag == nullptr || timeline == nullptr) {
        return;
    }
    timeline->moveTag(tag, ruler->msecFromPos(location));
}

void EditorTimelineArea::timelineRulerViewEndMoveTag(EditorTimelineRuler*, TimelineBookmarkMirror*) {}

void EditorTimelineArea::timelineRulerViewRightClickTag(EditorTimelineRuler* ruler,
                                                        TimelineBookmarkMirror* tag) {
    if (tag == nullptr) {
        return;
    }
    QMenu menu;
    AddItem(menu, "Play from Marker", kPlayFromMarker);
    AddItem(menu, "Go to Marker", kGoToMarker);
    menu.addSeparator();
    AddItem(menu, "Delete Marker", kDeleteMarker);
    AddItem(menu, "Delete Markers in Timeline", kDeleteAllMarkers);

    // The marker may go while the menu is open (an engine undo, for one).
    QPointer<TimelineBookmarkMirror> marker(tag);
    std::weak_ptr<int> alive = alive_;
    QWidget* widget = ruler != nullptr ? ruler->widget() : nullptr;
    // Opens at the mouse, converted to the ruler widget's coordinates; without a widget the point
    // stays at the origin.
    QAction* chosen = services_.chooseFromMenu(
        menu, widget, widget != nullptr ? widget->mapFromGlobal(QCursor::pos()) : QPoint());
    // Both guards are needed: this object and the marker can go independently of each other while
    // the menu is open.
    if (alive.expired() || chosen == nullptr || marker.isNull()) {
        return;
    }
    showTimelineTagContextMenu(chosen->data().toInt(), marker.data());
}

void EditorTimelineArea::showTimelineTagContextMenu(int item, TimelineBookmarkMirror* tag) {
    TimelineWrapper* timeline = host_.timelineController();
    if (timeline == nullptr) {
        return;
    }
    switch (item) {
        case kDeleteMarker:
            // A null tag must stop here, because deleteTag takes null as the request to delete all
            // markers, as the next case does.
            if (tag != nullptr) {
                timeline->deleteTag(tag);
            }
            break;
        case kDeleteAllMarkers:
            timeline->deleteTag(nullptr);
            break;
        case kGoToMarker:
        case kPlayFromMarker: {
            if (tag == nullptr || playHead_ == nullptr) {
                break;
            }
            const double time = tag->time();
            // Playing needs a start within the timeline. With a duration of 10000 ms, a marker at
            // 12000 is just sought to, while one at exactly 10000 still goes to the play branch.
            if (item == kGoToMarker || time > timeline->duration()) {
                playHead_->markerSeek(time, false);
                playHead_->setMarkTime(time);
            } else {
                // The start position is stored before playback begins.
                host_.setPlayStartPos(time);
                host_.startPlayTimelineHelper(time, true);
            }
            break;
        }
        default:
            break;
    }
}

// ---- pointer delegate ----

double EditorTimelineArea::timelinePointerViewPositionForTime(EditorTimelinePointer*, double msec) {
    // Asks for a pixel length rather than a ruler position; the pointer was given the ruler's
    // origin offset separately in setupRulerView.
    return views_.ruler != nullptr ? views_.ruler->pixelsFromMsec(msec) : msec;
}

bool EditorTimelineArea::shouldDrawTimelineTipsPointerView(EditorTimelinePointer*) {
    TimelineWrapper* timeline = host_.timelineController();
    const double duration = timeline != nullptr ? timeline->duration() : 0.0;
    // The tips show while the timeline is empty or absent. The duration is a floating-point
    // number, so anything under a thousandth of a millisecond counts as zero.
    return std::fabs(duration) < 0.001;
}

bool EditorTimelineArea::timelineProjectOpened(EditorTimelinePointer*) {
    TimelineWrapper* timeline = host_.timelineController();
    return timeline != nullptr && timeline->app() != nullptr && timeline->app()->hasProject();
}

// ---- data changes ----

void EditorTimelineArea::onTimelineDataDidChanged(const QVariantMap& userInfo) {
    // Pauses the current player (macState 2) when the editor is playing.
    host_.pausePlayback();
    // A change posted without a reason reads as 0.
    const unsigned reason = userInfo.value(QString::fromLatin1(TimelineWrapper::kReasonCodeKey)).toUInt();
    TimelineWrapper* timeline = host_.timelineController();
    if (reason == kReasonRevealAdded && timeline != nullptr && views_.table != nullptr &&
        views_.ruler != nullptr) {
        // The point pairs the clip's start with the current top edge, so the table scrolls
        // sideways and not vertically. With x from 500 to 1300 visible, a clip starting at 1500
        // scrolls the table and one at 700 leaves it alone.
        if (TimelineClipMirror* clip = timeline->recentAddData()) {
            const QRectF visible = views_.table->visibleRect();
            const QPointF point(views_.ruler->posFromMsec(clip->start()), visible.y());
            if (!visible.contains(point)) {
                views_.table->scrollPoint(point);
            }
        }
    }
    // One edit posts a change per clip, transition and row it touched: the player gets the changed
    // timeline once, on the next pass of the event loop, for all of them.
    resetWithAdd_ = resetWithAdd_ || reason == kReasonClipsAdded;
    // The flag set above sticks until the handover: if the second of three changes added clips,
    // the single reset is the one for added clips. Later changes find a handover pending and do
    // not schedule another.
    if (!resetPending_) {
        resetPending_ = true;
        schedule(0, [this] { handOverPendingChange(); });
    }
    if (timeline != nullptr) {
        // Sent at once rather than with the handover, and after the scroll above, so the timeline
        // gets the region now on screen.
        timeline->setVisibleRegion(timelineVisibleRegion(), false);
    }
}

void EditorTimelineArea::handOverPendingChange() {
    if (!std::exchange(resetPending_, false)) {
        return;  // handed over already
    }
    // Both flags are cleared before the player is called, so a change posted during the reset
    // schedules a new handover. Without a play head the pending change is dropped, not kept for
    // later.
    const bool withAdd = std::exchange(resetWithAdd_, false);
    if (playHead_ == nullptr) {
        return;
    }
    if (withAdd) {
        playHead_->datasourceChangeResetWithAdd();
    } else {
        playHead_->datasourceChangeReset();
    }
}
