// Thumbnail source groups, the thumbnail task manager and its thread pool: groups over probed
// stream records, the manager over a real clip with real or scripted picture tasks and scripted or
// real waveform functions.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ThumbFakes.h"
#include "app/CDecTaskGroup.h"
#include "app/CDecTaskManager.h"
#include "app/CreateMediaFileResource.h"
#include "app/ThreadPool.h"
#include "app/TimelineThumbSampler.h"
#include "audioeditor/AudioThumb.h"
#include "model/MediaFileBlock.h"
#include "support/ProbedMediaFile.h"
#include "support/ScratchDir.h"

namespace {

using thumbtest::FakeSampler;
using thumbtest::Receiver;
using thumbtest::WaitUntil;

// The slot counts in this file follow from these defaults. With the fake sampler a slot covers 40
// pixels, so at 10 ms per pixel one falls every 400 ms, and the end is exclusive: 0 to 2000 gives
// 0, 400, 800, 1200 and 1600, five slots.
TaskDecArg Request(BlockBase* block, Receiver* receiver, double startMs, double endMs, double zoom = 10.0) {
    TaskDecArg request;
    request.userdata = receiver;
    request.callbackFun = &Receiver::Callback;
    request.blockRes = block;
    request.onePixtime = zoom;
    // The height the thumbnails have to fit; the size test derives its widths from it.
    request.blockH = 36;
    request.blockW = 200;
    request.visibelStartTime = startMs;
    request.visibelEndTime = endMs;
    request.taskType = TaskDecArg::TASK_VIDEO;
    // The fake waveform functions ignore this path. The test that uses the real ones sets a folder
    // of its own.
    request.tempFilePath = "/cache";
    return request;
}

// ---- groups -----------------------------------------------------------------------------------------

class ThumbGroupTest : public ::testing::Test {
protected:
    using TrackFill = std::function<void(std::vector<std::unique_ptr<CTrack>>&)>;

    // Makes a new resource with the given tracks and a block on it. Both are held through
    // unique_ptr, so the returned pointer stays valid when the vectors grow.
    MediaFileBlock* Block(TrackFill fill) {
        resources_.push_back(ProbedMediaFile::Make("/media/clip.mp4", 10.0, std::move(fill)));
        blocks_.push_back(std::make_unique<MediaFileBlock>(resources_.back().get()));
        return blocks_.back().get();
    }
    // Separate calls give separate resources with the same path, which stand for several clips of
    // one file.
    MediaFileBlock* VideoBlock() {
        return Block([](auto& tracks) { tracks.push_back(ProbedMediaFile::Video(0, 10.0, {25, 1})); });
    }
    // The index is 2 although the track is the first in its list, so the size test can tell the
    // track's own index from its position.
    static std::unique_ptr<CTrack> Track(int width, int height, int aspectNum, int aspectDen, int rotation) {
        auto track = std::make_unique<CVideoTrack>();
        track->SetIndex(2);
        track->SetDuration(10.0);
        // A width of 0 leaves the size unset, for the case where neither size nor aspect is known.
        if (width > 0) {
            track->SetWidth(width);
            track->SetHeight(height);
        }
        track->SetAspect(aspectNum, aspectDen);
        track->SetRotate(rotation);
        track->SetBestTrack();
        return track;
    }

