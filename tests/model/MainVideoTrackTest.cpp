/*
 * Drives the main video track through packing, reordering, transitions and drag placeholders. The
 * fixture builds a timeline with default tracks; its helpers append clips, link transitions at
 * junctions and read back the order by title. Most tests lay out a few short clips, make one move
 * and compare starts worked out by hand, in milliseconds. Packing keeps the clips end to end from
 * 0, so a change to one clip shifts those after it, and transitions have to follow their clips.
 * Clips and transitions refer to resources held by the fixture or the test, which have to outlive
 * them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "support/TimelineDoubles.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

namespace {

// A main video track inside a timeline whose whole length is visible.
class MainVideoTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.SetCompactTrackLayout(1);
        timeline.InitDefaultTracks();
        // A view that lies inside one clip makes the track refuse reorders, so the fixture opens
        // it fully and tests that need less narrow it themselves.
        timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
        track = timeline.GetMainVideoTrack();
        ASSERT_NE(track, nullptr);
    }

    // Appends a clip and packs the track. Each call passes start 0, yet the clips line up in call
    // order: durations 1000, 2000 and 500 end up at 0, 1000 and 3000. The file goes into `files`
    // because the block keeps using it after this method returns.
    MediaFileBlock* Clip(double durationMs, const char* title) {
        auto file = std::make_unique<TestMediaFile>(title, durationMs / 1000.0);
        auto* block = new MediaFileBlock(file.get());
        files.push_back(std::move(file));
        block->InitAttribute();
        track->AddBlock(block, 0);
        track->UpdateLength(nullptr);
        return block;
    }

    // Either clip may be null for a transition at one edge of a clip. With both given it is
    // centred on the junction: a from-block ending at 1000 and a duration of 400 give a start of
    // 800. With only a from-block it starts at that clip's end, and with only a to-block it starts
    // at 0, which suits just the first clip.
    TransitionBlock* LinkTransition(MediaFileBlock* from, MediaFileBlock* to, double durationMs) {
        auto* transition = new TransitionBlock(&wipe);
        transition->InitAttribute();
        transition->SetDuration(durationMs);
        const double junctionMs = from != nullptr ? from->GetEnd() : 0.0;
        transition->SetStart(from != nullptr && to != nullptr ? junctionMs - durationMs / 2 : junctionMs);
        if (from != nullptr) {
            from->SetOutTransition(transition);
        }
        if (to != nullptr) {
            to->SetInTransition(transition);
        }
        track->AddTransition(transition);
        return transition;
    }

    // RemoveChildAt hands the clip back to the caller, who has to delete it. Taking index 0 until
    // the count reaches zero avoids skipping clips as the list shrinks.
    void RemoveAllClips() {
        while (track->GetChildCount() > 0) {
            delete track->RemoveChildAt(0);
        }
        track->UpdateLength(nullptr);
    }

    std::vector<std::string> Order() const {
        std::vector<std::string> titles;
        for (int i = 0; i < track->GetChildCount(); ++i) {
            titles.push_back(track->GetChild(i)->GetTitle());
        }
        return titles;
    }

    // Members are destroyed in reverse order, so the files and the wipe outlive the timeline whose
    // clips and transitions use them. Keep them declared above it.
    std::vector<std::unique_ptr<TestMediaFile>> files;
    FakeResource wipe{"WIPE", 1.0, "VideoTransiResource", 0x7a};
    MainTimeline timeline{nullptr};
    VideoTrack* track = nullptr;
};

TEST_F(MainVideoTrackTest, ClipsPackAndRemovalLetsTheTransitionBridge) {
    MediaFileBlock* a = Clip(1000, "A");
    MediaFileBlock* b = Clip(2000, "B");
    MediaFileBlock* c = Clip(500, "C");
    EXPECT_DOUBLE_EQ(a->GetStart(), 0);
    EXPECT_DOUBLE_EQ(b->GetStart(), 1000);
    EXPECT_DOUBLE_EQ(c->GetStart(), 3000);
    EXPECT_DOUBLE_EQ(track->GetLength(), 3500);

    TransitionBlock* t = LinkTransition(a, b, 400);
    // The removed clip now belongs to the test. Packing then pulls C from 3000 to 1000, and the
    // transition that led from A to B leads from A to C instead of being dropped.
    std::unique_ptr<GraphicItem> removed(track->RemoveChild(b));
    track->UpdateLength(nullptr);
    EXPECT_DOUBLE_EQ(c->GetStart(), 1000);
    EXPECT_EQ(t->GetToBlock(), c);
    EXPECT_EQ(c->GetInTransition(), t);
    EXPECT_DOUBLE_EQ(track->GetLength(), 1500);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 1500);
}

// Every kind of main-track clip carries its Fade along when packing moves it (the packing asks the
// clip for its transitions without a cast), and answers as the cast to that kind would.
TEST_F(MainVideoTrackTest, PackingMovesTheOutTransitionOfEveryKindOfClip) {
    TestMediaFile picture("PICTURE", 0.0, true);
    FakeResource titleLook{"TITLE", 3.0, "TitleResource", 0xc48451e65746421fULL};
    MediaFileBlock* head = Clip(1000, "HEAD");
    MediaFileBlock* video = Clip(2000, "VIDEO");
    auto* image = new ImageFileBlock(&picture);
    image->InitAttribute();
    image->SetDuration(2000);
    track->AddBlock(image, 3000);
    auto* title = new TitleBlock(&titleLook);
    title->InitAttribute();
    title->SetDuration(2000);
    track->AddBlock(title, 5000);
    MediaFileBlock* tail = Clip(1000, "TAIL");
    track->UpdateLength(nullptr);
    ASSERT_EQ(track->GetChildCount(), 5);
    ASSERT_DOUBLE_EQ(title->GetStart(), 5000);
    ASSERT_DOUBLE_EQ(tail->GetStart(), 7000);

    // A Fade at each joint after the head: video to image, image to title, title to the tail.
    const std::vector<std::pair<BlockBase*, AbleVideoTrackBlock*>> joints{
        {video, video}, {image, image}, {title, title}, {tail, tail}};
    std::vector<std::pair<BlockBase*, TransitionBlock*>> carried;
    // The loop stops one short because each transition also needs the next clip; the tail serves
    // only as a target.
    for (size_t i = 0; i + 1 < joints.size(); ++i) {
        auto* transition = new TransitionBlock(&wipe);
        transition->InitAttribute();
        transition->SetDuration(400);
        // Starting 200 before the clip's end centres the 400 long transition on the joint. For the
        // title, which ends at 7000, that is 6800.
        transition->SetStart(joints[i].first->GetEnd() - 200);
        joints[i].second->SetOutTransition(transition);
        joints[i + 1].second->SetInTransition(transition);
        track->AddTransition(transition);
        carried.emplace_back(joints[i].first, transition);
    }

    // The transition is included as the counterexample: it is a block but not a main-track clip,
    // so both ways of asking must give null.
    for (BlockBase* block : std::vector<BlockBase*>{head, video, image, title, tail, carried.front().second}) {
        EXPECT_EQ(block->AsVideoTrackBlock(), dynamic_cast<AbleVideoTrackBlock*>(block)) << block->GetTitle();
    }
    EXPECT_EQ(carried.front().second->AsVideoTrackBlock(), nullptr);

    // Offsets are taken before the move, since afterwards only the distance between clip and
    // transition should be unchanged. Here each one is 1800.
    std::vector<double> offsets;
    for (const auto& [clip, out] : carried) {
        offsets.push_back(out->GetStart() - clip->GetStart());
    }
    // Without the head everything moves 1000 to the left: the title goes from 5000 to 4000 and its
    // transition from 6800 to 5800.
    std::unique_ptr<GraphicItem> removed(track->RemoveChild(head));
    track->UpdateLength(nullptr);
    EXPECT_DOUBLE_EQ(video->GetStart(), 0);
    EXPECT_DOUBLE_EQ(title->GetStart(), 4000);
    for (size_t i = 0; i < carried.size(); ++i) {
        EXPECT_DOUBLE_EQ(carried[i].second->GetStart() - carried[i].first->GetStart(), offsets[i])
            << carried[i].first->GetTitle();
    }
    EXPECT_DOUBLE_EQ(carried.back().second->GetStart(), 5800);
    RemoveAllClips();  // before the picture and the title's look they show go
}

TEST_F(MainVideoTrackTest, ReorderThresholdsDecideBeforeOrAfter) {
    struct Case {
        const char* dragged;
        double toMs;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"C", 1300, {"A", "C", "B"}},  // 0.15 into B: passes it
        {"C", 1700, {"A", "B", "C"}},  // 0.35 into B: stays after it
        {"C", 200, {"C", "A", "B"}},   // 0.2 into A
        {"A", 1500, {"B", "A", "C"}},  // its end 0.75 into B: passes it
        {"A", 1200, {"A", "B", "C"}},  // its end 0.6 into B: stays before it
        {"A", 9000, {"B", "C", "A"}},  // beyond the end
    };
    for (const Case& c : cases) {
        // Every case needs the order A, B, C again, because the one before may have changed it.
        RemoveAllClips();
        Clip(1000, "A");
        Clip(2000, "B");
        Clip(500, "C");
        // The letter gives the index, so 'C' is child 2. This holds only because the clips were
        // just added in alphabetical order.
        auto* dragged = dynamic_cast<BlockBase*>(track->GetChild(c.dragged[0] - 'A'));
        // The call returns true even when the clip stays in its place; false is kept for refused
        // moves.
        EXPECT_TRUE(track->SetBlockStart(dragged, c.toMs)) << c.dragged << " to " << c.toMs;
        EXPECT_EQ(Order(), c.order) << c.dragged << " to " << c.toMs;
        // Whatever the order, the clips must touch: each start equals the end of the clip before
        // it.
        double expectedStart = 0;
        for (int i = 0; i < track->GetChildCount(); ++i) {
            auto* block = dynamic_cast<BlockBase*>(track->GetChild(i));
            EXPECT_DOUBLE_EQ(block->GetStart(), expectedStart) << c.dragged << " to " << c.toMs;
            expectedStart = block->GetEnd();
        }
    }
}

TEST_F(MainVideoTrackTest, ReorderKeepsSelectedNeighboursAndTheOutTransition) {
    MediaFileBlock* a = Clip(1000, "A");
    MediaFileBlock* b = Clip(2000, "B");
    MediaFileBlock* c = Clip(500, "C");
    b->SetStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(track->SetBlockStart(c, 1300));  // would pass B, which is selected
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B", "C"}));
    b->ClearStatusFlag(GIS_SELECTED);

    TransitionBlock* out = LinkTransition(a, b, 400);  // 800..1200
    // A would end at 2500, 0.75 into B, so it passes. It lands at 2000, and its transition keeps
    // the offset of 800 from its start.
    EXPECT_TRUE(track->SetBlockStart(a, 1500));
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_DOUBLE_EQ(a->GetStart(), 2000);
    EXPECT_DOUBLE_EQ(out->GetStart(), 2800);  // travels with its from-block
    // It shares A's file but was never added, so the track must refuse it by identity and leave
    // the other clips alone.
    MediaFileBlock loose(files.front().get());
    EXPECT_FALSE(track->SetBlockStart(&loose, 0));  // not a clip of this track
    EXPECT_DOUBLE_EQ(c->GetStart(), 3000);
}

TEST_F(MainVideoTrackTest, ReorderIsRefusedWhileTheViewShowsTheInsideOfOneClip) {
    Clip(1000, "A");
    Clip(2000, "B");
    MediaFileBlock* c = Clip(500, "C");
    // B covers 1000 to 3000, so this view shows nothing but B and the move to 1300 is refused. The
    // same move works below, once the junction at 1000 is in view.
    timeline.UpdateVisibleRange(false, 1200, 1800);
    EXPECT_FALSE(track->IsRangeBeyondOneBlock());
    EXPECT_FALSE(track->SetBlockStart(c, 1300));
    timeline.UpdateVisibleRange(false, 900, 1800);  // B starts inside the view
    EXPECT_TRUE(track->IsRangeBeyondOneBlock());
    EXPECT_TRUE(track->SetBlockStart(c, 1300));
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "C", "B"}));
}

TEST_F(MainVideoTrackTest, TransitionsFitAtTheJunctionNearestToTheirCentre) {
    MediaFileBlock* a = Clip(1000, "A");
    MediaFileBlock* b = Clip(1000, "B");

    FakeResource longWipe("LONG", 3.0, "VideoTransiResource", 0x7a);
    MainBlockArray dragged;
    dragged.AddChild(&longWipe);
    // The 3000 long transition is cut to the junction at 1000. Each clip offers 1000 there, so it
    // becomes 2000 long and starts at 0.
    ASSERT_TRUE(track->AddBlock(&dragged, 0));  // centre 1500: first half of B
    EXPECT_EQ(dragged.GetParent(), track);
    // A transition placeholder gets the track as its parent but no place among the clips, so it
    // has no index. RemoveChild must accept it all the same.
    EXPECT_EQ(track->IndexOfChild(&dragged), -1);
    EXPECT_EQ(dragged.GetFromBlock(), a);
    EXPECT_EQ(dragged.GetToBlock(), b);
    EXPECT_DOUBLE_EQ(dragged.GetDuration(), 2000);  // twice the smaller room
    EXPECT_DOUBLE_EQ(dragged.GetStart(), 0);
    EXPECT_EQ(track->RemoveChild(&dragged), &dragged);
    EXPECT_EQ(dragged.GetParent(), nullptr);

    // A clip covered to its end by its own in-transition leaves no room before its end.
    TransitionBlock* in = LinkTransition(nullptr, a, 1000);
    double startMs = 0;
    double durationMs = 0;
    EXPECT_FALSE(track->FitTransition(&dragged, a, b, startMs, durationMs));
    // The transition at the start of A can be fitted again where it is, with no from-block and its
    // full 1000.
    EXPECT_TRUE(track->FitTransition(in, nullptr, a, startMs, durationMs));
    EXPECT_DOUBLE_EQ(startMs, 0);
    EXPECT_DOUBLE_EQ(durationMs, 1000);
}

TEST_F(MainVideoTrackTest, DraggedTransitionIsReplacedAtTheStartOfTheTrack) {
    MediaFileBlock* first = Clip(4000, "A");
    MediaFileBlock* second = Clip(4000, "B");
    TransitionBlock* t = LinkTransition(first, second, 1000);
    // The drop goes to the start of the track, where there is no from-block and no transition yet,
    // hence the null first target and null occupant.
    ASSERT_TRUE(track->SetBlockStart(t, 900));  // centre 1400: first half of A
    EXPECT_DOUBLE_EQ(t->GetStart(), 0);
    EXPECT_DOUBLE_EQ(t->GetDuration(), 1000);
    EXPECT_EQ(t->GetDropTargets().first, nullptr);
    EXPECT_EQ(t->GetDropTargets().second, first);
    EXPECT_EQ(t->GetOccupant(), nullptr);

    // Centre 4100 is nearest to the junction at 4000, so it snaps back to 3500. The earlier drag
    // did not give up its links there, which is why it finds itself as the occupant.
    ASSERT_TRUE(track->SetBlockStart(t, 3600));  // back at its own junction: it occupies it
    EXPECT_EQ(t->GetOccupant(), t);
    EXPECT_DOUBLE_EQ(t->GetStart(), 3500);
}

TEST_F(MainVideoTrackTest, PlaceholderIsInsertedWithRipple) {
    Clip(1000, "A");
    MediaFileBlock* b = Clip(2000, "B");
    TestMediaFile video("V", 0.5);
    MainBlockArray dragged;
    dragged.AddChild(&video);
    // 1200 is only 200 into B. The 500 long placeholder takes B's start at 1000 and pushes B to
    // 1500, instead of lying over it.
    ASSERT_TRUE(track->AddBlock(&dragged, 1200));  // first half of B: before it
    EXPECT_EQ(track->IndexOfChild(&dragged), 1);
    EXPECT_DOUBLE_EQ(dragged.GetStart(), 1000);
    EXPECT_DOUBLE_EQ(b->GetStart(), 1500);
    EXPECT_DOUBLE_EQ(track->GetLength(), 3500);

    // Moving on reorders the placeholder behind B and closes the gap it had opened, so B is back
    // at 1000.
    ASSERT_TRUE(track->SetBlockStart(&dragged, 3300));  // dragged on past B
    EXPECT_EQ(track->IndexOfChild(&dragged), 2);
    EXPECT_DOUBLE_EQ(b->GetStart(), 1000);
    track->RemoveChild(&dragged);
    track->UpdateLength(nullptr);

    ASSERT_TRUE(track->AddBlock(&dragged, 5000));  // beyond the end: appended there
    EXPECT_EQ(track->IndexOfChild(&dragged), 2);
    EXPECT_DOUBLE_EQ(dragged.GetStart(), 3000);
    // The placeholder is a local of this test, so it is taken off the track before it goes out of
    // scope.
    track->RemoveChild(&dragged);

    // Without children there is nothing to place, so both calls refuse it.
    MainBlockArray empty;
    EXPECT_FALSE(track->AddBlock(&empty, 0));
    EXPECT_FALSE(track->SetBlockStart(&empty, 0));
}

TEST_F(MainVideoTrackTest, ShiftAndSort) {
    MediaFileBlock* a = Clip(1000, "A");
    MediaFileBlock* b = Clip(2000, "B");
    MediaFileBlock* c = Clip(500, "C");
    // A shift of 0.0005 counts as no shift: the call returns false and moves nothing.
    EXPECT_FALSE(track->ShiftBlocksFrom(1000, 1000.0005));
    EXPECT_DOUBLE_EQ(b->GetStart(), 1000);
    // Clips starting at 1000 or later move by 1500 - 1000 = 500, so A stays and C goes from 3000
    // to 3500.
    EXPECT_TRUE(track->ShiftBlocksFrom(1000, 1500));
    EXPECT_DOUBLE_EQ(a->GetStart(), 0);
    EXPECT_DOUBLE_EQ(b->GetStart(), 1500);
    EXPECT_DOUBLE_EQ(c->GetStart(), 3500);

    a->SetStart(9000);
    // The starts are now 1500 for B, 3500 for C and 9000 for A, and the child list has to follow
    // them.
    track->SortByStart();
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(MainVideoTrackTest, TransitionAndClipsAlwaysAgreeOnTheirLinks) {
    MediaFileBlock* a = Clip(1000, "a");
    MediaFileBlock* b = Clip(1000, "b");
    MediaFileBlock* c = Clip(1000, "c");
    TransitionBlock* t = LinkTransition(a, b, 400);

    // Relinking to another junction: the clips it leaves let go of it.
    c->SetInTransition(t);
    // The transition now runs from b to c. Since b was its to-block before, b must end with it as
    // out-transition only.
    b->SetOutTransition(t);
    EXPECT_EQ(b->GetInTransition(), nullptr);
    EXPECT_EQ(a->GetOutTransition(), nullptr);
    EXPECT_EQ(t->GetFromBlock(), b);
    EXPECT_EQ(t->GetToBlock(), c);

    // Unlinking from the transition's side clears the clip's side too.
    t->SetToBlock(nullptr);
    EXPECT_EQ(c->GetInTransition(), nullptr);

    // A clip taking a new in-transition releases the old one's link to it.
    TransitionBlock* u = LinkTransition(b, c, 400);
    EXPECT_EQ(b->GetOutTransition(), u);
    EXPECT_EQ(t->GetFromBlock(), nullptr);

    // Freeing a transition off the track, then the clips, touches nothing freed (ASan).
    track->RemoveTransition(t);
    delete t;
    RemoveAllClips();
}

}  // namespace
