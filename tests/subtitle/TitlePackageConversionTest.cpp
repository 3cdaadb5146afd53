// A title whose package plays media files, converted for playback: the package is read from its
// "configure.json" as the program reads it, the title's attribute is the subtitle library's own
// and the timeline conversion is the player's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/MainTimeline.h"
#include "model/TitleBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "model/VideoEffectTrack.h"
#include "model/VideoTrack.h"
#include "player/FileFmt.h"
#include "resource/TextEffectConfigReader.h"
#include "resource/TitleResource.h"
#include "subtitle/SubtitleEntryFixtures.h"
#include "support/MediaFixtures.h"
#include "support/ModelDoubles.h"
#include "support/PlayerConversion.h"

namespace {

// Writes a small title package to disk, reads it back, places the title on a timeline with a
// connected video effect, converts that timeline and walks the resulting sources from the outer
// track into the nested map. TrackOf finds the tracks that take the blocks, and SourcesOf flattens
// a track's lanes so the checks need not know how sources are spread over them. The blocks must be
// placed and connected before the conversion runs.
template <typename T>
T* TrackOf(MainTimeline& timeline) {
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        // The first child of type T wins; the cast yields null for the other kinds of track. The
        // test uses the result unchecked, so InitDefaultTracks has to run first.
        if (auto* track = dynamic_cast<T*>(timeline.GetChild(i))) {
            return track;
        }
    }
    return nullptr;
}

// Every source of the lanes of `lists`.
std::vector<PlayerSource*> SourcesOf(const std::vector<SourceList*>& lists) {
    std::vector<PlayerSource*> out;
    for (SourceList* lane : lists) {
        // Lanes are appended in turn, so the result keeps lane order first and the order within
        // each lane second. The pointers are borrowed from the lanes.
        out.insert(out.end(), lane->sources.begin(), lane->sources.end());
    }
    return out;
}

// A title package in `<root>/title` that plays two clips of its own.
std::unique_ptr<TitleResource> ReadTitlePackage(const ScratchDir& root) {
    const std::string folder = root / "title";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(fwtest::MakeVideoOnly(folder + "/back.mp4", 1.0));
    EXPECT_TRUE(fwtest::MakeVideoOnly(folder + "/front.mp4", 1.0, "50"));
    EXPECT_TRUE(fwtest::WriteText(folder + "/template.json", fwtest::TitleTemplate()));
    EXPECT_TRUE(fwtest::WriteText(folder + "/thumb.png", "not looked at"));
    EXPECT_TRUE(fwtest::WriteText(folder + "/configure.json", R"({
        "id": "title-with-clips", "title": {"en": "Clips"}, "group": "basic", "thumb": "thumb.png",
        "type": "editor", "init": "template.json", "script": "", "sort": "video", "resize": false,
        "initdur": 4000, "files": ["back.mp4", "front.mp4"]})"));
    // The reader takes the parent folder here and the package's folder name below, and runs once
    // configure.json and the files it names are on disk.
    TextEffectConfigReader reader(root.path(), "en");
    std::string sort;
    std::unique_ptr<TextEffectConfig> config = reader.ReadPackage("title", sort);
    if (config == nullptr) {
        // ASSERT macros need a function that returns void, so the failure is recorded here and the
        // null result makes the test stop at its own check.
        ADD_FAILURE() << "the package was refused";
        return nullptr;
    }
    return std::make_unique<TitleResource>(nullptr, config.release());
}

}  // namespace

