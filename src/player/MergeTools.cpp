/*
 * Turns a time on a track or map into a tree of frame nodes holding pictures, texts and effect
 * layers. A prepare call seeks the lanes to a time and drops the pictures kept so far; later
 * getFrame calls walk the lane indices forward from there, so going back in time takes another
 * prepare. A map asks its tracks, a track asks its lanes, and a nested map or an effect's inner
 * track repeats that path one level down. The tools keeping this state hang on the track or map as
 * an attachment and are deleted per owner by ReleaseMergeTools. Returned nodes belong to the
 * caller.
 */
#include "player/MergeTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "effectapi/IItemVideoEffect.h"
#include "frame/FrameNode.h"
#include "player/SourceMap.h"

namespace {

// In seconds. The seek, the advance, the coverage test and the match of a picture's time share
// this one value, so they agree on which side of an edge a time falls.
constexpr double kMergeToolsTol = kTimeTolerance;

// Common base of the tools for tracks and for maps. Attachments and registries hold tools as
// pointers to this type, so the virtual destructor is what lets a registry delete either kind.
class MergeTool {
public:
    virtual ~MergeTool() = default;
    virtual void prepare(void* owner, double time) = 0;
    virtual FrameNode* getFrame(void* owner, double time) = 0;
    // The served track or map was deleted.
    virtual void forgetTarget() = 0;
};

// Lists the tools by the owner that first asked for them, which is how they are found again for
// deletion. The mutex guards the map of lists, not the tools' own state.
struct Registry {
    std::mutex mutex;
    std::map<void*, std::vector<MergeTool*>> tools;
};

// A function-local static is built at the first call, and C++ makes that first call thread-safe.
// Tracks and maps have separate registries, hence separate locks.
Registry& trackRegistry() {
    static Registry registry;
    return registry;
}

Registry& mapRegistry() {
    static Registry registry;
    return registry;
}

// A new reference to the frame; a marker without picture buffers gets a copy of its properties.
AVFrame* refFrame(const AVFrame* source) {
    // The caller owns the result and must free it. The source frame stays with whoever holds it,
    // which lets a cached picture be handed out repeatedly.
    AVFrame* copy = allocAVFrame();
    if (copy == nullptr) {
        return nullptr;
    }
    // For a frame without buffers av_frame_ref would allocate some and copy picture data, which a
    // marker does not have. The copied format keeps the marker recognisable (videoNode tests for a
    // negative one), and opaque still names its source.
    if (source->buf[0] == nullptr) {
        copy->format = source->format;
        copy->pts = source->pts;
        copy->opaque = source->opaque;
        return copy;
    }
    if (av_frame_ref(copy, source) < 0) {
        freeAVFrame(&copy);
    }
    return copy;
}

// Takes over the children. With an empty list the node is not marked as a group, so callers get a
// blank node to fill instead of null.
FrameNode* newGroup(double time, std::vector<FrameNode*> children) {
    FrameNode* node = FrameNode::create(time);
    // Has to be read before the move on the next line, which leaves the parameter without its
    // children.
    node->isGroup = !children.empty();
    node->children = std::move(children);
    return node;
}

// Adds a track's node to a collection: empty nodes are deleted; a group without group effects
// hands its children over.
void collectNode(std::vector<FrameNode*>& collection, FrameNode* node) {
    if (node == nullptr) {
        return;
    }
    if (node->isEmpty()) {
        delete node;
        return;
    }
    // A group with effects of its own must stay whole, since those effects apply to its children
    // together. Otherwise the level adds nothing: a track yielding a plain group of three adds
    // three entries to the collection.
    if (node->isGroup && node->groupEffects.empty()) {
        collection.insert(collection.end(), node->children.begin(), node->children.end());
        // The children belong to the collection from here on, so the node lets go of them before
        // it is deleted.
        node->children.clear();
        delete node;
        return;
    }
    collection.push_back(node);
}

// Does not return null for an empty collection: it then yields a blank node, to which the callers
// can still attach a time and effects. A single node is returned as it is, without a group around
// it.
FrameNode* singleOrGroup(double time, std::vector<FrameNode*> collection) {
    if (collection.size() == 1) {
        return collection.front();
    }
    return newGroup(time, std::move(collection));
}

// The one rule of which times a source covers: [start, end), a time within the tolerance of either
// edge counting as on it (so that a frame time made of n steps of 1 / rate lands on the edge it
// stands for). A frame at n / rate shows the source exactly when start <= n / rate < end.
bool covers(double start, double end, double t) {
    // With sources [0, 2) and [2, 5), a time a hair below 2 fails the end test of the first and
    // passes the start test of the second. The two tests complement each other at a shared edge,
    // so neighbours neither both show nor both vanish there.
    return t > start - kMergeToolsTol && end - t >= kMergeToolsTol;
}

// Whether t lies inside [start, end) of an effect counted with its speed.
bool effectCovers(const PlayerSource* effect, double t) {
    return covers(effect->getStart(), effect->getEnd(true), t);
}

// Serves one track. It remembers for each lane which source is being shown and which pictures were
// already taken from the lane's queue. Lanes are addressed by their position in the track's lists.
class OverlappedTrackMergeTool : public MergeTool {
public:
    explicit OverlappedTrackMergeTool(SourceTrack* served) : track(served) {}
    ~OverlappedTrackMergeTool() override {
        clearCaches();
        // The attachment is cleared only while it still points here, so another tool put in its
        // place is left alone. After forgetTarget the track pointer is null and the deleted track
        // is not touched.
        if (track != nullptr && track->getAttachment(kMergeToolKey) == static_cast<MergeTool*>(this)) {
            track->setAttachment(kMergeToolKey, nullptr);
        }
    }

