#pragma once
// The timeline pane's widgets and their thin adapters to the editor view: the track table (with
// the ruler in its top margin and the play-head pointer over its rows), a row cell per track made
// for the track's type, and the header column beside the table. The adapters translate the
// table's, the row cells' and the header column's messages into calls on the editor's timeline
// coordinator and track headers, and implement the editor's view interfaces
// (EditorTimelineViews.h) and row changes (EditorTimelineRows) over the widgets.
// Owned by the editor view; GUI thread only.

#include <QPointer>

#include <memory>

#include "shell/EditorTimelineCoordinator.h"
#include "shell/EditorTimelineViews.h"
#include "timeline/HeaderColumnChangeDelegate.h"
#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineTableViewDelegate.h"
#include "timeline/TimelineTableCellViewDelegate.h"

class EditorPointerAdapter;
class EditorRulerAdapter;
class LTimelineTableCellView;
class LTimelineTableView;
class VE2ViewController;
class VEHeaderItemBaseViewController;

class EditorTimelineWidgets : public LTimelineTableViewDelegate,
                              public TimelineTableCellViewDelegate,
                              public HeaderColumnChangeDelegate,
                              public HeaderColumnTable,
                              public EditorTimelineRows {
public:
    // The width of the header column.
    static constexpr int kHeaderColumnWidth = 200;

    // Builds the pane's widgets under `parent`; `view` outlives this object.
    EditorTimelineWidgets(VE2ViewController& view, QWidget* parent);
    ~EditorTimelineWidgets() override;
    EditorTimelineWidgets(const EditorTimelineWidgets&) = delete;
    EditorTimelineWidgets& operator=(const EditorTimelineWidgets&) = delete;

    // Connects the widgets to the editor (once its timeline area exists).
    void attach();

    // The widget holding the header column and the table.
    QWidget* pane() const { return pane_; }
    LTimelineTableView* table() const { return table_; }
    HeaderColumnView* headerColumn() const { return column_; }
    // The editor's view set over these widgets.
    EditorTimelineViews views();
    EditorRulerAdapter* rulerAdapter() const { return ruler_.get(); }

    // Every row and header built again from the timeline's tracks.
    void reloadAll();
    // The header of a row (null outside the column).
    VEHeaderItemBaseViewController* headerAt(int row) const;
    // The track (type) of a row cell.
    TimelineTrackMirror* trackOfCell(const QWidget* cell) const;

    // ---- LTimelineTableViewDelegate ----
    int numberOfRowsInTableView(LTimelineTableView* table) override;
    double tableViewHeightOfRow(LTimelineTableView* table, int row) override;
    QWidget* tableViewCellForRow(LTimelineTableView* table, int row) override;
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
    void timelineTableViewCopy(LTimelineTableView* table) override;
    void timelineTableViewCut(LTimelineTableView* table) override;
    void timelineTableViewSplitAll(LTimelineTableView* table) override;

    // ---- TimelineTableCellViewDelegate ----
    LTimelineRulerView* timelineTableViewRuler(LTimelineTableCellView* cell) override;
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

    // ---- HeaderColumnTable ----
    void selectRowAlone(int64_t row) override;
    QPixmap rowImageAtIndex(int64_t row) override;
    QWidget* enclosingScrollView() override;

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
    class TableAdapter;
    class ColumnAdapter;
    class ScrollAdapter;

    int rowOfHeader(const VEHeaderItemBaseViewController* header) const;
    void syncColumnOffset();
    void syncColumnTop();

    VE2ViewController& view_;
    QWidget* pane_ = nullptr;              // owned by its parent
    QWidget* columnHolder_ = nullptr;      // the header column below the ruler's height
    QPointer<LTimelineTableView> table_;   // owned through the widget tree
    QPointer<HeaderColumnView> column_;    // owned through the widget tree
    std::unique_ptr<EditorRulerAdapter> ruler_;
    std::unique_ptr<EditorPointerAdapter> pointer_;
    std::unique_ptr<TableAdapter> tableAdapter_;
    std::unique_ptr<ColumnAdapter> columnAdapter_;
    std::unique_ptr<ScrollAdapter> scrollAdapter_;
    int updateDepth_ = 0;
};
