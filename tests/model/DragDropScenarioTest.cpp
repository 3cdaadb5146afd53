/*
 * Plays editing gestures on a complete MainTimeline and checks that undo and redo reproduce its
 * state exactly. States are compared as JSON text, taken before the first gesture, after the last
 * one, and again after running through the history. One test uses six scripted drops with known
 * results; the others share a generator of 120 pseudo-random steps and check the model's
 * invariants after nearly every step. A library drop goes through DragEnter, DragMove and DragDrop
 * in that order, and a gesture that can't start is closed with a leave call.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "model/AbleVideoTrackBlock.h"
#include "model/AudioTrack.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "support/JsonText.h"
#include "support/TimelineDoubles.h"

namespace {

// A whole editing session built from library drops: every drop is one undoable step, and undoing
// and redoing all of them gives back exactly the same project.
TEST(DragDropScenario, DropsUndoAndRedoToIdenticalJson) {
    TestMediaFile video("VIDEO", 2.0);
    TestMediaFile song("SONG", 3.0);
    // Makes this resource audio, so that it can be dropped on the audio track.
    song.setMediaType(MediaFileResource::MEDIA_AUDIO);
    FakeResource wipe("WIPE", 1.0, "VideoTransiResource", 0x7a);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    // Taken after the default tracks exist, because their creation is not among the steps undone
    // below.
    const std::string empty = JsonText(timeline);

    struct Drop {
        Resource* resource;
        double y;
        double t;
    };
    // The whole part of y picks the track: 1.5 lands on child 1 and 3.5 on child 3. On the main
    // track clips are packed, so the two dropped at 9000 start at 2000 and 4000, right behind the
    // 2000 ms clips before them. The overlay clip keeps its 700.
    const Drop drops[] = {
        {&video, 0.5, 0},   {&video, 0.5, 9000}, {&video, 0.5, 9000},  // three clips end to end
        {&wipe, 0.5, 1500},                                            // at the first junction
        {&video, 1.5, 700},                                            // on the overlay track
        {&song, 3.5, 250},                                             // on the audio track
    };
    for (const Drop& drop : drops) {
        // A new array for each drop. It dies at the end of the iteration, so the timeline must
        // have let go of it by then, which the parent check below confirms.
        MainBlockArray array;
        array.AddChild(drop.resource);
        std::vector<int> candidates;
        ASSERT_TRUE(timeline.DragEnter(&array, candidates)) << drop.resource->GetTitle();
        ASSERT_TRUE(timeline.DragMove(&array, drop.y, drop.t)) << drop.resource->GetTitle();
        ASSERT_TRUE(timeline.DragDrop()) << drop.resource->GetTitle();
        EXPECT_EQ(array.GetParent(), nullptr);
        EXPECT_FALSE(timeline.IsLocked());
    }

    VideoTrack* mainTrack = timeline.GetMainVideoTrack();
    ASSERT_EQ(mainTrack->GetChildCount(), 3);
    ASSERT_EQ(mainTrack->GetTransitions().size(), 1u);
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(mainTrack->GetChild(2))->GetStart(), 4000);
    TransitionBlock* transition = mainTrack->GetTransitions().front();
    // The wipe dropped at 1500 joined the clips that meet at 2000, the first and the second.
    EXPECT_EQ(transition->GetFromBlock(), dynamic_cast<AbleVideoTrackBlock*>(mainTrack->GetChild(0)));
    EXPECT_EQ(transition->GetToBlock(), dynamic_cast<AbleVideoTrackBlock*>(mainTrack->GetChild(1)));
    EXPECT_EQ(timeline.GetChild(1)->GetChildCount(), 1);
    EXPECT_EQ(timeline.GetChild(3)->GetChildCount(), 1);
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(timeline.GetChild(1)->GetChild(0))->GetStart(), 700);
    const std::string built = JsonText(timeline);

    // Exactly one undo for each drop; that none is left afterwards shows that no drop recorded a
    // second step.
    for (size_t i = 0; i < std::size(drops); ++i) {
        ASSERT_TRUE(timeline.GetCommandManager().CanUndo());
        timeline.Undo();
    }
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(JsonText(timeline), empty);
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Redo();
    }
    EXPECT_EQ(JsonText(timeline), built);
    // The second pass works on objects that undo and redo have already handled, so it catches
    // links that survive only one trip.
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Undo();
    }
    EXPECT_EQ(JsonText(timeline), empty);
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Redo();
    }
    EXPECT_EQ(JsonText(timeline), built);
}

}  // namespace

namespace {

// The model invariants that every gesture must keep, checked after each step.
void ExpectConsistent(MainTimeline& timeline, const std::string& step) {
    EXPECT_FALSE(timeline.IsLocked()) << step;
    VideoTrack* mainTrack = timeline.GetMainVideoTrack();
    // Each clip must start where the one before it ended. Clips of 2000, 700 and 2000 ms have to
    // start at 0, 2000 and 2700. The small tolerance allows for rounding in the sums.
    double expectedStartMs = 0;
    for (int i = 0; i < mainTrack->GetChildCount(); ++i) {
        auto* block = dynamic_cast<BlockBase*>(mainTrack->GetChild(i));
        EXPECT_NEAR(block->GetStart(), expectedStartMs, 0.001) << step << ": clip " << i << " is not packed";
        EXPECT_FALSE(block->HasStatusFlag(GIS_ARRAY)) << step;
        expectedStartMs = block->GetEnd();
    }
    for (TransitionBlock* transition : mainTrack->GetTransitions()) {
        // A transition may lack a clip on either side, so each end is checked only if present.
        // Clip and transition must name each other, and the clip's owner must still be on the main
        // track.
        if (AbleVideoTrackBlock* from = transition->GetFromBlock()) {
            EXPECT_EQ(from->GetOutTransition(), transition) << step;
            EXPECT_EQ(from->GetOwner()->GetParent(), mainTrack) << step;
        }
        if (AbleVideoTrackBlock* to = transition->GetToBlock()) {
            EXPECT_EQ(to->GetInTransition(), transition) << step;
            EXPECT_EQ(to->GetOwner()->GetParent(), mainTrack) << step;
        }
    }
    for (int i = 0; i < timeline.GetChildCount(); ++i) {
        auto* track = dynamic_cast<MainTrackBase*>(timeline.GetChild(i));
        // Counts the media clips afresh to compare with the number the track keeps itself, which
        // would drift if a gesture or an undo missed an update.
        uint64_t mediaClips = 0;
        for (int j = 0; j < track->GetChildCount(); ++j) {
            mediaClips += dynamic_cast<MediaFileBlock*>(track->GetChild(j)) != nullptr ? 1 : 0;
            EXPECT_EQ(dynamic_cast<BlockArray*>(track->GetChild(j)), nullptr)
                << step << ": a dragged array stayed";
        }
        EXPECT_EQ(track->GetMediaFileCount(), mediaClips) << step << " on " << track->GetTitle();
        // The stored index must follow the position, also after a track drag has changed the
        // order.
        EXPECT_EQ(track->GetIndex(), i) << step;
    }
}

// Many gestures chosen by a fixed pseudo-random sequence: drops, clip drags that are dropped or
// cancelled (with clipDrags), trims and track drags. The model stays consistent after every step
// and after every undo; undoing everything gives back the empty project, and (with compareRedo)
// redoing everything gives back the same project.
void RunRandomGestures(bool clipDrags, bool compareRedo) {
    TestMediaFile video("VIDEO", 2.0);
    TestMediaFile shortVideo("SHORT", 0.7);
    FakeResource wipe("WIPE", 0.5, "VideoTransiResource", 0x7a);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    timeline.AddChild(new OverlayTrack());
    // Adding a track by hand is followed by renumbering, since ExpectConsistent wants every index
    // to equal its position.
    timeline.RenumberTracks();
    // Forgets the set-up, so that undoing everything stops at the timeline with the extra track,
    // which is what the text below records.
    timeline.ResetUndoHistory();
    const std::string empty = JsonText(timeline);

    uint32_t seed = 12345;
    // A linear congruential generator whose product wraps modulo 2^32, which is well defined for
    // unsigned values. The upper half is used because the low bits of such a generator repeat
    // quickly. The range must not be 0, so callers check for empty lists first.
    const auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int recorded = 0;
    for (int step = 0; step < 120; ++step) {
        const std::string name = "step " + std::to_string(step);
        // Kinds 0 and 1 are library drops, 2 a clip drag, 3 a trim and 4 a track drag. Without
        // clip drags kind 2 becomes a drop too, making drops three of the five kinds.
        uint32_t kind = next(5);
        if (kind == 2 && !clipDrags) {
            kind = 0;
        }
        std::vector<int> candidates;
        if (kind <= 1) {  // drop a library item
            MainBlockArray array;
            // One drop in four is the wipe, the rest are split between the two videos. The cast
            // gives both branches the common type Resource*.
            array.AddChild(next(4) == 0 ? static_cast<Resource*>(&wipe)
                                        : (next(2) == 0 ? &video : &shortVideo));
            if (timeline.DragEnter(&array, candidates)) {
                // Rows run from 0.0 to 2.9 and times from 0 to 11999 ms. The second move makes the
                // timeline give up the place found by the first.
                timeline.DragMove(&array, next(30) / 10.0, next(12000));
                timeline.DragMove(&array, next(30) / 10.0, next(12000));
                recorded += timeline.DragDrop() ? 1 : 0;
            } else {
                timeline.DragLeave();
            }
        } else if (kind == 2) {  // drag one or two clips, then drop or cancel
            // Clips selected by an earlier step would otherwise join this drag.
            timeline.UnselectAll();
            std::vector<BlockBase*> clips;
            for (int i = 0; i < timeline.GetChildCount(); ++i) {
                for (int j = 0; j < timeline.GetChild(i)->GetChildCount(); ++j) {
                    clips.push_back(dynamic_cast<BlockBase*>(timeline.GetChild(i)->GetChild(j)));
                }
            }
            if (clips.empty()) {
                continue;
            }
            BlockBase* anchor = clips[next(static_cast<uint32_t>(clips.size()))];
            anchor->SetStatusFlag(GIS_SELECTED);
            if (next(2) == 0) {
                // This may pick the anchor again, in which case a single clip is dragged.
                clips[next(static_cast<uint32_t>(clips.size()))]->SetStatusFlag(GIS_SELECTED);
            }
            if (timeline.Drag(candidates)) {
                for (int move = 0; move < 3; ++move) {
                    timeline.DragMove(anchor, next(30) / 10.0, next(12000));
                }
                // About one drag in three is cancelled, which must leave a consistent model just
                // as a drop does.
                if (next(3) == 0) {
                    timeline.DragLeave();
                } else {
                    recorded += timeline.DragDrop() ? 1 : 0;
                }
            } else {
                timeline.DragLeave();
            }
        } else if (kind == 3) {  // trim a clip of the main video track
            VideoTrack* mainTrack = timeline.GetMainVideoTrack();
            if (mainTrack->GetChildCount() > 0) {
                auto* clip = dynamic_cast<MediaFileBlock*>(mainTrack->GetChild(
                    static_cast<int>(next(static_cast<uint32_t>(mainTrack->GetChildCount())))));
                if (clip != nullptr) {
                    auto* media = static_cast<FakeMediaAttribute*>(clip->GetAttribute());
                    media->endMinSec = -0.2;
                    media->endMaxSec = 0.2;
                    timeline.TrimeEnd(clip, -100.0);
                }
            }
        } else {  // drag the second overlay track
            timeline.UnselectAll();
            timeline.GetChild(2)->SetStatusFlag(GIS_SELECTED);
            if (timeline.TrackDrag(candidates)) {
                timeline.TrackDragUpdate(dynamic_cast<TrackBase*>(timeline.GetChild(2)), next(6));
                timeline.TrackdragDrop();
            } else {
                timeline.TrackLeave();
            }
        }
        ExpectConsistent(timeline, name);
        // Stops at the first step that breaks an invariant, so its name points to the gesture at
        // fault instead of being buried under later failures.
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // Guards against a run that proves nothing because most gestures were refused. Only successful
    // drops count here, not trims or track drags.
    EXPECT_GT(recorded, 20);

    // Selection is cleared before each of the texts compared from here on, so that one left by a
    // gesture can't make them differ.
    timeline.UnselectAll();
    const std::string built = JsonText(timeline);
    for (int round = 0; round < 2; ++round) {
        // The number of steps isn't known here, as gestures may be refused, so the history itself
        // tells when to stop.
        while (timeline.GetCommandManager().CanUndo()) {
            timeline.Undo();
            ExpectConsistent(timeline, "undo");
        }
        timeline.UnselectAll();
        EXPECT_EQ(JsonText(timeline), empty);
        if (!compareRedo) {
            return;
        }
        while (timeline.GetCommandManager().CanRedo()) {
            timeline.Redo();
            ExpectConsistent(timeline, "redo");
        }
        timeline.UnselectAll();
        EXPECT_EQ(JsonText(timeline), built);
    }
}

TEST(DragDropScenario, RandomDropsTrimsAndTrackDragsUndoAndRedoExactly) {
    RunRandomGestures(false, true);
}

// With recorded clip drags in the history: every undo and redo keeps the model consistent, undo ends
// at the empty project, redo gives back the built timeline exactly (layer order and transition list
// included), and dropping the history frees nothing a clip still names.
TEST(DragDropScenario, RandomGesturesWithClipDragsUndoToTheEmptyProject) {
    // Starts from the same seed as the other run, but a clip drag draws a different amount of
    // numbers than the drop it replaces, so the two sequences of gestures soon part.
    RunRandomGestures(true, true);
}

}  // namespace
