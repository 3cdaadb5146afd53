/*
 * Checks that timeline edit commands change the timeline as expected, restore it on undo, and are
 * turned down whole when they cannot run. A test builds a bench, creates a command and hands it to
 * RoundTrip or straight to the command manager's Call. RoundTrip leaves the command undone, so
 * tests call Redo before looking at the edited state. Command pointers are still read after the
 * hand-over, while the history holds them. In Chain, a, b and c are 4000 ms clips laid end to end
 * from 0, with 1000 ms transitions ab and bc centred on the joints at 4000 and 8000.
 */
#include <gtest/gtest.h>

#include "EditBench.h"
#include "model/TMBookmark.h"
#include "model/VideoEffectConnectInfo.h"
#include "edit/BatchTransitionCmd.h"
#include "edit/BlockClipCmd.h"
#include "edit/BlockRemoveCmd.h"
#include "edit/ChangeResourceCmd.h"
#include "edit/DetachAudioCmd.h"
#include "edit/MainBlockTrimeCmd.h"
#include "edit/ResetAudioCmd.h"
#include "edit/RippleDeleteCmd.h"
#include "edit/TickVideoEffectCmd.h"

namespace {

// The 200 is applied to both ends, which keeps the transition centred on the joint at 4000: the
// start goes to 3300 and the length becomes 1000 + 2 * 200 = 1400, so it ends at 4700.
TEST(TrimCommand, TransitionBetweenClipsGrowsAtBothEnds) {
    Chain bench;
    ASSERT_TRUE(bench.RoundTrip(new MainBlockTrimeCmd(&bench.timeline, bench.ab, 0, 200)));
    bench.timeline.Redo();
    EXPECT_DOUBLE_EQ(bench.ab->GetStart(), 3500 - 200);
    EXPECT_DOUBLE_EQ(bench.ab->GetDuration(), 1400);
    EXPECT_EQ(bench.a->GetOutTransition(), bench.ab);
    bench.timeline.Undo();
}

// The refusals share one snapshot taken at the start, so a partial change left behind by any of
// them fails the final comparison. A refused command must also stay off the history, or the user
// would get an undo step that does nothing.
TEST(TrimCommand, RefusedTrimChangesNothingAndIsNotKept) {
    Chain bench;
    const std::string before = bench.Json();
    // Far past the room the neighbours leave, and past the clip's own source.
    EXPECT_FALSE(
        bench.timeline.GetCommandManager().Call(new MainBlockTrimeCmd(&bench.timeline, bench.ab, 0, 5000)));
    EXPECT_FALSE(
        bench.timeline.GetCommandManager().Call(new MainBlockTrimeCmd(&bench.timeline, bench.c, 0, 90000)));
    // The attribute itself refuses: nothing moved before the refusal either.
    EditBench::AttributeOf(bench.b)->acceptCut = false;
    EXPECT_FALSE(
        bench.timeline.GetCommandManager().Call(new MainBlockTrimeCmd(&bench.timeline, bench.b, 0, -500)));
    EXPECT_EQ(bench.Json(), before);
    // A trim that gives up must not leave the block marked as moving, so the flag is checked on
    // its own besides the snapshot.
    EXPECT_FALSE(bench.b->HasStatusFlag(GIS_MOVING));
    EXPECT_FALSE(bench.timeline.GetCommandManager().CanUndo());
}

// Taking 300 ms off the head and 500 off the tail leaves 4000 - 800 = 3200. The start stays at
// 4000 because the main track closes up; the head cut shows as a later in point instead, held in
// seconds (0.3) while the timeline counts milliseconds. What follows moves left by 800: bc from
// 7500 to 6700, c from 8000 to 7200.
TEST(TrimCommand, MainClipCarriesItsOutTransitionAndTheTrackCloses) {
    Chain bench;
    std::string done;
    ASSERT_TRUE(bench.RoundTrip(new MainBlockTrimeCmd(&bench.timeline, bench.b, 300, -500), &done));
    bench.timeline.Redo();
    EXPECT_DOUBLE_EQ(bench.b->GetStart(), 4000);
    EXPECT_DOUBLE_EQ(bench.b->GetDuration(), 3200);
    EXPECT_DOUBLE_EQ(bench.bc->GetStart(), 7500 - 800);
    EXPECT_DOUBLE_EQ(bench.c->GetStart(), 7200);
    EXPECT_DOUBLE_EQ(EditBench::AttributeOf(bench.b)->inSec, 0.3);
    bench.timeline.Undo();
}

TEST(TrimCommand, EffectTrimmedOverAClipGetsItsLink) {
    EditBench bench;
    bench.AddClip(4000);
    // The effect covers 5000 to 6000, clear of the clip that ends at 4000. Pulling its head back
    // by 2000 makes it start at 3000 and overlap the clip for 1000 ms, which is what creates the
    // link.
    VideoEffectBlock* effect = bench.AddEffect(5000, 1000);
    ASSERT_TRUE(bench.RoundTrip(new MainBlockTrimeCmd(&bench.timeline, effect, -2000, 0)));
    bench.timeline.Redo();
    const auto* links = effect->GetConnects("VIDEO_EFFECT_CONNECT");
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->size(), 1u);
    EXPECT_TRUE(static_cast<VideoEffectConnectInfo*>(links->front())->IsChecked());
    bench.timeline.Undo();
    // With no link left the lookup gives null rather than an empty list, so callers have to test
    // the pointer before asking for the size.
    EXPECT_EQ(effect->GetConnects("VIDEO_EFFECT_CONNECT"), nullptr);
}

