#pragma once
// What the header column tells the one who reorders tracks: a header drag's start (the dragged
// header's row), each step over another header (its row, never 0), the drag's end by release or
// its cancellation by Escape, and wheel events over the column (so that they can scroll the table).
//
// The three drag messages must be answered; the update and the scroll message are optional.

#include <cstdint>

class QWheelEvent;

class HeaderColumnChangeDelegate {
public:
    virtual ~HeaderColumnChangeDelegate() = default;

    virtual void timelineRowHeaderDragBegin(int64_t index) = 0;
    // The row under the pointer during a drag (1 or more, never the dragged header's own).
    virtual void timelineRowHeaderUpdate(double row) { (void)row; }
    virtual void timelineRowHeaderEnd() = 0;
    virtual void timelineRowHeaderDragExit() = 0;
    virtual void timelineHeaderScrolled(QWheelEvent* event) { (void)event; }
};
