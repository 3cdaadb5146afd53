/*
 * Stands between the editor's coordinator and the two widgets that draw the timeline, the track
 * table and the header column. Calls from the coordinator to insert, remove, move or refresh rows
 * and headers are passed on to the widgets, while the widgets' callbacks are turned into
 * coordinator calls, with cells and clip views translated into tracks and clips on the way. The
 * constructor registers the adapter with both sides. Table and column may each be missing, and the
 * row and header operations then skip the missing one. Header index and track row are used as the
 * same number throughout, so both widgets must keep the order of the coordinator's tracks.
 */
#include "shell/timelineviews/EditorTimelineViewsAdapter.h"

#include <QAbstractButton>
#include <QLabel>

#include "bridge/TimelineWrapper.h"
#include "model/TimelineBase.h"
#include "controls/ColorBGButtons.h"
#include "controls/Stepper.h"
#include "controls/TitleColorButtons.h"
#include "shell/EditorPlayback.h"
#include "shell/EditorSelection.h"
#include "shell/EditorTrackHeaders.h"
#include "shell/VE2ViewController.h"
#include "timeline/HeaderItemActions.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipData.h"
#include "timeline/TimelineTrackWrapper.h"
#include "timeline/VEHeaderItemBaseViewController.h"
#include "util/Localize.h"

EditorTimelineViewsAdapter::EditorTimelineViewsAdapter(VE2ViewController& view, LTimelineTableView* table,
                                                       HeaderColumnView* headers, CellFactory cells)
    : view_(view), table_(table), headers_(headers), cells_(std::move(cells)) {
    if (table_ != nullptr) {
        table_->setDelegate(this);
    }
    if (headers_ != nullptr) {
        headers_->setExchangeDelegate(this);
    }
    view_.coordinator()->setRows(this);
    // Goes from the model to the widget: the clip's underlying pointer is the key by which the
    // table finds its view. A clip that has no view at the moment leaves the selection as it was.
    view_.selection()->selectClipAlone = [this](TimelineClipData* clip) {
        if (table_ == nullptr || clip == nullptr) {
            return;
        }
        if (QWidget* clipView = table_->timelineClipViewForObj(clip->c_pointer())) {
            table_->selectClips({clipView}, false);
        }
    };
    view_.trackHeaders()->reannounceSelection = [this] {
        if (table_ != nullptr) {
            // Announced anew: the selected clip's panel is built again, not only reloaded.
            view_.setUserSelectedObject(nullptr);
            // The current selection is itself the exception, so the call serves to announce the
            // clips that are already selected rather than to change which ones are.
            table_->deselectClipsExcept(table_->selectedClips(), true);
        }
    };
    view_.trackHeaders()->reloadHeaders = [this] {
        if (headers_ != nullptr) {
            headers_->reload();
        }
    };
}

EditorTimelineViewsAdapter::~EditorTimelineViewsAdapter() {
    // This registration and the two after it are withdrawn only while they still name this
    // adapter. If another object has taken one over in the meantime, its registration stays in
    // place.
    if (table_ != nullptr && table_->delegate() == this) {
        table_->setDelegate(nullptr);
    }
    if (headers_ != nullptr && headers_->exchangeDelegate() == this) {
        headers_->setExchangeDelegate(nullptr);
    }
    if (view_.coordinator()->rows() == this) {
        view_.coordinator()->setRows(nullptr);
    }
    view_.selection()->selectClipAlone = nullptr;
    view_.trackHeaders()->reloadHeaders = nullptr;
}

// Maps a clip view to one clip. A view may represent several medias, and the last one stands for
// it: for medias A, B, C the answer is C. Null comes back for a null widget, a widget that is no
// clip view and a view without medias, so callers can pass on whatever the table gave them.
TimelineClipData* EditorTimelineViewsAdapter::ClipOfView(QWidget* clipView) {
    auto* view = dynamic_cast<LTimelineClipView*>(clipView);
    if (view == nullptr) {
        return nullptr;
    }
    const std::vector<TimelineClipData*> medias = view->representedMedias();
    return medias.empty() ? nullptr : medias.back();
}

