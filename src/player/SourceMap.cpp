/*
 * Sorts the sources of a timeline's tracks into lanes without overlaps, cuts them to a time window
 * and collects the resulting media lists. Sources are first added to tracks and tracks to a map;
 * layout then builds the lanes, or deferLayout sets a provisional duration and finishLayout builds
 * them later. getSources flattens the lists of the map and its nested maps into a cache, and
 * prepare opens the media files found there, so it has to come after getSources. Tracks own their
 * sources and lanes, while the collected lists are only borrowed pointers.
 */
#include "player/SourceMap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "model/BlockResource.h"
#include "player/ItemWatcher.h"
#include "player/MergeTools.h"
#include "player/PlayerEffects.h"
#include "player/TransitionLayout.h"

namespace {

// Times that differ by no more than the tolerance do not count as later, so clips that meet with a
// small rounding error still share a lane.
bool SourceMapAfter(double x, double y) {
    return x > y + kTimeTolerance;
}

// A null at one step passes through the next cast, so a source that is not backed by a resource
// block simply yields null.
ObjectAttribute* BlockAttribute(PlayerSource* source) {
    auto* blockSource = dynamic_cast<BlockSource*>(source);
    auto* block = blockSource != nullptr ? dynamic_cast<BlockResource*>(blockSource->getItem()) : nullptr;
    return block != nullptr ? block->GetAttribute() : nullptr;
}

void CollectAttributes(const SourceList* list, std::vector<ObjectAttribute*>* attributesOut) {
    if (attributesOut == nullptr) {
        return;
    }
    for (PlayerSource* source : list->sources) {
        if (ObjectAttribute* attribute = BlockAttribute(source)) {
            attributesOut->push_back(attribute);
        }
    }
}

// A lane: start times to sources, ordered; keys within the tolerance count as equal.
using Lane = std::multimap<double, PlayerSource*>;

// True when `source` can join `lane` without overlapping or colliding with an entry; `place` is
// then the entry it goes before.
bool FitsLane(Lane& lane, const PlayerSource* source, Lane::iterator* place) {
    const double c = source->getStart();
    // Searching from c plus the tolerance puts an entry that starts at nearly the same time before
    // `next`, where the checks on the previous entry catch it. In a lane holding 0 to 5, a source
    // starting at 5 fits and one starting at 4 does not.
    const auto next = lane.upper_bound(c + kTimeTolerance);  // the first entry after c
    if (next != lane.end() && SourceMapAfter(c + source->getFileDuration(), next->first)) {
        return false;
    }
    if (next != lane.begin()) {
        const auto previous = std::prev(next);
        if (SourceMapAfter(previous->first + previous->second->getFileDuration(), c)) {
            return false;
        }
        // Same start within the tolerance: the lane cannot hold both.
        if (!SourceMapAfter(c, previous->first)) {
            return false;
        }
    }
    *place = next;
    return true;
}

template <typename Pointers>
void DeleteAll(const Pointers& pointers) {
    for (auto* pointer : pointers) {
        delete pointer;
    }
}

}  // namespace

// ---- SourceTrack ----

SourceTrack::~SourceTrack() {
    // The merge tool is detached first, while the lists and sources still exist.
    detachMergeTool(getAttachment(kMergeToolKey));
    DeleteAll(mediaListVector);
    DeleteAll(effectListVector);
    DeleteAll(zeroLength);
    // Sources that never reached a lane belong to the track.
    if (!sourcesBuilt) {
        DeleteAll(sourceList);
    }
    if (!effectsBuilt) {
        DeleteAll(effectList);
    }
    delete sub;
}

// The track takes ownership of the source. nestedMapList holds a second pointer to the same object
// for gather and must not be deleted through.
void SourceTrack::addSource(PlayerSource* source) {
    if (source == nullptr) {
        return;
    }
    sourceList.push_back(source);
    if (SourceMap* map = source->asMap()) {
        nestedMapList.push_back(map);
    }
    source->setTrack(this);
}

