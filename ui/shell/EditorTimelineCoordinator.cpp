/*
 * Links the timeline's on-screen parts with the project: clicks, drags and key commands from the
 * track table, ruler, row cells and header column go to the TimelineWrapper, play-head, playback
 * or selection, and the timeline's reports come back as changes to rows, headers and markers. The
 * collaborators are fetched through view_ on each call, because the timeline controller, the ruler
 * and the pointer can be absent; handlers that need one of them then do nothing or fall back.
 * Horizontal positions arrive in pixels and are mostly turned into milliseconds by the ruler. Two
 * sequences matter: willBatchSelect is closed by finishBatchSelect, and startOrderTrack and
 * endOrderTrack enclose the moveTrack calls.
 */
#include "shell/EditorTimelineCoordinator.h"

#include <QAbstractButton>
#include <QObject>

#include <algorithm>

#include "bridge/TimelineWrapper.h"
#include "controls/CellSlider.h"
#include "controls/MainProgressSilder.h"
#include "library/VEResourceViewController.h"
#include "shell/EditorLibraryPane.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorProjectLoader.h"
#include "shell/EditorSelection.h"
#include "shell/EditorTimelineArea.h"
#include "shell/EditorToolbar.h"
#include "shell/EditorTrackHeaders.h"
#include "shell/VE2ViewController.h"
#include "timeline/LTimelineRulerTag.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/NotificationCenter.h"

// The plain QObject serves as the receiver of the notification connection, so the connection can
// be cut through it without this class being a QObject itself.
EditorTimelineCoordinator::EditorTimelineCoordinator(VE2ViewController& view) : view_(view), observer_(new QObject) {
    observeSelection();
}

// Deleting the receiver also ends its connections, so the lambda that captured this can no longer
// be called once the coordinator is gone.
EditorTimelineCoordinator::~EditorTimelineCoordinator() {
    delete observer_;
}

// Registers at most once: the flag keeps a second call from adding another connection, which would
// handle each selection change twice. That makes finishBatchSelect harmless even without a
// willBatchSelect before it.
void EditorTimelineCoordinator::observeSelection() {
    if (observing_) {
        return;
    }
    observing_ = true;
    NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(TimelineWrapper::kClipSelectStateDidChanged), observer_,
        [this](QObject* sender, const QVariantMap& info) { mediaClipSelectStateDidChanged(sender, info); });
}

// Maps a track kind to the identifier of the cell that draws its row. A kind not listed gives a
// null string, so a new kind needs its own case here.
QString EditorTimelineCoordinator::CellIdentifier(int trackType) {
    switch (trackType) {
        case TRACK_KIND_VIDEO: return QStringLiteral("MediaCell");
        case TRACK_KIND_AUDIO: return QStringLiteral("AudioCell");
        case TRACK_KIND_SUBTITLE: return QStringLiteral("TextCell");
        case TRACK_KIND_OVERLAY: return QStringLiteral("VideoOverlayCell");
        case TRACK_KIND_VIDEO_EFFECT: return QStringLiteral("VideoEffectCell");
        default: return {};
    }
}

// ---- data source ----

int EditorTimelineCoordinator::numberOfRows() const {
    TimelineWrapper* timeline = view_.timelineController();
    return timeline != nullptr ? static_cast<int>(timeline->tracks().size()) : 0;
}

// The track is looked up through the header column, while numberOfRows counts the timeline's own
// list. The two must stay in the same order, which addTrack, removeTrack and moveTrack see to.
TimelineTrackWrapper* EditorTimelineCoordinator::trackAt(int row) const {
    return view_.trackHeaders()->trackAt(row);
}

double EditorTimelineCoordinator::heightOfRow(int row) const {
    const TimelineTrackWrapper* track = trackAt(row);
    return track != nullptr ? track->height() : 0.0;
}

// Only a locked track refuses selection. A row with no track is accepted here, but
// tableSelectionDidChange then ignores it.
bool EditorTimelineCoordinator::shouldSelectRow(int row) const {
    const TimelineTrackWrapper* track = trackAt(row);
    return track == nullptr || !track->locked();
}

