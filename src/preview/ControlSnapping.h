#pragma once
// Snapping of a dragged clip or title rectangle to the reference lines and the canvas edges, shared
// by the transform and subtitle controls. A move snaps each axis to the first line in reach (lines in
// order, then the four canvas edges); a resize to the last one, moving the dragged handle along the
// line through its anchor so that the resize keeps its direction.

#include <vector>

#include "geometry/DragArea.h"

class CGLCtrlMgr;
class CVideoTransformer;

struct SnapLine {
    bool isHorizontal = false;
    double value = 0.0;
};

struct SnapReach {
    double x = 0.0;  // normalised canvas width
    double y = 0.0;  // normalised canvas height
};

// The manager's reference lines, then the canvas edges: vertical 0 and 1, horizontal 0 and 1.
std::vector<SnapLine> snapLines(const CGLCtrlMgr& mgr);
// `points` units of view height either way (times `scale`), in x narrowed by the canvas's aspect.
SnapReach snapReach(const CGLCtrlMgr& mgr, double points, double scale);
// After a move: the corners 0, 2, 4, 6 and the centre; the position is set (and clamped) always.
void snapMove(CVideoTransformer& transformer, const std::vector<SnapLine>& lines, SnapReach reach);
// After a resize by `handle` (whose opposite handle was `anchorArea` when the drag began).
void snapResize(CVideoTransformer& transformer, int handle, const DragArea& anchorArea,
                const std::vector<SnapLine>& lines, SnapReach reach);