void SourceTrack::addEffect(PlayerSource* source) {
    if (source == nullptr) {
        return;
    }
    effectList.push_back(source);
    if (auto* effect = dynamic_cast<VEffectSource*>(source)) {
        if (effect->getInnerTrack() != nullptr) {
            // An effect can be in both carrierList and transitionList; these are extra references,
            // and effectList remains the list that covers all effects.
            carrierList.push_back(source);
        }
        if (effect->getEffect() != nullptr &&
            playerEffects().effectType(effect->getEffect()) == PlayerEffects::kTransitionEffectType) {
            transitionList.push_back(source);
        }
    }
    source->setTrack(this);
}

template <typename ListType>
double SourceTrack::buildLanes(std::vector<PlayerSource*>& input, std::vector<SourceList*>& output, bool& built) {
    // Lanes are built once. Empty input leaves `built` false, so sources added later can still be
    // laid out; a call after a build returns 0 and changes nothing.
    if (input.empty() || !output.empty() || built) {
        return 0.0;
    }
    // From here on the destructor no longer deletes the input vector, so a source has to end up
    // either in a lane or in zeroLength, or it would leak.
    built = true;
    std::vector<Lane> lanes(1);
    for (PlayerSource* source : input) {
        if (source->getFileDuration() / source->getSpeed() < kTimeTolerance) {
            zeroLength.push_back(source);
            continue;
        }
        // Only the newest lane is tried, so the input order matters. At speed 1, sources at 0 to
        // 5, 3 to 6 and 5 to 8 need three lanes: the third overlaps the second, and the first lane
        // is not looked at again.
        Lane& last = lanes.back();
        Lane::iterator place;
        if (FitsLane(last, source, &place)) {
            last.emplace_hint(place, source->getStart(), source);
        } else {
            // The push may move the vector's elements and invalidate `last`, which is therefore
            // fetched anew for the next source.
            lanes.push_back(Lane{{source->getStart(), source}});
        }
    }
    double latest = 0.0;
    for (Lane& lane : lanes) {
        // The initial lane stays empty when all sources were too short, and no list is made for
        // it.
        if (lane.empty()) {
            continue;
        }
        auto* list = new ListType();
        for (const auto& entry : lane) {
            list->sources.push_back(entry.second);
        }
        output.push_back(list);
        // Entries are ordered and do not overlap, so the last one stands for the end of its lane.
        latest = std::max(latest, list->sources.back()->getEnd(true));
    }
    return latest;
}

// Applies the same length limit as buildLanes but needs no lanes, which lets deferLayout estimate
// a duration early.
double SourceTrack::latestSourceEnd() const {
    double latest = 0.0;
    for (const PlayerSource* source : sourceList) {
        if (source->getFileDuration() / source->getSpeed() >= kTimeTolerance) {
            latest = std::max(latest, source->getEnd(true));
        }
    }
    return latest;
}

void SourceTrack::buildLists() {
    // Effects do not extend the track: the end comes from its sources alone. A repeated call would
    // replace it with the 0 that buildLanes then returns.
    end = buildLanes<MediaList>(sourceList, mediaListVector, sourcesBuilt);
    buildLanes<VEffectList>(effectList, effectListVector, effectsBuilt);
}

void SourceTrack::clipLists(double a, double b) {
    for (SourceList* list : mediaListVector) {
        list->clip(a, b);
    }
    for (SourceList* list : effectListVector) {
        list->clip(a, b);
    }
    // The incoming pieces of the track's transitions, once for all of them.
    if (sub != nullptr) {
        sub->clipLists(a, b);
    }
}

SourceTrack* SourceTrack::clone() const {
    auto* copy = new SourceTrack();
    for (PlayerSource* source : sourceList) {
        copy->addSource(source->clone());
    }
    for (PlayerSource* effect : effectList) {
        copy->addEffect(effect->clone());
    }
    // The copy builds its own lanes from the cloned sources, so it shares no list with this track.
    copy->buildLists();
    return copy;
}

void SourceTrack::watch(ItemWatcher* watcher) {
    for (PlayerSource* source : sourceList) {
        source->watch(watcher);
    }
    for (PlayerSource* effect : effectList) {
        effect->watch(watcher);
    }
    if (sub != nullptr) {
        sub->watch(watcher);
    }
}