    // Declared before blocks_, so the blocks, which refer to these resources, are destroyed first.
    std::vector<std::unique_ptr<ProbedMediaFile>> resources_;
    std::vector<std::unique_ptr<MediaFileBlock>> blocks_;
};

// The size comes from the track's aspect, or from its pixel size if it has none. A quarter turn
// makes the limit apply to the width, because the picture is turned after it was scaled.
TEST_F(ThumbGroupTest, ThumbnailSizeFollowsTheVideoTrack) {
    struct Case {
        const char* what;
        TrackFill fill;
        int width;
        int height;
        int stream;
        int rotation;
    };
    // Upright 16:9 at height 36 gives 36 * 16 / 9 = 64. Turned, the width is 36 and the height 36
    // * 9 / 16 = 20.25, cut to 20; 4:3 gives 36 * 3 / 4 = 27. Width 0 with height 36 means no
    // usable size, and stream -1 means no video track.
    const std::vector<Case> cases = {
        {"no video", [](auto& t) { t.push_back(ProbedMediaFile::Audio(0, 10.0)); }, 0, 36, -1, 0},
        {"16:9", [](auto& t) { t.push_back(Track(160, 90, 16, 9, 0)); }, 64, 36, 2, 0},
        {"16:9 turned 90", [](auto& t) { t.push_back(Track(160, 90, 16, 9, 90)); }, 36, 20, 2, 90},
        {"4:3 turned 270", [](auto& t) { t.push_back(Track(640, 480, 4, 3, 270)); }, 36, 27, 2, 270},
        {"no aspect: the size's", [](auto& t) { t.push_back(Track(160, 90, 0, 0, 90)); }, 36, 20, 2, 90},
        {"nothing known", [](auto& t) { t.push_back(Track(0, 0, 0, 0, 90)); }, 0, 36, 2, 90},
    };
    for (const Case& c : cases) {
        MediaFileBlock* block = Block(c.fill);
        const TaskDecArg request = Request(block, nullptr, 0, 2000);
        CDecTaskGroup group(MakeTaskDecKey(request), request, FakeSampler::Factory());
        EXPECT_EQ(c.width, group.GetThumbWidth()) << c.what;
        EXPECT_EQ(c.height, group.GetThumbHeight()) << c.what;
        EXPECT_EQ(c.stream, group.GetStreamIndex()) << c.what;
        EXPECT_EQ(c.rotation, group.GetRotation()) << c.what;
        // A source without a usable picture size asks for no pictures.
        EXPECT_EQ(c.width > 0 ? 5u : 0u, group.PendingSlots().size()) << c.what;
        // The argument for a decoding task repeats the group's size, stream and pending slots, so
        // a source without pictures gives an empty slot list.
        const TaskDecVideoArg arg = group.MakeVideoArg();
        EXPECT_EQ(c.width, arg.width);
        EXPECT_EQ(c.stream, arg.streamIndex);
        EXPECT_EQ(group.PendingSlots().size(), arg.slots.size());
    }
}

// Clips of one source share a group, with one sampler per clip. Slots whose media times are less
// than 5 ms apart are decoded once for all the clips that want them.
TEST_F(ThumbGroupTest, SlotsOfSeveralClipsAreMergedWithin5Ms) {
    Receiver receiver;
    auto request = [&](double blockStartMs) {
        TaskDecArg r = Request(VideoBlock(), &receiver, 0, 2000);
        // Without the speed attribute the fake sampler adds the block start to the slot time, so
        // the argument shifts a clip's media times by that many milliseconds.
        r.useSpeedAttr = false;
        r.blockStartTime = blockStartMs;
        return r;
    };
    const TaskDecArg first = request(0);
    CDecTaskGroup group(MakeTaskDecKey(first), first, FakeSampler::Factory());
    ASSERT_EQ(5u, group.PendingSlots().size());
    const TaskDecArg near = request(3);  // every slot 3 ms after one of the first clip's
    // Its slots at 3, 403, 803 ms and so on fall together with 0, 400, 800, so the number pending
    // stays 5. The result is empty because no frame has been decoded that could be returned at
    // once.
    EXPECT_TRUE(group.UpdateSampler(near).empty());
    EXPECT_EQ(5u, group.PendingSlots().size());
    const TaskDecArg apart = request(200);
    // 200, 600, 1000 ms and so on match no earlier slot, which makes 10.
    group.UpdateSampler(apart);
    EXPECT_EQ(10u, group.PendingSlots().size());
    EXPECT_EQ(3u, group.GetSamplerCount());

    // The test for an unchanged request looks at more than the block: the visible range and the
    // reverse flag count as well.
    EXPECT_TRUE(group.HasSameRequest(first));
    TaskDecArg scrolled = first;
    scrolled.visibelEndTime = 2400;
    EXPECT_FALSE(group.HasSameRequest(scrolled));
    // The end is put back so that the flag is the one remaining difference.
    scrolled.visibelEndTime = 2000;
    scrolled.videoIsRevplay = true;
    EXPECT_FALSE(group.HasSameRequest(scrolled));

    group.RemoveSampler(first);
    EXPECT_EQ(10u, group.PendingSlots().size());  // the near clip's slots stand in for the first's
    group.RemoveSampler(near);
    group.RemoveSampler(apart);
    EXPECT_TRUE(group.PendingSlots().empty());
    // The request itself is unchanged, but without its sampler the group no longer knows it.
    EXPECT_FALSE(group.HasSameRequest(first));
}

// A frame takes two ways at once: to the samplers, which report it if it fits a slot, and into the
// group's cache, which takes it in either case and has a limit.
TEST_F(ThumbGroupTest, FramesReachTheSamplersAndTheBoundedCache) {
    Receiver receiver;
    const TaskDecArg request = Request(VideoBlock(), &receiver, 0, 2000);
    CDecTaskGroup group(MakeTaskDecKey(request), request, FakeSampler::Factory());
    DecodedFrame frame;
    frame.width = 2;
    frame.height = 1;
    frame.bytesPerRow = 6;
    frame.bufferSize = 6;
    frame.pixels.assign(6, 9);
    // It is 2 ms off, inside the 5 ms tolerance, so the sampler accepts it and the callback fires
    // before AddFrame returns.
    frame.mediaTime = 0.802;  // the slot at 800 ms
    frame.position = 800;
    group.AddFrame(frame);
    ASSERT_EQ(1u, receiver.FrameCount());
    EXPECT_EQ(800, receiver.frames[0].position);
    ASSERT_EQ(1u, group.ReadyFrames(request).size());
    EXPECT_EQ(1u, group.GetFrameCount());

    for (int i = 1; i <= 201; ++i) {
        // Times from 101 to 301 s match no slot, so these frames fill the cache without reaching
        // the receiver.
        frame.mediaTime = 100.0 + i;
        group.AddFrame(frame);
    }
    // 201 cached, then one more: the six oldest go first.
    EXPECT_EQ(196u, group.GetFrameCount());
    // The cache held 0.802 and 101 to 200, 201 frames. Adding the last drops 0.802 and 101 to 105,
    // so 106 is in front and 201 - 6 + 1 = 196 remain.
    EXPECT_DOUBLE_EQ(106.0, group.GetFrames().front()->mediaTime);
    EXPECT_DOUBLE_EQ(301.0, group.GetFrames().back()->mediaTime);
    EXPECT_EQ(1u, receiver.FrameCount());

    // The cache survives without samplers, so a later clip of the source can use it. Ready frames
    // belong to a sampler and are gone with it.
    group.ClearSamplers();
    EXPECT_EQ(0u, group.GetSamplerCount());
    EXPECT_EQ(196u, group.GetFrameCount());
    EXPECT_TRUE(group.ReadyFrames(request).empty());
}

// ---- manager ----------------------------------------------------------------------------------------

// Holds scripted tasks inside their decoding step until opened or cancelled.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    // Called on the worker's side, once per picture. The count of waiters lets a test know that a
    // task really is inside its decoding step before it changes anything.
    void Wait(const CDecTask& task) {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        changed.notify_all();
        // Cancelling a task does not signal this condition variable, so the state is polled every
        // 2 ms. A wait without a timeout would keep a cancelled task here until the gate opens.
        while (!open && task.GetState() != CDecTask::STATE_ENDED) {
            changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        --waiting;
    }
    // The gate stays open, so tasks started later pass without stopping.
    void Open() {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        changed.notify_all();
    }
    bool WaitForWaiter() {
        return WaitUntil([this] {
            std::lock_guard<std::mutex> guard(mutex);
            return waiting > 0;
        });
    }
};

// Waveform functions whose generation blocks until the task is cancelled (or `release` is set).
struct BlockingWave {
    // Static because the manager takes plain function pointers, which cannot carry state. They are
    // atomic since workers write them while the test thread reads.
    static inline std::atomic<bool> started{false};
    static inline std::atomic<bool> release{false};
    static inline std::atomic<int> reads{0};

