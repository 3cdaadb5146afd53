// Clip data over a real main timeline: the kind chosen per block and track, model events from a
// worker thread reaching the row cell on the GUI thread, trim ranges, trims, swaps and colours.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TimelineFixture.h"
#include "library/AppNodes.h"
#include "resource/Thumbnail.h"
#include "model/AbleVideoTrackBlock.h"
#include "model/BlockCanTrime.h"
#include "model/GraphicItemStatus.h"
#include "model/MainBlockArray.h"
#include "model/StrFileBlock.h"
#include "model/TempBlock.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/TransitionBlock.h"
#include "model/VideoEffectBlock.h"
#include "model/VideoTrack.h"
#include "support/ModelDoubles.h"
#include "timeline/TimelineClipKinds.h"

namespace timelinetest {
namespace {

// This is 1000 / 30 ms, one frame at 30 frames per second. The trim ranges are checked against
// this exact value, while allowedMinDuration reports it as the whole number 33.
constexpr double kOneFrame = 33.333333333333336;

class TimelineClipDataTest : public TimelineFixture {};

// Reads the class name through the clip's meta object, so a subclass is told apart even behind a
// base pointer. A null clip becomes "none", which lets the tables state that no clip is expected
// and keeps null pointers out of the string comparisons.
const char* KindOf(const TimelineClipData* clip) {
    return clip != nullptr ? clip->metaObject()->className() : "none";
}

TEST_F(TimelineClipDataTest, FactoryChoosesTheKindByBlockAndTrack) {
    FakeEffectResource& effect = *Effect("effect");
    MediaFileResource* video = Media("clip4.mp4");
    MediaFileResource* still = Media("still.png");
    struct Case {
        // A maker instead of a ready block, so a block exists only while its own case runs.
        std::function<BlockBase*()> make;
        int row;
        const char* kind;
    };
    // The row matters as much as the block: one MediaFileBlock gives three different kinds on the
    // overlay, audio and main rows and no clip at all on the effect and subtitle rows.
    const Case cases[] = {
        {[] { return new MainBlockArray(); }, kOverlay, "TimelineTempClip"},
        {[&] { return new ImageFileBlock(still); }, kOverlay, "TimelineImageClip"},
        {[&] { return new ImageFileBlock(still); }, kVideo, "TimelineImageClip"},
        {[&] { return new MediaFileBlock(video); }, kOverlay, "TimelineVideoOverlayClip"},
        {[&] { return new MediaFileBlock(video); }, kAudio, "TimelineAudioClip"},
        {[&] { return new MediaFileBlock(video); }, kVideo, "TimelineVideoClip"},
        {[&] { return new MediaFileBlock(video); }, kEffect, "none"},
        {[&] { return new MediaFileBlock(video); }, kSubtitle, "none"},
        {[&] { return new TitleBlock(&effect); }, kSubtitle, "TimelineOpenerClip"},
        {[&] { return new TextEffectBlock(&effect); }, kSubtitle, "TimelineTextClip"},
        {[&] { return new StrFileBlock(&effect); }, kSubtitle, "TimelineTextClip"},
        {[&] { return new TransitionBlock(&effect); }, kVideo, "TimelineTransClip"},
        {[&] { return new VideoEffectBlock(&effect); }, kEffect, "TimelineVideoEffectClip"},
        {[&] { return new TempBlock(&effect); }, kOverlay, "none"},
    };
    for (const Case& c : cases) {
        // The block belongs to the loop body and is declared before the clip, so the clip, which
        // holds a bare pointer to it, is destroyed first.
        std::unique_ptr<BlockBase> block(c.make());
        auto clip = TimelineClipData::clipDataWithCPointer(block.get(), Track(c.row));
        EXPECT_STREQ(KindOf(clip.get()), c.kind) << "row " << c.row << " expected " << c.kind;
        if (clip != nullptr) {
            EXPECT_EQ(clip->c_pointer(), block.get());
            // Stops the clip listening to its block before both go out of scope at the end of this
            // pass.
            clip->clearWatcher();
        }
    }
    EXPECT_EQ(TimelineClipData::clipDataWithCPointer(nullptr, Track(kVideo)), nullptr);

    // Through the model: the track wrappers make the same kinds for placed blocks.
    BlockBase* onOverlay = Place(kOverlay, "clip4.mp4", 0);
    BlockBase* stillOnOverlay = Place(kOverlay, "still.png", 8000);
    BlockBase* onAudio = Place(kAudio, "voice.mp4", 0);
    EXPECT_STREQ(KindOf(ClipOf(kOverlay, onOverlay)), "TimelineVideoOverlayClip");
    EXPECT_STREQ(KindOf(ClipOf(kOverlay, stillOnOverlay)), "TimelineImageClip");
    EXPECT_STREQ(KindOf(ClipOf(kAudio, onAudio)), "TimelineAudioClip");
    // Each row logs to its own cell, so the clip placed on the audio row must not show up here.
    EXPECT_EQ(Cell(kOverlay).log, (std::vector<std::string>{"add clip4", "add still"}));
}

TEST_F(TimelineClipDataTest, CreationReadsTheBlock) {
    MediaFileResource* video = Media("clip4.mp4");
    auto* block = new MediaFileBlock(video);
    // Title, colours and status are all set before AddBlock, because the clip is made when the
    // track takes the block and this test is about what it reads at that moment.
    ASSERT_TRUE(block->InitAttribute());
    block->SetTitle("/some/folder/Holiday clip.mp4");
    block->SetBackgroundColor(GraphicColor(255, 0, 0, 255));
    block->SetForegroundColor(GraphicColor(0, 0, 255, 128));
    block->SetStatusFlag(GIS_SELECTED);
    ASSERT_TRUE(ModelTrack(kOverlay)->AddBlock(block, 0));
    TimelineClipData* clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    // The folder part of the title is dropped and the extension stays.
    EXPECT_EQ(clip->name(), "Holiday clip.mp4");
    EXPECT_EQ(clip->description(), "Holiday clip.mp4");
    EXPECT_EQ(clip->color(), QColor(255, 0, 0, 255));
    EXPECT_EQ(clip->foreColor().rgba(), QColor(0, 0, 255, 128).rgba());
    EXPECT_TRUE(clip->selectedState());
    // recordedSelection is the clip's own note of the last selection it saw, against which later
    // status changes are compared. A block that arrives already selected must therefore start with
    // it set, and with a selection date.
    EXPECT_TRUE(clip->recordedSelection());
    EXPECT_TRUE(clip->dateOnSelected().isValid());
    EXPECT_EQ(clip->mediaFilePath(), QString::fromStdString(MediaFile("clip4.mp4")));

    // Colours are read once: a change made elsewhere in the model does not reach them.
    block->SetBackgroundColor(GraphicColor(0, 255, 0, 255));
    EXPECT_EQ(clip->color(), QColor(255, 0, 0, 255));

    block->SetTitle("");
    EXPECT_TRUE(clip->name().isNull());
    EXPECT_EQ(clip->allowedMinDuration(), 33);
}

// A person clicking clip after clip of a long row: every clip of one file shows the same picture,
// made once, so the pictures kept follow the files and not the clips ever shown or selected.
TEST_F(TimelineClipDataTest, TheClipsOfOneFileShareOnePicture) {
    // The count is static and may already include pictures made by earlier tests in the same
    // process, so only its growth is compared below.
    const size_t before = TimelineClipData::sharedMediaThumbnailCount();
    // Two files of the library, each laid on the main row many times.
    MediaFileResource* six = Media("clip6.mp4");
    MediaFileResource* four = Media("clip4.mp4");
    std::vector<TimelineClipData*> clips;
    for (int i = 0; i < 30; ++i) {
        // Indices 0, 3, ... 27 take clip6 and the rest clip4, giving 10 and 20 clips. Index 0 is a
        // clip6, which the comparison with that file's engine thumbnail at the end relies on.
        auto* block = new MediaFileBlock(i % 3 == 0 ? six : four);
        ASSERT_TRUE(block->InitAttribute());
        ASSERT_TRUE(ModelTrack(kVideo)->AddBlock(block, i * 7000.0));
        clips.push_back(ClipOf(kVideo, block));
        ASSERT_NE(clips.back(), nullptr) << i;
    }
    std::set<qint64> pictures;
    for (TimelineClipData* clip : clips) {
        const QImage picture = clip->thumb();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(clip->resThumbName().isEmpty()) << "the media's own picture, not a stand-in";
        // Copies of a QImage that share their pixels have the same cache key, while a picture
        // decoded again gets a new one even if it looks identical. The set therefore counts
        // pictures made, not pictures that differ.
        pictures.insert(picture.cacheKey());
    }
    EXPECT_EQ(pictures.size(), 2u);
    EXPECT_EQ(TimelineClipData::sharedMediaThumbnailCount() - before, 2u);

    // The shared picture is the file's: the engine's thumbnail as the library shows it.
    Thumbnail* frame = six->GetThumbnail();
    ASSERT_NE(frame, nullptr);
    const QImage engine = EngineThumbnailImage(frame->GetData(), frame->GetWidth(), frame->GetHeight(), frame->GetLineSize());
    EXPECT_EQ(clips[0]->thumb(), engine);
}

TEST_F(TimelineClipDataTest, MovesAndResizesFromAWorkerReachTheCellOnTheGuiThread) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 0);
    TimelineClipData* clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    // Drops the "add" entry left by placing the clip, so the log holds only what the worker
    // causes.
    Cell(kOverlay).log.clear();
    Posted properties(TimelineWrapper::kClipPropertyDidChanged, TimelineClipData::kPropertyReasonKey);

