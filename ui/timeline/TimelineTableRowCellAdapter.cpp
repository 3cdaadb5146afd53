// The program's row cells as the table sees them.
#include "timeline/LTimelineTableView.h"

std::unique_ptr<TimelineTableRowCell> MakeTimelineTableRowCell(QWidget* cell) {
    (void)cell;
    return nullptr;
}