    // Returns false if it was cancelled, and no samples are read after that; the tests check it
    // through `reads`.
    static bool Generate(const AudioThumbSource&, const std::string&, const std::atomic<bool>* cancel) {
        started = true;
        // Ends on release or on cancel, whichever is seen first; a null cancel flag counts as not
        // cancelled.
        while (!release && !(cancel != nullptr && *cancel)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !(cancel != nullptr && *cancel);
    }
    static bool Get(std::vector<int8_t>& out, const AudioThumbSource&, const std::string&, bool, double startMs,
                    double endMs, double msPerPoint) {
        ++reads;
        // Two values per point: 500 ms at 10 ms per point gives 2 * 500 / 10 = 100 samples.
        out.assign(static_cast<size_t>(2 * (endMs - startMs) / msPerPoint), 3);
        return true;
    }
    // Has to be called before the manager starts work, as it wipes what the previous test left in
    // the shared flags. Without blocking, release is set from the start and generation returns at
    // once.
    static AudioThumbFunctions Functions(bool blocking) {
        started = false;
        release = !blocking;
        reads = 0;
        return {&Generate, &Get};
    }
};

// Works on real encoded clips. The files are made once for the suite because encoding is slow;
// resources, blocks and remembered tasks are new for each test.
class ThumbManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        ASSERT_TRUE(thumbtest::MakeLevelsClip(File("levels.mp4")));
        ASSERT_TRUE(thumbtest::MakeLevelsClip(File("other.mp4")));
        // The added sound is mapped ahead of the picture, so in this file the video is not the
        // first stream. That makes the picture tasks depend on the right stream index.
        ASSERT_TRUE(thumbtest::MakeLevelsClip(File("voiced.mov"), "sine=frequency=440:duration=2"));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string File(const std::string& name) { return media_->File(name); }

    void SetUp() override {
        // 0 and 1 are pictures alone, 2 has sound too.
        for (const char* name : {"levels.mp4", "other.mp4", "voiced.mov"}) {
            // The first two files have the same content but different paths, so they serve as two
            // sources.
            resources_.emplace_back(CreateMediaFileResource(nullptr, File(name).c_str(), nullptr));
            ASSERT_NE(nullptr, resources_.back());
        }
    }

    // Calling it twice with the same number gives two clips of one source, which the manager
    // should put into one group.
    MediaFileBlock* Block(int resource = 0) {
        blocks_.push_back(std::make_unique<MediaFileBlock>(resources_[static_cast<size_t>(resource)].get()));
        blocks_.back()->InitAttribute();
        return blocks_.back().get();
    }