    void prepare(void* owner, double t) override;
    FrameNode* getFrame(void* owner, double x) override;
    void forgetTarget() override { track = nullptr; }

    // Advances the effect indices at t (the map's effect tracks).
    void advanceEffects(double t) { advance(effectIndex, track->effectLists(), t); }
    // Effect layers of the effect lanes at t.
    std::vector<EffectLayer> collectEffectLayers(bool tickedOnly, double t);
    // Frees the pictures taken from the queues but leaves the lane indices as they are.
    void clearCaches();

private:
    int seekLane(const SourceList* lane, double t) const;
    void seekLanes(std::vector<int>& indices, std::vector<SourceList*>& lanes, double t);
    void advance(std::vector<int>& indices, std::vector<SourceList*>& lanes, double t);
    void leaveSource(PlayerSource* source);
    void dropLane(int lane);
    AVFrame* fetchFrame(int lane, double x);
    FrameNode* videoNode(int lane, VideoSource* source, double x);
    EffectLayer buildLayer(PlayerSource* source, double t);

    SourceTrack* track = nullptr;
    // One entry per media lane: the position of the current source in that lane, or -1 for none. A
    // size that differs from the track's lane count tells getFrame that a prepare is needed.
    std::vector<int> mediaIndex;
    std::vector<int> effectIndex;
    // By lane, the picture last reached. The map owns the frame, and callers get references of
    // their own.
    std::map<int, AVFrame*> currentFrames;
    // By lane, a picture taken from the queue too early: its time lies after the one asked for. It
    // is owned here and is used before the queue is asked again.
    std::map<int, AVFrame*> pendingFrames;
    // Set by prepare and passed on to inner tracks, because building effect layers takes no owner
    // argument.
    void* lastOwner = nullptr;
};

// Serves one map. It keeps no position or pictures itself; those live in the tools of the map's
// tracks.
class SourceMapMergeTool : public MergeTool {
public:
    explicit SourceMapMergeTool(SourceMap* served) : map(served) {}
    ~SourceMapMergeTool() override {
        if (map != nullptr && map->getAttachment(kMergeToolKey) == static_cast<MergeTool*>(this)) {
            map->setAttachment(kMergeToolKey, nullptr);
        }
    }
    void prepare(void* owner, double t) override;
    FrameNode* getFrame(void* owner, double x) override;
    void forgetTarget() override { map = nullptr; }

private:
    SourceMap* map = nullptr;
};

// Returns the target's tool, making it on first use. An existing tool is returned whichever owner
// asks, so it stays listed under the owner that caused it to be made. The result is null when the
// attachment is a tool of another type, which is why callers test it.
template <typename Tool, typename Target>
Tool* findOrMakeTool(Target* target, void* owner, Registry& registry) {
    if (void* found = target->getAttachment(kMergeToolKey)) {
        return dynamic_cast<Tool*>(static_cast<MergeTool*>(found));
    }
    auto* tool = new Tool(target);
    {
        std::lock_guard<std::mutex> guard(registry.mutex);
        registry.tools[owner].push_back(tool);
    }
    // Stored as a pointer to the base because it comes back as void*, and the cast back must name
    // the same type that went in.
    target->setAttachment(kMergeToolKey, static_cast<MergeTool*>(tool));
    return tool;
}

OverlappedTrackMergeTool* trackTool(SourceTrack* track, void* owner) {
    return findOrMakeTool<OverlappedTrackMergeTool>(track, owner, trackRegistry());
}

// Looks without making: a track that has no tool yet has no cached pictures to clear either.
OverlappedTrackMergeTool* existingTrackTool(SourceTrack* track) {
    void* found = track->getAttachment(kMergeToolKey);
    return found != nullptr ? dynamic_cast<OverlappedTrackMergeTool*>(static_cast<MergeTool*>(found)) : nullptr;
}

// ---- OverlappedTrackMergeTool ----

int OverlappedTrackMergeTool::seekLane(const SourceList* lane, double t) const {
    return seekLaneIndex(*lane, t);
}

// Gives each lane a fresh index at t, then sends the same time down to the nested content. It
// relies on lastOwner being set already, as tools made for that content are registered under it.
void OverlappedTrackMergeTool::seekLanes(std::vector<int>& indices, std::vector<SourceList*>& lanes, double t) {
    indices.clear();
    for (SourceList* lane : lanes) {
        indices.push_back(seekLane(lane, t));
    }
    // The nested maps and the inner tracks of the track's content are prepared for the same time.
    for (SourceMap* nested : track->nestedMaps()) {
        prepareMap(nested, lastOwner, t);
    }
    for (PlayerSource* carrier : track->carriers()) {
        auto* effect = dynamic_cast<VEffectSource*>(carrier);
        if (effect != nullptr && effect->getInnerTrack() != nullptr) {
            prepareTrack(effect->getInnerTrack(), lastOwner, t);
        }
    }
}

void OverlappedTrackMergeTool::prepare(void* owner, double t) {
    // Must come before the seeks, which hand lastOwner to the nested maps and inner tracks.
    lastOwner = owner;
    if (track == nullptr) {
        return;
    }
    seekLanes(mediaIndex, track->mediaLists(), t);
    seekLanes(effectIndex, track->effectLists(), t);
    // The kept pictures belong to the position before the seek. Left in place, one of them could
    // be repeated as the current picture at the new time.
    clearCaches();
}

// Frees the pictures cached below a source that playback has passed. For a plain video or text
// source there is nothing to do, as a lane's own pictures are kept per lane and not per source.
void OverlappedTrackMergeTool::leaveSource(PlayerSource* source) {
    if (auto* nested = dynamic_cast<SourceMap*>(source)) {
        clearMapCaches(nested);
    } else if (auto* effect = dynamic_cast<VEffectSource*>(source); effect && effect->getInnerTrack()) {
        if (OverlappedTrackMergeTool* inner = existingTrackTool(effect->getInnerTrack())) {
            inner->clearCaches();
        }
    }
}

// Moves indices forward only. A lane at -1 stays there until the next seek, and the index stops at
// the last source even when t lies past its end; the coverage test in getFrame then hides it.
void OverlappedTrackMergeTool::advance(std::vector<int>& indices, std::vector<SourceList*>& lanes, double t) {
    for (size_t i = 0; i < indices.size() && i < lanes.size(); ++i) {
        const auto& sources = lanes[i]->sources;
        // On to the last source that has started by t: a source shorter than a frame (a piece of a
        // transition's layout) may start and end between two frame times and is then passed over.
        while (true) {
            const int k = indices[i];
            if (k < 0 || static_cast<size_t>(k) + 1 >= sources.size()) {
                break;
            }
            size_t next = static_cast<size_t>(k) + 1;
            // A source of practically no length is stepped over. With A [0, 2), Z [2, 2) and B [2,
            // 5), at t = 2 the index goes from A straight to B. If Z is the last source, the index
            // stays on A.
            if (sources[next]->getFileDuration() < kMergeToolsTol) {
                if (next + 1 >= sources.size()) {
                    break;
                }
                ++next;
            }
            // The same edge as the start test in covers, so the index moves on at the time from
            // which the next source counts as shown.
            if (!(t > sources[next]->getStart() - kMergeToolsTol)) {
                break;
            }
            leaveSource(sources[static_cast<size_t>(k)]);
            indices[i] = static_cast<int>(next);
        }
    }
}

// Forgets the lane's pictures, both the current one and the one taken early, so nothing old is
// repeated when the lane shows something again.
void OverlappedTrackMergeTool::dropLane(int lane) {
    for (auto* frames : {&currentFrames, &pendingFrames}) {
        const auto found = frames->find(lane);
        if (found != frames->end()) {
            freeAVFrame(&found->second);
            frames->erase(found);
        }
    }
}

void OverlappedTrackMergeTool::clearCaches() {
    for (auto* frames : {&currentFrames, &pendingFrames}) {
        for (auto& entry : *frames) {
            freeAVFrame(&entry.second);
        }
        frames->clear();
    }
}

// Finds the picture to show at x: the one whose time matches, or else the last one before x. At 25
// pictures a second and x = 0.06, the pictures at 0 and 0.04 become current in turn, the one at
// 0.08 is set aside as pending, and 0.04 is returned. A later call for 0.08 takes the pending
// picture first. The caller owns the returned reference.
AVFrame* OverlappedTrackMergeTool::fetchFrame(int lane, double x) {
    auto* list = dynamic_cast<MediaList*>(track->mediaLists()[static_cast<size_t>(lane)]);
    if (list == nullptr || list->sources.empty()) {
        return nullptr;
    }
    // Outside the span of the lane nothing is taken from the queue, so its pictures remain for
    // times the lane does cover.
    if (list->sources.front()->getStart() - x >= kMergeToolsTol || x - list->sources.back()->getEnd(true) >= kMergeToolsTol) {
        return nullptr;
    }
    // Takes ownership of the frame and frees the one it replaces.
    auto setCurrent = [this, lane](AVFrame* frame) {
        AVFrame*& slot = currentFrames[lane];
        freeAVFrame(&slot);
        slot = frame;
    };
    while (true) {
        AVFrame* frame = nullptr;
        if (const auto pending = pendingFrames.find(lane); pending != pendingFrames.end()) {
            frame = pending->second;
            pendingFrames.erase(pending);
        } else {
            frame = list->frameQueue().pop(true);
        }
        // The queue had nothing to give: the current picture is repeated if there is one,
        // otherwise the lane has no picture.
        if (frame == nullptr) {
            const auto current = currentFrames.find(lane);
            return current != currentFrames.end() && current->second != nullptr ? refFrame(current->second) : nullptr;
        }
        const double time = static_cast<double>(frame->pts) / 1000000.0;
        if (std::fabs(time - x) < kMergeToolsTol) {
            setCurrent(frame);
            return refFrame(frame);
        }
        // The picture is early. With a current picture to show meanwhile, it waits as pending;
        // without one, as right after a seek, it is shown at once rather than leaving the lane
        // blank.
        if (time > x) {
            const auto current = currentFrames.find(lane);
            if (current != currentFrames.end() && current->second != nullptr) {
                AVFrame*& slot = pendingFrames[lane];
                freeAVFrame(&slot);
                slot = frame;
                return refFrame(current->second);
            }
            setCurrent(frame);
            return refFrame(frame);
        }
        // Older than x: it becomes current in case no closer one follows, and the loop goes on to
        // the next.
        setCurrent(frame);
    }
}

// Describes one effect at t, with the pictures of its inner track if it has one. A layer whose
// effect is null is not usable. It may still carry nodes, when the effect object is not a video
// effect, so callers delete those before dropping it.
EffectLayer OverlappedTrackMergeTool::buildLayer(PlayerSource* source, double t) {
    EffectLayer layer;
    auto* effect = dynamic_cast<VEffectSource*>(source);
    if (effect == nullptr || effect->getEffect() == nullptr) {
        return layer;
    }
    layer.effect = dynamic_cast<IItemVideoEffect*>(effect->getEffect());
    const double length = effect->getFileDuration();
    // Runs from 0 to 1 over the effect: started at 10 with length 2, t = 10.5 gives 0.25. A length
    // of zero gives 0 instead of a division by zero, and times outside are held at the ends.
    layer.progress = length > 0.0 ? std::clamp((t - effect->getStart()) / length, 0.0, 1.0) : 0.0;
    layer.duration = length;
    if (effect->getInnerTrack() == nullptr) {
        return layer;
    }
    FrameNode* node = getTrackFrame(effect->getInnerTrack(), lastOwner, t);
    if (node == nullptr) {
        return layer;
    }
    if (node->isEmpty()) {
        delete node;
        return layer;
    }
    std::vector<FrameNode*> nodes;
    // The inner track's result stays one input when the effect has a from or a to, or when it is
    // no group. Otherwise each child becomes an input of its own.
    if (!node->isGroup || effect->getFrom() != nullptr || effect->getTo() != nullptr) {
        nodes.push_back(node);
    } else {
        nodes = std::move(node->children);
        node->children.clear();
        delete node;
    }
    for (FrameNode* inner : nodes) {
        // Each input is wrapped in a group of one, so the layer's nodes have the same shape
        // whether they came from a group or not.
        layer.nodes.push_back(newGroup(t, {inner}));
    }
    return layer;
}

// Uses the indices as they stand, so advance must have run for this time first. The coverage test
// is still needed, because an index also rests on a source that is already over or has not begun.
std::vector<EffectLayer> OverlappedTrackMergeTool::collectEffectLayers(bool tickedOnly, double t) {
    std::vector<EffectLayer> layers;
    if (track == nullptr) {
        return layers;
    }
    auto& lanes = track->effectLists();
    for (size_t i = 0; i < effectIndex.size() && i < lanes.size(); ++i) {
        const int k = effectIndex[i];
        if (k < 0 || static_cast<size_t>(k) >= lanes[i]->sources.size()) {
            continue;
        }
        PlayerSource* source = lanes[i]->sources[static_cast<size_t>(k)];
        auto* effect = dynamic_cast<VEffectSource*>(source);
        // With tickedOnly, effects that are not ticked are left out. Sources without an effect
        // pass here and are dropped below, since their layer has none.
        const bool used = effect == nullptr || effect->getEffect() == nullptr || !tickedOnly || effect->isTicked();
        if (!used || !effectCovers(source, t)) {
            continue;
        }
        EffectLayer layer = buildLayer(source, t);
        if (layer.effect != nullptr) {
            layers.push_back(std::move(layer));
        } else {
            for (FrameNode* node : layer.nodes) {
                delete node;
            }
        }
    }
    return layers;
}

// Null means there was no picture at all; a node without a frame means the lane has a gap here.
// The collection step discards both.
FrameNode* OverlappedTrackMergeTool::videoNode(int lane, VideoSource* source, double x) {
    AVFrame* picture = fetchFrame(lane, source->fromParentTime(x));
    if (picture == nullptr) {
        dropLane(lane);
        return nullptr;
    }
    // The decoder names the source a frame came from in its opaque pointer.
    if (picture->opaque != nullptr) {
        if (auto* from = dynamic_cast<VideoSource*>(static_cast<PlayerSource*>(picture->opaque))) {
            source = from;
        }
    }
    // Worked out again after the source may have been exchanged for the one the picture came from,
    // as the change of time depends on the source.
    const double local = source->fromParentTime(x);
    FrameNode* node = FrameNode::create(x);
    if (picture->format < 0) {
        freeAVFrame(&picture);  // a gap marker: nothing to show
        return node;
    }
    // The node takes over the reference made by fetchFrame, so it is not freed here.
    node->frame = picture;
    node->videoAttribute = dynamic_cast<CVideoAttribute*>(source->getAttribute());
    node->mediaSource = source;
    node->blockItem = source->getItem();
    node->blockTime = local - source->getStart();
    node->sourceFlag = source->isAuxiliary();
    node->still = source->getMediaFile() != nullptr && source->getMediaFile()->kind == FILE_KIND_PICTURE;
    if (source->getMediaFile() != nullptr && source->getMediaFile()->displayAspect > 0) {
        node->displayAspect = source->getMediaFile()->displayAspect;
    }
    node->colour = source->colour;
    for (VEffectSource* effect : source->getEffects()) {
        if (effect != nullptr && (effect->isPrivateCopy() || effectCovers(effect, x))) {
            EffectLayer layer = buildLayer(effect, local);
            if (layer.effect != nullptr) {
                node->clipEffects.push_back(std::move(layer));
            } else {
                for (FrameNode* inner : layer.nodes) {
                    delete inner;
                }
            }
        }
    }
    // From the time on the lane to the time in the file: with the source starting at 10, file
    // start 3 and local 12, this gives 5. A speed attribute then maps that play time to the file
    // time.
    node->sourceTime = local - source->getStart() + source->getFileStart();
    if (source->getSpeedAttribute() != nullptr) {
        node->sourceTime = source->getSpeedAttribute()->playTimeToFileTime(node->sourceTime);
    }
    return node;
}

FrameNode* OverlappedTrackMergeTool::getFrame(void* owner, double x) {
    if (track == nullptr) {
        return nullptr;
    }
    auto& lanes = track->mediaLists();
    if (mediaIndex.size() != lanes.size() || effectIndex.size() != track->effectLists().size()) {
        // A newly made tool has empty indices, and the lane count may have changed since the last
        // seek. Both show as a size mismatch and lead to a seek at x before the indices are used.
        prepare(owner, x);  // made on demand: find the sources of this time first
    }
    advance(mediaIndex, lanes, x);
    advance(effectIndex, track->effectLists(), x);
    std::vector<FrameNode*> collection;
    for (size_t c = 0; c < lanes.size(); ++c) {
        const int lane = static_cast<int>(c);
        const int k = mediaIndex[c];
        if (k < 0 || static_cast<size_t>(k) >= lanes[c]->sources.size()) {
            // No source on this lane at x, so its pictures are let go. A source that merely does
            // not cover x is treated differently below and keeps them.
            dropLane(lane);
            continue;
        }
        PlayerSource* source = lanes[c]->sources[static_cast<size_t>(k)];
        FrameNode* node = nullptr;
        if (!covers(source->getStart(), source->getEnd(true), x)) {
            // At the end of the lane's source (or in a gap after it): nothing of it shows. The lane's
            // pictures stay queued and cached for the times that follow.
        } else if (auto* video = dynamic_cast<VideoSource*>(source)) {
            node = videoNode(lane, video, x);
        } else if (auto* text = dynamic_cast<TextSource*>(source)) {
            const double local = text->fromParentTime(x);
            if (covers(text->getStart(), text->getEnd(false), local)) {
                node = FrameNode::create(x);
                node->textSource = text;
                node->titleAttribute = text->getAttribute();
                node->blockItem = text->getItem();
                node->sourceTime = local - text->getStart() + text->getFileStart();
            }
        } else if (auto* nested = dynamic_cast<SourceMap*>(source)) {
            node = getMapFrame(nested, owner, nested->fromParentTime(x));
        }
        collectNode(collection, node);
    }
    FrameNode* result = singleOrGroup(x, std::move(collection));
    // A lone child is returned itself, and one from a nested map carries that map's own time, so
    // the time is set again in terms of this track.
    result->time = x;
    for (EffectLayer& layer : collectEffectLayers(false, x)) {
        result->groupEffects.push_back(std::move(layer));
    }
    return result;
}

// ---- SourceMapMergeTool ----

void SourceMapMergeTool::prepare(void* owner, double t) {
    if (map == nullptr) {
        return;
    }
    for (const auto* tracks : {&map->tracks(), &map->effectTracks(), &map->subtitleTracks()}) {
        for (SourceTrack* track : *tracks) {
            prepareTrack(track, owner, t);
        }
    }
}

FrameNode* SourceMapMergeTool::getFrame(void* owner, double x) {
    if (map == nullptr) {
        return nullptr;
    }
    // Tracks count time from the start of their map: for a map starting at 4, x = 5.5 asks the
    // tracks for 1.5.
    const double local = x - map->getStart();
    std::vector<FrameNode*> collection;
    for (SourceTrack* track : map->tracks()) {
        collectNode(collection, getTrackFrame(track, owner, local));
    }
    // Not null even when no track shows a thing, so the effect layers below have a node to go on.
    FrameNode* base = singleOrGroup(x, std::move(collection));
    for (SourceTrack* track : map->effectTracks()) {
        OverlappedTrackMergeTool* tool = trackTool(track, owner);
        if (tool == nullptr) {
            continue;
        }
        tool->advanceEffects(x);
        for (EffectLayer& layer : tool->collectEffectLayers(true, local)) {
            base->groupEffects.push_back(std::move(layer));
        }
    }
    std::vector<FrameNode*> subtitles;
    for (SourceTrack* track : map->subtitleTracks()) {
        FrameNode* node = getTrackFrame(track, owner, local);
        if (node == nullptr) {
            continue;
        }
        if (node->isEmpty()) {
            delete node;
        } else {
            subtitles.push_back(node);
        }
    }
    // The subtitles are put beside the base, after it received the map's effect layers, so those
    // layers do not take in the subtitles. Without subtitles the base is returned without an extra
    // level.
    FrameNode* result = base;
    if (!subtitles.empty()) {
        std::vector<FrameNode*> children{base};
        children.insert(children.end(), subtitles.begin(), subtitles.end());
        result = newGroup(x, std::move(children));
    }
    result->time = x;
    return result;
}

// Deletes the owner's tools; an unknown owner is a no-op. The lock is held while the destructors
// run and is not recursive, so a tool's destructor must not make or look up tools through the same
// registry.
void releaseRegistry(Registry& registry, void* owner) {
    std::lock_guard<std::mutex> guard(registry.mutex);
    const auto found = registry.tools.find(owner);
    if (found == registry.tools.end()) {
        return;
    }
    for (MergeTool* tool : found->second) {
        delete tool;
    }
    registry.tools.erase(found);
}

}  // namespace

