/*
 * Plays a series of library drops on a timeline, then undoes and redoes them all twice. The
 * project is compared as JSON text at both ends: the empty timeline with its default tracks, and
 * the timeline with everything dropped. Each drop goes through DragEnter, DragMove and DragDrop in
 * that order, and must add exactly one step to the undo history.
 */
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cfloat>
#include <string>
#include <vector>

#include "TimelineDoubles.h"
#include "core/AbleVideoTrackBlock.h"
#include "core/AudioTrack.h"
#include "core/MainBlockArray.h"
#include "core/MainTimeline.h"
#include "core/OverlayTrack.h"
#include "core/TransitionBlock.h"
#include "core/VideoTrack.h"

namespace {

// The writer's text is compared as a whole, so any difference in a value or in the order of the
// members shows up.
std::string Json(MainTimeline& timeline) {
    rapidjson::Document doc;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    timeline.Serialization(doc).Accept(writer);
    return buffer.GetString();
}

// A whole editing session built from library drops: every drop is one undoable step, and undoing
// and redoing all of them gives back exactly the same project.
TEST(DragDropScenario, DropsUndoAndRedoToIdenticalJson) {
    TestMediaFile video("VIDEO", 2.0);
    TestMediaFile song("SONG", 3.0);
    song.setMediaType(MediaFileResource::MEDIA_AUDIO);
    FakeResource wipe("WIPE", 1.0, "VideoTransiResource", 0x7a);
    MainTimeline timeline(nullptr);
    timeline.InitDefaultTracks();
    timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
    // Taken after the default tracks are made, because undoing the drops must lead back to here
    // and not to a timeline without tracks.
    const std::string empty = Json(timeline);

    struct Drop {
        Resource* resource;
        double y;
        double t;
    };
    // The whole part of y picks the track: 0.5 is the main track, 1.5 is child 1 and 3.5 is child
    // 3. A time of 9000 lies past the end of the main track, so the clip is expected to join the
    // end of the row.
    const Drop drops[] = {
        {&video, 0.5, 0},   {&video, 0.5, 9000}, {&video, 0.5, 9000},  // three clips end to end
        {&wipe, 0.5, 1500},                                            // at the first junction
        {&video, 1.5, 700},                                            // on the overlay track
        {&song, 3.5, 250},                                             // on the audio track
    };
    for (const Drop& drop : drops) {
        // The array that carries the resource lives for one pass, so the timeline must have let go
        // of it, and of its lock, once the drop is done.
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
    // Two clips of 2 s come before the third, so it starts at 4000 and not at the 9000 it was
    // dropped at.
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(mainTrack->GetChild(2))->GetStart(), 4000);
    TransitionBlock* transition = mainTrack->GetTransitions().front();
    // The drop at 1500 is nearest to the cut at 2000, so the transition joins the first two clips.
    EXPECT_EQ(transition->GetFromBlock(), dynamic_cast<AbleVideoTrackBlock*>(mainTrack->GetChild(0)));
    EXPECT_EQ(transition->GetToBlock(), dynamic_cast<AbleVideoTrackBlock*>(mainTrack->GetChild(1)));
    EXPECT_EQ(timeline.GetChild(1)->GetChildCount(), 1);
    EXPECT_EQ(timeline.GetChild(3)->GetChildCount(), 1);
    // On the overlay track the clip stays at the time it was dropped, even with nothing before it.
    EXPECT_DOUBLE_EQ(dynamic_cast<BlockBase*>(timeline.GetChild(1)->GetChild(0))->GetStart(), 700);
    const std::string built = Json(timeline);

    for (size_t i = 0; i < std::size(drops); ++i) {
        ASSERT_TRUE(timeline.GetCommandManager().CanUndo());
        timeline.Undo();
    }
    // Six undos for six drops use up the history; a drop recorded as two steps would leave some
    // behind.
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
    EXPECT_EQ(Json(timeline), empty);
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Redo();
    }
    EXPECT_EQ(Json(timeline), built);
    // The second round shows that redone steps can be undone and redone again with the same
    // result.
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Undo();
    }
    EXPECT_EQ(Json(timeline), empty);
    for (size_t i = 0; i < std::size(drops); ++i) {
        timeline.Redo();
    }
    EXPECT_EQ(Json(timeline), built);
}

}  // namespace
