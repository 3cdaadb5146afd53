// The video feed over real GL (EGL surfaceless on llvmpipe), the real frame renderer with the clips'
// attribute chain, the real video merge and a real output media file writing raw frames that the
// tests read back byte by byte.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "../player/MergeSupport.h"
#include "GlTestSupport.h"
#include "attr/AttributeRenderChain.h"
#include "base/FileUtil.h"
#include "encoder/CGLEncoder.h"
#include "encoder/CVideoEncoder.h"
#include "encoder/OutputMediaFile.h"
#include "frame/FrameNode.h"
#include "gl/CFrameRenderer.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kVideoFeedW = 32;
constexpr int kVideoFeedH = 18;

struct VideoFeedYuv {
    int y, u, v;
    uint8_t r, g, b;  // what it shows
};
constexpr VideoFeedYuv kVideoFeedRed{81, 90, 240, 255, 0, 0};
constexpr VideoFeedYuv kGreen{145, 54, 34, 0, 255, 0};
constexpr VideoFeedYuv kVideoFeedBlue{41, 240, 110, 0, 0, 255};

AVFrame* solidFrame(const VideoFeedYuv& c, double seconds = 0.0) {
    AVFrame* frame = makeFrame(AV_PIX_FMT_YUV420P, kVideoFeedW, kVideoFeedH);
    fillYuv8(frame, c.y, c.u, c.v);
    frame->pts = static_cast<int64_t>(seconds * 1000000.0 + 0.5);
    return frame;
}

// A media node holding a decoded picture, as the merge makes them (no texture yet).
FrameNode* solidTree(const VideoFeedYuv& c, double time) {
    FrameNode* node = FrameNode::create(time);
    node->frame = solidFrame(c, time);
    return node;
}

class RawOutput {
public:
    // An open output of raw frames in `format` at the test size; started unless asked not to.
    RawOutput(const ScratchDir& dir, const char* name, int format, bool start = true) : path(dir / name) {
        parameter.encoderName = "rawvideo";
        parameter.width = kVideoFeedW;
        parameter.height = kVideoFeedH;
        parameter.pixelFormat = format;
        parameter.frameRate = encoder::Ratio{25, 1};
        parameter.timeBase = encoder::Ratio{1, 25};
        std::string error;
        ok = file.open(path, &error) && file.addStream(&parameter, &error) &&
             file.addFilter(&parameter, &parameter, &error) && (!start || file.start(&error));
        EXPECT_TRUE(ok) << error;
    }
    // Ends the run and returns the file's bytes.
    std::string finish() {
        file.stop(false);
        EXPECT_TRUE(file.close(true));
        return ReadFileToString(path);
    }

    std::string path;
    encoder::VideoParameter parameter;
    OutputMediaFile file;
    bool ok = false;
};

// The colour in the middle of each RGBA frame of the bytes.
std::vector<std::string> colours(const std::string& bytes) {
    const size_t frameSize = static_cast<size_t>(kVideoFeedW) * kVideoFeedH * 4;
    std::vector<std::string> result;
    for (size_t at = 0; at + frameSize <= bytes.size(); at += frameSize) {
        const size_t pixel = at + (static_cast<size_t>(kVideoFeedH / 2) * kVideoFeedW + kVideoFeedW / 2) * 4;
        const auto r = static_cast<uint8_t>(bytes[pixel]);
        const auto g = static_cast<uint8_t>(bytes[pixel + 1]);
        const auto b = static_cast<uint8_t>(bytes[pixel + 2]);
        result.push_back(r > 200 && g < 60 && b < 60   ? "red"
                         : g > 200 && r < 60 && b < 60 ? "green"
                         : b > 200 && r < 60 && g < 60 ? "blue"
                                                       : "other");
    }
    EXPECT_EQ(bytes.size() % frameSize, 0u);
    return result;
}

