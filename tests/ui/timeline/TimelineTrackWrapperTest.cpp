// Track wrappers over a real main timeline: the clip list following the model (also from a worker
// thread), the notifications, the track attributes and their undo steps, and the event routing
// between tracks.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TimelineFixture.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/MainTrackBase.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "support/LogCapture.h"
#include "timeline/TimelineBookmarkWrapper.h"

namespace timelinetest {
namespace {

class TimelineTrackWrapperTest : public TimelineFixture {
protected:
    bool CanUndo() { return timeline.GetCommandManager().CanUndo(); }
};

// A track of a class the interface does not know.
class OddTrack : public MainTrackBase {
public:
    uint64_t GetTypeid() const override { return 0x42; }
};

TEST_F(TimelineTrackWrapperTest, TypesHeightsAndNames) {
    struct Case {
        int type;
        double height;
        const char* name;
    };
    const Case cases[] = {{0, 0, nullptr},          {1, 118, "VideoTrack"},      {2, 61, "AudioTrack"},
                          {3, 61, "SubtitleTrack"}, {4, 79, "OverlayTrack"},     {5, 61, "VideoEffectTrack"},
                          {6, 0, nullptr}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineTrackWrapper::heightOfTrack(c.type), c.height) << c.type;
        if (c.name == nullptr) {
            EXPECT_EQ(TrackTypeName(c.type), nullptr) << c.type;
        } else {
            EXPECT_STREQ(TrackTypeName(c.type), c.name);
        }
    }
    const std::vector<int> rows{1, 4, 5, 2, 3};  // video, overlay, effect, audio, subtitle
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Track(row)->type(), rows[static_cast<size_t>(row)]);
        EXPECT_EQ(Track(row)->height(), TimelineTrackWrapper::heightOfTrack(rows[static_cast<size_t>(row)]));
        EXPECT_EQ(Track(row)->index(), row);
        EXPECT_EQ(Track(row)->name().toStdString(), ModelTrack(row)->GetTitle());
        EXPECT_EQ(Track(row)->duration(), 0.0);
        EXPECT_TRUE(Track(row)->contents().empty());
    }

    // An unknown class: a log line and no wrapper, never an abort.
    LogCapture log;
    OddTrack odd;
    EXPECT_EQ(factory.trackWithCTrack({&odd, odd.GetTypeid(), 0, -1}, wrapper.get()), nullptr);
    EXPECT_TRUE(log.Has(LOG_ERROR, "no track type"));
    EXPECT_EQ(CocoaTypeFromTrackID(OverlayTrack::kTypeId), 4);
}

TEST_F(TimelineTrackWrapperTest, TimelineBookmarksBecomeBookmarkWrappers) {
    InstallTimelineBookmarkMaker();
    ASSERT_TRUE(timeline.AddBookmark(&timeline, 1500.0));
    ASSERT_EQ(wrapper->tags().size(), 1u);
    auto* tag = dynamic_cast<TimelineBookmarkWrapper*>(wrapper->tags()[0].get());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->time(), 1500.0);
    EXPECT_EQ(tag->owner(), wrapper.get());
    EXPECT_EQ(factory.tagWithCTag({}, wrapper.get()), nullptr);
}

