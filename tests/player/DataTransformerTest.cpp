// Timeline conversion into the video and audio source maps: frame-rate merge, pass-through
// analysis, per-track rules (mute, overlay, hardware device, speed range) and the opacity watcher.

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/CreateMediaFileResource.h"
#include "attr/CMediaAttribute.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "attr/audioproperty/IAudioAttribute.h"
#include "base/BuildPlace.h"
#include "effectapi/IItemVideoEffect.h"
#include "effectapi/IVEProperty.h"
#include "gl/CVideoFilterMgr.h"
#include "gl/GlTestSupport.h"
#include "gl/ShaderCompiler.h"
#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/MainTrackBase.h"
#include "model/MediaFileBlock.h"
#include "model/SubtitleTrack.h"
#include "model/TitleBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "player/DataTransformer.h"
#include "player/SourceMap.h"
#include "player/TransitionLayout.h"
#include "resource/VideoEffectResource.h"
#include "vfilter/CVideoCropper.h"
#include "vfilter/CVideoTransformer.h"
#include "EffectDoubles.h"
#include "support/BareEffectHost.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "support/ModelDoubles.h"
#include "support/PlayerConversion.h"
#include "support/ProbedMediaFile.h"

namespace {

using fwtest::Conversion;
using fwtest::Convert;

// Flattens the media lanes of the map's ordinary tracks into one list, in track, lane and source
// order. Effect lanes, effect tracks, sub-tracks and the inner tracks of effects are not walked,
// so a test that needs those goes to them itself. The pointers are borrowed from the map and are
// valid only as long as the Conversion that holds it.
std::vector<VideoSource*> VideoSources(SourceMap& map) {
    std::vector<VideoSource*> out;
    for (SourceTrack* track : map.tracks()) {
        for (SourceList* lane : track->mediaLists()) {
            for (PlayerSource* source : lane->sources) {
                if (auto* video = dynamic_cast<VideoSource*>(source)) {
                    out.push_back(video);
                }
            }
        }
    }
    return out;
}

// Counts sources of every kind in the media lanes, without the cast that VideoSources makes, which
// is why the tests use it on the audio map. Effect lanes are not counted, and a map without tracks
// gives 0.
size_t SourceCount(SourceMap& map) {
    size_t count = 0;
    for (SourceTrack* track : map.tracks()) {
        for (SourceList* lane : track->mediaLists()) {
            count += lane->sources.size();
        }
    }
    return count;
}

}  // namespace

// Holds the media files, shared by the whole suite, and a timeline of its own for each test. The
// blocks are handed to the timeline as raw pointers, while the resources they point to stay in the
// fixture. PreviewTest and PlayerEditTest build on it.
class DataTransformerTest : public ::testing::Test {
protected:
    // Runs once per suite: a.mp4 is 1 s with picture and sound, b60.mp4 is 0.5 s at 60 frames per
    // second with no sound. Tests count on these lengths when they place clips at whole seconds.
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoWithAudio(folder->File("a.mp4"), 1.0));
        ASSERT_TRUE(fwtest::MakeVideoOnly(folder->File("b60.mp4"), 0.5, "60"));
    }
    // The pointer is cleared because the static is shared with the derived fixtures, whose suites
    // make a new folder through the same SetUpTestSuite in the same process.
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }

    // Track<T>() can find a row only because the default tracks exist. Tests that replace the
    // timeline must call InitDefaultTracks again or insert tracks of their own.
    DataTransformerTest() {
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
    }

    // Gives the first child of the timeline that is a T or derives from it, in child order, and
    // null when there is none. Most callers use the result unchecked, so a test that builds its
    // own track order keeps its own pointers instead.
    template <typename T>
    T* Track() {
        for (int i = 0; i < timeline->GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<T*>(timeline->GetChild(i))) {
                return track;
            }
        }
        return nullptr;
    }

    // Makes a block and puts it on the track at a time in milliseconds. The checks are EXPECT and
    // not ASSERT because ASSERT cannot be used in a function that returns a value: on failure the
    // block still comes back and the test is marked as failed.
    MediaFileBlock* Clip(TrackBase* track, MediaFileResource* file, double startMs) {
        auto* block = new MediaFileBlock(file);
        EXPECT_TRUE(block->InitAttribute());
        EXPECT_TRUE(track->AddBlock(block, startMs));
        return block;
    }

    // A 400 ms transition of `resource` over the cut at 1 s between `out` and `in` on the main track.
    TransitionBlock* Join(MediaFileBlock* out, MediaFileBlock* in, Resource* resource) {
        auto* transition = new TransitionBlock(resource);
        // Nothing else knows the block yet, so it is deleted here; callers have to check for null.
        if (!transition->InitAttribute()) {
            delete transition;
            return nullptr;
        }
        // 800 + 400 ends at 1200, so the transition takes 200 ms from each side of the cut at
        // 1000.
        transition->SetStart(800);
        transition->SetDuration(400);
        // The transition is linked three ways, from the outgoing clip, from the incoming clip and
        // from the track's own list. Removing one must undo all three, as the edits of
        // PlayerEditTest do.
        out->SetOutTransition(transition);
        in->SetInTransition(transition);
        Track<VideoTrack>()->AddTransition(transition);
        return transition;
    }

    // Null for a block whose attribute is of another kind, such as one made from a FakeResource;
    // callers that go straight through the pointer must pass a clip of real or probed media.
    static CMediaAttribute* Media(MediaFileBlock* block) {
        return dynamic_cast<CMediaAttribute*>(block->GetAttribute());
    }

    // A resource of the real clip a.mp4 whose streams are described by `video` (and an audio stream).
    template <typename T>
    T* Keep(std::unique_ptr<T> resource) {
        // The raw pointer is read before the move leaves `resource` empty. From then on the
        // fixture's list owns the object, so a test may use the pointer until its end.
        T* raw = resource.get();
        resources.push_back(std::move(resource));
        return raw;
    }
    // Each call adds one more owned resource, even for a name asked for before. A test that wants
    // several clips on the same resource calls it once and passes the pointer on. The name must be
    // that of a file the suite has made.
    MediaFileResource* Real(const std::string& name) {
        return Keep(std::unique_ptr<MediaFileResource>(
            CreateMediaFileResource(nullptr, folder->File(name).c_str(), nullptr)));
    }

    // Only the description of the streams is made up; the path is that of the real a.mp4. The
    // stream starts as 1920x1080 at 16:9 and 25 frames per second, and `video` runs after those
    // values are set, so it overrides what a case wants different and leaves the rest eligible for
    // pass-through.
    ProbedMediaFile* Probed(const std::function<void(CVideoTrack&)>& video, bool withAudio = true) {
        return Keep(ProbedMediaFile::Make(folder->File("a.mp4"), 1.0, [video, withAudio](auto& tracks) {
            auto track = ProbedMediaFile::Video(0, 1.0, {25, 1});
            auto* stream = static_cast<CVideoTrack*>(track.get());
            stream->SetWidth(1920);
            stream->SetHeight(1080);
            stream->SetAspect(16, 9);
            video(*stream);
            tracks.push_back(std::move(track));
            if (withAudio) {
                tracks.push_back(ProbedMediaFile::Audio(1, 1.0));
            }
        }));
    }

    // Converts the whole timeline, with no clip singled out for preview. The default canvas has
    // the size of a Probed clip; a.mp4 is smaller, so tests where the clip must fill the canvas
    // pass {160, 90}.
    void Run(DataTransformer& transformer, Conversion& out, std::pair<int, int> canvas = {1920, 1080}) {
        Convert(transformer, out, timeline.get(), nullptr, canvas, false);
    }

    static fwtest::TempFolder* folder;
    std::vector<std::unique_ptr<Resource>> resources;  // outlive the timeline's clips
    // Must stay declared after `resources`: members are destroyed in reverse order, so the
    // timeline and its blocks go before the resources they point to.
    std::unique_ptr<MainTimeline> timeline;
};

fwtest::TempFolder* DataTransformerTest::folder = nullptr;

TEST(FrameRateMerge, KeepsTheFastestValidRate) {
    struct Case {
        FrameRatePair start;
        std::vector<FrameRatePair> clips;
        FrameRatePair expected;
    };
    // In the first case 0/1 is no valid rate, so 24/1 replaces it; 30000/1001, about 29.97, is
    // faster and takes its place, and 60/1 beats that. In the second the clip's 0/0 is read as
    // 25/1.
    const std::vector<Case> cases = {
        {{0, 1}, {{24, 1}, {30000, 1001}, {60, 1}}, {60, 1}},
        {{0, 1}, {{0, 0}}, {25, 1}},
        {{25, 1}, {{24, 1}}, {25, 1}},          // an export's start rate is a floor
        {{0, 1}, {{1000, 1}}, {25, 1}},         // absurd rates count as 25
        {{30000, 1001}, {{30000, 1001}}, {30000, 1001}},
        {{2000, 1}, {{24, 1}}, {24, 1}},        // an invalid pair is always replaced
    };
    for (const Case& c : cases) {
        // Merging changes the pair in place and the case is const, so a copy gathers the result
        // clip by clip.
        FrameRatePair pair = c.start;
        for (FrameRatePair clip : c.clips) {
            mergeFrameRate(pair, clip);
        }
        EXPECT_EQ(pair, c.expected) << c.start.first << "/" << c.start.second;
    }
}

// The table gives a name for 0 and 4 and an empty string for 5. A number without a name is no
// error: the transformer keeps it as it was given and logs a line that names no device.
TEST(HwDeviceName, NamesOnlyKnownDevices) {
    EXPECT_EQ(hwDeviceName(0), "cuda");
    EXPECT_EQ(hwDeviceName(4), "vaapi");
    EXPECT_EQ(hwDeviceName(5), "");
    LogCapture log;
    DataTransformer transformer(false);
    transformer.setHwDevice(7);
    EXPECT_EQ(transformer.getHwDevice(), 7);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "DataTransformer set HwDevice: "));
    // The line must end without a name after the colon; "cuda" would show up here as "HwDevice:
    // c".
    EXPECT_FALSE(log.Has(LOG_DEBUG, "HwDevice: c"));
}

