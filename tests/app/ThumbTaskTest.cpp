// The timeline's decode tasks: source keys, the decoder thread budget, the picture task over real
// clips (frames told apart by their grey level) and the waveform task with scripted and real
// waveform functions.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ThumbFakes.h"
#include "app/CDecAudioTask.h"
#include "app/CDecVideoTask.h"
#include "app/CreateMediaFileResource.h"
#include "attr/CubicBezierUtil.h"
#include "attr/ISpeedAttribute.h"
#include "attr/MediaAttribute.h"
#include "audioeditor/AudioThumb.h"
#include "model/MediaFileBlock.h"
#include "support/ModelDoubles.h"
#include "support/ProbedMediaFile.h"
#include "support/ScratchDir.h"

namespace {

using thumbtest::FrameIndexOf;

// What a video task handed over.
struct VideoLog {
    std::mutex mutex;
    std::vector<DecodedFrame> frames;
    int done = 0;

    // A static function that gets the log through the user pointer. The frame is copied by value,
    // so the log doesn't depend on what becomes of the shared one afterwards.
    static void OnFrame(void* user, const TaskDecKey&, const DecodedFramePtr& frame) {
        auto* log = static_cast<VideoLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        log->frames.push_back(*frame);
    }
    static void OnDone(void* user, const TaskDecKey&) {
        auto* log = static_cast<VideoLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        ++log->done;
    }
};

// Runs picture tasks on the test's own thread against small clips encoded once for the suite. In
// the levels clips the grey level tells a frame's number, so a test can name the exact frame a
// slot received.
class ThumbTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        media_ = new fwtest::TempFolder();
        ASSERT_TRUE(thumbtest::MakeLevelsClip(File("levels.mp4")));
        // Audio first, video second.
        ASSERT_TRUE(thumbtest::MakeLevelsClip(File("audiofirst.mkv"), "sine=frequency=440:sample_rate=44100:d=2"));
        ASSERT_TRUE(fwtest::MakeAudioOnly(File("tone.wav"), 2.0));
    }
    static void TearDownTestSuite() {
        delete media_;
        media_ = nullptr;
    }
    static std::string File(const std::string& name) { return media_->File(name); }

    // Positions count up by 1000 in the order of the times, so a delivered frame can be traced
    // back to its slot. The slots are shared pointers: the task's copy of the argument refers to
    // the same slots, and a test that keeps its own argument can read their done flags after the
    // run.
    static TaskDecVideoArg Arg(const std::string& path, const std::vector<double>& mediaTimes, int rotation = 0,
                               int stream = -1) {
        TaskDecVideoArg arg;
        arg.key.path = path;
        arg.width = 32;
        arg.height = 18;
        arg.rotation = rotation;
        arg.streamIndex = stream;
        int64_t position = 0;
        for (double t : mediaTimes) {
            arg.slots.push_back(std::make_shared<ThumbSlot>(position, t));
            position += 1000;
        }
        return arg;
    }

    // Run works through the slots before it returns, so the log can be read without its lock
    // afterwards. The callbacks have to be set first, as they are called from within Run.
    static void Run(CDecVideoTask& task, VideoLog& log) {
        task.SetVideoCallbacks(&log, &VideoLog::OnFrame, &VideoLog::OnDone);
        task.Run();
    }

    static fwtest::TempFolder* media_;
};

fwtest::TempFolder* ThumbTaskTest::media_ = nullptr;

