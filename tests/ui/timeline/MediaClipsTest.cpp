// Media clips over a real main timeline with lavfi media: the audio state and mute as one undo
// step, splitting, markers (the 40 ms rule, deleting all, the audio editor's kind, bookmark events
// from a worker), resetting the audio, the transform and playout notifications, the kind of a
// freeze frame and the picture strip.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TimelineFixture.h"
#include "attr/CVideoAttribute.h"
#include "attr/MediaAttribute.h"
#include "model/BlockResource.h"
#include "model/TMBookmark.h"
#include "timeline/TimelineBookmarkWrapper.h"
#include "timeline/TimelineMediaClips.h"
#include "vfilter/CCompositing.h"
#include "vfilter/CVideoTransformer.h"

namespace timelinetest {
namespace {

// Fixture for tests that read clips through the mirror and compare them with the model. Markers
// need a cell that records them, so tests on markers place their clip with PlaceWithTags; the
// others use Place and read the log of Cell(row).
class MediaClipsTest : public TimelineFixture {
protected:
    // A row cell that also records marker messages as "addtag <bookmark>" / "removetag <bookmark>".
    class TagCell : public RecordingCell {
    public:
        void resClipAddTag(TimelineClipData*, TimelineBookmarkMirror* tag) override { NoteTag("addtag", tag); }
        void resClipRemoveTag(TimelineClipData*, TimelineBookmarkMirror* tag) override { NoteTag("removetag", tag); }
        // Both overrides end here. offGuiThread is sticky: one message from another thread keeps
        // it true for the rest of the test, so a single check at the end covers every message.
        void NoteTag(const char* what, TimelineBookmarkMirror* tag) {
            offGuiThread = offGuiThread || !IsGuiThread();
            tags.emplace_back(what, tag->c_tag());
        }
        // In order of arrival and never cleared, so sizes count from the start of the test. The
        // pointers are not owned and serve only for comparing identity.
        std::vector<std::pair<std::string, TMBookmark*>> tags;
    };

    // Places a clip on a row whose agent is a TagCell.
    TimelineAVClip* PlaceWithTags(int row, const std::string& name, double startMs) {
        // The agent is set before the clip is placed, so the row's messages go to tagCell from the
        // placing on.
        Track(row)->setAgent(&tagCell);
        BlockBase* block = Place(row, name, startMs);
        auto* clip = dynamic_cast<TimelineAVClip*>(ClipOf(row, block));
        // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function
        // returning void. The caller may therefore get null and has to check it itself.
        EXPECT_NE(clip, nullptr);
        return clip;
    }
    // Only for clips whose model block is a BlockResource, as the inner cast is used unchecked.
    // The result is null when the attribute is of another kind.
    static MediaAttribute* Attribute(TimelineClipData* clip) {
        return dynamic_cast<MediaAttribute*>(dynamic_cast<BlockResource*>(clip->c_resourceHandle())->GetAttribute());
    }
    // Keeps the order of the clip's list and does not sort, so comparing the result with a vector
    // checks the order of the markers as well as their times.
    std::vector<double> TagTimes(const TimelineAVClip* clip) const {
        std::vector<double> times;
        for (const auto& tag : clip->tags()) {
            times.push_back(tag->time());
        }
        return times;
    }

