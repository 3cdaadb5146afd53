#pragma once
// What a track row cell tells its delegate (the main editor view), and what it asks of the track
// table that holds it. Every message has an empty default: a receiver overrides those it answers,
// and a cell outside a table or without a delegate simply reaches nobody. GUI thread only.

#include <vector>

#include "util/TLWRange.h"

class LTimelineClipView;
class LTimelinePointer;
class LTimelineRulerView;
class LTimelineTableCellView;
class TimelineClipData;

// What the row cell asks of its table (the track table implements it and hands itself to every row
// cell it makes with LTimelineTableCellView::setTableView).
class TimelineCellTable {
public:
    virtual ~TimelineCellTable() = default;

    // The horizontal ruler of the table's scroll view, or null.
    virtual LTimelineRulerView* tableRulerView() const { return nullptr; }
    // The play-head overlay that shows snap lines, or null.
    virtual LTimelinePointer* pointerView() const { return nullptr; }
    // The width of the scroll view's content (the visible width of the timeline).
    virtual double enclosingContentWidth() const { return 0.0; }
    // The table row that shows the cell; -1 when none.
    virtual int rowOfCell(const LTimelineTableCellView* cell) const { (void)cell; return -1; }

    // Selection across rows.
    virtual void selectClips(const std::vector<LTimelineClipView*>& clips, bool extending) { (void)clips, (void)extending; }
    virtual std::vector<LTimelineClipView*> selectedClips() const { return {}; }
    // Re-applies and re-announces the selection keeping `keep` (null: none).
    virtual void deselectClipsExcept(const std::vector<LTimelineClipView*>* keep) { (void)keep; }
    // The scroll extent follows the rows' content.
    virtual void resetTimelineScrollRect() {}

    // Forwarded to the table's delegate: play the timeline from a position of the table (points),
    // or play the selection.
    virtual void timelineTableViewPlay(double position) { (void)position; }
    virtual void timelineTableViewPlayFile(double position) { (void)position; }
};

class TimelineTableCellViewDelegate {
public:
    virtual ~TimelineTableCellViewDelegate() = default;

    // The table of a cell that is not inside one.
    virtual TimelineCellTable* timelineTableView(LTimelineTableCellView* cell) { (void)cell; return nullptr; }
    // The ruler when the table's scroll view has none.
    virtual LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView* cell) { (void)cell; return nullptr; }
    // Sent on every status change of the cell's track.
    virtual void timelineCellViewAttributeChanged(LTimelineTableCellView* cell) { (void)cell; }
    // The blank's "Ripple Delete": the gap {start ms, length ms}.
    virtual void timelineCellViewRemoveSpace(LTimelineTableCellView* cell, TLWRange range) { (void)cell, (void)range; }
    // A click / double click on a clip view (null: none) at a row position.
    virtual void timelineCellViewClickSlice(LTimelineTableCellView* cell, LTimelineClipView* clip, double position) {
        (void)cell, (void)clip, (void)position;
    }
    virtual void timelineCellViewDoubleClickSlice(LTimelineTableCellView* cell, LTimelineClipView* clip, double position) {
        (void)cell, (void)clip, (void)position;
    }
    // Moving clips: the clicked view's clips, then the proposed row position and time.
    virtual void timelineCellViewDragClipBegin(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) {
        (void)cell, (void)clips;
    }
    virtual void timelineCellViewDragClipUpdate(LTimelineTableCellView* cell, double position, double destTimeMs) {
        (void)cell, (void)position, (void)destTimeMs;
    }
    virtual void timelineCellViewDragClipEnd(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) {
        (void)cell, (void)clips;
    }
    virtual void timelineCellViewDragClipLeave(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) {
        (void)cell, (void)clips;
    }
};
