/*
 * Pastes copied clips into a timeline, through PasteCmd and through the timeline's own Paste, and
 * checks where they land. The tests lay out clips on an EditBench, fill the copy buffer with
 * CopyBlocks, paste, then compare track order, start times and transitions. A command accepted by
 * RoundTrip stays in the undo history, which is why its raw pointer can still be read; Redo comes
 * before the checks on the pasted state. A refused paste has to leave the timeline and the history
 * as they were.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "EditBench.h"
#include "edit/PasteCmd.h"

namespace {

// Copies the given blocks into the timeline's copy buffer, leaving nothing selected.
void CopyBlocks(EditBench& bench, std::initializer_list<BlockBase*> blocks) {
    for (BlockBase* block : blocks) {
        // Copy takes what is selected, so the blocks are flagged before it is called.
        block->SetStatusFlag(GIS_SELECTED);
    }
    bench.timeline.Copy();
    bench.timeline.UnselectAll();
}

// The clips fill 0-4000, 4000-8000 and 8000-12000 ms. 7000 is 3000 from the start of the second
// clip and 1000 from its end, so it snaps to 8000 and the copy becomes child 2.
TEST(PasteCommand, PasteTimeSnapsToTheNearerClipEdgeWithTiesToTheStart) {
    struct Case {
        double timeMs;
        double snappedMs;
        int64_t index;
    };
    const Case cases[] = {
        {0.0004, 0, 0},  {4000.0005, 4000, 1},  // at an edge
        {6000, 4000, 1}, {5000, 4000, 1},       // the middle of b ties to its start
        {7000, 8000, 2}, {20000, 12000, 3},     // nearer the end; past the track's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeMs);
        // Each case needs its own bench, because a paste shifts the edges that the next case would
        // measure from.
        EditBench bench;
        MediaFileBlock* a = bench.AddClip(4000);
        bench.AddClip(4000);
        bench.AddClip(4000);
        CopyBlocks(bench, {a});
        auto* command = new PasteCmd(&bench.timeline, nullptr, c.timeMs);
        ASSERT_TRUE(bench.RoundTrip(command));
        EXPECT_DOUBLE_EQ(command->GetPasteTimeMs(), c.snappedMs);
        EXPECT_EQ(command->GetIndex(), c.index);
        bench.timeline.Redo();
        ASSERT_EQ(bench.main->GetChildCount(), 4);
        auto* pasted = static_cast<MediaFileBlock*>(bench.main->GetChild(static_cast<int>(c.index)));
        // At index 0 the copy goes in ahead of its source, so comparing pointers shows that this
        // child is a new block.
        EXPECT_NE(pasted, a);
        EXPECT_DOUBLE_EQ(pasted->GetStart(), c.snappedMs);
        EXPECT_DOUBLE_EQ(bench.main->GetLength(), 16000);
    }
}

// The overlay clips run without a gap from 0 to 39700 ms, so a paste at 50000 meets none of them.
// 397 + 3 = 400 is still allowed; another paste would make 403.
TEST(PasteCommand, MainTimelineRefusesAPasteOverFourHundredMediaClips) {
    EditBench bench;
    std::vector<MediaFileBlock*> clips;
    for (int i = 0; i < 397; ++i) {
        clips.push_back(bench.AddOverlay(i * 100.0, 100));
    }
    CopyBlocks(bench, {clips[0], clips[1], clips[2]});
    bench.timeline.SetPlayHeadMs(50000);
    EXPECT_FALSE(bench.timeline.PasteWouldExceedMediaLimit());
    ASSERT_TRUE(bench.timeline.Paste());  // exactly 400
    EXPECT_EQ(bench.overlay->GetChildCount(), 400);
    EXPECT_TRUE(bench.timeline.PasteWouldExceedMediaLimit());
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(bench.overlay->GetChild(397))->GetStart(), 50000);
    const std::string before = bench.Json();
    EXPECT_FALSE(bench.timeline.Paste(nullptr, 60000));
    EXPECT_EQ(bench.Json(), before);
    // The refused paste left no history entry, so this one Undo takes back all three clips of the
    // accepted paste.
    bench.timeline.Undo();
    EXPECT_EQ(bench.overlay->GetChildCount(), 397);
    bench.timeline.GetCommandManager().Clear();
}

// 4100 snaps to 4000, the junction of a and b. Half of the transition must fit in the 300 ms copy,
// so 1000 becomes 600, running from 3700 to 4300, and b moves to 4300.
TEST(PasteCommand, JunctionTransitionShrinksToTwiceThePastedClipAndUndoRestoresIt) {
    EditBench bench;
    MediaFileBlock* a = bench.AddClip(4000);
    MediaFileBlock* b = bench.AddClip(4000);
    MediaFileBlock* shortClip = bench.AddClip(300);
    TransitionBlock* ab = bench.Link(0, 1000);
    CopyBlocks(bench, {shortClip});
    auto* command = new PasteCmd(&bench.timeline, nullptr, 4100);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    auto* pasted = dynamic_cast<MediaFileBlock*>(bench.main->GetChild(1));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(a->GetOutTransition(), ab);
    EXPECT_EQ(pasted->GetInTransition(), ab);
    // The transition stays with a and takes the pasted clip as its new partner, which leaves b
    // without one until Undo.
    EXPECT_EQ(b->GetInTransition(), nullptr);
    EXPECT_DOUBLE_EQ(ab->GetDuration(), 600);
    EXPECT_DOUBLE_EQ(ab->GetStart(), 3700);
    EXPECT_DOUBLE_EQ(b->GetStart(), 4300);
    bench.timeline.Undo();
    EXPECT_EQ(b->GetInTransition(), ab);
    EXPECT_DOUBLE_EQ(ab->GetDuration(), 1000);
    EXPECT_DOUBLE_EQ(ab->GetStart(), 3500);
}

// 3000 is nearer the end of the first clip, so the paste begins at 4000. The 2000 ms gap between
// the overlay clips is dropped, and b is pushed back by their joint length, from 4000 to 8000.
TEST(PasteCommand, ClipsCopiedToATargetTrackAreLaidEndToEndOnTheMainTrack) {
    EditBench bench;
    bench.AddClip(4000);
    MediaFileBlock* b = bench.AddClip(4000);
    MediaFileBlock* first = bench.AddOverlay(1000, 2000);
    MediaFileBlock* second = bench.AddOverlay(5000, 2000);
    CopyBlocks(bench, {first, second});
    ASSERT_TRUE(bench.RoundTrip(new PasteCmd(&bench.timeline, bench.main, 3000)));
    bench.timeline.Redo();
    ASSERT_EQ(bench.main->GetChildCount(), 4);
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(bench.main->GetChild(1))->GetStart(), 4000);
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(bench.main->GetChild(2))->GetStart(), 6000);
    EXPECT_DOUBLE_EQ(b->GetStart(), 8000);
    EXPECT_EQ(bench.overlay->GetChildCount(), 2);
}

TEST(PasteCommand, WithoutAFreeSourceTrackClipsKeepTheirOffsetsOnOneNewTrack) {
    // Main-track clips under a locked main track, and overlay clips whose track is locked: both
    // kinds go to one new overlay track, at their offsets from the earliest main-track clip.
    EditBench bench;
    MediaFileBlock* a = bench.AddClip(4000);
    bench.AddClip(4000);
    MediaFileBlock* c = bench.AddClip(4000);
    MediaFileBlock* over = bench.AddOverlay(9000, 1000);
    CopyBlocks(bench, {a, c, over});
    bench.main->SetStatusFlag(GIS_LOCKED);
    bench.overlay->SetStatusFlag(GIS_LOCKED);
    auto* command = new PasteCmd(&bench.timeline, nullptr, 1000);
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    ASSERT_EQ(command->GetNewTracks().size(), 1u);
    TrackBase* track = command->GetNewTracks().front();
    EXPECT_EQ(track->GetTypeName(), "OverlayTrack");
    EXPECT_EQ(track->GetParent(), &bench.timeline);
    ASSERT_EQ(track->GetChildCount(), 3);
    // The copied starts 0, 8000 and 9000 all move by the paste time of 1000, which is not snapped
    // to a clip edge here.
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(track->GetChild(0))->GetStart(), 1000);
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(track->GetChild(1))->GetStart(), 9000);
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(track->GetChild(2))->GetStart(), 10000);
    EXPECT_EQ(bench.main->GetChildCount(), 3);
    bench.timeline.Undo();
    // Undo detaches the new track but does not delete it: the command holds it for a later Redo.
    EXPECT_EQ(track->GetParent(), nullptr);
}

TEST(PasteCommand, EmptyBufferPastesNothingAndIsNotKept) {
    EditBench bench;
    bench.AddClip(4000);
    EXPECT_FALSE(bench.RoundTrip(new PasteCmd(&bench.timeline, nullptr, DBL_MAX)));
    EXPECT_FALSE(bench.timeline.Paste());
    EXPECT_FALSE(bench.timeline.GetCommandManager().CanUndo());
}

}  // namespace
