/*
 * Turns raw frames into a finished media file. Frames enter the two input queues, pass through an
 * optional filter and an encoder on worker threads, and come out as packets that one mux thread
 * puts in time order and writes. A null entry in a queue marks the end of its stream and travels
 * down the same path. The calls go in order: open, addStream and addFilter, start, frames, stop,
 * then close. stop must have joined the workers before close or destruction, because close frees
 * the format context the mux thread writes to. The stopped and failed flags are shared between
 * threads, each under its own mutex.
 */
#include "encoder/OutputMediaFile.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include "base/AtomicFile.h"
#include "base/CLog.h"
#include "frame/FrameNode.h"

namespace {

void fillError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// A unique, created, empty file beside `target` with the same extension.
bool makeTemporaryBeside(const std::string& target, std::string* path, int* errorCode) {
    // For "/out/clip.mp4" the pattern is "/out/.clip.part-XXXXXX.mp4". Staying in the target's
    // folder keeps both names on one file system, which the later rename depends on.
    const std::filesystem::path targetPath(target);
    const std::string extension = targetPath.extension().string();
    std::filesystem::path folder = targetPath.parent_path();
    // A bare name such as "clip.mp4" has no parent path; "." keeps the pattern from starting at
    // the root folder.
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = (folder / ("." + targetPath.stem().string() + ".part-XXXXXX")).string() + extension;
    // mkstemps overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy. Its second argument is the length of the extension that follows them, 4 for ".mp4".
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        *errorCode = AVERROR(errno);
        return false;
    }
    // The finished file takes the replaced file's permissions, or a new file's usual ones (mkstemps
    // makes it readable by its owner only).
    GiveReplacementFileMode(fd, target);
    ::close(fd);
    *path = buffer.data();
    return true;
}

}  // namespace

// Raw pictures are far larger than audio frames, so the video queue gets a smaller count and a
// byte limit as well, measured by FrameBufferBytes. Both queues are handed discardFrame for the
// frames they drop.
OutputMediaFile::OutputMediaFile()
    : videoQueue_(10, &encoder::discardFrame, encoder::kVideoQueueBytes, &FrameBufferBytes), audioQueue_(100, &encoder::discardFrame) {}

// The queues are stopped before the stages go, and filters go before the encoders that read from
// their outputs. The worker threads must have been joined by now: destroying a std::thread that is
// still joinable ends the program.
OutputMediaFile::~OutputMediaFile() {
    videoQueue_.stop();
    audioQueue_.stop();
    videoFilter_.reset();
    audioFilter_.reset();
    videoEncoder_.reset();
    audioEncoder_.reset();
    if (format_ != nullptr) {
        // The owner did not close: nothing reaches the target name.
        close(false);
    }
}

