#pragma once
// Links between video-effect blocks and the clips they apply to ("VIDEO_EFFECT_CONNECT"). An effect
// on a video-effect track is linked to every picture clip (media file or still picture) of the
// main video track and the overlay tracks that it overlaps by a positive length; titles, text
// effects and transitions never get links. Editing commands re-derive the links after they change
// the timeline with these functions and swap them in with VideoEffectConnectSwap.

#include <set>
#include <vector>

#include "model/GraphicItem.h"

class BlockBase;
class TimelineBase;
class TrackBase;
class VideoEffectConnectInfo;

// Ordered by pointer value.
using VideoEffectConnectSet = std::set<VideoEffectConnectInfo*>;
// Tracks to pass over; only membership matters.
using TrackSkipList = std::vector<const TrackBase*>;

// The blocks the block must be linked to: for an effect block the overlapping picture clips of
// the main video and overlay tracks, for a picture clip the overlapping effect blocks. Empty for
// any other block, and for a block that is not on one of those tracks.
std::vector<BlockBase*> FindVideoEffectConnectTargets(TimelineBase* timeline, BlockBase* block,
                                                      const TrackSkipList* skip = nullptr);

// The video-effect link in the list that relates a and b (either order), or, without b, any
// link of a. A link that does not relate exactly two items ends the search. Null when none.
VideoEffectConnectInfo* FindVideoEffectConnect(const GraphicItem::ConnectList* connects, const GraphicItem* a,
                                               const GraphicItem* b = nullptr);

// Adds the block's links whose partner no longer overlaps it.
void CollectStaleVideoEffectConnects(BlockBase* block, VideoEffectConnectSet& connects);

// Adds one new link, neither registered nor attached, for every target the block is not linked to
// yet. The link starts unchecked for an effect that applies to the canvas, and disabled when
// either block lies on a hidden track.
void CollectNewVideoEffectConnects(TimelineBase* timeline, BlockBase* block, VideoEffectConnectSet& connects,
                                   const TrackSkipList* skip = nullptr);