struct VideoFeedReports {
    std::mutex mutex;
    std::vector<std::pair<bool, std::string>> finished;
    std::vector<double> progress;
    std::vector<double> fps;
    std::vector<double> averageFps;
    std::vector<double> times;
    std::atomic<int> positions{0};

    size_t finishCount() {
        std::lock_guard<std::mutex> guard(mutex);
        return finished.size();
    }
    bool waitFinished(int seconds = 20) {
        for (int i = 0; i < seconds * 100 && finishCount() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return finishCount() > 0;
    }
};

std::unique_ptr<CVideoEncoder> makeFeed(VideoFeedReports& reports) {
    return std::make_unique<CVideoEncoder>(
        [&reports](double) { reports.positions.fetch_add(1); },
        [&reports](double progress, double fps, double averageFps) {
            std::lock_guard<std::mutex> guard(reports.mutex);
            reports.progress.push_back(progress);
            reports.fps.push_back(fps);
            reports.averageFps.push_back(averageFps);
        },
        [&reports](double time) {
            std::lock_guard<std::mutex> guard(reports.mutex);
            reports.times.push_back(time);
        },
        [&reports](bool ok, const std::string& message) {
            std::lock_guard<std::mutex> guard(reports.mutex);
            reports.finished.emplace_back(ok, message);
        });
}

// One track, one lane, one clip whose decoded frames (at most the lane's 7) change colour every 1/25 s.
struct ColourMap {
    explicit ColourMap(const std::vector<VideoFeedYuv>& colours) {
        const double length = 0.04 * static_cast<double>(colours.size());
        map.setTimes(0, length, 0, length);
        auto* track = new SourceTrack();
        map.addTrack(track);
        AddLane(*track, {Clip(0, length)});
        std::vector<AVFrame*> frames;
        for (size_t i = 0; i < colours.size(); ++i) {
            frames.push_back(solidFrame(colours[i], 0.04 * static_cast<double>(i)));
        }
        Feed(QueueOf(*track, 0), frames);
    }
    SourceMap map;
};

class VideoFeed : public ::testing::Test {
protected:
    void SetUp() override {
        FW_GL_CONTEXT_OR_SKIP();
        CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    }
};

}  // namespace

// The GL encoder alone: each tree is read back one step after its composite, in order, and the last
// one in the flush; a refusing output shows in which step a frame leaves.
TEST_F(VideoFeed, TreesAreReadBackInOrderOneStepAfterTheirComposite) {
    ScratchDir dir;
    RawOutput out(dir, "three.rgb", AV_PIX_FMT_RGBA);
    ASSERT_TRUE(out.ok);
    std::vector<std::string> errors;
    CGLEncoder gl([&errors](const std::string& message) { errors.push_back(message); });
    gl.setCanvasSize(kVideoFeedW, kVideoFeedH);
    gl.setOutput(&out.file);
    FrameNode* trees[] = {solidTree(kVideoFeedRed, 0.0), solidTree(kGreen, 0.04), solidTree(kVideoFeedBlue, 0.08)};
    EXPECT_TRUE(gl.push(nullptr, trees[0]));
    EXPECT_TRUE(gl.push(trees[0], trees[1]));
    EXPECT_TRUE(gl.push(trees[1], trees[2]));
    EXPECT_TRUE(gl.push(trees[2], nullptr));
    EXPECT_TRUE(gl.holdsTree()) << "the blue tree waits for its read-back";
    EXPECT_TRUE(gl.push(nullptr, nullptr));
    EXPECT_FALSE(gl.holdsTree());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(colours(out.finish()), (std::vector<std::string>{"red", "green", "blue"}));

    // The same steps into an output that refuses frames: the first frame leaves in the third step.
    RawOutput refusing(dir, "refused.rgb", AV_PIX_FMT_RGBA);
    refusing.file.stop(true);
    gl.reset();
    gl.setOutput(&refusing.file);
    EXPECT_TRUE(gl.push(nullptr, trees[0]));
    EXPECT_TRUE(gl.push(trees[0], trees[1]));
    EXPECT_FALSE(gl.push(trees[1], trees[2]));
    EXPECT_EQ(errors, (std::vector<std::string>{"Writing frame failed!"}));
    EXPECT_FALSE(gl.push(trees[2], nullptr)) << "a failed run takes no further step";
    EXPECT_EQ(errors.size(), 1u);
    refusing.file.close(false);

    gl.stop();
    std::vector<VideoTexture*> textures;
    for (FrameNode*& tree : trees) {
        tree->collectTextures(textures);
        FrameNode::deleteNode(&tree);
    }
    gl.releaseTextures(textures);
}

