#pragma once
// The timeline of a case of CoveredFrames.h over the real model and media made by FFmpeg's lavfi: a
// grey clip of the canvas's size on the main track, the blue clip and the title (a title package
// written on the spot, without animations) on the overlay track, and an SRT file of the case's cues
// on the subtitle track. The subtitle library must be installed and the fonts scanned.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/StrFileBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TitleBlock.h"
#include "model/VideoTrack.h"
#include "resource/MediaFileResource.h"
#include "resource/SubtitleFileResource.h"
#include "resource/TextEffectConfig.h"
#include "resource/TitleResource.h"
#include "support/CoveredFrames.h"
#include "support/MediaFixtures.h"
#include "support/SpawnCapture.h"

namespace fwtest {

class CoverageTimeline {
public:
    // Builds the case's timeline with its files in `folder`; false (with a failure) when a step fails.
    bool Build(const CoverageCase& c, const std::string& folder, int width, int height) {
        timeline_.reset();
        timeline_ = std::make_unique<MainTimeline>(nullptr);
        timeline_->InitDefaultTracks();
        OverlayTrack* overlay = nullptr;
        SubtitleTrack* subtitles = nullptr;
        for (int i = 0; i < timeline_->GetChildCount(); ++i) {
            overlay = overlay != nullptr ? overlay : dynamic_cast<OverlayTrack*>(timeline_->GetChild(i));
            subtitles = subtitles != nullptr ? subtitles : dynamic_cast<SubtitleTrack*>(timeline_->GetChild(i));
        }
        if (overlay == nullptr || subtitles == nullptr || timeline_->GetMainVideoTrack() == nullptr) {
            ADD_FAILURE() << "a new timeline has a main, an overlay and a subtitle track";
            return false;
        }
        MediaFileResource* grey = Clip(folder + "/" + c.name + "-grey.mp4", "0x808080", kCoverageSpanMs,
                                       std::to_string(width) + "x" + std::to_string(height), 100);
        MediaFileResource* blue = Clip(folder + "/" + c.name + "-blue.mp4", "0x0000FF", c.overlay.lengthMs(), "64x36", 1000);
        if (grey == nullptr || blue == nullptr) {
            return false;
        }
        auto* base = new MediaFileBlock(grey);
        auto* inset = new MediaFileBlock(blue);
        if (!base->InitAttribute() || !timeline_->GetMainVideoTrack()->AddBlock(base, 0.0) || !inset->InitAttribute() ||
            !overlay->AddBlock(inset, c.overlay.startMs)) {
            ADD_FAILURE() << "the clips are not on their tracks";
            return false;
        }

        const std::string package = folder + "/" + c.name + "-title";
        std::filesystem::create_directories(package);
        auto* config = new TextEffectConfig();
        config->folder = package;
        config->type = "editor";
        config->init = package + "/template.json";
        config->initdurMs = static_cast<int>(c.title.lengthMs());
        std::ofstream(config->init) << StillTitleTemplate();
        resources_.push_back(std::make_unique<TitleResource>(nullptr, config));
        auto* title = new TitleBlock(static_cast<SubtitleResource*>(resources_.back().get()));
        if (!title->InitAttribute()) {
            ADD_FAILURE() << "no title attribute";
            delete title;
            return false;
        }
        title->SetDuration(c.title.lengthMs());
        if (!overlay->AddBlock(title, c.title.startMs)) {
            ADD_FAILURE() << "the title is not on the overlay track";
            return false;
        }
        EXPECT_NEAR(title->GetStart(), c.title.startMs, 1e-9);
        EXPECT_NEAR(title->GetDuration(), c.title.lengthMs(), 1e-9);

        const std::string srt = folder + "/" + c.name + ".srt";
        std::ofstream(srt) << SrtOf(c.cues, kCueClipStartMs);
        MediaFileResource* media = CreateMediaFileResource(nullptr, srt.c_str(), nullptr);
        if (media == nullptr) {
            ADD_FAILURE() << "no resource for " << srt;
            return false;
        }
        resources_.push_back(std::make_unique<SubtitleFileResource>(nullptr, media, nullptr));  // takes the file
        auto* file = new StrFileBlock(resources_.back().get());
        if (!file->InitAttribute() || !subtitles->AddBlock(file, kCueClipStartMs)) {
            ADD_FAILURE() << "the subtitle file is not on its track";
            return false;
        }
        file->SetDuration(kCoverageSpanMs - kCueClipStartMs);
        return true;
    }

    MainTimeline* timeline() const { return timeline_.get(); }
    void Release() { timeline_.reset(); }
    ~CoverageTimeline() { timeline_.reset(); }  // the blocks go before their resources

private:
    // A clip of one colour, `ms` long, at `rate` frames per second.
    MediaFileResource* Clip(const std::string& path, const std::string& colour, double ms, const std::string& size,
                            int rate) {
        if (!RunFfmpeg({"-f", "lavfi", "-i",
                        "color=c=" + colour + ":size=" + size + ":rate=" + std::to_string(rate) +
                            ":duration=" + std::to_string(ms / 1000.0),
                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
                        "-color_primaries", "bt709", "-color_trc", "bt709", path})) {
            ADD_FAILURE() << "no clip " << path;
            return nullptr;
        }
        clips_.emplace_back(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        EXPECT_NE(clips_.back(), nullptr) << path;
        return clips_.back().get();
    }

    std::vector<std::unique_ptr<MediaFileResource>> clips_;
    std::vector<std::unique_ptr<Resource>> resources_;
    std::unique_ptr<MainTimeline> timeline_;  // declared last: destroyed first
};

}  // namespace fwtest
