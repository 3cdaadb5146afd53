#pragma once
// The links between video-effect blocks and the clips they lie over ("VIDEO_EFFECT_CONNECT"), as
// the editing commands re-derive them after they change the timeline, and the two link sets each
// such command keeps: the links it made and the links it took away.

#include <set>
#include <vector>

#include "core/GraphicItem.h"

class BlockBase;
class TimelineBase;
class TrackBase;
class VideoEffectConnectInfo;

using VideoEffectConnectSet = std::set<VideoEffectConnectInfo*>;
using TrackSkipList = std::vector<const TrackBase*>;

// The blocks the block must be linked to: for an effect, the clips of the main video and overlay
// tracks it overlaps (titles excepted); for a media or picture clip, the effects it overlaps.
// Only blocks on the main video, overlay and effect tracks have targets.
std::vector<BlockBase*> FindVideoEffectConnectTargets(TimelineBase* timeline, BlockBase* block,
                                                      const TrackSkipList* skip = nullptr);
// The link of the list relating a and b (or a and anything without b); a link that does not relate
// exactly two items ends the search.
VideoEffectConnectInfo* FindVideoEffectConnect(const GraphicItem::ConnectList* list, const GraphicItem* a,
                                               const GraphicItem* b = nullptr);
// Adds the block's links whose partner no longer overlaps it.
void CollectStaleVideoEffectConnects(BlockBase* block, VideoEffectConnectSet& out);
// Adds a new, unregistered link for every target the block is not linked to yet.
void CollectNewVideoEffectConnects(TimelineBase* timeline, BlockBase* block, VideoEffectConnectSet& out,
                                   const TrackSkipList* skip = nullptr);

// The links a command made and took away. After a run the taken ones are off the timeline and
// belong to the command; after an undo the made ones are.
class EffectConnectSets {
public:
    EffectConnectSets() = default;
    ~EffectConnectSets();
    EffectConnectSets(const EffectConnectSets&) = delete;
    EffectConnectSets& operator=(const EffectConnectSets&) = delete;

    // Takes the leaving links off the timeline and registers and attaches the entering ones;
    // run = true after a run (the taken links leave), false after an undo.
    void Swap(TimelineBase* timeline, bool run);
    bool IsEmpty() const { return added.empty() && removed.empty(); }

    VideoEffectConnectSet added;
    VideoEffectConnectSet removed;
    bool undone = false;
};
