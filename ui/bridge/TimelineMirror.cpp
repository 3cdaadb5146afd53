// Track kinds and the registered mirror factory.
#include "bridge/TimelineMirror.h"

#include "bridge/TimelineWrapper.h"
#include "model/AudioTrack.h"
#include "model/BlockCanTrime.h"
#include "model/ImageFileBlock.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/StrFileBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "util/NotificationCenter.h"

namespace {

// Classifies engine tracks and blocks for the interface and supplies the default bodies of the
// clip and track mirrors. A block's kind comes from its class and, for media files, from the kind
// of its track, which in turn comes from the table below. The clip accessors read or write the
// engine block behind `c_pointer()` on each call and cope with a null block. This pointer to the
// registered factory is process-wide state that is not owned here, so callers must check it for
// null.
TimelineMirrorFactory* g_factory = nullptr;

// The lookups below return the first matching row, so type ids and kinds must stay unique. The
// timeline wrapper also walks this table to name the engine types, so a track class without a row
// gets kind 0 and no display name from there.
constexpr TrackClass kTrackClasses[] = {
    {VideoTrack::kTypeId, TRACK_KIND_VIDEO, "VideoTrack", "Video Track"},
    {AudioTrack::kTypeId, TRACK_KIND_AUDIO, "AudioTrack", "Audio Track"},
    {SubtitleTrack::kTypeId, TRACK_KIND_SUBTITLE, "SubtitleTrack", "Subtitle Track"},
    {OverlayTrack::kTypeId, TRACK_KIND_OVERLAY, "OverlayTrack", "Overlay Track"},
    {VideoEffectTrack::kTypeId, TRACK_KIND_VIDEO_EFFECT, "VideoEffectTrack", "Effect Track"},
};

}  // namespace

int TrackKindOfTypeId(uint64_t typeId) {
    for (const TrackClass& c : kTrackClasses) {
        if (c.typeId == typeId) {
            return c.kind;
        }
    }
    return TRACK_KIND_NONE;
}

std::span<const TrackClass> TrackClasses() {
    return kTrackClasses;
}

const char* TrackClassNameOfKind(int kind) {
    for (const TrackClass& c : kTrackClasses) {
        if (c.kind == kind) {
            return c.className;
        }
    }
    return "";
}

void SetTimelineMirrorFactory(TimelineMirrorFactory* factory) {
    g_factory = factory;
}

TimelineMirrorFactory* GetTimelineMirrorFactory() {
    return g_factory;
}


// The tests run from top to bottom and the first match wins, so their order is part of the result:
// a block that is both an image and a media file counts as an image. `trackKind` matters for media
// files alone.
int ClipKindOfBlock(const BlockBase* block, int trackKind) {
    if (block == nullptr) {
        return CLIP_KIND_NONE;
    }
    if (dynamic_cast<const MainBlockArray*>(block) != nullptr) {
        return CLIP_KIND_TEMP;
    }
    if (dynamic_cast<const TransitionBlock*>(block) != nullptr) {
        return CLIP_KIND_TRANS;
    }
    if (dynamic_cast<const VideoEffectBlock*>(block) != nullptr) {
        return CLIP_KIND_VIDEO_EFFECT;
    }
    if (dynamic_cast<const TitleBlock*>(block) != nullptr) {
        return CLIP_KIND_OPENER;
    }
    if (dynamic_cast<const TextEffectBlock*>(block) != nullptr || dynamic_cast<const StrFileBlock*>(block) != nullptr) {
        return CLIP_KIND_TEXT;
    }
    if (dynamic_cast<const ImageFileBlock*>(block) != nullptr) {
        return CLIP_KIND_IMAGE;
    }
    if (dynamic_cast<const MediaFileBlock*>(block) != nullptr) {
        switch (trackKind) {
            case TRACK_KIND_AUDIO:
                return CLIP_KIND_AUDIO;
            case TRACK_KIND_OVERLAY:
                return CLIP_KIND_VIDEO_OVERLAY;
            case TRACK_KIND_VIDEO:
                return CLIP_KIND_VIDEO;
            // A media file on a subtitle or effect track, or on no known track, has no kind.
            default:
                return CLIP_KIND_NONE;
        }
    }
    return CLIP_KIND_NONE;
}

