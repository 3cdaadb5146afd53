/*
 * Tests the timeline base through light test doubles: undo history and button states, track and
 * timeline lengths, the selection list, track commands and links between items. Changes are made
 * through the public calls, and the effects are read back from getters, from listeners that append
 * to a log, or from captured log messages. Several tests compare the result with a plain
 * recomputation, so that a value or list kept inside the timeline cannot drift unnoticed. Children
 * added to a track or timeline are handed over to it, and code that removes one deletes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/TimelineDoubles.h"
#include "model/ConnectInfoBase.h"
#include "edit/MoveTrackCmd.h"
#include "edit/RemoveTrackCmd.h"
#include "support/LogCapture.h"
#include "support/TestItems.h"

namespace {

// A command that changes nothing but always succeeds.
class NoopCmd : public CBaseCommand {
public:
    bool Execute(bool /*first*/) override { return true; }
    bool Unexecute() override { return true; }
    const char* GetName() override { return "noop"; }
};

// Passed as the user pointer of a button listener; the two callbacks below cast it back, so they
// must be registered with this type only.
struct ButtonLog {
    std::vector<std::pair<int, uint32_t>> changes;
    int resets = 0;
};

// The status received is the button's whole status after the change, not the bit that changed:
// setting and clearing 0x4 logs 4 and then 0.
void OnButton(int id, uint32_t status, void* user, const TimelineButtonListener* /*record*/) {
    static_cast<ButtonLog*>(user)->changes.emplace_back(id, status);
}
void OnReset(void* user) {
    ++static_cast<ButtonLog*>(user)->resets;
}

bool Disabled(const TimelineBase& timeline, int id) {
    return timeline.TestButtonStatus(id, BUTTON_DISABLED);
}

TEST(TimelineBase, UndoRedoAndSaveButtonsFollowTheHistory) {
    ButtonLog log;  // outlives the timeline, which notifies while it clears its history
    TestTimeline timeline;
    timeline.AddButtonListener(&log, &OnButton, &OnReset);
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_UNDO));
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_REDO));
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_SAVE));
    EXPECT_TRUE(timeline.IsSaved());

    // One executed command makes undo and save available. Redo stays disabled, as nothing has been
    // undone.
    ASSERT_TRUE(timeline.GetCommandManager().Call(new NoopCmd()));
    EXPECT_FALSE(Disabled(timeline, TIMELINE_BUTTON_UNDO));
    EXPECT_FALSE(Disabled(timeline, TIMELINE_BUTTON_SAVE));
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_REDO));
    EXPECT_FALSE(log.changes.empty());

    timeline.Undo();
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_UNDO));
    EXPECT_FALSE(Disabled(timeline, TIMELINE_BUTTON_REDO));

    // The saved mark is set while the command is undone. Redo moves the history away from that
    // point, so the timeline counts as unsaved again.
    timeline.MarkSaved();
    EXPECT_TRUE(timeline.IsSaved());
    timeline.Redo();
    EXPECT_FALSE(timeline.IsSaved());

    // A new command drops the redo history: listeners hear the reset.
    timeline.Undo();
    ASSERT_TRUE(timeline.GetCommandManager().Call(new NoopCmd()));
    EXPECT_GE(log.resets, 1);
    EXPECT_TRUE(Disabled(timeline, TIMELINE_BUTTON_REDO));
}

TEST(TimelineBase, WritingJsonDoesNotCountAsSaved) {
    TestTimeline timeline;
    ASSERT_TRUE(timeline.GetCommandManager().Call(new NoopCmd()));
    rapidjson::Document doc;
    // Serialization may also be used for something other than saving to disk, so only MarkSaved
    // may change the saved state.
    const rapidjson::Value json = timeline.Serialization(doc);
    EXPECT_TRUE(json.HasMember("context"));
    EXPECT_FALSE(timeline.IsSaved());
    timeline.MarkSaved();
    EXPECT_TRUE(timeline.IsSaved());
}