TEST_F(TimelineTrackWrapperTest, AddingAndRemovingBlocksTellTheCellAndPost) {
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    BlockBase* a = Place(kOverlay, "clip4.mp4", 1000);
    ASSERT_EQ(Track(kOverlay)->resClips().size(), 1u);
    TimelineClipData* clip = ClipOf(kOverlay, a);
    EXPECT_EQ(Cell(kOverlay).log, (std::vector<std::string>{"add clip4"}));
    EXPECT_EQ(changes.ReasonsFor(clip), (std::vector<int>{1}));
    EXPECT_EQ(wrapper->recentAddData(), clip);
    EXPECT_EQ(clip->agent(), &Cell(kOverlay));
    EXPECT_DOUBLE_EQ(Track(kOverlay)->duration(), 5000.0);

    // A dropped group posts reason 3; taking it away posts nothing.
    auto* group = new MainBlockArray();
    ASSERT_TRUE(ModelTrack(kOverlay)->AddChild(group));
    TimelineClipData* temp = ClipOf(kOverlay, group);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(changes.ReasonsFor(temp), (std::vector<int>{3}));
    changes.entries.clear();
    delete ModelTrack(kOverlay)->RemoveChild(group);
    EXPECT_TRUE(changes.entries.empty());
    EXPECT_EQ(Track(kOverlay)->resClips().size(), 1u);

    // While the timeline wrapper batches, additions post nothing but removals still do.
    wrapper->setBatchingClip(true);
    BlockBase* b = Place(kOverlay, "clip6.mp4", 8000);
    EXPECT_TRUE(changes.entries.empty());
    TimelineClipData* clipB = ClipOf(kOverlay, b);
    EXPECT_EQ(wrapper->recentAddData(), clipB);
    delete ModelTrack(kOverlay)->RemoveChild(b);
    wrapper->setBatchingClip(false);
    ASSERT_EQ(changes.entries.size(), 1u);
    EXPECT_EQ(changes.entries[0].second, 2);
    EXPECT_EQ(wrapper->recentAddData(), nullptr);  // the removed clip was the recent one
    EXPECT_EQ(Cell(kOverlay).Count("remove clip6"), 1u);
}

TEST_F(TimelineTrackWrapperTest, BlocksAddedAndRemovedOnAWorkerChangeTheListOnTheGuiThread) {
    MediaFileResource* four = Media("clip4.mp4");
    MediaFileResource* six = Media("clip6.mp4");
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    TrackBase* track = ModelTrack(kOverlay);
    std::atomic<bool> listTouchedOffGui{false};
    std::thread worker([&] {
        auto* kept = new MediaFileBlock(four);
        kept->InitAttribute();
        track->AddBlock(kept, 0);
        // Added and removed (and freed) before the GUI thread ran anything.
        auto* brief = new MediaFileBlock(six);
        brief->InitAttribute();
        track->AddBlock(brief, 6000);
        delete track->RemoveChild(brief);
        listTouchedOffGui = !Track(kOverlay)->resClips().empty();
    });
    worker.join();
    EXPECT_FALSE(listTouchedOffGui.load());
    ASSERT_TRUE(SpinUntil([&] { return changes.entries.size() >= 2; }));
    Drain(50);
    ASSERT_EQ(Track(kOverlay)->resClips().size(), 1u);
    EXPECT_EQ(Track(kOverlay)->resClips()[0]->name(), "clip4");
    EXPECT_EQ(Cell(kOverlay).log, (std::vector<std::string>{"add clip4"}));
    ASSERT_EQ(changes.entries.size(), 2u);
    EXPECT_EQ(changes.entries[0].second, 1);
    EXPECT_EQ(changes.entries[1], std::make_pair(static_cast<QObject*>(nullptr), 2));
    EXPECT_FALSE(Cell(kOverlay).offGuiThread);

    // A status change of the track reaches the cell on the GUI thread.
    std::thread([track] { track->SetStatusFlag(GIS_HIGHLIGHT); }).join();
    ASSERT_TRUE(SpinUntil([&] { return !Cell(kOverlay).log.empty() && Cell(kOverlay).log.back().rfind("status", 0) == 0; }));
    EXPECT_FALSE(Cell(kOverlay).offGuiThread);
}