TEST(TaskDecKeyTest, EqualityTable) {
    TaskDecKey base;
    base.path = "/media/a.mp4";
    base.onePixtime = 10.0;
    base.blockH = 36.0;
    base.constantSpeed = 1.0;
    base.useSpeedAttr = true;
    struct Case {
        const char* what;
        std::function<void(TaskDecKey&)> change;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same", [](TaskDecKey&) {}, true},
        {"zoom +0.09", [](TaskDecKey& k) { k.onePixtime += 0.09; }, true},
        {"zoom +0.11", [](TaskDecKey& k) { k.onePixtime += 0.11; }, false},
        {"height +0.009", [](TaskDecKey& k) { k.blockH += 0.009; }, true},
        {"height +0.011", [](TaskDecKey& k) { k.blockH += 0.011; }, false},
        {"speed +0.009", [](TaskDecKey& k) { k.constantSpeed += 0.009; }, true},
        {"speed +0.011", [](TaskDecKey& k) { k.constantSpeed += 0.011; }, false},
        {"speed flag", [](TaskDecKey& k) { k.useSpeedAttr = false; }, false},
        {"reverse flag", [](TaskDecKey& k) { k.videoIsRevplay = true; }, false},
        {"digest", [](TaskDecKey& k) { k.speedCurveDigest[15] = 1; }, false},
        {"path", [](TaskDecKey& k) { k.path = "/media/b.mp4"; }, false},
    };
    for (const Case& c : cases) {
        TaskDecKey other = base;
        c.change(other);
        EXPECT_EQ(c.equal, base.Equals(other)) << c.what;
        EXPECT_EQ(c.equal, other.Equals(base)) << c.what;
    }
    // A key without a path equals nothing, not even itself, so requests without a media file can't
    // be taken for one another.
    TaskDecKey empty = base;
    empty.path.clear();
    EXPECT_FALSE(empty.Equals(empty));
    EXPECT_FALSE(empty.Equals(base));
    EXPECT_FALSE(base.Equals(empty));
}

// The rows fit budget / 2 - 1 in whole numbers, held between 1 and 6: 7 gives 2, 14 gives 6, 40
// would give 19 and stays at 6, and 0 or a negative budget still gives one thread.
TEST(TaskDecKeyTest, DecoderThreadBudget) {
    const std::vector<std::pair<int, int>> cases = {{0, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}, {14, 6},
                                                    {15, 6}, {16, 6}, {40, 6}, {-3, 1}};
    for (const auto& [budget, threads] : cases) {
        EXPECT_EQ(threads, DecoderThreadCount(budget)) << budget;
    }
}

