// Opening media files and stream decoders through the player's record, on files the ffmpeg tool
// makes for the test.

#include <gtest/gtest.h>
#include <sched.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>

#include "player/FileFmt.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"

namespace {

// Checks how media file records are created, copied and released, and how an input and its stream
// decoder are opened, with and without a hardware device. The clips are encoded once for the suite
// and only read by the tests, so a test that needs another file adds it to the shared folder under
// its own name. Tests either call the player's functions directly and free the results themselves,
// or leave both to OpenedDecoder. Where messages matter, a LogCapture is created just before the
// call under test, so that it sees that call's output.
class FileFmtTest : public ::testing::Test {
protected:
    // The folder must exist before the first clip is made, because the path helpers below
    // dereference it.
    static void SetUpTestSuite() {
        folder = new fwtest::TempFolder();
        ASSERT_TRUE(fwtest::MakeVideoOnly(Movie(), 1.0));
        // The generated picture source has no end of its own; the limit of one frame ends it and
        // gives the clip that is too short for frame threading.
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-frames:v", "1", "-c:v",
                                       "libx264", "-pix_fmt", "yuv420p", OneFrame()}));
        ASSERT_TRUE(fwtest::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=0.4", "-c:v",
                                       "mpeg4", Mpeg4()}));
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static std::string Movie() { return folder->File("movie.mp4"); }
    static std::string OneFrame() { return folder->File("one.mp4"); }
    static std::string Mpeg4() { return folder->File("part2.mp4"); }

    // Static because the suite set-up and the path helpers run without a test object.
    static fwtest::TempFolder* folder;
};

fwtest::TempFolder* FileFmtTest::folder = nullptr;

// An opened input and the decoder of its first stream, freed with the object.
struct OpenedDecoder {
    AVFormatContext* input = nullptr;
    AVCodecContext* codec = nullptr;
    AVBufferRef* device = nullptr;
    bool opened = false;

    // When the input fails to open, the decoder is not tried and `opened` stays false. The
    // destructor still runs after such a failure and releases whatever was obtained.
    OpenedDecoder(const std::string& path, const std::string& hwDevice, int threads) {
        if (openInputFile(path, &input)) {
            opened = openStreamDecoder(input, 0, hwDevice, threads, &codec, &device);
        }
    }
    ~OpenedDecoder() {
        avcodec_free_context(&codec);
        av_buffer_unref(&device);
        closeAVInput(&input);
    }
};

TEST_F(FileFmtTest, CreateLimitsThreadsAndKeepsDevicesForMovieVideoOnly) {
    // The processors the process may run on, not every core of the machine.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    const int cores = CPU_COUNT(&allowed);
    struct Case {
        int kind;
        int threads;
        std::string expectedDevice;
        int expectedThreads;
    };
    // A request of -1 is limited by the usable processors as well as by six: 4 processors give 4,
    // 16 give 6. An explicit request is limited by six alone, so 3 stays 3 even on two processors.
    // Audio and pictures get one thread and no device whatever was asked.
    const Case cases[] = {
        {FILE_KIND_VIDEO, -1, "vaapi", std::min(cores, 6)},
        {FILE_KIND_VIDEO, 12, "vaapi", 6},
        {FILE_KIND_VIDEO, 3, "vaapi", 3},
        {FILE_KIND_AUDIO, 4, "", 1},
        {FILE_KIND_PICTURE, -1, "", 1},
    };
    for (const Case& c : cases) {
        FileFmt* record = createFileFmt(1001, c.kind, "/x.mp4", 0, "vaapi", c.threads);
        EXPECT_EQ(record->hwDevice, c.expectedDevice) << "kind " << c.kind;
        EXPECT_EQ(record->threadCount, c.expectedThreads) << "kind " << c.kind << " threads " << c.threads;
        EXPECT_EQ(record->formatContext, nullptr);
        EXPECT_EQ(record->displayAspect, -1.0);

        FileFmt* copy = copyFileFmt(record);
        EXPECT_EQ(copy->fileId, -1);
        EXPECT_TRUE(copy->hwDevice.empty());
        EXPECT_EQ(copy->path, "/x.mp4");
        EXPECT_EQ(copy->threadCount, record->threadCount);
        releaseFileFmt(&copy);
        // Release goes by the id the record holds at the time of the call, so this turns the
        // shared id 1001 into a private one. No input was ever opened here, so only the record
        // itself has to go.
        record->fileId = -1;
        releaseFileFmt(&record);
        EXPECT_EQ(record, nullptr);
    }
}