TEST(TimelineBase, ButtonTableRules) {
    LogCapture capture;
    ButtonLog log;  // outlives the timeline, which notifies while it clears its history
    TestTimeline timeline;
    timeline.AddButtonListener(&log, &OnButton, &OnReset);
    timeline.AddButtonListener(&log, &OnButton, &OnReset);  // same record: kept once

    // An unknown id reports all 32 bits set. Testing bit 0 therefore gives true, while bit 32 lies
    // outside the status and gives false.
    EXPECT_EQ(timeline.GetButtonStatus(42), 0xFFFFFFFFu);
    EXPECT_TRUE(timeline.TestButtonStatus(42, 1));
    EXPECT_FALSE(timeline.TestButtonStatus(42, 0x100000000ULL));

    timeline.AddButton(7, "seven", 0);
    timeline.AddButton(7, "again", 0);
    // The message names the existing button first and the rejected one after it.
    EXPECT_TRUE(capture.Has(LOG_ERROR, "seven(7) button already exists - new again:7"));

    timeline.SetButtonStatus(7, 0x4);
    timeline.SetButtonStatus(7, 0x4);    // already set: no second notification
    timeline.ClearButtonStatus(7, 0x8);  // not set: nothing
    timeline.ClearButtonStatus(7, 0x4);
    // Just two entries are expected. A listener kept twice would double them, and a call that
    // changes nothing must not add one.
    const std::vector<std::pair<int, uint32_t>> expected = {{7, 0x4u}, {7, 0x0u}};
    EXPECT_EQ(log.changes, expected);
}

TEST(TimelineBase, DisplayNamesFallBackToTypeName) {
    TestTimeline timeline;
    TestTrack track;
    EXPECT_EQ(timeline.GetTypeName(&track), "TestTrack");
    // The name is set for a type id, not for one track, and replaces the type name used as the
    // fallback.
    timeline.SetTypeName(track.GetTypeid(), "Clips");
    EXPECT_EQ(timeline.GetTypeName(&track), "Clips");
}

TEST(TimelineBase, TrackAndTimelineLengths) {
    TestTimeline timeline;
    auto* track = new TestTrack();
    auto* other = new TestTrack();
    timeline.AddChild(track);
    timeline.AddChild(other);
    other->AddBlock(new TestBlock(0, 3000), 0);

    auto* block = new TestBlock(0, 2000);
    // The position given to AddBlock replaces the block's own start of 0, so it ends at 5000 +
    // 2000 = 7000. The timeline takes the larger of 7000 and 3000.
    ASSERT_TRUE(track->AddBlock(block, 5000));
    EXPECT_DOUBLE_EQ(track->GetLength(), 7000);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 7000);

    // With its only clip gone the track falls to 0, and the timeline has to come down to the other
    // track's 3000.
    delete track->RemoveChild(block);
    EXPECT_DOUBLE_EQ(track->GetLength(), 0);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 3000);

    track->AddBlock(new TestBlock(0, 9000), 0);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 9000);
    track->SetStatusFlag(GIS_HIDDEN);
    // A hidden track counts as 0 long although its 9000 clip is still there, which leaves 3000 for
    // the timeline.
    track->RecalcLength();
    EXPECT_DOUBLE_EQ(track->GetLength(), 0);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 3000);
}