// The main row gives 1 s + 1 s of picture and sound, and the overlay clip adds a picture track but
// no audio track. The fastest rate comes from that overlay clip, so overlays take part in the
// merge.
TEST_F(DataTransformerTest, RealClipsGiveVideoAndAudioMapsAtTheFastestRate) {
    MediaFileResource* a = Real("a.mp4");
    MediaFileResource* b = Real("b60.mp4");
    Clip(Track<VideoTrack>(), a, 0);
    Clip(Track<VideoTrack>(), a, 1000);
    // From 500 to 1000 ms, inside the 2 s of the main row, so this clip cannot lengthen the
    // durations checked below.
    Clip(Track<OverlayTrack>(), b, 500);
    LogCapture log;
    DataTransformer transformer(false);
    Conversion out;
    Run(transformer, out, {160, 90});
    EXPECT_EQ(out.rate, (FrameRatePair{60, 1}));
    EXPECT_EQ(VideoSources(out.video).size(), 3u);
    EXPECT_EQ(out.video.tracks().size(), 2u);
    ASSERT_EQ(out.audio.tracks().size(), 1u);  // the overlay clip's picture only
    EXPECT_EQ(SourceCount(out.audio), 2u);
    // The tolerance allows for encoded files whose streams are not exactly as long as asked for.
    EXPECT_NEAR(out.videoDuration, 2.0, 0.05);
    EXPECT_NEAR(out.audioDuration, 2.0, 0.05);
    EXPECT_EQ(out.startOffset, 0.0);
    EXPECT_FALSE(transformer.isPassThrough());  // players never qualify
    // Without the effect library each textual track is converted without its opacity effect.
    size_t warnings = 0;
    // The lines are counted and not just looked for, so that a second warning, for instance one
    // for a picture track, fails the test.
    for (const auto& line : log.All()) {
        warnings += line.message.find("no opacity effect") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u);
}

TEST_F(DataTransformerTest, RealAbuttingClipsOnOneTrackArePassThrough) {
    MediaFileResource* a = Real("a.mp4");
    Clip(Track<VideoTrack>(), a, 0);
    Clip(Track<VideoTrack>(), a, 1000);
    DataTransformer transformer(true);
    Conversion out;
    // The rate is both input and output. The export's own rate goes in first and the clips are
    // merged into it; a.mp4 runs at 25, so the pair stays as it is.
    out.rate = {25, 1};
    Run(transformer, out, {160, 90});
    EXPECT_TRUE(transformer.isPassThrough());
    Conversion other;
    // The same transformer is used again on purpose: the verdict belongs to the last conversion,
    // and the true of the first one must not stick.
    Run(transformer, other, {1920, 1080});  // the clips no longer fill the canvas
    EXPECT_FALSE(transformer.isPassThrough());
}

// An export decodes each video file with a few threads (each frame thread holds pictures of its own);
// a preview with one per processor the process may run on, at most six.
TEST_F(DataTransformerTest, ExportDecodersUseAFewThreadsAndPreviewsOnePerUsableProcessor) {
    MediaFileResource* a = Real("a.mp4");
    Clip(Track<VideoTrack>(), a, 0);
    Clip(Track<OverlayTrack>(), a, 500);
    // The affinity mask counts the processors this process may use, which can be fewer than the
    // machine has, for example in a container pinned to some of them.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    for (const bool exporting : {true, false}) {
        SCOPED_TRACE(exporting ? "export" : "preview");
        DataTransformer transformer(exporting);
        Conversion out;
        out.rate = {25, 1};
        Run(transformer, out, {160, 90});
        const std::vector<VideoSource*> sources = VideoSources(out.video);
        ASSERT_EQ(sources.size(), 2u);
        for (VideoSource* source : sources) {
            ASSERT_NE(source->getMediaFile(), nullptr);
            // A preview allowed on 2 processors must get 2 threads and one allowed on 16 gets 6,
            // while the export gets 3 whatever the mask says.
            EXPECT_EQ(source->getMediaFile()->threadCount, exporting ? 3 : std::min(CPU_COUNT(&allowed), 6));
        }
    }
}

