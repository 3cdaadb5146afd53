#pragma once
// The merge tools: one per source track and one per source map, made on first use, attached to what
// they serve under "mergetool" and registered under their owner (the video merge that drives them),
// turn the decoded frames of a map's tracks into one frame tree per output time, with transitions,
// effect layers and subtitles on top.
//
// One owner's tools are used from one thread at a time. Releasing an owner's tools deletes them and
// clears their attachments; a track or map that is deleted first detaches its tool, so no deleted
// tool is ever found again.

class FrameNode;
class SourceList;
class SourceMap;
class SourceTrack;

// The attachment key of the tools.
inline constexpr const char* kMergeToolKey = "mergetool";

// The index of the source of `lane` shown at timeline time t: the first not over by t, or the one
// starting at t where one ends there; -1 once the lane is over.
int seekLaneIndex(const SourceList& lane, double t);
void prepareTrack(SourceTrack* track, void* owner, double time);
// A new tree owned by the caller (possibly empty), or null.
FrameNode* getTrackFrame(SourceTrack* track, void* owner, double time);
void prepareMap(SourceMap* map, void* owner, double time);
FrameNode* getMapFrame(SourceMap* map, void* owner, double time);
// Drops the cached pictures of the tools of every track of the map (null: nothing).
void clearMapCaches(SourceMap* map);
// Deletes every tool registered under the owner.
void ReleaseMergeTools(void* owner);
// Called by a track or map that is being deleted with the tool found in its attachments.
void detachMergeTool(void* tool);
