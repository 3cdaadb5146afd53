// Select All and Unselect All over a long timeline: each clip hears its own selection change once and
// nothing when its selection does not change, the selection and the buttons that follow it end as they
// did; the split-all button's question about the play-head asks only the clips near it on a row in
// time order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/TimelineDoubles.h"
#include "model/MainTimeline.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"

namespace {

// At 2000 ms a clip, the main row runs from 0 to 400 * 2000 = 800000 ms. The overlay's 40 clips
// start 6000 ms apart, so the last of them ends at 39 * 6000 + 2000 = 236000 ms.
constexpr int kMainClips = 400;
constexpr int kOverlayClips = 40;
constexpr double kClipMs = 2000.0;

// Counts the status events each watched item hears.
struct StatusEvents {
    std::map<const GraphicItem*, int> heard;
    // The user pointer is the fixture's events member, handed over when SetUp adds the watcher.
    static void On(GraphicItem* item, void*, int, void* user) { ++static_cast<StatusEvents*>(user)->heard[item]; }
    int Total() const {
        int total = 0;
        for (const auto& [item, count] : heard) {
            total += count;
        }
        return total;
    }
};

class TimelineSelectionWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.SetCompactTrackLayout(1);
        timeline.InitDefaultTracks();
        timeline.UpdateVisibleRange(false, 0.0, DBL_MAX);
        main = timeline.GetMainVideoTrack();
        // Tracks are told apart by type, and the last overlay track found is the one kept.
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            if (auto* track = dynamic_cast<OverlayTrack*>(timeline.GetChild(i))) {
                overlay = track;
            }
        }
        // A fatal failure here leaves SetUp before either track is used, and the test body is then
        // not run.
        ASSERT_TRUE(main != nullptr && overlay != nullptr);
        for (int i = 0; i < kMainClips; ++i) {
            clips.push_back(Clip(main, i * kClipMs));
        }
        main->PackBlocks();
        // The overlay's clips placed out of time order, with gaps.
        for (int i = kOverlayClips - 1; i >= 0; --i) {
            // Counting down puts the latest clip first: clips[kMainClips] starts at 39 * 6000 =
            // 234000 ms, and clips[kMainClips + j] at (39 - j) * 6000.
            clips.push_back(Clip(overlay, i * 3 * kClipMs));
        }
        transition = new TransitionBlock(&wipe);
        transition->InitAttribute();
        transition->SetDuration(500.0);
        // The packed clips[1] runs from 2000 to 4000 ms, so the transition covers 3750 to 4250 ms,
        // centred on the cut to clips[2].
        transition->SetStart(clips[1]->GetEnd() - 250.0);
        // Both neighbours point at the same transition object: it is the way out of clips[1] and
        // the way into clips[2].
        static_cast<AbleVideoTrackBlock*>(static_cast<MediaFileBlock*>(clips[1]))->SetOutTransition(transition);
        static_cast<AbleVideoTrackBlock*>(static_cast<MediaFileBlock*>(clips[2]))->SetInTransition(transition);
        main->AddTransition(transition);
        for (BlockBase* block : Items()) {
            block->AddEventWatcher(&StatusEvents::On, GIET_STATUS_CHANGE, &events);
        }
    }
    // The events member is declared last and so is destroyed before the timeline. The watchers
    // must come off first, or a status change while the timeline is torn down could reach a dead
    // counter.
    void TearDown() override {
        for (BlockBase* block : Items()) {
            block->RemoveEventWatchers(&StatusEvents::On, &events);
        }
    }

    // Lengths go to the media file in seconds and starts to the track in milliseconds. The block
    // gets only a raw pointer to its file, so the file is kept in the fixture.
    BlockBase* Clip(TrackBase* track, double startMs) {
        auto file = std::make_unique<TestMediaFile>("clip", kClipMs / 1000.0);
        auto* block = new MediaFileBlock(file.get());
        // Moving the unique_ptr does not move the file itself, so the block's pointer holds even
        // when the vector grows.
        files.push_back(std::move(file));
        block->InitAttribute();
        // Splittable anywhere but within 0.1 s of its ends.
        if (auto* attribute = dynamic_cast<FakeMediaAttribute*>(block->GetAttribute())) {
            // For a 2 s clip these come to 1.9 and -1.9 seconds.
            attribute->startMaxSec = kClipMs / 1000.0 - 0.1;
            attribute->endMinSec = 0.1 - kClipMs / 1000.0;
        }
        track->AddBlock(block, startMs);
        return block;
    }
    // The order is fixed: main clips, overlay clips, then the transition, 441 items in all. The
    // transition is not in clips and has to be added here.
    std::vector<BlockBase*> Items() const {
        std::vector<BlockBase*> items = clips;
        items.push_back(transition);
        return items;
    }
    // Brings the timeline to a known selection. The counts are cleared last, so the events of the
    // unselecting and selecting done here are not charged to the call under test.
    void Select(const std::vector<BlockBase*>& blocks) {
        timeline.UnselectAll();
        for (BlockBase* block : blocks) {
            block->SetStatusFlag(GIS_SELECTED);
        }
        events.heard.clear();
    }
    // Counts the flags on the items themselves, which the tests hold against the timeline's own
    // list of selected blocks.
    int SelectedItems() const {
        int n = 0;
        for (const BlockBase* block : Items()) {
            n += block->HasStatusFlag(GIS_SELECTED) ? 1 : 0;
        }
        return n;
    }

    // Members are destroyed in reverse order, so the files and the wipe resource, declared above
    // the timeline, outlive the blocks that point at them.
    std::vector<std::unique_ptr<TestMediaFile>> files;
    FakeResource wipe{"WIPE", 1.0, "VideoTransiResource", 0x7a};
    MainTimeline timeline{nullptr};
    VideoTrack* main = nullptr;
    OverlayTrack* overlay = nullptr;
    std::vector<BlockBase*> clips;
    TransitionBlock* transition = nullptr;
    StatusEvents events;
};

