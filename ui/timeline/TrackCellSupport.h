#pragma once
// What the track row cells share over the row cell base: making the view of a clip by kind,
// finding the views of a clip, keeping start order, telling the editor about a view that arrives
// selected, and seeking inside a video clip with its "Add Marker in Clip" menu (main and overlay
// tracks).
//
// GUI thread only.

#include <QPointF>
#include <QPointer>
#include <QSizeF>

#include <memory>
#include <vector>

#include "timeline/TrackCellRules.h"

class LTimelineClipView;
class LTimelinePointer;
class LTimelineTableCellView;
class QAction;
class QMenu;
class QWidget;
class TimelineClipData;

namespace trackcells {

// A new view of the kind for the clip (null for None or a clip the kind cannot show); a preview
// is the process's one preview, set to the table's visible width.
LTimelineClipView* MakeClipView(ClipViewKind kind, TimelineClipData* clip, double visibleWidth);
// The clip a view stands for: the last of its represented clips, or null.
TimelineClipData* ClipOf(const LTimelineClipView* view);
// The views among `views` that stand for the clip.
std::vector<LTimelineClipView*> ViewsOf(const std::vector<LTimelineClipView*>& views, const TimelineClipData* clip);
// Inserts the view into start-ordered views: before the first that starts at the same time or later.
void InsertByStart(std::vector<LTimelineClipView*>& views, LTimelineClipView* view);
bool IsTempClip(const TimelineClipData* clip);
// The row has a clip or transition view of the clip.
bool ShowsClip(const LTimelineTableCellView* cell, const TimelineClipData* clip);
// The table's play-head overlay, or null.
LTimelinePointer* PointerOf(const LTimelineTableCellView* cell);
// The width of the table's visible part (for a preview).
double VisibleWidth(const LTimelineTableCellView* cell);
// A view that arrives selected becomes the table's selection, so the editor shows its properties.
void AnnounceIfSelected(LTimelineTableCellView* cell, LTimelineClipView* view);
// Redraws the cell and the row it lies in.
void RedrawRow(LTimelineTableCellView* cell);

}  // namespace trackcells

// A new row cell for a track type (the main video, audio, text, overlay or video-effect cell); null
// for other types.
LTimelineTableCellView* MakeTrackRowCell(int trackType, QWidget* parent = nullptr);

// Seeking inside a video clip by dragging: the clip shows the frame under the pointer, the
// play-head overlay a snap line with its time; a drag that ends strictly inside the clip offers
// "Add Marker in Clip" there.
class ClipSeekTracker {
public:
    ClipSeekTracker();
    ~ClipSeekTracker();

    void start(LTimelineTableCellView* cell, LTimelineClipView* view, QPointF point);
    void update(LTimelineTableCellView* cell, LTimelineClipView* view, QSizeF totalDelta);
    void end(LTimelineTableCellView* cell, LTimelineClipView* view, QPointF point, bool confirm);
    // The seek menu's action, by the item's tag.
    void onSeekEndEvent(LTimelineTableCellView* cell, int tag);

    double seekStartXPos() const { return seekStartXPos_; }
    double seekEndXPos() const { return seekEndXPos_; }
    LTimelineClipView* seekedCell() const { return seekedCell_; }
    // The menu of the last seek that ended inside its clip (null before).
    QMenu* lastMenu() const { return menu_.get(); }

private:
    double seekStartXPos_ = 0;
    double seekEndXPos_ = 0;
    QPointer<LTimelineClipView> seekedCell_;
    std::unique_ptr<QMenu> menu_;
};