    std::thread worker([block] {
        block->SetStart(2000.0);
        block->SetDuration(3000.0);
    });
    worker.join();
    // The worker has finished, but this thread has not run its event loop since. An empty list
    // here shows that the changes are queued for the GUI thread and not delivered directly from
    // the worker.
    EXPECT_TRUE(properties.entries.empty());  // nothing runs on the worker
    ASSERT_TRUE(SpinUntil([&] { return properties.entries.size() >= 2; }));
    // The reasons arrive in the order of the two setters: 1 for the new start, 2 for the new
    // duration.
    EXPECT_EQ(properties.ReasonsFor(clip), (std::vector<int>{1, 2}));
    EXPECT_EQ(Cell(kOverlay).Count("frame clip4"), 2u);
    EXPECT_FALSE(Cell(kOverlay).offGuiThread);
    EXPECT_FALSE(properties.offGuiThread);

    // While a sub-editor is open the events are dropped.
    wrapper->setSubEditorOpened(true);
    std::thread([block] { block->SetStart(2500.0); }).join();
    // The queue is emptied while the sub-editor still counts as open, so the event is both raised
    // and delivered in that state. Draining after the flag is reset would test something else.
    Drain();
    wrapper->setSubEditorOpened(false);
    EXPECT_EQ(properties.entries.size(), 2u);
    EXPECT_EQ(Cell(kOverlay).Count("frame clip4"), 2u);

