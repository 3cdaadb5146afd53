#pragma once
// The processors this process may run on, and work over rows shared between them.

#include <functional>

// The processors of this process's affinity (a process pinned to two cores counts two), at least 1.
int UsableProcessors();

// The parts a pass over a picture's rows is shared out in on the calling thread: what a RowSliceScope
// on it set, else the usable processors, at most four (the preview's conversions). An export's steps
// set the usable processors, as FFmpeg gives its filters and scalers one thread a processor.
int RowSliceParts();

// Sets RowSliceParts() on the constructing thread for the scope's life (`parts` below 1: the
// choice of the enclosing scope, or the default).
class RowSliceScope {
public:
    explicit RowSliceScope(int parts);
    ~RowSliceScope();
    RowSliceScope(const RowSliceScope&) = delete;
    RowSliceScope& operator=(const RowSliceScope&) = delete;

private:
    int previous_;
};

// Runs `work(firstRow, rowCount)` over [0, rows) in up to `parts` slices of at least `minRows` rows
// each, all but the last slice on threads of their own, the last on the calling thread; returns when
// every slice is done, with true only when every slice returned true.
bool ForRowSlices(int rows, int parts, int minRows, const std::function<bool(int, int)>& work);
