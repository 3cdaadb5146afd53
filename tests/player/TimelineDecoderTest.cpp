// The timeline decoder over lanes of real sources: clips made by the ffmpeg tool, real speed
// attributes and audio speed filters, the clip decoders and the HEIC loader of the application.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "ClipDecodeSupport.h"
#include "app/CMacApplication.h"
#include "attr/CSpeedAttribute.h"
#include "attr/CVideoAttribute.h"
#include "player/TimelineDecoder.h"
#include "resource/MediaFileResource.h"
#include "vfilter/CBaseTransform.h"
#include "vfilter/CLensCorrection.h"
#include "vfilter/CVideoTransformer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A media resource that names its reader.
class ReaderNamedFile : public MediaFileResource {
public:
    explicit ReaderNamedFile(std::string reader) : MediaFileResource(nullptr, "named"), reader_(std::move(reader)) {}
    std::string OpenWith() override { return reader_; }

private:
    std::string reader_;
};

struct Frame {
    int64_t pts;
    bool marker;
    void* source;
    int format;
    int samples;
};

// Takes frames until the queue is finished and empty, or until `seconds` passed (`timedOut`).
std::vector<Frame> Collect(FrameQueue& queue, double seconds, bool* timedOut = nullptr, size_t atMost = SIZE_MAX) {
    std::vector<Frame> frames;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    if (timedOut != nullptr) {
        *timedOut = false;
    }
    while (frames.size() < atMost) {
        AVFrame* frame = queue.pop(false);
        if (frame == nullptr) {
            if (queue.isFinished() && queue.size() == 0) {
                break;
            }
            if (Clock::now() > deadline) {
                if (timedOut != nullptr) {
                    *timedOut = true;
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        frames.push_back({frame->pts, frame->format < 0, frame->opaque, frame->format, frame->nb_samples});
        av_frame_free(&frame);
    }
    return frames;
}

// Takes the pictures of `queue` as a consumer does until it is finished and empty (or the deadline),
// handing each to `take` and moving the timeline's position to it.
void ConsumePictures(TimelineDecoder& timeline, FrameQueue& queue, Clock::time_point deadline,
                     const std::function<void(const AVFrame*)>& take) {
    while (Clock::now() < deadline) {
        AVFrame* frame = queue.pop(false);
        if (frame == nullptr) {
            if (queue.isFinished() && queue.size() == 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (frame->format >= 0) {
            take(frame);
            timeline.setVideoPosition(static_cast<double>(frame->pts) / 1e6);
        }
        av_frame_free(&frame);
    }
}

// Runs `timeline` over the one lane for [0, seconds) as a consumer takes its pictures, and gives the
// times of each source's pictures.
std::map<void*, std::vector<int64_t>> PictureTimes(TimelineDecoder& timeline, MediaList& lane, double seconds) {
    std::vector<MediaList*> lanes{&lane};
    timeline.decode(&lanes, nullptr, 0.0, seconds);
    std::map<void*, std::vector<int64_t>> times;
    ConsumePictures(timeline, lane.frameQueue(), Clock::now() + std::chrono::seconds(20),
                    [&times](const AVFrame* frame) { times[frame->opaque].push_back(frame->pts); });
    timeline.wait();
    return times;
}

class TimelineDecoderTest : public fwtest::ClipSuite {
protected:
    // A video source at `start` on the timeline playing [fileStart, fileStart + length] of `path`.
    static VideoSource* Video(const std::string& path, double start, double fileStart, double length,
                              double total = 4.0, Resource* resource = nullptr, int32_t kind = FILE_KIND_VIDEO) {
        auto* speed = new CSpeedAttribute(nullptr, kind == FILE_KIND_PICTURE, total, 25.0);
        auto* source = new VideoSource(nullptr, resource, fwtest::Record(path, kind), speed, nullptr);
        source->setTimes(start, total, fileStart, length);
        return source;
    }
    static AudioSource* Audio(const std::string& path, double start, double length) {
        auto* speed = new CSpeedAttribute(nullptr, false, length, 25.0);
        auto* source = new AudioSource(nullptr, nullptr, fwtest::Record(path, FILE_KIND_AUDIO), speed, nullptr);
        source->setTimes(start, length, 0.0, length);
        return source;
    }
    TimelineDecoder decoder{false, nullptr};
    MediaList video;
    MediaList audio;
    std::vector<MediaList*> videoLists{&video};
    std::vector<MediaList*> audioLists{&audio};
};

TEST_F(TimelineDecoderTest, GapsAreMarkedAndAdjacentSourcesFollowWithoutWaiting) {
    // A at 2 s for 2 s; B right after it at 4 s, more than 3 s beyond the position 0: it follows on,
    // so it opens without waiting for the position.
    VideoSource* a = Video(Clip(), 2.0, 0.0, 2.0);
    VideoSource* b = Video(Clip(), 4.0, 1.0, 1.0);
    video.sources = {a, b};
    decoder.decode(&videoLists, nullptr, 0.0, 5.0);
    bool timedOut = false;
    const std::vector<Frame> frames = Collect(video.frameQueue(), 20.0, &timedOut);
    decoder.wait();
    ASSERT_FALSE(timedOut);
    ASSERT_GT(frames.size(), 4u);
    EXPECT_TRUE(frames[0].marker);
    EXPECT_EQ(frames[0].pts, 1000);
    EXPECT_TRUE(frames[1].marker);
    EXPECT_EQ(frames[1].pts, 1999000);
    size_t fromA = 0;
    size_t fromB = 0;
    int64_t lastA = 0;
    int64_t firstB = -1;
    for (size_t i = 2; i < frames.size(); ++i) {
        EXPECT_FALSE(frames[i].marker) << i;
        if (frames[i].source == a) {
            ++fromA;
            lastA = frames[i].pts;
            EXPECT_EQ(fromB, 0u);
        } else if (frames[i].source == b) {
            firstB = firstB < 0 ? frames[i].pts : firstB;
            ++fromB;
        }
    }
    EXPECT_EQ(frames[2].pts, 2000000);
    EXPECT_EQ(fromA, 50u);  // the frame at 4.00 s reaches into B and is dropped
    EXPECT_EQ(lastA, 3960000);
    EXPECT_EQ(firstB, 4000000);
    EXPECT_GE(fromB, 25u);
    EXPECT_EQ(decoder.clipDecoderCount(), 0u);  // the lane ran out of sources
}

// An export decodes little ahead of its consumer: its video lane holds no more than its byte budget
// of full-HD pictures (one always fits), and the source that follows on the lane (from its file's
// start) opens only once the lane's decoder has delivered its last picture, shortly before the
// consumer reaches it. A player's lane fills its count and opens the next source seconds ahead.
TEST_F(TimelineDecoderTest, AnExportHoldsFewFullSizePicturesAndOpensTheNextSourceShortlyBeforeItStarts) {
    const std::string hd = folder->File("hd.mp4");
    ASSERT_TRUE(fwtest::MakeTestClip(hd, 1.2, "25", "1920x1080"));
    std::vector<int64_t> times[2];  // of the pictures, export's and player's
    for (const bool exporting : {true, false}) {
        SCOPED_TRACE(exporting ? "export" : "player");
        TimelineDecoder timeline(exporting, nullptr);
        MediaList lane;
        lane.sources = {Video(hd, 0.0, 0.0, 1.0, 1.2), Video(hd, 1.0, 0.0, 1.0, 1.2)};
        std::vector<MediaList*> lanes{&lane};
        timeline.decode(&lanes, nullptr, 0.0, 2.0);
        // Nobody takes frames yet: the lane fills up to its bound, and stays there (a full-HD picture
        // can take a while to decode on a busy machine, so the count must stand still for a while).
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        size_t held = 0;
        auto heldSince = Clock::now();
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const size_t now = lane.frameQueue().size();
            if (now != held) {
                held = now;
                heldSince = Clock::now();
            } else if (held == MediaList::kQueueCapacity ||
                       (held > 0 && Clock::now() - heldSince >= std::chrono::milliseconds(2000))) {
                break;
            }
        }
        if (exporting) {
            EXPECT_EQ(held, 1u) << "two full-HD pictures are over the budget";
            EXPECT_GT(lane.frameQueue().bytes(), 1920u * 1080u * 3 / 2);
            EXPECT_EQ(timeline.videoOpenings().size(), 1u) << "the first source's decoder is not done";
        } else {
            EXPECT_EQ(held, MediaList::kQueueCapacity);
        }
        // The consumer takes every picture and moves the position along. The distinct buffers of a
        // source's pictures are its decoder's pool, which grows to the most pictures alive at once.
        int64_t last = -1;
        std::map<void*, std::set<const uint8_t*>> buffers;
        ConsumePictures(timeline, lane.frameQueue(), deadline, [&](const AVFrame* frame) {
            if (frame->buf[0] != nullptr) {
                buffers[frame->opaque].insert(frame->buf[0]->data);
            }
            times[exporting ? 0 : 1].push_back(frame->pts);
            EXPECT_GT(frame->pts, last);
            last = frame->pts;
        });
        timeline.wait();
        EXPECT_GE(times[exporting ? 0 : 1].size(), 50u);
        ASSERT_EQ(buffers.size(), 2u);
        if (exporting) {
            // No stage of the export's lane holds a picture while it waits for room: one queued
            // before the lane's thread and one after it, besides what the decoder keeps for its
            // references and reordering.
            for (const auto& [source, pool] : buffers) {
                EXPECT_LE(pool.size(), 7u) << "pictures of one source alive at once";
            }
        }
        const std::vector<TimelineDecoder::Opening> openings = timeline.videoOpenings();
        ASSERT_EQ(openings.size(), 2u);
        EXPECT_DOUBLE_EQ(openings[1].sourceStart, 1.0);
        if (exporting) {
            // A few pictures (the budgeted queues, the one the lane's thread holds) before its start.
            EXPECT_GT(openings[1].position, 0.75);
        } else {
            EXPECT_LT(openings[1].position, 0.1);
        }
    }
    EXPECT_EQ(times[0], times[1]) << "the export keeps every picture at its time";
}

// A source that begins inside its file (a clip's part under a transition) is decoded from the key
// frame before that point: an export opens it a moment before the lane reaches it, while the source
// before still plays out, and it still hands on its own pictures from its own start.
TEST_F(TimelineDecoderTest, AnExportOpensASourceThatBeginsInsideItsFileAMomentEarly) {
    const std::string hd = folder->File("hd16.mp4");
    ASSERT_TRUE(fwtest::MakeTestClip(hd, 1.6, "25", "1920x1080"));
    TimelineDecoder timeline(true, nullptr);
    MediaList lane;
    VideoSource* a = Video(hd, 0.0, 0.0, 1.0, 1.6);
    VideoSource* b = Video(hd, 1.0, 0.6, 1.0, 1.6);
    lane.sources = {a, b};
    std::map<void*, std::vector<int64_t>> times = PictureTimes(timeline, lane, 2.0);
    // A's 25 pictures, then B's from its start (the one covering it stamped there) to its end.
    ASSERT_EQ(times[a].size(), 25u);
    ASSERT_GE(times[b].size(), 25u);
    EXPECT_EQ(times[a].back(), 960000);
    EXPECT_GE(times[b].front(), 999000);
    EXPECT_LE(times[b].front(), 1000000);
    EXPECT_EQ(times[b].back(), 1960000);
    const std::vector<TimelineDecoder::Opening> openings = timeline.videoOpenings();
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_DOUBLE_EQ(openings[1].sourceStart, 1.0);
    // Half a second before it (less the few pictures queued ahead), never seconds ahead.
    EXPECT_LT(openings[1].position, 0.75);
    EXPECT_GT(openings[1].position, 0.25);
}

TEST_F(TimelineDecoderTest, AnExportSourceThatPlaysOnInItsFileDecodesOnWithTheDecoderBeforeIt) {
    // A clip cut in three where it plays on (as a transition cuts the clip before it): the second
    // and third parts go on with the first part's decoder instead of seeking back to a key frame.
    // Sources that ask for a hardware decoder are never handed over: each opens early instead.
    for (const bool hardware : {false, true}) {
        SCOPED_TRACE(hardware ? "hardware" : "software");
        TimelineDecoder timeline(true, nullptr);
        MediaList lane;
        VideoSource* a = Video(Clip(), 0.0, 0.0, 1.5);
        VideoSource* b = Video(Clip(), 1.5, 1.5, 0.5);
        VideoSource* c = Video(Clip(), 2.0, 2.0, 1.0);
        lane.sources = {a, b, c};
        // As an export's timeline does, each source's own input is open before the run.
        for (VideoSource* source : {a, b, c}) {
            source->getMediaFile()->hwDevice = hardware ? "vaapi" : "";
            ASSERT_TRUE(source->open(nullptr));
        }
        std::map<void*, std::vector<int64_t>> times = PictureTimes(timeline, lane, 3.0);
        const std::vector<TimelineDecoder::Opening> openings = timeline.videoOpenings();
        ASSERT_EQ(openings.size(), 3u);
        EXPECT_FALSE(openings[0].decodedOn);
        EXPECT_EQ(openings[1].decodedOn, !hardware);
        EXPECT_EQ(openings[2].decodedOn, !hardware);
        // One that cannot decode on opens half a second ahead: at the latest when the lane hands on
        // the first picture after 1.0 s, at 1.04 s (the part that decodes on waits for the decoder
        // ahead to finish instead, which leaves only the pictures queued before its start).
        if (hardware) {
            EXPECT_LT(openings[1].position, 1.05);
        }
        // Each part's pictures at their times, every 40 ms, the one covering a part's start stamped
        // there.
        struct Part {
            VideoSource* source;
            int64_t first;
            int64_t last;
        };
        for (const Part& part : {Part{a, 0, 1480000}, Part{b, 1500000, 1960000}, Part{c, 2000000, 2960000}}) {
            const std::vector<int64_t>& got = times[part.source];
            ASSERT_FALSE(got.empty()) << part.first;
            EXPECT_GE(got.front(), part.first - 1000);
            EXPECT_LE(got.front(), part.first);
            EXPECT_GE(got.back(), part.last);
            EXPECT_LE(got.back(), part.last + 40000);
            for (size_t i = 2; i < got.size(); ++i) {
                EXPECT_NEAR(static_cast<double>(got[i] - got[i - 1]), 40000.0, 2.0) << part.first << " #" << i;
            }
        }
    }
}

TEST_F(TimelineDecoderTest, AVideoSourceAfterAGapWaitsForThePositionAndAudioDoesNot) {
    ASSERT_TRUE(fwtest::MakeAudioOnly(folder->File("tone.m4a"), 1.0));
    VideoSource* a = Video(Clip(), 0.0, 0.0, 1.0);
    VideoSource* b = Video(Clip(), 10.0, 0.0, 1.0);
    video.sources = {a, b};
    audio.sources = {Audio(folder->File("tone.m4a"), 10.0, 1.0)};
    decoder.setAudioParameters(fwtest::kStereoMask, 44100, AV_SAMPLE_FMT_FLT);
    decoder.decode(&videoLists, &audioLists, 0.0, 11.0);

    bool timedOut = false;
    const std::vector<Frame> sound = Collect(audio.frameQueue(), 20.0, &timedOut);
    ASSERT_FALSE(timedOut);  // the audio lane did not wait for the video position
    ASSERT_GE(sound.size(), 3u);
    EXPECT_EQ(sound[0].pts, 44);  // 1 ms after the window start, in 1/44100 s
    EXPECT_EQ(sound[1].pts, 440956);  // 9.999 s
    int64_t samples = 0;
    for (size_t i = 2; i < sound.size(); ++i) {
        EXPECT_GE(sound[i].pts, 441000);
        samples += sound[i].samples;
    }
    EXPECT_NEAR(static_cast<double>(samples), 44100.0, 2048.0);

    std::vector<Frame> frames = Collect(video.frameQueue(), 0.5, &timedOut);
    EXPECT_TRUE(timedOut);  // B waits while the position stays before 7 s
    for (const Frame& frame : frames) {
        EXPECT_NE(frame.source, b);
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[frames.size() - 2].pts, 1001000);
    EXPECT_EQ(frames.back().pts, 9999000);
    decoder.setVideoPosition(6.9);
    EXPECT_TRUE(Collect(video.frameQueue(), 0.3, &timedOut).empty());
    decoder.setVideoPosition(7.1);
    frames = Collect(video.frameQueue(), 20.0, &timedOut);
    EXPECT_FALSE(timedOut);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().source, b);
    EXPECT_EQ(frames.front().pts, 10000000);
    decoder.wait();
}

TEST_F(TimelineDecoderTest, TheFirstFrameIsStampedNoLaterThanTheWindowStartAndAtMostOneMillisecondBefore) {
    struct Case {
        int64_t pts;
        int64_t expected;
    };
    for (const Case& c : {Case{1000000 - 20000, 999000}, Case{1000000 - 500, 999500}, Case{1002000, 1000000}}) {
        EXPECT_EQ(StampFirstFrame(c.pts, 1.0), c.expected) << c.pts;
    }
    // Over a real clip: the first frame of a window from 1.02 s is the one at 1.00 s.
    video.sources = {Video(Clip(), 0.0, 0.0, 4.0)};
    decoder.decode(&videoLists, nullptr, 1.02, 0.5);
    const std::vector<Frame> frames = Collect(video.frameQueue(), 20.0);
    decoder.wait();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].pts, 1019000);
    EXPECT_EQ(frames[1].pts, 1040000);
}

TEST_F(TimelineDecoderTest, AnUndecodableSourceIsMarkedOverItsDurationAndDecodingGoesOn) {
    for (const char* name : {"missing file", "no speed attribute"}) {
        SCOPED_TRACE(name);
        PlayerSource* empty = nullptr;
        if (std::string(name) == "missing file") {
            empty = Video(folder->File("missing.mp4"), 0.0, 0.0, 1.0);
        } else {
            auto* bare = new VideoSource(nullptr, nullptr, fwtest::Record(Clip(), FILE_KIND_VIDEO), nullptr, nullptr);
            bare->setTimes(0.0, 4.0, 0.0, 1.0);
            empty = bare;
        }
        VideoSource* b = Video(Clip(), 1.0, 0.0, 0.4);
        MediaList lane;
        lane.sources = {empty, b};
        std::vector<MediaList*> lanes{&lane};
        decoder.decode(&lanes, nullptr, 0.0, 1.4);
        const std::vector<Frame> frames = Collect(lane.frameQueue(), 20.0);
        decoder.wait();
        ASSERT_GE(frames.size(), 3u);
        EXPECT_TRUE(frames[0].marker);
        EXPECT_EQ(frames[0].pts, 0);
        EXPECT_TRUE(frames[1].marker);
        EXPECT_EQ(frames[1].pts, 999000);
        EXPECT_EQ(frames[2].source, b);
        EXPECT_EQ(frames[2].pts, 1000000);
    }
}

TEST_F(TimelineDecoderTest, AHeicSourceIsOneFrameInMicroseconds) {
    CMacApplication application("Framewick", CMacApplication::BridgeHooks(), PluginFamilies());  // installs the HEIC loader
    ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=1", "-frames:v", "1",
                                   folder->File("still.png")}));
    ASSERT_TRUE(fwtest::RunTool({"heif-enc", "-q", "60", "-o", folder->File("still.heic"), folder->File("still.png")}));
    ReaderNamedFile heic("HEIC");
    VideoSource* still = Video(folder->File("still.heic"), 0.0, 0.0, 2.0, 2.0, &heic, FILE_KIND_PICTURE);
    video.sources = {still};
    decoder.decode(&videoLists, nullptr, 0.0, 2.0);
    const std::vector<Frame> frames = Collect(video.frameQueue(), 20.0);
    decoder.wait();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].marker);
    EXPECT_EQ(frames[0].pts, 0);
    EXPECT_EQ(still->getMediaFile()->timeBase.num, 1);
    EXPECT_EQ(still->getMediaFile()->timeBase.den, 1000000);

    // A picture the loader cannot read is an empty stretch.
    ASSERT_TRUE(fwtest::WriteText(folder->File("broken.heic"), "not a picture"));
    video.frameQueue().setActive(true);
    video.sources.push_back(Video(folder->File("broken.heic"), 2.0, 0.0, 1.0, 1.0, &heic, FILE_KIND_PICTURE));
    decoder.decode(&videoLists, nullptr, 2.0, 1.0);
    const std::vector<Frame> broken = Collect(video.frameQueue(), 20.0);
    decoder.wait();
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_TRUE(broken[0].marker && broken[1].marker);
}