TEST_F(FileFmtTest, ReleaseFollowsTheOwnerOfTheInput) {
    // Placeholder ids: the converter's record stays intact, only the holder lets go.
    for (int64_t id : {0, 1}) {
        FileFmt* record = createFileFmt(id, FILE_KIND_PICTURE, Movie(), 0, "", 1);
        ASSERT_TRUE(ensureFileOpen(record));
        // Release nulls the pointer it is given, so it gets a second one; `record` is still needed
        // to look at the untouched record and then to close and delete it by hand.
        FileFmt* holder = record;
        releaseFileFmt(&holder);
        EXPECT_EQ(holder, nullptr);
        EXPECT_NE(record->formatContext, nullptr) << "id " << id;
        closeAVInput(&record->formatContext);
        delete record;
    }
    // Shared id: the record goes, the cache's input stays usable.
    FileFmt* shared = createFileFmt(1003, FILE_KIND_VIDEO, Movie(), 0, "", 1);
    ASSERT_TRUE(ensureFileOpen(shared));
    // Kept before the release, which clears `shared`. Reading a packet afterwards shows that the
    // input is still open, and the test then closes it in the cache's place.
    AVFormatContext* input = shared->formatContext;
    releaseFileFmt(&shared);
    AVPacket* packet = allocAVPacket();
    EXPECT_GE(av_read_frame(input, packet), 0);
    freeAVPacket(&packet);
    closeAVInput(&input);
    // Private id: the input is closed with the record (the leak checker sees it otherwise).
    FileFmt* own = createFileFmt(-1, FILE_KIND_VIDEO, Movie(), 0, "", 1);
    ASSERT_TRUE(ensureFileOpen(own));
    releaseFileFmt(&own);
    EXPECT_EQ(own, nullptr);
    FileFmt* none = nullptr;
    releaseFileFmt(&none);
    releaseFileFmt(nullptr);
}

TEST_F(FileFmtTest, OnlyLocalFilesOpenAndFailuresGoToStandardError) {
    // The playlist and the concat path both lead to a clip that opens on its own, as checked at
    // the end, so their failure comes from the way the clip is named and not from a missing file.
    const std::string playlist = folder->File("list.m3u8");
    ASSERT_TRUE(fwtest::WriteText(playlist, "#EXTM3U\n#EXTINF:1,\n" + Movie() + "\n"));
    const std::string concat = "concat:" + Movie() + "|" + Movie();
    for (const std::string& path :
         {folder->File("missing.mp4"), std::string("http://127.0.0.1:9/a.mp4"), concat, playlist}) {
        AVFormatContext* context = nullptr;
        // Captured anew for each path, so the message found must belong to that path.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(openInputFile(path, &context)) << path;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("file open failed: "), std::string::npos) << path << ": " << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_EQ(context, nullptr);
    }
    AVFormatContext* context = nullptr;
    ASSERT_TRUE(openInputFile(Movie(), &context));
    EXPECT_GT(context->nb_streams, 0u);
    closeAVInput(&context);
    EXPECT_EQ(context, nullptr);
    closeAVInput(nullptr);
}

TEST_F(FileFmtTest, BadStreamIndexFailsSilently) {
    AVFormatContext* input = nullptr;
    ASSERT_TRUE(openInputFile(Movie(), &input));
    LogCapture log;
    // Stream indexes start at 0, so the stream count is the first index past the end: with one
    // stream the values tried are -1 and 1.
    for (int index : {-1, static_cast<int>(input->nb_streams)}) {
        AVCodecContext* codec = nullptr;
        EXPECT_FALSE(openStreamDecoder(input, index, "", 1, &codec, nullptr)) << index;
        EXPECT_EQ(codec, nullptr);
    }
    AVCodecContext* codec = nullptr;
    EXPECT_FALSE(openStreamDecoder(nullptr, 0, "", 1, &codec, nullptr));
    EXPECT_EQ(log.Count(), 0u);
    closeAVInput(&input);
}