// ---- the header column ----

void EditorTimelineViewsAdapter::configureTimelineTableHeader(double rulerHeight) {
    if (headers_ == nullptr) {
        return;
    }
    // Without a table the column's own present height serves as the scroll height.
    const double scrollHeight = table_ != nullptr ? table_->height() : headers_->height();
    // The column stands beside the table, its top level with the rows' top: the ruler's band is the
    // table's margin above its rows and the column's y is counted from the rows' top (the column's
    // own y in its holder already lies below the ruler, and counted again it would cut the column
    // short by the ruler's height).
    double rulerBand = rulerHeight;
    double columnY = headers_->y();
    // Positions can be compared only inside a common window, since mapTo needs an ancestor of both
    // widgets. Otherwise the given ruler height and the column's own y stay in use. As an example,
    // with the table's top at 100, its rows' top at 130 and the column at 130, the band is 30 and
    // the column's y is 0.
    if (table_ != nullptr && headers_->window() == table_->window()) {
        const QWidget* top = table_->window();
        const int tableTop = table_->mapTo(top, QPoint(0, 0)).y();
        const int rowsTop = table_->viewport()->mapTo(top, QPoint(0, 0)).y();
        rulerBand = rowsTop - tableTop;
        columnY = headers_->mapTo(top, QPoint(0, 0)).y() - rowsTop;
    }
    headers_->resize(headers_->width(),
                     static_cast<int>(EditorTrackHeaders::ColumnHeight(scrollHeight, rulerBand, columnY)));
    headers_->setExchangeDelegate(this);
    // The rebuild starts from an empty column, so the number of headers per kind, on which the
    // wiring below depends, counts only headers inserted in this pass.
    headers_->removeAllTrackHeaders();
    const int rows = view_.coordinator()->numberOfRows();
    for (int row = 0; row < rows; ++row) {
        TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
        if (track == nullptr) {
            continue;
        }
        VEHeaderItemBaseViewController* header = headers_->insertHeaderItemType(
            track->type(), EditorTrackHeaders::RebuildHeaderHeight(track->height()), row, false);
        // Filling comes before wiring, so the controls get their values before this adapter's
        // callbacks are attached to them. Both calls accept a null header; only the localisation
        // after them needs its own test.
        updateTimelineHeader(header, row);
        initializeSingleHeaderController(header);
        if (header != nullptr) {
            LocalizeControlsInView(header->view(), true);
        }
    }
}

// Copies the track's state into the header's controls and changes nothing in the model. The track
// is looked up by row, so it must already be in the coordinator's list at that row when this runs;
// otherwise the header is left as it was. Button states are written as 1 for on and 0 for off.
void EditorTimelineViewsAdapter::updateTimelineHeader(VEHeaderItemBaseViewController* header, int row) {
    TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
    if (header == nullptr || track == nullptr) {
        return;
    }
    const TrackHeaderState state = EditorTrackHeaders::StateOf(*track, header->headerType());
    header->trackTitleLabel()->setText(state.title);
    // The button's text and the stepper take the same value, so the percentage shown cannot differ
    // from the one the stepper holds.
    header->trackTransparencyButton()->setTitle(header->percentageTitle(state.stepperValue));
    header->trackTransparencyStepper()->setDoubleValue(state.stepperValue);
    header->trackLockButton()->setState(state.locked ? 1 : 0);
    header->trackDeleteButton()->setEnabled(state.deleteEnabled);
    // A header kind without a mute or link state keeps that button untouched.
    if (state.hasMuteOrLink) {
        header->trackMuteOrLinkButton()->setState(state.muteOrLink ? 1 : 0);
    }
    header->trackVisibleButton()->setState(state.visibleState ? 1 : 0);
    header->trackTransparencyStepper()->setHidden(state.transparencyHidden);
    header->trackTransparencyButton()->setHidden(state.transparencyHidden);
}