TEST_F(TimelineDecoderTest, StopEndsEveryThreadMidRunAndTheNextRunReusesTheClipDecoders) {
    CSpeedAttribute* reversed = nullptr;
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        TimelineDecoder own(false, nullptr);
        MediaList lane;
        VideoSource* source = Video(Clip(), 0.0, 0.0, 4.0);
        reversed = source->getSpeedAttribute();
        ASSERT_TRUE(reversed->setReversePlay(reverse, true));
        lane.sources = {source};
        std::vector<MediaList*> lanes{&lane};
        own.decode(&lanes, nullptr, 0.0, 4.0);
        EXPECT_EQ(Collect(lane.frameQueue(), 20.0, nullptr, 3).size(), 3u);
        // As the player does: the consumer drops its queue, then the decoder stops.
        lane.frameQueue().setActive(false);
        own.stop();
        own.wait();
        EXPECT_EQ(own.clipDecodersCreated(), 2u);
        EXPECT_EQ(own.clipDecoderCount(), 2u);

        lane.frameQueue().setActive(true);
        own.decode(&lanes, nullptr, 1.0, 1.0);
        const std::vector<Frame> frames = Collect(lane.frameQueue(), 20.0);
        own.wait();
        EXPECT_EQ(own.clipDecodersCreated(), 2u);
        ASSERT_GE(frames.size(), 25u);
        EXPECT_EQ(frames.front().source, source);
    }
}