    // After clearWatcher nothing arrives, even what was already queued.
    std::thread([block] { block->SetStart(3000.0); }).join();
    // The move to 3000 is still queued at this point because no events have been processed since
    // the worker ended. Clearing the watcher must discard it, and the move to 3500 then covers an
    // event raised afterwards.
    clip->clearWatcher();
    std::thread([block] { block->SetStart(3500.0); }).join();
    Drain();
    EXPECT_EQ(properties.entries.size(), 2u);
}

TEST_F(TimelineClipDataTest, SelectionRulesOfStatusChanges) {
    BlockBase* a = Place(kOverlay, "clip4.mp4", 0);
    BlockBase* b = Place(kOverlay, "clip6.mp4", 5000);
    TimelineClipData* clipA = ClipOf(kOverlay, a);
    TimelineClipData* clipB = ClipOf(kOverlay, b);
    RecordingCell& cell = Cell(kOverlay);
    Posted selects(TimelineWrapper::kClipSelectStateDidChanged, TimelineClipData::kForceReloadKey);
    Posted properties(TimelineWrapper::kClipPropertyDidChanged, TimelineClipData::kPropertyReasonKey);
    cell.log.clear();

    // An unselected block whose selection does not change: nothing.
    std::thread([a] { a->SetStatusFlag(GIS_HIGHLIGHT); }).join();
    // Nothing is expected, so there is no condition to spin on. The wait only gives a wrong
    // delivery the chance to appear.
    Drain(50);
    EXPECT_TRUE(cell.log.empty());

    // Selecting from the interface: the cell hears it and both notifications are posted.
    clipA->setSelectedState(true);
    EXPECT_TRUE(clipA->dateOnSelected().isValid());
    EXPECT_EQ(cell.log, (std::vector<std::string>{"clip clip4"}));
    EXPECT_EQ(selects.ReasonsFor(clipA).size(), 1u);
    // A status change is posted with reason -1, unlike the 1 and 2 of a move and a resize.
    EXPECT_EQ(properties.ReasonsFor(clipA), (std::vector<int>{-1}));

    // Another status bit of the selected block, from a worker: again both notifications.
    std::thread([a] { a->ClearStatusFlag(GIS_HIGHLIGHT); }).join();
    ASSERT_TRUE(SpinUntil([&] { return selects.ReasonsFor(clipA).size() == 2; }));
    EXPECT_EQ(properties.ReasonsFor(clipA), (std::vector<int>{-1, -1}));
    EXPECT_EQ(cell.Count("clip clip4"), 2u);

    // Being dragged: the cell hears only a change of selection.
    std::thread([a] { a->SetStatusFlag(0x10); }).join();
    Drain(50);
    // Still 2: the block is selected, but its selection did not change, and with this bit set
    // other status changes are kept from the cell. The bit stays set for the deselection that
    // follows.
    EXPECT_EQ(cell.Count("clip clip4"), 2u);
    std::thread([a] { a->ClearStatusFlag(GIS_SELECTED); }).join();
    ASSERT_TRUE(SpinUntil([&] { return cell.Count("clip clip4") == 3; }));
    // The deselection reached the cell, yet the count stays at 2, so no select notification goes
    // out while the drag bit is set.
    EXPECT_EQ(selects.ReasonsFor(clipA).size(), 2u);

    // While the timeline applies a batch nothing is told, but the selection is recorded.
    wrapper->setRecentAddData(nullptr);
    // The batch flag is set and cleared again before this thread gets to process anything.
    // Dropping the event therefore depends on the flag being looked at when the change is raised.
    // A check made only on delivery would find the batch already over and tell the cell.
    std::thread([this, b] {
        timeline.SetStatusFlag(GIS_BATCH_INSERT);
        b->SetStatusFlag(GIS_SELECTED);
        timeline.ClearStatusFlag(GIS_BATCH_INSERT);
    }).join();
    Drain();
    EXPECT_EQ(cell.Count("clip clip6"), 0u);
    EXPECT_TRUE(selects.ReasonsFor(clipB).empty());
    EXPECT_TRUE(clipB->recordedSelection());
    // The recorded selection decides the next change: deselecting tells the cell.
    clipB->setSelectedState(false);
    // This works only because the selection was recorded during the batch. With the record still
    // false, deselecting would look like no change and the cell would not be told.
    EXPECT_EQ(cell.Count("clip clip6"), 1u);
    EXPECT_FALSE(clipB->recordedSelection());
    EXPECT_FALSE(cell.offGuiThread);
}