// Each case changes one thing in a timeline that would otherwise pass: an eligible plain clip
// comes first and the special one after it, so the verdict has to look beyond the first clip.
TEST_F(DataTransformerTest, PassThroughVerdicts) {
    // `overlay` puts the special clip on the overlay row at 0 instead of behind the plain one,
    // `audioUnder` adds a clip on the audio row from 500 ms, and `zeroLength` adds a third block
    // that shows nothing and must not spoil the verdict.
    struct Case {
        const char* name;
        std::function<void(CVideoTrack&)> stream;
        bool overlay;
        bool audioUnder;
        bool zeroLength;
        bool eligible;
    };
    const std::vector<Case> cases = {
        {"plain", [](CVideoTrack&) {}, false, false, false, true},
        {"zero-length block", [](CVideoTrack&) {}, false, false, true, true},
        {"rotated", [](CVideoTrack& s) { s.SetRotate(90); }, false, false, false, false},
        {"anamorphic", [](CVideoTrack& s) { s.SetAspect(4, 3); }, false, false, false, false},
        {"no aspect", [](CVideoTrack& s) { s.SetAspect(0, 1); }, false, false, false, false},
        {"pq", [](CVideoTrack& s) { auto* c = new CColorParameter(); c->transfer = 16; s.SetColorParameter(c); },
         false, false, false, false},
        {"hlg", [](CVideoTrack& s) { auto* c = new CColorParameter(); c->transfer = 18; s.SetColorParameter(c); },
         false, false, false, false},
        {"1280x720", [](CVideoTrack& s) { s.SetWidth(1280); s.SetHeight(720); }, false, false, false, false},
        {"overlay clip", [](CVideoTrack&) {}, true, false, false, false},
        {"audio under video", [](CVideoTrack&) {}, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh timeline per case. The clips of the last one go with it, while the resources
        // stay in the fixture's list.
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        auto plain = Probed([](CVideoTrack&) {});
        auto special = Probed(c.stream);
        Clip(Track<VideoTrack>(), plain, 0);
        // The plain clip lasts 1 s, so 1000 makes the two abut on the main row; on the overlay row
        // the special clip starts at 0 and lies over the plain one. The cast gives both branches
        // of the conditional one type.
        Clip(c.overlay ? static_cast<TrackBase*>(Track<OverlayTrack>()) : Track<VideoTrack>(), special,
             c.overlay ? 0 : 1000);
        if (c.audioUnder) {
            Clip(Track<AudioTrack>(), plain, 500);
        }
        if (c.zeroLength) {
            MediaFileBlock* block = Clip(Track<VideoTrack>(), plain, 2000);
            // Set after the block is on the track, so it is placed as a normal clip first and only
            // then shrinks to nothing.
            block->SetDuration(0);
        }
        DataTransformer transformer(true);
        Conversion out;
        out.rate = {25, 1};
        Run(transformer, out);
        EXPECT_EQ(transformer.isPassThrough(), c.eligible);
    }
}

TEST_F(DataTransformerTest, ATitleTrackACropATransitionOrTrackOpacityEndsPassThrough) {
    // Kept by the fixture: the timeline's blocks outlive this body.
    auto* title = Keep(std::make_unique<FakeResource>("TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL));
    auto* wipe = Keep(std::make_unique<FakeResource>("WIPE", 0.4, "VideoTransiResource", 0x7a));
    // The loop compares by name to choose the one thing that is added. Each round starts from a
    // single Probed clip that alone fills the canvas at the export's rate.
    for (const char* name : {"title track", "crop", "transition", "see-through track"}) {
        SCOPED_TRACE(name);
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        MediaFileBlock* clip = Clip(Track<VideoTrack>(), Probed([](CVideoTrack&) {}), 0);
        if (std::string(name) == "crop") {
            auto* video = dynamic_cast<CVideoAttribute*>(Media(clip)->getVideoAttribute());
            ASSERT_NE(video, nullptr);
            CVideoCropper* cropper = video->getCropper();
            // The base size has to be known before the crop starts. Narrowing 1920 to 960 then
            // keeps half of the width, so the picture no longer goes through unchanged.
            cropper->initBaseInfo(1920, 1080);
            cropper->startCrop(nullptr, nullptr, nullptr, nullptr, {}, true);
            cropper->setCropWidth(960, -1.0);
            cropper->stopCrop();
            // Checked first, so that a failure further down points at the verdict and not at a
            // crop that never took hold.
            ASSERT_TRUE(cropper->isValid());
        } else if (std::string(name) == "see-through track") {
            // A lone clip on a half-transparent main track must be composited over black.
            Track<VideoTrack>()->SetOpacity(50);
        } else if (std::string(name) == "transition") {
            // Two abutting clips that would be eligible, joined by a transition.
            MediaFileBlock* next = Clip(Track<VideoTrack>(), Probed([](CVideoTrack&) {}), 1000);
            // The second clip starts at 1000, where the first ends, so without the transition the
            // pair would be like the abutting clips that do pass.
            ASSERT_NE(Join(clip, next, wipe), nullptr);
        } else {
            auto* caption = new TitleBlock(title);
            caption->InitAttribute();
            ASSERT_TRUE(Track<SubtitleTrack>()->AddBlock(caption, 0));
        }
        DataTransformer transformer(true);
        Conversion out;
        out.rate = {25, 1};
        Run(transformer, out);
        EXPECT_FALSE(transformer.isPassThrough());
    }
}

TEST_F(DataTransformerTest, AnAnamorphicClipIsPlacedAtItsDisplayShape) {
    // 1440x1080 pixels shown at 16:9 are placed as 1440x810: they fill the 16:9 canvas.
    MediaFileBlock* clip = Clip(Track<VideoTrack>(), Probed([](CVideoTrack& s) {
                                    s.SetWidth(1440);
                                    s.SetHeight(1080);
                                    s.SetAspect(16, 9);
                                }),
                                0);
    DataTransformer transformer(false);
    Conversion out;
    Run(transformer, out);
    auto* video = dynamic_cast<CVideoAttribute*>(Media(clip)->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    // The test sets no base size itself; it must be there once the conversion has run, and the
    // fitted size is read only after that.
    ASSERT_TRUE(video->isBaseInfoInited());
    const auto [width, height] = video->getTransformer()->getFitSize();
    // The fitted size is a fraction of the canvas. Placed by its stored pixels the clip would be
    // 4:3, and fitting 1440x1080 into 1920x1080 would give a width of 0.75.
    EXPECT_NEAR(width, 1.0, 1e-3);
    EXPECT_NEAR(height, 1.0, 1e-3);
}

// What the rows pin down: a device is named for the main row at 1920x1080 and above but not at
// 1280x720, and not for an overlay even in 4k. Muting takes the sound and leaves the picture.
// Sound survives speeds from 1/16 to 16, both ends included, and is dropped at 20.
TEST_F(DataTransformerTest, TrackRulesForMuteOverlayDeviceAndSpeed) {
    struct Case {
        const char* name;
        int width, height;
        bool overlay;
        bool muteMain;
        double speed;
        size_t videoSources, audioSources;
        const char* device;
    };
    const std::vector<Case> cases = {
        {"4k main", 3840, 2160, false, false, 1.0, 1, 1, "vaapi"},
        {"4k overlay", 3840, 2160, true, false, 1.0, 1, 0, ""},
        {"720p main", 1280, 720, false, false, 1.0, 1, 1, ""},
        {"muted main", 1920, 1080, false, true, 1.0, 1, 0, "vaapi"},
        {"20x", 1920, 1080, false, false, 20.0, 1, 0, "vaapi"},
        {"16x", 1920, 1080, false, false, 16.0, 1, 1, "vaapi"},
        {"1/16", 1920, 1080, false, false, 0.0625, 1, 1, "vaapi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        auto file = Probed([&c](CVideoTrack& s) {
            s.SetWidth(c.width);
            s.SetHeight(c.height);
        });
        TrackBase* target = c.overlay ? static_cast<TrackBase*>(Track<OverlayTrack>()) : Track<VideoTrack>();
        MediaFileBlock* block = Clip(target, file, 0);
        auto* speed = dynamic_cast<CSpeedAttribute*>(Media(block)->getSpeedAttribute());
        ASSERT_NE(speed, nullptr);
        // At 1.0 the attribute is left untouched, so the ordinary cases run with a clip whose
        // speed was never set.
        if (c.speed != 1.0) {
            ASSERT_TRUE(speed->setConstantSpeed(c.speed));
        }
        Track<VideoTrack>()->SetMute(c.muteMain);
        DataTransformer transformer(false);
        // Device 4 is "vaapi" in hwDeviceName. It is only offered to the transformer; the
        // conversion decides per clip whether the file gets the name.
        transformer.setHwDevice(4);
        Conversion out;
        Run(transformer, out);
        const std::vector<VideoSource*> video = VideoSources(out.video);
        ASSERT_EQ(video.size(), c.videoSources);
        // The choice is stored as a name on the source's file, and an empty name means that no
        // device was chosen.
        EXPECT_EQ(video.front()->getMediaFile()->hwDevice, c.device);
        EXPECT_EQ(SourceCount(out.audio), c.audioSources);
    }
}

// With the audio row muted and the main row hidden by its status flag, neither map gets a track,
// although both rows hold a clip. The durations are then 0, unlike the -1 that stays when no
// timeline is given at all.
TEST_F(DataTransformerTest, MutedAudioTrackAndHiddenTracksGiveNothing) {
    MediaFileResource* a = Real("a.mp4");
    Clip(Track<AudioTrack>(), a, 0);
    Track<AudioTrack>()->SetMute(true);
    Clip(Track<VideoTrack>(), a, 0);
    Track<VideoTrack>()->SetStatusFlag(0x2);
    DataTransformer transformer(false);
    Conversion out;
    out.rate = {0, 1};
    Run(transformer, out);
    EXPECT_TRUE(out.video.tracks().empty());
    EXPECT_TRUE(out.audio.tracks().empty());
    EXPECT_EQ(out.videoDuration, 0.0);
    EXPECT_EQ(out.audioDuration, 0.0);
    // The clips of a hidden or muted row do not take part in the rate either: 0/1 stays as it went
    // in, and not even the fallback of 25 is applied.
    EXPECT_EQ(out.rate, (FrameRatePair{0, 1}));
}

TEST_F(DataTransformerTest, AMediaClipWithoutMediaSettingsIsLeftOutWithAnError) {
    MediaFileResource* a = Real("a.mp4");
    // A block whose attribute is not a media attribute, between two real clips.
    auto* odd = Keep(std::make_unique<FakeResource>("ODD", 1.0));
    MediaFileBlock* first = Clip(Track<VideoTrack>(), a, 0);
    auto* broken = new MediaFileBlock(odd);
    // Setting up the attribute succeeds and the track accepts the block. It is only its kind that
    // does not fit, so the conversion is the first to notice.
    ASSERT_TRUE(broken->InitAttribute());
    ASSERT_TRUE(Track<VideoTrack>()->AddBlock(broken, 1000));
    MediaFileBlock* last = Clip(Track<VideoTrack>(), a, 2000);
    LogCapture log;
    DataTransformer transformer(false);
    Conversion out;
    Run(transformer, out);
    // Comparing the items in order shows that the clip behind the broken one is still converted
    // and that no empty source stands in between.
    std::vector<GraphicItem*> items;
    for (VideoSource* source : VideoSources(out.video)) {
        items.push_back(source->getItem());
    }
    EXPECT_EQ(items, (std::vector<GraphicItem*>{first, last}));
    EXPECT_EQ(SourceCount(out.audio), 2u);
    EXPECT_TRUE(log.Has(LOG_ERROR, "a media clip without media settings is left out"));
}

TEST_F(DataTransformerTest, NothingGivenWritesNothing) {
    DataTransformer transformer(false);
    Conversion out;
    Convert(transformer, out, nullptr, nullptr, {1920, 1080}, false);
    // These are the values `out` held before the call, so each one shows that the conversion
    // returned without writing.
    EXPECT_EQ(out.videoDuration, -1);
    EXPECT_EQ(out.audioDuration, -1);
    EXPECT_EQ(out.startOffset, -1);
}

// Opacity edits call a static function that gets the transformer as its context, and the track can
// outlive the transformer. The watcher therefore has to find out by itself that its owner has
// gone.
TEST_F(DataTransformerTest, OpacityWatcherOfAGoneTransformerUnregistersItself) {
    MainTrackBase* track = Track<VideoTrack>();
    auto transformer = std::make_unique<DataTransformer>(false);
    // Registered by hand, with the transformer as the key, so the test needs neither a conversion
    // nor the effect library.
    track->AddEventWatcher(&DataTransformer::onTrackAttributeChanged, 12, transformer.get());
    void* gone = transformer.get();
    transformer.reset();
    track->SetOpacity(40);  // must not touch the destroyed transformer (ASan would see it)
    // The second edit runs on a watcher list from which the first may have removed an entry while
    // walking it.
    track->SetOpacity(60);
    // The freed address is only the key the watcher was added under; it is compared, never read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
    track->RemoveEventWatchers(&DataTransformer::onTrackAttributeChanged, gone);
#pragma GCC diagnostic pop
    EXPECT_EQ(track->GetOpacity(), 60u);
}

// ---- clip and resource previews ----

class PreviewTest : public DataTransformerTest {
protected:
    // This static hides the one of the base fixture, which gtest therefore does not call by
    // itself. It has to come first because it makes the folder the further files go into. The
    // teardown is inherited and removes everything with the folder.
    static void SetUpTestSuite() {
        DataTransformerTest::SetUpTestSuite();
        ASSERT_TRUE(fwtest::MakePicture(folder->File("p.png")));
        ASSERT_TRUE(fwtest::MakeVideoOnly(folder->File("c50.mp4"), 0.4, "50"));
        ASSERT_TRUE(fwtest::MakeAudioOnly(folder->File("s.m4a"), 1.0));
    }

    // Converts a single clip of the timeline instead of the whole. `keepSpeed` chooses between the
    // clip's own speed and normal speed.
    void Preview(DataTransformer& transformer, GraphicItem* clip, bool keepSpeed, Conversion& out) {
        Convert(transformer, out, timeline.get(), clip, {1920, 1080}, keepSpeed);
    }
};

TEST_F(PreviewTest, MediaClipPlaysFromZeroAtItsOwnOrNormalSpeed) {
    MediaFileResource* a = Real("a.mp4");
    // Placed a minute into the timeline, so a preview that kept the clip's place would start its
    // source at 60 and not at 0.
    MediaFileBlock* clip = Clip(Track<VideoTrack>(), a, 60000);
    auto* speed = dynamic_cast<CSpeedAttribute*>(Media(clip)->getSpeedAttribute());
    ASSERT_TRUE(speed->setConstantSpeed(2.0));
    for (bool keepSpeed : {true, false}) {
        SCOPED_TRACE(keepSpeed);
        DataTransformer transformer(false);
        Conversion out;
        Preview(transformer, clip, keepSpeed, out);
        EXPECT_EQ(out.startOffset, 0.0);
        const std::vector<VideoSource*> video = VideoSources(out.video);
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0]->getStart(), 0.0);
        EXPECT_EQ(video[0]->getMediaFile()->fileId, -1);
        // The speed is read from the source and not from the clip: at normal speed the two differ,
        // so the source cannot share the clip's attribute in that round.
        EXPECT_DOUBLE_EQ(video[0]->getSpeedAttribute()->getConstantSpeed(), keepSpeed ? 2.0 : 1.0);
        EXPECT_EQ(SourceCount(out.audio), 1u);
        EXPECT_EQ(out.rate, (FrameRatePair{25, 1}));
        // The model's clip keeps its speed whatever the preview does.
        EXPECT_DOUBLE_EQ(speed->getConstantSpeed(), 2.0);
    }
}

// The limit on sound applies to the speed that is really played. At 20 times the audio is dropped,
// and at normal speed the same clip gets it back.
TEST_F(PreviewTest, FastClipLosesItsAudioOnlyWhenItKeepsItsSpeed) {
    MediaFileResource* a = Real("a.mp4");
    MediaFileBlock* clip = Clip(Track<VideoTrack>(), a, 0);
    ASSERT_TRUE(dynamic_cast<CSpeedAttribute*>(Media(clip)->getSpeedAttribute())->setConstantSpeed(20.0));
    for (bool keepSpeed : {true, false}) {
        DataTransformer transformer(false);
        Conversion out;
        Preview(transformer, clip, keepSpeed, out);
        EXPECT_EQ(SourceCount(out.audio), keepSpeed ? 0u : 1u) << keepSpeed;
    }
}

// A sound clip has no picture, so the preview shows the music picture for as long as the sound
// lasts. On a muted row there is nothing to hear and the picture goes as well.
TEST_F(PreviewTest, AudioClipBringsTheMusicPictureUnlessMuted) {
    MediaFileResource* s = Real("s.m4a");
    MediaFileBlock* clip = Clip(Track<AudioTrack>(), s, 5000);
    DataTransformer transformer(false);
    transformer.setResourcePath(folder->Path());  // no pictures there: the records stay unopened
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted);
        // The same transformer converts both rounds, so the picture shown in the first must not
        // turn up again in the second.
        Track<AudioTrack>()->SetMute(muted);
        Conversion out;
        Preview(transformer, clip, true, out);
        const std::vector<VideoSource*> video = VideoSources(out.video);
        ASSERT_EQ(video.size(), muted ? 0u : 1u);
        EXPECT_EQ(SourceCount(out.audio), muted ? 0u : 1u);
        if (!muted) {
            // Compared by address: the source has to use the transformer's own record and not open
            // another one.
            EXPECT_EQ(video[0]->getMediaFile(), transformer.getMusicPicture());
            EXPECT_NEAR(video[0]->getFileDuration(), 1.0, 0.05);
            EXPECT_NEAR(out.audioDuration, 1.0, 0.05);
        }
    }
}