// The track's length is the largest end of its clips after each move of one clip, whatever else
// changed the clips' times or the list since the last move (a trim, a shift, a removal, a watcher
// of the move that stretches another clip): the largest end it keeps between moves is never stale.
TEST(TimelineBase, TrackLengthIsTheLargestEndAfterEveryMove) {
    // Six clips of 1000 lie end to end, from 0 to 6000. The timeline holds the track and the track
    // its clips, so the raw pointers here are valid only while the fixture lives and a removed
    // clip's pointer must not be used again.
    struct Fixture {
        TestTimeline timeline;
        TestTrack* track = new TestTrack();
        std::vector<TestBlock*> blocks;
        Fixture() {
            timeline.AddChild(track);
            for (int i = 0; i < 6; ++i) {
                blocks.push_back(new TestBlock(0, 1000));
                track->AddBlock(blocks.back(), 1000.0 * i);
            }
        }
        // Walks all clips anew and reads nothing the track has stored, which makes it the
        // yardstick for the track's own answer.
        double LargestEnd() const {
            double end = 0.0;
            for (int i = 0; i < track->GetChildCount(); ++i) {
                end = std::max(end, dynamic_cast<BlockBase*>(track->GetChild(i))->GetEnd());
            }
            return end;
        }
    };
    // `between` is run after the first length is known and may be null for no extra change. Then
    // clip `moved` goes to `to`, and the length is compared.
    const struct {
        const char* what;
        std::function<void(Fixture&)> between;
        int moved;
        double to;
    } cases[] = {
        {"a ripple: each later clip one place left", nullptr, 2, 1000},
        {"the last clip moved left", nullptr, 5, 2000},
        {"the last clip moved right", nullptr, 5, 9000},
        {"a middle clip past the end", nullptr, 2, 8000},
        {"after the last clip was lengthened", [](Fixture& f) { f.blocks[5]->SetDuration(4000); }, 1, 500},
        {"after the last clip was shortened", [](Fixture& f) { f.blocks[5]->SetDuration(10); }, 1, 500},
        {"after the last clip was shifted", [](Fixture& f) { f.blocks[5]->MoveBy(-3000); }, 1, 500},
        {"after the last clip was removed", [](Fixture& f) { delete f.track->RemoveChild(f.blocks[5]); }, 1, 500},
        {"after a clip was added far out", [](Fixture& f) { f.track->InsertChild(0, new TestBlock(20000, 10)); }, 1, 500},
        {"a watcher of the move shortens the last clip",
         [](Fixture& f) {
             // The watcher sits on clip 1 but shortens clip 5, so the longest clip changes during
             // the move itself. Clip 5 then ends at 5010, and a track that still trusted the old
             // 6000 would fail.
             f.blocks[1]->AddEventWatcher(
                 [](GraphicItem*, void*, int, void* user) { static_cast<TestBlock*>(user)->SetDuration(10); }, GIET_MOVE,
                 f.blocks[5]);
         },
         1, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // The track has worked out its length once before the change.
        ASSERT_TRUE(f.track->SetBlockStart(f.blocks[0], 0));
        EXPECT_DOUBLE_EQ(f.track->GetLength(), 6000);
        if (c.between) {
            c.between(f);
        }
        // The ripple case is recognised by the beginning of its name, so renaming it would send it
        // through the single move below.
        if (std::string(c.what).rfind("a ripple", 0) == 0) {
            // Clips 2 to 5 each go one place left, to 1000, 2000, 3000 and 4000. The length is
            // checked after every step, because it stays at 6000 until the last clip has moved and
            // only then becomes 5000.
            for (int i = c.moved; i < 6; ++i) {
                ASSERT_TRUE(f.track->SetBlockStart(f.blocks[i], 1000.0 * (i - 1)));
                EXPECT_DOUBLE_EQ(f.track->GetLength(), f.LargestEnd()) << i;
            }
            EXPECT_DOUBLE_EQ(f.track->GetLength(), 5000);
            continue;
        }
        ASSERT_TRUE(f.track->SetBlockStart(f.blocks[c.moved], c.to));
        EXPECT_DOUBLE_EQ(f.track->GetLength(), f.LargestEnd());
        // With a single track, the timeline's length must equal that track's length as well.
        EXPECT_DOUBLE_EQ(f.timeline.GetLength(), f.LargestEnd());
    }
}

TEST(TimelineBase, BatchInsertDefersTheTimelineLength) {
    TestTimeline timeline;
    auto* track = new TestTrack();
    timeline.AddChild(track);
    // During a batch, adding a block still updates the track but the timeline stays at 0.
    timeline.SetStatusFlag(GIS_BATCH_INSERT);
    track->AddBlock(new TestBlock(0, 4000), 0);
    EXPECT_DOUBLE_EQ(track->GetLength(), 4000);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 0);
    // InsertChild only puts the block into the list. Although it ends at 8000, the track's length
    // remains 4000.
    track->InsertChild(0, new TestBlock(4000, 4000));
    EXPECT_DOUBLE_EQ(track->GetLength(), 4000);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 0);
}