namespace {

QColor ToQColor(const GraphicColor& c) {
    return QColor(c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha());
}

GraphicColor ToGraphicColor(const QColor& c) {
    // Converted once up front, so that a colour given as HSV, for example, yields its red, green
    // and blue parts here.
    const QColor rgb = c.toRgb();
    return GraphicColor(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
                        static_cast<uint8_t>(rgb.blue()), static_cast<uint8_t>(rgb.alpha()));
}

constexpr double kTimelineMirrorTwoHoursMs = 7200000.0;

}  // namespace

int TimelineClipMirror::clipKind() const {
    const TimelineTrackMirror* owner = track();
    // A clip without a track can still be classified, except for a media file, which then gets
    // `CLIP_KIND_NONE`.
    return ClipKindOfBlock(c_pointer(), owner != nullptr ? owner->type() : TRACK_KIND_NONE);
}

QString TimelineClipMirror::name() const {
    const BlockBase* block = c_pointer();
    return block != nullptr ? QString::fromStdString(block->GetTitle()) : QString();
}

void TimelineClipMirror::setName(const QString& name) {
    if (BlockBase* block = c_pointer()) {
        block->SetTitle(name.toStdString());
    }
}

QColor TimelineClipMirror::color() const {
    const BlockBase* block = c_pointer();
    return block != nullptr ? ToQColor(block->GetBackgroundColor()) : QColor();
}

void TimelineClipMirror::setColor(const QColor& color) {
    if (BlockBase* block = c_pointer()) {
        block->SetBackgroundColor(ToGraphicColor(color));
    }
}

QColor TimelineClipMirror::foreColor() const {
    const BlockBase* block = c_pointer();
    return block != nullptr ? ToQColor(block->GetForegroundColor()) : QColor();
}

void TimelineClipMirror::setForeColor(const QColor& color) {
    if (BlockBase* block = c_pointer()) {
        block->SetForegroundColor(ToGraphicColor(color));
    }
}

// The result is a start position and a length on the timeline, not two ends. The engine's trim
// limits are offsets from the current edge, so they are added to `start` or `end` at the last
// step.
TLWRange TimelineClipMirror::resizeRange(int edge, bool changeSpeed) const {
    auto* block = dynamic_cast<BlockCanTrime*>(c_pointer());
    if (block == nullptr) {
        return {};
    }
    const double m = MainTimeline::GetAllowedMinDuration(block);
    const double start = block->GetStart();
    const double end = block->GetEnd();
    if (changeSpeed && block->CanAdjustSpeed()) {
        // For a block from 1000 to 5000 with a minimum of 100, the start may lie between 0 and
        // 4900. The end may lie between 1100 and 7201000, which is two hours after the start.
        return edge == 1 ? TLWRange{0.0, end - m} : TLWRange{start + m, kTimelineMirrorTwoHoursMs - m};
    }
    // A transition keeps its minimum length, half of it on each side when it joins two blocks.
    double transitionShare = 0.0;
    if (const auto* transition = dynamic_cast<const TransitionBlock*>(block)) {
        // With a minimum of 200, a transition between two blocks gives up 100 at the dragged edge,
        // and one with a single neighbour gives up the full 200.
        const bool bothSides = transition->GetFromBlock() != nullptr && transition->GetToBlock() != nullptr;
        transitionShare = bothSides ? m / 2.0 : m;
    }
    double lo = 0.0;
    double hi = 0.0;
    if (edge == 2) {
        block->GetEndTrimLimits(lo, hi);
        if (hi > kTimelineMirrorTwoHoursMs) {
            // An offset beyond two hours is replaced so that the block can grow to two hours at
            // most: a block lasting 10000 gets 7190000.
            hi = kTimelineMirrorTwoHoursMs - block->GetDuration();
        }
        lo += transitionShare;
        return {end + lo, hi - lo};
    }
    if (edge == 1) {
        block->GetStartTrimLimits(lo, hi);
        if (lo < -kTimelineMirrorTwoHoursMs) {
            // A lower limit beyond two hours is cut so that `start + lo` is 0, the beginning of
            // the timeline.
            lo = -start;
        }
        hi -= transitionShare;
        return {start + lo, hi - lo};
    }
    return {};
}

void TimelineClipMirror::dataChanged() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(TimelineWrapper::kTimelineDataDidChanged), this);
}

TimelineWrapper* TimelineTrackMirror::timeline() const {
    // The static cast is valid because `setTimeline` is the one place that stores this pointer,
    // and it accepts nothing but a `TimelineWrapper`.
    return static_cast<TimelineWrapper*>(timeline_.data());
}

void TimelineTrackMirror::setTimeline(TimelineWrapper* timeline) {
    timeline_ = timeline;
}