// The members are set only after every step has succeeded, so a failed open leaves the object
// closed and open can be called again.
bool OutputMediaFile::open(const std::string& path, std::string* error) {
    if (format_ != nullptr) {
        fillError(error, "the output file is already open");
        return false;
    }
    AVFormatContext* context = nullptr;
    // The container format follows from the target's extension, not from the temporary name.
    if (avformat_alloc_output_context2(&context, nullptr, nullptr, path.c_str()) < 0 || context == nullptr) {
        fillError(error, "Could not deduce output format from file name");
        FW_LOG(LOG_WARN, "%s", "Could not deduce output format from file name");
        return false;
    }
    // Formats flagged AVFMT_NOFILE do their own input and output, so they get neither a temporary
    // file nor a pb.
    if ((context->oformat->flags & AVFMT_NOFILE) == 0) {
        std::string temporary;
        int code = 0;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // When no temporary can be made, `code` already holds the negative error and the opening
        // is skipped; both kinds of failure then share the cleanup below.
        if (makeTemporaryBeside(path, &temporary, &code)) {
            // The "file:" prefix keeps every name on the file protocol.
            code = avio_open2(&context->pb, ("file:" + temporary).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
            if (code < 0) {
                // makeTemporaryBeside has already created the file on disk, so a failed opening
                // has to delete it.
                std::remove(temporary.c_str());
            }
        }
        // avio_open2 leaves the entries it did not use in the dictionary, so it is freed on
        // success and on failure.
        av_dict_free(&options);
        if (code < 0) {
            const std::string text = encoder::ffmpegErrorText(code, 64);
            FW_LOG(LOG_WARN, "%s", text.c_str());
            fillError(error, text);
            avformat_free_context(context);
            return false;
        }
        temporaryPath_ = temporary;
    }
    format_ = context;
    targetPath_ = path;
    {
        // Clears what an earlier file left behind; otherwise addVideoFrame and addAudioFrame would
        // refuse frames for the new one.
        std::lock_guard<std::mutex> lock(failedMutex_);
        failed_ = false;
        failureReason_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(stoppedMutex_);
        stopped_ = false;
    }
    return true;
}

// Call it between open and start: the encoder is opened against the format context, and the header
// written by start describes the streams known by then.
bool OutputMediaFile::addStream(const encoder::MediaParameter* parameter, std::string* error) {
    if (format_ == nullptr) {
        fillError(error, "the output file has not been opened");
        return false;
    }
    if (parameter == nullptr) {
        return true;
    }
    try {
        // The dynamic type of the parameter decides which encoder is made. Another type throws,
        // and the catch below turns that into the same false and error text as a failed encoder.
        if (dynamic_cast<const encoder::VideoParameter*>(parameter) != nullptr) {
            videoEncoder_ = std::make_unique<encoder::VideoEncoder>(20);
            videoEncoder_->open(parameter, format_);
        } else if (dynamic_cast<const encoder::AudioParameter*>(parameter) != nullptr) {
            audioEncoder_ = std::make_unique<encoder::AudioEncoder>(100);
            audioEncoder_->open(parameter, format_);
        } else {
            throw std::runtime_error("invalid parameters");
        }
    } catch (const std::exception& e) {
        fillError(error, e.what());
        FW_LOG(LOG_WARN, "OutputMediaFile::addStream: %s", e.what());
        return false;
    }
    return true;
}

// Input and output must be of the same kind. A mixed pair, or a null on either side, makes no
// filter and still returns true, because dynamic_cast of a null pointer gives null.
bool OutputMediaFile::addFilter(const encoder::MediaParameter* input, const encoder::MediaParameter* output,
                                std::string* error) {
    try {
        if (dynamic_cast<const encoder::VideoParameter*>(input) != nullptr &&
            dynamic_cast<const encoder::VideoParameter*>(output) != nullptr) {
            videoFilter_ = std::make_unique<encoder::VideoFilter>(20);
            videoFilter_->init(input, output);
        } else if (dynamic_cast<const encoder::AudioParameter*>(input) != nullptr &&
                   dynamic_cast<const encoder::AudioParameter*>(output) != nullptr) {
            audioFilter_ = std::make_unique<encoder::AudioFilter>(100);
            audioFilter_->init(input, output);
        }
    } catch (const std::exception& e) {
        fillError(error, e.what());
        FW_LOG(LOG_WARN, "OutputMediaFile::addFilter: %s", e.what());
        return false;
    }
    return true;
}

// Connects the queues first, then writes the header, then starts the threads, so no stage runs
// before its input is set and no packet can reach the muxer ahead of the header.
bool OutputMediaFile::start(std::string* error) {
    if (format_ == nullptr) {
        fillError(error, "the output file has not been opened");
        return false;
    }
    // With a filter the path is input queue, filter, filter output, encoder; without one the
    // encoder reads the input queue itself. A filter whose encoder is missing is neither connected
    // nor run.
    if (videoEncoder_ != nullptr) {
        if (videoFilter_ != nullptr) {
            videoFilter_->setInput(&videoQueue_);
            videoEncoder_->setInput(&videoFilter_->output());
        } else {
            videoEncoder_->setInput(&videoQueue_);
        }
    }
    if (audioEncoder_ != nullptr) {
        if (audioFilter_ != nullptr) {
            audioFilter_->setInput(&audioQueue_);
            audioEncoder_->setInput(&audioFilter_->output());
        } else {
            audioEncoder_->setInput(&audioQueue_);
        }
    }
    // With nothing to encode there is no header and no thread, yet the call succeeds.
    if (videoEncoder_ == nullptr && audioEncoder_ == nullptr) {
        return true;
    }
    // Must come before the header, since the muxer settles its handling of negative times there,
    // and before the audio encoder's thread runs, since it may add leading silence.
    keepPrimingBeforeZero();
    av_dump_format(format_, 0, targetPath_.c_str(), 1);
    const int result = avformat_write_header(format_, nullptr);
    if (result < 0) {
        FW_LOG(LOG_WARN, "avformat_write_header error: %s", encoder::ffmpegErrorText(result, 512).c_str());
        fillError(error, "could not write output file header");
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(stoppedMutex_);
        stopped_ = false;
    }
    // The threads capture `this` and use the stage objects through plain pointers, so neither may
    // be replaced or destroyed until join has returned.
    if (videoEncoder_ != nullptr && videoFilter_ != nullptr) {
        videoFilterThread_ = std::thread([this] { runStage(videoFilter_.get()); });
    }
    if (audioEncoder_ != nullptr && audioFilter_ != nullptr) {
        audioFilterThread_ = std::thread([this] { runStage(audioFilter_.get()); });
    }
    if (videoEncoder_ != nullptr) {
        videoEncodeThread_ = std::thread([this] { runStage(videoEncoder_.get(), videoFilter_.get()); });
    }
    if (audioEncoder_ != nullptr) {
        audioEncodeThread_ = std::thread([this] { runStage(audioEncoder_.get(), audioFilter_.get()); });
    }
    muxThread_ = std::thread([this] { runMux(); });
    return true;
}

// Runs a filter until it ends by itself or throws. An exception must not leave the thread
// function, as that would end the program, so it becomes a recorded failure.
void OutputMediaFile::runStage(encoder::Filter* filter) {
    try {
        filter->run();
    } catch (const std::exception& e) {
        setFailed(e.what());
        FW_LOG(LOG_WARN, "OutputMediaFile::start: %s\n", e.what());
        // The encoder behind this filter would otherwise wait for a frame that never comes; the
        // null lets it finish.
        filter->output().push(nullptr);
    }
}

// A failing encoder has neighbours on both sides to release: the filter in front of it and the mux
// thread behind it.
void OutputMediaFile::runStage(encoder::Encoder* encoder, encoder::Filter* before) {
    try {
        encoder->run();
    } catch (const std::exception& e) {
        setFailed(e.what());
        FW_LOG(LOG_WARN, "OutputMediaFile::start: %s\n", e.what());
        // The filter may be waiting for room in a queue that this encoder no longer empties.
        if (before != nullptr) {
            before->output().stop();
        }
        // runMux takes the null as the end of this stream and can go on with the other one.
        encoder->output().push(nullptr);
    }
}

// Changes the muxer's settings only once every check has passed. Each early return leaves
// markPriming_ false and the muxer's usual treatment of negative times in place.
void OutputMediaFile::keepPrimingBeforeZero() {
    markPriming_ = false;
    if (audioEncoder_ == nullptr || std::strcmp(format_->oformat->name, "matroska") != 0) {
        return;
    }
    const int index = audioEncoder_->streamIndex();
    // The index is used on the streams array just below, so an encoder without a valid stream has
    // to be turned away first.
    if (index < 0 || static_cast<unsigned>(index) >= format_->nb_streams) {
        return;
    }
    const AVCodecParameters* audio = format_->streams[index]->codecpar;
    // The muxer writes the codec delay of Opus itself; every other encoder's priming (AAC's first
    // frame) it would only move out of the negative times by starting every stream that much later.
    if (audio->initial_padding <= 0 || audio->sample_rate <= 0 || audio->codec_id == AV_CODEC_ID_OPUS) {
        return;
    }
    // Only priming that fills whole packets can be marked so (as AAC's one frame of 1024 samples).
    // Other priming (MP3's 1105 samples in frames of 1152) gets silence in front of the sound up to
    // the next whole packet, at negative times too: the sound's first sample still plays at 0.
    if (audio->frame_size <= 0) {
        return;
    }
    // For AAC 1024 % 1024 is 0 and nothing is added. For MP3 the rest is 1105, so 1152 - 1105 = 47
    // samples of silence go in front; priming and silence together then fill one packet that ends
    // at 0.
    if (const int rest = audio->initial_padding % audio->frame_size; rest != 0) {
        try {
            audioEncoder_->leadWithSilence(audio->frame_size - rest);
        } catch (const std::exception& e) {
            FW_LOG(LOG_WARN, "OutputMediaFile: %s", e.what());
            return;  // the muxer then moves every stream out of the negative times
        }
    }
    // The picture's times are never negative: only the priming lies before 0.
    format_->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
    markPriming_ = true;
}

// Expects times still in the codec's time base, so it has to run before writePacket rescales them.
// Packets from the video encoder, or without a time or a duration, pass through unchanged.
void OutputMediaFile::markPriming(encoder::Encoder* encoder, AVPacket* packet) const {
    encoder::Ratio base;
    if (!markPriming_ || encoder != audioEncoder_.get() || packet->pts == AV_NOPTS_VALUE || packet->duration <= 0 ||
        !encoder->codecTimeBase(&base)) {
        return;
    }
    // The priming ends at 0: a packet that ends there at the latest holds nothing else. Its samples
    // are all marked as padding, which the reader drops (the muxer writes the block's discard padding).
    if (packet->pts + packet->duration > 0) {
        return;
    }
    // The rate becomes a denominator below. It cannot be zero here, because markPriming_ is set
    // only after keepPrimingBeforeZero has found it positive.
    const int rate = format_->streams[encoder->streamIndex()]->codecpar->sample_rate;
    const int64_t samples = av_rescale_q(packet->duration, AVRational{base.num, base.den}, AVRational{1, rate});
    // The count has to fit the 32-bit field it is stored in.
    if (samples <= 0 || samples > UINT32_MAX) {
        return;
    }
    // The first little-endian number is the count to skip at the packet's start, here 0; the
    // second is the count to drop at its end, here the whole packet. If the allocation fails, the
    // packet is written unmarked.
    uint8_t* skip = av_packet_new_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, 10);
    if (skip != nullptr) {
        AV_WL32(skip, 0);
        AV_WL32(skip + 4, static_cast<uint32_t>(samples));
        skip[8] = 0;
        skip[9] = 0;
    }
}