TEST_F(TimelineTrackWrapperTest, MovingABlockBetweenTracksMovesItsClip) {
    RecordingThumbnailQueue thumbnails;
    auto* second = new OverlayTrack();
    timeline.AddChild(second);
    timeline.RenumberTracks();
    TimelineTrackWrapper* target = nullptr;
    for (const auto& mirror : wrapper->tracks()) {
        if (mirror->c_track() == second) {
            target = static_cast<TimelineTrackWrapper*>(mirror.get());
        }
    }
    ASSERT_NE(target, nullptr);
    RecordingCell targetCell;
    target->setAgent(&targetCell);

    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    Cell(kOverlay).log.clear();
    std::thread([block, second] { block->MoveTo(second, -1); }).join();
    ASSERT_TRUE(SpinUntil([&] { return !targetCell.log.empty(); }));
    EXPECT_EQ(Cell(kOverlay).log, (std::vector<std::string>{"remove clip4"}));
    EXPECT_EQ(targetCell.log, (std::vector<std::string>{"add clip4"}));
    EXPECT_TRUE(Track(kOverlay)->resClips().empty());
    ASSERT_EQ(target->resClips().size(), 1u);
    EXPECT_STREQ(target->resClips()[0]->metaObject()->className(), "TimelineVideoOverlayClip");
    // Asked for once laid out (the recording cell gives no width: after the retry).
    EXPECT_TRUE(SpinUntil([&] { return !thumbnails.added.empty(); }));
    EXPECT_EQ(thumbnails.added, (std::vector<std::string>{"clip4 -1"}));
    EXPECT_EQ(thumbnails.removed, (std::vector<std::string>{"clip4"}));  // the old clip's requests

    // The moved clip keeps hearing its block; the old one does not.
    std::thread([block] { block->SetStart(500.0); }).join();
    ASSERT_TRUE(SpinUntil([&] { return targetCell.Count("frame clip4") == 1; }));
    Drain(50);
    EXPECT_EQ(Cell(kOverlay).Count("frame clip4"), 0u);

    // A move away from a track whose wrapper is gone is logged and ignored.
    LogCapture log;
    TrackBase* overlay = ModelTrack(kOverlay);
    wrapper->clearContents();
    block->MoveTo(overlay, -1);
    EXPECT_TRUE(log.Has(LOG_WARN, "has no wrapper"));
}

// Model edits on a worker that free what they remove before the GUI thread hears of them: the
// queued events must not read the freed blocks or tracks (AddressSanitizer checks the reads).
TEST_F(TimelineTrackWrapperTest, EventsQueuedBeforeAWorkerFreesABlockDoNotReadIt) {
    auto* second = new OverlayTrack();
    timeline.AddChild(second);
    timeline.RenumberTracks();
    TimelineTrackWrapper* target = nullptr;
    for (const auto& mirror : wrapper->tracks()) {
        if (mirror->c_track() == second) {
            target = static_cast<TimelineTrackWrapper*>(mirror.get());
        }
    }
    ASSERT_NE(target, nullptr);
    RecordingCell targetCell;
    target->setAgent(&targetCell);

    // Moved to another track, then removed there and freed.
    BlockBase* moved = Place(kOverlay, "clip4.mp4", 0);
    // Moved on its track (a frame message is queued), then removed and freed.
    BlockBase* shifted = Place(kOverlay, "clip6.mp4", 8000);
    Cell(kOverlay).log.clear();
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    std::thread([moved, shifted, second, this] {
        moved->MoveTo(second, -1);
        delete second->RemoveChild(moved);
        shifted->SetStart(9000.0);
        delete ModelTrack(kOverlay)->RemoveChild(shifted);
    }).join();
    ASSERT_TRUE(SpinUntil([&] { return changes.entries.size() >= 2; }));
    Drain(50);
    EXPECT_TRUE(Track(kOverlay)->resClips().empty());
    EXPECT_TRUE(target->resClips().empty());
    // Both clips left their row without a frame message, and without reading their freed blocks
    // (which leaves them nameless).
    EXPECT_EQ(Cell(kOverlay).log, (std::vector<std::string>{"remove ", "remove "}));
    EXPECT_TRUE(targetCell.log.empty());
}

