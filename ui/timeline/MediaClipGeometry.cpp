/*
 * Computes where the parts of a media clip go and how its menu items open, without painting.
 * Rectangles and points are worked out bottom-up and turned over by the ToWidget functions, while
 * PlanWaveform returns a transform for the caller to combine with its own. Marker drawing and hit
 * testing share MarkerDrawn and MarkerRect, so a point can hit only what is drawn. Menu tables are
 * built on first use and returned by reference; ValidateItem needs the clip kind as well as the
 * tag, because some tags share a number. The caller passes in everything else, so the functions
 * keep no state between calls.
 */
#include "timeline/MediaClipGeometry.h"

#include <cmath>
#include <cstring>

namespace mediaclip {

QRectF ToWidget(const QRectF& r, double height) {
    // The bottom-up top edge, y + height, becomes the distance from the widget's top. In a height
    // of 50, a 34 high rectangle at y = 0 gets the top 50 - 0 - 34 = 16.
    return {r.x(), height - r.y() - r.height(), r.width(), r.height()};
}

QPointF ToWidget(const QPointF& p, double height) {
    return {p.x(), height - p.y()};
}

QTransform BottomUpToWidget(double height) {
    // Maps y to height - y: with a height of 50, y = 10 becomes 40. Anything drawn through it is
    // mirrored vertically, text and pictures included.
    return QTransform(1.0, 0.0, 0.0, -1.0, 0.0, height);
}

WaveformPlan PlanWaveform(const WaveformInput& in) {
    WaveformPlan plan;
    double k = 1.0;
    double v = 1.0;
    if (in.durationMs > 0.0) {
        // The width test also keeps the division away from zero. A path 200 wide for a span of 100
        // gives k = 0.5.
        if (!in.pathBounds.isNull() && in.pathBounds.width() > 1.0) {
            k = in.spanPx / in.pathBounds.width();
        }
        if (in.volume > kSilentVolume) {
            v = std::abs(in.volume - 1.0) > kUnityTolerance ? in.volume : 1.0;
        } else {
            // The line spans the dirty rectangle whatever the stretch: its ends are taken back
            // through the stretch.
            const double left = (in.dirtyX - in.startPx) / k;
            const double right = (in.dirtyX + in.dirtyWidth - in.startPx) / k;
            plan.flatLine = QLineF(left, in.middle, right, in.middle);
        }
    }
    // (x, y) → (start + k x, middle + v (y − middle))
    plan.transform = QTransform(k, 0.0, 0.0, v, in.startPx, in.middle - v * in.middle);
    return plan;
}

bool MarkerDrawn(double timeMs, double clipDurationMs) {
    // Both limits are inclusive: in a clip of 1000 ms, markers from 0.001 to 999.999 ms are drawn.
    // A clip shorter than 0.002 ms draws none.
    return timeMs >= kMarkerEdgeMs && timeMs <= clipDurationMs - kMarkerEdgeMs;
}

QRectF MarkerRect(double timeMs, double height, const PixelsFromMsec& pixels) {
    // The lead is half the width, so the rectangle is centred on the time: a marker at 100 points
    // covers 94 to 106.
    return {pixels(timeMs) - kMarkerLead, 0.0, kMarkerWidth, height};
}

std::optional<std::size_t> MarkerAt(const std::vector<double>& timesMs, double clipDurationMs, const QPointF& point,
                                    double height, const PixelsFromMsec& pixels) {
    for (std::size_t i = 0; i < timesMs.size(); ++i) {
        // Where rectangles overlap, the lowest index wins. Skipped markers still count, so the
        // result indexes the caller's full list.
        if (MarkerDrawn(timesMs[i], clipDurationMs) && MarkerRect(timesMs[i], height, pixels).contains(point)) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<ClipSnapPoint> ClipSnapPoints(double frameX, double frameWidth, double startMs, double endMs,
                                          const std::vector<double>& markerTimesMs, const PixelsFromMsec& pixels) {
    std::vector<ClipSnapPoint> points{{frameX, startMs}, {frameX + frameWidth, endMs}};
    for (double t : markerTimesMs) {
        // Marker times count from the clip's start, so both values are shifted. With frameX = 100
        // and startMs = 5000, a marker at 200 ms that is 20 points in gives (120, 5200). The list
        // is not sorted.
        points.push_back({frameX + pixels(t), startMs + t});
    }
    return points;
}

QRectF AspectFit(const QRectF& box, const QSizeF& picture) {
    // Keeps both divisions below away from zero: isEmpty is true when either side of the picture
    // is zero or less.
    if (picture.isEmpty() || box.height() <= 0.0) {
        return box;
    }
    const double a = picture.width() / picture.height();
    QSizeF drawn;
    // A box wider than the picture limits the height, otherwise the width does. A 16:9 picture in
    // a 100 x 50 box (2 > 1.78) is drawn about 88.9 x 50; in a 50 x 50 box it is 50 x 28.1.
    if (box.width() / box.height() > a) {
        drawn = {box.height() * a, box.height()};
    } else {
        drawn = {box.width(), box.width() / a};
    }
    QRectF out(QPointF(), drawn);
    out.moveCenter(box.center());
    return out;
}

bool MenuEntry::operator==(const MenuEntry& other) const {
    if (tag != other.tag) {
        return false;
    }
    if (key == nullptr || other.key == nullptr) {
        // At least one key is null here, so the entries are equal only if both are. Longer keys
        // are compared by text below, since equal literals may have different addresses.
        return key == other.key;
    }
    return std::strcmp(key, other.key) == 0;
}

const std::vector<MenuEntry>& MarkerMenu() {
    // An empty pair of braces takes the defaults of MenuEntry, tag 0 and a null key, which is a
    // separator.
    static const std::vector<MenuEntry> menu{
        {kTagMoveMarkerToTimeline, "Move to Timeline"},
        {kTagSplitFromMarker, "Split from Marker"},
        {},
        {kTagDeleteMarker, "Delete Marker"},
        {kTagDeleteClipMarkers, "Delete Markers in Clip"},
    };
    return menu;
}

const std::vector<MenuEntry>& ClipMenuEntries(ClipMenuKind kind) {
    static const std::vector<MenuEntry> video{
        {kTagPlayClip, "Play Clip"},
        {kTagPlayTimeline, "Play Timeline"},
        {},
        {kTagMoveForward, "Move Forward"},
        {kTagMoveBack, "Move Back"},
        {},
        {kTagSplit, "Split"},
        {kTagAddMarkerInClip, "Add Marker in Clip"},
        {kTagAddMarkerInTimeline, "Add Marker in Timeline"},
        {},
        {kTagMute, "Mute"},
        {kTagDetachAudio, "Detach Audio"},
        {kTagReloadAudio, "Reload Audio"},
        {},
        {kTagCopy, "Copy"},
        {kTagCut, "Cut"},
        {kTagPaste, "Paste"},
        {kTagDelete, "Delete"},
    };
    static const std::vector<MenuEntry> overlay{
        {kTagPlayClip, "Play Clip"},
        {kTagPlayTimeline, "Play Timeline"},
        {},
        {kTagBringToFront, "Bring to Front"},
        {kTagBringForward, "Bring Forward"},
        {kTagSendBackward, "Send Backward"},
        {kTagSendToBack, "Send to Back"},
        {},
        {kTagSplit, "Split"},
        {kTagAddMarkerInClip, "Add Marker in Clip"},
        {kTagAddMarkerInTimeline, "Add Marker in Timeline"},
        {},
        {kTagCopy, "Copy"},
        {kTagCut, "Cut"},
        {kTagPaste, "Paste"},
        {kTagDelete, "Delete"},
        {kTagRippleDelete, "Ripple Delete"},
    };
    // Mute and Audio Editor have the values 2000 and 2001, the same as Detach Audio and Reload
    // Audio of the video menu, so a tag alone does not identify a command.
    static const std::vector<MenuEntry> audio{
        {kTagPlayClip, "Play Clip"},
        {kTagPlayTimeline, "Play Timeline"},
        {},
        {kTagSplit, "Split"},
        {kTagAddMarkerInClip, "Add Marker in Clip"},
        {kTagAddMarkerInTimeline, "Add Marker in Timeline"},
        {},
        {kTagAudioMute, "Mute"},
        {},
        {kTagCopy, "Copy"},
        {kTagCut, "Cut"},
        {kTagPaste, "Paste"},
        {kTagDelete, "Delete"},
        {kTagRippleDelete, "Ripple Delete"},
        {},
        {kTagAudioEditor, "Audio Editor"},
    };
    switch (kind) {
    case ClipMenuKind::Video:
        return video;
    case ClipMenuKind::Overlay:
        return overlay;
    case ClipMenuKind::Audio:
        break;
    }
    return audio;
}

namespace {

ItemEnabling By(bool allowed) {
    return allowed ? ItemEnabling::Enabled : ItemEnabling::Disabled;
}

// The split and marker items every media clip validates alike; nullopt for other tags.
std::optional<ItemEnabling> MarkerItems(int tag, const ClipMenuState& s) {
    switch (tag) {
    case kTagSplit:
        return By(s.canSplitAtPlayhead);
    case kTagAddMarkerInClip:
        return By(s.canAddClipMarker);
    case kTagAddMarkerInTimeline:
        return By(s.canAddTimelineMarker);
    case kTagSplitFromMarker:
        return By(s.canSplitFromMarker);
    default:
        return std::nullopt;
    }
}

bool Clipboard(int tag) {
    return tag == kTagCopy || tag == kTagCut || tag == kTagPaste;
}

}  // namespace

ItemValidation ValidateItem(ClipMenuKind kind, int tag, const ClipMenuState& s) {
    // Shared tags are answered before the kind is looked at. Their values are unique in MenuTag,
    // so no command of a single kind is caught here.
    if (const auto common = MarkerItems(tag, s)) {
        return {*common, std::nullopt};
    }
    if (Clipboard(tag)) {
        return {ItemEnabling::Base, std::nullopt};
    }
    switch (kind) {
    case ClipMenuKind::Video:
        // The kind has to be chosen first: tag 2000 asks canDetachAudio for a video clip, but
        // canMute and the check mark for an audio clip.
        switch (tag) {
        case kTagDetachAudio:
            return {By(s.canDetachAudio), std::nullopt};
        case kTagReloadAudio:
            return {By(s.canResetAudio), std::nullopt};
        case kTagMute:
            return {By(s.canMute), s.mute};
        // Forward depends on the previous neighbour and back on the next one.
        case kTagMoveForward:
            return {By(s.canSwapPrevious), std::nullopt};
        case kTagMoveBack:
            return {By(s.canSwapNext), std::nullopt};
        default:
            break;
        }
        break;
    case ClipMenuKind::Overlay:
        // The range covers 1015 to 1018, all four layer commands, and relies on those values
        // staying adjacent in MenuTag.
        if (tag >= kTagBringToFront && tag <= kTagSendBackward) {
            return {ItemEnabling::Base, std::nullopt};
        }
        break;
    case ClipMenuKind::Audio:
        if (tag == kTagAudioMute) {
            return {By(s.canMute), s.mute};
        }
        break;
    }
    // Tags without a rule, such as Play Clip and Delete, open enabled and without a check mark.
    return {ItemEnabling::Enabled, std::nullopt};
}

}  // namespace mediaclip
