/*
 * Turns a clip view and its clip into the plain values that the painters and menu rules take:
 * pixel positions, times, visible pictures, waveforms and menu states. Geometry goes through one
 * pair of conversions that ask the row cell's ruler and fall back to the view's own scale, so
 * markers, snap points and pictures line up. Hit testing relies on the marker list and its time
 * list having the same order and length. For menus, a marker travels as the items' object from
 * building, through state gathering, to the command that acts on it. Most functions accept a null
 * clip and answer with an empty or neutral value.
 */
#include "timeline/MediaClipViewSupport.h"


#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

#include "timeline/LTimelineRulerView.h"
#include "timeline/LTimelineTableCellView.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineTrackWrapper.h"
#include "util/Localize.h"

using namespace mediaclip;

namespace mediaclipview {

namespace {

// Null both for a view outside a row cell and for a cell that has no ruler; callers then use the
// view's own scale.
LTimelineRulerView* RulerOf(const LTimelineClipView& view) {
    LTimelineTableCellView* cell = view.tableCellView();
    return cell != nullptr ? cell->rulerView() : nullptr;
}

}  // namespace

// The returned function holds a bare ruler pointer, so use it at once and don't store it beyond
// the ruler's life. The fallback instead copies duration and width, and later changes to the view
// don't reach it: with 2000 ms over 100 points, 500 ms gives 25.
PixelsFromMsec PixelsOf(const LTimelineClipView& view) {
    if (LTimelineRulerView* ruler = RulerOf(view)) {
        return [ruler](double ms) { return ruler->pixelsFromMsec(ms); };
    }
    const double duration = view.duration();
    const double width = view.frame().width();
    return [duration, width](double ms) { return duration > 0.0 ? ms / duration * width : 0.0; };
}

// Also used for lengths, such as the visible width, so no frame offset is applied. A zero-width
// view gives 0 instead of dividing by zero.
double MsecFromPixels(const LTimelineClipView& view, double points) {
    if (LTimelineRulerView* ruler = RulerOf(view)) {
        return ruler->msecFromPixels(points);
    }
    const double width = view.frame().width();
    return width > 0.0 ? points / width * view.duration() : 0.0;
}

double PlayheadTime(const LTimelineClipView& view) {
    LTimelineTableCellView* cell = view.tableCellView();
    return cell != nullptr ? cell->rulerMarkerTime() : 0.0;
}

QRectF VisibleBounds(const LTimelineClipView& view) {
    LTimelineTableCellView* cell = view.tableCellView();
    if (cell == nullptr) {
        return view.bounds();
    }
    // Subtracting the frame's x brings the cell's rectangle into the view's coordinates. With the
    // cell showing 300 to 700 and a view at 500, 1000 wide, this gives -200 to 200, which the next
    // step cuts to 0 to 200. A view scrolled out of sight ends with width 0.
    const QRectF visible = cell->visibleRect().translated(-view.frame().x(), 0.0);
    const QRectF part = visible.intersected(QRectF(0.0, visible.y(), view.frame().width(), visible.height()));
    return QRectF(part.x(), 0.0, part.width(), view.frame().height());
}

const std::vector<std::shared_ptr<TimelineBookmarkWrapper>>& MarkersOf(const TimelineAVClip* clip) {
    // A static empty list, so that a reference can be returned for a null clip.
    static const std::vector<std::shared_ptr<TimelineBookmarkWrapper>> none;
    return clip != nullptr ? clip->tags() : none;
}

std::vector<double> MarkerTimes(const TimelineAVClip* clip) {
    std::vector<double> times;
    for (const auto& tag : MarkersOf(clip)) {
        // A null marker still gets an entry, because MarkerAtPoint uses an index into these times
        // to pick from the marker list. Skipping it would shift each later marker by one.
        times.push_back(tag != nullptr ? tag->time() : -1.0);
    }
    return times;
}

std::vector<double> DrawnMarkerPx(const LTimelineClipView& view, const TimelineAVClip* clip) {
    std::vector<double> xs;
    const PixelsFromMsec pixels = PixelsOf(view);
    const double duration = clip != nullptr ? clip->duration() : 0.0;
    for (double t : MarkerTimes(clip)) {
        if (MarkerDrawn(t, duration)) {
            xs.push_back(pixels(t));
        }
    }
    return xs;
}

TimelineBookmarkWrapper* MarkerAtPoint(const LTimelineClipView& view, const TimelineAVClip* clip, QPointF boundsPoint,
                                       double reserveTop) {
    const double h = view.frame().height();
    const auto& markers = MarkersOf(clip);
    const auto index = MarkerAt(MarkerTimes(clip), clip != nullptr ? clip->duration() : 0.0, ToWidget(boundsPoint, h),
                                h - reserveTop, PixelsOf(view));
    // The pointer is borrowed from the clip's list; the caller doesn't own it.
    return index ? markers[*index].get() : nullptr;
}

std::vector<TimelineSnapPoint> SnapPointsOf(const LTimelineClipView& view, const TimelineAVClip* clip) {
    std::vector<TimelineSnapPoint> out;
    if (clip == nullptr) {
        return out;
    }
    for (const ClipSnapPoint& p : ClipSnapPoints(view.frame().x(), view.frame().width(), clip->start(), clip->end(),
                                                 MarkerTimes(clip), PixelsOf(view))) {
        out.push_back({p.position, p.time});
    }
    return out;
}

std::optional<ClipWave> WaveOf(const LTimelineClipView& view, const TimelineAVClip* clip) {
    if (clip == nullptr || !clip->waveForm()) {
        return std::nullopt;
    }
    const ClipScreenShot& shot = *clip->waveForm();
    const PixelsFromMsec pixels = PixelsOf(view);
    ClipWave wave;
    wave.path = shot.waveBezierPath;
    wave.timeMs = shot.time;
    wave.durationMs = shot.duration;
    wave.startPx = pixels(shot.time);
    // The duration goes through the position conversion to give a width, which relies on 0 ms
    // mapping to 0 points.
    wave.spanPx = pixels(shot.duration);
    return wave;
}

std::vector<ClipPicture> VisiblePictures(const LTimelineClipView& view, const TimelineVideoClip* clip) {
    std::vector<ClipPicture> pictures;
    if (clip == nullptr) {
        return pictures;
    }
    const QRectF visible = VisibleBounds(view);
    const double from = std::max(0.0, MsecFromPixels(view, visible.x()));
    const double length = std::max(0.0, MsecFromPixels(view, visible.width()));
    const PixelsFromMsec pixels = PixelsOf(view);
    // The slots whose span [floor(time), +floor(duration)) overlaps the visible range, as
    // screenshotForRange picks them, read in place.
    const double lo = std::floor(from);
    // Whole milliseconds on both sides: a range from 1000.7 lasting 500.9 becomes 1000 to 1500. A
    // slot at 1500.4 then starts at 1500, overlaps by 0 and is left out, while one at 999.9
    // lasting 2.5 covers 999 to 1001 and is kept. A zero-length range picks nothing.
    const double hi = lo + std::floor(length);
    for (const ClipScreenShot& shot : clip->screenshots()) {
        const double start = std::floor(shot.time);
        const double stop = start + std::floor(shot.duration);
        if (std::min(stop, hi) - std::max(start, lo) > 0.0 && !shot.videoImage.isNull()) {
            // Placed by the unrounded time; the floored values only decide the overlap.
            pictures.push_back({pixels(shot.time), shot.videoImage});
        }
    }
    return pictures;
}

QString DisplayName(const TimelineClipData* clip) {
    if (clip == nullptr) {
        return {};
    }
    // Every paint of every clip view asks; the names are few, so their last components are kept
    // (GUI thread only) instead of parsing the path again each time.
    static QHash<QString, QString> lastComponents;
    const QString name = clip->name();
    if (auto it = lastComponents.constFind(name); it != lastComponents.constEnd()) {
        return it.value();
    }
    // Bounds the memory by dropping the whole table. Entries are keyed by the full name, so a
    // renamed clip simply gets a new one, and a dropped one is computed again when next asked for.
    if (lastComponents.size() >= 4096) {
        lastComponents.clear();
    }
    const QString component = QFileInfo(name).fileName();
    lastComponents.insert(name, component);
    return component;
}

bool TrackMuted(const TimelineClipData* clip) {
    TimelineTrackWrapper* track = clip != nullptr ? clip->trackWrapper() : nullptr;
    return track != nullptr && track->mute();
}

std::unique_ptr<QMenu> BuildMenu(const std::vector<MenuEntry>& entries, QObject* object) {
    std::vector<int> tags;
    for (const MenuEntry& e : entries) {
        tags.push_back(e.tag);
    }
    std::unique_ptr<QMenu> menu = ClipMenu::Build(tags, object);
    const QList<QAction*> items = menu->actions();
    // Pairs actions with entries by position, so ClipMenu::Build has to keep the order of the
    // tags. The double bound guards against differing counts. An entry without a key keeps the
    // text that Build gave it.
    for (qsizetype i = 0; i < items.size() && i < static_cast<qsizetype>(entries.size()); ++i) {
        if (entries[static_cast<size_t>(i)].key != nullptr) {
            items[i]->setText(LocalizedString(QString::fromLatin1(entries[static_cast<size_t>(i)].key)));
        }
    }
    return menu;
}

// Run before ValidateMenu, which takes the result. For a null clip, the state keeps its default
// values.
ClipMenuState MenuStateOf(TimelineAVClip* clip, double t, QMenu* menu) {
    ClipMenuState s;
    if (clip == nullptr) {
        return s;
    }
    auto* video = qobject_cast<TimelineVideoClip*>(clip);
    s.canDetachAudio = video != nullptr && video->canDetachAudio();
    s.canResetAudio = video != nullptr && video->canResetAudio();
    s.canMute = clip->canMute();
    s.mute = clip->mute();
    s.canSwapPrevious = clip->canSwapItem(TimelineClipData::kSwapPrevious);
    s.canSwapNext = clip->canSwapItem(TimelineClipData::kSwapNext);
    s.canSplitAtPlayhead = clip->canSplitAtPos(t);
    s.canAddClipMarker = clip->canAddTagAtTime(t, false);
    s.canAddTimelineMarker = clip->canAddTagAtTime(t, true);
    // The marker is known only through the item's object, so this answer is gathered only when the
    // menu holds that item.
    if (QAction* split = menu != nullptr ? ClipMenu::Find(*menu, kTagSplitFromMarker) : nullptr) {
        auto* marker = qobject_cast<TimelineBookmarkWrapper*>(ClipMenu::ObjectOf(split));
        s.canSplitFromMarker = marker != nullptr && clip->canSplitFromTag(marker);
    }
    return s;
}

void ValidateMenu(LTimelineClipView& view, QMenu* menu, ClipMenuKind kind, const ClipMenuState& state) {
    if (menu == nullptr) {
        return;
    }
    for (QAction* item : menu->actions()) {
        if (item->isSeparator()) {
            continue;
        }
        const ItemValidation v = ValidateItem(kind, ClipMenu::TagOf(item), state);
        // Base means this clip kind has no say on the item, so its enabled state is left as it is.
        if (v.enabling != ItemEnabling::Base) {
            item->setEnabled(v.enabling == ItemEnabling::Enabled);
        }
        if (v.checked) {
            item->setCheckable(true);
            item->setChecked(*v.checked);
        }
    }
    // Comes last, after the items above have been set, and also runs when none of them changed.
    view.updateBaseMenuState(menu);
}

// True means the tag belongs to this function, even if nothing was changed, so the caller can try
// other handlers only on false. The clip's can… answers are not asked again here; they are used
// when the menu is validated.
bool RunMarkerItem(TimelineAVClip* clip, QAction* item, double t, bool markAudioEditorType) {
    if (clip == nullptr) {
        return false;
    }
    auto* marker = qobject_cast<TimelineBookmarkWrapper*>(ClipMenu::ObjectOf(item));
    switch (ClipMenu::TagOf(item)) {
    case kTagSplit:
        clip->splitAtPos(t);
        return true;
    case kTagSplitFromMarker:
        clip->splitFromTag(marker);
        return true;
    case kTagMoveMarkerToTimeline:
        clip->transformToTimeline(marker);
        return true;
    case kTagAddMarkerInClip:
        clip->addTagAtTime(t, false);
        if (markAudioEditorType) {
            // The marker is named by its time, so this has to follow the add and use the same t.
            clip->setTagType(0, t);
        }
        return true;
    case kTagAddMarkerInTimeline:
        clip->addTagAtTime(t, true);
        return true;
    case kTagDeleteMarker:
        // Without this check, an item that carries no marker would make the same null call as the
        // delete-all item below.
        if (marker != nullptr) {
            clip->deleteTag(marker);
        }
        return true;
    case kTagDeleteClipMarkers:
        clip->deleteTag(nullptr);
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QMenu> ClipOrMarkerMenu(TimelineBookmarkWrapper* marker, mediaclip::ClipMenuKind kind) {
    // Only the marker menu's items carry an object, which MenuStateOf and RunMarkerItem later read
    // back as the marker.
    return marker != nullptr ? BuildMenu(mediaclip::MarkerMenu(), marker) : BuildMenu(mediaclip::ClipMenuEntries(kind), nullptr);
}

void StripAfterLiveZoom::zoomEnded(TimelineVideoClip* clip) {
    // Cleared even for a null clip. When the row cell reports the end itself, this also keeps the
    // next drawing from emptying the strip a second time.
    drawnDuringLiveZoom_ = false;
    if (clip != nullptr) {
        clip->cleanScreenshotCache();
    }
}

void StripAfterLiveZoom::drawing(const LTimelineClipView& view, TimelineVideoClip* clip) {
    if ((view.liveChangeMask() & LTimelineClipView::kLiveResizeOrZoom) != 0) {
        // Only remembered here; the pictures stay in place for as long as the live change lasts.
        // The first drawing without the live bits then empties the strip once, and later drawings
        // do nothing.
        drawnDuringLiveZoom_ = true;
    } else if (drawnDuringLiveZoom_) {
        zoomEnded(clip);
    }
}

}  // namespace mediaclipview

