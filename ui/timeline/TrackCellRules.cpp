/*
 * Decides, without touching a widget, how row cells treat clips, positions and drops. A track type
 * is first turned into a TrackCellKind, and that kind then selects the clip views, the row
 * identifier and the accepted drag types. The remaining functions are plain arithmetic on ruler
 * positions and frames for ordering, transitions and seek drags. No state is held, so the results
 * depend on the arguments alone and calls may come in any order.
 */
#include "timeline/TrackCellRules.h"

#include <algorithm>
#include <cmath>

#include "base/TimeText.h"
#include "timeline/TimelineClipKinds.h"
#include "timeline/TimelineMediaClips.h"
#include "util/DragTypes.h"

namespace {

// Compares the meta-object itself, so a subclass with its own Q_OBJECT does not match. The clip
// must not be null.
template <typename T>
bool Exactly(const TimelineClipData* clip) {
    return clip->metaObject() == &T::staticMetaObject;
}

// Unlike Exactly, this also accepts subclasses of T.
template <typename T>
bool KindOf(const TimelineClipData* clip) {
    return qobject_cast<const T*>(clip) != nullptr;
}

}  // namespace

ClipViewKind ClipViewKindFor(TrackCellKind cell, const TimelineClipData* clip, bool added) {
    if (clip == nullptr) {
        return ClipViewKind::None;
    }
    // Tested before the cell kind, because a temporary clip gets the same answer in every row.
    if (Exactly<TimelineTempClip>(clip)) {
        return added ? ClipViewKind::Preview : ClipViewKind::None;
    }
    switch (cell) {
    case TrackCellKind::Media:
        if (Exactly<TimelineVideoClip>(clip)) return ClipViewKind::Video;
        if (Exactly<TimelineOpenerClip>(clip)) return ClipViewKind::Opener;
        if (Exactly<TimelineImageClip>(clip)) return ClipViewKind::Image;
        if (Exactly<TimelineFreezeFrameClip>(clip)) return ClipViewKind::Freeze;
        if (Exactly<TimelineTransClip>(clip)) return ClipViewKind::Transition;
        return ClipViewKind::None;
    case TrackCellKind::Audio:
        // A clip just added must be exactly a TimelineAudioClip, while a row being built from
        // existing contents also shows its subclasses. The effect row follows the same rule.
        if (added ? Exactly<TimelineAudioClip>(clip) : KindOf<TimelineAudioClip>(clip)) return ClipViewKind::AudioClip;
        return ClipViewKind::None;
    case TrackCellKind::Text:
        if (KindOf<TimelineTextClip>(clip)) return ClipViewKind::Text;
        // No drop puts a title here, but a project may hold one on a text track: it is shown as
        // on an overlay track, so that it can be selected, trimmed and deleted.
        if (Exactly<TimelineOpenerClip>(clip)) return ClipViewKind::OpenerOverlay;
        return ClipViewKind::None;
    case TrackCellKind::Overlay:
        if (Exactly<TimelineVideoOverlayClip>(clip)) return ClipViewKind::VideoOverlay;
        if (Exactly<TimelineImageClip>(clip)) return ClipViewKind::ImageOverlay;
        if (Exactly<TimelineFreezeFrameClip>(clip)) return ClipViewKind::FreezeOverlay;
        if (Exactly<TimelineOpenerClip>(clip)) return ClipViewKind::OpenerOverlay;
        return ClipViewKind::None;
    case TrackCellKind::Effect:
        if (added ? Exactly<TimelineVideoEffectClip>(clip) : KindOf<TimelineVideoEffectClip>(clip)) {
            return ClipViewKind::VideoEffect;
        }
        return ClipViewKind::None;
    }
    return ClipViewKind::None;
}

size_t StartOrderedInsertIndex(const std::vector<double>& startTimes, double start) {
    for (size_t i = 0; i < startTimes.size(); ++i) {
        // With starts {0, 100, 100, 200}, a new start of 100 gives index 1, ahead of both equal
        // ones. The list must already be in order, since the scan stops at the first match.
        if (!(startTimes[i] < start)) {
            return i;
        }
    }
    return startTimes.size();
}

// Positions 100 and 160 in a cell 120 high give x 100, y 44, width 60 and height 51, which leaves
// 25 points free below. A cell lower than 69 would give a negative height.
QRectF TransitionViewFrame(double startPos, double endPos, double cellHeight) {
    return QRectF(startPos, 44, endPos - startPos, cellHeight - 69);
}

QRectF TransitionGrowStartFrame(const QRectF& target) {
    return QRectF(target.x() + target.width() / 2, target.y(), 1, target.height());
}

// In a frame from 100 to 160, a start of 150 dragged by 30 gives 180, held at 160. The left edge
// is applied last, so it decides if the frame has a negative width; std::clamp would be undefined
// there.
double SeekClampedX(double startX, double totalDelta, const QRectF& clipFrame) {
    double x = startX + totalDelta;
    x = std::min(x, clipFrame.right());
    x = std::max(x, clipFrame.left());
    return x;
}

// Both edges are excluded, so a position that SeekClampedX has held at an edge counts as outside.
bool SeekEndsInside(double x, const QRectF& clipFrame) {
    return x > clipFrame.left() && x < clipFrame.right();
}

QString SeekTimeText(double msec) {
    // Truncation drops the fraction towards zero: 1999.9 is shown as 1999 ms, not as a full 2
    // seconds.
    return QString::fromStdString(MsToTimeString(static_cast<int64_t>(std::trunc(msec))));
}

QColor RulerRangeColor(const QColor& clipColor) {
    return clipColor.isValid() ? clipColor : QColor(Qt::yellow);
}

// The empty result lets a caller tell an unknown type from a real cell; MakeTrackRowCell turns it
// into a null cell.
std::optional<TrackCellKind> TrackCellKindForType(int trackType) {
    switch (trackType) {
    case 1: return TrackCellKind::Media;
    case 2: return TrackCellKind::Audio;
    case 3: return TrackCellKind::Text;
    case 4: return TrackCellKind::Overlay;
    case 5: return TrackCellKind::Effect;
    default: return std::nullopt;
    }
}

QString TrackCellIdentifier(TrackCellKind cell) {
    switch (cell) {
    case TrackCellKind::Media: return QStringLiteral("MediaCell");
    case TrackCellKind::Audio: return QStringLiteral("AudioCell");
    case TrackCellKind::Text: return QStringLiteral("TextCell");
    case TrackCellKind::Overlay: return QStringLiteral("VideoOverlayCell");
    case TrackCellKind::Effect: return QStringLiteral("VideoEffectCell");
    }
    return {};
}

QStringList TrackCellDragTypes(TrackCellKind cell) {
    switch (cell) {
    case TrackCellKind::Media:
        return {QString(kVideoDragType), QString(kTextOpenerDragType), QString(kImageDragType)};
    case TrackCellKind::Audio:
        return {QString(kAudioDragType), QString(kVideoDragType)};
    case TrackCellKind::Text:
        return {QString(kTextTitleDragType)};
    case TrackCellKind::Overlay:
        return {QString(kVideoDragType), QString(kImageDragType)};
    case TrackCellKind::Effect:
        return {QString(kVideoEffectDragType)};
    }
    return {};
}