// Adds and removals of the selection in several orders, the list read now and then, against a plain
// list that erases at once: the same blocks in the same order whenever it is read.
TEST(TimelineBase, TheSelectionListKeepsItsOrderAcrossRemovalsInAnyOrder) {
    constexpr int kBlocks = 300;
    // The blocks are owned here and shared by all cases, each of which has a fresh timeline. They
    // belong to no track, so the selection list is changed by direct calls only.
    std::vector<std::unique_ptr<TestBlock>> owned;
    std::vector<BlockBase*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        owned.push_back(std::make_unique<TestBlock>(i * 1000.0, 1000.0));
        blocks.push_back(owned.back().get());
    }
    // `removals` is a function so that each case builds its own sequence when it runs. Reading
    // after every step, now and then or only at the end matters, because a read in between must
    // not change what later removals do.
    struct Case {
        const char* name;
        std::function<std::vector<int>()> removals;  // indexes into `blocks`, in the order let go
        int readEvery;                               // the list read after every n-th step (0: at the end)
    };
    const auto range = [](bool forward) {
        std::vector<int> out;
        for (int i = 0; i < kBlocks; ++i) {
            out.push_back(forward ? i : kBlocks - 1 - i);
        }
        return out;
    };
    const Case cases[] = {
        {"every block, first selected first, read at the end", [&] { return range(true); }, 0},
        {"every block, first selected first, read after each", [&] { return range(true); }, 1},
        {"every block, last selected first", [&] { return range(false); }, 7},
        {"every other block, the rest kept",
         [] {
             std::vector<int> out;
             for (int i = 0; i < kBlocks; i += 2) {
                 out.push_back(i);
             }
             return out;
         },
         5},
        {"all but one, from both ends, one let go twice",
         [] {
             std::vector<int> out;
             // The indexes close in from 0 and 299 and meet at 149 and 150, where 150 is left out
             // and stays selected. The extra 0 at the end lets go of a block that is no longer
             // listed, which must do nothing.
             for (int lo = 0, hi = kBlocks - 1; lo < hi; ++lo, --hi) {
                 out.push_back(lo);
                 if (hi != kBlocks / 2) {
                     out.push_back(hi);
                 }
             }
             out.push_back(0);
             return out;
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTimeline timeline;
        std::vector<BlockBase*> expected;
        for (BlockBase* block : blocks) {
            timeline.AddSelectedBlock(block);
            expected.push_back(block);
        }
        int step = 0;
        for (int index : c.removals()) {
            BlockBase* block = blocks[static_cast<size_t>(index)];
            timeline.RemoveSelectedBlock(block);
            // The reference list erases at once, so its order is right by construction.
            std::erase(expected, block);
            // A block selected again mid-way goes to the end of the list.
            if (++step == kBlocks / 3) {
                // This happens at step 100, since kBlocks / 3 is 100. In the first case that is
                // block 99, which is the only one left at the end.
                timeline.AddSelectedBlock(block);
                expected.push_back(block);
                timeline.AddSelectedBlock(block);  // already listed: no second entry
            }
            if (c.readEvery > 0 && step % c.readEvery == 0) {
                ASSERT_EQ(timeline.GetSelectedBlocks(), expected) << "after " << step << " steps";
            }
        }
        EXPECT_EQ(timeline.GetSelectedBlocks(), expected);
        // Let go of what is left and select again: nothing of the old list remains.
        for (BlockBase* block : expected) {
            // The loop runs over `expected`, which the call does not touch, so nothing is skipped.
            timeline.RemoveSelectedBlock(block);
        }
        // Exactly one entry must come back. A leftover of the emptied list, or an old place
        // remembered for block 5, would show up here.
        timeline.AddSelectedBlock(blocks[5]);
        EXPECT_EQ(timeline.GetSelectedBlocks(), std::vector<BlockBase*>{blocks[5]});
    }
}

TEST(TimelineBase, SelectionFollowsBlocksAcrossTracks) {
    TestTimeline timeline;
    auto* first = new TestTrack();
    auto* second = new TestTrack();
    timeline.AddChild(first);
    timeline.AddChild(second);
    auto* block = new TestBlock(0, 1000);
    first->AddBlock(block, 0);

    // Selecting, clearing and selecting again must leave one entry, not two.
    block->SetStatusFlag(GIS_SELECTED);
    block->ClearStatusFlag(GIS_SELECTED);
    block->SetStatusFlag(GIS_SELECTED);
    EXPECT_EQ(timeline.GetSelectedBlocks(), std::vector<BlockBase*>{block});

    // The block stays selected while it changes tracks, and clearing its flag on the new track
    // must still reach the timeline's list.
    block->MoveToTrack(second, 0);
    block->ClearStatusFlag(GIS_SELECTED);
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
    block->SetStatusFlag(GIS_SELECTED);
    EXPECT_EQ(timeline.GetSelectedBlocks().size(), 1u);
    // A null block is ignored and leaves the selection as it is.
    timeline.RemoveSelectedBlock(nullptr);
    timeline.RemoveSelectedBlock(block);
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());

    // The list keeps the order of selection, each block once (`block` kept its flag when it was
    // taken off the list above, so only the call adds it).
    auto* other = new TestBlock(0, 1000);
    auto* third = new TestBlock(0, 1000);
    second->AddBlock(other, 2000);
    second->AddBlock(third, 4000);
    for (BlockBase* b : {block, other, third}) {
        b->SetStatusFlag(GIS_SELECTED);
    }
    // The loop above listed only other and third, so this makes other, third, block. Clearing and
    // setting the flag of other then moves it to the end, which gives third, block, other.
    timeline.AddSelectedBlock(block);
    other->ClearStatusFlag(GIS_SELECTED);
    other->SetStatusFlag(GIS_SELECTED);
    EXPECT_EQ(timeline.GetSelectedBlocks(), (std::vector<BlockBase*>{third, block, other}));
    timeline.UnselectAll();
    EXPECT_TRUE(timeline.GetSelectedBlocks().empty());
    // After UnselectAll the list has to start empty, with no trace of the former order.
    timeline.AddSelectedBlock(third);
    EXPECT_EQ(timeline.GetSelectedBlocks(), std::vector<BlockBase*>{third});
}