// Creates the sub track on first use, so code that only wants to look should ask hasSubTrack
// first, as gather does. A new sub track takes over the owner set at that moment.
SourceTrack* SourceTrack::subTrack() {
    if (sub == nullptr) {
        sub = new SourceTrack();
        sub->setOwner(owner);
    }
    return sub;
}

void* SourceTrack::getAttachment(const std::string& name) const {
    // Uses find so that asking for an unknown name returns null without adding an entry.
    const auto found = attachments.find(name);
    return found != attachments.end() ? found->second : nullptr;
}

// ---- SourceMap ----

SourceMap::~SourceMap() {
    detachMergeTool(getAttachment(kMergeToolKey));
    DeleteAll(trackList);
    DeleteAll(effectTrackList);
    DeleteAll(subtitleTrackList);
}

void SourceMap::addTrack(SourceTrack* track) {
    trackList.push_back(track);
    track->setOwner(this);
}

void SourceMap::addEffectTrack(SourceTrack* track) {
    effectTrackList.push_back(track);
    track->setOwner(this);
}

void SourceMap::addSubtitleTrack(SourceTrack* track) {
    subtitleTrackList.push_back(track);
    track->setOwner(this);
}

// The duration is the latest end among the main and subtitle tracks, or 0 without any. Effect
// tracks are laid out too but do not lengthen the map.
void SourceMap::layout(double startSec) {
    start = startSec;
    duration = 0.0;
    for (SourceTrack* track : trackList) {
        track->buildLists();
        duration = std::max(duration, track->getEnd());
    }
    for (SourceTrack* track : effectTrackList) {
        track->buildLists();
    }
    for (SourceTrack* track : subtitleTrackList) {
        track->buildLists();
        duration = std::max(duration, track->getEnd());
    }
    fileStart = 0.0;
    fileDuration = duration;
}

void SourceMap::deferLayout() {
    start = 0.0;
    duration = 0.0;
    for (const auto* group : {&trackList, &subtitleTrackList}) {
        for (SourceTrack* track : *group) {
            // A track with pending transitions reports its stored end; for the others it is worked
            // out from the sources, as no lanes are built here.
            duration = std::max(duration, track->transitionsPending() ? track->getEnd() : track->latestSourceEnd());
        }
    }
    fileStart = 0.0;
    fileDuration = duration;
    layoutDeferred = true;
}

bool SourceMap::finishLayout() {
    if (!layoutDeferred) {
        return false;
    }
    // Clearing the flag makes a second call return false without building again. The transitions
    // must be laid out before layout, which builds the lanes and takes the final duration.
    layoutDeferred = false;
    for (SourceTrack* track : trackList) {
        if (track->transitionsPending()) {
            layoutTransitions(track);
        }
    }
    layout(0.0);
    clip(-1, -1);
    return true;
}

// An a of -1 skips the map's own cut and passes its present window on to the tracks, as
// finishLayout does. Otherwise a failed cut returns false before a track is touched.
bool SourceMap::clip(double a, double b) {
    if (std::fabs(a - -1.0) > kTimeTolerance && !PlayerSource::clip(a, b)) {
        return false;
    }
    // The window has to be read before fileStart is reset below. With fileStart 2 and fileDuration
    // 3, the tracks are clipped to 2 and 5.
    const double windowStart = fileStart;
    const double windowEnd = fileStart + fileDuration;
    for (const auto* group : {&trackList, &effectTrackList, &subtitleTrackList}) {
        for (SourceTrack* track : *group) {
            track->clipLists(windowStart, windowEnd);
        }
    }
    fileStart = 0.0;
    duration = fileDuration;
    return true;
}

PlayerSource* SourceMap::clone() const {
    auto* copy = new SourceMap();
    for (SourceTrack* track : trackList) {
        copy->addTrack(track->clone());
    }
    for (SourceTrack* track : effectTrackList) {
        copy->addEffectTrack(track->clone());
    }
    for (SourceTrack* track : subtitleTrackList) {
        copy->addSubtitleTrack(track->clone());
    }
    // The times are copied rather than computed by layout, because the cloned tracks have already
    // built their lanes.
    copy->copyTimes(*this);
    return copy;
}