// Takes over the packet and frees it whether the write succeeds or fails, so the caller must not
// touch it afterwards.
bool OutputMediaFile::writePacket(encoder::Encoder* encoder, AVPacket* packet) {
    markPriming(encoder, packet);
    encoder::Ratio from;
    encoder::Ratio to;
    if (encoder->codecTimeBase(&from) && encoder->streamTimeBase(&to)) {
        // Writing the header may change a stream's time base, so times are converted per packet:
        // pts 3 in units of 1/30 becomes 100 in units of 1/1000.
        av_packet_rescale_ts(packet, AVRational{from.num, from.den}, AVRational{to.num, to.den});
    }
    packet->stream_index = encoder->streamIndex();
    // The call takes the packet's data and may hold it back until the other stream catches up.
    // Only the emptied packet structure is left to free.
    const int result = av_interleaved_write_frame(format_, packet);
    av_packet_free(&packet);
    if (result < 0) {
        const std::string reason = encoder::ffmpegErrorText(result, 512);
        setFailed(reason);
        FW_LOG(LOG_WARN, "Write error: %s", reason.c_str());
        // Nothing more can be written: release every stage that waits on a queue.
        stopQueues();
        return false;
    }
    return true;
}

bool OutputMediaFile::videoGoesFirst(int64_t videoPts, encoder::Ratio videoBase, int64_t audioPts,
                                     encoder::Ratio audioBase) {
    // Compares across different units without rounding either side: video pts 1 at 1/25 and audio
    // pts 1920 at 1/48000 are both 40 ms, which gives 0, so video is written first.
    return av_compare_ts(videoPts, AVRational{videoBase.num, videoBase.den}, audioPts,
                         AVRational{audioBase.num, audioBase.den}) <= 0;
}