// A lane holds sources in the order of their starts, none overlapping the next by more than the
// tolerance: no source ends later than the tolerance after the end of one that starts after it. The
// first source not over at t (as a walk from the lane's start finds it) is then found by halving on
// the starts to the first source starting after t (not over), then stepping back over the few that
// end within kSeekMargin before t; every source before those is over.
int seekLaneIndex(const SourceList& lane, double t) {
    constexpr double kSeekMargin = 1e-3;  // far over the tolerance at any speed of a nested map
    const auto& sources = lane.sources;
    const auto startedBy = std::partition_point(sources.begin(), sources.end(),
                                                [t](const PlayerSource* source) { return source->getTimelineStart() <= t; });
    auto first = startedBy;
    for (auto it = startedBy; it != sources.begin();) {
        --it;
        const double over = t - (*it)->getTimelineEnd();
        if (over < kMergeToolsTol) {
            first = it;
        }
        if (over >= kSeekMargin) {
            break;
        }
    }
    // The lane is empty or its last source is over at t. Callers read the negative index as no
    // source.
    if (first == sources.end()) {
        return -1;
    }
    const auto i = static_cast<int>(first - sources.begin());
    // With [0, 2) and [2, 5) at t = 2, stepping back arrives at the first source, which ends at t,
    // and the result moves on to index 1. If the next source starts later, or there is none, the
    // index stays on the ended source and covers keeps it from showing.
    if ((*first)->getTimelineEnd() - t >= kMergeToolsTol || std::next(first) == sources.end()) {
        return i;
    }
    // It ends at t: the source starting there is the one shown, if there is one.
    return std::fabs((*std::next(first))->getTimelineStart() - t) < kMergeToolsTol ? i + 1 : i;
}