TEST_F(TimelineClipDataTest, TrimRanges) {
    BlockBase* clip1000 = Place(kOverlay, "clip4.mp4", 1000);
    TimelineClipData* clip = ClipOf(kOverlay, clip1000);
    ASSERT_NE(clip, nullptr);
    const double end = clip->end();

    // Changing the speed: only the minimum and the two-hour maximum bind.
    const TLWRange endRange = clip->resizeRange(TimelineClipData::kEdgeEnd, true);
    // The range is in timeline time, not an offset from the edge. With the start at 1000 the end
    // may lie between 1033.33 and 1000 + 7200000 = 7201000.
    EXPECT_NEAR(endRange.location, 1000.0 + kOneFrame, 1e-9);
    EXPECT_NEAR(endRange.location + endRange.length, 7201000.0, 1e-6);
    const TLWRange startRange = clip->resizeRange(TimelineClipData::kEdgeStart, true);
    EXPECT_EQ(startRange.location, 0.0);
    // The start may go from 0 up to one frame before the end. For an end at 5000 the length is
    // 4966.67.
    EXPECT_NEAR(startRange.length, end - kOneFrame, 1e-9);
    // An edge code that is neither start nor end gives an empty range.
    EXPECT_EQ(clip->resizeRange(3, false), (TLWRange{0.0, 0.0}));

    // Without: the block's own limits; the start may reach 0 but not go below it.
    auto* trimmable = dynamic_cast<BlockCanTrime*>(clip1000);
    double lo = 0.0;
    double hi = 0.0;
    // The block reports its limits as offsets from the present edge, which is why the clip's start
    // of 1000 is added to hi below. The lower bound is checked only against 0, where the clip cuts
    // it off.
    trimmable->GetStartTrimLimits(lo, hi);
    const TLWRange plainStart = clip->resizeRange(TimelineClipData::kEdgeStart, false);
    EXPECT_GE(plainStart.location, 0.0);
    EXPECT_NEAR(plainStart.location + plainStart.length, 1000.0 + hi, 1e-6);
}

