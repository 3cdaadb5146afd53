/*
 * Builds row cells and clip views, looks views up by clip, and runs the seek drag inside a clip.
 * The choices come from the rules in TrackCellRules; the code here turns them into widgets and
 * calls on the cell, its table, ruler and pointer overlay. A ClipSeekTracker goes through start,
 * update and end in that order, because update adds its delta to the x that start stored. The end
 * step stores the view and x that the menu's action later reads through onSeekEndEvent. Table,
 * ruler and pointer may each be absent, and the helpers then fall back or do nothing.
 */
#include "timeline/TrackCellSupport.h"

#include <QMenu>

#include "controls/MenuRunner.h"
#include "timeline/ClipViewKinds.h"
#include "timeline/LTimelineClipView.h"
#include "timeline/LTimelinePointer.h"
#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "timeline/VEAudioCellView.h"
#include "timeline/VEAudioClipView.h"
#include "timeline/VEMediaCellView.h"
#include "timeline/VETextCellView.h"
#include "timeline/VEVideoEffectCellView.h"
#include "timeline/VEVideoOverlayCellView.h"
#include "timeline/VETextClip.h"
#include "timeline/VETransitionClip.h"
#include "timeline/VEVideoClipView.h"
#include "timeline/VEVideoOverlayClipView.h"
#include "util/Localize.h"

namespace trackcells {

// Apart from Preview, the kind is not checked against the clip here, so pass the kind
// ClipViewKindFor chose for this same clip. The views made with new get no parent here, so the
// caller must place or delete them; the preview is shared and is not a fresh object for each call.
LTimelineClipView* MakeClipView(ClipViewKind kind, TimelineClipData* clip, double visibleWidth) {
    switch (kind) {
    case ClipViewKind::None: return nullptr;
    case ClipViewKind::Video: return new VEVideoClip(clip);
    case ClipViewKind::Opener: return new VEOpenerClip(clip);
    case ClipViewKind::Image: return new VEImageClip(clip);
    case ClipViewKind::Freeze: return new VEFreezeVideoClip(clip);
    case ClipViewKind::Transition: return new VETransitionClip(clip);
    case ClipViewKind::AudioClip: return new VEAudioClip(clip);
    case ClipViewKind::VideoOverlay: return new VEVideoOverlayClip(clip);
    case ClipViewKind::ImageOverlay: return new VEImageOverlayClip(clip);
    case ClipViewKind::FreezeOverlay: return new VEFreezeOverlayClip(clip);
    case ClipViewKind::OpenerOverlay: return new VEOpenerOverlayClip(clip);
    case ClipViewKind::VideoEffect: return new VEVEffectClip(clip);
    case ClipViewKind::Text: return new VETextClip(clip);
    case ClipViewKind::Preview:
        if (auto* temp = qobject_cast<TimelineTempClip*>(clip)) {
            return VEPreviewClip::slicePreview(temp, visibleWidth);
        }
        return nullptr;
    }
    return nullptr;
}

TimelineClipData* ClipOf(const LTimelineClipView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    const std::vector<TimelineClipData*> medias = view->representedMedias();
    return medias.empty() ? nullptr : medias.back();
}

std::vector<LTimelineClipView*> ViewsOf(const std::vector<LTimelineClipView*>& views, const TimelineClipData* clip) {
    std::vector<LTimelineClipView*> out;
    // Without this test a null clip would match every view that represents nothing, since ClipOf
    // returns null for those too.
    if (clip == nullptr) {
        return out;
    }
    for (LTimelineClipView* view : views) {
        if (ClipOf(view) == clip) {
            out.push_back(view);
        }
    }
    return out;
}

// Only the new view is placed; the existing ones are not sorted, so they must already be in start
// order. Inserting a start of 50 among 0, 50 and 90 puts the view at index 1, before its equal.
void InsertByStart(std::vector<LTimelineClipView*>& views, LTimelineClipView* view) {
    std::vector<double> starts;
    starts.reserve(views.size());
    for (const LTimelineClipView* v : views) {
        starts.push_back(v->startTime());
    }
    const size_t at = StartOrderedInsertIndex(starts, view->startTime());
    views.insert(views.begin() + static_cast<std::ptrdiff_t>(at), view);
}

bool IsTempClip(const TimelineClipData* clip) {
    return clip != nullptr && clip->metaObject() == &TimelineTempClip::staticMetaObject;
}

bool ShowsClip(const LTimelineTableCellView* cell, const TimelineClipData* clip) {
    return clip != nullptr && (!ViewsOf(cell->clipCells(), clip).empty() || !ViewsOf(cell->overlayCells(), clip).empty());
}

LTimelinePointer* PointerOf(const LTimelineTableCellView* cell) {
    TimelineCellTable* table = cell->tableView();
    return table != nullptr ? table->pointerView() : nullptr;
}

// Falls back to the cell's own visible rectangle when there is no table or the table reports no
// width yet, so that a preview is not sized to zero for that reason.
double VisibleWidth(const LTimelineTableCellView* cell) {
    TimelineCellTable* table = cell->tableView();
    const double width = table != nullptr ? table->enclosingContentWidth() : 0.0;
    return width > 0 ? width : cell->visibleRect().width();
}

void AnnounceIfSelected(LTimelineTableCellView* cell, LTimelineClipView* view) {
    // The view has to carry its selected state before this call; an unselected one leaves the
    // table's selection alone.
    if (view == nullptr || !view->selected()) {
        return;
    }
    if (TimelineCellTable* table = cell->tableView()) {
        table->selectClips({view}, false);
    }
}

void RedrawRow(LTimelineTableCellView* cell) {
    cell->update();
    if (QWidget* row = cell->parentWidget()) {
        row->update();
    }
}

}  // namespace trackcells