// The original block stays on the timeline as the first half, and a new block is inserted after
// it: cutting b (4000 to 8000) at 5000 gives 1000 and 3000 ms. The transitions are the same
// objects before and after, only attached to other blocks, which is why the checks compare
// pointers.
TEST(SplitCommand, SecondHalfTakesOutTransitionAndUndoRestoresTheLength) {
    Chain bench;
    auto* command = new BlockClipCmd(&bench.timeline, 5000);
    command->AddBlock(bench.b);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    ASSERT_EQ(bench.main->GetChildCount(), 4);
    // The children are now a, b, the new half and c, so the new half sits at index 2.
    auto* second = dynamic_cast<MediaFileBlock*>(bench.main->GetChild(2));
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(bench.b->GetDuration(), 1000);
    EXPECT_DOUBLE_EQ(second->GetStart(), 5000);
    EXPECT_DOUBLE_EQ(second->GetDuration(), 3000);
    EXPECT_EQ(bench.b->GetOutTransition(), nullptr);
    EXPECT_EQ(second->GetOutTransition(), bench.bc);
    EXPECT_EQ(bench.c->GetInTransition(), bench.bc);
    EXPECT_EQ(bench.b->GetInTransition(), bench.ab);
    bench.timeline.Undo();
    EXPECT_DOUBLE_EQ(bench.b->GetDuration(), 4000);
    EXPECT_EQ(bench.b->GetOutTransition(), bench.bc);
}

TEST(SplitCommand, BookmarksAfterTheSplitGoWithTheSecondHalf) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddClip(4000);
    // The clip starts at 0, so bookmark times compare directly with the split time of 2000: 500
    // stays with the first half and 3000 goes to the second.
    for (double t : {500.0, 3000.0}) {
        auto* mark = new TMBookmark();
        mark->SetStartTime(t);
        clip->AddBookmark(mark);
    }
    auto* command = new BlockClipCmd(&bench.timeline, 2000);
    command->AddBlock(clip);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    auto* second = static_cast<BlockBase*>(bench.main->GetChild(1));
    ASSERT_EQ(clip->GetBookmarks("").size(), 1u);
    ASSERT_EQ(second->GetBookmarks("").size(), 1u);
    EXPECT_DOUBLE_EQ(clip->GetBookmarks("")[0]->GetStartTime(), 500);
    bench.timeline.Undo();
    // Undo has to fetch the moved bookmark back from the second half; otherwise the clip would be
    // left with one.
    EXPECT_EQ(clip->GetBookmarks("").size(), 2u);
}

