/*
 * Runs the commands that add tracks, dropped resources and transitions through the timeline's
 * command manager and compares the timeline after execute, undo and redo. The drop tests that use
 * RoundTrip lay out blocks, take a Json() snapshot, put a MainBlockArray into a track with Drop
 * and hand the command over. The snapshot precedes Drop, so undo has to lead back to a track
 * without the drag's array, not to the moment of the drop. RoundTrip ends with the command redone,
 * so the expectations after it see the finished edit and a further Undo is needed to look at the
 * old state.
 */
#include <gtest/gtest.h>

#include "CommandFixture.h"
#include "model/MainBlockArray.h"
#include "model/TempBlock.h"
#include "model/VideoEffectConnectInfo.h"
#include "edit/AddResourceBlockCmd.h"
#include "edit/AddTrackCmd.h"
#include "edit/AddTransitionBlockCmd.h"
#include "edit/RippleDeleteCmd.h"

namespace {

class AddCommandTest : public CommandFixture {
protected:
    // A drag of library resources put among the track's children at that index and start.
    MainBlockArray* Drop(TrackBase* track, int index, double startMs, std::vector<Resource*> resources) {
        // The array becomes a child of the track itself and waits there for a command to turn its
        // resources into blocks. The track holds it only by pointer here, as the unique_ptr in
        // arrays is what frees it.
        auto* array = new MainBlockArray();
        for (Resource* resource : resources) {
            array->AddChild(resource);
        }
        array->SetStart(startMs);
        track->InsertChild(index, array);
        arrays.emplace_back(array);
        return array;
    }
    // Members of a derived class are destroyed before those of its base, so these arrays go while
    // the fixture's timeline still exists. An array that is still a track's child at the end of a
    // test has to be removed from the track first.
    std::vector<std::unique_ptr<MainBlockArray>> arrays;  // the drag's, never the command's
};

TEST_F(AddCommandTest, AddTrackRefusesUnknownKindsAndRoundTrips) {
    EXPECT_FALSE(timeline.AddTrack("NoSuchTrack"));
    EXPECT_FALSE(timeline.AddTrack(""));
    // A refused track must leave no entry in the history, and the five default tracks stay as they
    // were.
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_FALSE(timeline.AddTrack("MainVideoTrack"));  // there is one already
    EXPECT_EQ(timeline.GetChildCount(), 5);

    auto* command = new AddTrackCmd(&timeline, "OverlayTrack");
    RoundTrip(command);
    // The new overlay track lands at index 2, straight after the default overlay track at index 1
    // and ahead of the video effect track that stood there.
    EXPECT_EQ(timeline.GetChild(2), command->GetTrack());
    EXPECT_EQ(command->GetTrack()->GetIndex(), 2);
}

TEST_F(AddCommandTest, DropOnAJunctionShortensItsTransitionCentredAndUndoGivesItBack) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 10.0);
    MediaFileBlock* b = Clip(MainTrack(), 10000, 10.0);
    // The 6 s transition runs from 7000 to 13000, centred on the junction at 10000, with 3000 ms
    // lying over each clip.
    TransitionBlock* t = Transition(7000, 6.0, a, b);
    const std::string before = Json();
    Drop(MainTrack(), 1, 10000, {File(2.0)});

    auto* command = new AddResourceBlockCmd(&timeline, arrays.back().get(), MainTrack(), false);
    RoundTrip(command, before);
    ASSERT_EQ(command->GetCreatedBlocks().size(), 1u);
    auto* dropped = dynamic_cast<MediaFileBlock*>(command->GetCreatedBlocks()[0]);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(MainTrack()->IndexOfChild(dropped), 1);
    EXPECT_TRUE(dropped->HasStatusFlag(GIS_SELECTED));
    EXPECT_EQ(dropped->GetForegroundColor(), GraphicColor(72, 129, 187, 255));
    EXPECT_EQ(t->GetFromBlock(), a);
    EXPECT_EQ(t->GetToBlock(), dropped);
    // Half the transition may be no longer than the 2000 ms block now on its right, so 6000
    // becomes 2 * 2000 = 4000. Centred on the junction at 10000, it starts at 8000, while b moves
    // right by the dropped 2000 ms.
    EXPECT_DOUBLE_EQ(t->GetDuration(), 4000);
    EXPECT_DOUBLE_EQ(t->GetStart(), 8000);
    EXPECT_DOUBLE_EQ(b->GetStart(), 12000);

    timeline.Undo();
    EXPECT_DOUBLE_EQ(t->GetDuration(), 6000);
    EXPECT_DOUBLE_EQ(t->GetStart(), 7000);
    EXPECT_EQ(t->GetToBlock(), b);
    // The block has left the track but can still be read, because the undone command holds on to
    // it for a redo.
    EXPECT_EQ(dropped->GetParent(), nullptr);
    EXPECT_DOUBLE_EQ(b->GetStart(), 10000);
}