void EditorTimelineCoordinator::tableSelectionDidChange(int selectedRow) {
    TimelineTrackWrapper* track = trackAt(selectedRow);
    TimelineWrapper* timeline = view_.timelineController();
    if (track == nullptr || timeline == nullptr) {
        return;
    }
    // The header is marked first, then the timeline gets a list holding just this track.
    if (rows_ != nullptr) {
        rows_->setHeaderRowSelected(selectedRow);
    }
    timeline->selectTrack({track});
}

// Once a row is gone, the selection is reported anew from what the timeline still has selected:
// the last clip in its list, or null when nothing is left or no timeline exists.
void EditorTimelineCoordinator::didRemoveRowView() {
    TimelineWrapper* timeline = view_.timelineController();
    const std::vector<TimelineClipMirror*> selected =
        timeline != nullptr ? timeline->selectedClipData() : std::vector<TimelineClipMirror*>{};
    view_.selection()->onUserClickObject(selected.empty() ? nullptr : selected.back());
}

// ---- the track table ----

void EditorTimelineCoordinator::didChangeLocation(double x, bool moreEvent) {
    EditorTimelineRuler* ruler = view_.timelineArea()->ruler();
    // Without a ruler the location counts as the time itself: x = 250 seeks to 250 ms.
    const double t = ruler != nullptr ? ruler->msecFromPixels(x) : x;
    // The play-head, the cursor and the start of the next play are set together, so that playing
    // begins where the pointer was left. The play-head takes the time, the cursor the pixel
    // location.
    view_.playHead()->markerSeek(t, moreEvent);
    view_.setCursorLocation(x);
    view_.setPlayStartPos(t);
}

void EditorTimelineCoordinator::rulerDidChangeScale() {
    EditorTimelineRuler* ruler = view_.timelineArea()->ruler();
    if (ruler == nullptr) {
        return;
    }
    view_.setScaleSliderValue(ruler->scalePercent());
    // A new scale puts the same time at another pixel, so the pointer line has to be placed again
    // at the ruler's marker.
    if (EditorTimelinePointer* pointer = view_.timelineArea()->timelineViews().pointer) {
        pointer->setPointerLocation(ruler->markerLocation());
    }
}

// Runs when the scale change is finished, so the zoom is stored once and not at each step of
// rulerDidChangeScale. The timeline then gets the new visible region, since another scale shows
// another span of time.
void EditorTimelineCoordinator::rulerDidEndChangeScale() {
    if (EditorTimelineRuler* ruler = view_.timelineArea()->ruler()) {
        view_.setScaleSliderValue(ruler->scalePercent());
    }
    // The project keeps the zoom for its next opening.
    if (EditorProjectLoader* loader = view_.projectLoader()) {
        loader->storeTimelineZoom();
    }
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->setVisibleRegion(view_.timelineArea()->timelineVisibleRegion(), true);
    }
}

void EditorTimelineCoordinator::frameDidChange() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->setVisibleRegion(view_.timelineArea()->timelineVisibleRegion(), false);
    }
}

// A key command acts exactly like its toolbar button.
void EditorTimelineCoordinator::undo() {
    view_.performOperation(view_.opUndoButton());
}

void EditorTimelineCoordinator::redo() {
    view_.performOperation(view_.opRedoButton());
}

void EditorTimelineCoordinator::deleteSelection() {
    view_.performOperation(view_.toolbar()->button(QStringLiteral("opDeleteButton")));
}

void EditorTimelineCoordinator::splitAll() {
    view_.performOperation(view_.toolbar()->button(QStringLiteral("opSplitTimelineButton")));
}

// Copy, cut and paste go straight to the timeline, unlike undo and delete, which run through their
// toolbar buttons.
void EditorTimelineCoordinator::copy() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->doCopy();
    }
}

void EditorTimelineCoordinator::cut() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->doCut();
    }
}

void EditorTimelineCoordinator::paste() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->doPaste();
    }
}