// Connects a header's controls to the track actions and brings all headers of its kind in line
// with the new count. The callbacks keep plain pointers to the view and its track actions, so both
// must be alive whenever a header fires.
void EditorTimelineViewsAdapter::initializeSingleHeaderController(VEHeaderItemBaseViewController* header) {
    if (header == nullptr || headers_ == nullptr) {
        return;
    }
    const int type = header->headerType();
    // The count already includes this header. When two tracks of a kind are rebuilt, the first is
    // wired with count 1 and the second with count 2; the calls at the end then update the drag
    // setting and the delete button of the first as well.
    const TrackHeaderWiring wiring =
        EditorTrackHeaders::WiringOf(type, static_cast<int>(headers_->headerTypeCount(type)));
    EditorTrackHeaders* actions = view_.trackHeaders();
    QPointer<HeaderColumnView> column(headers_);
    // The row is looked up when the control is used, not when it is wired, because insertions,
    // removals and exchanges shift the headers. A header wired at row 2 answers 3 once a track is
    // inserted above it; a stored number would make its buttons act on the wrong track. If the
    // column has been destroyed, the row is -1.
    const auto rowOf = [column](VEHeaderItemBaseViewController* item) {
        return column != nullptr ? static_cast<int>(column->itemViewAtIndex(item)) : -1;
    };
    header->connectLockAction([actions, rowOf](VEHeaderItemBaseViewController* item) { actions->lockTrack(rowOf(item)); });
    header->connectMuteOrLinkAction(
        [actions, rowOf](VEHeaderItemBaseViewController* item) { actions->muteOrLinkTrack(rowOf(item)); });
    header->connectHiddenAction([actions, rowOf](VEHeaderItemBaseViewController* item) {
        actions->hiddenTrack(rowOf(item), item->headerType());
    });
    // A new track needs only the kind of the header that asked for it, so no row is passed.
    header->connectInsertAction(
        [actions](VEHeaderItemBaseViewController* item) { actions->insertNewTrack(item->headerType()); });
    if (wiring.transparency) {
        header->connectTransparencyAction(
            [actions, rowOf](VEHeaderItemBaseViewController* item, const HeaderTransparencyChange& change) {
                actions->transparencyTrack(rowOf(item), change.toUserInfo());
            });
    }
    if (wiring.drag) {
        // The callback itself does nothing; the course of a header drag reaches the coordinator
        // through timelineRowHeaderDragBegin and the methods next to it.
        header->connectDragAction([](VEHeaderItemBaseViewController*) {});
    }
    if (wiring.deleteAction) {
        VE2ViewController* view = &view_;
        header->connectDeleteAction([actions, rowOf, view](VEHeaderItemBaseViewController* item) {
            actions->removeTrack(rowOf(item), view);
        });
    }
    header->setHighlighted(false);
    // Applies to the whole kind, not just to this header, since a second track can change what the
    // first one permits.
    headers_->setAllSameType(type, wiring.dragEnabled);
    offerDeleteByCount(type);
}

// Uses the column without a null test, so callers must have made one; both present callers do.
void EditorTimelineViewsAdapter::offerDeleteByCount(int type) {
    // The last track of a kind offers no delete: every header of the kind follows the count, so that
    // neither a highlight nor a removal of another track of the kind shows the button on the last one.
    const int count = static_cast<int>(headers_->headerTypeCount(type));
    const bool hidden = EditorTrackHeaders::WiringOf(type, count).deleteHidden;
    for (int64_t i = 0; i < headers_->count(); ++i) {
        VEHeaderItemBaseViewController* header = headers_->headerItemAtIndex(i);
        if (header != nullptr && header->headerType() == type) {
            // Video headers are never offered a delete here, however many there are. For the other
            // kinds the count decides.
            header->setDeleteOffered(!hidden && type != TRACK_KIND_VIDEO);
        }
    }
}