    // A factory of scripted tasks that give a picture for every slot but wait at the gate first.
    CDecTaskManager::VideoTaskFactory GatedTasks(Gate& gate) {
        // The factory keeps references to the fixture and the gate, so the gate is declared ahead
        // of the manager in the tests and outlives it.
        return [this, &gate](const TaskDecVideoArg& arg) {
            auto task = std::make_shared<thumbtest::ScriptedVideoTask>(
                arg, [&gate](thumbtest::ScriptedVideoTask& self, double, double, DecodedFrame& out) {
                    // On cancellation the wait returns and a picture is still filled in. It is
                    // then up to the task and the manager not to deliver it, which the cancel
                    // tests rely on.
                    gate.Wait(self);
                    thumbtest::ScriptedVideoTask::GivePicture(out);
                });
            std::lock_guard<std::mutex> guard(madeMutex_);
            made_.push_back(task);
            return task;
        };
    }
    // Real picture tasks, remembered.
    CDecTaskManager::VideoTaskFactory CountedTasks() {
        return [this](const TaskDecVideoArg& arg) {
            auto task = std::make_shared<CDecVideoTask>(arg);
            std::lock_guard<std::mutex> guard(madeMutex_);
            made_.push_back(task);
            return task;
        };
    }
    // Returns a copy taken under the lock. The shared pointers keep finished tasks alive, so their
    // state and slots can be examined after the manager has dropped them.
    std::vector<std::shared_ptr<CDecVideoTask>> Made() {
        std::lock_guard<std::mutex> guard(madeMutex_);
        return made_;
    }

    static fwtest::TempFolder* media_;
    std::vector<std::unique_ptr<MediaFileResource>> resources_;
    std::vector<std::unique_ptr<MediaFileBlock>> blocks_;
    std::mutex madeMutex_;
    std::vector<std::shared_ptr<CDecVideoTask>> made_;
};

fwtest::TempFolder* ThumbManagerTest::media_ = nullptr;

// Such requests must leave no trace: no frames returned, no group, no waveform record, no task. A
// record left behind could make a later valid request look as if it were already served.
TEST_F(ThumbManagerTest, RequestsThatCannotBeServedStartNothing) {
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), CountedTasks());
    Receiver receiver;
    MediaFileBlock* block = Block();
    TaskDecArg hidden = Request(block, &receiver, -1, 2000);
    // Asks for both kinds, so the negative start has to stop the waveform as well as the pictures.
    hidden.taskType = TaskDecArg::TASK_BOTH;
    TaskDecArg hiddenEnd = Request(block, &receiver, 0, -1);
    TaskDecArg noBlock = Request(nullptr, &receiver, 0, 2000);
    TaskDecArg realTime = Request(block, &receiver, 0, 2000);
    // Leaves the seek time and the clip's range at their defaults; the seek tests below fill them
    // in.
    realTime.taskType = TaskDecArg::TASK_REALTIME;
    TaskDecArg unknown = Request(block, &receiver, 0, 2000);
    unknown.taskType = 9;
    for (const TaskDecArg& request : {hidden, hiddenEnd, noBlock, realTime, unknown}) {
        EXPECT_TRUE(manager.AddTask(request).empty());
    }
    EXPECT_EQ(0u, manager.GroupCount());
    EXPECT_EQ(0u, manager.AudioRecordCount());
    EXPECT_TRUE(manager.LiveTasks().empty());
    EXPECT_TRUE(Made().empty());
}

// The return value holds frames available at once, while pictures decoded later arrive through the
// callback. The test follows a source from an empty cache to a second clip that is partly served
// from it.
TEST_F(ThumbManagerTest, PicturesOfASourceAreDecodedOnceAndServedFromTheCache) {
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), CountedTasks());
    Receiver first;
    const TaskDecArg a = Request(Block(), &first, 0, 2000);
    EXPECT_TRUE(manager.AddTask(a).empty());
    ASSERT_TRUE(WaitUntil([&] { return first.FrameCount() == 5; }));
    {
        // The lock is kept to this block. Callbacks take it while the manager's lock is held, so
        // calling the manager with it in hand could deadlock.
        std::lock_guard<std::mutex> guard(first.mutex);
        for (const DecodedFrame& frame : first.frames) {
            EXPECT_EQ(64, frame.width);
            EXPECT_EQ(36, frame.height);
            // The slot's time lies on a frame: the frame before it is shown (time 0: the first).
            const int expected = frame.mediaTime == 0 ? 0 : static_cast<int>(std::lround(frame.mediaTime / 0.04)) - 1;
            // For example, 0.4 s / 0.04 is frame 10, so frame 9 is expected, whose luma is 20 + 4
            // * 9 = 56.
            EXPECT_EQ(expected, thumbtest::FrameIndexOf(frame)) << frame.mediaTime;
        }
    }
    // The source's task ends: its samplers go, the cache stays.
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
    ASSERT_TRUE(WaitUntil([&] {
        // Starts at 1 so that the wait succeeds only if a group is visited and has no samplers. A
        // group deleted along with its cache would time out.
        size_t samplers = 1;
        manager.VisitGroups([&](const CDecTaskGroup& group) { samplers = group.GetSamplerCount(); });
        return samplers == 0;
    }));
    ASSERT_EQ(1u, Made().size());

    // Another clip of the source over a longer range: the cached five at once, a task for the rest.
    Receiver second;
    // 2800 ms makes seven slots. Five are cached, and 2000 and 2400 are left for a new task; they
    // lie at and past the end of the two-second clip and still get a picture.
    const TaskDecArg b = Request(Block(), &second, 0, 2800);
    const DecodedFrameList ready = manager.AddTask(b);
    EXPECT_EQ(5u, ready.size());
    ASSERT_EQ(2u, Made().size());
    EXPECT_EQ(2u, Made()[1]->GetSlots().size());
    ASSERT_TRUE(WaitUntil([&] { return second.FrameCount() == 2; }));
    EXPECT_EQ(1u, manager.GroupCount());
    EXPECT_EQ(5u, first.FrameCount());  // the first clip's sampler is gone
}

