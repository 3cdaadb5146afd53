// The timeline wrapper's editing operations over a real engine timeline.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "TimelineRecorders.h"
#include "bridge/TimelineWrapper.h"
#include "model/MainBlockArray.h"
#include "model/MainTimeline.h"
#include "model/OverlayTrack.h"
#include "support/TimelineDoubles.h"

namespace {

// Drives a TimelineWrapper over a live MainTimeline and checks both what the wrapper reports and
// what the engine holds. Tests start from six tracks, with the overlays at rows 1 and 2. Drop
// places clips through the engine's own drag sequence, RefreshClips brings the mirror up to date,
// and SelectOnly sets selection flags directly on the engine's blocks. Edits then go through the
// wrapper, and undo shows whether they form one step.
class TimelineEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.SetCompactTrackLayout(0);
        timeline.InitDefaultTracks();  // video, overlay, video effect, audio, subtitle
        timeline.AddChild(new OverlayTrack());  // a second overlay at row 2
        timeline.RenumberTracks();
        timeline.UpdateVisibleRange(false, 0.0, 60000.0);
        // Built once the tracks are in place, so tracks()[2] is the second overlay from the start.
        wrapper = std::make_unique<TimelineWrapper>(&timeline, nullptr);
    }
    void TearDown() override {
        // The wrapper points at the timeline, so it goes first; the event loop then turns while
        // the other members are still alive.
        wrapper.reset();
        QCoreApplication::processEvents();
    }

    // Drops a library media of `seconds` onto track row `row` at `startMs`, as a library drag does.
    BlockBase* Drop(double seconds, double row, double startMs) {
        auto* media = library.Add<TestMediaFile>(("m" + std::to_string(library.resources.size())).c_str(), seconds);
        GraphicItem* track = timeline.GetChild(static_cast<int>(row));
        // DragDrop reports only success, so the new block is found by comparing the track's
        // children before and after.
        std::vector<GraphicItem*> before;
        for (int i = 0; i < track->GetChildCount(); ++i) {
            before.push_back(track->GetChild(i));
        }
        MainBlockArray array;
        array.AddChild(media);
        std::vector<int> candidates;
        // The ASSERT macros cannot be used in a function that returns a value, so a refused step
        // is recorded and the code runs on.
        EXPECT_TRUE(timeline.DragEnter(&array, candidates));
        EXPECT_TRUE(timeline.DragMove(nullptr, row, startMs));
        EXPECT_TRUE(timeline.DragDrop());
        for (int i = 0; i < track->GetChildCount(); ++i) {
            if (std::find(before.begin(), before.end(), track->GetChild(i)) == before.end()) {
                // Remembered so that SelectOnly can deselect it later.
                placed.push_back(dynamic_cast<BlockBase*>(track->GetChild(i)));
                return placed.back();
            }
        }
        // Nothing new on this track: callers check for null before using the block.
        return nullptr;
    }

    // Reads every track's clips into the mirror.
    void RefreshClips() {
        for (const auto& track : wrapper->tracks()) {
            // The cast is unchecked: it relies on the mirror's tracks being RecordingTrack
            // objects.
            static_cast<RecordingTrack*>(track.get())->refreshClips();
        }
    }

    // Clears the flag on blocks made by Drop only. It does not touch the timeline's own list of
    // selected blocks.
    void SelectOnly(const std::vector<BlockBase*>& blocks) {
        for (BlockBase* block : placed) {
            block->ClearStatusFlag(GIS_SELECTED);
        }
        for (BlockBase* block : blocks) {
            block->SetStatusFlag(GIS_SELECTED);
        }
    }

    // Members are destroyed in reverse order, so the factory and library outlive the timeline and
    // the wrapper.
    RecordingMirrorFactory factory;
    TestLibrary library;
    MainTimeline timeline{&library, &TestLibrary::Resolve};
    std::unique_ptr<TimelineWrapper> wrapper;
    std::vector<BlockBase*> placed;
};

