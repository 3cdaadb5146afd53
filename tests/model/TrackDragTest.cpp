/*
 * Drives the dragging of whole tracks through the timeline as a gesture: tracks are selected,
 * TrackDrag begins, TrackDragUpdate moves them, and TrackdragDrop or TrackLeave ends it. The order
 * changes with each accepted update, while the undo history gains a step only on a successful
 * drop. From the beginning to the end of the gesture the timeline is locked, even when the
 * beginning was refused. The tests name tracks by title, since positions shift during a drag, and
 * compare the list of titles after each step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/AudioTrack.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "model/VideoTrack.h"

namespace {

// Tracks [main video, overlay A, overlay B, overlay C, audio].
class TrackDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.SetCompactTrackLayout(1);
        timeline.InitDefaultTracks();
        for (const char* title : {"B", "C"}) {
            auto* overlay = new OverlayTrack();
            overlay->SetTitle(title);
            timeline.AddChild(overlay);
        }
        // The added overlays have gone in ahead of the audio track, which therefore sits at 4 and
        // not at 2.
        timeline.GetChild(1)->SetTitle("A");
        timeline.GetChild(4)->SetTitle("Au");
        timeline.GetChild(0)->SetTitle("V");
        timeline.RenumberTracks();
        ASSERT_EQ(Order(), (std::vector<std::string>{"V", "A", "B", "C", "Au"}));
    }

    // Looks the title up afresh on each call and gives nullptr when no track bears it.
    TrackBase* Track(const char* title) const {
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            if (timeline.GetChild(i)->GetTitle() == title) {
                return dynamic_cast<TrackBase*>(timeline.GetChild(i));
            }
        }
        return nullptr;
    }

    // Also checks that each track's stored index equals its position, so every comparison of the
    // order tests the numbering too.
    std::vector<std::string> Order() const {
        std::vector<std::string> titles;
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            titles.push_back(timeline.GetChild(i)->GetTitle());
            EXPECT_EQ(dynamic_cast<TrackBase*>(timeline.GetChild(i))->GetIndex(), i);
        }
        return titles;
    }

    MainTimeline timeline{nullptr};
};

TEST_F(TrackDragTest, SingleTrackMovesWithinTheSpanOfItsKind) {
    struct Case {
        double y;
        std::vector<std::string> order;
    };
    // The height y counts in track slots, and the overlays own slots 1 to 3. So 4.7 is held to 3,
    // which leaves C where it was, and 2.5 puts C in slot 2, ahead of B.
    const Case cases[] = {
        {1.0, {"V", "C", "A", "B", "Au"}},
        {0.0, {"V", "C", "A", "B", "Au"}},  // clamped to the first overlay slot
        {4.7, {"V", "A", "B", "C", "Au"}},  // clamped to the last overlay slot
        {2.5, {"V", "A", "C", "B", "Au"}},
    };
    for (const Case& c : cases) {
        Track("C")->SetStatusFlag(GIS_SELECTED);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.TrackDrag(candidates));
        // The candidates are the slots of all tracks of the dragged kind, the dragged track's own
        // included.
        EXPECT_EQ(candidates, (std::vector<int>{1, 2, 3}));
        // The flag marks a track as being dragged, and the drop takes it off.
        EXPECT_TRUE(Track("C")->HasStatusFlag(GIS_ARRAY));
        EXPECT_TRUE(timeline.TrackDragUpdate(Track("C"), c.y)) << c.y;
        EXPECT_EQ(Order(), c.order) << c.y;
        EXPECT_TRUE(timeline.TrackdragDrop()) << c.y;
        EXPECT_FALSE(Track("C")->HasStatusFlag(GIS_ARRAY));
        EXPECT_FALSE(timeline.IsLocked());
        // Undo and redo show that the drop was recorded as one step. The last undo and the
        // unselecting give the next case the same starting point.
        timeline.Undo();
        EXPECT_EQ(Order(), (std::vector<std::string>{"V", "A", "B", "C", "Au"})) << c.y;
        timeline.Redo();
        EXPECT_EQ(Order(), c.order) << c.y;
        timeline.Undo();
        timeline.UnselectAll();
    }
}

TEST_F(TrackDragTest, SelectedTracksTravelAsOneRunAndLeaveRestores) {
    Track("A")->SetStatusFlag(GIS_SELECTED);
    Track("C")->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.TrackDrag(candidates));
    EXPECT_TRUE(timeline.IsLocked());
    EXPECT_FALSE(timeline.AddTrack("OverlayTrack"));  // other edits wait for the drag to end
    // The grabbed track takes the slot asked for and the other selected ones close up around it in
    // their old order: C goes to 2, A stays in 1, and B is pushed to 3.
    ASSERT_TRUE(timeline.TrackDragUpdate(Track("C"), 2));
    EXPECT_EQ(Order(), (std::vector<std::string>{"V", "A", "C", "B", "Au"}));
    ASSERT_TRUE(timeline.TrackDragUpdate(Track("C"), 1));  // clamped: A needs the slot before C
    EXPECT_EQ(Order(), (std::vector<std::string>{"V", "A", "C", "B", "Au"}));
    // C in slot 3 puts A in slot 2, which leaves slot 1 to B.
    ASSERT_TRUE(timeline.TrackDragUpdate(Track("C"), 3));
    EXPECT_EQ(Order(), (std::vector<std::string>{"V", "B", "A", "C", "Au"}));
    EXPECT_FALSE(timeline.TrackDragUpdate(Track("B"), 1));  // not dragged
    EXPECT_FALSE(timeline.TrackDragUpdate(Track("A"), -1));

    // Leaving undoes the moves already shown and returns true. The selection survives, but the
    // drag marks, the lock and any undo step do not.
    ASSERT_TRUE(timeline.TrackLeave());
    EXPECT_EQ(Order(), (std::vector<std::string>{"V", "A", "B", "C", "Au"}));
    for (const char* title : {"A", "C"}) {
        EXPECT_TRUE(Track(title)->HasStatusFlag(GIS_SELECTED)) << title;
        EXPECT_FALSE(Track(title)->HasStatusFlag(GIS_ARRAY)) << title;
    }
    EXPECT_FALSE(Track("B")->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(timeline.IsLocked());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(TrackDragTest, DropAfterARefusedUpdateRecordsNothingAndRestores) {
    Track("B")->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.TrackDrag(candidates));
    ASSERT_TRUE(timeline.TrackDragUpdate(Track("B"), 3));
    // A height of -0.5 is refused, where 0.0 would be clamped. The refusal also cancels the
    // accepted move before it, so the drop returns false and B is back in slot 2.
    EXPECT_FALSE(timeline.TrackDragUpdate(Track("B"), -0.5));
    EXPECT_FALSE(timeline.TrackdragDrop());
    EXPECT_EQ(Order(), (std::vector<std::string>{"V", "A", "B", "C", "Au"}));
    EXPECT_FALSE(Track("B")->HasStatusFlag(GIS_ARRAY));
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_FALSE(timeline.IsLocked());
}

TEST_F(TrackDragTest, RefusedDrags) {
    // The only track of its kind: every update is refused and the drop records nothing.
    Track("Au")->SetStatusFlag(GIS_SELECTED);
    std::vector<int> candidates;
    ASSERT_TRUE(timeline.TrackDrag(candidates));
    EXPECT_EQ(candidates, std::vector<int>{4});
    EXPECT_FALSE(timeline.TrackDragUpdate(Track("Au"), 1));
    EXPECT_FALSE(timeline.TrackdragDrop());
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_FALSE(timeline.IsLocked());
    timeline.UnselectAll();

    // Mixed kinds cannot be dragged; the begin keeps the lock until the gesture ends.
    Track("V")->SetStatusFlag(GIS_SELECTED);
    Track("A")->SetStatusFlag(GIS_SELECTED);
    EXPECT_FALSE(timeline.TrackDrag(candidates));
    // The list still held 4 from the drag above, so this shows that a refused beginning empties
    // it.
    EXPECT_TRUE(candidates.empty());
    EXPECT_TRUE(timeline.IsLocked());
    // No drag was under way, hence false, but the call still releases the lock.
    EXPECT_FALSE(timeline.TrackLeave());
    EXPECT_FALSE(timeline.IsLocked());

    // Without any selected track there is nothing to drag.
    timeline.UnselectAll();
    EXPECT_FALSE(timeline.TrackDrag(candidates));
    // A drop with nothing to drop releases the lock in the same way.
    EXPECT_FALSE(timeline.TrackdragDrop());
    EXPECT_FALSE(timeline.IsLocked());
}

}  // namespace
