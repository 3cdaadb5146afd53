/*
 * Checks how overlay and video tracks share opacity, count clips, work out their length and come
 * back from JSON. Apart from the opacity test, the tests call InitDefaultTracks and cast child 0
 * to the video track or child 1 to the overlay track, so they depend on that order. Clip times are
 * in milliseconds while the test resources take seconds, so a 2.0 file gives a 2000 clip.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "support/TimelineDoubles.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "support/LogCapture.h"

namespace {

TEST(MainTrack, OpacityFactorIsSharedAndReadingKeepsDefaults) {
    OverlayTrack track;
    // The pointer is taken before the opacity changes, so 50 percent showing up as 0.5 proves that
    // holders see later writes.
    const std::shared_ptr<double> factor = track.GetOpacityFactor();
    track.SetOpacity(50);
    EXPECT_DOUBLE_EQ(*factor, 0.5);

    OverlayTrack read;
    rapidjson::Document doc;
    // The JSON has no opacity or mute entry, so reading it must succeed and leave the defaults.
    doc.Parse(R"({"title":"o","type":"OverlayTrack","status":0,"tstart":0,"tduration":1,"context":0})");
    ASSERT_EQ(read.Deserialization(doc), 0);
    EXPECT_EQ(read.GetOpacity(), 100u);
    EXPECT_DOUBLE_EQ(*read.GetOpacityFactor(), 1.0);
    EXPECT_FALSE(read.IsMute());
}

TEST(MainTrack, CountsMediaClipsAndRegistersResourceUse) {
    // Declared before the timeline, the resources are destroyed after it and its clips.
    TestMediaFile video("VIDEO", 2.0);
    TestMediaFile picture("PICTURE", 0.0, true);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    auto* track = static_cast<OverlayTrack*>(timeline.GetChild(1));
    auto* first = new MediaFileBlock(&video);
    track->AddBlock(first, 0);
    track->AddBlock(new MediaFileBlock(&video), 2000);
    track->AddBlock(new ImageFileBlock(&picture), 4000);
    EXPECT_EQ(track->GetMediaFileCount(), 2u);
    EXPECT_TRUE(video.IsInUse());

    delete track->RemoveChild(first);
    EXPECT_EQ(track->GetMediaFileCount(), 1u);
    // The image runs from 4000 to 9000, and the gap left by the first clip is not closed on an
    // overlay track.
    EXPECT_DOUBLE_EQ(track->GetLength(), 9000);

    track->SetStatusFlag(GIS_HIDDEN);
    EXPECT_DOUBLE_EQ(track->GetLength(), 0);
    track->ClearStatusFlag(GIS_HIDDEN);
    EXPECT_DOUBLE_EQ(track->GetLength(), 9000);
}

TEST(MainTrack, BatchEndRecomputesDirtyTracks) {
    TestMediaFile video("VIDEO", 2.0);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    auto* main = static_cast<VideoTrack*>(timeline.GetChild(0));
    timeline.SetStatusFlag(GIS_BATCH_INSERT);
    auto* a = new MediaFileBlock(&video);
    auto* b = new MediaFileBlock(&video);
    main->AddBlock(a, 0);
    main->AddBlock(b, 7000);  // packing waits for the batch to end
    main->SetLengthDirty(true);
    EXPECT_DOUBLE_EQ(b->GetStart(), 7000);
    // Ending the batch packs the dirty track: b moves from 7000 to 2000, right behind a, and both
    // lengths become 4000.
    timeline.ClearStatusFlag(GIS_BATCH_INSERT);
    EXPECT_FALSE(main->IsLengthDirty());
    EXPECT_DOUBLE_EQ(b->GetStart(), 2000);
    EXPECT_DOUBLE_EQ(main->GetLength(), 4000);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 4000);
}

TEST(MainTrack, TransitionsWhoseResourceIsGoneAreSkipped) {
    TestLibrary library;
    library.Add<TestMediaFile>("VIDEO", 4.0);
    library.Add<FakeResource>("WIPE", 1.0, "VideoTransiResource", 0x7a);
    MainTimeline timeline(&library, &TestLibrary::Resolve);
    timeline.InitDefaultTracks();
    auto* main = static_cast<VideoTrack*>(timeline.GetChild(0));
    auto* a = new MediaFileBlock(library.resources["VIDEO"].get());
    auto* b = new MediaFileBlock(library.resources["VIDEO"].get());
    for (auto* block : {a, b}) {
        block->SetUuid("");
        block->InitAttribute();
        main->AddBlock(block, 0);
    }
    main->UpdateLength(nullptr);
    // The clips fill 0 to 4000 and 4000 to 8000, so the first transition straddles their junction
    // and the second lies at the end of b.
    for (double start : {3500.0, 7000.0}) {
        auto* transition = new TransitionBlock(library.resources["WIPE"].get());
        transition->InitAttribute();
        transition->SetStart(start);
        main->AddTransition(transition);
    }
    rapidjson::Document doc;
    rapidjson::Value json = timeline.Serialization(doc);
    // Only the second transition loses its resource. Reading must still return 0 and keep the
    // first one, linked to both clips.
    json["subitems"][0]["transitions"][1]["resid"].SetString("GONE");

    LogCapture capture;
    MainTimeline restored(&library, &TestLibrary::Resolve);
    ASSERT_EQ(restored.Deserialization(json), 0);
    EXPECT_TRUE(
        capture.Has(LOG_WARN, "Deserialization Error. Not find transition (VideoTransiResource:GONE)"));
    auto* read = static_cast<VideoTrack*>(restored.GetChild(0));
    ASSERT_EQ(read->GetTransitions().size(), 1u);
    EXPECT_EQ(read->GetTransitions()[0]->GetFromBlock(),
              dynamic_cast<AbleVideoTrackBlock*>(read->GetChild(0)));
    EXPECT_EQ(read->GetTransitions()[0]->GetToBlock(), dynamic_cast<AbleVideoTrackBlock*>(read->GetChild(1)));

    // An absent resource costs one transition, but a transition without its restype makes the
    // whole read fail with -1.
    json["subitems"][0]["transitions"][0].RemoveMember("restype");
    MainTimeline broken(&library, &TestLibrary::Resolve);
    EXPECT_EQ(broken.Deserialization(json), -1);
    EXPECT_TRUE(capture.Has(LOG_ERROR, "Deserialization Error. Invalid transition data"));
}

}  // namespace
