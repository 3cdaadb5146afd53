/*
 * Exercises the editing commands of a MainTimeline: blocks are put on tracks, selected through
 * status flags, then trimmed, split, copied, pasted or removed. The fixture supplies a timeline
 * with its default tracks and a few fake resources, and its helpers find a track by class, place a
 * block and read whether a button is enabled. Button state follows from the selection and the play
 * head, so the tests set those first and then look at the buttons or run the command. Resource
 * lengths and trim limits are in seconds, whereas positions and durations on the timeline are in
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "support/TimelineDoubles.h"
#include "model/AudioTrack.h"
#include "model/ImageFileBlock.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "support/LogCapture.h"

namespace {

// A full default timeline with a video file and a picture in the library.
class MainTimelineEditTest : public ::testing::Test {
protected:
    // The visible range is opened to its full extent once the tracks exist, so that blocks can be
    // placed at any start without falling outside it.
    void SetUp() override {
        timeline.InitDefaultTracks();
        timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    }

    // Walks the children in timeline order and returns the first whose dynamic type is Track or
    // derives from it. The result is null when there is none. The tests dereference it unchecked,
    // so ask for a kind that the default track set contains.
    template <typename Track>
    Track* First() const {
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<Track*>(timeline.GetChild(i))) {
                return track;
            }
        }
        return nullptr;
    }

    // The attribute is initialised before the block goes onto the track, and the track length is
    // brought up to date afterwards. On the main video track blocks are packed end to end whatever
    // start was asked for: two 2 s clips both put at 0 end up at 0..2000 and 2000..4000. The
    // returned pointer is borrowed, since the block now belongs to the track.
    template <typename Block>
    Block* Put(MainTrackBase* track, Resource* resource, double startMs) {
        auto* block = new Block(resource);
        block->InitAttribute();
        track->AddBlock(block, startMs);
        track->UpdateLength(nullptr);
        return block;
    }

    // The status is a set of flags, so just the disabled bit is tested and the others do not
    // matter.
    bool Enabled(int id) const { return (timeline.GetButtonStatus(id) & BUTTON_DISABLED) == 0; }

    // Members are destroyed in reverse order, so declaring the resources before the timeline keeps
    // them alive until the blocks that refer to them are gone.
    TestMediaFile video{"VIDEO", 2.0};
    TestMediaFile picture{"PICTURE", 0.0, true};
    FakeResource title{"TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL};
    FakeResource wipe{"WIPE", 0.4, "VideoTransiResource", 0x7a};
    MainTimeline timeline{nullptr};
};

// A track is useable for audio when it holds a media clip and is neither muted nor hidden; one
// with pictures alone is left out. The expected list is in timeline order, with the main video
// track first.
TEST_F(MainTimelineEditTest, UseableAudioTracksAndEmptyTracks) {
    EXPECT_TRUE(timeline.HaveEmptyTrack());
    auto* audio = First<AudioTrack>();
    auto* mutedAudio = new AudioTrack();
    auto* picturesOnly = new AudioTrack();
    timeline.AddChild(mutedAudio);
    timeline.AddChild(picturesOnly);
    Put<MediaFileBlock>(audio, &video, 0);
    Put<MediaFileBlock>(mutedAudio, &video, 0);
    mutedAudio->SetMute(true);
    Put<ImageFileBlock>(picturesOnly, &picture, 0);
    Put<MediaFileBlock>(First<VideoTrack>(), &video, 0);

    const std::vector<MainTrackBase*> expected{First<VideoTrack>(), audio};
    EXPECT_EQ(timeline.GetUseableAudioTracks(), expected);
    audio->SetStatusFlag(GIS_HIDDEN);
    EXPECT_EQ(timeline.GetUseableAudioTracks(), std::vector<MainTrackBase*>{First<VideoTrack>()});

    // The overlay, effect and subtitle tracks are still empty; an empty track outside select-all
    // does not count.
    EXPECT_TRUE(timeline.HaveEmptyTrack());
    // Flagging the childless tracks turns the answer around without adding a block anywhere.
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        if (timeline.GetChild(i)->GetChildCount() == 0) {
            timeline.GetChild(i)->SetStatusFlag(GIS_NO_SELECT_ALL);
        }
    }
    EXPECT_FALSE(timeline.HaveEmptyTrack());
    // One clip each on the main, the audio and the muted track makes three. Muting or hiding a
    // track does not lower the count, and the picture is not part of it.
    EXPECT_EQ(timeline.GetMediaFileCount(), 3u);
}

// The same buttons are read with nothing selected, with one picture, with a picture and a clip
// together, and with one clip of the main track.
TEST_F(MainTimelineEditTest, SelectionDrivesTheKindButtons) {
    auto* overlay = First<OverlayTrack>();
    auto* still = Put<ImageFileBlock>(overlay, &picture, 0);
    auto* clip = Put<MediaFileBlock>(overlay, &video, 6000);
    for (int id :
         {MainTimeline::BUTTON_DELETE, MainTimeline::BUTTON_VIDEO, MainTimeline::BUTTON_ADJUST_SPEED}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    still->SetStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_DELETE));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_COPY));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_VIDEO));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_OVERLAY_VIDEO));
    // A still picture has no playing speed to adjust, so this stays off while the others come on.
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_ADJUST_SPEED));
    // The picture is still selected, so this makes a mixed pair. Deleting applies to both blocks,
    // but the buttons for one kind of clip go off again.
    clip->SetStatusFlag(GIS_SELECTED);
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_VIDEO));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_OVERLAY_VIDEO));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_ADJUST_SPEED));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_DELETE));
    timeline.UnselectAll();
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_DELETE));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CUT));

    // One clip of the main video track with audio: it can be detached or switched off.
    auto* main = Put<MediaFileBlock>(First<VideoTrack>(), &video, 0);
    main->SetStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_VIDEO));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_ADJUST_SPEED));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_BATCH_TRANSITION));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_DISABLE_AUDIO));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_DETACH_AUDIO));
    // The audio has been neither switched off nor detached at this point, so there is nothing to
    // enable or reset.
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_ENABLE_AUDIO));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_RESET_AUDIO));
}

TEST_F(MainTimelineEditTest, PlayHeadDrivesTheSplitButtons) {
    auto* clip = Put<MediaFileBlock>(First<OverlayTrack>(), &video, 1000);  // 1000..3000
    auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
    // The start may move 2 s later and the end 2 s earlier, which covers the whole clip, so these
    // limits do not stand in the way of a split at 1500.
    media->startMaxSec = 2.0;
    media->endMinSec = -2.0;
    clip->SetStatusFlag(GIS_SELECTED);

    // A negative position is clamped to 0. That lies before the clip, so there is nothing to split
    // under the play head.
    timeline.SetPointerPosition(-10);
    EXPECT_DOUBLE_EQ(timeline.GetPlayHeadMs(), 0);
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CLIP));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CLIP_ALL));
    timeline.SetPointerPosition(1500);
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_CLIP));
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_CLIP_ALL));
    // The edge does not count as inside: a split here would leave a left part of zero length.
    timeline.SetPointerPosition(1000);  // exactly at the clip's start
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CLIP));
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CLIP_ALL));
}

// The clipboard holds one entry per source track, so its size counts tracks and not blocks. The
// media file count is kept apart from that and leaves out titles and pictures.
TEST_F(MainTimelineEditTest, CopyCountsMediaClipsOnly) {
    auto* overlay = First<OverlayTrack>();
    auto* clip = Put<MediaFileBlock>(overlay, &video, 0);
    auto* still = Put<ImageFileBlock>(overlay, &picture, 5000);
    auto* caption = Put<TitleBlock>(First<VideoTrack>(), &title, 0);

    caption->SetStatusFlag(GIS_SELECTED);
    timeline.Copy();
    EXPECT_EQ(timeline.GetClipboard().Size(), 1u);
    EXPECT_EQ(timeline.GetClipboard().GetMediaFileCount(), 0u);
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_PASTE));

    // The caption stays selected from the first copy, so three blocks on two tracks are copied
    // now: the caption in entry 0, the clip and the picture in entry 1. Just the clip counts as a
    // media file.
    clip->SetStatusFlag(GIS_SELECTED);
    still->SetStatusFlag(GIS_SELECTED);
    timeline.Copy();
    ASSERT_EQ(timeline.GetClipboard().Size(), 2u);
    EXPECT_EQ(timeline.GetClipboard().GetMediaFileCount(), 1u);
    EXPECT_EQ(timeline.GetClipboard().At(0)->trackTypeName, "MainVideoTrack");
    EXPECT_EQ(timeline.GetClipboard().At(1)->blocks.size(), 2u);
    EXPECT_EQ(timeline.GetClipboard().FindByTrackType("OverlayTrack"), overlay);
    EXPECT_EQ(timeline.GetClipboard().FindByTrackType("AudioTrack"), nullptr);
    // The clipboard holds a copy of the block, not the block that stands on the track.
    EXPECT_NE(timeline.GetClipboard().At(1)->blocks[0], clip);

    // Clearing the timeline empties the clipboard too, which switches paste off again.
    timeline.Clear();
    EXPECT_EQ(timeline.GetClipboard().Size(), 0u);
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_PASTE));
}

}  // namespace

namespace {

TEST_F(MainTimelineEditTest, TrimsClampAndIgnoreTinyDeltas) {
    auto* clip = Put<MediaFileBlock>(First<OverlayTrack>(), &video, 200);  // 200..2200
    auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
    // The limits allow the start to move 5 s earlier, so it is the beginning of the timeline, 200
    // ms away, that clamps the trim below.
    media->startMinSec = -5.0;
    media->startMaxSec = 1.0;
    media->endMinSec = -1.0;
    media->endMaxSec = 5.0;

    ASSERT_TRUE(timeline.TrimeStart(clip, -500));  // clamped to -200: the start stays at 0
    EXPECT_DOUBLE_EQ(clip->GetStart(), 0);
    EXPECT_DOUBLE_EQ(clip->GetDuration(), 2200);
    timeline.Undo();
    EXPECT_DOUBLE_EQ(clip->GetStart(), 200);
    EXPECT_DOUBLE_EQ(clip->GetDuration(), 2000);

    // The history is emptied first, so that CanUndo below answers for the tiny trims alone. Those
    // report success yet record no command.
    timeline.ResetUndoHistory();
    EXPECT_TRUE(timeline.TrimeEnd(clip, 0.0005));
    EXPECT_TRUE(timeline.TrimeStart(clip, -0.0002));
    EXPECT_TRUE(timeline.Trime(clip, 0.0005, -0.0005));
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    // The counter is not reset with the history; it still shows the one cut of the -500 trim.
    EXPECT_EQ(media->cutCalls, 1);

    // A missing block is refused with false, unlike a tiny delta, which is accepted and does
    // nothing.
    EXPECT_FALSE(timeline.TrimeStart(nullptr, 100));
    EXPECT_FALSE(timeline.Trime(nullptr, 100, 0));
    ASSERT_TRUE(timeline.TrimeEnd(clip, 300));
    EXPECT_DOUBLE_EQ(clip->GetEnd(), 2500);
}

// A title's length is its own: each end is trimmed (not the whole title moved), and undone.
TEST_F(MainTimelineEditTest, TrimOfATitleChangesItsLength) {
    auto* caption = Put<TitleBlock>(First<OverlayTrack>(), &title, 1000);
    // The cast is checked here, because the attribute belongs to a title and not to a media clip.
    auto* attribute = dynamic_cast<FakeMediaAttribute*>(caption->GetAttribute());
    ASSERT_NE(attribute, nullptr);
    attribute->startMinSec = -1.0;
    attribute->startMaxSec = 2.5;
    attribute->endMinSec = -2.5;
    attribute->endMaxSec = 10.0;
    // The title spans 1000..4000. Moving its start by 300 leaves the end at 4000, so 2700 remain;
    // the next trim moves the end alone, to 4800.
    ASSERT_TRUE(timeline.Trime(caption, 300, 0));
    EXPECT_DOUBLE_EQ(caption->GetStart(), 1300);
    EXPECT_DOUBLE_EQ(caption->GetDuration(), 2700);
    ASSERT_TRUE(timeline.TrimeEnd(caption, 800));
    EXPECT_DOUBLE_EQ(caption->GetStart(), 1300);
    EXPECT_DOUBLE_EQ(caption->GetEnd(), 4800);
    // Each trim is a command of its own, so it takes two steps to get back to 1000 and 3000.
    timeline.Undo();
    timeline.Undo();
    EXPECT_DOUBLE_EQ(caption->GetStart(), 1000);
    EXPECT_DOUBLE_EQ(caption->GetDuration(), 3000);
}

// The limit is 400 media clips, and a paste is judged by the total it would lead to: 398 + 3 = 401
// is refused, 398 + 2 = 400 is accepted.
TEST_F(MainTimelineEditTest, PasteRespectsTheMediaLimit) {
    auto* audio = First<AudioTrack>();
    for (int i = 0; i < 398; ++i) {
        // These clips serve to fill the count, so they are added without setting up their
        // attributes. Starting every 2000 ms, they stand back to back.
        audio->AddBlock(new MediaFileBlock(&video), i * 2000.0);
    }
    auto* overlay = First<OverlayTrack>();
    std::vector<BlockBase*> copied{Put<MediaFileBlock>(overlay, &video, 0),
                                   Put<MediaFileBlock>(overlay, &video, 3000),
                                   Put<MediaFileBlock>(overlay, &video, 6000)};
    std::vector<BlockBase*> pictures{Put<ImageFileBlock>(overlay, &picture, 9000),
                                     Put<ImageFileBlock>(overlay, &picture, 15000)};
    // 401 media clips stand on the timeline now; take one away so that 400 remain.
    delete audio->RemoveChildAt(0);
    ASSERT_EQ(timeline.GetMediaFileCount(), 400u);
    // A removed child belongs to the caller, who has to delete it.
    delete audio->RemoveChildAt(0);
    delete audio->RemoveChildAt(0);  // 398: three copied media clips are too many, two are not

    for (BlockBase* block : copied) {
        block->SetStatusFlag(GIS_SELECTED);
    }
    timeline.Copy();
    EXPECT_FALSE(timeline.Paste(overlay, 30000));
    timeline.UnselectAll();
    copied[0]->SetStatusFlag(GIS_SELECTED);
    copied[1]->SetStatusFlag(GIS_SELECTED);
    // The pictures bring the selection to four blocks but do not count towards the limit.
    for (BlockBase* block : pictures) {
        block->SetStatusFlag(GIS_SELECTED);
    }
    timeline.Copy();
    EXPECT_EQ(timeline.GetClipboard().GetMediaFileCount(), 2u);
    EXPECT_TRUE(timeline.Paste(overlay, 30000));
    EXPECT_EQ(timeline.GetMediaFileCount(), 400u);
}

// The split command checks the state of its button itself. With the play head on the clip's edge
// it logs a warning and leaves the track as it was.
TEST_F(MainTimelineEditTest, SplitNeedsItsButton) {
    auto* clip = Put<MediaFileBlock>(First<OverlayTrack>(), &video, 1000);  // 1000..3000
    auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
    media->startMaxSec = 2.0;
    media->endMinSec = -2.0;
    clip->SetStatusFlag(GIS_SELECTED);
    timeline.SetPointerPosition(1000);
    {
        LogCapture log;
        timeline.Clip();
        EXPECT_TRUE(log.Has(LOG_WARN, "not editable"));
    }
    EXPECT_EQ(First<OverlayTrack>()->GetChildCount(), 1);
    timeline.SetPointerPosition(1500);
    timeline.Clip();
    EXPECT_EQ(First<OverlayTrack>()->GetChildCount(), 2);
    // A split is one command, so a single undo joins the two parts again.
    timeline.Undo();
    EXPECT_EQ(First<OverlayTrack>()->GetChildCount(), 1);
}

}  // namespace

namespace {

TEST_F(MainTimelineEditTest, SplitAllSparesTransitionsAndRippleSparesTheMainTrack) {
    auto* mainTrack = First<VideoTrack>();
    auto* a = Put<MediaFileBlock>(mainTrack, &video, 0);  // 0..2000
    // The start of 0 is not kept: the main track places this clip behind the first.
    auto* b = Put<MediaFileBlock>(mainTrack, &video, 0);  // 2000..4000
    for (auto* clip : {a, b}) {
        auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
        media->startMaxSec = 2.0;
        media->endMinSec = -2.0;
    }
    // The transition lasts 400 ms and is centred on the joint at 2000. It has to be known to the
    // clip before it, the clip after it and the track.
    auto* t = new TransitionBlock(&wipe);
    t->InitAttribute();
    t->SetStart(1800);  // 1800..2200
    a->SetOutTransition(t);
    b->SetInTransition(t);
    mainTrack->AddTransition(t);

    timeline.SetPointerPosition(2100);  // inside the transition: neither clip may be split there
    EXPECT_FALSE(Enabled(MainTimeline::BUTTON_CLIP_ALL));
    timeline.ClipAll();
    EXPECT_EQ(mainTrack->GetChildCount(), 2);
    // Past the transition's end at 2200 the second clip can be split; the first does not reach
    // this point, so one block is added.
    timeline.SetPointerPosition(3000);
    EXPECT_TRUE(Enabled(MainTimeline::BUTTON_CLIP_ALL));
    timeline.ClipAll();
    EXPECT_EQ(mainTrack->GetChildCount(), 3);
    // Besides joining the clip again, this leaves no command to undo, so the CanUndo check below
    // speaks for the ripple deletes alone.
    timeline.Undo();

    timeline.RippleDelete(mainTrack, 500.0);
    timeline.RippleDelete(0, 500.0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_DOUBLE_EQ(b->GetStart(), 2000);
    EXPECT_EQ(mainTrack->GetChildCount(), 2);
}

// A block deleted while it stands on a track leaves the track: no dangling child, and the track
// no longer uses its resource.
TEST_F(MainTimelineEditTest, DeletedBlockLeavesItsLiveTrack) {
    auto* overlay = First<OverlayTrack>();
    // This local is destroyed before the fixture's timeline, so its clip must be gone from the
    // track by the end of the test.
    TestMediaFile other("OTHER", 1.0);
    auto* kept = Put<MediaFileBlock>(overlay, &video, 0);
    auto* doomed = Put<MediaFileBlock>(overlay, &other, 5000);
    ASSERT_TRUE(other.IsInUse());
    delete doomed;
    ASSERT_EQ(overlay->GetChildCount(), 1);
    EXPECT_EQ(overlay->GetChild(0), kept);
    EXPECT_FALSE(other.IsInUse());
    EXPECT_TRUE(video.IsInUse());
    EXPECT_EQ(overlay->GetMediaFileCount(), 1u);
    // The track length is worked out again on request: it drops from 6000, the end of the deleted
    // clip, to 2000.
    overlay->UpdateLength(nullptr);
    EXPECT_DOUBLE_EQ(overlay->GetLength(), 2000);
}

// Removing a track takes its blocks out of the selection: delete, copy and cut must not act on
// blocks that are off the timeline, and undo gives the track back without selecting them.
TEST_F(MainTimelineEditTest, RemovedTrackLeavesTheSelection) {
    auto* overlay = First<OverlayTrack>();
    auto* mainTrack = First<VideoTrack>();
    auto* gone = Put<MediaFileBlock>(overlay, &video, 0);
    auto* stays = Put<MediaFileBlock>(mainTrack, &video, 0);
    gone->SetStatusFlag(GIS_SELECTED);
    ASSERT_EQ(timeline.GetSelectedBlocks().size(), 1u);
    ASSERT_TRUE(Enabled(MainTimeline::BUTTON_DELETE));
    // RemoveTrack takes no argument; it acts on the track that is selected.
    overlay->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.RemoveTrack());
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
    EXPECT_FALSE(gone->HasStatusFlag(GIS_SELECTED));
    for (int id : {MainTimeline::BUTTON_DELETE, MainTimeline::BUTTON_COPY, MainTimeline::BUTTON_CUT}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    timeline.Undo();
    // Undo puts the same objects back, so the pointers taken earlier are still valid here. After
    // the redo and the history reset below they are not, and must not be used.
    EXPECT_EQ(gone->GetParent(), overlay);
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
    timeline.Redo();
    timeline.ResetUndoHistory();  // the removed track and its block are freed now
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
    // With an empty selection these three must do nothing. The clip on the main track stays, and
    // four of the five default tracks are left.
    timeline.Delete();
    timeline.Copy();
    timeline.Cut();
    EXPECT_EQ(stays->GetParent(), mainTrack);
    EXPECT_EQ(timeline.GetChildCount(), 4);
}

}  // namespace