    TagCell tagCell;
};

TEST_F(MediaClipsTest, AudioStatusAndMuteAsOneUndoStep) {
    auto* voice = dynamic_cast<TimelineAVClip*>(ClipOf(kVideo, Place(kVideo, "voice.mp4", 0)));
    auto* still = dynamic_cast<TimelineAVClip*>(ClipOf(kOverlay, Place(kOverlay, "still.png", 0)));
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(voice->audioStatus(), TimelineAVClip::kAudioOn);
    EXPECT_TRUE(voice->canMute());
    EXPECT_DOUBLE_EQ(voice->volume(), 1.0);
    EXPECT_EQ(still->audioStatus(), TimelineAVClip::kAudioNone);
    EXPECT_FALSE(still->mute());
    // The undo stack has to be empty here: only then does an empty stack after a single Undo prove
    // that muting was one step.
    ASSERT_FALSE(timeline.GetCommandManager().CanUndo());

    // Drops the messages that placing the clip caused, so the count below is for the mute alone.
    Cell(kVideo).log.clear();
    voice->setMute(true);
    EXPECT_TRUE(voice->mute());
    EXPECT_EQ(voice->audioStatus(), TimelineAVClip::kAudioMuted);
    EXPECT_EQ(Cell(kVideo).Count("thumb voice"), 1u);
    timeline.Undo();
    EXPECT_FALSE(voice->mute());
    EXPECT_EQ(voice->audioStatus(), TimelineAVClip::kAudioOn);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo()) << "muting was one step";

    // Audio detached to an audio track: the clip's own audio is disabled.
    Attribute(voice)->setAudioEnabled(false);
    // The attribute is changed directly in the model, and the status follows at the next read.
    // Detached differs from muted in that the clip can no longer be muted at all.
    EXPECT_EQ(voice->audioStatus(), TimelineAVClip::kAudioDetached);
    EXPECT_FALSE(voice->canMute());
}

TEST_F(MediaClipsTest, SplitOnlyInsideTheClipAndOutsideTransitionsAsOneStep) {
    BlockBase* ten = Place(kVideo, "clip10.mp4", 0);
    BlockBase* four = Place(kVideo, "clip4.mp4", 0);
    auto* clip = dynamic_cast<TimelineAVClip*>(ClipOf(kVideo, ten));
    ASSERT_NE(clip, nullptr);
    Join(ten, four, 9500.0);
    QCoreApplication::processEvents();
    // Both ends of the clip, 0 and 10000, are refused, as is a time before it. 9600 lies inside
    // the clip but past the join at 9500, so it is refused too, while 9400 is still allowed.
    const std::pair<double, bool> cases[] = {{0.0, false}, {10000.0, false}, {5000.0, true},
                                             {9600.0, false}, {-1.0, false}, {9400.0, true}};
    for (const auto& [time, expected] : cases) {
        EXPECT_EQ(clip->canSplitAtPos(time), expected) << time;
    }
    ASSERT_FALSE(timeline.GetCommandManager().CanUndo());

    // splitAtPos acts on the selected clip, so the selection comes first.
    clip->setSelectedState(true);
    const double playHead = wrapper->pointerCurrentTime();
    // Brings the timeline's pointer in line with the wrapper's time, so the check after the split
    // shows that cutting at 3000 did not move the play-head.
    timeline.SetPointerPosition(playHead);
    // Counted relative to the present number, since the joined track holds more than the clip
    // being split.
    const int children = ModelTrack(kVideo)->GetChildCount();
    clip->splitAtPos(3000.0);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(timeline.GetPlayHeadMs(), playHead);
    EXPECT_EQ(ModelTrack(kVideo)->GetChildCount(), children + 1);
    timeline.Undo();
    EXPECT_EQ(ModelTrack(kVideo)->GetChildCount(), children);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo()) << "the split was one step";
}