TEST(SplitCommand, OneBlockThatCannotSplitStopsTheWholeSplit) {
    EditBench bench;
    MediaFileBlock* first = bench.AddClip(4000);
    MediaFileBlock* overlayClip = bench.AddOverlay(1000, 1030);  // 1000 + 1030: 10 ms left after 2020
    const std::string before = bench.Json();
    auto* command = new BlockClipCmd(&bench.timeline, 2020);
    // This clip alone could be split, into 2020 and 1980 ms, and it is added first on purpose: a
    // command that split block by block without checking them all beforehand would leave two
    // children on the main track.
    command->AddBlock(first);
    command->AddBlock(overlayClip);
    EXPECT_FALSE(bench.timeline.GetCommandManager().Call(command));
    EXPECT_EQ(bench.Json(), before);
    EXPECT_EQ(bench.main->GetChildCount(), 1);
}

// Both transitions touching b go with it, and c closes up from 8000 to 4000. After undo the links
// are checked from the transitions' side as well, since a transition that is back in the track but
// not attached to b would still be wrong.
TEST(RemoveCommand, MainClipGoesWithItsTransitionsAndTheTrackCloses) {
    Chain bench;
    auto* command = new BlockRemoveCmd(&bench.timeline);
    command->AddBlock(bench.b);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    EXPECT_EQ(bench.main->GetChildCount(), 2);
    EXPECT_TRUE(bench.main->GetTransitions().empty());
    EXPECT_DOUBLE_EQ(bench.c->GetStart(), 4000);
    EXPECT_EQ(bench.a->GetOutTransition(), nullptr);
    bench.timeline.Undo();
    EXPECT_EQ(bench.main->IndexOfChild(bench.b), 1);
    EXPECT_EQ(bench.ab->GetToBlock(), bench.b);
    EXPECT_EQ(bench.bc->GetFromBlock(), bench.b);
}

TEST(RemoveCommand, DroppedWhileItsRemovalStandsFreesWhatItTookOff) {
    // Removed, then the history is dropped: the clips and transitions it took off are freed, so their
    // resources lose those users. Undone, then dropped: everything stays on the timeline.
    for (const bool undoFirst : {false, true}) {
        Chain bench;
        MediaFileBlock* overlayClip = bench.AddOverlay(0, 2000);
        // Counts are taken before the command, so the later difference is its doing alone: b and
        // the overlay clip both use the video, ab and bc both use the wipe, hence two users fewer
        // of each.
        const size_t videoUsers = bench.video.GetReferenceCount();
        const size_t wipeUsers = bench.wipe.GetReferenceCount();
        auto* command = new BlockRemoveCmd(&bench.timeline);
        command->AddBlock(bench.b);
        command->AddBlock(overlayClip);
        ASSERT_TRUE(bench.timeline.GetCommandManager().Call(command));
        if (undoFirst) {
            bench.timeline.Undo();
        }
        // Taken after the command, or after its undo, so the comparison isolates what dropping the
        // history does: it may free blocks that are off the timeline but must not touch those on
        // it.
        const std::string json = bench.Json();
        bench.timeline.ResetUndoHistory();
        EXPECT_EQ(bench.Json(), json) << undoFirst;
        EXPECT_EQ(bench.video.GetReferenceCount(), undoFirst ? videoUsers : videoUsers - 2) << undoFirst;
        EXPECT_EQ(bench.wipe.GetReferenceCount(), undoFirst ? wipeUsers : wipeUsers - 2) << undoFirst;
    }
}

