/*
 * Streams come from a stored function that runs inside ProbeFormat, so they are built when the
 * resource is probed and not when it is constructed. The static builders return owned tracks for
 * that function to hand over, and ProbeFormat moves them into the list the base class gives access
 * to. Make joins the steps: it wraps a fill function as the maker, constructs the resource and
 * calls GetInfo with the path before returning it.
 */
#pragma once
// A media resource whose probe hands over prepared stream records instead of reading a file, so
// tests can give the resource any stream layout.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resource/CAudioTrack.h"
#include "resource/CSubtitleTrack.h"
#include "resource/CVideoTrack.h"
#include "resource/MediaFileResource.h"

class ProbedMediaFile : public MediaFileResource {
public:
    using TrackMaker = std::function<std::vector<std::unique_ptr<CTrack>>()>;

    explicit ProbedMediaFile(TrackMaker makeTracks, double containerDurationSec = -1,
                             bool probeSucceeds = true)
        : MediaFileResource(nullptr, nullptr),
          makeTracks_(std::move(makeTracks)),
          containerDurationSec_(containerDurationSec),
          probeSucceeds_(probeSucceeds) {}

    std::string OpenWith() override { return "TEST"; }
    Thumbnail* GetThumbnail() override { return nullptr; }
    bool ProbeFormat() override {
        // A failing probe leaves before the maker runs, so it sets no duration, track or title.
        if (!probeSucceeds_) {
            return false;
        }
        // A negative value, the default, means no container duration and SetDuration is not
        // called; 0 counts as a duration and is passed on.
        if (containerDurationSec_ >= 0) {
            SetDuration(containerDurationSec_);
        }
        for (auto& track : makeTracks_()) {
            Tracks().push_back(std::move(track));
        }
        MetadataMap()["title"] = "probed";
        return true;
    }

    static std::unique_ptr<CTrack> Video(int index, double durationSec, TrackRational rate, bool best = true,
                                         bool coverArt = false, TrackRational average = {0, 0}) {
        auto track = std::make_unique<CVideoTrack>();
        track->SetIndex(index);
        track->SetDuration(durationSec);
        track->SetWidth(160);
        track->SetHeight(90);
        track->SetFrameRate(rate.num, rate.den);
        // A zero denominator stands for no average rate: the default {0, 0} skips the call, while
        // {30000, 1001} is passed on.
        if (average.den != 0) {
            track->SetAvgFrameRate(average.num, average.den);
        }
        track->SetCoverArt(coverArt);
        if (best) {
            track->SetBestTrack();
        }
        return track;
    }

    static std::unique_ptr<CTrack> Audio(int index, double durationSec, bool best = true) {
        auto track = std::make_unique<CAudioTrack>();
        track->SetIndex(index);
        track->SetDuration(durationSec);
        track->SetSamplerate(44100);
        if (best) {
            track->SetBestTrack();
        }
        return track;
    }

    static std::unique_ptr<CTrack> Subtitle(int index, double durationSec) {
        auto track = std::make_unique<CSubtitleTrack>();
        track->SetIndex(index);
        track->SetDuration(durationSec);
        return track;
    }

    // Convenience: a resource probed at `path` with the given streams.
    static std::unique_ptr<ProbedMediaFile> Make(
        const std::string& path, double containerDurationSec,
        std::function<void(std::vector<std::unique_ptr<CTrack>>&)> fill) {
        auto resource = std::make_unique<ProbedMediaFile>(
            [fill] {
                // Each run starts with an empty vector. fill is captured by copy and so outlives
                // this call; anything it refers to must last as long as the resource may be
                // probed.
                std::vector<std::unique_ptr<CTrack>> tracks;
                fill(tracks);
                return tracks;
            },
            containerDurationSec);
        resource->GetInfo(path.c_str());
        return resource;
    }

private:
    TrackMaker makeTracks_;
    double containerDurationSec_ = -1;
    bool probeSucceeds_ = true;
};