TEST_F(ThumbManagerTest, SameAddTwiceAnswersFromTheSamplerWithoutNewWork) {
    Gate gate;
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), GatedTasks(gate));
    Receiver receiver;
    MediaFileBlock* block = Block();
    const TaskDecArg request = Request(block, &receiver, 0, 2000);
    manager.AddTask(request);
    // Without this the second request could arrive before the task has begun, and the test would
    // not cover a running one.
    ASSERT_TRUE(gate.WaitForWaiter());
    EXPECT_TRUE(manager.AddTask(request).empty());  // nothing decoded yet, and no second task
    EXPECT_EQ(1u, Made().size());
    EXPECT_EQ(1u, manager.LiveTaskCount(CDecTask::TYPE_VIDEO));

    // A second clip of the same source joins the running task.
    Receiver other;
    // Adds slots at 2000, 2400 and 2800. They are put into the running task, 5 + 3 = 8, instead of
    // starting a second decoder on the same file.
    manager.AddTask(Request(Block(), &other, 2000, 3200));
    EXPECT_EQ(1u, manager.GroupCount());
    EXPECT_EQ(1u, Made().size());
    EXPECT_EQ(8u, Made()[0]->GetSlots().size());
    gate.Open();
    // Each clip gets the pictures of its own range, though one task decodes them.
    ASSERT_TRUE(WaitUntil([&] { return receiver.FrameCount() == 5 && other.FrameCount() == 3; }));
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
}

// A new zoom changes the slot spacing for the whole timeline, so tasks of other clips and sources
// are cancelled too, not just those of the clip in the request.
TEST_F(ThumbManagerTest, ZoomChangeCancelsEverythingAndStartsOver) {
    Gate gate;
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(true), GatedTasks(gate));
    Receiver receiver;
    TaskDecArg both = Request(Block(2), &receiver, 0, 2000);
    both.taskType = TaskDecArg::TASK_BOTH;
    manager.AddTask(both);
    manager.AddTask(Request(Block(1), &receiver, 0, 2000));
    ASSERT_TRUE(WaitUntil([] { return BlockingWave::started.load(); }));
    const auto before = manager.LiveTasks();
    // Pictures and waveform of the voiced clip, plus the pictures of the other file.
    ASSERT_EQ(3u, before.size());
    EXPECT_EQ(2u, manager.GroupCount());

    // 10.0 to 10.2 is beyond the 0.1 limit. The old tasks have ended by the time the call returns,
    // and one group with one picture task is built anew.
    manager.AddTask(Request(Block(2), &receiver, 0, 2000, 10.2));
    for (const auto& task : before) {
        EXPECT_EQ(CDecTask::STATE_ENDED, task->GetState());
    }
    EXPECT_EQ(1u, manager.GroupCount());
    EXPECT_EQ(1u, manager.LiveTaskCount(CDecTask::TYPE_VIDEO));
    // A change below 0.1 keeps the groups.
    manager.AddTask(Request(Block(1), &receiver, 0, 2000, 10.25));
    EXPECT_EQ(2u, manager.GroupCount());
    gate.Open();
}

// Removing a clip takes its slots out of the shared task, and the task is cancelled when the last
// clip goes.
TEST_F(ThumbManagerTest, RemoveHandsTheRestOverOrCancels) {
    Gate gate;
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), GatedTasks(gate));
    Receiver receiver;
    const TaskDecArg a = Request(Block(), &receiver, 0, 2000);
    const TaskDecArg b = Request(Block(), &receiver, 2000, 4000);
    manager.AddTask(a);
    manager.AddTask(b);
    ASSERT_TRUE(gate.WaitForWaiter());
    ASSERT_EQ(1u, Made().size());
    const auto task = Made()[0];
    EXPECT_EQ(10u, task->GetSlots().size());

    // The running task is narrowed from ten slots to the five of the first clip, without being
    // restarted.
    manager.RemoveTask(b);
    EXPECT_EQ(5u, task->GetSlots().size());
    EXPECT_NE(CDecTask::STATE_ENDED, task->GetState());
    manager.RemoveTask(a);
    EXPECT_EQ(CDecTask::STATE_ENDED, task->GetState());
    // An ended task remains listed until its worker has left it, hence the wait. The gate stays
    // shut: it lets a cancelled task go by itself.
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTasks().empty(); }));
    EXPECT_EQ(0u, receiver.FrameCount());
}