// Ownership follows the state of the command: the deleted clip belongs to it while the delete
// stands and to the track again once undone. Only one block is freed here, as the clip that
// ripples left stays on its track.
TEST(RippleDeleteCommand, DroppedWhileTheDeleteStandsFreesTheBlock) {
    for (const bool undoFirst : {false, true}) {
        EditBench bench;
        MediaFileBlock* gone = bench.AddOverlay(0, 2000);
        bench.AddOverlay(3000, 1000);
        const size_t videoUsers = bench.video.GetReferenceCount();
        ASSERT_TRUE(bench.timeline.GetCommandManager().Call(new RippleDeleteCmd(&bench.timeline, gone)));
        if (undoFirst) {
            bench.timeline.Undo();
        }
        const std::string json = bench.Json();
        bench.timeline.ResetUndoHistory();
        EXPECT_EQ(bench.Json(), json) << undoFirst;
        EXPECT_EQ(bench.video.GetReferenceCount(), undoFirst ? videoUsers : videoUsers - 1) << undoFirst;
    }
}

TEST(RemoveCommand, TwoClipsReturnToTheirIndexesAndAloneTransitionGoesAlone) {
    Chain bench;
    bench.AddClip(2000);
    // The clips are added out of track order to test the restoring order. From b and the 2000 ms
    // clip, putting a back at 0 and then c at 2 gives the old order; c at 2 first and then a at 0
    // would leave c at index 3.
    auto* command = new BlockRemoveCmd(&bench.timeline);
    command->AddBlock(bench.c);
    command->AddBlock(bench.a);
    ASSERT_TRUE(bench.RoundTrip(command));
    EXPECT_EQ(bench.main->IndexOfChild(bench.a), 0);
    EXPECT_EQ(bench.main->IndexOfChild(bench.c), 2);

    // The next command gets no blocks through AddBlock and works on the selection, so the
    // selection is cleared first to leave bc as the only selected item.
    bench.timeline.UnselectAll();
    bench.bc->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(bench.RoundTrip(new BlockRemoveCmd(&bench.timeline)));
    bench.timeline.Redo();
    EXPECT_EQ(bench.main->GetTransitions().size(), 1u);
    EXPECT_EQ(bench.main->GetChildCount(), 4);
    EXPECT_EQ(bench.b->GetOutTransition(), nullptr);
    bench.timeline.Undo();
    bench.timeline.UnselectAll();
    // No added blocks and no selection means there is nothing to remove, and the command is
    // refused.
    EXPECT_FALSE(bench.timeline.GetCommandManager().Call(new BlockRemoveCmd(&bench.timeline)));
}

TEST(RemoveCommand, OverlayClipTakesItsEffectLinkAndKeepsItsLayer) {
    EditBench bench;
    MediaFileBlock* low = bench.AddOverlay(0, 2000);
    bench.AddOverlay(500, 2000);
    VideoEffectBlock* effect = bench.AddEffect(0, 3000);
    auto* link = new VideoEffectConnectInfo();
    // Both ends are added before the link is registered and connected.
    link->AddRelated(effect);
    link->AddRelated(low);
    ASSERT_TRUE(bench.timeline.RegisterConnect(link));
    link->Connect();
    auto* command = new BlockRemoveCmd(&bench.timeline);
    command->AddBlock(low);
    ASSERT_TRUE(bench.RoundTrip(command));
    // The clip was the first of two on the overlay track. Appending it on undo would put it at
    // index 1 and change the layer order.
    EXPECT_EQ(bench.overlay->IndexOfChild(low), 0);
    // Exactly one link is expected after undo: none would mean it was lost with the clip, two that
    // it was restored twice.
    EXPECT_EQ(effect->GetConnects("VIDEO_EFFECT_CONNECT")->size(), 1u);
}

// The shift is the distance between starts, 5000 - 1000 = 4000, not the deleted clip's 1000 ms
// length. So next lands where the deleted clip began, and last goes from 8000 to 4000, keeping its
// distance from next.
TEST(RippleDeleteCommand, OverlayShiftsByTheDistanceToTheNextStart) {
    EditBench bench;
    MediaFileBlock* gone = bench.AddOverlay(1000, 1000);
    MediaFileBlock* next = bench.AddOverlay(5000, 1000);
    MediaFileBlock* last = bench.AddOverlay(8000, 500);
    ASSERT_TRUE(bench.RoundTrip(new RippleDeleteCmd(&bench.timeline, gone)));
    bench.timeline.Redo();
    EXPECT_EQ(gone->GetParent(), nullptr);
    EXPECT_DOUBLE_EQ(next->GetStart(), 1000);
    EXPECT_DOUBLE_EQ(last->GetStart(), 4000);
    bench.timeline.Undo();
    EXPECT_EQ(bench.overlay->IndexOfChild(gone), 0);
}