TEST_F(VideoFeed, PassThroughHandsOnTheDecodedFrameOrBlackOfTheCanvasSize) {
    ScratchDir dir;
    RawOutput out(dir, "pass.yuv", AV_PIX_FMT_YUV420P);
    ASSERT_TRUE(out.ok);
    CGLEncoder gl(nullptr);
    gl.setPassThrough(true);
    gl.setCanvasSize(kVideoFeedW, kVideoFeedH);
    gl.setOutput(&out.file);
    FrameNode* empty = FrameNode::create(0.0);
    FrameNode* decoded = solidTree(kVideoFeedRed, 0.04);
    EXPECT_TRUE(gl.push(empty, nullptr));
    EXPECT_TRUE(gl.push(decoded, nullptr));
    EXPECT_FALSE(gl.holdsTree()) << "pass-through frames leave in their own step";
    // The decoded frame stays with its tree; what went on was a reference.
    ASSERT_NE(decoded->frame, nullptr);
    const std::string bytes = out.finish();
    const size_t luma = static_cast<size_t>(kVideoFeedW) * kVideoFeedH;
    const size_t frameSize = luma * 3 / 2;
    ASSERT_EQ(bytes.size(), 2 * frameSize);
    EXPECT_EQ(bytes.substr(0, luma), std::string(luma, '\0'));
    EXPECT_EQ(bytes.substr(luma, luma / 2), std::string(luma / 2, '\x80'));
    EXPECT_EQ(bytes.substr(frameSize, luma), std::string(luma, static_cast<char>(kVideoFeedRed.y)));
    EXPECT_EQ(bytes.substr(frameSize + luma, luma / 4), std::string(luma / 4, static_cast<char>(kVideoFeedRed.u)));
    EXPECT_EQ(bytes.substr(frameSize + luma * 5 / 4, luma / 4), std::string(luma / 4, static_cast<char>(kVideoFeedRed.v)));
    FrameNode::deleteNode(&empty);
    FrameNode::deleteNode(&decoded);
}

