#pragma once
// What the track table asks of and tells its delegate (the main editor view): the rows (the
// tracks and their row cells), the timeline it shows, selection, keys, zoom, drops from the media
// library, the context menu and the edit actions.
//
// The messages that are optional have default bodies. Where the table behaves differently when
// the delegate does not answer a message (the drag messages), the message returns true when it was
// handled and its default returns false. Required messages are pure. GUI thread only.

#include <QWidget>

#include <optional>
#include <vector>

#include "bridge/LibraryNode.h"
#include "timeline/TimelineTableRowCell.h"

class LTimelineTableView;
class TimelineWrapper;

// What the table reads of the timeline: whether it is locked as a whole (every track locked, or
// no track), its duration (ms) and the row heights of the tracks not being removed.
struct TimelineTableContent {
    bool locked = false;
    double durationMs = 0.0;
    std::vector<double> trackHeights;
};

class LTimelineTableViewDelegate {
public:
    virtual ~LTimelineTableViewDelegate() = default;

    // ---- rows (the table's data source) ----
    virtual int numberOfRowsInTableView(LTimelineTableView* table) = 0;
    virtual double tableViewHeightOfRow(LTimelineTableView* table, int row) = 0;
    // The row cell of a row (a widget the table takes over and deletes when the row goes); null: the
    // row stays empty. The widget implements TimelineTableRowCell or is one that
    // MakeTimelineTableRowCell wraps.
    virtual QWidget* tableViewCellForRow(LTimelineTableView* table, int row) = 0;
    // The row cell was placed in its row / the row's cell is about to go.
    virtual void tableViewDidAddRowCell(LTimelineTableView* table, QWidget* cell, int row) { (void)table, (void)cell, (void)row; }
    virtual void tableViewDidRemoveRowCell(LTimelineTableView* table, QWidget* cell, int row) { (void)table, (void)cell, (void)row; }
    // A left click lands in a row; false keeps the row unselected.
    virtual bool tableViewShouldSelectRow(LTimelineTableView* table, int row) { (void)table, (void)row; return true; }
    virtual void tableViewSelectionDidChange(LTimelineTableView* table) { (void)table; }

    // ---- the timeline ----
    // The timeline the table shows (null: none open).
    virtual TimelineWrapper* timelineTableViewRepresentTimeline(LTimelineTableView* table) = 0;
    // What the table reads of that timeline; the default reads timelineTableViewRepresentTimeline.
    virtual TimelineTableContent timelineTableViewContent(LTimelineTableView* table);

    // ---- frame and selection ----
    virtual void timelineTableViewFrameWillChange(LTimelineTableView* table) { (void)table; }
    virtual void timelineTableViewFrameDidChange(LTimelineTableView* table) { (void)table; }
    virtual void timelineTableViewWillBatchSelect(LTimelineTableView* table) { (void)table; }
    virtual void timelineTableViewFinishBatchSelect(LTimelineTableView* table) { (void)table; }
    // The selected clip views: oldest selection first after a rubber band or a selection change;
    // in row order after Select All and a drop, none when nothing is selected.
    virtual void timelineTableViewSelectionChanged(LTimelineTableView* table,
                                                   const std::optional<TimelineClipViews>& clips) = 0;

    // ---- keys ----
    virtual void timelineTableViewDelete(LTimelineTableView* table) = 0;
    // 1: toggle play and pause.
    virtual void handleAppMenuEvent(int event) = 0;

    // ---- the ruler ----
    virtual void timelineTableRulerWillChangeScale(LTimelineTableView* table) { (void)table; }
    virtual void timelineTableRulerDidChangeScale(LTimelineTableView* table) { (void)table; }
    virtual void timelineTableRulerDidEndChangeScale(LTimelineTableView* table) { (void)table; }
    // The ruler's marker was moved to x (points); `moreEvent` while the gesture goes on.
    virtual void timelineTableViewDidChangeLocation(LTimelineTableView* table, double x, bool moreEvent) = 0;

    // ---- drops from the media library (true: handled; the table refuses what is not) ----
    virtual bool timelineTableViewDragMediaEnter(LTimelineTableView* table, const LibraryNodeList& nodes) {
        (void)table, (void)nodes;
        return false;
    }
    // rowPosition: the row under the pointer plus the pointer's fraction of its height (-1 over no
    // row); destTime: where the dropped item's left edge would lie (ms).
    virtual bool timelineTableViewDragMediaUpdate(LTimelineTableView* table, double rowPosition, double destTime) {
        (void)table, (void)rowPosition, (void)destTime;
        return false;
    }
    virtual void timelineTableViewDragMediaLeave(LTimelineTableView* table, const LibraryNodeList& nodes) {
        (void)table, (void)nodes;
    }
    virtual bool timelineTableViewDragMediaEnd(LTimelineTableView* table, const LibraryNodeList& nodes) {
        (void)table, (void)nodes;
        return false;
    }

    // ---- context menu and edit actions ----
    // cell: the row cell widget under the point, or null; x: document x (see the table).
    virtual bool timelineTableViewCanAcceptPaste(LTimelineTableView* table, QWidget* cell, double x) = 0;
    virtual void timelineTableViewPasteAt(LTimelineTableView* table, QWidget* cell, double x) = 0;
    virtual void timelineTableViewPaste(LTimelineTableView* table) = 0;
    // position: the ruler's marker location (the play-head).
    virtual bool timelineTableViewCanAddMarker(LTimelineTableView* table, double position) = 0;
    virtual void timelineTableViewAddMarker(LTimelineTableView* table, double position) { (void)table, (void)position; }
    // Play the timeline from document x.
    virtual void timelineTableViewPlay(LTimelineTableView* table, double position) { (void)table, (void)position; }
    // Play the selection (from a clip's menu; the position is not used).
    virtual void timelineTableViewPlayFile(LTimelineTableView* table, double position) { (void)table, (void)position; }
    virtual void timelineTableViewUndo(LTimelineTableView* table) = 0;
    virtual void timelineTableViewRedo(LTimelineTableView* table) = 0;
    // Whether there is an edit to undo (`redo` false) or to redo now.
    virtual bool timelineTableViewCanUndo(LTimelineTableView* table, bool redo) { return (void)table, (void)redo, true; }
    virtual void timelineTableViewCopy(LTimelineTableView* table) = 0;
    virtual void timelineTableViewCut(LTimelineTableView* table) = 0;
    virtual void timelineTableViewSplitAll(LTimelineTableView* table) { (void)table; }
};
