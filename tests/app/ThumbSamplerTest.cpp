// The engine's clip thumbnail sampler: slot sizes from the video track, the slot grid over the
// visible part and the head trim, sharing decoded frames between clips, offered frames, and what it
// keeps over many updates. Blocks over probed stream records; media times follow the clip's start
// (speed mapping off) so that positions and times are plain to check.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ThumbFakes.h"
#include "app/TimelineThumbSampler.h"
#include "model/MediaFileBlock.h"
#include "resource/CVideoTrack.h"
#include "support/ProbedMediaFile.h"

namespace {

using thumbtest::Receiver;

// A media block whose head can be trimmed back by a fixed amount.
class HeadTrimmedBlock : public MediaFileBlock {
public:
    HeadTrimmedBlock(Resource* resource, double headMs) : MediaFileBlock(resource), headMs_(headMs) {}
    void GetStartTrimLimits(double& minMs, double& maxMs) override {
        minMs = -headMs_;
        maxMs = 1000.0;
    }

private:
    double headMs_;
};

// Requests carry raw pointers to the block and to receiver_, so the fixture owns both and they
// outlive the samplers, which are locals of the tests.
class ThumbSamplerTest : public ::testing::Test {
protected:
    // The path counts up with the media already made, so two files of one test differ. Stream
    // index 3 is not the track's place in the list, which shows whether the sampler reports the
    // track's own index.
    ProbedMediaFile* Media(int width, int height, int rotation) {
        resources_.push_back(ProbedMediaFile::Make("/media/clip" + std::to_string(resources_.size()) + ".mp4", 60.0,
                                                   [=](auto& tracks) {
                                                       auto track = std::make_unique<CVideoTrack>();
                                                       track->SetIndex(3);
                                                       track->SetDuration(60.0);
                                                       track->SetWidth(width);
                                                       track->SetHeight(height);
                                                       track->SetRotate(rotation);
                                                       track->SetBestTrack();
                                                       tracks.push_back(std::move(track));
                                                   }));
        return resources_.back().get();
    }
    MediaFileBlock* Block(Resource* media, double headTrimMs = 0.0) {
        blocks_.push_back(std::make_unique<HeadTrimmedBlock>(media, headTrimMs));
        return blocks_.back().get();
    }
    // A 1920x1080 picture 60 high is 106 wide, and at 40 ms a pixel one slot covers 106 x 40 =
    // 4240 ms. The visible range counts from the clip's start, while blockStartTime and
    // blockEndTime carry clipStart.
    TaskDecArg Request(BlockBase* block, double visibleStart, double visibleEnd, double clipStart = 0.0) {
        TaskDecArg request;
        request.userdata = &receiver_;
        request.callbackFun = &Receiver::Callback;
        request.blockRes = block;
        request.onePixtime = 40.0;
        request.blockH = 60.0;
        request.blockW = 600.0;
        request.blockStartTime = clipStart;
        request.blockEndTime = clipStart + 60000.0;
        request.visibelStartTime = visibleStart;
        request.visibelEndTime = visibleEnd;
        request.useSpeedAttr = false;
        request.taskType = TaskDecArg::TASK_BOTH;
        return request;
    }
    // Four by two pixels of three bytes make 24. Position and media time are set apart, so a test
    // can offer the right picture under another clip's position.
    static DecodedFramePtr Frame(int64_t position, double mediaTime, uint8_t level = 50) {
        auto frame = std::make_shared<DecodedFrame>();
        frame->width = 4;
        frame->height = 2;
        frame->bytesPerRow = 12;
        frame->bufferSize = 24;
        frame->position = position;
        frame->mediaTime = mediaTime;
        frame->pixels.assign(24, level);
        return frame;
    }
    // Ready and pending together give the whole grid of a fresh sampler. After acceptThumb a
    // filled slot stands in both lists and would appear twice.
    static std::vector<int64_t> Positions(const TimelineThumbSampler& sampler) {
        std::vector<int64_t> out;
        for (const auto& frame : sampler.readyThumbs()) {
            out.push_back(frame->position);
        }
        for (const auto& slot : sampler.pendingSlots()) {
            out.push_back(slot->position);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Destroyed in reverse order: the blocks first, then the media they point to, then the
    // receiver.
    Receiver receiver_;
    std::vector<std::unique_ptr<ProbedMediaFile>> resources_;
    std::vector<std::unique_ptr<MediaFileBlock>> blocks_;
};

// The decode size is the size before turning, while the step follows the width as shown. Upright:
// 60 x 1920 / 1080 = 106.67, cut to 106, step 4240. Turned by 90: the decoded width is 60, the
// height 60 x 1080 / 1920 = 33.75, cut to 33, and the step is 33 x 40 = 1320.
TEST_F(ThumbSamplerTest, SlotSizeFollowsTheVideoTrackAndItsRotation) {
    struct Case {
        const char* what;
        int width, height, rotation;
        int decodeWidth, decodeHeight;
        int64_t step;
    };
    const Case cases[] = {
        {"16:9", 1920, 1080, 0, 106, 60, 4240},
        {"16:9 turned 90", 1920, 1080, 90, 60, 33, 1320},
        {"16:9 turned 270", 1920, 1080, 270, 60, 33, 1320},
        {"upside down", 1920, 1080, 180, 106, 60, 4240},
        {"turned, width 0", 0, 1080, 90, 0, 60, 0},
        {"turned, height 0", 1920, 0, 90, 0, 60, 0},
        {"no size", 0, 0, 0, 0, 60, 0},
    };
    for (const Case& c : cases) {
        TimelineThumbSampler sampler(Request(Block(Media(c.width, c.height, c.rotation)), 0, 20000), {});
        EXPECT_EQ(c.decodeWidth, sampler.decodeWidth()) << c.what;
        EXPECT_EQ(c.decodeHeight, sampler.decodeHeight()) << c.what;
        EXPECT_EQ(c.step, sampler.step()) << c.what;
        EXPECT_EQ(3, sampler.videoStream()) << c.what;
        EXPECT_EQ(c.rotation, sampler.rotation()) << c.what;
        // A step of 0 can't advance along the grid, so such a track must yield no slots.
        EXPECT_EQ(c.step > 0, !sampler.pendingSlots().empty()) << c.what;
    }
    // Not a media block, a step below 1 ms, a visible end below 1 ms: no slots.
    MediaFileBlock* block = Block(Media(1920, 1080, 0));
    TaskDecArg none = Request(nullptr, 0, 20000);
    TaskDecArg tiny = Request(block, 0, 20000);
    tiny.onePixtime = 0.001;
    TaskDecArg early = Request(block, 0, 0.5);
    for (const TaskDecArg& request : {none, tiny, early}) {
        TimelineThumbSampler sampler(request, {});
        EXPECT_TRUE(sampler.pendingSlots().empty());
        EXPECT_TRUE(sampler.readyThumbs().empty());
        EXPECT_FALSE(sampler.acceptThumb(Frame(0, 0.0)));
    }
}

// A slot counts when part of its 4240 ms lies in the visible range. With the head trimmed by 10000
// the grid runs -10000, -5760, -1520, 2720, 6960: the first two end before 0 and drop out, and the
// next one, 11200, is past 9000.
TEST_F(ThumbSamplerTest, SlotsStandOnTheMediaGridOverTheVisiblePart) {
    ProbedMediaFile* media = Media(1920, 1080, 0);
    struct Case {
        const char* what;
        double headTrim, clipStart, visibleStart, visibleEnd;
        std::vector<int64_t> positions;
    };
    // A slot that ends exactly at the visible start is left out: 4240 + 4240 = 8480 is not after
    // 8480, but it is after 8479, so the last row gains the slot at 4240.
    const Case cases[] = {
        {"from the start", 0, 0, 0, 20000, {0, 4240, 8480, 12720, 16960}},
        {"head trimmed 10000", 10000, 5000, 0, 9000, {-1520, 2720, 6960}},
        {"trim counts only for a clip after 0", 10000, 0, 0, 9000, {0, 4240, 8480}},
        {"edge exactly one step before", 0, 0, 8480, 13000, {8480, 12720}},
        {"edge 1 ms later", 0, 0, 8479, 13000, {4240, 8480, 12720}},
    };
    for (const Case& c : cases) {
        TimelineThumbSampler sampler(Request(Block(media, c.headTrim), c.visibleStart, c.visibleEnd, c.clipStart), {});
        EXPECT_EQ(c.positions, Positions(sampler)) << c.what;
        for (const auto& slot : sampler.pendingSlots()) {
            EXPECT_DOUBLE_EQ(c.clipStart / 1000.0 + slot->position / 1000.0, slot->mediaTime) << c.what;
        }
    }
    // Playing backwards without speed mapping counts media time down from the clip's end.
    TaskDecArg reversed = Request(Block(media), 0, 5000, 1000);
    reversed.videoIsRevplay = true;
    TimelineThumbSampler backwards(reversed, {});
    ASSERT_EQ(2u, backwards.pendingSlots().size());
    // The clip runs from 1000 to 61000, so slot 0 shows 61 s and the slot at 4240 shows 56.76 s.
    EXPECT_DOUBLE_EQ(61.0, backwards.pendingSlots()[0]->mediaTime);
    EXPECT_DOUBLE_EQ(61.0 - 4.24, backwards.pendingSlots()[1]->mediaTime);
}

// A known frame is matched by media time. If its position is the slot's too, the pointer itself is
// shared; if not, the sampler copies it and rewrites the position, leaving the original as it was
// for other clips.
TEST_F(ThumbSamplerTest, KnownFramesServeEveryClipOfTheMedia) {
    ProbedMediaFile* media = Media(1920, 1080, 0);
    const DecodedFramePtr decoded = Frame(4240, 4.24);
    // A clip whose slot lies where the frame was decoded shows that very frame.
    TimelineThumbSampler first(Request(Block(media), 0, 9000), {decoded});
    ASSERT_EQ(1u, first.readyThumbs().size());
    EXPECT_EQ(decoded, first.readyThumbs()[0]);
    EXPECT_EQ(0u, first.copyCount());
    // A clip starting 4.24 s into the media shows it at its own slot 0: an owned copy.
    TimelineThumbSampler second(Request(Block(media), 0, 9000, 4240.0 - 0.004 * 1000), {decoded});
    ASSERT_EQ(1u, second.readyThumbs().size());
    const DecodedFramePtr copy = second.readyThumbs()[0];
    EXPECT_NE(decoded, copy);
    EXPECT_EQ(0, copy->position);
    // The copy keeps the frame's time, 4.24, not the slot's 4.236.
    EXPECT_EQ(decoded->mediaTime, copy->mediaTime);
    EXPECT_EQ(decoded->pixels, copy->pixels);
    EXPECT_EQ(decoded->bytesPerRow, copy->bytesPerRow);
    EXPECT_EQ(1u, second.copyCount());
    // 6 ms away is another picture: the slot stays pending.
    TimelineThumbSampler third(Request(Block(media), 0, 9000, 4240.0 - 6.0), {decoded});
    EXPECT_EQ(0u, third.copyCount());
    EXPECT_EQ(3u, third.pendingSlots().size());
}

TEST_F(ThumbSamplerTest, OfferedFramesFillPendingSlotsAndStayPendingUntilUpdate) {
    ProbedMediaFile* media = Media(1920, 1080, 0);
    TaskDecArg request = Request(Block(media), 0, 9000);
    TimelineThumbSampler sampler(request, {});
    ASSERT_EQ(3u, sampler.pendingSlots().size());  // 0, 4240, 8480
    EXPECT_TRUE(sampler.isForRequest(request));
    EXPECT_FALSE(sampler.isForRequest(Request(Block(media), 0, 9000)));

    // Position 0 is a slot here, so the refusal shows that the time decides, not the position.
    EXPECT_FALSE(sampler.acceptThumb(Frame(0, 3.0)));  // no slot shows 3 s
    // 2 ms off and already at the slot's position, so it is taken without a copy. The next frame
    // needs one, because its position 100 has to become 8480.
    EXPECT_TRUE(sampler.acceptThumb(Frame(4240, 4.242, 80)));
    EXPECT_TRUE(sampler.acceptThumb(Frame(100, 8.48, 90)));  // decoded for another clip's slot
    ASSERT_EQ(2u, receiver_.FrameCount());
    EXPECT_EQ(4240, receiver_.frames[0].position);
    EXPECT_EQ(8480, receiver_.frames[1].position);  // reported at this clip's slot
    EXPECT_EQ(90, receiver_.frames[1].pixels[0]);
    EXPECT_EQ(2u, sampler.readyThumbs().size());
    EXPECT_EQ(1u, sampler.copyCount());
    EXPECT_EQ(3u, sampler.pendingSlots().size());  // filled slots stay until the next update

    // An update lays the slots out anew from the frames it is handed. The picture offered for 8480
    // isn't among them, so that slot is pending again; a caller has to pass in what it wants to
    // keep.
    sampler.update(request, {Frame(4240, 4.24)});
    EXPECT_EQ(2u, sampler.pendingSlots().size());
    EXPECT_EQ(1u, sampler.readyThumbs().size());
    EXPECT_EQ(0u, sampler.copyCount());  // the copy of the old layout went

    // Deactivated: a frame is claimed but neither reported nor kept.
    sampler.deactivate();
    EXPECT_TRUE(sampler.acceptThumb(Frame(0, 0.0)));
    EXPECT_EQ(2u, receiver_.FrameCount());
    EXPECT_EQ(1u, sampler.readyThumbs().size());
}

// The step of 4240 is 8 x 530 and the clip starts are multiples of 530, so slot times fall on
// multiples of 0.53 s, where the known frames lie. In round 1 the slot at 4240 shows 0.53 + 4.24 =
// 4.77 s, the time of known frame 9, whose position is 9007.
TEST_F(ThumbSamplerTest, ManyUpdatesKeepNoMoreCopiesThanSlots) {
    ProbedMediaFile* media = Media(1920, 1080, 0);
    MediaFileBlock* block = Block(media);
    DecodedFrameList known;
    for (int i = 0; i < 40; ++i) {
        // These positions end in 7 and slot positions are multiples of 4240, so a match can't be
        // shared and has to be copied.
        known.push_back(Frame(i * 1000 + 7, i * 0.53));  // decoded for other positions
    }
    TimelineThumbSampler sampler(Request(block, 0, 9000), known);
    size_t worst = 0;
    for (int round = 0; round < 1000; ++round) {
        const double start = (round * 530) % 20000;
        const TaskDecArg request = Request(block, start, start + 9000, (round % 7) * 530.0);
        sampler.update(request, known);
        for (const auto& slot : sampler.pendingSlots()) {
            // Accepting leaves the pending list unchanged until the next update, so the loop may
            // go on over it. The offset of 3 forces a copy here too.
            sampler.acceptThumb(Frame(slot->position + 3, slot->mediaTime));
        }
        const size_t slots = sampler.readyThumbs().size() + sampler.pendingSlots().size();
        // A filled slot counts in both lists, so the bound is loose within one round, but copies
        // piling up from earlier rounds would soon pass it.
        EXPECT_LE(sampler.copyCount(), slots) << round;
        worst = std::max(worst, sampler.copyCount());
    }
    EXPECT_GT(worst, 0u);  // copies were made all along
}

}  // namespace