void prepareTrack(SourceTrack* track, void* owner, double time) {
    if (track == nullptr) {
        return;
    }
    if (OverlappedTrackMergeTool* tool = trackTool(track, owner)) {
        tool->prepare(owner, time);
    }
}

// Makes the track's tool if needed, so it works without an earlier prepareTrack. The time is in
// the track's own terms, and the caller owns the node; null comes back for a null track.
FrameNode* getTrackFrame(SourceTrack* track, void* owner, double time) {
    if (track == nullptr) {
        return nullptr;
    }
    OverlappedTrackMergeTool* tool = trackTool(track, owner);
    return tool != nullptr ? tool->getFrame(owner, time) : nullptr;
}

void prepareMap(SourceMap* map, void* owner, double time) {
    if (map == nullptr) {
        return;
    }
    if (auto* tool = findOrMakeTool<SourceMapMergeTool>(map, owner, mapRegistry())) {
        tool->prepare(owner, time);
    }
}

FrameNode* getMapFrame(SourceMap* map, void* owner, double time) {
    if (map == nullptr) {
        return nullptr;
    }
    auto* tool = findOrMakeTool<SourceMapMergeTool>(map, owner, mapRegistry());
    return tool != nullptr ? tool->getFrame(owner, time) : nullptr;
}

// Frees the pictures kept by the tools of the map's tracks while leaving tools and indices in
// place. Tracks without a tool are passed over.
void clearMapCaches(SourceMap* map) {
    if (map == nullptr) {
        return;
    }
    for (const auto* tracks : {&map->tracks(), &map->effectTracks(), &map->subtitleTracks()}) {
        for (SourceTrack* track : *tracks) {
            if (OverlappedTrackMergeTool* tool = existingTrackTool(track)) {
                tool->clearCaches();
            }
        }
    }
}

// Tracks and maps outlive this call: each tool clears its attachment as it goes. A later request
// makes a new tool, which has no indices yet and so seeks for itself.
void ReleaseMergeTools(void* owner) {
    releaseRegistry(mapRegistry(), owner);
    releaseRegistry(trackRegistry(), owner);
}

// For a track or map that is being deleted. The tool stays in its registry and is deleted with its
// owner's others, but no longer reaches for its target. The pointer must be the one stored as the
// attachment.
void detachMergeTool(void* tool) {
    if (tool != nullptr) {
        static_cast<MergeTool*>(tool)->forgetTarget();
    }
}