// ---- EditorTimelineRows ----

void EditorTimelineViewsAdapter::insertRow(int index) {
    if (table_ != nullptr) {
        table_->insertRowAtIndex(index);
        // The rectangle is asked for after the insertion; before it, the index would belong to the
        // row now pushed down, or to no row at all.
        table_->scrollPoint(table_->rectOfRow(index).topLeft());
    }
}

void EditorTimelineViewsAdapter::removeRow(int index) {
    if (table_ != nullptr) {
        table_->removeRowAtIndex(index);
    }
}

// The table applies each move at once; the moves of one reorder still come in one sequence.
void EditorTimelineViewsAdapter::beginUpdates() {}

// Since each move takes effect at once, the indexes of the next move count in the order left by
// the previous one. With rows A, B, C, after A has moved from 0 to 2, a move from 0 takes B.
void EditorTimelineViewsAdapter::moveRow(int from, int to) {
    if (table_ != nullptr) {
        table_->moveRowAtIndex(from, to);
    }
}

void EditorTimelineViewsAdapter::endUpdates() {}

void EditorTimelineViewsAdapter::resetTimelineScrollRect() {
    if (table_ != nullptr) {
        table_->resetTimelineScrollRect();
    }
}

// Inserts and fills the header but does not connect its controls; initializeHeader has to follow
// for the same index, or the buttons do nothing. The height is used as given, whereas the full
// rebuild passes the track's height through RebuildHeaderHeight.
void EditorTimelineViewsAdapter::insertHeader(int type, double height, int index, bool animated) {
    if (headers_ != nullptr) {
        updateTimelineHeader(headers_->insertHeaderItemType(type, height, index, animated), index);
    }
}

// The remaining headers of the kind are not looked at again here. setAllSameTypeDragEnabled does
// that, and has to come after the removal so that it sees the lower count.
void EditorTimelineViewsAdapter::deleteHeader(int index) {
    if (headers_ != nullptr) {
        headers_->deleteItemAtIndex(index);
    }
}

void EditorTimelineViewsAdapter::exchangeHeaders(int from, int to) {
    if (headers_ != nullptr) {
        headers_->exchangeItemAtIndex(from, to);
    }
}

int EditorTimelineViewsAdapter::headerTypeCount(int type) const {
    return headers_ != nullptr ? static_cast<int>(headers_->headerTypeCount(type)) : 0;
}

void EditorTimelineViewsAdapter::setAllSameTypeDragEnabled(int type, bool enabled) {
    if (headers_ != nullptr) {
        headers_->setAllSameType(type, enabled);
        offerDeleteByCount(type);
    }
}

void EditorTimelineViewsAdapter::setHeaderRowSelected(int row) {
    if (headers_ != nullptr) {
        headers_->setRow(row, true);
    }
}

void EditorTimelineViewsAdapter::initializeHeader(int index) {
    if (headers_ != nullptr) {
        initializeSingleHeaderController(headers_->headerItemAtIndex(index));
    }
}

// The one number selects both the header in the column and the track in the model. A row without a
// header, or without a track, is passed over by updateTimelineHeader.
void EditorTimelineViewsAdapter::refreshHeader(int row) {
    if (headers_ != nullptr) {
        updateTimelineHeader(headers_->headerItemAtIndex(row), row);
    }
}

// ---- the track table ----

int EditorTimelineViewsAdapter::numberOfRowsInTableView(LTimelineTableView*) {
    return view_.coordinator()->numberOfRows();
}

double EditorTimelineViewsAdapter::tableViewHeightOfRow(LTimelineTableView*, int row) {
    return view_.coordinator()->heightOfRow(row);
}