LTimelineTableCellView* MakeTrackRowCell(int trackType, QWidget* parent) {
    const std::optional<TrackCellKind> kind = TrackCellKindForType(trackType);
    if (!kind) {
        return nullptr;
    }
    LTimelineTableCellView* cell = nullptr;
    switch (*kind) {
    case TrackCellKind::Media: cell = new VEMediaCellView(parent); break;
    case TrackCellKind::Audio: cell = new VEAudioCellView(parent); break;
    case TrackCellKind::Text: cell = new VETextCellView(parent); break;
    case TrackCellKind::Overlay: cell = new VEVideoOverlayCellView(parent); break;
    case TrackCellKind::Effect: cell = new VEVideoEffectCellView(parent); break;
    }
    // The object name holds the cell's row identifier, so a cell can be recognised by kind without
    // a cast.
    cell->setObjectName(TrackCellIdentifier(*kind));
    return cell;
}

namespace {

// Without a ruler every position maps to 0 ms.
double MsecFromPos(const LTimelineTableCellView* cell, double x) {
    LTimelineRulerView* ruler = cell->rulerView();
    return ruler != nullptr ? ruler->msecFromPos(x) : 0.0;
}

// Null for a view whose clip is not a video clip, and for a null view. Seeking then moves the snap
// line but asks for no thumbnail.
TimelineVideoClip* VideoClipOf(const LTimelineClipView* view) {
    return qobject_cast<TimelineVideoClip*>(trackcells::ClipOf(view));
}

}  // namespace

// Defined here, where QMenu is a complete type: the header only forward-declares it, and the
// unique_ptr member must be able to delete it.
ClipSeekTracker::ClipSeekTracker() = default;
ClipSeekTracker::~ClipSeekTracker() = default;

void ClipSeekTracker::start(LTimelineTableCellView* cell, LTimelineClipView* view, QPointF point) {
    seekStartXPos_ = point.x();
    if (TimelineVideoClip* clip = VideoClipOf(view)) {
        clip->seekThumbnail(MsecFromPos(cell, point.x()), 0);
    }
    if (LTimelinePointer* pointer = trackcells::PointerOf(cell)) {
        pointer->displaySnapLineBegin({});
    }
}