// The clip is the silent levels.mp4, so a plain waveform request is served without asking whether
// the file has sound. The test after this one shows that a request for both kinds does ask.
TEST_F(ThumbManagerTest, WaveformsPerClip) {
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), CountedTasks());
    Receiver receiver;
    TaskDecArg wave = Request(Block(), &receiver, 0, 500);
    wave.taskType = TaskDecArg::TASK_WAVE;
    manager.AddTask(wave);
    ASSERT_TRUE(WaitUntil([&] { return receiver.WaveCount() == 1; }));
    {
        std::lock_guard<std::mutex> guard(receiver.mutex);
        EXPECT_EQ(0, receiver.waves[0].start);
        EXPECT_EQ(500, receiver.waves[0].end);
        EXPECT_EQ(100u, receiver.waves[0].samples.size());
    }
    // Delivered: the record goes, so the same request asks again.
    ASSERT_TRUE(WaitUntil([&] { return manager.AudioRecordCount() == 0; }));
    // Pictures come from a cache the second time, but a waveform is worked out again, because the
    // record has gone with its delivery.
    manager.AddTask(wave);
    ASSERT_TRUE(WaitUntil([&] { return receiver.WaveCount() == 2; }));
    EXPECT_TRUE(Made().empty());
}

// A main-row clip asks for its pictures and its waveform at every scroll and zoom: a file without a
// sound stream gets its pictures and no waveform work (each ask opened and probed the file and logged
// that it has no sound), a file with sound both.
TEST_F(ThumbManagerTest, AFileWithoutSoundIsAskedForNoWaveform) {
    // Blocking functions make a wrongly started waveform visible: it would set the flag and stay
    // alive.
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(true), CountedTasks());
    Receiver receiver;
    for (int zoom = 0; zoom < 3; ++zoom) {
        // Steps of 1.0 in zoom exceed the 0.1 limit, so each round starts over and could ask for
        // the waveform again.
        TaskDecArg silent = Request(Block(0), &receiver, 0, 2000, 10.0 + zoom);
        silent.taskType = TaskDecArg::TASK_BOTH;
        manager.AddTask(silent);
    }
    EXPECT_EQ(0u, manager.AudioRecordCount());
    EXPECT_EQ(0u, manager.LiveTaskCount(CDecTask::TYPE_AUDIO));
    EXPECT_FALSE(BlockingWave::started.load());
    ASSERT_TRUE(WaitUntil([&] { return receiver.FrameCount() > 0; })) << "the pictures are still decoded";

    TaskDecArg voiced = Request(Block(2), &receiver, 0, 2000);
    voiced.taskType = TaskDecArg::TASK_BOTH;
    manager.AddTask(voiced);
    // The record can be counted reliably because generation cannot finish before the release
    // below.
    EXPECT_EQ(1u, manager.AudioRecordCount());
    ASSERT_TRUE(WaitUntil([] { return BlockingWave::started.load(); }));
    BlockingWave::release = true;
    ASSERT_TRUE(WaitUntil([&] { return receiver.WaveCount() == 1; }));
}

// A range with equal start and end means that nothing of the waveform is visible. It is not
// ignored like a negative range but cancels what the clip has running.
TEST_F(ThumbManagerTest, EmptyWaveRangeCancelsTheClipsTask) {
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(true));
    Receiver receiver;
    MediaFileBlock* block = Block();
    TaskDecArg wave = Request(block, &receiver, 0, 500);
    wave.taskType = TaskDecArg::TASK_WAVE;
    manager.AddTask(wave);
    ASSERT_TRUE(WaitUntil([] { return BlockingWave::started.load(); }));
    const auto tasks = manager.LiveTasks();
    ASSERT_EQ(1u, tasks.size());

    TaskDecArg empty = wave;
    empty.visibelStartTime = 300;
    empty.visibelEndTime = 300;
    manager.AddTask(empty);
    EXPECT_EQ(CDecTask::STATE_ENDED, tasks[0]->GetState());
    // The count per type leaves out ended tasks and is 0 at once, whereas the full list holds the
    // task until its worker returns.
    EXPECT_EQ(0u, manager.LiveTaskCount(CDecTask::TYPE_AUDIO));
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTasks().empty(); }));
    // Generation gave up with false, so the samples were not fetched and nothing was reported.
    EXPECT_EQ(0, BlockingWave::reads.load());
    EXPECT_EQ(0u, receiver.WaveCount());

    // A remove cancels a running one too.
    BlockingWave::started = false;
    // The cancelled request left no record behind, so the same range starts a new task.
    manager.AddTask(wave);
    ASSERT_TRUE(WaitUntil([] { return BlockingWave::started.load(); }));
    manager.RemoveTask(wave);
    EXPECT_EQ(0u, manager.AudioRecordCount());
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTasks().empty(); }));
    EXPECT_EQ(0u, receiver.WaveCount());
}