TEST(TitlePackageConversion, ATitleWithTwoPackageFilesBecomesANestedMapAtItsStart) {
    ScratchDir root;
    std::unique_ptr<TitleResource> package = ReadTitlePackage(root);
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->GetConfig()->files.size(), 2u);
    // The package and this resource are declared before the timeline and so are destroyed after
    // it; the blocks are built on raw pointers to both.
    FakeResource blur{"BLUR", 1.0, "VideoEffectResource", 0x7b};

    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    auto* title = new TitleBlock(package.get());
    ASSERT_TRUE(title->InitAttribute());
    ASSERT_TRUE(TrackOf<VideoTrack>(timeline)->AddBlock(title, 2000));
    auto* effect = new VideoEffectBlock(&blur);
    ASSERT_TRUE(effect->InitAttribute());
    ASSERT_TRUE(TrackOf<VideoEffectTrack>(timeline)->AddBlock(effect, 2500));
    auto* link = new VideoEffectConnectInfo();
    link->AddRelated(effect);
    link->AddRelated(title);
    link->SetCheck(true);
    link->Connect();
    ASSERT_TRUE(timeline.RegisterConnect(link));
    const double start = title->GetStartSeconds();
    const double length = title->GetDurationSeconds();
    ASSERT_DOUBLE_EQ(start, 2.0);
    // Being longer than the 1.0 passed for each clip, the title's length can be told apart from a
    // clip's own in the duration check on the inner sources.
    ASSERT_GT(length, 1.0);

    DataTransformer transformer(false);
    fwtest::Conversion out;
    fwtest::Convert(transformer, out, &timeline, nullptr, {320, 180});
    SourceMap& video = out.video;

    // The main track holds the title as one nested map spanning the title.
    ASSERT_EQ(video.tracks().size(), 1u);
    const std::vector<PlayerSource*> top = SourcesOf(video.tracks()[0]->mediaLists());
    ASSERT_EQ(top.size(), 1u);
    auto* nested = dynamic_cast<SourceMap*>(top[0]);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(video.tracks()[0]->nestedMaps(), std::vector<SourceMap*>{nested});
    EXPECT_DOUBLE_EQ(nested->getStart(), start);
    EXPECT_DOUBLE_EQ(nested->getDuration(), length);
    // The gap before the title counts too: a 4 s title starting at 2 s would give a video of 6 s.
    EXPECT_DOUBLE_EQ(out.videoDuration, start + length);
    EXPECT_TRUE(out.audio.tracks().empty());

    // Inside: the package's two clips and the title's text, all from 0, and the connected effect
    // moved by the title's start.
    ASSERT_EQ(nested->tracks().size(), 1u);
    SourceTrack* inner = nested->tracks()[0];
    std::vector<std::string> paths;
    int texts = 0;
    for (PlayerSource* source : SourcesOf(inner->mediaLists())) {
        EXPECT_DOUBLE_EQ(source->getStart(), 0.0);
        EXPECT_DOUBLE_EQ(source->getDuration(), length);
        if (auto* clip = dynamic_cast<VideoSource*>(source)) {
            EXPECT_TRUE(clip->isAuxiliary());
            // The clips come from the package and have no timeline item, whereas the text source
            // points back to the title block.
            EXPECT_EQ(clip->getItem(), nullptr);
            EXPECT_EQ(clip->getMediaFile()->kind, FILE_KIND_VIDEO);
            EXPECT_EQ(clip->getMediaFile()->streamIndex, 0);
            paths.push_back(clip->getMediaFile()->path);
        } else if (auto* text = dynamic_cast<TextSource*>(source)) {
            EXPECT_EQ(text->getItem(), title);
            EXPECT_EQ(text->getAttribute(), title->GetAttribute());
            ++texts;
        }
    }
    // Compares count and order as well as paths, so a missing, doubled or swapped clip fails.
    EXPECT_EQ(paths, package->GetConfig()->files);
    EXPECT_EQ(texts, 1);
    const std::vector<PlayerSource*> effects = SourcesOf(inner->effectLists());
    ASSERT_EQ(effects.size(), 1u);
    auto* moved = dynamic_cast<VEffectSource*>(effects[0]);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getItem(), effect);
    // With the effect at 2500 ms and the title at 2000 ms, this is 0.5 s inside the nested map.
    EXPECT_DOUBLE_EQ(moved->getStart(), effect->GetStartSeconds() - start);
}