TEST_F(TimelineEditingTest, TagsKeepFortyMillisecondsApartAndMoveAsOneUndoableStep) {
    wrapper->insertTagAtTime(1000.0);
    ASSERT_EQ(wrapper->tags().size(), 1u);
    // The tag sits at 1000. 960.5 and 1039.5 are 39.5 ms away and refused; 960 and 1040 are
    // exactly 40 ms away and allowed, so the limit itself is legal.
    const std::pair<double, bool> cases[] = {{960.5, false}, {1039.5, false}, {960.0, true}, {1040.0, true}};
    for (const auto& [time, allowed] : cases) {
        EXPECT_EQ(wrapper->canInsertTagAtTime(time), allowed) << time;
    }
    wrapper->insertTagAtTime(1020.0);  // refused
    EXPECT_EQ(wrapper->tags().size(), 1u);
    wrapper->insertTagAtTime(3000.0);
    ASSERT_EQ(wrapper->tags().size(), 2u);

    // The engine's tag is held directly, so the checks after undo, redo and deletion do not depend
    // on positions in the mirror.
    TMBookmark* first = wrapper->tags()[0]->c_tag();
    EXPECT_FALSE(wrapper->moveTag(wrapper->tags()[0].get(), 2980.0));  // too near the other tag
    ASSERT_TRUE(wrapper->moveTag(wrapper->tags()[0].get(), 1500.0));
    EXPECT_EQ(first->GetStartTime(), 1500.0);
    // A single undo must cover the whole move, from 1500 back to 1000.
    wrapper->undo();
    EXPECT_EQ(first->GetStartTime(), 1000.0);
    wrapper->redo();
    EXPECT_EQ(first->GetStartTime(), 1500.0);

    wrapper->deleteTag(wrapper->tags()[1].get());
    ASSERT_EQ(wrapper->tags().size(), 1u);
    EXPECT_EQ(wrapper->tags()[0]->c_tag(), first);
}

TEST_F(TimelineEditingTest, SelectionQueriesFollowTheSelectedClips) {
    BlockBase* main = Drop(2.0, 0, 0);
    BlockBase* a = Drop(2.0, 1, 1000);  // 1000-3000 on the first overlay
    BlockBase* b = Drop(3.0, 2, 2000);  // 2000-5000 on the second overlay
    ASSERT_TRUE(main != nullptr && a != nullptr && b != nullptr);
    RefreshClips();

    SelectOnly({});
    // The second value is a duration, not an end. With nothing selected it is negative, which no
    // real selection gives.
    EXPECT_EQ(wrapper->selectedRegion(), (TLWRange{timeline.GetLength(), -timeline.GetLength()}));
    EXPECT_TRUE(wrapper->selectedClipData().empty());
    SelectOnly({a, b});
    // From the earliest start, 1000, to the latest end, 5000: a duration of 4000.
    EXPECT_EQ(wrapper->selectedRegion(), (TLWRange{1000.0, 4000.0}));
    EXPECT_EQ(wrapper->selectedClipData().size(), 2u);

    struct Case {
        std::vector<BlockBase*> selected;
        bool rippleDelete;
    };
    // Ripple delete is offered for a lone overlay clip, but not for a main track clip, clips on
    // two overlays or an empty selection.
    const Case cases[] = {{{a}, true}, {{main}, false}, {{a, b}, false}, {{}, false}};
    for (const Case& c : cases) {
        SelectOnly(c.selected);
        EXPECT_EQ(wrapper->validateButton(TimelineWrapper::kRippleDeleteButton), c.rippleDelete) << c.selected.size();
    }
    for (int id : {MainTimeline::BUTTON_COPY, MainTimeline::BUTTON_PASTE}) {
        EXPECT_EQ(wrapper->validateButton(id), !timeline.TestButtonStatus(id, BUTTON_DISABLED)) << id;
    }
}

// A start moved by 0.5 ms is dropped without force and applied with it.
TEST_F(TimelineEditingTest, VisibleRangeMovesOnlyBeyondAMillisecondUnlessForced) {
    wrapper->setVisibleRegion({1000.0, 4000.0}, false);
    ASSERT_EQ(wrapper->visibleRegion(), (TLWRange{1000.0, 4000.0}));
    // The engine's own stored range is the witness: a 0.5 ms move reaches it only when forced.
    wrapper->setVisibleRegion({1000.5, 4000.0}, false);
    EXPECT_EQ(wrapper->visibleRegion(), (TLWRange{1000.0, 4000.0}));
    wrapper->setVisibleRegion({1000.5, 4000.0}, true);
    EXPECT_EQ(wrapper->visibleRegion(), (TLWRange{1000.5, 4000.0}));
}