TEST_F(PreviewTest, AnEffectClipPlaysOverTheVideoTracksAboveTheFirstOtherTrack) {
    // Tracks video, overlay, audio, overlay, effect: the walk stops at the audio track, so the
    // second overlay is not converted; the clips' audio is left out.
    MediaFileResource* a = Real("a.mp4");
    auto* blur = Keep(std::make_unique<FakeResource>("BLUR", 1.0, "VideoEffectResource", 0x7b));
    // Built without the default tracks, because their order is what the test is about; the index
    // below gives each track its place from 0 upward.
    timeline = std::make_unique<MainTimeline>(nullptr);
    auto* video = new VideoTrack();
    auto* upper = new OverlayTrack();
    auto* sound = new AudioTrack();
    auto* lower = new OverlayTrack();
    auto* effects = new VideoEffectTrack();
    int index = 0;
    for (TrackBase* track : std::vector<TrackBase*>{video, upper, sound, lower, effects}) {
        timeline->InsertChild(index++, track);
    }
    MediaFileBlock* onVideo = Clip(video, a, 0);
    MediaFileBlock* onUpper = Clip(upper, a, 0);
    Clip(sound, a, 0);
    Clip(lower, a, 0);
    auto* effect = new VideoEffectBlock(blur);
    ASSERT_TRUE(effect->InitAttribute());
    ASSERT_TRUE(effects->AddBlock(effect, 250));

    DataTransformer transformer(false);
    Conversion out;
    Preview(transformer, effect, true, out);
    // A set, since the test asks which clips are converted and not in which order.
    std::set<GraphicItem*> converted;
    for (VideoSource* source : VideoSources(out.video)) {
        converted.insert(source->getItem());
    }
    EXPECT_EQ(converted, (std::set<GraphicItem*>{onVideo, onUpper}));
    EXPECT_EQ(out.video.tracks().size(), 2u);
    EXPECT_TRUE(out.audio.tracks().empty());
    // The effect sits on an effect track of the map, in the same place a conversion of the whole
    // timeline gives it.
    ASSERT_EQ(out.video.effectTracks().size(), 1u);
    const std::vector<SourceList*>& lists = out.video.effectTracks()[0]->effectLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0]->sources.size(), 1u);
    EXPECT_EQ(static_cast<VEffectSource*>(lists[0]->sources[0])->getItem(), effect);
    // The player plays just the effect's stretch of the converted tracks.
    EXPECT_DOUBLE_EQ(out.startOffset, 0.25);
    // The duration is the end of the stretch on the map's clock and not its length: an effect of 1
    // s that starts at 0.25 ends at 1.25.
    EXPECT_DOUBLE_EQ(out.videoDuration, 0.25 + effect->GetDurationSeconds());
}

// A library resource is previewed without any timeline. A transition needs two pictures, one under
// it and one on an inner track to change to; a plain effect needs only the one it lies on. Both
// pictures last as long as the resource, 2 s.
TEST_F(PreviewTest, EffectResourcesPlayOnThePlaceholderPictures) {
    EffectTable effects;  // the library's items for the resources
    struct Case {
        const char* typeName;
        const char* picture;  // under the effect
        const char* inner;    // the effect's own second picture, or none
    };
    for (const Case& c : {Case{VideoEffectResource::kTransitionTypeName, "from.png", "to.png"},
                          Case{VideoEffectResource::kEffectTypeName, "static.png", nullptr}}) {
        SCOPED_TRACE(c.typeName);
        VideoEffectResource resource("id", "name", "", "", c.typeName, 2.0);
        DataTransformer transformer(false);
        transformer.setResourcePath(folder->Path());  // no pictures there: the records stay unopened
        Conversion out;
        Convert(transformer, out, nullptr, &resource, {1920, 1080}, true);
        const std::vector<VideoSource*> pictures = VideoSources(out.video);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(std::filesystem::path(pictures[0]->getMediaFile()->path).filename(), c.picture);
        EXPECT_DOUBLE_EQ(pictures[0]->getFileDuration(), 2.0);
        ASSERT_EQ(out.video.tracks().size(), 1u);
        // Here the effect lies in an effect lane of the picture's own track, not on a separate
        // effect track as it does for an effect clip on a timeline.
        const std::vector<SourceList*>& lists = out.video.tracks()[0]->effectLists();
        ASSERT_EQ(lists.size(), 1u);
        ASSERT_EQ(lists[0]->sources.size(), 1u);
        SourceTrack* inner = static_cast<VEffectSource*>(lists[0]->sources[0])->getInnerTrack();
        // A plain effect has no second picture, so the remaining checks hold for the transition
        // alone.
        if (c.inner == nullptr) {
            EXPECT_EQ(inner, nullptr);
            continue;
        }
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->mediaLists().size(), 1u);
        ASSERT_EQ(inner->mediaLists()[0]->sources.size(), 1u);
        auto* second = static_cast<VideoSource*>(inner->mediaLists()[0]->sources[0]);
        EXPECT_EQ(std::filesystem::path(second->getMediaFile()->path).filename(), c.inner);
        EXPECT_DOUBLE_EQ(second->getFileDuration(), 2.0);
    }
}

TEST(DataTransformerPictures, TheShippedFolderOpensAllFourAndAnUnknownFolderOpensNothing) {
    DataTransformer transformer(false);
    // Before the effect library starts the folder is unknown: nothing is looked up at the root.
    transformer.setResourcePath("");
    for (FileFmt* picture : {transformer.getStaticPicture(), transformer.getFromPicture(),
                             transformer.getToPicture(), transformer.getMusicPicture()}) {
        EXPECT_EQ(picture, nullptr);
    }
    // The getters were asked once already and gave null. That answer must not be remembered, or
    // setting the real folder now would come too late.
    transformer.setResourcePath(std::string(FW_SHARE_DIR_BUILD) + "/PlayerRC");
    const std::pair<FileFmt*, const char*> pictures[] = {{transformer.getStaticPicture(), "static.png"},
                                                         {transformer.getFromPicture(), "from.png"},
                                                         {transformer.getToPicture(), "to.png"},
                                                         {transformer.getMusicPicture(), "music.png"}};
    for (const auto& [picture, name] : pictures) {
        SCOPED_TRACE(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::filesystem::path(picture->path).filename(), name);
        EXPECT_NE(picture->formatContext, nullptr);  // a real picture, opened
    }
}

