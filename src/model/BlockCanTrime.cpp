/*
 * Turns the attribute's cut limits from seconds into milliseconds for hooks and callers, and sends
 * trims back the other way, updating times, bookmarks and visible range once the attribute has
 * accepted the cut.
 */
#include "model/BlockCanTrime.h"

#include "attr/ObjectAttribute.h"
#include "model/TrackBase.h"

void BlockCanTrime::GetStartTrimLimits(double& minMs, double& maxMs) {
    minMs = 0.0;
    maxMs = 0.0;
    if (ObjectAttribute* attribute = GetAttribute()) {
        attribute->StartCutLimit(minMs, maxMs);
        minMs *= 1000.0;
        maxMs *= 1000.0;
    }
    // Runs last and in milliseconds, even without an attribute, so the values it leaves are what
    // the caller gets.
    if (startTrimHook_) {
        startTrimHook_(this, minMs, maxMs);
    }
}

void BlockCanTrime::GetEndTrimLimits(double& minMs, double& maxMs) {
    minMs = 0.0;
    maxMs = 0.0;
    if (ObjectAttribute* attribute = GetAttribute()) {
        attribute->EndCutLimit(minMs, maxMs);
        minMs *= 1000.0;
        maxMs *= 1000.0;
    }
    if (endTrimHook_) {
        endTrimHook_(this, minMs, maxMs);
    }
}

bool BlockCanTrime::Trim(double startDeltaMs, double endDeltaMs) {
    ObjectAttribute* attribute = GetAttribute();
    if (attribute == nullptr) {
        return false;
    }
    if (!attribute->Cut(startDeltaMs / 1000.0, endDeltaMs / 1000.0)) {
        return false;
    }
    // The length is read after Cut, so a change reported through OnAttributeChanged is kept.
    AssignTimes(GetStart() + startDeltaMs, GetDuration());
    FollowBookmarkFileTimes();
    if (const auto* track = dynamic_cast<const TrackBase*>(GetParent())) {
        const auto [trackStart, trackEnd] = track->GetVisibleRange();
        UpdateVisibleRange(false, trackStart, trackEnd);
    }
    // An end-only trim leaves the start in place, hence no move event.
    if (startDeltaMs != 0.0) {
        NotifyEvent(nullptr, GIET_MOVE);
    }
    return true;
}