TEST_F(TimelineSelectionWorkTest, UnselectAllTellsOnlyTheItemsThatWereSelected) {
    struct Case {
        const char* name;
        std::vector<BlockBase*> selected;
    };
    // The cases select 0, 1, 2 and 441 items. The overlay clip is the one at (39 - 3) * 6000 =
    // 216000 ms.
    const Case cases[] = {
        {"none", {}},
        {"one main clip", {clips[kMainClips / 2]}},
        {"the transition and an overlay clip", {transition, clips[kMainClips + 3]}},
        {"every item", Items()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        // Flags and list are both checked before the call, so a selection that never took hold
        // cannot pass for one that was cleared.
        ASSERT_EQ(SelectedItems(), static_cast<int>(c.selected.size()));
        ASSERT_EQ(timeline.GetSelectedBlocks().size(), c.selected.size());
        timeline.UnselectAll();
        EXPECT_EQ(SelectedItems(), 0);
        EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
        // One event for each item let go, none for the others.
        EXPECT_EQ(events.Total(), static_cast<int>(c.selected.size()));
        // Together with the total this rules out stray events: if two items were selected, the
        // total is 2 and each of them heard 1, nothing is left for the others.
        for (BlockBase* block : c.selected) {
            EXPECT_EQ(events.heard[block], 1);
        }
        EXPECT_TRUE(timeline.TestButtonStatus(MainTimeline::BUTTON_DELETE, BUTTON_DISABLED));
        EXPECT_TRUE(timeline.TestButtonStatus(MainTimeline::BUTTON_CLIP, BUTTON_DISABLED));
    }
}

TEST_F(TimelineSelectionWorkTest, SelectAllTellsEachItemOnceAndSelectsAsBefore) {
    // The overlay hidden: its clips stay out, as a hidden track's always did.
    struct Case {
        const char* name;
        bool overlayHidden;
        std::vector<BlockBase*> before;
    };
    const Case cases[] = {
        {"nothing selected before", false, {}},
        {"one clip selected before", false, {clips[7]}},
        {"the overlay hidden", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.overlayHidden) {
            // The flag goes on the track, not on its clips, and is taken off again at the end of
            // the pass.
            overlay->SetStatusFlag(GIS_HIDDEN);
        }
        Select(c.before);
        timeline.SelectAll();
        // The first kMainClips entries are the main row. With the transition the whole comes to
        // 441 items, or 401 when the overlay is hidden.
        std::vector<BlockBase*> expected(clips.begin(), clips.begin() + kMainClips);
        if (!c.overlayHidden) {
            expected.insert(expected.end(), clips.begin() + kMainClips, clips.end());
        }
        expected.push_back(transition);
        // Walks the items left out as well, so a hidden clip that was selected or told of a change
        // would be caught.
        for (BlockBase* block : Items()) {
            const bool wanted = std::find(expected.begin(), expected.end(), block) != expected.end();
            EXPECT_EQ(block->HasStatusFlag(GIS_SELECTED), wanted);
            const bool wasSelected = std::find(c.before.begin(), c.before.end(), block) != c.before.end();
            // A clip that was already selected stays so and hears nothing: clips[7] is wanted in
            // the second case, yet its count is 0.
            EXPECT_EQ(events.heard[block], wanted && !wasSelected ? 1 : 0);
        }
        EXPECT_EQ(timeline.GetSelectedBlocks().size(), expected.size());
        // What was selected before keeps its place at the front and the rest follow it. With
        // clips[7] selected first the list begins with clips[7], otherwise with clips[0].
        EXPECT_EQ(timeline.GetSelectedBlocks().front(), c.before.empty() ? expected.front() : c.before.front());
        EXPECT_FALSE(timeline.TestButtonStatus(MainTimeline::BUTTON_DELETE, BUTTON_DISABLED));
        EXPECT_TRUE(timeline.TestButtonStatus(MainTimeline::BUTTON_VIDEO, BUTTON_DISABLED)) << "many clips: no editor";
        overlay->ClearStatusFlag(GIS_HIDDEN);
    }
}

TEST_F(TimelineSelectionWorkTest, TheSplitAllButtonAsksOnlyTheClipsNearThePlayHead) {
    struct Case {
        const char* name;
        double playHeadMs;
        bool enabled;
    };
    // This is 200 * 2000 = 400000 ms, the cut between clips[199] and clips[200]. It lies beyond
    // the overlay's last end at 236000 ms, so no overlay clip can enable the button there.
    const double middle = (kMainClips / 2) * kClipMs;
    const Case cases[] = {
        {"inside a main clip", middle + kClipMs / 2, true},
        {"inside the first clip", kClipMs / 3, true},
        {"on a cut: no clip has it inside", middle, false},
        {"past the last clip", kMainClips * kClipMs + 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stopping 1 ms away first makes the second call a real move, wherever the play-head stood
        // before.
        timeline.SetPointerPosition(c.playHeadMs + 1.0);
        timeline.SetPointerPosition(c.playHeadMs);
        EXPECT_EQ(!timeline.TestButtonStatus(MainTimeline::BUTTON_CLIP_ALL, BUTTON_DISABLED), c.enabled);
        // A row in time order is searched: a handful of clips asked, not the row.
        EXPECT_LE(main->BlocksAskedAround(), 3u);
    }
    // The overlay's clips stand out of time order: that row is walked, and still answers.
    const BlockBase* over = clips[kMainClips + 5];
    bool found = false;
    // The point is 1 ms into the clip that starts at (39 - 5) * 6000 = 204000 ms. Returning true
    // says the block is the one sought, and found keeps the answer of the last block asked.
    overlay->AnyBlockAround(over->GetStart() + 1.0, [&](BlockBase* block) {
        found = block == over;
        return found;
    });
    EXPECT_TRUE(found);
}

TEST_F(TimelineSelectionWorkTest, ARowInTimeOrderFindsTheClipsAroundAPointAsAWalkDoes) {
    // Clips of unlike lengths, overlapping, on the overlay row put in time order: a long clip covers
    // the starts of several after it.
    while (overlay->GetChildCount() > 0) {
        BlockBase* gone = static_cast<BlockBase*>(overlay->GetChild(0));
        // A removed block belongs to the caller, who deletes it. It has to leave clips too,
        // because TearDown walks that list and would touch freed memory.
        gone->RemoveEventWatchers(&StatusEvents::On, &events);
        std::erase(clips, gone);
        delete overlay->RemoveChildAt(0);
    }
    // Two clips share the start at 1000 ms, so equal starts are covered as well.
    const double starts[] = {0.0, 500.0, 1000.0, 1000.0, 4000.0, 9000.0};
    for (double start : starts) {
        Clip(overlay, start);
    }
    // Lengthened from 2000 ms, the first clip now reaches over every later start but the one at
    // 9000 ms. At 5150 ms, for example, both it and the clip at 4000 ms are around the point.
    static_cast<BlockBase*>(overlay->GetChild(0))->SetDuration(8000.0);
    // The steps run from before the first clip to past the last end at 11000 ms. They go -100,
    // 150, 400 and so on, never landing on a start or an end, all of which are multiples of 500.
    for (double at = -100.0; at < 12000.0; at += 250.0) {
        std::vector<const BlockBase*> walked;
        for (int i = 0; i < overlay->GetChildCount(); ++i) {
            const auto* block = static_cast<const BlockBase*>(overlay->GetChild(i));
            if (block->GetStart() < at && at < block->GetEnd()) {
                walked.push_back(block);
            }
        }
        std::vector<const BlockBase*> searched;
        // Returning false for each block keeps the search going, so it hands over every match and
        // not just the first.
        overlay->AnyBlockAround(at, [&](BlockBase* block) {
            searched.push_back(block);
            return false;
        });
        // The order in which blocks are handed over does not matter here, but a block missing or
        // given twice still makes the lists differ.
        std::sort(walked.begin(), walked.end());
        std::sort(searched.begin(), searched.end());
        EXPECT_EQ(searched, walked) << "at " << at;
    }
}

}  // namespace