TEST(RippleDeleteCommand, GapClosesAndIsRefusedOnAClipOrWithNothingAfterIt) {
    EditBench bench;
    bench.AddOverlay(0, 1000);
    MediaFileBlock* later = bench.AddOverlay(3000, 1000);
    // This form takes a track and a time instead of a block. Time 2000 lies in the gap from 1000
    // to 3000, so the later clip moves left by 2000.
    ASSERT_TRUE(bench.RoundTrip(new RippleDeleteCmd(&bench.timeline, bench.overlay, 2000)));
    bench.timeline.Redo();
    EXPECT_DOUBLE_EQ(later->GetStart(), 1000);
    bench.timeline.Undo();
    const std::string before = bench.Json();
    // Clip edges count as the clip, so 1000 and 3000 are refused although they border the gap.
    // 4000 and 6000 have no clip after them to pull back, and -1 lies before the timeline's start.
    for (double time : {0.0, 1000.0, 3000.0, 3500.0, 4000.0, 6000.0, -1.0}) {
        EXPECT_FALSE(bench.timeline.GetCommandManager().Call(
            new RippleDeleteCmd(&bench.timeline, bench.overlay, time)))
            << time;
    }
    EXPECT_EQ(bench.Json(), before);
}

TEST(DetachAudioCommand, NewTrackWhenTheAudioTrackIsTakenAndResetJoinsBack) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddClip(4000);
    bench.AddSound(3999, 1000);  // one whole millisecond of overlap
    auto* command = new DetachAudioCmd(&bench.timeline);
    ASSERT_TRUE(command->AddBlock(clip));
    std::string done;
    ASSERT_TRUE(bench.RoundTrip(command, &done));
    bench.timeline.Redo();
    ASSERT_NE(command->GetNewTrack(), nullptr);
    EXPECT_EQ(command->GetNewTrack()->GetParent(), &bench.timeline);
    EXPECT_EQ(EditBench::AttributeOf(clip)->type, 1);
    EXPECT_EQ(EditBench::AttributeOf(command->GetAudioClips()[0])->type, 2);

    auto* reset = new ResetAudioCmd(&bench.timeline);
    ASSERT_TRUE(reset->AddBlock(clip));
    ASSERT_TRUE(bench.RoundTrip(reset));
    bench.timeline.Redo();
    EXPECT_EQ(EditBench::AttributeOf(clip)->type, 3);
    // Reset switches the sound of the original clip back on but does not remove the detached audio
    // clip, which stays on the track made for it.
    EXPECT_EQ(command->GetAudioClips()[0]->GetParent(), command->GetNewTrack());
    // Two undos, newest first: one for the reset, one for the detach.
    bench.timeline.Undo();
    bench.timeline.Undo();
}

TEST(DetachAudioCommand, TouchingClipLeavesRoomButALockedTrackIsNeverChosen) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddClip(4000);
    // The clip ends at 4000 and the sound starts at 4000. Touching ends are not an overlap, so the
    // existing audio track is used.
    bench.AddSound(4000, 1000);
    auto* command = new DetachAudioCmd(&bench.timeline);
    ASSERT_TRUE(command->AddBlock(clip));
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    EXPECT_EQ(command->GetChosenTrack(), bench.audio);
    bench.timeline.Undo();

    // The same room is still there; only the lock rules the track out. The command then reports a
    // new track and no chosen one.
    bench.audio->SetStatusFlag(GIS_LOCKED);
    auto* locked = new DetachAudioCmd(&bench.timeline);
    ASSERT_TRUE(locked->AddBlock(clip));
    ASSERT_TRUE(bench.RoundTrip(locked));
    bench.timeline.Redo();
    EXPECT_NE(locked->GetNewTrack(), nullptr);
    EXPECT_EQ(locked->GetChosenTrack(), nullptr);
    bench.timeline.Undo();
}