TEST(TimelineBase, RenumberFiresOnlyOnChange) {
    TestTimeline timeline;
    for (int i = 0; i < 3; ++i) {
        timeline.AddChild(new TestTrack());
    }
    std::vector<EventRecord> events;
    // The first numbering happens before the watcher is added, so the second finds each index
    // already right and must stay silent.
    timeline.RenumberTracks();
    timeline.AddEventWatcher(&RecordEvent, GIET_ORDER_CHANGE, &events);
    timeline.RenumberTracks();
    EXPECT_EQ(CountEvents(events, GIET_ORDER_CHANGE), 0);
    EXPECT_EQ(static_cast<TrackBase*>(timeline.GetChild(2))->GetIndex(), 2);
    // The vector is destroyed before the timeline, so the watcher that writes to it is removed
    // first.
    timeline.RemoveEventWatchers(&RecordEvent, &events);
}

TEST(TimelineBase, JsonNeedsContext) {
    LogCapture capture;
    TestTimeline timeline;
    rapidjson::Document doc;
    doc.Parse(R"({"title":"t","type":"TestTimeline","status":0,"tstart":0,"tduration":1})");
    EXPECT_EQ(timeline.Deserialization(doc), -1);
    EXPECT_TRUE(capture.Has(LOG_ERROR, "Deserialization Error. Invalid context data"));
    // The timeline's length comes from the context value of 2500, not from the tduration of 1.
    doc.Parse(R"({"title":"t","type":"TestTimeline","status":0,"tstart":0,"tduration":1,"context":2500})");
    EXPECT_EQ(timeline.Deserialization(doc), 0);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 2500);
}

// ---- track commands ----

class TrackCommandTest : public ::testing::Test {
protected:
    // The vector keeps the original order for the whole test and is compared with Order(), which
    // reads the current one. The timeline owns the tracks; a test that deletes some must not use
    // their pointers afterwards.
    void SetUp() override {
        for (int i = 0; i < 5; ++i) {
            auto* track = new TestTrack();
            track->SetTitle("track" + std::to_string(i));
            timeline.AddChild(track);
            tracks.push_back(track);
        }
        timeline.RenumberTracks();
    }

    std::vector<TrackBase*> Order() const {
        std::vector<TrackBase*> order;
        for (int i = 0; i < timeline.GetChildCount(); ++i) {
            order.push_back(static_cast<TrackBase*>(timeline.GetChild(i)));
        }
        return order;
    }

    TestTimeline timeline;
    std::vector<TrackBase*> tracks;
};

TEST_F(TrackCommandTest, RemoveTrackWithoutSelectionIsRefused) {
    // A refused removal must leave no entry in the history, otherwise undo would have a step that
    // does nothing.
    EXPECT_FALSE(timeline.RemoveTrack());
    EXPECT_EQ(timeline.GetChildCount(), 5);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo());
}