void ClipSeekTracker::update(LTimelineTableCellView* cell, LTimelineClipView* view, QSizeF totalDelta) {
    // totalDelta is measured from the start of the drag, not from the last update, so nothing
    // accumulates. With a start at 120, deltas of 10 and then 25 give 130 and then 145, held
    // within the view's frame.
    const double x = SeekClampedX(seekStartXPos_, totalDelta.width(), view->frame());
    const double time = MsecFromPos(cell, x);
    if (TimelineVideoClip* clip = VideoClipOf(view)) {
        clip->seekThumbnail(time, 1);
    }
    if (LTimelinePointer* pointer = trackcells::PointerOf(cell)) {
        LTimelinePointer::SnapLine line;
        line.position = x;
        line.time = SeekTimeText(time);
        pointer->displaySnapLineUpdate({line});
    }
}

void ClipSeekTracker::end(LTimelineTableCellView* cell, LTimelineClipView* view, QPointF point, bool confirm) {
    // Showing the menu may run a nested event loop in which the cell is destroyed; the guard then
    // turns null.
    QPointer<LTimelineTableCellView> guard(cell);
    // The raw end point is tested, not the clamped x of update, so a drag released beyond the
    // clip's edge offers no menu even though its snap line stopped at that edge.
    if (confirm && SeekEndsInside(point.x(), view->frame())) {
        // Replacing the menu deletes the previous one together with its action and connection.
        menu_ = std::make_unique<QMenu>();
        QAction* item = menu_->addAction(LocalizedString(QStringLiteral("Add Marker in Clip")));
        item->setData(kSeekAddMarkerInClipTag);
        // The cell is the connection's context, so the action goes dead when the cell is
        // destroyed. The captured tracker owns the menu, so the action cannot outlive it either.
        QObject::connect(item, &QAction::triggered, cell, [this, cell] { onSeekEndEvent(cell, kSeekAddMarkerInClipTag); });
        // View and position are stored before the menu opens, because the action may fire while
        // popUp is still running.
        seekedCell_ = view;
        seekEndXPos_ = point.x();
        if (TimelineVideoClip* clip = VideoClipOf(view)) {
            clip->seekThumbnail(MsecFromPos(cell, point.x()), 2);
        }
        CurrentMenuRunner().popUp(*menu_, cell, cell->widgetPoint(point).toPoint());
    }
    // From here on the cell is used again, which would be a dangling access if it had gone while
    // the menu was up.
    if (!guard) {
        return;
    }
    if (LTimelinePointer* pointer = trackcells::PointerOf(cell)) {
        pointer->displaySnapLineEnd();
    }
}

void ClipSeekTracker::onSeekEndEvent(LTimelineTableCellView* cell, int tag) {
    // The time is worked out when the action fires, from the stored x and the ruler's mapping at
    // that moment.
    const double time = MsecFromPos(cell, seekEndXPos_);
    // seekedCell_ is a QPointer, so a view deleted since the drag reads as null and the two clip
    // actions do nothing.
    TimelineVideoClip* clip = VideoClipOf(seekedCell_);
    switch (tag) {
    case kSeekAddMarkerInClipTag:
        if (clip != nullptr) {
            clip->addTagAtTime(time, false);
        }
        break;
    case kSeekAddMarkerInTimelineTag:
        if (LTimelineRulerView* ruler = cell->rulerView(); ruler != nullptr && ruler->tagDelegate() != nullptr) {
            // The delegate gets the ruler position rather than the time, and no clip is needed for
            // this tag.
            ruler->tagDelegate()->timelineRulerViewNewTagAtPos(ruler, seekEndXPos_);
        }
        break;
    case kSeekInsertFreezeFrameTag:
        if (clip != nullptr) {
            clip->insertFreezeFrame(time);
        }
        break;
    default:
        break;
    }
}