// Makes the empty cell for a row; its track is attached later, in tableViewDidAddRowCell. The
// track's type gives the identifier that the factory is asked for. No track, no identifier or no
// factory means no cell, and the table receives null.
QWidget* EditorTimelineViewsAdapter::tableViewCellForRow(LTimelineTableView*, int row) {
    TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
    const QString identifier = track != nullptr ? EditorTimelineCoordinator::CellIdentifier(track->type()) : QString();
    if (identifier.isEmpty() || !cells_) {
        return nullptr;
    }
    LTimelineTableCellView* cell = cells_(identifier);
    if (cell != nullptr) {
        // The cell's own events, such as clicks on slices and clip drags, come back to this
        // adapter through this link. Wiping follows so that nothing from an earlier use shows
        // before the new track is set.
        cell->setDelegate(this);
        cell->wipeStaleData();
    }
    return cell;
}

void EditorTimelineViewsAdapter::tableViewDidAddRowCell(LTimelineTableView*, QWidget* cellWidget, int row) {
    auto* cell = dynamic_cast<LTimelineTableCellView*>(cellWidget);
    TimelineTrackWrapper* track = view_.coordinator()->trackAt(row);
    if (cell == nullptr || track == nullptr) {
        return;
    }
    // Links track and cell in both directions: the track gets the cell as its agent, the cell gets
    // the track as its object. createClipsView takes no argument and must come last, since the
    // cell has to know its track by then.
    track->setAgent(cell);
    cell->setObjectValue(track);
    cell->createClipsView();
}

void EditorTimelineViewsAdapter::tableViewDidRemoveRowCell(LTimelineTableView*, QWidget*, int) {
    view_.coordinator()->didRemoveRowView();
}

bool EditorTimelineViewsAdapter::tableViewShouldSelectRow(LTimelineTableView*, int row) {
    return view_.coordinator()->shouldSelectRow(row);
}

void EditorTimelineViewsAdapter::tableViewSelectionDidChange(LTimelineTableView* table) {
    // Without a table, -1 is reported as the selected row.
    view_.coordinator()->tableSelectionDidChange(table != nullptr ? table->selectedRow() : -1);
}

TimelineWrapper* EditorTimelineViewsAdapter::timelineTableViewRepresentTimeline(LTimelineTableView*) {
    return view_.timelineController();
}

void EditorTimelineViewsAdapter::timelineTableViewFrameDidChange(LTimelineTableView*) {
    view_.coordinator()->frameDidChange();
}

void EditorTimelineViewsAdapter::timelineTableViewWillBatchSelect(LTimelineTableView*) {
    view_.coordinator()->willBatchSelect();
}

void EditorTimelineViewsAdapter::timelineTableViewFinishBatchSelect(LTimelineTableView*) {
    view_.coordinator()->finishBatchSelect();
}

// Turns the selected views into clips before the coordinator hears of them. An absent list and an
// empty one both arrive as an empty selection. Views without a clip are dropped, so three views of
// which one represents no media give two clips.
void EditorTimelineViewsAdapter::timelineTableViewSelectionChanged(LTimelineTableView*,
                                                                   const std::optional<TimelineClipViews>& clips) {
    std::vector<TimelineClipMirror*> selected;
    if (clips) {
        for (QWidget* clipView : *clips) {
            if (TimelineClipData* clip = ClipOfView(clipView)) {
                selected.push_back(clip);
            }
        }
    }
    view_.coordinator()->selectionChanged(selected);
}

void EditorTimelineViewsAdapter::timelineTableViewDelete(LTimelineTableView*) {
    view_.coordinator()->deleteSelection();
}

void EditorTimelineViewsAdapter::handleAppMenuEvent(int event) {
    view_.handleAppMenuEvent(static_cast<unsigned>(event));
}

void EditorTimelineViewsAdapter::timelineTableRulerDidChangeScale(LTimelineTableView*) {
    view_.coordinator()->rulerDidChangeScale();
}