// A media file from the library is converted without a timeline, and its rate goes through the
// same merge: 50 replaces the 25 that went in, while a picture leaves 25 alone.
TEST_F(PreviewTest, LibraryMediaGiveTheirOwnFrameRate) {
    struct Case {
        const char* file;
        FrameRatePair start;
        FrameRatePair expected;
    };
    const std::vector<Case> cases = {
        {"p.png", {25, 1}, {25, 1}},
        {"c50.mp4", {25, 1}, {50, 1}},
        {"a.mp4", {25, 1}, {25, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MediaFileResource* file = Real(c.file);
        ASSERT_NE(file, nullptr);
        DataTransformer transformer(false);
        Conversion out;
        out.rate = c.start;
        Convert(transformer, out, nullptr, file, {1920, 1080}, true);
        EXPECT_EQ(out.rate, c.expected);
        ASSERT_EQ(VideoSources(out.video).size(), 1u);
        EXPECT_EQ(out.startOffset, 0.0);
    }
}

TEST_F(PreviewTest, PictureResourceOfUnknownRateCountsAs25) {
    auto* picture = Keep(ProbedMediaFile::Make(folder->File("p.png"), 1.0, [](auto& tracks) {
        tracks.push_back(ProbedMediaFile::Video(0, 1.0, {0, 0}));
    }));
    DataTransformer transformer(false);
    Conversion out;
    // Starting from a pair that is no rate makes the result come from the picture; a start of 25/1
    // would give the same answer without proving anything.
    out.rate = {0, 1};
    Convert(transformer, out, nullptr, picture, {1920, 1080}, true);
    EXPECT_EQ(out.rate, (FrameRatePair{25, 1}));
}

// Two ways of tying effects to clips in one map: a transition that becomes a single effect source
// knowing its outgoing and incoming clip, and an effect block connected to several clips, which is
// converted once and referred to by each.
TEST_F(DataTransformerTest, TransitionJoinsNeighboursAndConnectedEffectIsShared) {
    MediaFileResource* a = Real("a.mp4");
    auto* wipe = Keep(std::make_unique<FakeResource>("WIPE", 0.4, "VideoTransiResource", 0x7a));
    auto* blur = Keep(std::make_unique<FakeResource>("BLUR", 3.0, "VideoEffectResource", 0x7b));
    VideoTrack* main = Track<VideoTrack>();
    MediaFileBlock* first = Clip(main, a, 0);
    MediaFileBlock* second = Clip(main, a, 1000);
    MediaFileBlock* third = Clip(main, a, 2000);
    MediaFileBlock* fourth = Clip(main, a, 3000);
    TransitionBlock* transition = Join(first, second, wipe);
    ASSERT_NE(transition, nullptr);

    auto* effect = new VideoEffectBlock(blur);
    ASSERT_TRUE(effect->InitAttribute());
    ASSERT_TRUE(Track<VideoEffectTrack>()->AddBlock(effect, 0));
    // Each clip gets a link of its own to the same effect. The link names both sides before it
    // connects, and the timeline has to register it for the conversion to find it.
    for (MediaFileBlock* clip : {first, second, third, fourth}) {
        auto* link = new VideoEffectConnectInfo();
        link->AddRelated(effect);
        link->AddRelated(clip);
        link->SetCheck(clip != fourth);  // the fourth connection is switched off
        link->Connect();
        ASSERT_TRUE(timeline->RegisterConnect(link));
    }

    DataTransformer transformer(false);
    Conversion out;
    Run(transformer, out);
    ASSERT_EQ(out.video.effectTracks().size(), 1u);
    SourceTrack* effects = out.video.effectTracks()[0];
    // One effect source although three clips use it: the connection must not multiply the effect.
    ASSERT_EQ(effects->effectLists().size(), 1u);
    ASSERT_EQ(effects->effectLists()[0]->sources.size(), 1u);
    auto* shared = dynamic_cast<VEffectSource*>(effects->effectLists()[0]->sources[0]);

    std::vector<VideoSource*> clips;
    for (VideoSource* source : VideoSources(out.video)) {
        // A link that exists but is switched off must count as no link. The clip itself is still
        // converted and only its effect list is empty.
        if (source->getItem() == fourth) {
            EXPECT_TRUE(source->getEffects().empty());
        } else {
            clips.push_back(source);
        }
    }
    // The transition layout may cut a clip in pieces; each piece names its clip.
    std::set<GraphicItem*> connected;
    for (VideoSource* source : clips) {
        connected.insert(source->getItem());
    }
    EXPECT_EQ(connected, (std::set<GraphicItem*>{first, second, third}));
    for (VideoSource* source : clips) {
        const std::vector<VEffectSource*> list = source->getEffects();
        // Before the transition layout cuts a clip its effects are the shared source itself.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->getItem(), shared->getItem());
    }

    VEffectSource* joined = nullptr;
    for (SourceTrack* track : out.video.tracks()) {
        for (SourceList* lane : track->effectLists()) {
            for (PlayerSource* source : lane->sources) {
                auto* candidate = dynamic_cast<VEffectSource*>(source);
                if (candidate != nullptr && candidate->getItem() == transition) {
                    // The transition must turn up exactly once over all lanes; a second find fails
                    // here instead of quietly replacing the first.
                    EXPECT_EQ(joined, nullptr);
                    joined = candidate;
                }
            }
        }
    }
    ASSERT_NE(joined, nullptr);
    ASSERT_NE(joined->getFrom(), nullptr);
    ASSERT_NE(joined->getTo(), nullptr);
    // Only the items are compared, because the layout may hand the transition a piece of the clip
    // and not the source first made for it.
    EXPECT_EQ(static_cast<BlockSource*>(joined->getFrom())->getItem(), first);
    EXPECT_EQ(static_cast<BlockSource*>(joined->getTo())->getItem(), second);
}

namespace {

// Writes one line per lane, so a lane too many or too few shows up even when it is empty. The
// block is printed as an address and never read through, so a map can still be described after its
// timeline is gone.
void DescribeLanes(const std::vector<SourceList*>& lanes, const char* kind, std::string& out) {
    char line[200];
    for (const SourceList* lane : lanes) {
        out += kind;
        for (const PlayerSource* source : lane->sources) {
            const auto* block = dynamic_cast<const BlockSource*>(source);
            std::snprintf(line, sizeof(line), " [%.9f..%.9f fs %.9f fd %.9f x%.9f #%p]", source->getStart(),
                          source->getEnd(true), source->getFileStart(), source->getFileDuration(), source->getSpeed(),
                          block != nullptr ? static_cast<const void*>(block->getItem()) : nullptr);
            out += line;
        }
        out += "\n";
    }
}

// Every lane of the map's tracks and sub-tracks, each source's times and block.
std::string DescribeMap(SourceMap& map) {
    std::string out = "duration " + std::to_string(map.getFileDuration()) + "\n";
    // The three groups are written in a fixed order, so two texts are equal only if each track
    // sits in the same group at the same place.
    for (const auto* group : {&map.tracks(), &map.effectTracks(), &map.subtitleTracks()}) {
        for (SourceTrack* track : *group) {
            out += "track, " + std::to_string(track->carriers().size()) + " carriers\n";
            DescribeLanes(track->mediaLists(), "media", out);
            DescribeLanes(track->effectLists(), "effects", out);
            if (track->hasSubTrack()) {
                DescribeLanes(track->subTrack()->mediaLists(), "sub", out);
            }
        }
    }
    return out;
}

}  // namespace

// A player's conversion leaves the transitions' pieces and the lanes to the thread that plays the
// map: the editing thread lays nothing out and the map knows its length at once; laid out on
// another thread, after the timeline went (the layout reads no model), it is the map a conversion
// that lays out at once gives. A map never laid out goes whole.
TEST_F(DataTransformerTest, APlayersConversionLeavesTheLayoutToThePlayingThread) {
    MediaFileResource* a = Real("a.mp4");
    auto* wipe = Keep(std::make_unique<FakeResource>("WIPE", 0.4, "VideoTransiResource", 0x7a));
    VideoTrack* main = Track<VideoTrack>();
    std::vector<MediaFileBlock*> clips;
    for (int i = 0; i < 5; ++i) {
        clips.push_back(Clip(main, a, i * 1000.0));
    }
    EffectTable effects;
    // Four kinds for the four cuts between five clips, so each way of laying out is met once in
    // the same row.
    const int kinds[] = {0, 1, 2, 7};  // hold, overlap, slow, and a kind the layout does not know
    for (size_t i = 0; i + 1 < clips.size(); ++i) {
        auto* transition = new TransitionBlock(wipe);
        ASSERT_TRUE(transition->InitAttribute());
        // The blocks come from a FakeResource, which knows nothing of transitions. The table,
        // looked up by the block's attribute, supplies the effect type and the kind that the
        // layout works by.
        effects.types[transition->GetAttribute()] = PlayerEffects::kTransitionEffectType;
        effects.transitionTypes[transition->GetAttribute()] = kinds[i];
        // Cut number i lies at (i + 1) * 1000. For i = 0 the transition runs from 800 to 1200,
        // with half of it on each side.
        transition->SetStart(static_cast<double>(i) * 1000.0 + 800.0);
        transition->SetDuration(400);
        clips[i]->SetOutTransition(transition);
        clips[i + 1]->SetInTransition(transition);
        ASSERT_TRUE(main->AddTransition(transition));
    }
    Clip(Track<OverlayTrack>(), a, 2500);

    DataTransformer atOnce(false);
    Conversion laidOut;
    Run(atOnce, laidOut);
    ASSERT_FALSE(laidOut.video.isLayoutDeferred());
    // The reference must contain a sub-track, or the comparison at the end would say nothing about
    // the lanes that transitions add. Lane lines start with their kind, hence the line break
    // before the word.
    ASSERT_NE(DescribeMap(laidOut.video).find("\nsub"), std::string::npos) << DescribeMap(laidOut.video);

    DataTransformer deferred(false);
    // Has to be set before the conversion, which decides then whether the map comes back laid out.
    deferred.setDeferredLayout(true);
    Conversion later;
    // The count is kept per thread, so the same function tells what this thread did and, further
    // down, what the playing thread did.
    const size_t layoutsHere = transitionLayoutsOnThisThread();
    Run(deferred, later);
    EXPECT_EQ(transitionLayoutsOnThisThread(), layoutsHere);
    ASSERT_TRUE(later.video.isLayoutDeferred());
    ASSERT_TRUE(later.audio.isLayoutDeferred());
    EXPECT_NEAR(later.videoDuration, laidOut.videoDuration, 1e-9);
    EXPECT_NEAR(later.audioDuration, laidOut.audioDuration, 1e-9);
    // Until the layout runs, a track has neither lanes nor a sub-track; code that reads lanes
    // directly must finish the layout first.
    for (SourceTrack* track : later.video.tracks()) {
        EXPECT_TRUE(track->mediaLists().empty());
        EXPECT_FALSE(track->hasSubTrack());
    }
    {
        Conversion dropped;  // replaced before the playing thread took it
        // Converting once more with the same transformer must also leave `later` intact, which is
        // laid out and compared only after this.
        Run(deferred, dropped);
    }

    // The expected texts are made while the timeline still exists; from the reset on, only the
    // maps are used.
    const std::string expected = DescribeMap(laidOut.video);
    const std::string expectedAudio = DescribeMap(laidOut.audio);
    ASSERT_NE(expectedAudio.find("media"), std::string::npos) << expectedAudio;
    timeline.reset();
    // Written by the player thread and read after join, so these need no lock.
    size_t layoutsThere = 0;
    bool finished = false;
    bool audioFinished = false;
    std::thread player([&] {
        finished = later.video.finishLayout();
        audioFinished = later.audio.finishLayout();
        layoutsThere = transitionLayoutsOnThisThread();
    });
    player.join();
    EXPECT_TRUE(finished);
    // Both maps were finished on that thread but the count is 1: the video map has transitions to
    // lay out and the audio map adds none.
    EXPECT_EQ(layoutsThere, 1u);
    EXPECT_FALSE(later.video.isLayoutDeferred());
    // finishLayout returns true only for the call that did the work, so a second call is harmless
    // and changes nothing.
    EXPECT_FALSE(later.video.finishLayout());
    EXPECT_EQ(DescribeMap(later.video), expected);
    EXPECT_TRUE(audioFinished);
    EXPECT_EQ(DescribeMap(later.audio), expectedAudio);
}

// ---- the live track opacity (real effect library) ----
// Loads the player's test effect library into the process-wide filter manager, so it runs after the
// tests that expect no opacity effect (ctest runs every test in a process of its own).

namespace {

// Copies the test library into a plugin folder of the suite and has the filter manager load it
// from there. It needs a working GL context, so its callers first skip when there is none.
void LoadPlayerEffects(const std::string& folder) {
    static BareEffectHost host;  // the manager keeps using it
    // The manager serves the whole process, so when another test has loaded the library already,
    // loading is not repeated.
    if (CVideoFilterMgr::instance().findFilter("basic_VideoOpacity") != nullptr) {
        return;
    }
    const std::string target = folder + "/VideoEffect/libplayer.so";
    std::filesystem::create_directories(folder + "/VideoEffect");
    std::filesystem::copy_file(FW_TEST_EFFECTS_PLAYER, target, std::filesystem::copy_options::overwrite_existing);
    // Loading compiles the libraries' programs in the compile context.
    ShaderCompiler::instance().makeCurrent();
    CVideoFilterMgr::instance().loadPlugins(&host, folder + "/VideoEffect");
    ShaderCompiler::instance().doneCurrent();
}

// Looks through the effect lanes for the test library's opacity effect and reads its first
// property, which is the value a playing map would use at this moment. -1 means that no such
// effect was found and cannot be mistaken for an opacity from 0 to 1.
double OpacityOf(SourceMap& map) {
    for (SourceTrack* track : map.tracks()) {
        for (SourceList* lane : track->effectLists()) {
            for (PlayerSource* source : lane->sources) {
                // An effect source may have no effect object or one of another kind; the cast
                // gives null for both and the search goes on.
                auto* effect = dynamic_cast<IItemVideoEffect*>(static_cast<VEffectSource*>(source)->getEffect());
                if (effect != nullptr && effect->getEffectId() == "test") {
                    double value = -1;
                    effect->getUniversalProperties().front()->getDbl(&value, nullptr, nullptr, nullptr, nullptr);
                    return value;
                }
            }
        }
    }
    return -1;
}

}  // namespace

TEST_F(DataTransformerTest, OpacityEditsReachThePlayingMapUntilItIsReleased) {
    FW_GL_CONTEXT_OR_SKIP();
    LoadPlayerEffects(folder->Path());
    ASSERT_NE(CVideoFilterMgr::instance().findFilter("basic_VideoOpacity"), nullptr);
    MediaFileResource* a = Real("a.mp4");
    Clip(Track<VideoTrack>(), a, 0);
    VideoTrack* main = Track<VideoTrack>();
    // Both live on the heap so that the test can end the transformer and the maps separately and
    // in either order.
    auto transformer = std::make_unique<DataTransformer>(false);
    auto out = std::make_unique<Conversion>();
    Run(*transformer, *out);
    EXPECT_DOUBLE_EQ(OpacityOf(out->video), 1.0);
    main->SetOpacity(40);
    // The track counts in percent and the effect in fractions, so 40 arrives as 0.4.
    EXPECT_DOUBLE_EQ(OpacityOf(out->video), 0.4);  // no new conversion

    // The owner drops the maps: later edits must not reach the freed effect (ASan watches).
    transformer->releaseMaps();
    out.reset();
    main->SetOpacity(70);
    // A new conversion picks the edits up again; a destroyed transformer stops them.
    out = std::make_unique<Conversion>();
    Run(*transformer, *out);
    // The edit to 70 was made while there was no map, so the new conversion has to read the value
    // from the track.
    EXPECT_DOUBLE_EQ(OpacityOf(out->video), 0.7);
    transformer.reset();
    main->SetOpacity(20);
    // The map is still alive here and the track is at 20, yet the effect stays at 0.7 because
    // nobody passes the edit on any more.
    EXPECT_DOUBLE_EQ(OpacityOf(out->video), 0.7);
}

// An effect may name pictures in its own parameters. The conversion has to turn them into
// auxiliary sources on one inner track, each starting with the effect and lasting as long as it
// does.
TEST_F(DataTransformerTest, AnEffectWithTwoPictureParametersGetsOneInnerTrackOfItsPictures) {
    FW_GL_CONTEXT_OR_SKIP();
    LoadPlayerEffects(folder->Path());
    auto* resource = Keep(std::make_unique<VideoEffectResource>("pictures", "Pictures", "", "",
                                                                VideoEffectResource::kEffectTypeName, 3.0));
    // The block's attribute is made by the real library from the resource's id, so the effect
    // brings the parameters that the library declares.
    resource->SetAttributeMaker([](const std::string& id, double) -> ObjectAttribute* {
        return CVideoFilterMgr::instance().createItemVideoEffect(id);
    });
    // Under the effect two clips, so that the map is long enough for it.
    Clip(Track<VideoTrack>(), Real("a.mp4"), 0);
    Clip(Track<VideoTrack>(), Real("a.mp4"), 1000);
    auto* effect = new VideoEffectBlock(resource);
    ASSERT_TRUE(effect->InitAttribute());
    // With the length set below the effect covers 500 to 1500 ms, inside the 2 s of the two clips
    // and across their cut.
    ASSERT_TRUE(Track<VideoEffectTrack>()->AddBlock(effect, 500));
    effect->SetDuration(1000);  // the test library's items report no length of their own
    DataTransformer transformer(false);
    Conversion out;
    Run(transformer, out);
    ASSERT_EQ(out.video.effectTracks().size(), 1u);
    const std::vector<SourceList*>& lists = out.video.effectTracks()[0]->effectLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0]->sources.size(), 1u);
    auto* source = static_cast<VEffectSource*>(lists[0]->sources[0]);
    SourceTrack* inner = source->getInnerTrack();
    ASSERT_NE(inner, nullptr);
    std::vector<std::string> paths;
    for (SourceList* lane : inner->mediaLists()) {
        for (PlayerSource* picture : lane->sources) {
            auto* video = dynamic_cast<VideoSource*>(picture);
            ASSERT_NE(video, nullptr);
            EXPECT_TRUE(video->isAuxiliary());
            EXPECT_EQ(video->getMediaFile()->kind, FILE_KIND_PICTURE);
            EXPECT_DOUBLE_EQ(video->getStart(), effect->GetStartSeconds());
            EXPECT_DOUBLE_EQ(video->getFileDuration(), effect->GetDurationSeconds());
            paths.push_back(video->getMediaFile()->path);
        }
    }
    // Sorted because the test leaves open which lane holds which picture.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"one.png", "two.png"}));
}

