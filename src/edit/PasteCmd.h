#pragma once
// Pastes fresh copies of the main timeline's copy buffer. The paste time snaps to the nearest clip
// edge of the main video track (a tie goes to the clip's start); clips copied from the main video
// track are laid end to end there and push the following clips along, others keep their relative
// offsets. Without a usable target each clip goes back to its source track, else to the first
// free track of its kind, else to one new track per kind made for the whole paste.
//
// The paste is planned once; undo and redo move the same copies and tracks in and out. While
// undone the command owns the copies, the new tracks and the new effect links.

#include <cstdint>
#include <utility>
#include <vector>

#include "edit/MainTimelineCommand.h"

class BlockResource;
class GraphicItem;
class TimelineClipboard;
class TrackBase;
class TransitionBlock;
class VideoTrack;

class PasteCmd : public MainTimelineCommand {
public:
    // timeMs DBL_MAX: the play-head. target: a track chosen by the user, or null.
    PasteCmd(MainTimeline* timeline, GraphicItem* target, double timeMs);
    ~PasteCmd() override;

    // False when nothing could be pasted.
    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "paste"; }

    double GetPasteTimeMs() const { return timeMs_; }
    int64_t GetIndex() const { return index_; }
    const std::vector<TrackBase*>& GetNewTracks() const { return newTracks_; }

private:
    using Placement = std::pair<TrackBase*, BlockResource*>;

    VideoTrack* MainTrack() const;
    bool IsUsableTarget(const TimelineClipboard& clipboard, TrackBase* target) const;
    void SnapToMainTrack(VideoTrack* main);
    void Plan();
    void LayOutByTarget(const TimelineClipboard& clipboard, TrackBase* target, bool sequential);
    void LayOutBySource(const TimelineClipboard& clipboard);
    void PlaceBySource(const std::string& typeName, TrackBase* source, BlockResource* clone);
    void FitJunctionTransition(VideoTrack* main);
    void PlaceJunctionTransition(double durationMs);
    void CollectConnects(VideoTrack* main);
    bool ShiftMainBlocks(VideoTrack* main, double fromMs, double toMs);

    double pastedLengthMs_;
    double timeMs_ = 0.0;
    int64_t index_ = 0;
    std::vector<TrackBase*> newTracks_;
    std::vector<Placement> placements_;
    bool done_ = false;
    GraphicItem* target_ = nullptr;
    TransitionBlock* junction_ = nullptr;
    double previousDurationMs_;
    double newDurationMs_;
    bool packMain_ = false;
};
