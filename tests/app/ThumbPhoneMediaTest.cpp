// Timeline thumbnails of phone-like media: 10-bit HEVC turned by its display matrix (as a phone held
// upright writes it) and 10-bit HEVC stored portrait. Through the thumbnail task manager with the
// engine's clip sampler, every slot of the strip gets its picture, upright and as FFmpeg's own
// decoder shows the file (its display rotation applied); the large streams are decoded with more
// than one thread where no hardware decoder is attached, a small one with one.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ThumbFakes.h"
#include "app/CDecTaskGroup.h"
#include "app/CDecTaskManager.h"
#include "app/CreateMediaFileResource.h"
#include "app/FFmpegDecodeHelpers.h"
#include "app/TimelineThumbSampler.h"
#include "model/MediaFileBlock.h"
#include "resource/MediaFileResource.h"

namespace {

struct PhoneShape {
    const char* name;
    int width;     // as stored
    int height;
    int rotate;    // the rotate tag given to the muxer, 0 for none
    bool manyThreads;
};

// Half red, half blue along the stored picture's long side, so that its display orientation shows.
bool MakeShape(const PhoneShape& shape, const std::string& path, const std::string& scratch) {
    const bool wide = shape.width > shape.height;
    const std::string half = wide ? std::to_string(shape.width / 2) + "x" + std::to_string(shape.height)
                                  : std::to_string(shape.width) + "x" + std::to_string(shape.height / 2);
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const std::string graph = "color=c=red:s=" + size + ":r=25:d=4[a];color=c=blue:s=" + half + ":r=25:d=4[b];[a][b]overlay=" +
                              (wide ? "x=" + std::to_string(shape.width / 2) : "y=" + std::to_string(shape.height / 2));
    const bool tenBit = shape.width * shape.height > 1280 * 720;
    const std::string coded = shape.rotate != 0 ? scratch + "/coded-" + shape.name : path;
    if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", graph, "-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                            "log-level=error:keyint=25", "-pix_fmt", tenBit ? "yuv420p10le" : "yuv420p", coded})) {
        return false;
    }
    if (shape.rotate == 0) {
        return true;
    }
    // The display matrix as a phone writes it: set on the stream, the pictures untouched.
    return fwtest::RunFfmpeg({"-i", coded, "-c", "copy", "-metadata:s:v:0", "rotate=" + std::to_string(shape.rotate), path});
}

// FFmpeg's own upright picture of the file's first frame at `width` x `height`.
std::vector<uint8_t> UprightFrame(const std::string& path, const std::string& out, int width, int height) {
    if (!fwtest::RunFfmpeg({"-i", path, "-frames:v", "1", "-vf", "scale=" + std::to_string(width) + ":" +
                                                                       std::to_string(height),
                            "-pix_fmt", "rgb24", "-f", "rawvideo", out})) {
        return {};
    }
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Reddish(const uint8_t* p) { return p[0] > 150 && p[2] < 100; }

TEST(ThumbPhoneMedia, EverySlotOfTurnedAndPortraitHevcGetsItsUprightPicture) {
    fwtest::TempFolder folder;
    const std::vector<PhoneShape> shapes = {
        {"turned.mp4", 1920, 1080, 90, true},
        {"turned270.mp4", 1920, 1080, 270, true},
        {"portrait.mp4", 1080, 1920, 0, true},
        {"small.mp4", 320, 180, 90, false},
    };
    for (const PhoneShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string path = folder.File(shape.name);
        ASSERT_TRUE(MakeShape(shape, path, folder.Path()));

        // The decoder thread budget the picture tasks give this stream.
        AVFormatContext* input = nullptr;
        ASSERT_EQ(avformat_open_input(&input, path.c_str(), nullptr, nullptr), 0);
        ASSERT_GE(avformat_find_stream_info(input, nullptr), 0);
        AVCodecContext* decoder = OpenStreamDecoder(input->streams[0], DecoderThreadCount(0), true);
        ASSERT_NE(decoder, nullptr);
        if (decoder->hw_device_ctx == nullptr) {
            if (shape.manyThreads) {
                EXPECT_GE(decoder->thread_count, 2);
            } else {
                EXPECT_EQ(decoder->thread_count, 1);
            }
        }
        avcodec_free_context(&decoder);
        avformat_close_input(&input);

        std::unique_ptr<MediaFileResource> media(CreateMediaFileResource(nullptr, path.c_str(), nullptr));
        ASSERT_NE(media, nullptr);
        MediaFileBlock block(media.get());
        ASSERT_TRUE(block.InitAttribute());
        thumbtest::Receiver receiver;
        TaskDecArg request;
        request.userdata = &receiver;
        request.callbackFun = &thumbtest::Receiver::Callback;
        request.blockRes = &block;
        request.onePixtime = 40.0;
        request.blockH = 60.0;
        request.blockW = block.GetDuration() / 40.0;
        request.visibelStartTime = 0.0;
        request.visibelEndTime = block.GetDuration();
        request.blockEndTime = block.GetDuration();
        request.taskType = TaskDecArg::TASK_VIDEO;
        request.useSpeedAttr = true;
        CDecTaskManager manager(TimelineThumbSampler::Factory());
        EXPECT_TRUE(manager.AddTask(request).empty());
        size_t slots = 0;
        manager.VisitGroups([&](const CDecTaskGroup& group) { slots = group.PendingSlots().size(); });
        ASSERT_GE(slots, 3u);
        ASSERT_TRUE(thumbtest::WaitUntil([&] { return manager.LiveTaskCount(CDecTask::TYPE_VIDEO) == 0; }));
        std::lock_guard<std::mutex> guard(receiver.mutex);
        ASSERT_EQ(receiver.frames.size(), slots) << "every slot has its picture";
        const DecodedFrame& first = receiver.frames.front();
        const bool portrait = shape.rotate == 90 || shape.rotate == 270 || shape.height > shape.width;
        EXPECT_EQ(first.height, 60);
        EXPECT_EQ(first.width < first.height, portrait) << first.width << " x " << first.height;
        // The same halves where FFmpeg's upright picture has them.
        const std::vector<uint8_t> upright =
            UprightFrame(path, folder.File(std::string(shape.name) + ".rgb"), first.width, first.height);
        ASSERT_EQ(upright.size(), static_cast<size_t>(first.width * first.height * 3));
        for (const auto& [x, y] : {std::pair{first.width / 2, 5}, std::pair{first.width / 2, first.height - 6},
                                   std::pair{3, first.height / 2}, std::pair{first.width - 4, first.height / 2}}) {
            const uint8_t* ours = first.pixels.data() + y * first.bytesPerRow + x * 3;
            const uint8_t* theirs = upright.data() + (y * first.width + x) * 3;
            EXPECT_EQ(Reddish(ours), Reddish(theirs)) << x << "," << y;
        }
        for (const DecodedFrame& frame : receiver.frames) {
            EXPECT_EQ(frame.width, first.width);
            EXPECT_EQ(frame.height, first.height);
        }
    }
}

}  // namespace