// The key is built from the block's state at the time of the call, so changing the speed curve
// changes the key of the very same request.
TEST(TaskDecKeyTest, KeyFollowsTheClipsFileAndSpeed) {
    ScratchDir dir;
    const std::string path = dir / "clip.mp4";
    ASSERT_TRUE(fwtest::MakeVideoOnly(path, 1.0));
    std::unique_ptr<MediaFileResource> resource(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
    ASSERT_NE(nullptr, resource);
    MediaFileBlock block(resource.get());
    ASSERT_TRUE(block.InitAttribute());
    auto* speed = dynamic_cast<ISpeedAttribute*>(dynamic_cast<MediaAttribute*>(block.GetAttribute())->getSpeedAttribute());
    ASSERT_NE(nullptr, speed);

    TaskDecArg request;
    request.blockRes = &block;
    request.onePixtime = 12.5;
    request.blockH = 36;
    request.videoIsRevplay = true;
    TaskDecKey key = MakeTaskDecKey(request);
    EXPECT_EQ(path, key.path);
    EXPECT_DOUBLE_EQ(12.5, key.onePixtime);
    EXPECT_DOUBLE_EQ(36, key.blockH);
    EXPECT_TRUE(key.videoIsRevplay);
    EXPECT_DOUBLE_EQ(1.0, key.constantSpeed);
    // At constant speed the digest stays all zero and constantSpeed tells the speed; with a
    // varying curve it is the other way round.
    EXPECT_EQ((std::array<uint8_t, 16>{}), key.speedCurveDigest);

    // A varying curve: no constant speed, the curve's digest instead.
    CubicCurve* curve = speed->speedCurveCopy();
    // The curve is a copy: edits reach the clip through setSpeedCurve, and the copy still has to
    // be released afterwards.
    ASSERT_NE(nullptr, curve);
    ASSERT_EQ(0, SetCurvePreset(curve, 8));
    ASSERT_TRUE(speed->setSpeedCurve(curve));
    speed->releaseSpeedCurve(curve);
    key = MakeTaskDecKey(request);
    EXPECT_EQ(0.0, key.constantSpeed);
    EXPECT_NE((std::array<uint8_t, 16>{}), key.speedCurveDigest);
    EXPECT_TRUE(key.Equals(MakeTaskDecKey(request)));
    TaskDecArg constant = request;
    MediaFileBlock plain(resource.get());
    ASSERT_TRUE(plain.InitAttribute());
    constant.blockRes = &plain;
    EXPECT_FALSE(key.Equals(MakeTaskDecKey(constant)));

    // A block that is not a media file has no path.
    TaskDecArg none;
    EXPECT_TRUE(MakeTaskDecKey(none).path.empty());
}

// A task that can't deliver still reports done exactly once, so a caller that waits for it isn't
// left waiting. Cancelling before Run ends the task at once, and the later Run gives no frame,
// just the done call.
TEST_F(ThumbTaskTest, EmptyPathOrEarlyCancelEndsAtOnceWithOneDoneCall) {
    for (bool cancel : {false, true}) {
        VideoLog log;
        CDecVideoTask task(Arg(cancel ? File("levels.mp4") : "", {0.5}));
        if (cancel) {
            task.Cancel();
            EXPECT_EQ(CDecTask::STATE_ENDED, task.GetState());
        }
        Run(task, log);
        EXPECT_EQ(1, log.done) << cancel;
        EXPECT_TRUE(log.frames.empty()) << cancel;
        EXPECT_EQ(CDecTask::STATE_ENDED, task.GetState());
    }
}

TEST_F(ThumbTaskTest, FileWithoutVideoGivesNoPicture) {
    VideoLog log;
    CDecVideoTask task(Arg(File("tone.wav"), {0.0, 0.5}));
    Run(task, log);
    EXPECT_EQ(1, log.done);
    EXPECT_TRUE(log.frames.empty());
    EXPECT_EQ(-1, task.GetStreamIndex());
}

// Neither -1 nor 7 names a stream of this file. Its stream 0 is audio, so the task has to go by
// the stream types and arrive at 1. The slot at 0.2 s is exactly frame 5 and takes the one before
// it, 4.
TEST_F(ThumbTaskTest, UnknownStreamIndexTakesTheFirstVideoStream) {
    for (int stream : {-1, 7}) {
        VideoLog log;
        CDecVideoTask task(Arg(File("audiofirst.mkv"), {0.2}, 0, stream));
        Run(task, log);
        EXPECT_EQ(1, task.GetStreamIndex()) << stream;
        ASSERT_EQ(1u, log.frames.size()) << stream;
        EXPECT_EQ(4, FrameIndexOf(log.frames[0]));
    }
}

// Width and height in the argument are the size before turning, so scaling comes first and the
// transpose after it turns 32x18 into 18x32. At 180 the two flips keep the size.
TEST_F(ThumbTaskTest, RotationTurnsThePictureInTheFilterGraph) {
    struct Case {
        int rotation;
        std::string description;
        int width;
        int height;
    };
    for (const Case& c : {Case{0, "scale=32:18", 32, 18}, Case{90, "scale=32:18,transpose=clock", 18, 32},
                          Case{270, "scale=32:18,transpose=cclock", 18, 32},
                          Case{180, "scale=32:18,hflip,vflip", 32, 18}}) {
        VideoLog log;
        CDecVideoTask task(Arg(File("levels.mp4"), {0.4}, c.rotation));
        Run(task, log);
        EXPECT_EQ(c.description, task.GetFilterDescription());
        ASSERT_EQ(1u, log.frames.size()) << c.rotation;
        const DecodedFrame& frame = log.frames[0];
        EXPECT_EQ(c.width, frame.width) << c.rotation;
        EXPECT_EQ(c.height, frame.height) << c.rotation;
        // Rows are packed, three bytes a pixel with no padding: 96 bytes at width 32, 54 at width
        // 18, 1728 for the picture either way.
        EXPECT_EQ(3 * c.width, frame.bytesPerRow);
        EXPECT_EQ(3 * c.width * c.height, frame.bufferSize);
        EXPECT_EQ(static_cast<size_t>(frame.bufferSize), frame.pixels.size());
        EXPECT_EQ(9, FrameIndexOf(frame));
    }
}

TEST_F(ThumbTaskTest, EachSlotGetsTheLastFrameBeforeItsTime) {
    // Frame n lies at n x 0.04 s. Slots between frames, exactly on frames, forward and back.
    struct Case {
        double mediaTime;
        int frame;
    };
    const std::vector<Case> cases = {{0.0, 0},  {0.5, 12},  {0.6, 14},  {0.62, 15}, {1.3, 32},
                                     {0.2, 4},  {1.9, 47},  {0.02, 0},  {1.0, 24},  {1.02, 25}};
    std::vector<double> times;
    for (const Case& c : cases) {
        times.push_back(c.mediaTime);
    }
    VideoLog log;
    CDecVideoTask task(Arg(File("levels.mp4"), times));
    Run(task, log);
    ASSERT_EQ(cases.size(), log.frames.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Frames come in slot order, not in time order, and carry the slot's time: the slot at 0.5
        // reports 0.5, though its frame lies at 0.48.
        EXPECT_DOUBLE_EQ(cases[i].mediaTime, log.frames[i].mediaTime);
        EXPECT_EQ(static_cast<int64_t>(i) * 1000, log.frames[i].position);
        EXPECT_EQ(cases[i].frame, FrameIndexOf(log.frames[i])) << "slot at " << cases[i].mediaTime;
    }
}

// A file cut short keeps its declared length: slots past the cut get no picture (not the last frame
// the file still holds, nor the first one after a retry seeks back to 0). In an intact file a slot
// within the last frame's time, or past the video's declared end, still gets the last frame.
TEST_F(ThumbTaskTest, SlotsWhereAFileWasCutOffGetNoPicture) {
    // The levels clip with a stripe of noise on the left, so that every frame has about the same
    // size and half the file holds about its first second.
    const std::string whole = File("levels-noise.mp4");
    // -qp 0 is lossless, so the noise keeps its full cost, while the rest of the picture holds the
    // level 20 + 4 x frame number. +faststart moves the index to the front of the file; without it
    // the cut would take the index away and the half file couldn't be opened.
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i",
                                   "color=black:s=64x36:r=25:d=2,format=yuv420p,"
                                   "geq=lum='if(lt(X,16),random(1)*255,20+4*N)':cb=128:cr=128",
                                   "-pix_fmt", "yuv420p", "-c:v", "libx264", "-qp", "0", "-g", "12", "-bf", "0",
                                   "-movflags", "+faststart", whole}));
    const std::string cut = File("levels-noise-cut.mp4");
    std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);

    struct Case {
        std::string path;
        double mediaTime;
        int frame;  // -1: no picture
    };
    // 0.3 s is 7.5 frames, so frame 7; 1.99 s is 49.75, so the last one, 49, which 2.5 s gets as
    // well. In the cut file 1.5 and 1.9 lie past the first second that is left.
    const std::vector<Case> cases = {
        {whole, 0.3, 7}, {whole, 1.99, 49}, {whole, 2.5, 49},
        {cut, 0.3, 7},   {cut, 1.5, -1},    {cut, 1.9, -1},
    };
    for (const Case& c : cases) {
        VideoLog log;
        TaskDecVideoArg arg = Arg(c.path, {c.mediaTime});
        CDecVideoTask task(arg);
        Run(task, log);
        EXPECT_EQ(1, log.done);
        // Done means dealt with, not found: a slot without a picture is marked too.
        EXPECT_TRUE(arg.slots[0]->done) << c.path << " " << c.mediaTime;
        if (c.frame < 0) {
            // The message is built only when the expectation fails, which is when frames[0]
            // exists.
            EXPECT_TRUE(log.frames.empty()) << c.path << " " << c.mediaTime << ": frame " << FrameIndexOf(log.frames[0]);
        } else {
            ASSERT_EQ(1u, log.frames.size()) << c.path << " " << c.mediaTime;
            EXPECT_EQ(c.frame, FrameIndexOf(log.frames[0])) << c.path << " " << c.mediaTime;
        }
    }
}