TEST_F(TimelineClipDataTest, AStillPictureEndsWithinTwoHours) {
    BlockBase* still = Place(kOverlay, "still.png", 3000);
    TimelineClipData* clip = ClipOf(kOverlay, still);
    ASSERT_NE(clip, nullptr);
    double lo = 0.0;
    double hi = 0.0;
    dynamic_cast<BlockCanTrime*>(still)->GetEndTrimLimits(lo, hi);
    ASSERT_GT(hi, TimelineClipData::kMaxClipMs) << "a picture has no end limit of its own";
    const TLWRange range = clip->resizeRange(TimelineClipData::kEdgeEnd, false);
    EXPECT_NEAR(range.location, clip->end() + lo, 1e-6);
    // The end plus the maximum less the duration is the start plus the maximum: for a start at
    // 3000 the end can go no further than 7203000.
    EXPECT_NEAR(range.location + range.length, clip->end() + TimelineClipData::kMaxClipMs - clip->duration(), 1e-6);
}

TEST_F(TimelineClipDataTest, ATransitionBetweenTwoClipsKeepsHalfTheMinimumPerSide) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    TransitionBlock* transition = Join(a, b, 3500.0);
    TimelineClipData* clip = ClipOf(kVideo, transition);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(KindOf(clip), "TimelineTransClip");
    EXPECT_EQ(clip->allowedMinDuration(), 66);
    EXPECT_EQ(ClipOf(kVideo, a)->allowedMinDuration(), 33);

    // The transition's minimum is two frames, twice that of an ordinary clip, and is reported as
    // 66. Half of it, 33.33 ms, is held back at each edge.
    const double m = 66.66666666666667;
    struct Case {
        int edge;
        bool end;
    };
    for (const Case& c : {Case{TimelineClipData::kEdgeEnd, true}, Case{TimelineClipData::kEdgeStart, false}}) {
        double lo = 0.0;
        double hi = 0.0;
        if (c.end) {
            transition->GetEndTrimLimits(lo, hi);
            // Only the limit that shortens the transition is tightened: lo for an end moving left,
            // hi for a start moving right. The limit that lengthens it stays the block's own.
            lo += m / 2;
        } else {
            transition->GetStartTrimLimits(lo, hi);
            hi -= m / 2;
        }
        const TLWRange range = clip->resizeRange(c.edge, false);
        EXPECT_NEAR(range.location, (c.end ? clip->end() : clip->start()) + lo, 1e-9) << c.edge;
        EXPECT_NEAR(range.length, hi - lo, 1e-9) << c.edge;
    }
}

TEST_F(TimelineClipDataTest, ResizeClampsToTheLimitAndUndoRestoresTheClip) {
    BlockBase* block = Place(kOverlay, "clip4.mp4", 1000);
    TimelineClipData* clip = ClipOf(kOverlay, block);
    ASSERT_NE(clip, nullptr);
    const double start = clip->start();
    const double duration = clip->duration();
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);

    // Far beyond the media's end: the end stays where the media ends.
    clip->resize(TimelineClipData::kEdgeEnd, 100000.0);
    // The clip already shows its whole media, so the plain path has nothing to extend into and the
    // end stays put.
    EXPECT_DOUBLE_EQ(clip->end(), start + duration);
    // Shortening by a second works; beyond the start's reach the start stops at 0.
    clip->resize(TimelineClipData::kEdgeEnd, -1000.0);
    EXPECT_NEAR(clip->duration(), duration - 1000.0, 1e-6);
    clip->resize(TimelineClipData::kEdgeStart, -50000.0);
    // Only the floor is checked, since the clip's media may stop the start before it gets down to
    // 0.
    EXPECT_GE(clip->start(), 0.0);
    EXPECT_EQ(changes.ReasonsFor(clip), (std::vector<int>{-1, -1, -1}));

    // Undoes everything, however many steps each resize took. Placing a clip leaves no undo step,
    // so the clip itself survives the loop.
    while (timeline.GetCommandManager().CanUndo()) {
        timeline.Undo();
    }
    EXPECT_DOUBLE_EQ(clip->start(), start);
    EXPECT_DOUBLE_EQ(clip->duration(), duration);

    // The speed path changes the length through the speed and posts twice only on the plain path.
    changes.entries.clear();
    clip->resize(TimelineClipData::kEdgeEnd, 1000.0, true);
    // The same direction that was clamped above now succeeds, because a slower speed stretches the
    // same media over more time. The length comes out of the speed, hence the tolerance of a whole
    // millisecond.
    EXPECT_NEAR(clip->duration(), duration + 1000.0, 1.0);
    EXPECT_EQ(changes.ReasonsFor(clip).size(), 1u);
    timeline.Undo();
    EXPECT_NEAR(clip->duration(), duration, 1e-6);
}