TEST_F(MediaClipsTest, MarkersKeepFortyMillisecondsApartAndDeleteAllIsOneStep) {
    TimelineAVClip* clip = PlaceWithTags(kAudio, "voice.mp4", 1000.0);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->tags().empty());
    clip->addTagAtTime(1500.0, false);
    // Markers are added in timeline time but listed relative to the clip: 1500 less the start at
    // 1000 gives 500.
    ASSERT_EQ(TagTimes(clip), (std::vector<double>{500.0}));  // block time
    ASSERT_EQ(tagCell.tags.size(), 1u);
    EXPECT_EQ(tagCell.tags[0].first, "addtag");

    // With the marker at 1500, 1539 and 1461 are 39 ms away and refused, while 1540 and 1460 are
    // exactly 40 ms away and allowed. 1000 and 3000 are the two ends of the 2 second clip, where
    // no marker may go.
    const std::pair<double, bool> cases[] = {
        {1539.0, false}, {1461.0, false}, {1540.0, true}, {1460.0, true}, {1000.0, false}, {3000.0, false}};
    for (const auto& [time, expected] : cases) {
        EXPECT_EQ(clip->canAddTagAtTime(time, false), expected) << time;
    }
    // In the timeline the timeline's own markers count, not the clip's.
    EXPECT_TRUE(clip->canAddTagAtTime(1510.0, true));
    // The marker goes to the timeline, so the clip's own list must stay at one.
    clip->addTagAtTime(1600.0, true);
    EXPECT_EQ(clip->tags().size(), 1u);

    clip->addTagAtTime(2000.0, false);
    ASSERT_EQ(clip->tags().size(), 2u);
    // Forgets the steps of adding the markers; otherwise CanUndo would still be true after undoing
    // the deletion.
    timeline.GetCommandManager().Clear();
    // Null stands for all markers of the clip. They leave the model's bookmarks as well as the
    // list, and the undo has to restore both times in order.
    clip->deleteTag(nullptr);
    EXPECT_TRUE(clip->tags().empty());
    EXPECT_TRUE(clip->c_resourceHandle()->GetBookmarks(std::string()).empty());
    timeline.Undo();
    EXPECT_EQ(TagTimes(clip), (std::vector<double>{500.0, 1000.0}));
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo()) << "deleting all was one step";
    EXPECT_FALSE(tagCell.offGuiThread);
}

// Thousands of markers on one clip come and go one event each without searching its list: adding
// them, deleting all (one step) and its undo and redo each cost in proportion to them.
TEST_F(MediaClipsTest, ManyMarkersOnAClipComeAndGoWithWorkInProportion) {
    TimelineAVClip* clip = PlaceWithTags(kAudio, "voice.mp4", 0.0);
    ASSERT_NE(clip, nullptr);
    constexpr int kMarkers = 2000;
    // Dividing by one more than the count keeps every marker strictly inside the clip. The spacing
    // is about 1 ms for a 2 second clip, so this relies on addTagAtTime not applying the 40 ms
    // rule, which canAddTagAtTime answers.
    const double span = clip->duration() / (kMarkers + 1);
    ASSERT_GT(span, 0.0);
    std::vector<double> made;
    for (int i = 1; i <= kMarkers; ++i) {
        clip->addTagAtTime(i * span, false);
        made.push_back(i * span);
    }
    // Exact comparison of doubles works because the clip starts at 0, so timeline and clip time
    // agree, and both sides use the same product.
    ASSERT_EQ(TagTimes(clip), made);
    // The counter only accumulates, so later phases subtract what came before. The limit here is
    // 4000, whereas scanning the list at each addition would cost about 2 million.
    const std::size_t added = clip->tagEventWork();
    EXPECT_LE(added, 2U * kMarkers) << "adding searched the list";

    timeline.GetCommandManager().Clear();
    clip->deleteTag(nullptr);
    EXPECT_TRUE(clip->tags().empty());
    const std::size_t deleted = clip->tagEventWork() - added;
    EXPECT_LE(deleted, 3U * kMarkers) << "deleting all searched the list for each marker";
    timeline.Undo();
    EXPECT_EQ(TagTimes(clip), made) << "the undo brings them back in their order";
    timeline.Redo();
    EXPECT_TRUE(clip->tags().empty());
    // What remains after the subtraction is the undo and the redo together, hence twice the
    // allowance of the deletion.
    EXPECT_LE(clip->tagEventWork() - added - deleted, 6U * kMarkers);
    timeline.Undo();
    EXPECT_EQ(TagTimes(clip), made);
    // Five passes over the 2000 markers: add, delete, undo, redo and undo again, 10000 messages in
    // all.
    EXPECT_EQ(tagCell.tags.size(), 5U * kMarkers) << "one message per marker and change";

    // One marker from the middle leaves alone, the others stay in order.
    TimelineBookmarkWrapper* middle = clip->tags()[kMarkers / 2].get();
    clip->deleteTag(middle);
    made.erase(made.begin() + kMarkers / 2);
    EXPECT_EQ(TagTimes(clip), made);
}