// Each try has a start time and the slot's own time. The start moves back 1 s a try and stops at
// 0: 2.5, 1.5, 0.5, 0.0, 0.0. After the fifth the slot is given up and the next one, 0.3, is still
// served.
TEST_F(ThumbTaskTest, SlotWithoutPictureIsTriedFiveTimesThenDone) {
    TaskDecVideoArg arg = Arg(File("levels.mp4"), {2.5, 0.3});
    auto task = std::make_shared<thumbtest::ScriptedVideoTask>(
        arg, [](thumbtest::ScriptedVideoTask&, double, double mediaTime, DecodedFrame& out) {
            if (mediaTime < 1.0) {
                thumbtest::ScriptedVideoTask::GivePicture(out);
            }
        });
    VideoLog log;
    Run(*task, log);
    const std::vector<std::pair<double, double>> expected = {{2.5, 2.5}, {1.5, 2.5}, {0.5, 2.5}, {0.0, 2.5},
                                                             {0.0, 2.5}, {0.3, 0.3}};
    EXPECT_EQ(expected, task->Calls());
    EXPECT_TRUE(arg.slots[0]->done);
    EXPECT_TRUE(arg.slots[1]->done);
    ASSERT_EQ(1u, log.frames.size());
    EXPECT_DOUBLE_EQ(0.3, log.frames[0].mediaTime);
    EXPECT_EQ(1, log.done);
}