void EditorTimelineCoordinator::playFrom(double x) {
    // A location left of the start is clamped, so a computed time of -40 ms plays from 0.
    const double t = std::max(0.0, timeForPosition(x));
    TimelineWrapper* timeline = view_.timelineController();
    const double duration = timeline != nullptr ? timeline->duration() : 0.0;
    // The comparison is strict: with a duration of 5000 ms, 4999 plays but 5000 only moves the
    // play-head. An empty or absent timeline has duration 0 and therefore never plays.
    if (duration > t) {
        view_.setPlayStartPos(t);
        view_.playback()->startPlayTimelineHelper(t, view_.playback()->isTimelinePlayer());
        return;
    }
    // At or past the end: the play-head goes there, nothing plays.
    view_.playHead()->markerSeek(t, false);
    view_.setCursorLocation(x);
}

void EditorTimelineCoordinator::playFile() {
    view_.playback()->startPlaySelection();
}

// Asks about the same converted time that addMarker would insert at, so the answer fits the later
// call for the same x.
bool EditorTimelineCoordinator::canAddMarker(double x) const {
    TimelineWrapper* timeline = view_.timelineController();
    return timeline != nullptr && timeline->canInsertTagAtTime(timeForPosition(x));
}

void EditorTimelineCoordinator::addMarker(double x) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->insertTagAtTime(timeForPosition(x));
    }
}

void EditorTimelineCoordinator::pasteAt(TimelineTrackMirror* track, double x) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->doPaste(track, timeForPosition(x));
    }
}

bool EditorTimelineCoordinator::canAcceptPaste(TimelineTrackMirror* track, double x) const {
    TimelineWrapper* timeline = view_.timelineController();
    return timeline != nullptr && timeline->canPaste(track, x);
}

// Cuts the connections from the notification centre to the observer, so selection notifications
// posted during a batch don't reach the selection one by one. The flag has to be cleared as well,
// or observeSelection would return early and the connection would never come back.
void EditorTimelineCoordinator::willBatchSelect() {
    observing_ = false;
    QObject::disconnect(&NotificationCenter::defaultCenter(), nullptr, observer_, nullptr);
}

// Listens again from here on; notifications posted in the meantime are not replayed.
void EditorTimelineCoordinator::finishBatchSelect() {
    observeSelection();
}

// The last clip of the list stands for the whole selection, and an empty list reports null. With
// clips A, B and C selected, C is reported.
void EditorTimelineCoordinator::selectionChanged(const std::vector<TimelineClipMirror*>& clips) {
    view_.selection()->onUserClickObject(clips.empty() ? nullptr : clips.back());
    TimelineWrapper* timeline = view_.timelineController();
    if (timeline != nullptr) {
        // Markers lose their selected state whenever the clip selection changes, even when it
        // becomes empty. The ruler and the pointer are both redrawn afterwards, as both show
        // markers.
        for (const auto& tag : timeline->tags()) {
            if (auto* rulerTag = dynamic_cast<LTimelineRulerTag*>(tag.get())) {
                rulerTag->setSelected(false);
            }
        }
    }
    const EditorTimelineViews& views = view_.timelineArea()->timelineViews();
    if (views.pointer != nullptr) {
        views.pointer->redraw();
    }
    if (views.ruler != nullptr) {
        views.ruler->redraw();
    }
}

void EditorTimelineCoordinator::dragMediaEnter(const LibraryNodeList& nodes) {
    // A drop never lands while the preview plays.
    view_.playback()->pausePlayback();
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragResourceBegin(nodes);
    }
}

void EditorTimelineCoordinator::dragMediaLeave(const LibraryNodeList& nodes) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragExit(nodes);
    }
}

void EditorTimelineCoordinator::dragMediaUpdate(double position, double timeMs) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragUpdatePoistion(position, timeMs);
    }
}

// Returns false when there is no timeline or it refuses the drop; the library grid is then left as
// it is.
bool EditorTimelineCoordinator::dragMediaEnd(const LibraryNodeList& nodes) {
    TimelineWrapper* timeline = view_.timelineController();
    if (timeline == nullptr || !timeline->dragEnd(nodes)) {
        return false;
    }
    // The grid redraws the badges of the items now in use.
    if (VEResourceViewController* grid = view_.libraryPane()->currentResourceVC()) {
        // The grid gets its own current sort type, keywords and direction back, so its order and
        // filter stay the same.
        grid->updateSortType(grid->sortType(), grid->keywords(), grid->ascend(), false);
    }
    return true;
}

// ---- the row cells ----