void SourceMap::watch(ItemWatcher* watcher) {
    for (const auto* group : {&trackList, &effectTrackList, &subtitleTrackList}) {
        for (SourceTrack* track : *group) {
            track->watch(watcher);
        }
    }
}

// Attributes are handed out only when the lists are gathered; once the cache is filled,
// attributesOut stays untouched. An empty result is not remembered, so the next call gathers
// again.
std::vector<MediaList*> SourceMap::getSources(std::vector<ObjectAttribute*>* attributesOut) {
    if (sourceLists.empty()) {
        gather(sourceLists, attributesOut);
    }
    return sourceLists;
}

void SourceMap::gather(std::vector<MediaList*>& out, std::vector<ObjectAttribute*>* attributesOut) {
    std::vector<SourceList*> lanes;
    std::vector<SourceMap*> nested;
    for (SourceTrack* track : trackList) {
        if (track->hasSubTrack()) {
            SourceTrack* sub = track->subTrack();
            lanes.insert(lanes.end(), sub->mediaLists().begin(), sub->mediaLists().end());
            nested.insert(nested.end(), sub->nestedMaps().begin(), sub->nestedMaps().end());
        }
        nested.insert(nested.end(), track->nestedMaps().begin(), track->nestedMaps().end());
        lanes.insert(lanes.end(), track->mediaLists().begin(), track->mediaLists().end());
        lanes.insert(lanes.end(), track->effectLists().begin(), track->effectLists().end());
    }
    for (SourceTrack* track : effectTrackList) {
        lanes.insert(lanes.end(), track->effectLists().begin(), track->effectLists().end());
    }
    // The loop separates two kinds of lane: media lists go to the output whole, while effect lanes
    // are searched for effects that carry an inner track with media of its own.
    for (SourceList* lane : lanes) {
        if (auto* media = dynamic_cast<MediaList*>(lane)) {
            out.push_back(media);
            CollectAttributes(media, attributesOut);
            continue;
        }
        for (PlayerSource* source : lane->sources) {
            if (attributesOut != nullptr) {
                if (ObjectAttribute* attribute = BlockAttribute(source)) {
                    attributesOut->push_back(attribute);
                }
            }
            auto* effect = dynamic_cast<VEffectSource*>(source);
            // A borrowed inner track is skipped, so its lists are not added through this effect.
            if (effect == nullptr || effect->getInnerTrack() == nullptr || effect->isInnerTrackBorrowed()) {
                continue;
            }
            SourceTrack* inner = effect->getInnerTrack();
            nested.insert(nested.end(), inner->nestedMaps().begin(), inner->nestedMaps().end());
            for (SourceList* innerLane : inner->mediaLists()) {
                if (auto* media = dynamic_cast<MediaList*>(innerLane)) {
                    out.push_back(media);
                    CollectAttributes(media, attributesOut);
                }
            }
        }
    }
    // Subtitle tracks contribute attributes but no lists, so prepare does not see their sources.
    if (attributesOut != nullptr) {
        for (SourceTrack* track : subtitleTrackList) {
            for (SourceList* lane : track->mediaLists()) {
                CollectAttributes(lane, attributesOut);
            }
        }
    }
    // Nested maps are walked by gather itself, not getSources, so their lists join this map's
    // output and their own caches stay as they are.
    for (SourceMap* map : nested) {
        map->gather(out, attributesOut);
    }
}

void SourceMap::prepare(ItemWatcher* watcher) {
    for (MediaList* list : sourceLists) {
        for (PlayerSource* source : list->sources) {
            // Validity is checked before each source, so a cancelled watcher stops the loop
            // between files; those already opened are left as they are. A null watcher means no
            // such check.
            if (watcher != nullptr && !watcher->isValid()) {
                return;
            }
            auto* media = dynamic_cast<MediaSource*>(source);
            if (media != nullptr && media->getMediaFile() != nullptr && !media->isPicture()) {
                media->open(watcher);
            }
        }
    }
}