void EditorTimelineViewsAdapter::timelineTableRulerDidEndChangeScale(LTimelineTableView*) {
    view_.coordinator()->rulerDidEndChangeScale();
}

void EditorTimelineViewsAdapter::timelineTableViewDidChangeLocation(LTimelineTableView*, double x, bool moreEvent) {
    view_.coordinator()->didChangeLocation(x, moreEvent);
}

// Entering and moving are accepted whatever is dragged; only timelineTableViewDragMediaEnd returns
// the coordinator's own answer.
bool EditorTimelineViewsAdapter::timelineTableViewDragMediaEnter(LTimelineTableView*, const LibraryNodeList& nodes) {
    view_.coordinator()->dragMediaEnter(nodes);
    return true;
}

bool EditorTimelineViewsAdapter::timelineTableViewDragMediaUpdate(LTimelineTableView*, double rowPosition,
                                                                  double destTime) {
    view_.coordinator()->dragMediaUpdate(rowPosition, destTime);
    return true;
}

void EditorTimelineViewsAdapter::timelineTableViewDragMediaLeave(LTimelineTableView*, const LibraryNodeList& nodes) {
    view_.coordinator()->dragMediaLeave(nodes);
}

bool EditorTimelineViewsAdapter::timelineTableViewDragMediaEnd(LTimelineTableView*, const LibraryNodeList& nodes) {
    return view_.coordinator()->dragMediaEnd(nodes);
}

bool EditorTimelineViewsAdapter::timelineTableViewCanAcceptPaste(LTimelineTableView*, QWidget* cell, double x) {
    // A widget that is not a track cell, or null, yields a null track. The coordinator is still
    // asked, with x, and gives the answer. timelineTableViewPasteAt resolves its target in the
    // same way, so the question and the paste refer to the same track.
    auto* row = dynamic_cast<LTimelineTableCellView*>(cell);
    return view_.coordinator()->canAcceptPaste(row != nullptr ? row->objectValue() : nullptr, x);
}

void EditorTimelineViewsAdapter::timelineTableViewPasteAt(LTimelineTableView*, QWidget* cell, double x) {
    auto* row = dynamic_cast<LTimelineTableCellView*>(cell);
    view_.coordinator()->pasteAt(row != nullptr ? row->objectValue() : nullptr, x);
}

void EditorTimelineViewsAdapter::timelineTableViewPaste(LTimelineTableView*) {
    view_.coordinator()->paste();
}

bool EditorTimelineViewsAdapter::timelineTableViewCanAddMarker(LTimelineTableView*, double position) {
    return view_.coordinator()->canAddMarker(position);
}

void EditorTimelineViewsAdapter::timelineTableViewAddMarker(LTimelineTableView*, double position) {
    view_.coordinator()->addMarker(position);
}

void EditorTimelineViewsAdapter::timelineTableViewPlay(LTimelineTableView*, double position) {
    view_.coordinator()->playFrom(position);
}

void EditorTimelineViewsAdapter::timelineTableViewPlayFile(LTimelineTableView*, double) {
    // The position is dropped: unlike timelineTableViewPlay, this does not start from a place on
    // the timeline.
    view_.coordinator()->playFile();
}

void EditorTimelineViewsAdapter::timelineTableViewUndo(LTimelineTableView*) {
    view_.coordinator()->undo();
}

void EditorTimelineViewsAdapter::timelineTableViewRedo(LTimelineTableView*) {
    view_.coordinator()->redo();
}

bool EditorTimelineViewsAdapter::timelineTableViewCanUndo(LTimelineTableView*, bool redo) {
    TimelineWrapper* timeline = view_.timelineController();
    // One question serves both commands, and `redo` picks the button whose validation is asked
    // for. Without a timeline neither command is available.
    return timeline != nullptr && timeline->validateButton(redo ? TIMELINE_BUTTON_REDO : TIMELINE_BUTTON_UNDO);
}