void EditorTimelineCoordinator::clickSlice(TimelineClipMirror* clip, double x) {
    EditorTimelineRuler* ruler = view_.timelineArea()->ruler();
    // While the ruler reports a still marker, a click on a clip leaves the play-head, the cursor
    // and the play start where they are.
    if (clip == nullptr || (ruler != nullptr && ruler->stillMarker())) {
        return;
    }
    const double t = timeForPosition(x);
    view_.playHead()->markerSeek(t, false);
    view_.setCursorLocation(x);
    view_.setPlayStartPos(t);
}

void EditorTimelineCoordinator::doubleClickSlice(TimelineClipMirror* clip) {
    if (clip != nullptr) {
        view_.selection()->onUserDoubleClickObject(clip);
    }
}

// Takes the range out as a ripple delete on the track. A track that is not a TimelineTrackWrapper
// is ignored.
void EditorTimelineCoordinator::removeSpace(TimelineTrackMirror* track, TLWRange range) {
    if (auto* wrapper = dynamic_cast<TimelineTrackWrapper*>(track)) {
        wrapper->rippleDeleteRegion(range);
    }
}

void EditorTimelineCoordinator::cellAttributeChanged(TimelineTrackMirror* track) {
    if (track != nullptr && rows_ != nullptr) {
        rows_->refreshHeader(track->index());
    }
    // The toolbar's lock button shows the state of the whole timeline, not of the changed track,
    // so it is read again from the timeline after each change.
    TimelineWrapper* timeline = view_.timelineController();
    if (auto* lock = qobject_cast<QAbstractButton*>(view_.toolbar()->button(QStringLiteral("opLockButton")));
        lock != nullptr && timeline != nullptr) {
        lock->setChecked(timeline->locked());
    }
}

void EditorTimelineCoordinator::dragClipBegin(const std::vector<TimelineClipMirror*>& clips) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragClipBegin(clips);
    }
}

void EditorTimelineCoordinator::dragClipLeave() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        // A clip drag shares the exit, update and end calls with library drags; the empty list
        // says that no library items are involved.
        timeline->dragExit({});
    }
}

void EditorTimelineCoordinator::dragClipUpdate(double position, double timeMs) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragUpdatePoistion(position, timeMs);
    }
}

void EditorTimelineCoordinator::dragClipEnd() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragEnd({});
    }
}

// ---- the header column ----

void EditorTimelineCoordinator::headerDragBegin(int row) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragTrackStartAtIndex(row);
    }
}

void EditorTimelineCoordinator::headerDragUpdate(double row) {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragTrackUpdate(row);
    }
}

void EditorTimelineCoordinator::headerDragEnd() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragTrackEnd();
    }
}

void EditorTimelineCoordinator::headerDragExit() {
    if (TimelineWrapper* timeline = view_.timelineController()) {
        timeline->dragTrackExit();
    }
}

// The wheel event over the header column is handed to the timeline's scroll view, so scrolling
// there moves the table.
void EditorTimelineCoordinator::headerScrolled(QWheelEvent* event) {
    if (EditorTimelineScrollView* scroll = view_.timelineArea()->timelineViews().scrollView) {
        scroll->scrollWheel(event);
    }
}

// A header can be dragged only while another of its type exists to change places with: one audio
// header gives false, two give true for both. The count is read from the headers, so call this
// after a header was inserted or deleted.
void EditorTimelineCoordinator::updateTrackHeaderDragStatusWithType(int type) {
    if (rows_ != nullptr) {
        rows_->setAllSameTypeDragEnabled(type, rows_->headerTypeCount(type) > 1);
    }
}

// ---- markers ----

void EditorTimelineCoordinator::highlightTag(TimelineBookmarkMirror* tag) {
    if (auto* rulerTag = dynamic_cast<LTimelineRulerTag*>(tag)) {
        // This toggles, so a second call for the same marker restores its earlier look.
        rulerTag->setHighlight(!rulerTag->highlight());
    }
    const EditorTimelineViews& views = view_.timelineArea()->timelineViews();
    if (views.ruler != nullptr) {
        views.ruler->redraw();
    }
    if (views.pointer != nullptr) {
        views.pointer->redraw();
    }
}

// ---- the timeline wrapper's reports ----