// The list is swapped while the picture for 0.1 is being read. That picture is still delivered,
// then the task starts at the head of the new list, 1.5, and doesn't go on to 0.2.
TEST_F(ThumbTaskTest, NewSlotListTakesEffectAtTheNextSlot) {
    TaskDecVideoArg arg = Arg(File("levels.mp4"), {0.1, 0.2, 0.3});
    const ThumbSlotList replacement = {std::make_shared<ThumbSlot>(5000, 1.5), std::make_shared<ThumbSlot>(6000, 1.6)};
    auto task = std::make_shared<thumbtest::ScriptedVideoTask>(
        arg, [&](thumbtest::ScriptedVideoTask& self, double, double mediaTime, DecodedFrame& out) {
            if (mediaTime == 0.1) {
                // This call comes from inside the read, so a plain lock held over the read and
                // wanted by SetSlots too would hang the test.
                self.SetSlots(replacement);  // as the manager does while the task runs
            }
            thumbtest::ScriptedVideoTask::GivePicture(out);
        });
    VideoLog log;
    Run(*task, log);
    const std::vector<std::pair<double, double>> expected = {{0.1, 0.1}, {1.5, 1.5}, {1.6, 1.6}};
    EXPECT_EQ(expected, task->Calls());
    ASSERT_EQ(3u, log.frames.size());
    EXPECT_EQ(6000, log.frames[2].position);
    EXPECT_FALSE(arg.slots[1]->done);  // dropped with the old list
}

// The picture is there when the cancel comes, yet it isn't handed over, and 0.2 and 0.3 are not
// tried. The done call survives the cancel.
TEST_F(ThumbTaskTest, CancelDuringRunStopsAtTheNextSlot) {
    TaskDecVideoArg arg = Arg(File("levels.mp4"), {0.1, 0.2, 0.3});
    auto task = std::make_shared<thumbtest::ScriptedVideoTask>(
        arg, [](thumbtest::ScriptedVideoTask& self, double, double, DecodedFrame& out) {
            thumbtest::ScriptedVideoTask::GivePicture(out);
            self.Cancel();
        });
    VideoLog log;
    Run(*task, log);
    EXPECT_EQ(1u, task->Calls().size());
    EXPECT_TRUE(log.frames.empty());  // the callback was cleared by the cancel
    EXPECT_EQ(1, log.done);
}