// While both streams run, it looks at the head of each encoder queue and writes the earlier
// packet. Once one has ended it blocks on the other. A stream without an encoder counts as ended
// from the start.
void OutputMediaFile::runMux() {
    try {
        encoder::Encoder* video = videoEncoder_.get();
        encoder::Encoder* audio = audioEncoder_.get();
        bool videoEnded = video == nullptr;
        bool audioEnded = audio == nullptr;
        for (;;) {
            if (videoEnded && audioEnded) {
                break;
            }
            // One stream left: wait on its queue alone.
            if (videoEnded || audioEnded) {
                encoder::Encoder* only = videoEnded ? audio : video;
                AVPacket* packet = only->output().pop();
                // A null is the end of the last stream; it leaves the loop for the flush below.
                if (packet == nullptr || !writePacket(only, packet)) {
                    break;
                }
                continue;
            }
            const size_t videoCount = video->output().size();
            const size_t audioCount = audio->output().size();
            if (videoCount == 0 && audioCount == 0) {
                // Both queues are empty and closed after a stop, so no packet can follow. This way
                // out skips the final flush.
                if (isStopped() && !video->output().isOpen() && !audio->output().isOpen()) {
                    return;
                }
                // The thread cannot block on two queues at once, so it looks again every 10 ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            AVPacket* videoHead = videoCount != 0 ? video->output().front() : nullptr;
            AVPacket* audioHead = audioCount != 0 ? audio->output().front() : nullptr;
            // A null head on an open queue ends only this stream, while one on a closed queue ends
            // the whole loop. The null is not popped; the flag keeps this queue from being read
            // again.
            if (videoCount != 0 && videoHead == nullptr) {
                videoEnded = true;
                if (!video->output().isOpen()) {
                    break;
                }
            }
            if (audioCount != 0 && audioHead == nullptr) {
                audioEnded = true;
                if (!audio->output().isOpen()) {
                    break;
                }
            }
            encoder::Encoder* from = nullptr;
            if (videoHead != nullptr && audioHead != nullptr) {
                encoder::Ratio vt;
                encoder::Ratio at;
                video->codecTimeBase(&vt);
                audio->codecTimeBase(&at);
                from = videoGoesFirst(videoHead->pts, vt, audioHead->pts, at) ? video : audio;
            } else if (videoHead != nullptr) {
                from = video;
            } else if (audioHead != nullptr) {
                from = audio;
            } else {
                continue;
            }
            AVPacket* packet = from->output().pop();
            if (packet == nullptr || !writePacket(from, packet)) {
                break;
            }
        }
        // A null packet makes the muxer write out what it still holds for interleaving. After a
        // failed write this may fail too, but setFailed keeps the first reason.
        const int flushed = av_interleaved_write_frame(format_, nullptr);
        if (flushed < 0) {
            setFailed(encoder::ffmpegErrorText(flushed, 512));
        }
    } catch (const std::exception& e) {
        setFailed(e.what());
        stopQueues();
        FW_LOG(LOG_WARN, "OutputMediaFile::start: %s\n", e.what());
    }
}

// Covers the input queues and every stage's output, because a thread can be waiting at either end
// of any of them.
void OutputMediaFile::stopQueues() {
    videoQueue_.stop();
    audioQueue_.stop();
    if (videoFilter_ != nullptr) {
        videoFilter_->output().stop();
    }
    if (audioFilter_ != nullptr) {
        audioFilter_->output().stop();
    }
    if (videoEncoder_ != nullptr) {
        videoEncoder_->output().stop();
    }
    if (audioEncoder_ != nullptr) {
        audioEncoder_->output().stop();
    }
}

void OutputMediaFile::setFailed(const std::string& reason) {
    std::lock_guard<std::mutex> lock(failedMutex_);
    failed_ = true;
    // One failure often sets off others down the line, so the first reason stays and later ones
    // only leave failed_ set.
    if (failureReason_.empty()) {
        failureReason_ = reason;
    }
}

std::string OutputMediaFile::failureReason() {
    // Returns a copy made under the lock, as a worker may be setting the text at the same moment.
    std::lock_guard<std::mutex> lock(failedMutex_);
    return failureReason_;
}

bool OutputMediaFile::failed() {
    std::lock_guard<std::mutex> lock(failedMutex_);
    return failed_;
}

bool OutputMediaFile::isStopped() {
    std::lock_guard<std::mutex> lock(stoppedMutex_);
    return stopped_;
}

// Without `now`, a null follows the frames already queued, so they are still filtered, encoded and
// written before the threads end. Do not call this from a worker: it joins them all, and a thread
// cannot join itself.
void OutputMediaFile::stop(bool now) {
    // A failed run cannot drain: its stages may wait on queues nobody empties any more.
    if (now || failed()) {
        // Here queued frames are given up so that every waiting thread can leave.
        stopQueues();
    } else if (!isStopped()) {
        // Without an encoder no stage reads the queue, so it gets no end marker. A repeated stop
        // adds no second one, because isStopped is true by then.
        if (videoEncoder_ != nullptr) {
            videoQueue_.push(nullptr);
        }
        if (audioEncoder_ != nullptr) {
            audioQueue_.push(nullptr);
        }
    }
    {
        // Has to be set before join: runMux leaves its idle loop only when it sees this flag along
        // with closed queues.
        std::lock_guard<std::mutex> lock(stoppedMutex_);
        stopped_ = true;
    }
    join();
    stoppedCondition_.notify_all();
}

void OutputMediaFile::join() {
    for (std::thread* thread :
         {&videoFilterThread_, &audioFilterThread_, &videoEncodeThread_, &audioEncodeThread_, &muxThread_}) {
        // Threads that were never started or are already joined are not joinable, so calling this
        // again does nothing.
        if (thread->joinable()) {
            thread->join();
        }
    }
}

// Finishes in a fixed order: trailer, close the file, free the context, then rename or remove.
// Each step can still record a failure that prevents the rename.
bool OutputMediaFile::close(bool completed) {
    if (format_ == nullptr) {
        return false;
    }
    bool trailerWritten = false;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const long long frames = static_cast<long long>(format_->streams[i]->nb_frames);
        FW_LOG(LOG_DEBUG, "%d ---->   %lld", static_cast<int>(i), frames);
        // One trailer serves the whole file, so the first stream with frames triggers it and the
        // loop ends. With no frames there is none, and the temporary is removed even when
        // `completed` is true.
        if (frames > 0) {
            const int result = av_write_trailer(format_);
            trailerWritten = result >= 0;
            if (!trailerWritten) {
                const std::string reason = encoder::ffmpegErrorText(result, 512);
                FW_LOG(LOG_WARN, "could not write the output file trailer: %s", reason.c_str());
                // A file that is to be thrown away anyway does not count as failed; the error is
                // only logged.
                if (completed) {
                    setFailed(reason);
                }
            }
            break;
        }
    }
    if ((format_->oformat->flags & AVFMT_NOFILE) == 0) {
        // The last buffered bytes go out here: a full disk can show only now.
        const int result = avio_closep(&format_->pb);
        if (result < 0 && completed && trailerWritten) {
            setFailed(encoder::ffmpegErrorText(result, 512));
        }
    }
    avformat_free_context(format_);
    format_ = nullptr;
    bool written = false;
    if (!temporaryPath_.empty()) {
        std::error_code ec;
        // failed() is asked here, after the file was closed, so that an error from the last write
        // also counts. Until the rename, a file already at the target name stays untouched.
        if (completed && trailerWritten && !failed()) {
            std::filesystem::rename(temporaryPath_, targetPath_, ec);
            written = !ec;
            if (ec) {
                FW_LOG(LOG_WARN, "could not move the export onto its name: %s", ec.message().c_str());
                setFailed(ec.message());
            }
        }
        // Also reached when the rename itself failed, so no temporary stays behind.
        if (!written) {
            std::filesystem::remove(temporaryPath_, ec);
        }
        temporaryPath_.clear();
    }
    return written;
}