TEST_F(TimelineTrackWrapperTest, ATrackRemovedAndFreedOnAWorkerLeavesWithoutBeingRead) {
    auto* extra = new OverlayTrack();
    timeline.AddChild(extra);
    timeline.RenumberTracks();
    const size_t before = wrapper->tracks().size();
    const auto wrapperOf = [this](const TrackBase* track) -> TimelineTrackWrapper* {
        for (const auto& mirror : wrapper->tracks()) {
            if (mirror->c_track() == track) {
                return static_cast<TimelineTrackWrapper*>(mirror.get());
            }
        }
        return nullptr;
    };
    ASSERT_NE(wrapperOf(extra), nullptr);
    auto* block = new MediaFileBlock(Media("clip4.mp4"));
    block->InitAttribute();
    ASSERT_TRUE(extra->AddBlock(block, 0));
    ASSERT_EQ(wrapperOf(extra)->resClips().size(), 1u);

    std::thread([this, extra, block] {
        block->SetStart(700.0);              // a clip event on its way
        extra->SetStatusFlag(GIS_HIGHLIGHT);  // a track event on its way
        delete timeline.RemoveChild(extra);
    }).join();
    ASSERT_TRUE(SpinUntil([&] { return wrapper->tracks().size() == before - 1; }));
    Drain(50);

    // Deleted while still on the timeline: its clips go from inside its destructor.
    auto* doomed = new OverlayTrack();
    timeline.AddChild(doomed);
    auto* inside = new MediaFileBlock(Media("clip4.mp4"));
    inside->InitAttribute();
    ASSERT_TRUE(doomed->AddBlock(inside, 0));
    ASSERT_EQ(wrapperOf(doomed)->resClips().size(), 1u);
    std::thread([doomed, inside] {
        inside->SetStart(300.0);
        delete doomed;
    }).join();
    ASSERT_TRUE(SpinUntil([&] { return wrapper->tracks().size() == before - 1; }));
    Drain(50);

    // A track made afterwards (perhaps at the same address) is heard as usual.
    OverlayTrack* again = nullptr;
    std::thread([this, &again] {
        again = new OverlayTrack();
        timeline.AddChild(again);
    }).join();
    ASSERT_TRUE(SpinUntil([&] { return wrapper->tracks().size() == before; }));
    TimelineTrackWrapper* last = wrapperOf(again);
    ASSERT_NE(last, nullptr);
    RecordingCell lastCell;
    last->setAgent(&lastCell);
    auto* later = new MediaFileBlock(Media("clip6.mp4"));
    later->InitAttribute();
    ASSERT_TRUE(again->AddBlock(later, 0));
    EXPECT_EQ(lastCell.log, (std::vector<std::string>{"add clip6"}));
}

TEST_F(TimelineTrackWrapperTest, RippleDeleteOfAGapClosesItAtItsMiddle) {
    Place(kOverlay, "clip4.mp4", 0);
    BlockBase* later = Place(kOverlay, "clip4.mp4", 6000);
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    Track(kOverlay)->rippleDeleteRegion({4000.0, 2000.0});
    EXPECT_DOUBLE_EQ(later->GetStart(), 4000.0);
    EXPECT_TRUE(TimelineWrapper::canAnimate());
    ASSERT_FALSE(changes.entries.empty());
    EXPECT_EQ(changes.entries.back(), std::make_pair(static_cast<QObject*>(nullptr), -1));
    timeline.Undo();
    EXPECT_DOUBLE_EQ(later->GetStart(), 6000.0);
}

