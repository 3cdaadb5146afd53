/*
 * Runs the encoder's file writer end to end: the tests feed it generated pictures and sound, stop
 * it, close it, and then judge the result from the file system and from ffprobe's text. A run goes
 * through setUp (open, streams with their filters, start), then feed or a loop of its own, then
 * stop and close. stop(false) lets the queued frames through, while stop(true) abandons the run.
 * Frames belong to the file once an add call returns true, and stay with the caller when it
 * returns false. Several tests also count the entries of their scratch folder, so that a leftover
 * temporary file fails them.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

#include "encoder/OutputMediaFile.h"
#include "X265LeakScope.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/SpawnCapture.h"

// The tests live in the encoder's namespace rather than using it, so that its names do not reach the
// sources compiled in one unit with this one.
namespace encoder {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// The pts is the plain frame index, which fits the 1/25 time base in Records: index 25 is shown at
// 1 s. With `noise` the bytes are random, so the encoder can hardly compress them and the file
// grows fast.
AVFrame* videoFrame(int index, bool noise = false) {
    AVFrame* frame = av_frame_alloc();
    frame->width = kWidth;
    frame->height = kHeight;
    frame->format = AV_PIX_FMT_RGBA;
    frame->pts = index;
    av_frame_get_buffer(frame, 0);
    // Seeding with the index makes the noise the same on every run.
    std::minstd_rand rng(static_cast<unsigned>(index));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth * 4; ++x) {
            // x counts bytes, not pixels, so the ramp runs through the alpha bytes too. Each frame
            // shifts it by 4 levels: the first byte is 0 in frame 0 and 4 in frame 1, and the mask
            // wraps it at 256.
            frame->data[0][y * frame->linesize[0] + x] =
                noise ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>((x + y + index * 4) & 0xff);
        }
    }
    return frame;
}

// Interleaved stereo with the same tone in both channels. The pts counts samples, which fits the
// 1/44100 time base of the audio record.
AVFrame* audioFrame(int64_t firstSample, int samples) {
    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = samples;
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = 44100;
    frame->pts = firstSample;
    // The layout has to be set before the buffer is allocated, since the buffer's size follows
    // from the channel count, the sample count and the format.
    av_channel_layout_default(&frame->ch_layout, 2);
    av_frame_get_buffer(frame, 0);
    auto* data = reinterpret_cast<float*>(frame->data[0]);
    for (int i = 0; i < samples; ++i) {
        // The phase comes from the absolute sample number, so consecutive frames join without a
        // jump. A step of 0.0626 radians at 44100 Hz is a tone of about 439 Hz.
        data[2 * i] = data[2 * i + 1] = 0.3f * static_cast<float>(std::sin((firstSample + i) * 0.0626));
    }
    return frame;
}

// The two ends of each filter: the `In` records describe the frames made above (RGBA, interleaved
// float), the `Out` records what the encoder takes (YUV 4:2:0, planar float). A format changed in
// a frame maker must be changed here too.
struct Records {
    VideoParameter videoIn;
    VideoParameter videoOut;
    AudioParameter audioIn;
    AudioParameter audioOut;
    Records(const char* videoEncoder = "libx264") {
        videoIn.width = videoOut.width = kWidth;
        videoIn.height = videoOut.height = kHeight;
        videoIn.frameRate = videoOut.frameRate = Ratio{25, 1};
        videoIn.timeBase = videoOut.timeBase = Ratio{1, 25};
        videoIn.pixelFormat = AV_PIX_FMT_RGBA;
        videoOut.pixelFormat = AV_PIX_FMT_YUV420P;
        videoOut.encoderName = videoEncoder;
        videoOut.setOption("preset", "ultrafast");
        videoOut.setOption("x265-params", "log-level=none");
        audioIn.sampleFormat = AV_SAMPLE_FMT_FLT;
        audioIn.timeBase = Ratio{1, 44100};
        // Copied once the input's fields are set, so that the two sides differ only in the fields
        // assigned below.
        audioOut = audioIn;
        audioOut.sampleFormat = AV_SAMPLE_FMT_FLTP;
        audioOut.encoderName = "aac";
        audioOut.bitRate = 128000;
    }
};

// Each step runs only if the ones before it succeeded, so `error` holds the message of the step
// that failed. The EXPECT records the failure without leaving the caller, which has to check the
// result itself.
bool setUp(OutputMediaFile& file, const std::string& path, Records& records, bool video, bool audio) {
    std::string error;
    bool ok = file.open(path, &error);
    if (ok && video) {
        ok = file.addStream(&records.videoOut, &error) && file.addFilter(&records.videoIn, &records.videoOut, &error);
    }
    if (ok && audio) {
        ok = file.addStream(&records.audioOut, &error) && file.addFilter(&records.audioIn, &records.audioOut, &error);
    }
    ok = ok && file.start(&error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// Feeds `frames` video frames with their audio (1764 samples each, 25 fps at 44100 Hz).
void feed(OutputMediaFile& file, int frames, bool video, bool audio) {
    for (int i = 0; i < frames; ++i) {
        if (video) {
            // A failed ASSERT leaves only this helper; the calling test carries on.
            ASSERT_TRUE(file.addVideoFrame(videoFrame(i)));
        }
        if (audio) {
            // 44100 / 25 = 1764, so sound and picture stay level: frame 2 starts at sample 3528,
            // which is 0.08 s, as is picture 2.
            ASSERT_TRUE(file.addAudioFrame(audioFrame(i * 1764LL, 1764)));
        }
    }
}

// -count_frames makes ffprobe decode the streams, so nb_read_frames tells how many frames can
// really be read back. The failure text holds none of the keys the tests search for, and appears
// in their messages.
std::string outputMediaFileProbe(const std::string& path) {
    auto out = fwtest::RunCapture({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                   "stream=codec_type,codec_name,pix_fmt,sample_rate,nb_read_frames,codec_tag_string:"
                                   "format=duration",
                                   "-of", "default=nw=1", path});
    return out ? *out : std::string("(ffprobe failed)");
}

// The 9 is the length of "duration=". Only the format's duration is asked for in the probe, so the
// first match is the whole file's. Without a match the -1 fails the callers' range checks.
double outputMediaFileProbedDuration(const std::string& text) {
    const auto at = text.find("duration=");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + 9));
}

// Counts subfolders as well as files, but does not look inside them.
size_t outputMediaFileFilesIn(const std::string& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

}  // namespace

// Full-HD YUV pictures counted while alive: each owns its buffer, whose release counts it out.
struct LiveFullHdPictures {
    // Atomic because the last reference to a picture may be dropped on another thread than the one
    // that makes pictures.
    std::atomic<int> alive{0};
    // The highest value `alive` has reached. Only make() raises it, and its read and write are two
    // separate steps, so pictures must be made on one thread at a time.
    std::atomic<int> most{0};

    // FFmpeg calls this when the last reference to the buffer goes. `opaque` is the counter object
    // itself, which therefore has to outlive every picture it made.
    static void release(void* opaque, uint8_t* data) {
        av_free(data);
        --static_cast<LiveFullHdPictures*>(opaque)->alive;
    }
    AVFrame* make(int index) {
        constexpr int w = 1920;
        constexpr int h = 1080;
        // Luma plus two quarter-size chroma planes: 2073600 + 2 * 518400 = 3110400 bytes.
        const size_t size = static_cast<size_t>(w) * h * 3 / 2;
        auto* data = static_cast<uint8_t*>(av_malloc(size));
        // Rows of one level each (made at once, whatever the build's instrumentation), neutral chroma.
        for (int y = 0; y < h; ++y) {
            std::memset(data + static_cast<size_t>(y) * w, (y + index * 8) & 0xff, w);
        }
        std::memset(data + static_cast<size_t>(w) * h, 128, static_cast<size_t>(w) * h / 2);
        AVFrame* frame = av_frame_alloc();
        // All three planes lie in this one buffer, so a single release stands for the whole
        // picture, however many frames refer to it.
        frame->buf[0] = av_buffer_create(data, size, &LiveFullHdPictures::release, this, 0);
        frame->width = w;
        frame->height = h;
        frame->format = AV_PIX_FMT_YUV420P;
        frame->pts = index;
        frame->data[0] = data;
        frame->data[1] = data + static_cast<size_t>(w) * h;
        // U starts at byte 2073600 and V at 2592000. The strides equal the widths, with no padding
        // between rows.
        frame->data[2] = frame->data[1] + static_cast<size_t>(w) * h / 4;
        frame->linesize[0] = w;
        frame->linesize[1] = frame->linesize[2] = w / 2;
        most = std::max(most.load(), ++alive);
        return frame;
    }
};

// Full-HD pictures on their way to a slower encoder: a feed that waits for room before it makes
// each picture, and no stage that holds one while it waits for room, leave at most two alive (the
// one the encoder takes in and one waiting for it, on either side of the video filter's stage),
// and every picture reaches the file.
TEST(OutputMediaFileTest, AFeedWaitingForRoomLeavesAtMostTwoFullHdPicturesAlive) {
    ScratchDir dir;
    const std::string target = dir / "hd.mp4";
    // Declared outside the block, so that it is still there when the file's destructor lets go of
    // the last pictures.
    LiveFullHdPictures pictures;
    {
        OutputMediaFile file;
        Records records;
        records.videoIn.width = records.videoOut.width = 1920;
        records.videoIn.height = records.videoOut.height = 1080;
        // An encoder slower than the feed, so that the queues before it fill: every picture is
        // encoded as it comes (no look-ahead to fill first), on one thread.
        records.videoOut.setOption("preset", "medium");
        records.videoOut.setOption("tune", "zerolatency");
        records.videoOut.setOption("threads", "1");
        ASSERT_TRUE(setUp(file, target, records, true, false));
        constexpr int kFrames = 12;
        for (int i = 0; i < kFrames; ++i) {
            // The wait comes before make(), since a picture counts as alive from the moment it is
            // made. Making it first would add one that merely waits to be queued.
            file.waitForVideoRoom();
            ASSERT_TRUE(file.addVideoFrame(pictures.make(i)));
        }
        file.stop(false);
        ASSERT_TRUE(file.close(true));
    }
    EXPECT_EQ(pictures.alive, 0);
    // Guards the upper bound below: with an encoder as fast as the feed the queues would never
    // fill, and the limit of two would prove nothing.
    EXPECT_GE(pictures.most, 2) << "the encoder was not slower than the feed";
    EXPECT_LE(pictures.most, 2);
    const std::string probed = outputMediaFileProbe(target);
    EXPECT_NE(probed.find("nb_read_frames=12"), std::string::npos) << probed;
}

TEST(OutputMediaFileTest, VideoAndAudioReachTheTargetOnlyAfterClose) {
    ScratchDir dir;
    const std::string target = dir / "out.mp4";
    OutputMediaFile file;
    Records records;
    ASSERT_TRUE(setUp(file, target, records, true, true));
    feed(file, 50, true, true);
    file.stop(false);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(file.temporaryPath()));
    EXPECT_EQ(std::filesystem::path(file.temporaryPath()).extension(), ".mp4");
    EXPECT_FALSE(file.failed());
    ASSERT_TRUE(file.close(true));
    // One entry means that the temporary file is gone from the folder and only the target remains.
    EXPECT_EQ(outputMediaFileFilesIn(dir.path()), 1u);
    const std::string probed = outputMediaFileProbe(target);
    EXPECT_NE(probed.find("codec_name=h264"), std::string::npos) << probed;
    EXPECT_NE(probed.find("pix_fmt=yuv420p"), std::string::npos) << probed;
    EXPECT_NE(probed.find("nb_read_frames=50"), std::string::npos) << probed;
    EXPECT_NE(probed.find("codec_name=aac"), std::string::npos) << probed;
    EXPECT_NE(probed.find("sample_rate=44100"), std::string::npos) << probed;
    // 50 frames at 25 fps, or 88200 samples at 44100 Hz, are 2.0 s. The tolerance leaves room for
    // AAC's padding to whole frames of 1024 samples.
    EXPECT_NEAR(outputMediaFileProbedDuration(probed), 2.0, 0.1) << probed;
}

// FFmpeg's log level is the process's (the program sets it at start): writing a file leaves it as
// it was, so that the encoders' debug lines (a line per frame) reach neither stderr nor the log.
TEST(OutputMediaFileTest, WritingAFileLeavesFFmpegsLogLevel) {
    const int before = av_log_get_level();
    // Set here rather than taken as found, so the checks do not depend on the level earlier tests
    // left behind.
    av_log_set_level(AV_LOG_ERROR);
    ScratchDir dir;
    {
        OutputMediaFile file;
        Records records;
        ASSERT_TRUE(setUp(file, dir / "level.mp4", records, true, true));
        EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR) << "after open and start";
        feed(file, 5, true, true);
        file.stop(false);
        ASSERT_TRUE(file.close(true));
    }
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR) << "after close";
    av_log_set_level(before);
}

TEST(OutputMediaFileTest, AudioOnlyAndHevcTag) {
    ScratchDir dir;
    {
        OutputMediaFile file;
        Records records;
        ASSERT_TRUE(setUp(file, dir / "audio.m4a", records, false, true));
        EXPECT_FALSE(file.hasVideo());
        EXPECT_TRUE(file.addVideoFrame(nullptr));  // no video stage: nothing queued
        feed(file, 50, false, true);
        file.stop(false);
        ASSERT_TRUE(file.close(true));
        const std::string probed = outputMediaFileProbe(dir / "audio.m4a");
        EXPECT_EQ(probed.find("codec_type=video"), std::string::npos) << probed;
        // Also catches a failed probe, which the search for a missing video stream above would let
        // pass.
        EXPECT_NEAR(outputMediaFileProbedDuration(probed), 2.0, 0.1) << probed;
    }
    {
        // Declared before the file, so it is destroyed after it and spans the encoder's whole
        // life.
        X265LeakScope x265;
        OutputMediaFile file;
        Records records("libx265");
        ASSERT_TRUE(setUp(file, dir / "hevc.mp4", records, true, false));
        feed(file, 5, true, false);
        file.stop(false);
        ASSERT_TRUE(file.close(true));
        const std::string probed = outputMediaFileProbe(dir / "hevc.mp4");
        // MP4 knows two tags for HEVC, hvc1 and hev1; Apple's players expect hvc1.
        EXPECT_NE(probed.find("codec_tag_string=hvc1"), std::string::npos) << probed;
    }
}

// A finished file has the permissions a saved file gets: the replaced file's own, else 0666
// without the process's umask (never only the owner's, as the temporary file is made).
TEST(OutputMediaFileTest, FinishedFileHasTheUsualOrTheReplacedPermissions) {
    struct Case {
        mode_t umask;
        int existing;  // the replaced file's mode, -1 for a new file
        mode_t expected;
    };
    // New files get 0666 without the mask's bits: 022 gives 0644, 077 gives 0600. The last two
    // cases replace a file, whose mode is kept whatever the mask: 0664 stays 0664 even under 077.
    const Case cases[] = {{022, -1, 0644}, {002, -1, 0664}, {077, -1, 0600}, {022, 0640, 0640}, {077, 0664, 0664}};
    const mode_t before = ::umask(022);
    ScratchDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask) + ", existing " + std::to_string(c.existing));
        const std::string target = dir / ("out" + std::to_string(n++) + ".m4a");
        if (c.existing >= 0) {
            std::FILE* old = std::fopen(target.c_str(), "w");
            ASSERT_NE(old, nullptr);
            std::fclose(old);
            // fopen's mode is cut by the umask, so the exact mode has to be set afterwards.
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existing)), 0);
        }
        ::umask(c.umask);
        OutputMediaFile file;
        Records records;
        // The case's umask holds only from open to start and is back at 022 before the file is
        // closed. The third case therefore needs the mask of the opening: 022 applied at close
        // would give 0644, not 0600.
        const bool opened = setUp(file, target, records, false, true);
        ::umask(022);
        ASSERT_TRUE(opened);
        feed(file, 5, false, true);
        file.stop(false);
        ASSERT_TRUE(file.close(true));
        struct stat info = {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // The mask drops the file type bits from st_mode and keeps the permissions with the set-id
        // and sticky bits.
        EXPECT_EQ(info.st_mode & 07777, c.expected);
    }
    ::umask(before);
}

TEST(OutputMediaFileTest, OpenErrors) {
    ScratchDir dir;
    struct Case {
        std::string path;
        std::string message;
    };
    // A plain file used as a folder in a path makes the system answer "Not a directory", unlike a
    // folder that does not exist.
    ASSERT_TRUE(fwtest::RunCapture({"touch", dir / "plainfile"}).has_value());
    for (const Case& c : {Case{dir / "x.foo", "Could not deduce output format from file name"},
                          Case{dir / "plainfile/out.mp4", "Not a directory"},
                          Case{dir / "missing/out.mp4", "No such file or directory"}}) {
        OutputMediaFile file;
        std::string error;
        EXPECT_FALSE(file.open(c.path, &error));
        EXPECT_EQ(error, c.message) << c.path;
        Records records;
        // After a failed open the object refuses further set-up with a message of its own, which
        // replaces the one from open.
        EXPECT_FALSE(file.addStream(&records.videoOut, &error));
        EXPECT_EQ(error, "the output file has not been opened");
    }
    // Only `plainfile` is left: no failed open created anything.
    EXPECT_EQ(outputMediaFileFilesIn(dir.path()), 1u);
}

TEST(OutputMediaFileTest, CancelBeforeTheFirstFrameLeavesNoFile) {
    ScratchDir dir;
    OutputMediaFile file;
    Records records;
    ASSERT_TRUE(setUp(file, dir / "cancel.mkv", records, true, true));
    file.stop(true);
    // A cancelled file refuses even a null frame, whereas a running file without video accepts
    // one.
    EXPECT_FALSE(file.addVideoFrame(nullptr));
    EXPECT_FALSE(file.close(false));
    EXPECT_EQ(outputMediaFileFilesIn(dir.path()), 0u);
}

TEST(OutputMediaFileTest, ImmediateStopWhileEveryStageWaitsFreesEverything) {
    ScratchDir dir;
    OutputMediaFile file;
    Records records;
    ASSERT_TRUE(setUp(file, dir / "stop.mkv", records, true, true));
    // The producer outruns the video chain and blocks on the full input queue.
    std::thread producer([&] {
        for (int i = 0; i < 200; ++i) {
            AVFrame* video = videoFrame(i);
            if (!file.addVideoFrame(video)) {
                // The refused frame is still the producer's, so it is freed here before the loop
                // ends.
                av_frame_free(&video);
                break;
            }
            AVFrame* audio = audioFrame(i * 1764LL, 1764);
            if (!file.addAudioFrame(audio)) {
                av_frame_free(&audio);
                break;
            }
        }
    });
    // Gives the producer time to fill the queues, so that the stop meets threads that are waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Has to wake a producer blocked in an add call and make that call return false; otherwise the
    // join below would never end.
    file.stop(true);
    producer.join();
    EXPECT_FALSE(file.close(false));
    EXPECT_EQ(outputMediaFileFilesIn(dir.path()), 0u);
}

TEST(OutputMediaFileTest, WriteFailureLogsOnceEndsTheRunAndRefusesFrames) {
#if defined(__SANITIZE_THREAD__)
    // The child below starts the file's threads, which ThreadSanitizer cannot do in a child forked from
    // a process that has threads of its own already (those of the tests run before this one).
    if (std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{}) > 1) {
        GTEST_SKIP() << "ThreadSanitizer runs no threads in a child forked from a process with threads";
    }
#endif
    ScratchDir dir;
    const std::string target = dir / "full.mkv";
    // The file size limit and the signal setting apply to a whole process, so a child takes them
    // on and the test process keeps its own. Failed expectations in the child do not reach the
    // parent; only the exit code does.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the limit. Ignored, it lets the write fail
        // with an error that the file has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // 200 KiB, which the noise pictures fill long before the loop's 400 frames are through.
        rlimit limit{200 * 1024, 200 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        int code = 0;
        {
            LogCapture log;
            OutputMediaFile file;
            Records records;
            if (!setUp(file, target, records, true, false)) {
                // _exit ends the child at once, without running the exit handlers or remaining
                // tests it inherited from the parent.
                _exit(10);
            }
            bool refused = false;
            for (int i = 0; i < 400 && !refused; ++i) {
                AVFrame* frame = videoFrame(i, true);
                if (!file.addVideoFrame(frame)) {
                    av_frame_free(&frame);
                    refused = true;
                }
            }
            file.stop(false);
            const bool written = file.close(true);
            size_t writeErrors = 0;
            for (const auto& line : log.All()) {
                // rfind from position 0 matches only at the start of the line, and the comparison
                // adds 1 for a match.
                writeErrors += line.message.rfind("Write error: ", 0) == 0;
            }
            // The first check that fails gives the code, so a run that was never refused reports
            // 11 whatever else went wrong.
            code = !refused ? 11 : writeErrors != 1 ? 12 : written ? 13 : !file.failed() ? 14 : 0;
        }
        // Looked at after the block above has destroyed the file, so its clean-up counts too; 15
        // is reported only when nothing else failed.
        _exit(std::filesystem::exists(target) && code == 0 ? 15 : code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Fails if a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 set-up, 11 never refused, 12 not one write error, 13 target written, "
                                         "14 not failed, 15 file left";
    EXPECT_EQ(outputMediaFileFilesIn(dir.path()), 0u);
}

TEST(OutputMediaFileTest, MuxOrderTiesGoToVideo) {
    struct Case {
        int64_t videoPts;
        Ratio videoBase;
        int64_t audioPts;
        Ratio audioBase;
        bool videoFirst;
    };
    // Times are compared across time bases: picture 1 at 1/25 is 0.04 s, exactly sample 1764 at
    // 44100 Hz, and the tie goes to video. Sample 1763 is a little earlier, so audio goes first,
    // as does sample 1024 (0.023 s) against picture 2 (0.08 s).
    for (const Case& c : {Case{0, {1, 25}, 0, {1, 44100}, true}, Case{1, {1, 25}, 1764, {1, 44100}, true},
                          Case{1, {1, 25}, 1763, {1, 44100}, false}, Case{2, {1, 25}, 1024, {1, 44100}, false},
                          Case{0, {1, 25}, 1024, {1, 44100}, true}}) {
        EXPECT_EQ(OutputMediaFile::videoGoesFirst(c.videoPts, c.videoBase, c.audioPts, c.audioBase), c.videoFirst)
            << c.videoPts << " vs " << c.audioPts;
    }
}

}  // namespace encoder