TEST_F(TrackCommandTest, RemoveTracksOneAndThreeThenUndoAndRedo) {
    tracks[1]->AddBlock(new TestBlock(0, 6000), 0);
    tracks[1]->SetStatusFlag(GIS_SELECTED);
    tracks[3]->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.RemoveTrack());
    EXPECT_EQ(Order(), (std::vector<TrackBase*>{tracks[0], tracks[2], tracks[4]}));
    // The remaining tracks are numbered again, so the fifth track gets index 2. The length drops
    // to 0 because the only clip was on a removed track.
    EXPECT_EQ(tracks[4]->GetIndex(), 2);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 0);

    timeline.Undo();
    // Both tracks return to places 1 and 3 with their selection flags, and the 6000 clip counts
    // again.
    EXPECT_EQ(Order(), tracks);
    EXPECT_TRUE(tracks[1]->HasStatusFlag(GIS_SELECTED));
    EXPECT_TRUE(tracks[3]->HasStatusFlag(GIS_SELECTED));
    EXPECT_EQ(tracks[3]->GetIndex(), 3);
    EXPECT_DOUBLE_EQ(timeline.GetLength(), 6000);

    // Redo removes the same two without consulting the selection again.
    tracks[1]->ClearStatusFlag(GIS_SELECTED);
    tracks[0]->SetStatusFlag(GIS_SELECTED);
    timeline.Redo();
    EXPECT_EQ(Order(), (std::vector<TrackBase*>{tracks[0], tracks[2], tracks[4]}));
}

TEST_F(TrackCommandTest, RemovedTracksAreFreedWithTheHistory) {
    // Under the leak checker: dropping the history while the tracks are out must free them.
    tracks[2]->AddBlock(new TestBlock(0, 1000), 0);
    tracks[2]->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(timeline.RemoveTrack());
    // The removed track is now held by the history alone, so clearing it ends the track's life. An
    // empty history also counts as saved.
    timeline.ResetUndoHistory();
    EXPECT_EQ(timeline.GetChildCount(), 4);
    EXPECT_TRUE(timeline.IsSaved());
}

TEST_F(TrackCommandTest, MoveTrackRecordsUndoesAndRedoesAReorder) {
    // Three tracks are enough for this test. The other two are deleted, so from here on only
    // `three` may be used, not `tracks`.
    std::vector<TrackBase*> three(tracks.begin(), tracks.begin() + 3);
    for (size_t i = 3; i < tracks.size(); ++i) {
        delete timeline.RemoveChild(tracks[i]);
    }
    timeline.RenumberTracks();
    // The drag has already moved track 0 to the end.
    timeline.TakeTrackOut(three[0]);
    timeline.PutTrackAt(2, three[0]);
    timeline.RenumberTracks();
    std::vector<EventRecord> events;
    timeline.AddEventWatcher(&RecordEvent, 0, &events);

    // The pair holds the place the track came from, 0, and the track itself. As the track is
    // already at 2, this first run records the move rather than making it again, and it selects
    // the track.
    ASSERT_TRUE(timeline.GetCommandManager().Call(new MoveTrackCmd(&timeline, {{0, three[0]}})));
    EXPECT_TRUE(three[0]->HasStatusFlag(GIS_SELECTED));

    // The list is emptied before each step, so that the counts below belong to that step alone.
    events.clear();
    timeline.Undo();
    EXPECT_EQ(Order(), three);
    EXPECT_EQ(three[0]->GetIndex(), 0);
    EXPECT_EQ(CountEvents(events, GIET_ORDER_CHANGE), 1);
    // A reorder must not look like a removal followed by an addition, or watchers would treat the
    // track as gone.
    EXPECT_EQ(CountEvents(events, GIET_CHILD_ADD) + CountEvents(events, GIET_CHILD_REMOVE), 0);

    events.clear();
    timeline.Redo();
    // Redo makes the move itself this time, to place 2, which the command learned from the track's
    // position when it was first run.
    EXPECT_EQ(Order(), (std::vector<TrackBase*>{three[1], three[2], three[0]}));
    EXPECT_EQ(three[0]->GetIndex(), 2);
    EXPECT_EQ(CountEvents(events, GIET_ORDER_CHANGE), 1);
    timeline.RemoveEventWatchers(&RecordEvent, &events);
}

TEST_F(TrackCommandTest, MoveTrackOfATrackNoLongerThereIsRefused) {
    TestTrack stray;
    // The track is not a child of this timeline, so there is no move to record. An empty list of
    // moves is refused in the same way.
    EXPECT_FALSE(timeline.GetCommandManager().Call(new MoveTrackCmd(&timeline, {{0, &stray}})));
    EXPECT_FALSE(timeline.GetCommandManager().Call(new MoveTrackCmd(&timeline, {})));
}