// A clip made again for a block that an undo puts back asks for its pictures, also when the block
// already holds its visible range (then no visibility change reaches the new clip).
TEST_F(TimelineTrackWrapperTest, AClipPutBackByAnUndoAsksForItsPictures) {
    RecordingThumbnailQueue thumbnails;
    timeline.UpdateVisibleRange(true, 0.0, 60000.0);
    BlockBase* first = Place(kOverlay, "clip4.mp4", 0);
    BlockBase* later = Place(kOverlay, "clip6.mp4", 6000);
    (void)later;
    struct Case {
        const char* name;
        std::function<void()> remove;
    };
    const std::vector<Case> cases = {
        {"ripple delete", [&] { timeline.RippleDelete(first); }},
        {"delete", [&] {
             first->SetStatusFlag(GIS_SELECTED);
             timeline.Delete();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.remove();
        ASSERT_EQ(ClipOf(kOverlay, first), nullptr);
        // In the program the removed block is given its old visible range again while off the
        // track (after its clip stopped watching it): putting it back then changes no range.
        first->UpdateVisibleRange(false, 0.0, 60000.0);
        Drain(50);
        thumbnails.added.clear();
        timeline.Undo();
        ASSERT_NE(ClipOf(kOverlay, first), nullptr);
        EXPECT_TRUE(SpinUntil([&] {
            return std::count(thumbnails.added.begin(), thumbnails.added.end(), "clip4 -1") > 0;
        })) << "asked for: " << thumbnails.added.size();
    }
}

TEST_F(TimelineTrackWrapperTest, LockAndHideDeselectAndOnlyHidingIsUndoable) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    TimelineTrackWrapper* track = Track(kOverlay);
    timeline.GetCommandManager().Clear();
    ClipOf(kOverlay, block)->setSelectedState(true);

    track->setLocked(true);
    EXPECT_TRUE(track->locked());
    EXPECT_FALSE(block->HasStatusFlag(GIS_SELECTED));
    EXPECT_FALSE(CanUndo());
    track->setLocked(false);
    EXPECT_FALSE(track->locked());

    Posted visibility(TimelineTrackWrapper::kTrackVisibleAttributeChanged, "");
    ClipOf(kOverlay, block)->setSelectedState(true);
    track->setVisibled(false);
    EXPECT_FALSE(track->visibled());
    EXPECT_FALSE(block->HasStatusFlag(GIS_SELECTED));
    EXPECT_EQ(visibility.ReasonsFor(track).size(), 1u);
    ASSERT_TRUE(CanUndo());
    timeline.Undo();
    EXPECT_TRUE(track->visibled());

    track->setMute(true);
    EXPECT_TRUE(track->mute());
    timeline.Undo();
    EXPECT_FALSE(track->mute());

    EXPECT_FALSE(track->isExportAudio());
    track->setExportAudio(true);
    EXPECT_TRUE(track->isExportAudio());
    EXPECT_TRUE(ModelTrack(kOverlay)->HasStatusFlag(TimelineTrackWrapper::kExportAudioBit));
    track->setExportAudio(false);
    EXPECT_FALSE(track->isExportAudio());
}

TEST_F(TimelineTrackWrapperTest, OpacitySliderIsOneUndoStep) {
    TimelineTrackWrapper* track = Track(kOverlay);
    timeline.GetCommandManager().Clear();
    ASSERT_EQ(track->opacity(), 100);
    for (int value : {90, 70, 40}) {
        track->setOpacity(value, 100, false);
        EXPECT_EQ(track->opacity(), value);
    }
    EXPECT_FALSE(CanUndo());
    track->setOpacity(40, 100, true);
    EXPECT_EQ(track->opacity(), 40);
    ASSERT_TRUE(CanUndo());
    timeline.Undo();
    EXPECT_EQ(track->opacity(), 100);
    EXPECT_FALSE(CanUndo());
}

TEST_F(TimelineTrackWrapperTest, ClearWatcherStopsEveryEvent) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    TimelineTrackWrapper* track = Track(kOverlay);
    track->clearWatcher();
    Cell(kOverlay).log.clear();
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    std::thread([this, block] {
        block->SetStart(800.0);
        ModelTrack(kOverlay)->SetStatusFlag(GIS_HIGHLIGHT);
        Place(kOverlay, "clip6.mp4", 9000);
    }).join();
    Drain();
    EXPECT_TRUE(Cell(kOverlay).log.empty());
    EXPECT_TRUE(changes.entries.empty());
    EXPECT_EQ(track->resClips().size(), 1u);
}

}  // namespace
}  // namespace timelinetest
