#pragma once
// The editor view as the delegate of the timeline's own views: the track table (rows, selection,
// keys, zoom, drops, menus), every row cell and the header column. Each message is handed to the
// editor's coordinator, playback, selection or track headers with plain values (positions, clips,
// tracks, rows); the other way round it applies the coordinator's row and header changes to the
// table and the header column. Owned by whoever builds the timeline pane; GUI thread only.

#include <QPointer>

#include <functional>

#include "shell/EditorTimelineCoordinator.h"
#include "timeline/HeaderColumnChangeDelegate.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineTableView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "timeline/TimelineTableCellViewDelegate.h"

class LTimelineTableCellView;
class VE2ViewController;
class VEHeaderItemBaseViewController;

class EditorTimelineViewsAdapter : public LTimelineTableViewDelegate,
                                   public TimelineTableCellViewDelegate,
                                   public HeaderColumnChangeDelegate,
                                   public EditorTimelineRows {
public:
    // Makes the row cell of a track type's cell identifier (null: the row stays empty).
    using CellFactory = std::function<LTimelineTableCellView*(const QString& identifier)>;

    // Connects itself to the table, the header column and the editor's coordinator.
    EditorTimelineViewsAdapter(VE2ViewController& view, LTimelineTableView* table, HeaderColumnView* headers,
                               CellFactory cells);
    ~EditorTimelineViewsAdapter() override;

    // Rebuilds every header below a ruler of `rulerHeight` (the column's height follows the scroll
    // view), one per track, top row first.
    void configureTimelineTableHeader(double rulerHeight);
    void updateTimelineHeader(VEHeaderItemBaseViewController* header, int row);
    void initializeSingleHeaderController(VEHeaderItemBaseViewController* header);

    // ---- LTimelineTableViewDelegate ----
    int numberOfRowsInTableView(LTimelineTableView* table) override;
    double tableViewHeightOfRow(LTimelineTableView* table, int row) override;
    QWidget* tableViewCellForRow(LTimelineTableView* table, int row) override;
    void tableViewDidAddRowCell(LTimelineTableView* table, QWidget* cell, int row) override;
    void tableViewDidRemoveRowCell(LTimelineTableView* table, QWidget* cell, int row) override;
    bool tableViewShouldSelectRow(LTimelineTableView* table, int row) override;
    void tableViewSelectionDidChange(LTimelineTableView* table) override;
    TimelineWrapper* timelineTableViewRepresentTimeline(LTimelineTableView* table) override;
    void timelineTableViewFrameDidChange(LTimelineTableView* table) override;
    void timelineTableViewWillBatchSelect(LTimelineTableView* table) override;
    void timelineTableViewFinishBatchSelect(LTimelineTableView* table) override;
    void timelineTableViewSelectionChanged(LTimelineTableView* table,
                                           const std::optional<TimelineClipViews>& clips) override;
    void timelineTableViewDelete(LTimelineTableView* table) override;
    void handleAppMenuEvent(int event) override;
    void timelineTableRulerDidChangeScale(LTimelineTableView* table) override;
    void timelineTableRulerDidEndChangeScale(LTimelineTableView* table) override;
    void timelineTableViewDidChangeLocation(LTimelineTableView* table, double x, bool moreEvent) override;
    bool timelineTableViewDragMediaEnter(LTimelineTableView* table, const LibraryNodeList& nodes) override;
    bool timelineTableViewDragMediaUpdate(LTimelineTableView* table, double rowPosition, double destTime) override;
    void timelineTableViewDragMediaLeave(LTimelineTableView* table, const LibraryNodeList& nodes) override;
    bool timelineTableViewDragMediaEnd(LTimelineTableView* table, const LibraryNodeList& nodes) override;
    bool timelineTableViewCanAcceptPaste(LTimelineTableView* table, QWidget* cell, double x) override;
    void timelineTableViewPasteAt(LTimelineTableView* table, QWidget* cell, double x) override;
    void timelineTableViewPaste(LTimelineTableView* table) override;
    bool timelineTableViewCanAddMarker(LTimelineTableView* table, double position) override;
    void timelineTableViewAddMarker(LTimelineTableView* table, double position) override;
    void timelineTableViewPlay(LTimelineTableView* table, double position) override;
    void timelineTableViewPlayFile(LTimelineTableView* table, double position) override;
    void timelineTableViewUndo(LTimelineTableView* table) override;
    void timelineTableViewRedo(LTimelineTableView* table) override;
    bool timelineTableViewCanUndo(LTimelineTableView* table, bool redo) override;
    void timelineTableViewCopy(LTimelineTableView* table) override;
    void timelineTableViewCut(LTimelineTableView* table) override;
    void timelineTableViewSplitAll(LTimelineTableView* table) override;

    // ---- TimelineTableCellViewDelegate ----
    void timelineCellViewAttributeChanged(LTimelineTableCellView* cell) override;
    void timelineCellViewRemoveSpace(LTimelineTableCellView* cell, TLWRange range) override;
    void timelineCellViewClickSlice(LTimelineTableCellView* cell, LTimelineClipView* clip, double position) override;
    void timelineCellViewDoubleClickSlice(LTimelineTableCellView* cell, LTimelineClipView* clip,
                                          double position) override;
    void timelineCellViewDragClipBegin(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) override;
    void timelineCellViewDragClipUpdate(LTimelineTableCellView* cell, double position, double destTimeMs) override;
    void timelineCellViewDragClipEnd(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) override;
    void timelineCellViewDragClipLeave(LTimelineTableCellView* cell, const std::vector<TimelineClipData*>& clips) override;

    // ---- HeaderColumnChangeDelegate ----
    void timelineRowHeaderDragBegin(int64_t index) override;
    void timelineRowHeaderUpdate(double row) override;
    void timelineRowHeaderEnd() override;
    void timelineRowHeaderDragExit() override;
    void timelineHeaderScrolled(QWheelEvent* event) override;

    // ---- EditorTimelineRows ----
    void insertRow(int index) override;
    void removeRow(int index) override;
    void beginUpdates() override;
    void moveRow(int from, int to) override;
    void endUpdates() override;
    void resetTimelineScrollRect() override;
    void insertHeader(int type, double height, int index, bool animated) override;
    void deleteHeader(int index) override;
    void exchangeHeaders(int from, int to) override;
    int headerTypeCount(int type) const override;
    void setAllSameTypeDragEnabled(int type, bool enabled) override;
    void setHeaderRowSelected(int row) override;
    void initializeHeader(int index) override;
    void refreshHeader(int row) override;

private:
    // The clip data a clip view shows (its own last), or null.
    static TimelineClipData* ClipOfView(QWidget* clipView);
    // Offers the delete button on every header of the type unless it is the last of its kind.
    void offerDeleteByCount(int type);

    VE2ViewController& view_;
    QPointer<LTimelineTableView> table_;
    QPointer<HeaderColumnView> headers_;
    CellFactory cells_;
};