// The clip is just five frames long (0.2 s at 25 a second). A decoder with several threads hands
// frames out late, so a picture may come only once the decoder is drained at the file's end.
TEST_F(ThumbTaskTest, LargeHevcDecodesInSoftware) {
    ScratchDir dir;
    const std::string path = dir / "large.mkv";
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=1920x1080:rate=25:d=0.2", "-c:v", "libx265",
                                   "-preset", "ultrafast", "-x265-params", "log-level=error", "-pix_fmt", "yuv420p",
                                   path}));
    VideoLog log;
    TaskDecVideoArg arg = Arg(path, {0.0, 0.1});
    arg.cpuThread = 8;
    CDecVideoTask task(arg);
    Run(task, log);
    ASSERT_EQ(2u, log.frames.size());
    EXPECT_EQ(32, log.frames[0].width);
    EXPECT_TRUE(log.frames[1].HasPixels());
}

// ---- waveform task ----------------------------------------------------------------------------------

struct WaveLog {
    std::mutex mutex;
    std::vector<AudioWaveData> waves;
    std::vector<TaskDecAudioArg> waveArgs;
    int done = 0;

    static void OnWave(void* user, const TaskDecAudioArg& arg, const AudioWaveData& wave) {
        auto* log = static_cast<WaveLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        log->waves.push_back(wave);
        log->waveArgs.push_back(arg);
    }
    static void OnDone(void* user, const TaskDecAudioArg&) {
        auto* log = static_cast<WaveLog*>(user);
        std::lock_guard<std::mutex> guard(log->mutex);
        ++log->done;
    }
};

// Scripted waveform functions: record their calls, run a hook while "generating".
struct ScriptedWave {
    // Static, because Generate and Get are static functions with no object to keep state in. The
    // state therefore outlives a test, and Functions() clears it.
    static inline std::function<void()> duringGenerate;
    static inline bool getSucceeds = true;
    static inline std::vector<std::pair<double, double>> ranges;
    static inline int generateCalls = 0;
    static inline std::vector<std::string> generated;  // the media paths, in order
    static inline std::vector<std::string> read;

    static bool Generate(const AudioThumbSource& source, const std::string&, const std::atomic<bool>*) {
        ++generateCalls;
        generated.push_back(source.mediaPath);
        if (duringGenerate) {
            duringGenerate();
        }
        return true;
    }
    static bool Get(std::vector<int8_t>& out, const AudioThumbSource& source, const std::string&, bool,
                    double startMs, double endMs, double msPerPoint) {
        ranges.emplace_back(startMs, endMs);
        read.push_back(source.mediaPath);
        // Two samples for each point: 500 ms at 10 ms a point gives 100. They are filled in even
        // when the read is to fail, so the task has to go by the result.
        out.assign(static_cast<size_t>(2 * (endMs - startMs) / msPerPoint), 5);
        return getSucceeds;
    }
    // Resets the script as well as naming the functions. A test therefore sets duringGenerate and
    // getSucceeds after it has built the task; set before, they would be wiped.
    static AudioThumbFunctions Functions() {
        duringGenerate = nullptr;
        getSucceeds = true;
        ranges.clear();
        generateCalls = 0;
        generated.clear();
        read.clear();
        return {&Generate, &Get};
    }
};

class WaveTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        resource_ = ProbedMediaFile::Make("/media/tone.wav", 10.0, [](std::vector<std::unique_ptr<CTrack>>& tracks) {
            tracks.push_back(ProbedMediaFile::Audio(0, 10.0));
        });
        block_ = std::make_unique<MediaFileBlock>(resource_.get());
        ASSERT_TRUE(block_->InitAttribute());
    }

    TaskDecAudioArg Arg(double start, double end) {
        TaskDecAudioArg arg;
        arg.blockRes = block_.get();
        // Takes the media's data from the block, so blockRes has to be set first.
        arg.TakeSource();
        arg.visibelStartTime = start;
        arg.visibelEndTime = end;
        arg.blockStartTime = 2000;
        arg.blockEndTime = 7000;
        arg.onePixtime = 10;
        arg.tempFilePath = "/cache";
        arg.useSpeedAttr = false;
        return arg;
    }

    std::unique_ptr<ProbedMediaFile> resource_;
    std::unique_ptr<MediaFileBlock> block_;
};