TEST_F(TimelineDecoderTest, AClipShownMuchSmallerThanItIsComesReducedToItsShownSize) {
    enum Attribute { kNone, kFitted, kQuarterTurn, kLens };
    struct Case {
        const char* name;
        bool exportMode;
        int viewWidth;
        int viewHeight;
        Attribute attribute;
        int width;
        int height;
    };
    // The 320x240 clip on a 1920x1080 canvas is placed fitted: 3/4 of the canvas wide, all of it high.
    const Case cases[] = {
        {"no attribute: fitted into the view", false, 64, 36, kNone, 48, 36},
        {"a fitted clip", false, 64, 36, kFitted, 48, 36},
        {"a quarter turn: 27x36 shown, 36x27 before the turn, rounded up to even", false, 64, 36,
         kQuarterTurn, 36, 28},
        {"lens correction needs the whole picture", false, 64, 36, kLens, 320, 240},
        {"no view size", false, 0, 0, kFitted, 320, 240},
        {"shown at 9/10 of its size", false, 384, 216, kFitted, 320, 240},
        {"an export decodes at full size", true, 64, 36, kFitted, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVideoAttribute attribute(nullptr, 0);
        const bool turned = c.attribute == kQuarterTurn;
        attribute.getBaseTransform()->setBaseInfo(320, 240, turned ? 90 : 0, true);
        attribute.getTransformer()->setBaseInfo(false, turned ? 240 : 320, turned ? 320 : 240, {1920, 1080},
                                                true);
        attribute.getLensCorrection()->setEnabled(c.attribute == kLens);
        TimelineDecoder lanes(c.exportMode, nullptr);
        lanes.setVideoParameters(c.viewWidth, c.viewHeight, -1, 25.0);
        MediaList list;
        std::vector<MediaList*> lists{&list};
        list.frameQueue().setActive(true);
        auto* source = new VideoSource(nullptr, nullptr, fwtest::Record(Clip(), FILE_KIND_VIDEO),
                                       new CSpeedAttribute(nullptr, false, 4.0, 25.0),
                                       c.attribute == kNone ? nullptr : &attribute);
        source->setTimes(0.0, 4.0, 0.0, 0.3);
        list.sources = {source};
        lanes.decode(&lists, nullptr, 0.0, 0.3);
        int pictures = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!(list.frameQueue().isFinished() && list.frameQueue().size() == 0) &&
               Clock::now() < deadline) {
            AVFrame* frame = list.frameQueue().pop(false);
            if (frame == nullptr) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (frame->format >= 0) {
                ++pictures;
                EXPECT_EQ(frame->width, c.width);
                EXPECT_EQ(frame->height, c.height);
                EXPECT_EQ(frame->format, AV_PIX_FMT_YUV420P);
            }
            av_frame_free(&frame);
        }
        lanes.wait();
        EXPECT_GE(pictures, 5);
        delete source;
        list.sources.clear();
    }
}

