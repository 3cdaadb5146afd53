#pragma once
// The processors this process may run on, and work over rows shared between them.

#include <functional>

// The processors of this process's affinity (a process pinned to two cores counts two), at least 1.
int UsableProcessors();

// Runs `work(firstRow, rowCount)` over [0, rows) in up to `parts` slices of at least `minRows` rows
// each, all but the last slice on threads of their own, the last on the calling thread; returns when
// every slice is done, with true only when every slice returned true.
bool ForRowSlices(int rows, int parts, int minRows, const std::function<bool(int, int)>& work);
