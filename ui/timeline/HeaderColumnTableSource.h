#pragma once
// The track table as the header column's table: a click on a header selects its row alone, the
// drag image shows the row beside the header, and the drag image stays within the table (a scroll
// area). The table must outlive the source.

#include <QPixmap>

#include "timeline/HeaderColumnView.h"
#include "timeline/LTimelineTableView.h"

class LTimelineTableHeaderSource : public HeaderColumnTable {
public:
    explicit LTimelineTableHeaderSource(LTimelineTableView* table) : table_(table) {}

    void selectRowAlone(int64_t row) override {
        if (table_ != nullptr) {
            table_->selectRowIndexes(static_cast<int>(row), false);
        }
    }
    QPixmap rowImageAtIndex(int64_t row) override {
        return table_ != nullptr ? QPixmap::fromImage(table_->rowImageAtIndex(static_cast<int>(row))) : QPixmap();
    }
    QWidget* enclosingScrollView() override { return table_; }

private:
    LTimelineTableView* table_ = nullptr;  // not owned
};