// The visible range counts from the clip's start. Without speed mapping the read is moved by
// blockStartTime, to 2000 + 0 and 2000 + 500, but the wave is reported under the range that was
// asked for, 0 to 500.
TEST_F(WaveTaskTest, RangeIsShiftedByTheBlockStartWithoutSpeed) {
    CDecAudioTask task(TaskDecKey{}, Arg(0, 500), ScriptedWave::Functions());
    WaveLog log;
    task.SetAudioCallbacks(&log, &WaveLog::OnWave, &WaveLog::OnDone);
    task.Run();
    ASSERT_EQ(1u, ScriptedWave::ranges.size());
    EXPECT_EQ((std::pair<double, double>{2000, 2500}), ScriptedWave::ranges[0]);
    ASSERT_EQ(1u, log.waves.size());
    EXPECT_EQ(0, log.waves[0].start);
    EXPECT_EQ(500, log.waves[0].end);
    EXPECT_EQ(100u, log.waves[0].samples.size());
    EXPECT_EQ(1, log.done);

    // Following the speed attribute the range stays in clip time.
    TaskDecAudioArg follow = Arg(0, 500);
    follow.useSpeedAttr = true;
    // Functions() has emptied the ranges, so entry 0 below belongs to this task, which also runs
    // with no callbacks set.
    CDecAudioTask second(TaskDecKey{}, follow, ScriptedWave::Functions());
    second.Run();
    EXPECT_EQ((std::pair<double, double>{0, 500}), ScriptedWave::ranges.at(0));
}

TEST_F(WaveTaskTest, CancelFailureAndOtherBlocksGiveNoWave) {
    struct Case {
        const char* what;
        bool cancel;
        bool getSucceeds;
        bool mediaBlock;
    };
    for (const Case& c : {Case{"cancelled", true, true, true}, Case{"read fails", false, false, true},
                          Case{"no media block", false, true, false}}) {
        TaskDecAudioArg arg = Arg(0, 500);
        FakeResource effect("effect", 5.0);
        MediaFileBlock other(&effect);
        if (!c.mediaBlock) {
            arg.blockRes = &other;
            // Taken again, or the argument would still carry the source of tone.wav that Arg put
            // in.
            arg.TakeSource();
        }
        CDecAudioTask task(TaskDecKey{}, arg, ScriptedWave::Functions());
        // Has to follow the Functions() call above, which sets it back to true.
        ScriptedWave::getSucceeds = c.getSucceeds;
        WaveLog log;
        task.SetAudioCallbacks(&log, &WaveLog::OnWave, &WaveLog::OnDone);
        if (c.cancel) {
            task.Cancel();
        }
        task.Run();
        EXPECT_TRUE(log.waves.empty()) << c.what;
        EXPECT_EQ(1, log.done) << c.what;
        // Just the failing read gets as far as generating; a cancelled task and one without media
        // stop before it.
        EXPECT_EQ(c.mediaBlock && !c.cancel ? 1 : 0, ScriptedWave::generateCalls) << c.what;
        EXPECT_EQ(CDecTask::STATE_ENDED, task.GetState());
    }
}