TEST_F(TimelineClipDataTest, SwapWithTheNextClipIsOneUndoStep) {
    // All three are placed at 0, but the main row lays them end to end in the order they were
    // added, so they start at 0, 10000 and 14000.
    BlockBase* first = Place(kVideo, "clip10.mp4", 0);
    BlockBase* four = Place(kVideo, "clip4.mp4", 0);
    BlockBase* six = Place(kVideo, "clip6.mp4", 0);
    TimelineClipData* clip = ClipOf(kVideo, four);
    ASSERT_NE(clip, nullptr);
    ASSERT_DOUBLE_EQ(clip->start(), 10000.0);
    ASSERT_DOUBLE_EQ(clip->duration(), 4000.0);
    ASSERT_DOUBLE_EQ(ClipOf(kVideo, six)->start(), 14000.0);
    ASSERT_DOUBLE_EQ(ClipOf(kVideo, six)->duration(), 6000.0);

    const auto destinations = clip->swapDestinations(TimelineClipData::kSwapNext);
    ASSERT_TRUE(destinations.has_value());
    // The value matches the clip's start plus 0.8 of the next clip's length: 10000 + 0.8 * 6000 =
    // 14800. The second value lies 2 ms further on.
    EXPECT_DOUBLE_EQ(destinations->first, 14800.0);
    EXPECT_DOUBLE_EQ(destinations->second, 14802.0);
    EXPECT_FALSE(ClipOf(kVideo, first)->canSwapItem(TimelineClipData::kSwapPrevious));
    EXPECT_TRUE(ClipOf(kVideo, first)->canSwapItem(TimelineClipData::kSwapNext));
    EXPECT_FALSE(ClipOf(kVideo, six)->canSwapItem(TimelineClipData::kSwapNext));
    EXPECT_TRUE(clip->canSwapItem(0));

    clip->setSelectedState(true);
    clip->swapItem(TimelineClipData::kSwapNext);
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, six)->start(), 10000.0);
    // The two clips trade places within the same span: clip6 takes over 10000 and this clip
    // follows its 6000 ms, at 16000.
    EXPECT_DOUBLE_EQ(clip->start(), 16000.0);
    EXPECT_TRUE(TimelineWrapper::canAnimate());
    timeline.Undo();
    EXPECT_DOUBLE_EQ(clip->start(), 10000.0);
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, six)->start(), 14000.0);
    EXPECT_DOUBLE_EQ(ClipOf(kVideo, first)->start(), 0.0);
    EXPECT_FALSE(timeline.GetCommandManager().CanUndo()) << "the swap was one step";
}

TEST_F(TimelineClipDataTest, SwapSkipsTransitions) {
    BlockBase* a = Place(kVideo, "clip4.mp4", 0);
    BlockBase* b = Place(kVideo, "clip6.mp4", 0);
    Join(a, b, 3500.0);
    // The transition starts between the two clips but is no neighbour.
    EXPECT_FALSE(ClipOf(kVideo, a)->canSwapItem(TimelineClipData::kSwapPrevious));
    EXPECT_TRUE(ClipOf(kVideo, a)->canSwapItem(TimelineClipData::kSwapNext));
    EXPECT_FALSE(ClipOf(kVideo, b)->canSwapItem(TimelineClipData::kSwapNext));
    const auto back = ClipOf(kVideo, b)->swapDestinations(TimelineClipData::kSwapPrevious);
    ASSERT_TRUE(back.has_value());
    // The same rule to the left, with the length of clip a: 4000 - 3200 = 800. Had the transition
    // been taken as the neighbour, its own length would have entered the sum.
    EXPECT_DOUBLE_EQ(back->first, 4000.0 - 0.8 * 4000.0);
}