// ---- a player's conversion after an edit ----

namespace {

// Declared ahead because the functions call each other: a source can be a map, whose tracks are
// described lane by lane and source by source again.
void DescribeSource(const PlayerSource* source, std::string& out);

// The heading is written even for an empty list, so an empty lane and a missing lane give
// different texts.
void DescribeList(const char* kind, const std::vector<PlayerSource*>& sources, std::string& out) {
    out += kind;
    out += ":\n";
    for (const PlayerSource* source : sources) {
        DescribeSource(source, out);
    }
}

// Writes down what playing a track depends on. Nested maps are only counted here; one that stands
// in a lane as a source is written out in full when its turn comes.
void DescribeTrack(SourceTrack* track, std::string& out) {
    out += "track, end " + std::to_string(track->getEnd()) + ", " + std::to_string(track->carriers().size()) +
           " carriers, " + std::to_string(track->nestedMaps().size()) + " nested\n";
    for (SourceList* lane : track->mediaLists()) {
        DescribeList(" media lane", lane->sources, out);
    }
    for (SourceList* lane : track->effectLists()) {
        DescribeList(" effect lane", lane->sources, out);
    }
    // Sources without length are kept apart from the lanes, so they need a list of their own or a
    // lost one would go unnoticed.
    DescribeList(" zero length", track->zeroLengthSources(), out);
    if (track->hasSubTrack()) {
        for (SourceList* lane : track->subTrack()->mediaLists()) {
            DescribeList(" sub lane", lane->sources, out);
        }
    }
}

// The address of the block behind a source, or null for a source that has none. It serves as an
// identity: two conversions of the same timeline must name the same blocks.
const void* ItemOf(const PlayerSource* source) {
    const auto* block = dynamic_cast<const BlockSource*>(source);
    return block != nullptr ? static_cast<const void*>(block->getItem()) : nullptr;
}

// Every field of a source that playing it reads.
void DescribeSource(const PlayerSource* source, std::string& out) {
    char line[600];
    // The type name comes first, so that sources of different classes never look alike, even with
    // equal times.
    std::snprintf(line, sizeof(line), "  %s [%.9f..%.9f d %.9f fs %.9f fd %.9f x%.9f%s] item %p",
                  typeid(*source).name(), source->getStart(), source->getEnd(true), source->getDuration(),
                  source->getFileStart(), source->getFileDuration(), source->getSpeed(),
                  source->isReverse() ? " reverse" : "", ItemOf(source));
    out += line;
    // The casts below are separate checks and not a chain of else, so a source writes a part for
    // each class it belongs to.
    if (const auto* block = dynamic_cast<const BlockSource*>(source)) {
        std::snprintf(line, sizeof(line), " resource %p", static_cast<const void*>(block->getResource()));
        out += line;
    }
    if (const auto* media = dynamic_cast<const MediaSource*>(source)) {
        const FileFmt* file = media->getMediaFile();
        if (file != nullptr) {
            std::snprintf(line, sizeof(line), " file{%s kind %d stream %d id %lld hw '%s' threads %d aspect %.6f%s rot %d}",
                          file->path.c_str(), file->kind, file->streamIndex, static_cast<long long>(file->fileId),
                          file->hwDevice.c_str(), file->threadCount, file->displayAspect,
                          file->deinterlace ? " deinterlace" : "", file->rotation);
            out += line;
        }
        // The speed is written by value and the media attribute further down by address: two
        // conversions may hold speed objects of their own as long as the settings agree, but both
        // must point to the same attribute of the clip.
        if (CSpeedAttribute* speed = media->getSpeedAttribute()) {
            std::snprintf(line, sizeof(line), " speed{%.9f %.9f %.9f x%.9f c%.9f%s}", speed->getHandledTotalDuration(),
                          speed->getHandledCuttedStart(), speed->getHandledCuttedDuration(), speed->getExtraSpeed(),
                          speed->getConstantSpeed(), speed->isReversePlay() ? " reverse" : "");
            out += line;
        }
        std::snprintf(line, sizeof(line), " attribute %p", static_cast<const void*>(media->getAttribute()));
        out += line;
    }
    if (const auto* video = dynamic_cast<const VideoSource*>(source)) {
        const PreviewShape shape = video->previewShape();
        std::snprintf(line, sizeof(line), " %s shape{%d %d %d %.6f %.6f %d} colour{%d %d %d %d}",
                      video->isAuxiliary() ? "auxiliary" : "own", shape.video, shape.wholePicture, shape.placed,
                      shape.sizeX, shape.sizeY, shape.angle, video->colour.primaries, video->colour.transfer,
                      video->colour.matrix, video->colour.range);
        out += line;
        out += " effects{";
        // Connected effects are named by their blocks, because each conversion has effect sources
        // of its own and their addresses would differ.
        for (const VEffectSource* effect : video->getEffects()) {
            std::snprintf(line, sizeof(line), " %p", ItemOf(effect));
            out += line;
        }
        out += " }";
    }
    if (const auto* audio = dynamic_cast<const AudioSource*>(source)) {
        std::snprintf(line, sizeof(line), " level %.6f", audio->getLevelFactor());
        out += line;
    }
    if (const auto* effect = dynamic_cast<const VEffectSource*>(source)) {
        // An effect of its own (the track opacity) is made per conversion: only whether there is one.
        const void* shown = ItemOf(effect) != nullptr ? static_cast<void*>(effect->getEffect())
                                                      : reinterpret_cast<void*>(effect->getEffect() != nullptr);
        // `inner` tells three states apart: 0 for no inner track, 1 for one that belongs to the
        // effect and 2 for a borrowed one.
        std::snprintf(line, sizeof(line), " effect %p from %p to %p%s kind %d inner %d", shown,
                      effect->getFrom() != nullptr ? ItemOf(effect->getFrom()) : nullptr,
                      effect->getTo() != nullptr ? ItemOf(effect->getTo()) : nullptr,
                      effect->isTicked() ? " ticked" : "", effect->layoutKind(),
                      effect->getInnerTrack() != nullptr ? (effect->isInnerTrackBorrowed() ? 2 : 1) : 0);
        out += line;
    }
    out += "\n";
    // Follows after the line break, so that the tracks of a nested map stand below the line of the
    // map itself.
    if (const auto* map = dynamic_cast<const SourceMap*>(source)) {
        for (SourceTrack* track : map->tracks()) {
            DescribeTrack(track, out);
        }
    }
}

// The maps of a conversion laid out as the player lays them out, every source with every field, and
// what the conversion returned beside them.
std::string DescribeConversion(Conversion& conversion, const DataTransformer& transformer) {
    // A deferred map has no lanes yet, so the layout comes before anything is read. For a map
    // already laid out the call does nothing. This is also why the conversion is not passed as
    // const.
    conversion.video.finishLayout();
    conversion.audio.finishLayout();
    char line[200];
    // The durations returned, the lengths of the maps and the count of offline clips stand at the
    // top, so a difference there is seen even when all sources agree.
    std::snprintf(line, sizeof(line), "video %.9f audio %.9f offset %.9f rate %d/%d offline %d maps %.9f %.9f\n",
                  conversion.videoDuration, conversion.audioDuration, conversion.startOffset, conversion.rate.first,
                  conversion.rate.second, transformer.getOfflineClipCount(), conversion.video.getFileDuration(),
                  conversion.audio.getFileDuration());
    std::string out = line;
    for (SourceMap* map : {&conversion.video, &conversion.audio}) {
        out += map == &conversion.video ? "== video\n" : "== audio\n";
        for (SourceTrack* track : map->tracks()) {
            DescribeTrack(track, out);
        }
        out += "-- effect tracks\n";
        for (SourceTrack* track : map->effectTracks()) {
            DescribeTrack(track, out);
        }
        out += "-- subtitle tracks\n";
        for (SourceTrack* track : map->subtitleTracks()) {
            DescribeTrack(track, out);
        }
    }
    return out;
}

}  // namespace