TEST(DetachAudioCommand, OnlyClipsPlayingVideoWithSoundAreTaken) {
    EditBench bench;
    MediaFileBlock* sound = bench.AddClip(2000, &bench.sound);
    MediaFileBlock* silent = bench.AddClip(2000, &bench.silent);
    MediaFileBlock* overlayClip = bench.AddOverlay(0, 1000);
    // These commands are never handed to the manager, which would keep them, so they can live on
    // the stack.
    DetachAudioCmd command(&bench.timeline);
    EXPECT_FALSE(command.AddBlock(sound));  // an audio-only clip never becomes "video"
    EXPECT_FALSE(command.AddBlock(silent));
    // Overlay clips use the same video file as ordinary main-track clips on this bench, so it is
    // the clip's place, not its media, that gets it refused.
    EXPECT_FALSE(command.AddBlock(overlayClip));
    ResetAudioCmd reset(&bench.timeline);
    EXPECT_FALSE(reset.AddBlock(silent));  // no sound in the file to switch back on
}

TEST(ChangeResourceCommand, AudioEditorResultReplacesTheFileAndMarkersFollow) {
    EditBench bench;
    MediaFileBlock* clip = bench.AddClip(4000);
    // Declared after the bench, so it is destroyed before it. The clip must be back on its old
    // file and the history empty by then, or something would still refer to a dead resource; the
    // final count of 0 checks this. Its 3.0 seconds become the clip's 3000 ms.
    EditMedia edited("EDITED", 3.0, MediaFileResource::MEDIA_AUDIO | MediaFileResource::MEDIA_VIDEO);
    edited.SetStatusFlag(GIS_HIDDEN);
    bench.video.SetStatusFlag(0x200);
    TMBookmark* mark = clip->AddBookmarkJournaled(nullptr, 1200);
    ASSERT_NE(mark, nullptr);
    const std::string withMark = bench.Json();
    bench.timeline.GetCommandManager().Call(new ChangeResourceCmd(&bench.timeline, clip, &edited));
    EXPECT_EQ(clip->GetResource(), &edited);
    EXPECT_EQ(clip->GetTitle(), "EDITED");
    EXPECT_DOUBLE_EQ(clip->GetDuration(), 3000);
    // The two files trade visibility: the replaced one is hidden and the edited one shown. Undo
    // must reverse both.
    EXPECT_TRUE(bench.video.HasStatusFlag(GIS_HIDDEN));
    EXPECT_FALSE(edited.HasStatusFlag(GIS_HIDDEN));
    const std::string done = bench.Json();
    // A single Undo takes back both the new file and the marker added just before the command, and
    // a single Redo returns both.
    bench.timeline.Undo();
    EXPECT_EQ(clip->GetResource(), &bench.video);
    EXPECT_TRUE(clip->GetBookmarks("").empty());
    EXPECT_FALSE(bench.video.HasStatusFlag(GIS_HIDDEN));
    EXPECT_TRUE(edited.HasStatusFlag(GIS_HIDDEN));
    bench.timeline.Redo();
    EXPECT_EQ(bench.Json(), done);
    EXPECT_EQ(clip->GetBookmarks("").size(), 1u);
    bench.timeline.Undo();
    (void)withMark;
    bench.timeline.GetCommandManager().Clear();
    EXPECT_EQ(edited.GetReferenceCount(), 0u);
}