TEST_F(MediaClipsTest, AudioEditorMarkersLeaveTheListOnlyAndComeBackOrdinary) {
    TimelineAVClip* clip = PlaceWithTags(kAudio, "voice.mp4", 0.0);
    clip->addTagAtTime(300.0, false);
    clip->addTagAtTime(900.0, false);
    ASSERT_EQ(TagTimes(clip), (std::vector<double>{300.0, 900.0}));

    // Times are matched exactly, so 300.5 does not pick the marker at 300.
    clip->setTagType(1, 300.5);  // no marker exactly there: nothing changes
    EXPECT_EQ(clip->tags()[0]->type(), 0);
    EXPECT_EQ(clip->tags()[1]->type(), 0);
    clip->setTagType(1, 900.0);
    EXPECT_EQ(clip->tags()[1]->type(), 1);

    // Takes out the markers of kind 1 and leaves those of kind 0.
    clip->cleanTags();
    EXPECT_EQ(TagTimes(clip), (std::vector<double>{300.0}));
    EXPECT_EQ(clip->c_resourceHandle()->GetBookmarks(std::string()).size(), 2u);  // the model keeps both
    // Refills the list from the model's bookmarks. The kind set above does not survive this, so
    // the marker at 900 returns as kind 0.
    clip->parseTag();
    EXPECT_EQ(TagTimes(clip), (std::vector<double>{300.0, 900.0}));
    EXPECT_EQ(clip->tags()[1]->type(), 0);

    // Splitting from a marker splits the selected clip there.
    auto* marker = clip->tags()[0].get();
    EXPECT_TRUE(clip->canSplitFromTag(marker));
    EXPECT_FALSE(clip->canSplitFromTag(nullptr));
    clip->setSelectedState(true);
    clip->splitFromTag(marker);
    // The clip object stays with the left part, from its start at 0 to the marker at 300.
    EXPECT_DOUBLE_EQ(clip->duration(), 300.0);
}

TEST_F(MediaClipsTest, BookmarkEventsFromAWorkerReachTheCellInOrder) {
    TimelineAVClip* clip = PlaceWithTags(kAudio, "voice.mp4", 0.0);
    BlockBase* block = clip->c_resourceHandle();
    constexpr int kRounds = 500;
    // The bookmarks live until the end of the test because the recorded messages hold raw pointers
    // to them. Freeing one per round could also let a later one reuse its address and blur the
    // comparison.
    std::vector<std::unique_ptr<TMBookmark>> bookmarks;
    for (int i = 0; i < kRounds; ++i) {
        bookmarks.push_back(std::make_unique<TMBookmark>());
        bookmarks.back()->SetStartTime(i);
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (auto& bookmark : bookmarks) {
            block->AddBookmark(bookmark.get());
            block->RemoveBookmark(bookmark.get());
        }
        done = true;
    });
    // The GUI thread keeps drawing the clip's markers meanwhile.
    double drawn = 0.0;
    // Finishing the worker is not enough, since its messages may still be waiting for the GUI
    // thread's event loop. The loop goes on until all 1000 have arrived.
    while (!done || tagCell.tags.size() < 2 * kRounds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        // Walks the list between event passes while the worker is still adding and removing, which
        // only works if the list itself changes on the GUI thread.
        for (const auto& tag : clip->tags()) {
            drawn += tag->time();
        }
        // Once the worker is done, waits at most 20 seconds for the rest, so lost messages fail
        // the count below instead of hanging the test.
        if (done && !SpinUntil([&] { return tagCell.tags.size() >= 2 * kRounds; }, 20000)) {
            break;
        }
    }
    // Joined before the ASSERT, which returns from the test on failure: destroying a thread that
    // is still joinable ends the whole process.
    worker.join();
    ASSERT_EQ(tagCell.tags.size(), 2u * kRounds) << drawn;
    for (int i = 0; i < kRounds; ++i) {
        // Round i owns entries 2i and 2i + 1, so round 3 is entries 6 and 7, the add before the
        // remove.
        EXPECT_EQ(tagCell.tags[2 * i], (std::pair<std::string, TMBookmark*>("addtag", bookmarks[i].get()))) << i;
        EXPECT_EQ(tagCell.tags[2 * i + 1], (std::pair<std::string, TMBookmark*>("removetag", bookmarks[i].get()))) << i;
    }
    EXPECT_TRUE(clip->tags().empty());
    EXPECT_FALSE(tagCell.offGuiThread);
}

