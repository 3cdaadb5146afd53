#include <gtest/gtest.h>

#include <memory>

#include "EditBench.h"
#include "edit/MoveBlockCmd.h"

namespace {

TEST(MoveCommand, ReorderedClipsRelinkTransitionsAndUndoRestoresThem) {
    Chain bench;
    MediaFileBlock* over = bench.AddOverlay(1000, 1000);
    auto* command = new MoveBlockCmd(&bench.timeline, true);
    ASSERT_TRUE(command->AddBlockMove(bench.main, bench.a, 8500));
    ASSERT_TRUE(command->AddBlockMove(bench.overlay, over, 1200));
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    EXPECT_EQ(bench.main->GetChild(2), bench.a);
    // The junction transition that became trailing ends at its clip's end.
    EXPECT_EQ(bench.a->GetOutTransition(), bench.ab);
    EXPECT_EQ(bench.ab->GetToBlock(), nullptr);
    EXPECT_DOUBLE_EQ(bench.ab->GetStart(), 11500);
    EXPECT_DOUBLE_EQ(bench.ab->GetEnd(), 12000);
    EXPECT_EQ(bench.c->GetInTransition(), bench.bc);
    // The overlay clip follows the main-track clip's displacement, not its own drop point.
    EXPECT_DOUBLE_EQ(over->GetStart(), 1000 + 8500);
    bench.timeline.Undo();
    EXPECT_EQ(bench.b->GetInTransition(), bench.ab);
    EXPECT_DOUBLE_EQ(bench.ab->GetDuration(), 1000);
}

// The live drag left the dropped clip last among the overlay clips (it went to another track and
// came back); redo gives that layer order back even when the clip stood first before the redo.
TEST(MoveCommand, RedoRestoresTheLayerOrderOfTheFirstRun) {
    EditBench bench;
    MediaFileBlock* x = bench.AddOverlay(1000, 1000);
    MediaFileBlock* y = bench.AddOverlay(5000, 1000);
    ASSERT_EQ(bench.overlay->GetChild(0), x);
    bench.overlay->MoveChildToIndex(x, 1);
    x->SetStart(3000);
    auto* command = new MoveBlockCmd(&bench.timeline, false);
    ASSERT_TRUE(command->AddBlockMove(bench.overlay, x, 1000));
    ASSERT_TRUE(bench.timeline.GetCommandManager().Call(command));
    bench.timeline.UnselectAll();
    const std::string done = bench.Json();
    bench.timeline.Undo();
    EXPECT_DOUBLE_EQ(x->GetStart(), 1000);
    bench.overlay->MoveChildToIndex(x, 0);  // the order before the drag
    bench.timeline.Redo();
    EXPECT_EQ(bench.overlay->GetChild(0), y);
    EXPECT_EQ(bench.overlay->GetChild(1), x);
    bench.timeline.UnselectAll();
    EXPECT_EQ(bench.Json(), done);
}

TEST(MoveCommand, BlockThatCannotTrimMovesByTheStartDelta) {
    EditBench bench;
    MediaFileBlock* over = bench.AddOverlay(1000, 2000);
    auto* command = new MoveBlockCmd(&bench.timeline, true);
    std::unique_ptr<MediaFileBlock> loose(bench.Make<MediaFileBlock>(&bench.video, 100));
    EXPECT_FALSE(command->AddBlockMove(bench.overlay, loose.get(), 5));
    ASSERT_TRUE(command->AddBlockMove(bench.overlay, over, 1500));
    ASSERT_TRUE(bench.RoundTrip(command));
    bench.timeline.Redo();
    EXPECT_DOUBLE_EQ(over->GetStart(), 1500);
    EXPECT_FALSE(bench.timeline.GetCommandManager().Call(new MoveBlockCmd(&bench.timeline, true)));
}

TEST(MoveCommand, TransitionDroppedOnAnOccupiedJunctionDisplacesItUntilUndo) {
    Chain bench;
    bench.ab->SaveRange();
    bench.ab->SetDropTargets(bench.b, bench.c);
    bench.ab->SetStart(7500);  // moved live by the drag
    auto* command = new MoveBlockCmd(&bench.timeline, false);
    EXPECT_FALSE(command->SetMainTrackMove(bench.ab, bench.ab));
    ASSERT_TRUE(command->SetMainTrackMove(bench.bc, bench.ab));
    bench.ab->SetStart(3500);  // the snapshot before the drop shows the transition where it was
    const std::string before = bench.Json();
    bench.ab->SetStart(7500);
    ASSERT_TRUE(bench.timeline.GetCommandManager().Call(command));
    EXPECT_EQ(bench.b->GetOutTransition(), bench.ab);
    EXPECT_EQ(bench.c->GetInTransition(), bench.ab);
    EXPECT_EQ(bench.a->GetOutTransition(), nullptr);
    EXPECT_EQ(bench.bc->GetParent(), nullptr);
    const std::string done = bench.Json();
    bench.timeline.Undo();
    EXPECT_EQ(bench.Json(), before);
    EXPECT_EQ(bench.b->GetOutTransition(), bench.bc);
    EXPECT_EQ(bench.a->GetOutTransition(), bench.ab);
    bench.timeline.Redo();
    EXPECT_EQ(bench.Json(), done);
    bench.timeline.Undo();
    EXPECT_EQ(bench.Json(), before);
}

TEST(MoveCommand, DisplacedTransitionIsFreedWithTheCommandThatHoldsIt) {
    // Run under LeakSanitizer: the history is dropped while the drop stands, then while it is undone.
    for (bool undoFirst : {false, true}) {
        Chain bench;
        bench.ab->SaveRange();
        bench.ab->SetDropTargets(bench.b, bench.c);
        bench.ab->SetStart(7500);
        auto* command = new MoveBlockCmd(&bench.timeline, false);
        ASSERT_TRUE(command->SetMainTrackMove(bench.bc, bench.ab));
        ASSERT_TRUE(bench.timeline.GetCommandManager().Call(command));
        if (undoFirst) {
            bench.timeline.Undo();
            EXPECT_EQ(bench.b->GetOutTransition(), bench.bc);
        }
        bench.timeline.GetCommandManager().Clear();
        EXPECT_EQ(bench.b->GetOutTransition(), undoFirst ? bench.bc : bench.ab);
    }
}

}  // namespace