// The project the edits below work on: six clips on the main row joined by five transitions (one
// clip shown with a connected effect), a clip on a missing file at the row's end, two overlay
// clips, two clips on the audio row and a title.
class PlayerEditTest : public DataTransformerTest {
protected:
    // Called once per edit, so it must leave nothing of the previous project behind. It uses
    // ASSERT in a void function: a failure ends only this function, and the caller has to ask for
    // it.
    void Build() {
        timeline = std::make_unique<MainTimeline>(nullptr);
        timeline->InitDefaultTracks();
        // These point to blocks of the timeline just replaced, so they are emptied before anything
        // new is added.
        row.clear();
        overlay.clear();
        sound.clear();
        a = Real("a.mp4");
        b = Real("b60.mp4");
        wipe = Keep(std::make_unique<FakeResource>("WIPE", 0.4, "VideoTransiResource", 0x7a));
        blur = Keep(std::make_unique<FakeResource>("BLUR", 3.0, "VideoEffectResource", 0x7b));
        title = Keep(std::make_unique<FakeResource>("TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL));
        // The suite never makes gone.mp4, and the resource is built as offline with a length of
        // its own, so a clip can be placed on it all the same.
        gone = Keep(std::unique_ptr<MediaFileResource>(MediaFileResource::MakeOffline(
            nullptr, "GONE", "gone", folder->File("gone.mp4"), "gone.mp4", 1.0, MediaFileResource::MEDIA_VIDEO)));
        VideoTrack* main = Track<VideoTrack>();
        for (int i = 0; i < 6; ++i) {
            // Even places get a.mp4 with sound and odd places b60.mp4 without, so each transition
            // on the row joins clips of different files and rates.
            row.push_back(Clip(main, i % 2 == 0 ? a : b, i * 1000.0));
        }
        for (size_t i = 0; i + 1 < row.size(); ++i) {
            // Hold, overlap and slow in turn.
            ASSERT_NE(Fade(row[i], row[i + 1], static_cast<int>(i % 3)), nullptr);
        }
        auto* missing = new MediaFileBlock(gone);
        missing->InitAttribute();
        ASSERT_TRUE(main->AddBlock(missing, 6000.0));
        overlay.push_back(Clip(Track<OverlayTrack>(), a, 500.0));
        overlay.push_back(Clip(Track<OverlayTrack>(), b, 3000.0));
        sound.push_back(Clip(Track<AudioTrack>(), a, 0.0));
        sound.push_back(Clip(Track<AudioTrack>(), a, 2000.0));
        caption = new TitleBlock(title);
        caption->InitAttribute();
        ASSERT_TRUE(Track<SubtitleTrack>()->AddBlock(caption, 1000.0));
        effect = new VideoEffectBlock(blur);
        ASSERT_TRUE(effect->InitAttribute());
        ASSERT_TRUE(Track<VideoEffectTrack>()->AddBlock(effect, 0));
        Connect(row[1], true);
        // Building filled the undo history too. Without the reset an Undo beyond the edit would
        // start to take the project apart.
        timeline->ResetUndoHistory();
    }

    // Unlike Join it works out its place from the outgoing clip and sets the kind of layout. For a
    // clip from 0 to 1000 and a length of 400 the start is 0 + 1000 - 200 = 800. Null means that
    // the attribute or the track refused the transition.
    TransitionBlock* Fade(MediaFileBlock* out, MediaFileBlock* in, int kind, double lengthMs = 400.0) {
        auto* transition = new TransitionBlock(wipe);
        if (!transition->InitAttribute()) {
            delete transition;
            return nullptr;
        }
        // The layout asks the table for the type and kind by attribute, so both entries are made
        // before any conversion sees the transition.
        effects.types[transition->GetAttribute()] = PlayerEffects::kTransitionEffectType;
        effects.transitionTypes[transition->GetAttribute()] = kind;
        transition->SetStart(out->GetStart() + out->GetDuration() - lengthMs / 2);
        transition->SetDuration(lengthMs);
        out->SetOutTransition(transition);
        in->SetInTransition(transition);
        return Track<VideoTrack>()->AddTransition(transition) ? transition : nullptr;
    }

    // Links the project's one effect block to a clip. With `checked` false the link is registered
    // but switched off, which the conversion must treat as no effect.
    VideoEffectConnectInfo* Connect(MediaFileBlock* clip, bool checked) {
        auto* link = new VideoEffectConnectInfo();
        link->AddRelated(effect);
        link->AddRelated(clip);
        link->SetCheck(checked);
        link->Connect();
        return timeline->RegisterConnect(link) ? link : nullptr;
    }

    // The block's own flag and the timeline's list of selected blocks are set together. Delete,
    // the split and the drag take no block or work on the selection, so whatever was selected
    // before is cleared first.
    void Select(BlockBase* block) {
        timeline->UnselectAll();
        block->SetStatusFlag(GIS_SELECTED);
        timeline->AddSelectedBlock(block);
    }

    // The player's transformer converts again; its maps must equal those of a transformer that
    // converts the timeline for the first time.
    void ExpectAsConvertedAnew(const char* step) {
        SCOPED_TRACE(step);
        Conversion again;
        Run(player, again);
        DataTransformer fresh(false);
        // The reference defers its layout like the player's transformer, so that both maps take
        // the same way to their lanes in DescribeConversion.
        fresh.setDeferredLayout(true);
        Conversion anew;
        Run(fresh, anew);
        // The reference must really be a first conversion; had it reused anything, both sides
        // could be wrong in the same way.
        ASSERT_EQ(fresh.getClipsReused(), 0u);
        EXPECT_EQ(DescribeConversion(again, player), DescribeConversion(anew, fresh));
        // Equal maps alone would also come from a player that makes everything anew. This shows
        // that sources were kept and that the comparison tested them.
        EXPECT_GT(player.getClipsReused(), 0u) << "nothing was kept";
    }

    EffectTable effects;
    MediaFileResource* a = nullptr;
    MediaFileResource* b = nullptr;
    MediaFileResource* gone = nullptr;
    FakeResource* wipe = nullptr;
    FakeResource* blur = nullptr;
    FakeResource* title = nullptr;
    std::vector<MediaFileBlock*> row;
    std::vector<MediaFileBlock*> overlay;
    std::vector<MediaFileBlock*> sound;
    TitleBlock* caption = nullptr;
    VideoEffectBlock* effect = nullptr;
    // Declared last and in the derived class, so it is destroyed before the effect table, the
    // timeline and the resources that its kept sources refer to.
    DataTransformer player{false};
};

// Each edit, then its Undo and its Redo where it has them: the player's next conversion (which
// copies what it kept for the clips the edit left alone) equals a first conversion of the edited
// timeline, source by source and field by field.
TEST_F(PlayerEditTest, AfterEveryEditTheKeptSourcesGiveTheMapsAFirstConversionGives) {
    player.setDeferredLayout(true);
    const auto speedOf = [](MediaFileBlock* clip) {
        return dynamic_cast<CSpeedAttribute*>(Media(clip)->getSpeedAttribute());
    };
    const auto videoOf = [](MediaFileBlock* clip) {
        return dynamic_cast<CVideoAttribute*>(Media(clip)->getVideoAttribute());
    };
    // The table is made before Build has run, when the rows are still empty. That works because
    // the lambdas capture by reference and look up row[2] and the others only when the edit is
    // called.
    const struct {
        const char* name;
        // True for edits made through the timeline's own commands. The others change attributes or
        // blocks directly, so no Undo is asked of them.
        bool undoable;
        std::function<void()> edit;
    } edits[] = {
        {"Delete of a clip between two transitions", true, [&] { Select(row[2]); timeline->Delete(); }},
        {"Ripple Delete on the main row", true, [&] { timeline->RippleDelete(row[3]); }},
        {"Ripple Delete of an overlay clip", true, [&] { timeline->RippleDelete(overlay[0]); }},
        {"Delete of an audio clip", true, [&] { Select(sound[1]); timeline->Delete(); }},
        {"trim of a clip's end", true, [&] { timeline->TrimeEnd(row[4], -300.0); }},
        {"trim of a clip's start", true, [&] { timeline->TrimeStart(overlay[1], 200.0); }},
        {"split at the play-head", true,
         [&] {
             Select(row[1]);
             timeline->SetPointerPosition(1500.0);
             timeline->Clip();
         }},
        {"move of an overlay clip", true,
         [&] {
             // A whole drag as the timeline sees it: it starts with the selected clip, moves it
             // 700 ms later on its row and ends with the drop, so that one Undo takes back the
             // move.
             Select(overlay[1]);
             std::vector<int> tracks;
             ASSERT_TRUE(timeline->Drag(tracks));
             timeline->DragMove(overlay[1], 0.5, overlay[1]->GetStart() + 700.0);
             timeline->DragDrop();
         }},
        {"speed change", false, [&] { ASSERT_TRUE(speedOf(row[2])->setConstantSpeed(2.0)); }},
        {"reverse play", false, [&] { speedOf(overlay[0])->setReversePlay(true, true); }},
        {"deinterlace switched on", false, [&] { videoOf(row[5])->setDeinterlace(true); }},
        {"crop", false,
         [&] {
             // No base size is given here, unlike in the pass-through test: the conversion before
             // the edit has already set it.
             CVideoCropper* cropper = videoOf(row[0])->getCropper();
             cropper->startCrop(nullptr, nullptr, nullptr, nullptr, {}, true);
             cropper->setCropWidth(960, -1.0);
             cropper->stopCrop();
         }},
        {"volume and blend opacity", false,
         [&] {
             bool isDefault = false;
             videoOf(overlay[1])->setBlendOpacity(&isDefault, 0.5);
             dynamic_cast<IAudioAttribute*>(Media(sound[0])->getAudioAttribute())->setVolume(0.25f);
         }},
        {"an effect connected and one switched off", false,
         [&] {
             ASSERT_NE(Connect(row[4], true), nullptr);
             ASSERT_NE(Connect(overlay[0], false), nullptr);
         }},
        {"a transition changed in length", false,
         [&] {
             TransitionBlock* transition = row[0]->GetOutTransition();
             // 100 ms earlier and 200 ms longer: 800 to 1200 becomes 700 to 1300, still centred on
             // the cut at 1000.
             transition->SetStart(transition->GetStart() - 100.0);
             transition->SetDuration(600.0);
         }},
        {"a transition removed", false,
         [&] {
             // Both clips and the track let go of the transition before it is deleted; a pointer
             // left in either clip would be read by the next conversion.
             TransitionBlock* transition = row[3]->GetOutTransition();
             row[3]->SetOutTransition(nullptr);
             row[4]->SetInTransition(nullptr);
             ASSERT_TRUE(Track<VideoTrack>()->RemoveTransition(transition));
             delete transition;
         }},
        {"the title edited", false, [&] { caption->SetDuration(2500.0); }},
        {"the audio row muted and the overlay row hidden", false,
         [&] {
             Track<AudioTrack>()->SetMute(true);
             Track<OverlayTrack>()->SetStatusFlag(0x2);
         }},
        {"a clip on a missing file added", false,
         [&] {
             auto* missing = new MediaFileBlock(gone);
             missing->InitAttribute();
             ASSERT_TRUE(Track<OverlayTrack>()->AddBlock(missing, 4500.0));
         }},
        {"a transition added", false,
         [&] {
             TransitionBlock* joined = row[4]->GetOutTransition();
             row[4]->SetOutTransition(nullptr);
             row[5]->SetInTransition(nullptr);
             ASSERT_TRUE(Track<VideoTrack>()->RemoveTransition(joined));
             delete joined;
             Conversion between;  // the row converted without it first
             // Replaces what the player kept by sources of a row without this transition. Without
             // it the edit would be a change from one transition to another and not an addition.
             Run(player, between);
             ASSERT_NE(Fade(row[4], row[5], 1, 600.0), nullptr);
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        Build();  // each edit on the project as it was first made
        // An ASSERT that fails in Build returns only to here, with pointers that may still be
        // null, so the test stops before an edit uses them.
        if (HasFatalFailure()) {
            return;
        }
        {
            // Gives the player something to keep. The maps go out of scope before the edit, so
            // what it keeps must not depend on maps the caller still holds.
            Conversion first;
            Run(player, first);
        }
        edit.edit();
        ExpectAsConvertedAnew("the edit");
        // Undo and Redo are converted by the same player, so each step starts from sources kept
        // for the state just left, including clips that disappeared and came back.
        if (edit.undoable) {
            timeline->Undo();
            ExpectAsConvertedAnew("Undo");
            timeline->Redo();
            ExpectAsConvertedAnew("Redo");
            timeline->Undo();
            ExpectAsConvertedAnew("Undo after Redo");
        }
        // A new canvas keeps nothing: every clip is made anew at its new size.
        Conversion wider;
        // The placement of a clip depends on the canvas, so a source kept from 1920x1080 would be
        // wrong at 1280x720.
        Run(player, wider, {1280, 720});
        EXPECT_EQ(player.getClipsReused(), 0u);
    }
}

// On a row of 1000 clips joined by 999 transitions an edit makes anew only the clips it changed:
// the clips after a deleted one move up the row and keep their sources.
TEST_F(DataTransformerTest, AnEditOnALongRowOfTransitionsMakesOnlyWhatItChanged) {
    MediaFileResource* a = Real("a.mp4");
    auto* wipe = Keep(std::make_unique<FakeResource>("WIPE", 0.4, "VideoTransiResource", 0x7a));
    EffectTable effects;
    VideoTrack* main = Track<VideoTrack>();
    // Long enough that any work done per clip of the row would stand out clearly against the bound
    // of two.
    constexpr int kClips = 1000;
    std::vector<MediaFileBlock*> clips;
    for (int i = 0; i < kClips; ++i) {
        clips.push_back(Clip(main, a, i * 1000.0));
    }
    for (int i = 0; i + 1 < kClips; ++i) {
        auto* fade = new TransitionBlock(wipe);
        ASSERT_TRUE(fade->InitAttribute());
        effects.types[fade->GetAttribute()] = PlayerEffects::kTransitionEffectType;
        // Each transition starts 200 ms before its cut: for i = 0 it runs from 800 to 1200.
        fade->SetStart(i * 1000.0 + 800.0);
        fade->SetDuration(400);
        clips[static_cast<size_t>(i)]->SetOutTransition(fade);
        clips[static_cast<size_t>(i) + 1]->SetInTransition(fade);
        ASSERT_TRUE(main->AddTransition(fade));
    }
    // Leaves only the edits below in the history, so that each Undo takes back the step before it.
    timeline->ResetUndoHistory();
    DataTransformer player(false);
    player.setDeferredLayout(true);
    // Drops the maps at once and returns their length; the counters of the player are read
    // afterwards and speak of this last conversion only.
    const auto convert = [&] {
        Conversion out;
        Run(player, out);
        return out.videoDuration;
    };
    convert();
    EXPECT_EQ(player.getClipsConverted(), static_cast<size_t>(kClips));
    // The second run on an unchanged row must reuse every clip. It also gives the length that the
    // final check compares with.
    const double before = convert();
    EXPECT_EQ(player.getClipsConverted(), 0u) << "nothing changed";
    EXPECT_EQ(player.getClipsReused(), static_cast<size_t>(kClips));

    // Unlike in PlayerEditTest the steps build on one another. Each deletion is undone before the
    // next kind of edit, so the trim at the end works on the full row of 1000.
    const struct {
        const char* name;
        std::function<void()> edit;
        size_t clipsLeft;
    } edits[] = {
        {"Delete",
         [&] {
             timeline->UnselectAll();
             clips[500]->SetStatusFlag(GIS_SELECTED);
             timeline->AddSelectedBlock(clips[500]);
             timeline->Delete();
         },
         kClips - 1},
        {"Undo", [&] { timeline->Undo(); }, kClips},
        {"Redo", [&] { timeline->Redo(); }, kClips - 1},
        {"Undo", [&] { timeline->Undo(); }, kClips},
        {"Ripple Delete", [&] { timeline->RippleDelete(clips[100]); }, kClips - 1},
        {"Undo", [&] { timeline->Undo(); }, kClips},
        {"trim", [&] { timeline->TrimeEnd(clips[700], -200.0); }, kClips},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.edit();
        convert();
        // The bound does not grow with the row. After clips[500] is deleted, 499 clips move to new
        // times, and they must still count as kept.
        EXPECT_LE(player.getClipsConverted(), 2u);
        // Clips made and clips kept must add up to the row, so a clip that was skipped altogether
        // cannot pass as a saving.
        EXPECT_EQ(player.getClipsConverted() + player.getClipsReused(), edit.clipsLeft);
    }
    // All deletions were undone, so only the trim of 200 ms is left. It shortens the whole row
    // although clips[700] lies in the middle, because the clips after it move up.
    EXPECT_NEAR(convert(), before - 0.2, 1e-6) << "the trimmed row";
}