TEST_F(MediaClipsTest, ResetAudioAndTransformNotifications) {
    auto* clip = dynamic_cast<TimelineVideoClip*>(ClipOf(kVideo, Place(kVideo, "voice.mp4", 0)));
    ASSERT_NE(clip, nullptr);
    Posted selected(TimelineWrapper::kClipSelectStateDidChanged, TimelineClipData::kForceReloadKey);
    clip->setSelectedState(true);
    // Selecting the clip posts the same notification, so those entries are dropped before the
    // reset.
    selected.entries.clear();
    clip->resetAudio();
    EXPECT_EQ(selected.ReasonsFor(clip), (std::vector<int>{1}));  // with the force key

    Posted starts(TimelineVideoClip::kTransformStartChange, "");
    Posted changing(TimelineVideoClip::kTransformChanging, "");
    Posted ends(TimelineVideoClip::kTransformEndChange, TimelineVideoClip::kTransformIsConfirmChangeKey);
    Posted refresh(TimelineVideoClip::kPlayoutRefreshNotification, "");
    auto* video = dynamic_cast<CVideoAttribute*>(Attribute(clip)->getVideoAttribute());
    ASSERT_NE(video, nullptr);
    CVideoTransformer* transformer = video->getTransformer();
    // One edit gives one start, two changes, one confirmed end and one playout refresh; the counts
    // below build on these numbers.
    const auto edit = [&] {
        transformer->beginEdit();
        transformer->notifyChanged();
        transformer->notifyChanged();
        transformer->endEdit(true);
        video->getCompositing()->notifyChanged();
    };
    edit();
    EXPECT_EQ(starts.ReasonsFor(clip).size(), 1u);
    EXPECT_EQ(changing.ReasonsFor(clip).size(), 2u);
    EXPECT_EQ(ends.ReasonsFor(clip), (std::vector<int>{1}));  // confirmed
    EXPECT_EQ(refresh.ReasonsFor(clip).size(), 1u);
    // Reregistering (a new video attribute) replaces, never doubles, the callbacks.
    clip->registerTransformAndPlayoutCallback();
    transformer->beginEdit();
    transformer->endEdit(false);
    // The counts run on: 1 from the first edit and 1 from this one. Callbacks registered twice
    // would give 3.
    EXPECT_EQ(starts.ReasonsFor(clip).size(), 2u);
    EXPECT_EQ(ends.ReasonsFor(clip), (std::vector<int>{1, 0}));

    // After this the model still changes, but a complete edit must leave all four counts where
    // they were.
    clip->clearWatcher();
    edit();
    EXPECT_EQ(starts.ReasonsFor(clip).size(), 2u);
    EXPECT_EQ(changing.ReasonsFor(clip).size(), 2u);
    EXPECT_EQ(ends.ReasonsFor(clip).size(), 2u);
    EXPECT_EQ(refresh.ReasonsFor(clip).size(), 1u);
}