TEST_F(TimelineClipDataTest, ColoursNameAndLayerOrder) {
    BlockBase* a = Place(kOverlay, "clip4.mp4", 0);
    BlockBase* b = Place(kOverlay, "clip6.mp4", 5000);
    TimelineClipData* clipA = ClipOf(kOverlay, a);
    RecordingCell& cell = Cell(kOverlay);
    cell.log.clear();

    clipA->setColor(QColor::fromRgbF(1.0f, 0.5f, 0.25f, 1.0f));
    // Channels are cut down to whole numbers, not rounded: 0.5 * 255 = 127.5 becomes 127 and 0.25
    // * 255 = 63.75 becomes 63. The 0.999 below likewise gives 254, where rounding would give 255.
    const GraphicColor stored = a->GetBackgroundColor();
    EXPECT_EQ(std::vector<int>({stored.GetRed(), stored.GetGreen(), stored.GetBlue(), stored.GetAlpha()}),
              std::vector<int>({255, 127, 63, 255}));
    clipA->setForeColor(QColor::fromRgbF(0.0f, 0.999f, 1.0f, 0.5f));
    const GraphicColor fore = a->GetForegroundColor();
    EXPECT_EQ(std::vector<int>({fore.GetRed(), fore.GetGreen(), fore.GetBlue(), fore.GetAlpha()}),
              std::vector<int>({0, 254, 255, 127}));
    clipA->setName(QString());
    clipA->setName(QStringLiteral("Intro"));
    EXPECT_EQ(a->GetTitle(), "Intro");
    // Two calls to setName leave a single "clip" entry, so the null name was ignored. Both colour
    // entries still carry the old name because they were logged before the renaming.
    EXPECT_EQ(cell.log, (std::vector<std::string>{"color clip4", "color clip4", "clip Intro"}));

    // Layer order: the last child is in front.
    EXPECT_FALSE(ClipOf(kOverlay, b)->canBringToFront());
    EXPECT_TRUE(clipA->canBringForward());
    EXPECT_FALSE(clipA->canSendBackward());
    // Created only now, so that posts from the colour and name changes above are not counted with
    // the reordering.
    Posted changes(TimelineWrapper::kTimelineDataDidChanged, TimelineWrapper::kReasonCodeKey);
    clipA->bringToFront();
    EXPECT_EQ(ModelTrack(kOverlay)->GetChild(1), a);
    EXPECT_TRUE(clipA->canSendToBack());
    EXPECT_EQ(changes.ReasonsFor(clipA), (std::vector<int>{-1}));
    timeline.Undo();
    EXPECT_EQ(ModelTrack(kOverlay)->GetChild(0), a);
}

TEST_F(TimelineClipDataTest, DeleteAndRippleDeleteGoThroughTheModel) {
    BlockBase* a = Place(kOverlay, "clip4.mp4", 0);
    BlockBase* b = Place(kOverlay, "clip6.mp4", 5000);
    TimelineClipData* clipA = ClipOf(kOverlay, a);
    clipA->rippleDeleteRes();
    EXPECT_TRUE(TimelineWrapper::canAnimate());
    EXPECT_EQ(ModelTrack(kOverlay)->GetChildCount(), 1);
    // The clip moves by the full 5000, past the length of the deleted clip and the empty stretch
    // behind it, and not by that length alone.
    EXPECT_DOUBLE_EQ(ClipOf(kOverlay, b)->start(), 0.0);  // the gap before it closed
    EXPECT_EQ(Cell(kOverlay).Count("remove clip4"), 1u);

    // Only b's clip is used from here on, since clip a has been removed from the row.
    TimelineClipData* clipB = ClipOf(kOverlay, b);
    clipB->setSelectedState(true);
    clipB->deleteRes();
    EXPECT_EQ(ModelTrack(kOverlay)->GetChildCount(), 0);
    // The track wrapper's list is checked as well as the model's child count, because the two are
    // kept separately and must both end up empty.
    EXPECT_TRUE(Track(kOverlay)->resClips().empty());
}

}  // namespace
}  // namespace timelinetest