void EditorTimelineViewsAdapter::timelineTableViewCopy(LTimelineTableView*) {
    view_.coordinator()->copy();
}

void EditorTimelineViewsAdapter::timelineTableViewCut(LTimelineTableView*) {
    view_.coordinator()->cut();
}

void EditorTimelineViewsAdapter::timelineTableViewSplitAll(LTimelineTableView*) {
    view_.coordinator()->splitAll();
}

// ---- the row cells ----

void EditorTimelineViewsAdapter::timelineCellViewAttributeChanged(LTimelineTableCellView* cell) {
    // The coordinator is told even when the cell is null, with a null track in its place. The
    // cell's blank is cleared only after that call has returned.
    view_.coordinator()->cellAttributeChanged(cell != nullptr ? cell->objectValue() : nullptr);
    if (cell != nullptr) {
        cell->clearBlank();
    }
}

void EditorTimelineViewsAdapter::timelineCellViewRemoveSpace(LTimelineTableCellView* cell, TLWRange range) {
    view_.coordinator()->removeSpace(cell != nullptr ? cell->objectValue() : nullptr, range);
}

void EditorTimelineViewsAdapter::timelineCellViewClickSlice(LTimelineTableCellView*, LTimelineClipView* clip,
                                                            double position) {
    // The click is reported for the last media the view represents, together with its position.
    // The double click below passes on the clip alone.
    view_.coordinator()->clickSlice(ClipOfView(clip), position);
}

void EditorTimelineViewsAdapter::timelineCellViewDoubleClickSlice(LTimelineTableCellView*, LTimelineClipView* clip,
                                                                  double) {
    view_.coordinator()->doubleClickSlice(ClipOfView(clip));
}

void EditorTimelineViewsAdapter::timelineCellViewDragClipBegin(LTimelineTableCellView*,
                                                               const std::vector<TimelineClipData*>& clips) {
    // A vector of derived pointers does not convert to a vector of base pointers, so a new one is
    // built element by element. The clips themselves are not copied.
    view_.coordinator()->dragClipBegin(std::vector<TimelineClipMirror*>(clips.begin(), clips.end()));
}

void EditorTimelineViewsAdapter::timelineCellViewDragClipUpdate(LTimelineTableCellView*, double position,
                                                                double destTimeMs) {
    view_.coordinator()->dragClipUpdate(position, destTimeMs);
}

void EditorTimelineViewsAdapter::timelineCellViewDragClipEnd(LTimelineTableCellView*,
                                                             const std::vector<TimelineClipData*>&) {
    // Neither the end nor the leaving of a drag passes its clips on. The coordinator gets them
    // only from dragClipBegin, which therefore has to come first.
    view_.coordinator()->dragClipEnd();
}

void EditorTimelineViewsAdapter::timelineCellViewDragClipLeave(LTimelineTableCellView*,
                                                               const std::vector<TimelineClipData*>&) {
    view_.coordinator()->dragClipLeave();
}

// ---- header drags ----

void EditorTimelineViewsAdapter::timelineRowHeaderDragBegin(int64_t index) {
    view_.coordinator()->headerDragBegin(static_cast<int>(index));
}

void EditorTimelineViewsAdapter::timelineRowHeaderUpdate(double row) {
    // The row is fractional while the header is dragged, unlike the whole index at the start, so a
    // place between two rows can be expressed.
    view_.coordinator()->headerDragUpdate(row);
}

void EditorTimelineViewsAdapter::timelineRowHeaderEnd() {
    view_.coordinator()->headerDragEnd();
}

void EditorTimelineViewsAdapter::timelineRowHeaderDragExit() {
    view_.coordinator()->headerDragExit();
}

void EditorTimelineViewsAdapter::timelineHeaderScrolled(QWheelEvent* event) {
    view_.coordinator()->headerScrolled(event);
}