bool OutputMediaFile::addVideoFrame(AVFrame* frame) {
    // Checked before the push, so false means the frame was not queued. This is also where a feed
    // learns that a worker thread has failed.
    if (isStopped() || failed()) {
        return false;
    }
    if (videoEncoder_ != nullptr) {
        videoQueue_.push(frame);
    }
    return true;
}

void OutputMediaFile::waitForVideoRoom() {
    // Without a video encoder nothing would ever empty the queue, so there is nothing to wait for.
    if (videoEncoder_ != nullptr && !isStopped() && !failed()) {
        videoQueue_.waitForRoom();
        // The filter's stage takes a frame in as soon as its own queue has room, so a feed that
        // made its next frame then would keep two waiting for the encoder (one on each side of the
        // stage). The next is made once the frame before it has reached the encoder's side and the
        // encoder has taken that one too.
        if (videoFilter_ != nullptr) {
            videoFilter_->output().waitForRoom();
        }
    }
}

bool OutputMediaFile::addAudioFrame(AVFrame* frame) {
    // Follows the same rule as addVideoFrame: a frame is refused before it enters the queue, not
    // after.
    if (isStopped() || failed()) {
        return false;
    }
    if (audioEncoder_ != nullptr) {
        audioQueue_.push(frame);
    }
    return true;
}