TEST_F(AddCommandTest, DropAtTheStartLimitsTheLeadingTransitionToTheFirstBlock) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 10.0);
    TransitionBlock* lead = Transition(0, 3.0, nullptr, a);
    const std::string before = Json();
    Drop(MainTrack(), 0, 0, {File(2.0), File(4.0)});

    auto* command = new AddResourceBlockCmd(&timeline, arrays.back().get(), MainTrack(), false);
    RoundTrip(command, before);
    BlockResource* first = command->GetCreatedBlocks()[0];
    EXPECT_EQ(lead->GetToBlock(), dynamic_cast<AbleVideoTrackBlock*>(first));
    // A leading transition lies wholly over its one block, so the limit is the full 2000 ms of the
    // first dropped clip, not twice that as at a junction. The clip a then starts after both
    // drops, at 2000 + 4000 = 6000.
    EXPECT_DOUBLE_EQ(lead->GetDuration(), 2000);
    EXPECT_DOUBLE_EQ(lead->GetStart(), 0);
    EXPECT_DOUBLE_EQ(command->GetCreatedBlocks()[1]->GetStart(), 2000);
    EXPECT_DOUBLE_EQ(a->GetStart(), 6000);
}

TEST_F(AddCommandTest, DropOnATrackTheDragCreatedTakesTheTrackOutAndBack) {
    Clip(MainTrack(), 0, 10.0);
    // Taken before the track is added, so a matching undo must remove the new track along with the
    // blocks.
    const std::string before = Json();
    auto* track = new OverlayTrack();  // made by the drag
    ASSERT_TRUE(timeline.AddChild(track));
    const int index = timeline.IndexOfTrack(track);
    Drop(track, 0, 1000, {File(2.0), File(1.0)});

    // The last argument says that the drag made the track, which brings the track under the
    // command's undo and redo.
    auto* command = new AddResourceBlockCmd(&timeline, arrays.back().get(), track, true);
    RoundTrip(command, before);
    EXPECT_EQ(timeline.IndexOfTrack(track), index);
    EXPECT_EQ(track->GetChildCount(), 2);
    // The blocks are laid end to end from the array's start: the 2 s clip at 1000, the next at
    // 1000 + 2000 = 3000.
    EXPECT_DOUBLE_EQ(static_cast<BlockBase*>(track->GetChild(1))->GetStart(), 3000);

    timeline.Undo();
    EXPECT_EQ(track->GetParent(), nullptr);
    EXPECT_EQ(timeline.GetCommandManager().CanRedo(), true);
    // A new edit drops the undone drop: its track goes with the blocks in it.
    EXPECT_TRUE(timeline.AddTrack("AudioTrack"));
}

// A later command that took a dropped block off the track frees it when the history goes; the
// standing drop leaves it alone (freeing it twice, or reading it after the other freed it, crashed
// every close of a project after a drop and a ripple delete). Undone, both free nothing twice.
TEST_F(AddCommandTest, AStandingDropLeavesABlockALaterCommandTookToThatCommand) {
    Drop(Overlay(), 0, 0, {File(1.0), File(1.0)});
    auto* drop = new AddResourceBlockCmd(&timeline, arrays.back().get(), Overlay(), false);
    ASSERT_TRUE(timeline.GetCommandManager().Call(drop));
    ASSERT_EQ(drop->GetCreatedBlocks().size(), 2u);
    BlockBase* first = drop->GetCreatedBlocks()[0];
    BlockBase* second = drop->GetCreatedBlocks()[1];
    ASSERT_TRUE(timeline.GetCommandManager().Call(new RippleDeleteCmd(&timeline, first)));
    EXPECT_EQ(Overlay()->GetChildCount(), 1);
    EXPECT_DOUBLE_EQ(second->GetStart(), 0.0) << "the gap closed";
    timeline.UnselectAll();  // the next drop changes the selection only
    // Clearing the history must not alter the timeline, so the same snapshot serves after the
    // reset below and again at the end of the test.
    const std::string json = Json();
    timeline.ResetUndoHistory();
    EXPECT_EQ(Json(), json);
    EXPECT_EQ(Overlay()->GetChildCount(), 1);

    // Both undone: the drop owns its two blocks again and frees them once.
    Drop(Overlay(), 1, 5000, {File(1.0), File(1.0)});
    auto* again = new AddResourceBlockCmd(&timeline, arrays.back().get(), Overlay(), false);
    ASSERT_TRUE(timeline.GetCommandManager().Call(again));
    BlockBase* third = again->GetCreatedBlocks()[0];
    ASSERT_TRUE(timeline.GetCommandManager().Call(new RippleDeleteCmd(&timeline, third)));
    // The first Undo puts the third block back on the track, the second takes both dropped blocks
    // off. The order matters, since the drop can own its blocks again only after the ripple delete
    // has returned the one it took.
    timeline.Undo();
    timeline.Undo();
    EXPECT_EQ(Overlay()->GetChildCount(), 1);
    timeline.ResetUndoHistory();
    EXPECT_EQ(Json(), json);
}