TEST_F(MediaClipsTest, StripPicturesAndRanges) {
    auto* clip = dynamic_cast<TimelineVideoClip*>(ClipOf(kVideo, Place(kVideo, "clip10.mp4", 0)));
    ASSERT_NE(clip, nullptr);
    const auto shot = [](double time, double duration, QColor colour) {
        ClipScreenShot s;
        s.time = time;
        s.duration = duration;
        s.videoImage = QImage(4, 4, QImage::Format_RGB888);
        s.videoImage.fill(colour);
        return s;
    };
    // With false the pictures make up the strip's slots. With true, as below, they only replace
    // pictures in slots that are already there.
    clip->addScreenshot({shot(0, 4240, Qt::red), shot(4240, 4240, Qt::green), shot(8480, 4240.7, Qt::blue)}, false);
    ASSERT_EQ(clip->screenshots().size(), 3u);

    // A real-time picture earlier than every slot changes no picture, but the cell hears of it.
    Cell(kVideo).log.clear();
    clip->addScreenshot({shot(-5, 0, Qt::white)}, true);
    EXPECT_EQ(Cell(kVideo).Count("thumb clip10"), 1u);
    EXPECT_EQ(clip->screenshots()[0].videoImage.pixelColor(0, 0), QColor(Qt::red));
    // Later: the nearest earlier slot takes the picture; the strip keeps its length.
    clip->addScreenshot({shot(1, 0, Qt::black), shot(5000, 0, Qt::yellow)}, true);
    ASSERT_EQ(clip->screenshots().size(), 3u);
    // 5000 falls into the slot from 4240 to 8480, which turns yellow. The picture at 1 does not
    // replace the red one of slot 0.
    EXPECT_EQ(clip->screenshots()[1].videoImage.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(clip->screenshots()[0].videoImage.pixelColor(0, 0), QColor(Qt::red));

    // A slot is found when the range overlaps it, with both ends exclusive: 4239 with length 2
    // reaches 4240 and finds two slots, while 4240 with length 4240 stops at 8480 and finds one.
    // An empty range finds nothing, even inside a slot.
    const std::pair<TLWRange, std::vector<double>> ranges[] = {
        {TLWMakeRange(100, 0), {}},
        {TLWMakeRange(0, 1), {0}},
        {TLWMakeRange(4239, 2), {0, 4240}},
        {TLWMakeRange(4240, 4240), {4240}},
        {TLWMakeRange(12720, 100), {}},  // floor(4240.7): the last slot ends at 12720
        {TLWMakeRange(-100, 100), {}},
    };
    for (const auto& [range, times] : ranges) {
        std::vector<double> found;
        for (const auto& s : clip->screenshotForRange(range)) {
            found.push_back(s.time);
        }
        EXPECT_EQ(found, times) << range.location << "+" << range.length;
    }
    clip->cleanScreenshotCache();
    EXPECT_TRUE(clip->screenshots().empty());
    EXPECT_FALSE(clip->canInsertFreezeFrame(10.0));
}

TEST_F(MediaClipsTest, AFreezeFrameReportsItsOwnKind) {
    // Built without a model block, so its kind comes from the type itself; the placed still
    // picture below reports the plain image kind.
    auto clip = std::make_shared<TimelineFreezeFrameClip>();
    EXPECT_EQ(clip->clipKind(), CLIP_KIND_FREEZE_FRAME);
    auto* image = ClipOf(kOverlay, Place(kOverlay, "still.png", 0));
    EXPECT_EQ(image->clipKind(), CLIP_KIND_IMAGE);
    ClipScreenShot frame;
    frame.videoImage = QImage(2, 2, QImage::Format_RGB888);
    clip->setFreezeFrame(frame);
    EXPECT_EQ(clip->freezeFrame().videoImage.size(), QSize(2, 2));
}

}  // namespace
}  // namespace timelinetest
