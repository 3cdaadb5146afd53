#pragma once
// What the audio export window needs of a timeline track: its kind, name, visibility, mute, volume,
// length and the export-audio flag the engine mixes by. The timeline's track wrappers give it
// through AudioExportTrackOf, so the window does not depend on the timeline's interface library.

#include <QString>

#include <memory>
#include <vector>

#include "bridge/TimelineWrapper.h"

class AudioExportTrack {
public:
    virtual ~AudioExportTrack() = default;
    // 1 the main video track; other values audio-carrying tracks.
    virtual int type() const = 0;
    // A translation key.
    virtual QString name() const = 0;
    virtual bool visibled() const = 0;
    virtual bool mute() const = 0;
    // The volume in per cent.
    virtual int opacity() const = 0;
    // The end of the track's last clip, ms.
    virtual double duration() const = 0;
    virtual bool isExportAudio() const = 0;
    virtual void setExportAudio(bool exportAudio) = 0;
};

// A track wrapper type with the members above, seen as an AudioExportTrack.
template <class TrackWrapper>
class AudioExportTrackOf : public AudioExportTrack {
public:
    explicit AudioExportTrackOf(std::shared_ptr<TrackWrapper> track) : track_(std::move(track)) {}
    int type() const override { return track_->type(); }
    QString name() const override { return track_->name(); }
    bool visibled() const override { return track_->visibled(); }
    bool mute() const override { return track_->mute(); }
    int opacity() const override { return track_->opacity(); }
    double duration() const override { return track_->duration(); }
    bool isExportAudio() const override { return track_->isExportAudio(); }
    void setExportAudio(bool exportAudio) override { track_->setExportAudio(exportAudio); }
    TrackWrapper* track() const { return track_.get(); }

private:
    std::shared_ptr<TrackWrapper> track_;
};

// The timeline's usable audio tracks (in the engine's order) whose mirrors are `TrackWrapper`s.
template <class TrackWrapper>
std::vector<std::shared_ptr<AudioExportTrack>> AudioExportTracksOf(const TimelineWrapper& timeline) {
    std::vector<std::shared_ptr<AudioExportTrack>> tracks;
    for (const auto& mirror : timeline.getUseableAudioTrack()) {
        if (auto track = std::dynamic_pointer_cast<TrackWrapper>(mirror)) {
            tracks.push_back(std::make_shared<AudioExportTrackOf<TrackWrapper>>(std::move(track)));
        }
    }
    return tracks;
}
