// Track kinds and the registered mirror factory.
#include "bridge/TimelineMirror.h"

#include "model/AudioTrack.h"
#include "model/OverlayTrack.h"
#include "model/SubtitleTrack.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"

namespace {

TimelineMirrorFactory* g_factory = nullptr;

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