double EditorTimelineCoordinator::timeForPosition(double x) const {
    // Falls back to the location itself when the timeline area has no time for it, so callers
    // always get a number.
    return view_.timelineArea()->timeForPosition(x).value_or(x);
}

void EditorTimelineCoordinator::durationDidChange(double duration) {
    view_.progressSlider()->setTag(EditorPlayHead::kFrameStepSliderTag);
    // The play-head's position is sent along unchanged; only the duration is new.
    view_.playback()->onTimeChanged3(view_.currPlayer(), view_.playHead()->getMarkerLoctionInMsec(), duration);
}

// The cast comes before the null test, which is fine because dynamic_cast of a null pointer gives
// null.
void EditorTimelineCoordinator::addTrack(TimelineTrackMirror* track) {
    auto* wrapper = dynamic_cast<TimelineTrackWrapper*>(track);
    if (track == nullptr || rows_ == nullptr) {
        return;
    }
    // A track that is not a TimelineTrackWrapper has no height of its own here, so the standard
    // height for its type is used.
    const double height = wrapper != nullptr ? wrapper->height() : TimelineTrackWrapper::heightOfTrack(track->type());
    // The header must exist before it can be initialized and before the headers of its type are
    // counted. The scroll area is reset last, when both the header and the row are in place.
    rows_->insertHeader(track->type(), height, track->index(), true);
    rows_->initializeHeader(track->index());
    rows_->insertRow(track->index());
    updateTrackHeaderDragStatusWithType(track->type());
    rows_->resetTimelineScrollRect();
}

// The row is the track's place in the timeline's list, so this has to be called while the track is
// still in it; a track not found there changes nothing. Removing B from A, B, C takes out row 1.
void EditorTimelineCoordinator::removeTrack(TimelineTrackMirror* track) {
    TimelineWrapper* timeline = view_.timelineController();
    if (track == nullptr || timeline == nullptr || rows_ == nullptr) {
        return;
    }
    const auto tracks = timeline->tracks();
    const auto it = std::find_if(tracks.begin(), tracks.end(), [track](const auto& t) { return t.get() == track; });
    if (it == tracks.end()) {
        return;
    }
    const int row = static_cast<int>(it - tracks.begin());
    // The header goes before the drag state is updated: of two audio headers one is left, the
    // count is 1, and dragging is switched off for it.
    rows_->deleteHeader(row);
    updateTrackHeaderDragStatusWithType(track->type());
    rows_->removeRow(row);
    rows_->resetTimelineScrollRect();
}

// Opens a group of row changes that endOrderTrack closes; the moveTrack calls belong between the
// two.
void EditorTimelineCoordinator::startOrderTrack() {
    if (rows_ != nullptr) {
        rows_->beginUpdates();
    }
}

void EditorTimelineCoordinator::moveTrack(int from, int to) {
    if (rows_ != nullptr) {
        // Row and header are moved with the same pair of indexes, so that trackAt keeps finding
        // the right track for a row.
        rows_->moveRow(from, to);
        rows_->exchangeHeaders(from, to);
    }
}

void EditorTimelineCoordinator::endOrderTrack() {
    if (rows_ != nullptr) {
        rows_->endUpdates();
    }
}

void EditorTimelineCoordinator::addTag(TimelineBookmarkMirror* tag) {
    view_.timelineArea()->timelineAddTag(tag);
}

// The marker is held by both the ruler and the pointer, so it has to be taken out of each; either
// view may be absent.
void EditorTimelineCoordinator::removeTag(TimelineBookmarkMirror* tag) {
    const EditorTimelineViews& views = view_.timelineArea()->timelineViews();
    if (views.ruler != nullptr) {
        views.ruler->removeFlagMarker(tag);
    }
    if (views.pointer != nullptr) {
        views.pointer->removeTimelineMarker(tag);
    }
}

void EditorTimelineCoordinator::mediaClipSelectStateDidChanged(QObject* clip, const QVariantMap& info) {
    // A notification without this key gives an invalid QVariant, which reads as false, so a reload
    // is forced only when the sender asks for it.
    const bool force = info.value(QString::fromLatin1(TimelineClipData::kForceReloadKey)).toBool();
    view_.selection()->mediaClipSelectStateDidChanged(clip, force);
}