TEST(TickCommands, UndoGivesBackThePreviousTickAndNoChangeIsNotKept) {
    EditBench bench;
    VideoEffectBlock* effect = bench.AddEffect(0, 1000);
    ASSERT_FALSE(effect->HasStatusFlag(GIS_TICKED));
    CommandManager& manager = bench.timeline.GetCommandManager();
    // The effect is already unticked, so this would change nothing and is refused.
    EXPECT_FALSE(manager.Call(new TickVideoEffectBlockCmd(effect, false)));
    ASSERT_TRUE(bench.RoundTrip(new TickVideoEffectBlockCmd(effect, true)));
    EXPECT_FALSE(effect->HasStatusFlag(GIS_TICKED));

    // The link lives on the stack and goes out of scope before the bench does, so the history is
    // cleared below while the link still exists.
    VideoEffectConnectInfo link;
    link.SetCheck(true);
    EXPECT_FALSE(manager.Call(new TickVideoEffectCmd(&link, true)));
    ASSERT_TRUE(manager.Call(new TickVideoEffectCmd(&link, false)));
    EXPECT_FALSE(link.IsChecked());
    manager.Undo();
    EXPECT_TRUE(link.IsChecked());
    manager.Redo();
    EXPECT_FALSE(link.IsChecked());
    manager.Clear();
    EXPECT_FALSE(manager.Call(new TickVideoEffectCmd(nullptr, true)));
}

TEST(BatchTransitionCommand, ModeOneSkipsTheReferenceJunctionAndShortClipsGetNone) {
    Chain bench;
    bench.AddClip(70);  // half of it is under the 40 ms minimum
    std::string done;
    // With ab as the reference, its joint is left alone and the new transitions take its resource
    // and its 1000 ms length, cut down where a clip is too short.
    auto* command = new BatchTransitionCmd(&bench.timeline, {}, {}, 1, bench.ab, 7);
    ASSERT_TRUE(bench.RoundTrip(command, &done));
    bench.timeline.Redo();
    // Before a, after b (replacing bc), between c and the short clip (70 ms: the shorter block
    // limits it), none after the short clip (half of it is under the 40 ms minimum).
    ASSERT_EQ(command->GetJunctions().size(), 3u);
    EXPECT_DOUBLE_EQ(command->GetJunctions()[2].transition->GetDuration(), 70);
    // At the open start of the track there is no clip on the left, so from is null.
    EXPECT_EQ(command->GetJunctions()[0].from, nullptr);
    EXPECT_EQ(command->GetJunctions()[1].previous, bench.bc);
    EXPECT_EQ(bench.a->GetOutTransition(), bench.ab);
    TransitionBlock* leading = bench.a->GetInTransition();
    ASSERT_NE(leading, nullptr);
    EXPECT_EQ(leading->GetResource(), &bench.wipe);
    EXPECT_DOUBLE_EQ(leading->GetDuration(), 1000);
    // A transition before the first clip cannot straddle a joint, so it begins at the clip's own
    // start.
    EXPECT_DOUBLE_EQ(leading->GetStart(), 0);
    // The kept ab plus the three new ones; bc is off the track, held by the command until undo
    // puts it back.
    EXPECT_EQ(bench.main->GetTransitions().size(), 4u);
    EXPECT_EQ(bench.bc->GetParent(), nullptr);
    bench.timeline.Undo();
    EXPECT_EQ(bench.b->GetOutTransition(), bench.bc);
    EXPECT_EQ(bench.a->GetInTransition(), nullptr);
}