TEST_F(TimelineDecoderTest, VideoParametersKeepOldValuesAndReachTheClipDecoders) {
    decoder.setVideoParameters(100, 100, -1, 0.0);
    EXPECT_EQ(decoder.getFrameRate(), 25.0);
    EXPECT_EQ(decoder.getPixelFormat(), -1);
    // 4:4:4 is not drawn by the renderer: by default it becomes RGBA, with format 0 YUV 4:2:0.
    ASSERT_TRUE(fwtest::MakeTestClip(folder->File("444.mp4"), 1.0, "60", "64x36", 60, {"-pix_fmt", "yuv444p"}));
    struct Case {
        int32_t format;
        double rate;
        int expected;
    };
    for (const Case& c : {Case{-1, 0.0, AV_PIX_FMT_RGBA}, Case{0, 30.0, AV_PIX_FMT_YUV420P}}) {
        SCOPED_TRACE(c.format);
        decoder.setVideoParameters(16, 16, c.format, c.rate);
        decoder.clear();  // fresh clip decoders take the parameters
        video.frameQueue().setActive(true);
        video.sources = {Video(folder->File("444.mp4"), 0.0, 0.0, 0.5, 1.0)};
        decoder.decode(&videoLists, nullptr, 0.0, 0.5);
        const std::vector<Frame> frames = Collect(video.frameQueue(), 20.0);
        decoder.wait();
        ASSERT_GT(frames.size(), 5u);
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].format, c.expected);
            EXPECT_NEAR(static_cast<double>(frames[i].pts - frames[i - 1].pts), 2e6 / 60, 2.0);
        }
        for (PlayerSource* old : video.sources) {
            delete old;
        }
        video.sources.clear();
    }
    EXPECT_EQ(decoder.getPixelFormat(), 0);
    EXPECT_EQ(decoder.getFrameRate(), 30.0);
}

}  // namespace
