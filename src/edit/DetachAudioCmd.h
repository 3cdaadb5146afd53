#pragma once
// Splits the sound of main-track video clips off onto an audio track: each source clip gets an
// audio-only copy at the same place, on the first unlocked audio track with room for all of them
// or on a new audio track, and the source stops playing its own sound (media type 1).
//
// Only clips that play video with their audio (media type 3) are accepted, so undo can give each
// source back exactly what it played.

#include <vector>

#include "base/CBaseCommand.h"

class AudioTrack;
class BlockBase;
class MainTimeline;
class MediaFileBlock;

class DetachAudioCmd : public CBaseCommand {
public:
    explicit DetachAudioCmd(MainTimeline* timeline) : timeline_(timeline) {}
    // Undone (or never run), deletes the audio copies, or the new track with them. While the
    // detach stands they are the timeline's, or a later command's that took them off.
    ~DetachAudioCmd() override;
    DetachAudioCmd(const DetachAudioCmd&) = delete;
    DetachAudioCmd& operator=(const DetachAudioCmd&) = delete;

    // True when the block was taken: a media clip on the main video track playing video and audio.
    bool AddBlock(BlockBase* block);

    bool Execute(bool first) override;
    bool Unexecute() override;
    const char* GetName() override { return "detach audio"; }

    AudioTrack* GetNewTrack() const { return newTrack_; }
    AudioTrack* GetChosenTrack() const { return chosenTrack_; }
    const std::vector<MediaFileBlock*>& GetAudioClips() const { return audioClips_; }

private:
    AudioTrack* FindRoomyTrack() const;

    AudioTrack* newTrack_ = nullptr;
    AudioTrack* chosenTrack_ = nullptr;
    MainTimeline* timeline_ = nullptr;
    std::vector<MediaFileBlock*> sources_;
    std::vector<MediaFileBlock*> audioClips_;
    bool applied_ = false;  // the detach stands (run, not undone)
};