// A seek inside a clip: the one picture at the seek's time is decoded by the real task and sampler
// and answered with status 3, without touching the clip's strip; a seek outside the clip asks for
// nothing.
TEST_F(ThumbManagerTest, RealTimeRequestIsAnsweredWithItsOnePicture) {
    CDecTaskManager manager(TimelineThumbSampler::Factory(), BlockingWave::Functions(false), CountedTasks());
    Receiver receiver;
    MediaFileBlock* block = Block();
    TaskDecArg seek = Request(block, &receiver, 0, 2000);
    seek.taskType = TaskDecArg::TASK_REALTIME;
    // The clip's range is needed to decide whether the seek falls inside it: 5000 lies past the
    // end of a two-second clip, 1020 does not.
    seek.blockStartTime = block->GetStart();
    seek.blockEndTime = block->GetEnd();
    seek.realTime = 5000;
    EXPECT_TRUE(manager.AddTask(seek).empty());
    EXPECT_TRUE(Made().empty()) << "past the clip's end";
    seek.realTime = 1020;
    EXPECT_TRUE(manager.AddTask(seek).empty());
    ASSERT_TRUE(WaitUntil([&] { return receiver.RealTimeCount() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
    // The picture bypasses the source groups, so it neither uses nor fills their cache.
    EXPECT_EQ(0u, manager.GroupCount());
    EXPECT_EQ(1u, Made().size());
    std::lock_guard<std::mutex> guard(receiver.mutex);  // last: callbacks take it inside the manager's lock
    const DecodedFrame& picture = receiver.realTimeFrames.front();
    EXPECT_EQ(1020, picture.position);
    EXPECT_NEAR(1.02, picture.mediaTime, 1e-9);
    EXPECT_EQ(64, picture.width);
    EXPECT_EQ(36, picture.height);
    // 1.02 s / 0.04 is 25.5, in the middle of frame 25. Choosing a time between two frame starts
    // keeps rounding out of the result.
    EXPECT_EQ(25, thumbtest::FrameIndexOf(picture));
    EXPECT_TRUE(receiver.frames.empty()) << "no strip picture";
}

// A newer seek of the same clip replaces the picture asked before; a removed clip's seek answers
// nothing once RemoveTask has returned.
TEST_F(ThumbManagerTest, RealTimePicturesAreReplacedAndCancelled) {
    // The gate holds the first picture in its decoding step, so that the replacement and the
    // removal meet running work.
    Gate gate;
    CDecTaskManager manager(TimelineThumbSampler::Factory(), BlockingWave::Functions(false), GatedTasks(gate));
    Receiver receiver;
    MediaFileBlock* block = Block();
    TaskDecArg seek = Request(block, &receiver, 0, 2000);
    seek.taskType = TaskDecArg::TASK_REALTIME;
    seek.blockStartTime = block->GetStart();
    seek.blockEndTime = block->GetEnd();
    seek.realTime = 500;
    manager.AddTask(seek);
    ASSERT_TRUE(gate.WaitForWaiter());
    seek.realTime = 1500;
    manager.AddTask(seek);  // the first is cancelled while it waits
    // An ordinary picture request for the same block: the removal goes by the clip and also
    // reaches its seek.
    TaskDecArg removal = Request(block, &receiver, 0, 2000);
    manager.RemoveTask(removal);  // the clip goes: the second is cancelled too
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
    // Both tasks were made and the gate is open, so a missing cancellation would show up here as a
    // delivered picture.
    EXPECT_EQ(0u, receiver.RealTimeCount());
    EXPECT_EQ(2u, Made().size());

    // Removal does not bar the clip: a later seek is served as before, and its position shows that
    // it is not one of the cancelled ones.
    seek.realTime = 800;
    manager.AddTask(seek);
    ASSERT_TRUE(WaitUntil([&] { return receiver.RealTimeCount() == 1; }));
    std::lock_guard<std::mutex> guard(receiver.mutex);
    EXPECT_EQ(800, receiver.realTimeFrames.front().position);
}

// A block removed (and freed) elsewhere: its sampler leaves the group and the running task keeps
// only the other clips' slots; the block is never read (ASan would see it).
TEST_F(ThumbManagerTest, AForgottenBlockIsDroppedByItsAddressAlone) {
    Gate gate;
    CDecTaskManager manager(FakeSampler::Factory(), BlockingWave::Functions(false), GatedTasks(gate));
    Receiver receiver;
    auto gone = std::make_unique<MediaFileBlock>(resources_[0].get());
    ASSERT_TRUE(gone->InitAttribute());
    MediaFileBlock* kept = Block();
    // This clip has slots from 0 to 1600 ms and the kept one from 2000 to 3600, so a media time
    // tells which clip a slot or frame belongs to.
    manager.AddTask(Request(gone.get(), &receiver, 0, 2000));
    manager.AddTask(Request(kept, &receiver, 2000, 4000));
    ASSERT_TRUE(gate.WaitForWaiter());
    size_t samplers = 0;
    manager.VisitGroups([&](const CDecTaskGroup& group) { samplers += group.GetSamplerCount(); });
    ASSERT_EQ(2u, samplers);

    // The address is saved before the block is freed, since ForgetBlock compares addresses and
    // needs nothing from the object.
    const BlockBase* address = gone.get();
    gone.reset();
    manager.ForgetBlock(address);
    samplers = 0;
    manager.VisitGroups([&](const CDecTaskGroup& group) { samplers += group.GetSamplerCount(); });
    EXPECT_EQ(1u, samplers);
    ASSERT_EQ(1u, Made().size());
    const ThumbSlotList left = Made().front()->GetSlots();
    EXPECT_FALSE(left.empty());
    for (const auto& slot : left) {
        EXPECT_GE(slot->mediaTime, 2.0) << "only the kept clip's slots";
    }
    // The worker may be at the gate with a slot of the forgotten clip. Its picture then finds no
    // sampler and must not be reported.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
    std::lock_guard<std::mutex> guard(receiver.mutex);
    EXPECT_FALSE(receiver.frames.empty());
    for (const DecodedFrame& frame : receiver.frames) {
        EXPECT_GE(frame.mediaTime, 2.0) << "nothing reported for the forgotten clip";
    }
}

// Destroys managers that have pictures and waveforms in progress, using the real tasks and
// waveform functions. The destructor has to stop the callbacks before it returns.
TEST_F(ThumbManagerTest, DestroyedMidWorkRepeatedly) {
    ScratchDir cache;
    for (int round = 0; round < 6; ++round) {
        Receiver receiver;
        {
            CDecTaskManager manager(FakeSampler::Factory());
            for (int i = 0; i < 4; ++i) {
                // Alternates between two sources and varies the length of the range, so that the
                // work differs from clip to clip.
                TaskDecArg request = Request(Block(i % 2 == 0 ? 2 : 1), &receiver, 0, 2000 + 400 * i);
                request.taskType = TaskDecArg::TASK_BOTH;
                request.tempFilePath = cache.path() + "/";
                manager.AddTask(request);
            }
            // From 0 to 15 ms over the six rounds, so that the destructor meets the work at
            // different stages.
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        }
        // Nothing reaches the receiver once the manager is gone.
        const size_t frames = receiver.FrameCount();
        // Leaves time for a late callback, which would raise the count taken just before.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(frames, receiver.FrameCount());
    }
}

// ---- thread pool ------------------------------------------------------------------------------------

TEST(ThreadPoolTest, ThreadCountIsClamped) {
    // Counts below 1 become 1, so that a pool can run its jobs, and 256 is the upper limit.
    for (const auto& [asked, got] : std::vector<std::pair<int, int>>{{0, 1}, {-2, 1}, {3, 3}, {300, 256}}) {
        ThreadPool pool(asked);
        EXPECT_EQ(got, pool.threadCount()) << asked;
    }
}

TEST(ThreadPoolTest, RunsJobsAndRefusesThemOnceStopped) {
    ThreadPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) {
        pool.commit([&ran] { ++ran; });
    }
    // All jobs have to be done before the stop, because stopping drops what is still queued.
    ASSERT_TRUE(WaitUntil([&] { return ran == 20; }));
    pool.stop();
    // A try block instead of a throw assertion, since the text of the exception is checked as
    // well.
    try {
        pool.commit([] {});
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("commit on ThreadPool is stopped.", error.what());
    }
}

TEST(ThreadPoolTest, StoppingDropsQueuedJobs) {
    std::atomic<int> ran{0};
    // Shared by the ten queued jobs, so the weak pointer expires only when their copies have been
    // destroyed, whether the jobs ran or not.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        ThreadPool pool(1);
        // Keeps the single thread busy for 50 ms, so the jobs behind it are still queued when the
        // pool is destroyed.
        pool.commit([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++ran;
        });
        for (int i = 0; i < 10; ++i) {
            pool.commit([&ran, token] { ++ran; });
        }
        // Gives up the test's own share; otherwise the token would live on and say nothing about
        // the jobs.
        token.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 11 would mean that the destructor ran the whole queue. The exact number depends on timing,
    // so it is not checked.
    EXPECT_LT(ran.load(), 11);
    EXPECT_TRUE(watch.expired());  // the dropped jobs were destroyed
}

}  // namespace