// ---- links ----

class PairLink : public ConnectInfoBase {
public:
    PairLink() { SetType("PAIR"); }
    rapidjson::Value Serialization(rapidjson::Document& doc) override { return SerializeBase(doc); }
    int Deserialization(const rapidjson::Value& value) override { return DeserializeBase(value); }
    // Links are the same when they relate the same items, whichever object they are. The registry
    // test relies on this with two separate links over a and b.
    bool IsSame(const ConnectInfoBase* other) const override {
        return other != nullptr && other->GetRelated() == GetRelated();
    }
};

std::vector<uint64_t> g_codes;
void RecordCode(ConnectInfoBase* /*link*/, uint64_t code, void* /*user*/) {
    g_codes.push_back(code);
}

TEST(ConnectInfo, EnableDisableNotifyOnlyOnChange) {
    // The list is global and keeps codes from earlier use, so it is cleared first.
    g_codes.clear();
    {
        // The inner scope ends the link's life before the comparison, which lets the destroyed
        // code be part of it.
        PairLink link;
        link.AddListener(&RecordCode, nullptr);
        link.AddListener(&RecordCode, nullptr);
        EXPECT_EQ(link.FindListener(&RecordCode, nullptr), 0);
        // A new link is already enabled, so this first call reports nothing, and neither does the
        // second Disable. One code for each real change also shows that the listener added twice
        // was kept once.
        link.Enable();
        link.Disable();
        link.Disable();
        link.Enable();
    }
    const std::vector<uint64_t> expected = {CONNECT_EVENT_DISABLED, CONNECT_EVENT_ENABLED,
                                            CONNECT_EVENT_DESTROYED};
    EXPECT_EQ(g_codes, expected);
}

TEST(ConnectInfo, ConnectAttachesAndRegistryRefusesTheSameLink) {
    TestTimeline timeline;
    TestItem a("a");
    TestItem b("b");
    std::vector<EventRecord> events;
    a.AddEventWatcher(&RecordEvent, GIET_CONNECT_ADD, &events);

    auto* link = new PairLink();
    link->AddRelated(&a);
    link->AddRelated(&b);
    // Adding the same item again is ignored, so the link still relates two items.
    link->AddRelated(&a);
    EXPECT_EQ(link->GetRelated().size(), 2u);
    // Connecting attaches the link to its items: a reports one event and lists the link under its
    // type.
    link->Connect();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_NE(a.GetConnects("PAIR"), nullptr);
    EXPECT_EQ(a.GetConnects("PAIR")->front(), link);
    EXPECT_TRUE(timeline.RegisterConnect(link));

    PairLink twin;
    twin.AddRelated(&a);
    twin.AddRelated(&b);
    // The twin relates the same two items and is refused, so the registry still holds one link.
    EXPECT_FALSE(timeline.RegisterConnect(&twin));
    EXPECT_EQ(timeline.GetConnects("PAIR")->size(), 1u);

    // Disconnect takes the link off its items and UnregisterConnect takes it off the timeline;
    // both come before the delete, so that no list keeps a pointer to it. A type without links
    // gives null, not an empty list.
    link->Disconnect();
    EXPECT_EQ(a.GetConnects("PAIR"), nullptr);
    timeline.UnregisterConnect(link);
    EXPECT_EQ(timeline.GetConnects("PAIR"), nullptr);
    delete link;
}

TEST(ConnectInfo, EmptyLinkJson) {
    PairLink link;
    rapidjson::Document doc;
    const rapidjson::Value json = link.Serialization(doc);
    // A link without items still writes an array, so a reader can count on the member being there.
    ASSERT_TRUE(json["relate"].IsArray());
    EXPECT_EQ(json["relate"].Size(), 0u);
    EXPECT_FALSE(json["disable"].GetBool());

    LogCapture capture;
    rapidjson::Document missing;
    // An empty relate array is acceptable by itself, but the other members of a link are absent,
    // so reading fails with -1.
    missing.Parse(R"({"relate":[]})");
    EXPECT_EQ(link.Deserialization(missing), -1);
    EXPECT_TRUE(capture.Has(LOG_ERROR, "Invalid connect data"));
}

}  // namespace