TEST_F(FileFmtTest, UnknownDeviceTypeListsTheKnownOnesAndDecodesInSoftware) {
    LogCapture log;
    // An unusable device name must not fail the open: the decoder comes up without a device and
    // keeps the two threads requested.
    OpenedDecoder decoder(Movie(), "videotoolbox", 2);
    ASSERT_TRUE(decoder.opened);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "Ready to open decoder, codec_id: 27(h264), hwDevice: videotoolbox, width: 160, "
                                   "height: 90"));
    EXPECT_TRUE(log.Has(LOG_WARN, "device type videotoolbox is not supported"));
    EXPECT_TRUE(log.Has(LOG_WARN, "available device type:"));
    EXPECT_EQ(decoder.device, nullptr);
    EXPECT_EQ(decoder.codec->hw_device_ctx, nullptr);
    EXPECT_EQ(decoder.codec->thread_count, 2);
}

TEST_F(FileFmtTest, DeviceThatCannotBeCreatedFallsBackToSoftware) {
    LogCapture log;
    OpenedDecoder decoder(Movie(), "vaapi", 2);
    ASSERT_TRUE(decoder.opened);
    // Whether the device can be created depends on the machine, so both outcomes pass, each with
    // its own message. The thread count is checked only for the software fallback.
    if (decoder.device != nullptr) {
        // A machine with a usable render node decodes on it.
        EXPECT_TRUE(log.Has(LOG_DEBUG, "create specified hw device(vaapi) success"));
        EXPECT_NE(decoder.codec->hw_device_ctx, nullptr);
    } else {
        EXPECT_TRUE(log.Has(LOG_WARN, "failed to create specified hw device(vaapi)"));
        EXPECT_EQ(decoder.codec->hw_device_ctx, nullptr);
        EXPECT_EQ(decoder.codec->thread_count, 2);
    }
}

TEST_F(FileFmtTest, CodecsWithoutHardwarePathOpenInSoftwareQuietly) {
    LogCapture log;
    OpenedDecoder decoder(Mpeg4(), "vaapi", 2);
    ASSERT_TRUE(decoder.opened);
    // The single message is the debug line written before opening, so a device warning of any kind
    // would fail here.
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Has(LOG_DEBUG, "Ready to open decoder"));
    EXPECT_EQ(decoder.device, nullptr);
    EXPECT_EQ(decoder.codec->thread_count, 2);
}

TEST_F(FileFmtTest, FrameThreadingNeedsAtLeastTwoFrames) {
    OpenedDecoder many(Movie(), "", 4);
    OpenedDecoder one(OneFrame(), "", 4);
    OpenedDecoder single(Movie(), "", 1);
    ASSERT_TRUE(many.opened && one.opened && single.opened);
    // The thread type is a set of flags, hence the bit tests. Frame threading decodes several
    // pictures at once, which a single picture cannot use; slice threading splits the work inside
    // one picture, so the one-frame clip still keeps its four threads.
    EXPECT_TRUE(many.codec->thread_type & FF_THREAD_FRAME);
    EXPECT_FALSE(one.codec->thread_type & FF_THREAD_FRAME);
    EXPECT_TRUE(one.codec->thread_type & FF_THREAD_SLICE);
    EXPECT_EQ(one.codec->thread_count, 4);
    EXPECT_EQ(single.codec->thread_count, 1);
}

TEST_F(FileFmtTest, FrameAndPacketWrappersClearThePointer) {
    AVFrame* frame = allocAVFrame();
    AVPacket* packet = allocAVPacket();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(packet, nullptr);
    freeAVFrame(&frame);
    freeAVPacket(&packet);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(packet, nullptr);
    // Covers both empty forms: a pointer already cleared by the first release, and no pointer at
    // all.
    freeAVFrame(&frame);
    freeAVPacket(nullptr);
}

}  // namespace