// Removal takes every transition of the track but the kept one and puts them back in their
// places and their list order on undo; a set duration replaces the reference's length.
TEST(BatchTransitionCommand, RemovalKeepsTheReferenceAndASetDurationIsAskedFor) {
    struct Case {
        const char* name;
        bool keepReference;
    };
    for (const Case& c : {Case{"all", false}, Case{"all but the reference", true}}) {
        SCOPED_TRACE(c.name);
        Chain bench;
        bench.Link(-1, 1000);  // before the first clip
        // A copy, not a reference, so it still holds the original order after the command has
        // changed the track's list.
        const std::vector<TransitionBlock*> order = bench.main->GetTransitions();
        auto* command = new BatchTransitionCmd(&bench.timeline, {}, {}, BatchTransitionCmd::kModeRemove,
                                               c.keepReference ? bench.bc : nullptr, 3);
        std::string done;
        ASSERT_TRUE(bench.RoundTrip(command, &done));
        EXPECT_EQ(bench.main->GetTransitions(), order) << "undo keeps the list order";
        EXPECT_EQ(bench.a->GetOutTransition(), bench.ab);
        EXPECT_EQ(bench.ab->GetToBlock(), bench.b);
        bench.timeline.Redo();
        EXPECT_EQ(bench.main->GetTransitions().size(), c.keepReference ? 1u : 0u);
        EXPECT_EQ(bench.a->GetOutTransition(), nullptr);
        EXPECT_EQ(bench.b->GetInTransition(), nullptr);
        EXPECT_EQ(bench.a->GetInTransition(), nullptr);
        EXPECT_EQ(bench.b->GetOutTransition(), c.keepReference ? bench.bc : nullptr);
        // Dropped while applied, the command alone holds the removed transitions (a leak check).
        bench.timeline.GetCommandManager().Clear();
    }
    // Mode 1 asking for 600 ms: the joint a-b (replacing ab) and both ends take 600, not bc's 1000.
    Chain bench;
    // Here bc is the reference and keeps its own 1000 ms: the set duration applies to the new
    // transitions only.
    auto* command = new BatchTransitionCmd(&bench.timeline, {}, {}, 1, bench.bc, 5);
    command->SetTransitionDuration(600.0);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    ASSERT_EQ(command->GetJunctions().size(), 3u);
    for (const auto& junction : command->GetJunctions()) {
        EXPECT_DOUBLE_EQ(junction.transition->GetDuration(), 600.0);
    }
    EXPECT_DOUBLE_EQ(bench.bc->GetDuration(), 1000.0);
    EXPECT_EQ(bench.ab->GetParent(), nullptr) << "replaced";
    bench.timeline.GetCommandManager().Clear();  // and the replaced one is freed with the command
}

TEST(BatchTransitionCommand, FavouritesComeFirstInSeededOrder) {
    // Builds a fresh bench for the given seed and returns titles rather than pointers, since the
    // resources die with each call and their addresses mean nothing in the next one.
    const auto pickOrder = [](uint32_t seed) {
        Chain bench;
        bench.AddClip(4000);
        bench.AddClip(4000);
        for (int i = 0; i < bench.main->GetChildCount(); ++i) {
            bench.main->GetChild(i)->SetStatusFlag(GIS_SELECTED);
        }
        EditResource slide("SLIDE", 1.0, "VideoTransiResource", 0x7a);
        std::vector<Resource*> favourites{&bench.wipe, &bench.fade, &slide};
        auto* command = new BatchTransitionCmd(&bench.timeline, {&bench.fade}, favourites, 0, nullptr, seed);
        std::vector<Resource*> placed;
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a lambda
        // returning a vector does not allow.
        EXPECT_TRUE(bench.RoundTrip(command));
        // The command is undone at this point, yet its junctions still hold the transitions it
        // made.
        for (const auto& junction : command->GetJunctions()) {
            placed.push_back(junction.transition->GetResource());
        }
        // Five clips have four joints, of which ab and bc already fill two. Mode 0 leaves those
        // alone, so the two free joints and the two ends remain.
        EXPECT_EQ(placed.size(), 4u);  // the two open junctions and both ends
        std::vector<Resource*> firstThree(placed.begin(), placed.begin() + 3);
        EXPECT_EQ(firstThree, command->GetShuffled());
        std::vector<std::string> titles;
        for (Resource* resource : placed) {
            titles.push_back(resource->GetTitle());
        }
        // The undone transitions may still use slide, which is destroyed before the bench, so the
        // command holding them has to go first.
        bench.timeline.GetCommandManager().Clear();
        return titles;
    };
    // Two separate runs with the same seed must place the same sequence, including the fourth
    // transition, which the shuffled list of three does not cover.
    EXPECT_EQ(pickOrder(11), pickOrder(11));
}

}  // namespace
