#pragma once
// The timeline pane's widgets: the track table (with the ruler in its top margin and the play-head
// pointer over its rows) and the header column beside it, kept level with the rows. The editor's
// delegate of these views is EditorTimelineViewsAdapter (row cells made per track type); this
// class builds the widgets, makes that adapter, and implements over the widgets what the editor
// asks of its timeline views (EditorTimelineViews.h) and what the header column asks of the table.
// Owned by the editor view; GUI thread only.

#include <QPointer>

#include <memory>

#include "shell/EditorTimelineViews.h"
#include "shell/EditorToolbar.h"
#include "timeline/HeaderColumnView.h"

class EditorPointerAdapter;
class EditorRulerAdapter;
class EditorTimelineViewsAdapter;
class LTimelineTableCellView;
class LTimelineTableView;
class VE2ViewController;

class EditorTimelineWidgets : public HeaderColumnTable {
public:
    // The width of the header column.
    static constexpr int kHeaderColumnWidth = 200;

    // Builds the pane's widgets under `parent`; `view` outlives this object.
    EditorTimelineWidgets(VE2ViewController& view, QWidget* parent);
    ~EditorTimelineWidgets() override;
    EditorTimelineWidgets(const EditorTimelineWidgets&) = delete;
    EditorTimelineWidgets& operator=(const EditorTimelineWidgets&) = delete;

    // Makes the editor's delegate of the table, the row cells and the header column (once the
    // editor's coordinator, selection and track headers exist).
    void attach();

    // The widget holding the header column and the table.
    QWidget* pane() const { return pane_; }
    LTimelineTableView* table() const { return table_; }
    HeaderColumnView* headerColumn() const { return column_; }
    EditorTimelineViewsAdapter* delegate() const { return delegate_.get(); }
    // The editor's view set over these widgets.
    EditorTimelineViews views();
    // The table's editing switches as the toolbar sets them.
    EditorTableSwitches* switches() const;

    // The row cell of a track type's cell identifier, its "move seeks in video" mode read from
    // the table (null for an unknown identifier).
    LTimelineTableCellView* makeRowCell(const QString& identifier) const;
    // Every row and header built again from the timeline's tracks.
    void reloadAll(double rulerHeight);

    // ---- HeaderColumnTable ----
    void selectRowAlone(int64_t row) override;
    QPixmap rowImageAtIndex(int64_t row) override;
    QWidget* enclosingScrollView() override;

private:
    class TableAdapter;
    class ColumnAdapter;
    class ScrollAdapter;
    class SwitchesAdapter;

    void syncColumnOffset();
    void syncColumnTop();

    VE2ViewController& view_;
    QWidget* pane_ = nullptr;             // owned by its parent
    QWidget* columnHolder_ = nullptr;     // the header column below the ruler's height
    QPointer<LTimelineTableView> table_;  // owned through the widget tree
    QPointer<HeaderColumnView> column_;   // owned through the widget tree
    std::unique_ptr<EditorRulerAdapter> ruler_;
    std::unique_ptr<EditorPointerAdapter> pointer_;
    std::unique_ptr<TableAdapter> tableAdapter_;
    std::unique_ptr<ColumnAdapter> columnAdapter_;
    std::unique_ptr<ScrollAdapter> scrollAdapter_;
    std::unique_ptr<SwitchesAdapter> switchesAdapter_;
    std::unique_ptr<EditorTimelineViewsAdapter> delegate_;
};
