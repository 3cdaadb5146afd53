/*
 * Checks edits made to a clip's attribute under an AttributeEditGuard, and the cut operation.
 * BeginChangeAttribute locks the timeline, the test changes the attribute through Edit, and Commit
 * refits the neighbouring transitions and records one undo step. A guard that goes out of scope
 * uncommitted puts the old state back.
 */
#include <gtest/gtest.h>

#include "EditBench.h"
#include "edit/AttributeEditGuard.h"
#include "edit/ChangeAttributeCmd.h"

namespace {

// A 1000 ms clip between a 1200 ms in-transition and an 800 ms out-transition.
struct Squeeze : EditBench {
    // The clips stand at 0, 4000 and 5000. Half of each transition lies over the middle clip, 600
    // + 400 = 1000 ms, so its whole length is taken and shortening it must shrink both.
    Squeeze() {
        AddClip(4000);
        clip = AddClip(1000);
        AddClip(4000);
        in = Link(0, 1200);
        out = Link(1, 800);
    }
    MediaFileBlock* clip = nullptr;
    TransitionBlock* in = nullptr;
    TransitionBlock* out = nullptr;
};

TEST(AttributeEdit, ShortenedClipSharesItsLengthBetweenItsTransitions) {
    Squeeze bench;
    const std::string before = bench.Json();
    AttributeEditGuard edit = bench.timeline.BeginChangeAttribute(bench.clip);
    ASSERT_TRUE(edit.IsOpen());
    EXPECT_TRUE(bench.timeline.IsLocked());
    EditBench::AttributeOf(bench.clip)->Edit(0.5);
    ASSERT_TRUE(edit.Commit());
    EXPECT_FALSE(edit.IsOpen());
    EXPECT_FALSE(bench.timeline.IsLocked());
    // At 500 ms the clip has half the room, so the halves 600 and 400 shrink in proportion to 300
    // and 200. Both transitions stay centred, on 4000 and on the new end at 4500.
    EXPECT_DOUBLE_EQ(bench.in->GetStart(), 4000 - 300);
    EXPECT_DOUBLE_EQ(bench.in->GetDuration(), 600);
    EXPECT_DOUBLE_EQ(bench.out->GetStart(), 4500 - 200);
    EXPECT_DOUBLE_EQ(bench.out->GetDuration(), 400);
    const std::string done = bench.Json();
    bench.timeline.Undo();
    EXPECT_EQ(bench.Json(), before);
    bench.timeline.Redo();
    EXPECT_EQ(bench.Json(), done);
    bench.timeline.Undo();
    EXPECT_EQ(bench.Json(), before);
}

TEST(AttributeEdit, LengtheningMovesTheOutTransitionWithTheEnd) {
    Squeeze bench;
    AttributeEditGuard edit = bench.timeline.BeginChangeAttribute(bench.clip);
    EditBench::AttributeOf(bench.clip)->Edit(1.5);
    ASSERT_TRUE(edit.Commit());
    // The end moves from 5000 to 5500 and the transition follows by 500 ms. Its length stays, as
    // growth does not stretch transitions.
    EXPECT_DOUBLE_EQ(bench.out->GetStart(), 4600 + 500);
    EXPECT_DOUBLE_EQ(bench.out->GetDuration(), 800);
    EXPECT_DOUBLE_EQ(bench.in->GetDuration(), 1200);
    bench.timeline.Undo();
    EXPECT_DOUBLE_EQ(bench.out->GetStart(), 4600);
}

TEST(AttributeEdit, GuardLeftOpenCancelsAndReleasesTheLock) {
    Squeeze bench;
    const std::string before = bench.Json();
    {
        AttributeEditGuard edit = bench.timeline.BeginChangeAttribute(bench.clip);
        ASSERT_TRUE(edit.IsOpen());
        // A second edit cannot begin while the first holds the lock.
        EXPECT_FALSE(bench.timeline.BeginChangeAttribute(bench.in).IsOpen());
        EditBench::AttributeOf(bench.clip)->Edit(0.3);
        // The bookmark is a second kind of change inside the same edit, and the cancel has to take
        // back both.
        bench.clip->AddBookmarkJournaled(nullptr, 100);
    }
    EXPECT_FALSE(bench.timeline.IsLocked());
    EXPECT_EQ(bench.Json(), before);
    EXPECT_FALSE(bench.timeline.GetCommandManager().CanUndo());

    // A guard that never began an edit has nothing to commit, and ending it is refused too.
    AttributeEditGuard closed;
    EXPECT_FALSE(closed.Commit());
    EXPECT_FALSE(bench.timeline.EndChangeAttribute(closed, true));
}

TEST(CutOperation, CopiesThenRemovesAndUndoPutsBack) {
    Squeeze bench;
    bench.timeline.UnselectAll();
    bench.AddOverlay(0, 1000)->SetStatusFlag(GIS_SELECTED);
    bench.clip->SetStatusFlag(GIS_SELECTED);
    const std::string before = bench.Json();
    ASSERT_TRUE(bench.timeline.Cut());
    EXPECT_EQ(bench.timeline.GetClipboard().Size(), 2u);
    EXPECT_EQ(bench.timeline.GetClipboard().GetMediaFileCount(), 2u);
    EXPECT_EQ(bench.timeline.GetClipboard().FindByTrackType("MainVideoTrack"), bench.main);
    // Three clips less the cut one; transitions do not count as children.
    EXPECT_EQ(bench.main->GetChildCount(), 2);
    EXPECT_EQ(bench.timeline.GetButtonStatus(MainTimeline::BUTTON_PASTE) & BUTTON_DISABLED, 0u);
    bench.timeline.Undo();
    EXPECT_EQ(bench.Json(), before);
}

}  // namespace