// The range is picked up after generating: 2000 + 1000 to 2000 + 1400. The old range is neither
// read nor answered, so the caller gets one wave, for what it wants by now.
TEST_F(WaveTaskTest, RangeChangedWhileGeneratingIsAnswered) {
    CDecAudioTask task(TaskDecKey{}, Arg(0, 500), ScriptedWave::Functions());
    ScriptedWave::duringGenerate = [&] { task.SetArg(Arg(1000, 1400)); };
    WaveLog log;
    task.SetAudioCallbacks(&log, &WaveLog::OnWave, &WaveLog::OnDone);
    task.Run();
    EXPECT_EQ((std::pair<double, double>{3000, 3400}), ScriptedWave::ranges.at(0));
    ASSERT_EQ(1u, log.waves.size());
    EXPECT_EQ(1000, log.waves[0].start);
    EXPECT_EQ(1400, log.waves[0].end);
    EXPECT_TRUE(log.waveArgs[0].Equals(Arg(1000, 1400)));
    // The same block with another range still belongs to this task; the range plays no part in the
    // check.
    EXPECT_TRUE(task.IsForBlock(Arg(5, 6)));
}

// The task works from the copy of the clip's media file its arguments carry: a media file replaced
// while the task generates (the block changed on the model's thread, new arguments handed over) gets
// its own waveform file before its range is read, and the block is never read on the worker.
TEST_F(WaveTaskTest, MediaReplacedWhileGeneratingIsTheOneRead) {
    TaskDecAudioArg first = Arg(0, 500);
    ASSERT_NE(first.source, nullptr);
    EXPECT_EQ(first.source->mediaPath, "/media/tone.wav");
    auto replacement = ProbedMediaFile::Make("/media/voice.wav", 10.0, [](std::vector<std::unique_ptr<CTrack>>& t) {
        t.push_back(ProbedMediaFile::Audio(0, 10.0));
    });
    CDecAudioTask task(TaskDecKey{}, first, ScriptedWave::Functions());
    ScriptedWave::duringGenerate = [&] {
        // The hook runs again for the second file; acting only on the first call keeps it from
        // handing over an argument once more.
        if (ScriptedWave::generateCalls == 1) {
            block_->SetResource(replacement.get());
            // Built after the swap, so its source is taken from the replacement.
            task.SetArg(Arg(0, 500));
        }
    };
    WaveLog log;
    task.SetAudioCallbacks(&log, &WaveLog::OnWave, &WaveLog::OnDone);
    task.Run();
    // The second file is generated before the read, and the first is never read although it was
    // generated.
    EXPECT_EQ(ScriptedWave::generated, (std::vector<std::string>{"/media/tone.wav", "/media/voice.wav"}));
    EXPECT_EQ(ScriptedWave::read, (std::vector<std::string>{"/media/voice.wav"}));
    EXPECT_EQ(1u, log.waves.size());
    // The replacement is a local and goes before the fixture's block, which mustn't be left
    // pointing to it.
    block_->SetResource(resource_.get());
}

TEST_F(ThumbTaskTest, WaveformFromTheAudioEngine) {
    ScratchDir cache;
    std::unique_ptr<MediaFileResource> resource(
        CreateMediaFileResource(nullptr, File("tone.wav").c_str(), nullptr));
    ASSERT_NE(nullptr, resource);
    MediaFileBlock block(resource.get());
    ASSERT_TRUE(block.InitAttribute());
    TaskDecAudioArg arg;
    arg.blockRes = &block;
    arg.TakeSource();
    arg.visibelStartTime = 0;
    arg.visibelEndTime = 1000;
    arg.onePixtime = 10;
    arg.tempFilePath = cache.path() + "/";
    arg.useSpeedAttr = true;
    CDecAudioTask task(TaskDecKey{}, arg);
    WaveLog log;
    task.SetAudioCallbacks(&log, &WaveLog::OnWave, &WaveLog::OnDone);
    task.Run();
    ASSERT_EQ(1u, log.waves.size());
    EXPECT_EQ(200u, log.waves[0].samples.size());  // 100 pixel columns, a pair each
    // Pairs are highest then lowest: entries 40 and 41 belong to column 20, 200 ms in, where the
    // tone swings to both sides of zero.
    EXPECT_GT(log.waves[0].samples[40], 8);        // the tone's peaks
    EXPECT_LT(log.waves[0].samples[41], -8);
    EXPECT_EQ(1, log.done);
}

}  // namespace