TEST_F(TimelineEditingTest, PasteOnALockedTrackIsThePlainPaste) {
    BlockBase* a = Drop(2.0, 1, 1000);
    ASSERT_NE(a, nullptr);
    RefreshClips();
    SelectOnly({a});
    // SelectOnly sets just the flag; the copy is made with the block in the timeline's own
    // selection as well.
    timeline.AddSelectedBlock(a);
    wrapper->doCopy();
    ASSERT_TRUE(wrapper->canPaste());

    // Both overlays are counted, because a paste on a locked track may land on either.
    const auto overlayCounts = [this] {
        return std::make_pair(timeline.GetChild(1)->GetChildCount(), timeline.GetChild(2)->GetChildCount());
    };
    // Locked: the engine places it (as doPaste does); the track asked for is ignored.
    auto second = wrapper->tracks()[2];
    second->setLocked(true);
    const auto before = overlayCounts();
    wrapper->doPaste(second.get(), 10000.0);
    const auto lockedResult = overlayCounts();
    // Back to the starting counts, so the plain paste below runs from the same state and the two
    // results can be compared.
    wrapper->undo();
    EXPECT_EQ(overlayCounts(), before);
    wrapper->doPaste();
    EXPECT_EQ(overlayCounts(), lockedResult);
    wrapper->undo();

    // Unlocked: it goes where it was asked.
    second->setLocked(false);
    wrapper->doPaste(second.get(), 10000.0);
    EXPECT_EQ(timeline.GetChild(2)->GetChildCount(), before.second + 1);
}

TEST_F(TimelineEditingTest, AnimationWindowFollowsUndoForOneSecond) {
    auto now = std::chrono::steady_clock::now();
    // The clock is static and captures a local by reference, so it must be reset before this test
    // returns.
    TimelineWrapper::setClock([&now] { return now; });
    EXPECT_FALSE(TimelineWrapper::canAnimate());
    wrapper->undo();
    // 999 ms after the undo the window is still open; 2 ms more makes 1001 and closes it.
    now += std::chrono::milliseconds(999);
    EXPECT_TRUE(TimelineWrapper::canAnimate());
    now += std::chrono::milliseconds(2);
    EXPECT_FALSE(TimelineWrapper::canAnimate());
    TimelineWrapper::setClock({});
}

TEST_F(TimelineEditingTest, DeleteTrackRemovesOnlyTheTrackAskedFor) {
    const int count = timeline.GetChildCount();
    GraphicItem* firstOverlay = timeline.GetChild(1);
    GraphicItem* secondOverlay = timeline.GetChild(2);
    // The other overlay is selected, so a deletion that went by selection instead of the argument
    // would show.
    firstOverlay->SetStatusFlag(GIS_SELECTED);
    NotificationLog changes(TimelineWrapper::kTimelineDataDidChanged);
    wrapper->deleteTrack(wrapper->tracks()[2].get());
    EXPECT_EQ(timeline.GetChildCount(), count - 1);
    EXPECT_EQ(timeline.IndexOfChild(secondOverlay), -1);
    EXPECT_EQ(timeline.GetChild(1), firstOverlay);
    EXPECT_TRUE(firstOverlay->HasStatusFlag(GIS_SELECTED));
    ASSERT_FALSE(changes.entries.empty());
    EXPECT_EQ(changes.entries.back(), std::make_pair(static_cast<QObject*>(nullptr), -1));

    // Track kinds outside 1 to 5 add nothing.
    EXPECT_FALSE(wrapper->addTrack(0));
    EXPECT_FALSE(wrapper->addTrack(6));
    EXPECT_TRUE(wrapper->addTrack(TRACK_KIND_AUDIO));
    // One track deleted and one audio track added bring the count back to where it began.
    EXPECT_EQ(timeline.GetChildCount(), count);
}

}  // namespace