// A stop that arrives while a step waits for the output lets the step finish first; pushes after it
// do nothing.
TEST_F(VideoFeed, StopDuringAStepWaitsForItAndLaterPushesAreIgnored) {
    ScratchDir dir;
    RawOutput out(dir, "blocked.yuv", AV_PIX_FMT_YUV420P, false);  // not started: nothing drains
    ASSERT_TRUE(out.ok);
    CGLEncoder gl(nullptr);
    gl.setPassThrough(true);
    gl.setCanvasSize(kVideoFeedW, kVideoFeedH);
    gl.setOutput(&out.file);
    std::vector<FrameNode*> trees;
    for (int i = 0; i < 11; ++i) {
        trees.push_back(solidTree(kGreen, 0.04 * i));
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(gl.push(trees[static_cast<size_t>(i)], nullptr));  // fills the output's input queue
    }
    std::atomic<bool> stepDone{false};
    std::atomic<bool> stopDone{false};
    std::thread step([&] {
        gl.push(trees[10], nullptr);  // waits: the queue is full
        stepDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::thread stopper([&] {
        gl.stop();
        stopDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(stepDone.load());
    EXPECT_FALSE(stopDone.load()) << "stop waits for the step in progress";
    out.file.stop(true);  // the waiting push gives up; the step ends
    step.join();
    stopper.join();
    EXPECT_TRUE(stepDone.load());
    EXPECT_FALSE(gl.push(trees[0], nullptr));
    EXPECT_FALSE(gl.holdsTree());
    out.file.close(false);
    for (FrameNode*& tree : trees) {
        FrameNode::deleteNode(&tree);
    }
}

// The whole feed over the real merge: every merged tree reaches the file in order, the end is
// reported once with success, and progress, fps and the frame times reach the callbacks.
TEST_F(VideoFeed, MergedTreesReachTheFileWithProgressAndOneFinish) {
    struct Case {
        const char* name;
        std::vector<VideoFeedYuv> clip;
        double end;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"three frames", {kVideoFeedRed, kGreen, kVideoFeedBlue}, 0.12, {"red", "green", "blue"}},
        {"a single frame is read back in the end-of-stream flush", {kVideoFeedBlue}, 0.04, {"blue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        RawOutput out(dir, "feed.rgb", AV_PIX_FMT_RGBA);
        ASSERT_TRUE(out.ok);
        ColourMap source(c.clip);
        VideoFeedReports reports;
        auto feed = makeFeed(reports);
        feed->setCanvasSize(kVideoFeedW, kVideoFeedH);
        feed->setFrameRate(25.0);
        feed->setOutput(&out.file);
        EXPECT_DOUBLE_EQ(feed->prepare(&source.map, 0.0, c.end, c.end), c.end);
        feed->start();
        ASSERT_TRUE(reports.waitFinished());
        feed->wait();
        EXPECT_EQ(colours(out.finish()), c.expected);
        std::lock_guard<std::mutex> guard(reports.mutex);
        ASSERT_EQ(reports.finished.size(), 1u);
        EXPECT_EQ(reports.finished[0], std::make_pair(true, std::string()));
        ASSERT_EQ(reports.times.size(), c.expected.size());
        for (size_t i = 0; i < reports.times.size(); ++i) {
            EXPECT_NEAR(reports.times[i], 0.04 * static_cast<double>(i), 1e-9);
        }
        ASSERT_FALSE(reports.progress.empty());
        EXPECT_DOUBLE_EQ(reports.progress.back(), 1.0);
        EXPECT_GT(reports.averageFps.back(), 0.0);
        EXPECT_GE(reports.positions.load(), static_cast<int>(c.expected.size()));
    }
}

// A tree's decoded pictures go as soon as its step is over (the composite is read back from the
// renderer's output a step later): when the feed reports a frame done, nothing but the test holds that
// frame's picture any more, and every frame still comes out right.
TEST_F(VideoFeed, ThePicturesOfAFrameDoneAreFreedBeforeItsReadBack) {
    const std::vector<VideoFeedYuv> clip = {kVideoFeedRed, kGreen, kVideoFeedBlue, kVideoFeedRed, kGreen};
    const double length = 0.04 * static_cast<double>(clip.size());
    SourceMap map;
    map.setTimes(0, length, 0, length);
    auto* track = new SourceTrack();
    map.addTrack(track);
    AddLane(*track, {Clip(0, length)});
    std::vector<AVFrame*> frames;
    std::vector<AVBufferRef*> kept;  // the test's own reference to each picture
    for (size_t i = 0; i < clip.size(); ++i) {
        frames.push_back(solidFrame(clip[i], 0.04 * static_cast<double>(i)));
        kept.push_back(av_buffer_ref(frames.back()->buf[0]));
    }
    Feed(QueueOf(*track, 0), frames);

    ScratchDir dir;
    RawOutput out(dir, "feed.rgb", AV_PIX_FMT_RGBA);
    ASSERT_TRUE(out.ok);
    std::mutex mutex;
    std::vector<int> holders;  // of each frame's picture when it was reported done
    std::atomic<bool> finished{false};
    CVideoEncoder feed([](double) {}, [](double, double, double) {},
                       [&](double time) {
                           const auto index = static_cast<size_t>(std::lround(time / 0.04));
                           std::lock_guard<std::mutex> guard(mutex);
                           holders.push_back(index < kept.size() ? av_buffer_get_ref_count(kept[index]) : -1);
                       },
                       [&](bool, const std::string&) { finished = true; });
    feed.setCanvasSize(kVideoFeedW, kVideoFeedH);
    feed.setFrameRate(25.0);
    feed.setOutput(&out.file);
    feed.prepare(&map, 0.0, length, length);
    feed.start();
    for (int i = 0; i < 2000 && !finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(finished);
    feed.wait();
    EXPECT_EQ(colours(out.finish()), (std::vector<std::string>{"red", "green", "blue", "red", "green"}));
    {
        std::lock_guard<std::mutex> guard(mutex);
        EXPECT_EQ(holders, std::vector<int>(clip.size(), 1));
    }
    for (AVBufferRef*& ref : kept) {
        av_buffer_unref(&ref);
    }
}

// A long run stopped early, then waited for: the feed reports nothing, holds no tree and runs a
// second job to its end.
TEST_F(VideoFeed, AStoppedRunReportsNothingAndTheFeedRunsAgain) {
    ScratchDir dir;
    VideoFeedReports reports;
    auto feed = makeFeed(reports);
    feed->setCanvasSize(kVideoFeedW, kVideoFeedH);
    // Five frames of content, then empty trees up to 100 s.
    ColourMap source({kGreen, kGreen, kGreen, kGreen, kGreen});
    {
        RawOutput out(dir, "stopped.rgb", AV_PIX_FMT_RGBA);
        ASSERT_TRUE(out.ok);
        feed->setOutput(&out.file);
        feed->prepare(&source.map, 0.0, 0.2, 100.0);
        feed->start();
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> guard(reports.mutex);
                if (reports.times.size() >= 3) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        feed->stop();
        feed->wait();
        EXPECT_EQ(reports.finishCount(), 0u);
        out.file.stop(true);
        out.file.close(false);
    }
    ColourMap again({kVideoFeedRed});
    RawOutput out(dir, "again.rgb", AV_PIX_FMT_RGBA);
    ASSERT_TRUE(out.ok);
    feed->setOutput(&out.file);
    feed->prepare(&again.map, 0.0, 0.04, 0.04);
    feed->start();
    ASSERT_TRUE(reports.waitFinished());
    feed->wait();
    EXPECT_EQ(colours(out.finish()), std::vector<std::string>{"red"});
    EXPECT_TRUE(reports.finished[0].first);
}

// A refusing output ends the run with the step's message, reported once, never followed by success.
TEST_F(VideoFeed, ARefusedFrameEndsTheRunWithItsMessageOnce) {
    ScratchDir dir;
    RawOutput out(dir, "refused.rgb", AV_PIX_FMT_RGBA);
    ASSERT_TRUE(out.ok);
    out.file.stop(true);
    ColourMap source({kVideoFeedRed, kGreen, kVideoFeedBlue, kVideoFeedRed, kGreen});
    VideoFeedReports reports;
    auto feed = makeFeed(reports);
    feed->setCanvasSize(kVideoFeedW, kVideoFeedH);
    feed->setOutput(&out.file);
    feed->prepare(&source.map, 0.0, 0.2, 0.2);
    feed->start();
    ASSERT_TRUE(reports.waitFinished());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    feed->stop();
    feed->wait();
    out.file.close(false);
    std::lock_guard<std::mutex> guard(reports.mutex);
    ASSERT_EQ(reports.finished.size(), 1u);
    EXPECT_EQ(reports.finished[0], std::make_pair(false, std::string("Writing frame failed!")));
}
