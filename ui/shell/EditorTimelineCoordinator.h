#pragma once
// The editor view's answers to the timeline side: it is the data source and delegate of the track
// table, the delegate of the row cells, of the header column's drags and of the ruler's markers,
// and the agent of the timeline wrapper. Almost every answer is a short translation: a position
// becomes milliseconds through the ruler, a gesture a call on the timeline wrapper, and a model
// change an update of the table, the header column, the ruler and the pointer, which keep one row
// order. The methods take plain values (positions, clips, tracks, rows); thin adapters connect
// them to the timeline views. Owned by the editor view; GUI thread only.

#include <QString>
#include <QVariantMap>

#include <vector>

#include "bridge/LibraryNode.h"
#include "util/TLWRange.h"

class QWheelEvent;
class TimelineBookmarkMirror;
class TimelineClipData;
class TimelineClipMirror;
class TimelineTrackMirror;
class TimelineTrackWrapper;
class TimelineWrapper;
class VE2ViewController;

// What the coordinator changes in the track table and the header column (the adapters of those
// views implement it).
class EditorTimelineRows {
public:
    virtual ~EditorTimelineRows() = default;
    // A row at `index` (slid in from below and scrolled into view).
    virtual void insertRow(int index) = 0;
    virtual void removeRow(int index) = 0;
    virtual void beginUpdates() = 0;
    virtual void moveRow(int from, int to) = 0;
    virtual void endUpdates() = 0;
    virtual void resetTimelineScrollRect() = 0;
    virtual void insertHeader(int type, double height, int index, bool animated) = 0;
    virtual void deleteHeader(int index) = 0;
    virtual void exchangeHeaders(int from, int to) = 0;
    virtual int headerTypeCount(int type) const = 0;
    virtual void setAllSameTypeDragEnabled(int type, bool enabled) = 0;
    virtual void setHeaderRowSelected(int row) = 0;
    // Connects the actions of the header at `index` (its type's wiring).
    virtual void initializeHeader(int index) = 0;
    // Copies the track's state into the header of `row`.
    virtual void refreshHeader(int row) { (void)row; }
};

class EditorTimelineCoordinator {
public:
    explicit EditorTimelineCoordinator(VE2ViewController& view);
    ~EditorTimelineCoordinator();
    EditorTimelineCoordinator(const EditorTimelineCoordinator&) = delete;
    EditorTimelineCoordinator& operator=(const EditorTimelineCoordinator&) = delete;

    // Not owned; null until the table and header column exist.
    void setRows(EditorTimelineRows* rows) { rows_ = rows; }
    EditorTimelineRows* rows() const { return rows_; }

    // The row cell's identifier for a track type; empty for a type that gets no cell.
    static QString CellIdentifier(int trackType);

    // ---- data source and table delegate ----
    int numberOfRows() const;
    TimelineTrackWrapper* trackAt(int row) const;
    double heightOfRow(int row) const;
    bool shouldSelectRow(int row) const;
    void tableSelectionDidChange(int selectedRow);
    // A row view went: the property pane follows the remaining selection.
    void didRemoveRowView();

    // ---- messages of the track table ----
    void didChangeLocation(double x, bool moreEvent);
    void rulerDidChangeScale();
    void rulerDidEndChangeScale();
    void frameDidChange();
    void undo();
    void redo();
    void deleteSelection();
    void splitAll();
    void copy();
    void cut();
    void paste();
    // Plays from the ruler position `x`.
    void playFrom(double x);
    void playFile();
    bool canAddMarker(double x) const;
    void addMarker(double x);
    void pasteAt(TimelineTrackMirror* track, double x);
    bool canAcceptPaste(TimelineTrackMirror* track, double x) const;
    void willBatchSelect();
    void finishBatchSelect();
    bool observingSelection() const { return observing_; }
    // The selected clips, oldest first.
    void selectionChanged(const std::vector<TimelineClipMirror*>& clips);
    void dragMediaEnter(const LibraryNodeList& nodes);
    void dragMediaLeave(const LibraryNodeList& nodes);
    void dragMediaUpdate(double position, double timeMs);
    // True when the drop was taken.
    bool dragMediaEnd(const LibraryNodeList& nodes);

    // ---- messages of the row cells ----
    void clickSlice(TimelineClipMirror* clip, double x);
    void doubleClickSlice(TimelineClipMirror* clip);
    void removeSpace(TimelineTrackMirror* track, TLWRange range);
    void cellAttributeChanged(TimelineTrackMirror* track);
    void dragClipBegin(const std::vector<TimelineClipMirror*>& clips);
    void dragClipLeave();
    void dragClipUpdate(double position, double timeMs);
    void dragClipEnd();

    // ---- the header column ----
    void headerDragBegin(int row);
    void headerDragUpdate(double row);
    void headerDragEnd();
    void headerDragExit();
    void headerScrolled(QWheelEvent* event);
    void updateTrackHeaderDragStatusWithType(int type);

    // ---- the ruler's markers ----
    void highlightTag(TimelineBookmarkMirror* tag);

    // ---- the timeline wrapper's reports ----
    double timeForPosition(double x) const;
    void durationDidChange(double duration);
    void addTrack(TimelineTrackMirror* track);
    void removeTrack(TimelineTrackMirror* track);
    void startOrderTrack();
    void moveTrack(int from, int to);
    void endOrderTrack();
    void addTag(TimelineBookmarkMirror* tag);
    void removeTag(TimelineBookmarkMirror* tag);

    // "_MediaClipSelectStateDidChangedNotification" of a clip.
    void mediaClipSelectStateDidChanged(QObject* clip, const QVariantMap& info);

private:
    void observeSelection();

    VE2ViewController& view_;
    EditorTimelineRows* rows_ = nullptr;
    bool observing_ = false;
    QObject* observer_ = nullptr;  // owned: the notification observer's context
};
