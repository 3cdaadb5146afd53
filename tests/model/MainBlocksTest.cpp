/*
 * Tests the timing, trim limits and links of timeline blocks and the tracks that hold them. Clips
 * go onto a track, transitions are linked to the clips on either side, and the tests then read
 * limits or move, remove and clone blocks. Files and resources give their length in seconds,
 * blocks work in milliseconds, and the shortest durations are counted in frames of 1000/30 ms.
 * Trim limits are offsets from the present edge, not positions on the track.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/TimelineDoubles.h"
#include "model/AudioTrack.h"
#include "model/ImageFileBlock.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TMBookmark.h"
#include "model/TempBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"

namespace {

// Two or three clips on a bare main video track, with transitions linked by hand.
class TransitionTest : public ::testing::Test {
protected:
    // The track takes over the new block, so the returned pointer is only borrowed. With the file
    // of 4 s the clip is 4000 ms long.
    MediaFileBlock* Clip(double startMs) {
        auto* block = new MediaFileBlock(&file);
        block->InitAttribute();
        track.AddBlock(block, startMs);
        return block;
    }
    // A null from or to leaves that side open, as at the start or end of a track. Each link is set
    // from the clip's side.
    TransitionBlock* Transition(double startMs, AbleVideoTrackBlock* from, AbleVideoTrackBlock* to) {
        auto* transition = new TransitionBlock(&wipe);
        transition->InitAttribute();
        transition->SetStart(startMs);
        if (from != nullptr) {
            from->SetOutTransition(transition);
        }
        if (to != nullptr) {
            to->SetInTransition(transition);
        }
        track.AddTransition(transition);
        return transition;
    }

    // File and resource are declared before the track, so they are destroyed after the blocks that
    // were built on them.
    TestMediaFile file{"CLIP", 4.0};
    FakeResource wipe{"WIPE", 1.0, "VideoTransiResource", 0x7a};
    VideoTrack track;
};

TEST_F(TransitionTest, RoomAndTrimLimitsBetweenTwoClips) {
    MediaFileBlock* a = Clip(0);
    MediaFileBlock* b = Clip(4000);
    // The transition covers 3500 to 4500 around the cut at 4000. Its start can go back to 0 or
    // forward to the cut (-3500 to 500), its end back to the cut or on to 8000 (-500 to 3500). It
    // must keep one frame on each side, hence two frames.
    TransitionBlock* t = Transition(3500, a, b);
    EXPECT_DOUBLE_EQ(t->GetFreeRoom(), 3500);
    double minMs = 0;
    double maxMs = 0;
    t->GetStartTrimLimits(minMs, maxMs);
    EXPECT_DOUBLE_EQ(minMs, -3500);
    EXPECT_DOUBLE_EQ(maxMs, 500);
    t->GetEndTrimLimits(minMs, maxMs);
    EXPECT_DOUBLE_EQ(minMs, -500);
    EXPECT_DOUBLE_EQ(maxMs, 3500);
    EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(t), 66.66666666666667);
}

TEST_F(TransitionTest, TransitionAtTheEndOfTheTrackCannotBeTrimmedAtItsEnd) {
    MediaFileBlock* a = Clip(0);
    TransitionBlock* t = Transition(3000, a, nullptr);
    // Both start at 1 to prove that the call really writes the zeros.
    double minMs = 1;
    double maxMs = 1;
    t->GetEndTrimLimits(minMs, maxMs);
    EXPECT_DOUBLE_EQ(minMs, 0);
    EXPECT_DOUBLE_EQ(maxMs, 0);
    t->GetStartTrimLimits(minMs, maxMs);
    // The transition lies wholly inside the clip, from 3000 to 4000, so its start may move over
    // its full 1000 ms, and one frame is enough as minimum.
    EXPECT_DOUBLE_EQ(maxMs, 1000);
    EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(t), 33.333333333333336);
}

TEST_F(TransitionTest, ClipTrimLimitsLeaveTheTransitionsAlone) {
    struct Case {
        bool fromSide;  // the in-transition also has a from-block
        double expectedMaxMs;
    };
    // With clips on both sides, half of the 1000 ms transition lies in this clip and 4000 - 500 =
    // 3500 is left. Without a from-clip all of it does, which leaves 3000.
    for (const Case c : {Case{true, 3500}, Case{false, 3000}}) {
        VideoTrack local;
        auto* previous = new MediaFileBlock(&file);
        auto* clip = new MediaFileBlock(&file);
        for (auto* block : {previous, clip}) {
            block->InitAttribute();
            local.AddBlock(block, 0);
        }
        auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
        // Allows the source its full 4 s, so that the transition sets the limit and not the media.
        media->startMaxSec = 4.0;
        auto* in = new TransitionBlock(&wipe);
        in->InitAttribute();
        clip->SetInTransition(in);
        if (c.fromSide) {
            previous->SetOutTransition(in);
        }
        local.AddTransition(in);
        double minMs = 0;
        double maxMs = 0;
        clip->GetStartTrimLimits(minMs, maxMs);
        EXPECT_DOUBLE_EQ(maxMs, c.expectedMaxMs) << "from side " << c.fromSide;
        EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(clip), 33.333333333333336);
    }
}

TEST_F(TransitionTest, ClipWithTransitionsOnBothSidesNeedsTwoFrames) {
    MediaFileBlock* a = Clip(0);
    MediaFileBlock* b = Clip(4000);
    MediaFileBlock* c = Clip(8000);
    Transition(3500, a, b);
    Transition(7500, b, c);
    // The middle clip touches two transitions and needs a frame for each. A clip with one
    // transition, and also a null block, gets the minimum of one frame.
    EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(b), 66.66666666666667);
    EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(a), 33.333333333333336);
    EXPECT_DOUBLE_EQ(MainTimeline::GetAllowedMinDuration(nullptr), 33.333333333333336);
}

TEST_F(TransitionTest, MovedClipCarriesItsOutTransition) {
    MediaFileBlock* a = Clip(0);
    MediaFileBlock* b = Clip(4000);
    TransitionBlock* t = Transition(3500, a, b);
    // Records the distance from clip to transition, 3500, and so has to run before the move; the
    // new start of 300 then gives 3800.
    a->UpdateOutTransitionOffset();
    a->SetStart(300);
    EXPECT_DOUBLE_EQ(t->GetStart(), 3800);
}

TEST_F(TransitionTest, TrackPacksClipsAndDerivesJunctions) {
    auto* a = new MediaFileBlock(&file);
    a->InitAttribute();
    static_cast<FakeMediaAttribute*>(a->GetAttribute())->SetDurationSec(1.0);
    a->SetDuration(1000);
    track.AddBlock(a, 700);
    MediaFileBlock* b = Clip(0);
    // Packing ignores the requested starts of 700 and 0 and goes by order: a takes 0 to 1000, b
    // takes 1000 to 5000.
    track.UpdateLength(nullptr);
    EXPECT_DOUBLE_EQ(a->GetStart(), 0);
    EXPECT_DOUBLE_EQ(b->GetStart(), 1000);
    EXPECT_DOUBLE_EQ(track.GetLength(), 5000);
    EXPECT_EQ(track.GetInsertIndexAt(1000), 1);
    EXPECT_EQ(track.GetInsertIndexAt(2500), 2);

    // The centre of the given span picks the junction: 900 + 1000 / 2 = 1400. A null from means
    // the start of the track, a null to its end, and the call still returns true.
    AbleVideoTrackBlock* from = nullptr;
    AbleVideoTrackBlock* to = nullptr;
    ASSERT_TRUE(track.FindJunction(900, 1000, from, to));  // centre 1400: first half of b
    EXPECT_EQ(from, a);
    EXPECT_EQ(to, b);
    ASSERT_TRUE(track.FindJunction(100, 200, from, to));  // centre 200: start of the track
    EXPECT_EQ(from, nullptr);
    EXPECT_EQ(to, a);
    ASSERT_TRUE(track.FindJunction(9000, 100, from, to));  // past the end
    EXPECT_EQ(from, b);
    EXPECT_EQ(to, nullptr);
}

TEST_F(TransitionTest, RemovingAClipLetsItsInTransitionBridgeTheNewJunction) {
    MediaFileBlock* a = Clip(0);
    MediaFileBlock* b = Clip(4000);
    MediaFileBlock* c = Clip(8000);
    TransitionBlock* t = Transition(3500, a, b);
    // The removed clip now belongs to this pointer, while the transition is relinked from b to the
    // next clip, c.
    std::unique_ptr<GraphicItem> removed(track.RemoveChild(b));
    EXPECT_EQ(t->GetToBlock(), c);
    EXPECT_EQ(c->GetInTransition(), t);
    removed.reset();  // the removed clip must not cut the bridge when it goes
    EXPECT_EQ(t->GetToBlock(), c);
    EXPECT_EQ(t->GetFromBlock(), a);
}

TEST(MainBlocks, ClonesDropLinksAndKeepTheTick) {
    TestMediaFile file("CLIP", 4.0);
    FakeResource wipe("WIPE", 1.0, "VideoTransiResource", 0x7a);
    FakeResource effect("FX", 5.0, "VideoEffectResource", 0x7b);
    MediaFileBlock clip(&file);
    TransitionBlock transition(&wipe);
    clip.SetOutTransition(&transition);
    std::unique_ptr<BlockResource> copy(clip.Clone());
    auto* copied = dynamic_cast<MediaFileBlock*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetOutTransition(), nullptr);
    EXPECT_EQ(copied->GetTypeName(), "MediaFileBlock");
    // Undoes the link by hand before the two stack objects are destroyed.
    clip.DetachOutTransition();

    VideoEffectBlock ticked(&effect);
    EXPECT_TRUE(ticked.HasStatusFlag(GIS_TICKED));
    std::unique_ptr<BlockResource> tickedCopy(ticked.Clone());
    EXPECT_TRUE(tickedCopy->HasStatusFlag(GIS_TICKED));
    // Effects start ticked, so only a clone of an unticked one shows that the state is copied and
    // not just set to its default.
    ticked.SetTick(false);
    std::unique_ptr<BlockResource> untickedCopy(ticked.Clone());
    EXPECT_FALSE(untickedCopy->HasStatusFlag(GIS_TICKED));
}

TEST(MainBlocks, TracksSwitchAudioAndVideoOfMediaClips) {
    TestMediaFile file("CLIP", 4.0);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    // The casts rely on the order in which InitDefaultTracks creates the tracks: video at 0,
    // overlay at 1, audio at 3.
    auto* video = static_cast<VideoTrack*>(timeline.GetChild(0));
    auto* overlay = static_cast<OverlayTrack*>(timeline.GetChild(1));
    auto* audio = static_cast<AudioTrack*>(timeline.GetChild(3));
    auto* clip = new MediaFileBlock(&file);
    clip->InitAttribute();
    auto* media = static_cast<SwitchingMediaAttribute*>(clip->GetAttribute());
    video->AddBlock(clip, 0);
    EXPECT_EQ(video->GetMediaFileCount(), 1u);

    // The overlay track keeps the picture and mutes the sound; the audio track below does the
    // reverse. The media counts of both tracks must follow the move.
    clip->MoveToTrack(overlay, 0);
    EXPECT_FALSE(media->audioEnabled);
    EXPECT_TRUE(media->videoEnabled);
    EXPECT_EQ(video->GetMediaFileCount(), 0u);
    EXPECT_EQ(overlay->GetMediaFileCount(), 1u);
    EXPECT_FALSE(clip->CanBringForward() && clip->CanSendBackward());

    clip->MoveToTrack(audio, 0);
    EXPECT_TRUE(media->audioEnabled);
    EXPECT_FALSE(media->videoEnabled);
    EXPECT_EQ(audio->GetMediaFileCount(), 1u);
    // A second clip gives the first a neighbour, so the refusal below does not come from being
    // alone on the track.
    audio->AddBlock(new MediaFileBlock(&file), 5000);
    EXPECT_FALSE(clip->CanBringForward());  // no picture: no layer order
}

TEST(MainBlocks, PictureTrimKeepsPlainBookmarksInPlace) {
    TestMediaFile picture("PICTURE", 0.0, true);
    ImageFileBlock block(&picture);
    block.InitAttribute();
    auto* plain = new TMBookmark();
    plain->SetStartTime(2000);
    block.AddBookmark(plain);
    // Bookmark times count from the start of the block. Trimming 500 ms moves the block to 500 and
    // the bookmark from 2000 to 1500, so on the timeline it stays at 2000.
    ASSERT_TRUE(block.Trim(500, 0));
    EXPECT_DOUBLE_EQ(plain->GetStartTime(), 1500);
    EXPECT_DOUBLE_EQ(block.GetStart(), 500);
}

TEST(MainBlocks, DraggedArrays) {
    TestMediaFile picture("PICTURE", 0.0, true);
    TestMediaFile video("VIDEO", 2.0);
    FakeResource wipe("WIPE", 1.0, "VideoTransiResource", 0x7a);

    MainBlockArray empty;
    // An empty array counts as all images, so a caller that needs at least one picture must check
    // for that itself.
    EXPECT_TRUE(empty.IsAllImages());
    EXPECT_DOUBLE_EQ(empty.GetTransitionDuration(), 0);

    MainBlockArray pictures;
    pictures.AddChild(&picture);
    EXPECT_TRUE(pictures.IsAllImages());
    pictures.AddChild(&video);
    EXPECT_FALSE(pictures.IsAllImages());

    MainBlockArray transitions;
    transitions.AddChild(&wipe);
    EXPECT_DOUBLE_EQ(transitions.GetTransitionDuration(), 1000);
    EXPECT_EQ(transitions.GetTypeName(), "MainBlockArray");
}

}  // namespace