TEST_F(AddCommandTest, EffectDropLinksOverlappingClipsAndRedoShowsAHiddenResourceAgain) {
    Clip(MainTrack(), 0, 4.0);
    Title(MainTrack(), 4000);
    MediaFileBlock* hidden = Clip(Overlay(), 1000, 1.0);
    Overlay()->SetStatusFlag(GIS_HIDDEN);
    // At 6 s the effect covers 0 to 6000, so it also overlaps the title from 4000. The title is
    // left out for its kind, not its time.
    FakeResource* effect = Effect(6.0);
    const std::string before = Json();
    Drop(Effects(), 0, 0, {effect});

    auto* command = new AddResourceBlockCmd(&timeline, arrays.back().get(), Effects(), false);
    RoundTrip(command, before);
    ASSERT_EQ(ConnectCount(), 2u);  // the clip and the hidden overlay clip, not the title
    const GraphicItem::ConnectList* links = hidden->GetConnects("VIDEO_EFFECT_CONNECT");
    ASSERT_NE(links, nullptr);
    // A clip on a hidden track is linked all the same, but its link is disabled.
    EXPECT_TRUE(links->front()->IsDisabled());

    timeline.Undo();
    EXPECT_EQ(ConnectCount(), 0u);
    effect->SetStatusFlag(GIS_HIDDEN);  // taken out of its library list meanwhile
    timeline.Redo();
    EXPECT_FALSE(effect->HasStatusFlag(GIS_HIDDEN));
    EXPECT_EQ(ConnectCount(), 2u);
}

TEST_F(AddCommandTest, RefusedDropsChangeNothing) {
    Clip(MainTrack(), 0, 4.0);
    // One resource that no block can be made from is enough to refuse the whole drop, including
    // the valid file before it.
    MainBlockArray* array = Drop(Overlay(), 0, 0, {File(1.0), Effect(1.0, "NoCreatorResource")});
    const std::string withArray = Json();
    EXPECT_FALSE(
        timeline.GetCommandManager().Call(new AddResourceBlockCmd(&timeline, array, Overlay(), false)));
    EXPECT_EQ(Json(), withArray);
    EXPECT_EQ(array->GetParent(), Overlay());
    MainBlockArray empty;
    EXPECT_FALSE(
        timeline.GetCommandManager().Call(new AddResourceBlockCmd(&timeline, &empty, Overlay(), false)));
    EXPECT_FALSE(
        timeline.GetCommandManager().Call(new AddResourceBlockCmd(&timeline, array, nullptr, false)));
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    // The refused command left the array in the track, so it is taken out here before arrays frees
    // it.
    Overlay()->RemoveChild(array);
}

TEST_F(AddCommandTest, TransitionDropsReplaceOrLinkOneSide) {
    MediaFileBlock* a = Clip(MainTrack(), 0, 10.0);
    MediaFileBlock* b = Clip(MainTrack(), 10000, 10.0);
    TransitionBlock* old = Transition(9000, 2.0, a, b);
    TransitionBlock* tail = Transition(17000, 3.0, b, nullptr);
    struct Case {
        AbleVideoTrackBlock* from;
        AbleVideoTrackBlock* to;
        TransitionBlock* replaced;
    };
    // The first case replaces the transition between two clips, the second the trailing one, and
    // the third adds a leading one where none was.
    const Case cases[] = {{a, b, old}, {b, nullptr, tail}, {nullptr, a, nullptr}};
    for (const Case& c : cases) {
        timeline.UnselectAll();  // a drop clears the selection, and undo does not bring it back
        const std::string before = Json();
        MainBlockArray* array = Drop(MainTrack(), 2, 500, {Effect(1.5, "VideoTransiResource")});
        const double arrayMs = array->GetDuration();
        // The junction set on the array decides which blocks are linked; the index and start given
        // to Drop are the same in each case.
        array->SetJunction(c.from, c.to);
        auto* command = new AddTransitionBlockCmd(&timeline, array);
        RoundTrip(command, before);
        TransitionBlock* made = command->GetTransition();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(command->GetReplaced(), c.replaced);
        EXPECT_EQ(made->GetFromBlock(), c.from);
        EXPECT_EQ(made->GetToBlock(), c.to);
        // A replacement takes over the old start and length, so the first case gives 9000 and 2000
        // ms although the drop is 1.5 s long. Without a replaced transition, the array's own 500
        // and length are used.
        EXPECT_DOUBLE_EQ(made->GetStart(), c.replaced != nullptr ? c.replaced->GetStart() : 500);
        EXPECT_DOUBLE_EQ(made->GetDuration(), c.replaced != nullptr ? c.replaced->GetDuration() : arrayMs);
        timeline.Undo();
        if (c.replaced != nullptr) {
            EXPECT_EQ(c.replaced->GetParent(), MainTrack());
            EXPECT_EQ(c.replaced->GetFromBlock(), c.from);
            EXPECT_EQ(c.replaced->GetToBlock(), c.to);
        }
        // Leaves the new transition in place, so the next case starts from a timeline that already
        // holds it.
        timeline.Redo();
    }
    EXPECT_EQ(a->GetInTransition()->GetFromBlock(), nullptr);
}

}  // namespace
