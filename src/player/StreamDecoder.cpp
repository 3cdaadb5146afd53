/*
 * Runs one stream of one media file range by range: it opens the input and decoder, sleeps and
 * wakes the decode thread, reads and seeks, and gives received frames times that count from the
 * stream's start. A range is prepared by prepareRange and released to the thread by launch, or
 * undone by failStart; threadMain then calls the derived class's run. The idle flag divides
 * ownership: while it is false the range's state belongs to run, which works without the lock, so
 * stop waits for idle before it frees anything. The input is the decoder's own for pictures and
 * lives in the file record otherwise.
 */
#include "player/StreamDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdint>

#include "base/CLog.h"
#include "base/UsableProcessors.h"
#include "player/FileFmt.h"
#include "player/ItemWatcher.h"

int DecoderThreadsFor(bool exportMode, int32_t requested) {
    return DecoderThreadsFor(exportMode, requested, UsableProcessors());
}

int DecoderThreadsFor(bool exportMode, int32_t requested, int processors) {
    // Every frame thread keeps full-size pictures of its own, and an export's encoder already takes
    // the processors: two threads keep a clip's decoder ahead of the encoder at a fraction of the
    // memory. On one or two processors the encoder takes them all and a second frame thread would
    // only hold pictures: one thread decodes far faster than the encoder encodes there.
    const int32_t exportThreads = processors <= 2 ? 1 : 2;
    // The limit only lowers a request: an export asking for 8 threads gets 2 on four processors
    // and 1 on two, while a request of 1 stays 1 everywhere.
    return exportMode ? std::min(requested, exportThreads) : requested;
}

StreamDecoder::StreamDecoder(ItemWatcher* watcher, bool exportModeIn, FrameConverter::Mode mode)
    : itemWatcher(watcher), exportMode(exportModeIn), converter(mode) {
    converter.setExport(exportModeIn);
    packet = allocAVPacket();
}

StreamDecoder::~StreamDecoder() {
    // The derived destructor has stopped the thread; this only frees what is left.
    freeAVPacket(&packet);
    // After stop these pointers are null already, which the FFmpeg free functions accept, so
    // destroying a stopped decoder frees nothing twice.
    av_frame_free(&lastFrame);
    freeDecoder();
    closeAVInput(&pictureInput);
}

void StreamDecoder::setVideoParameters(int32_t format, double rate) {
    std::lock_guard<std::mutex> guard(lock);
    pixelFormat = format;
    frameRate = rate;
    converter.setPixelFormat(format);
}

void StreamDecoder::setPreviewBox(int width, int height) {
    std::lock_guard<std::mutex> guard(lock);
    converter.setPreviewBox(width, height);
}

void StreamDecoder::setAudioParameters(int64_t layout, int32_t rate, int32_t format) {
    std::lock_guard<std::mutex> guard(lock);
    channelLayout = layout;
    sampleRate = rate;
    sampleFormat = format;
    converter.setAudioFormat(static_cast<uint64_t>(layout), rate, format);
}

void StreamDecoder::waitIdle() {
    std::unique_lock<std::mutex> guard(lock);
    // A decoder that was never started is idle from construction, so this returns at once for it.
    stateChanged.wait(guard, [this] { return idle; });
}

bool StreamDecoder::isIdle() {
    std::lock_guard<std::mutex> guard(lock);
    return idle;
}

// A running range gets no signal from here: stop waits until run has returned, and only then sets
// stopRequested.
void StreamDecoder::stop() {
    {
        std::unique_lock<std::mutex> guard(lock);
        stateChanged.wait(guard, [this] { return idle; });
        freeDecoder();
        releaseState();
        av_frame_free(&lastFrame);
        converter.resetFilter();
        converter.resetResampler();
        closeAVInput(&pictureInput);
        queue = nullptr;
        loadedFile = nullptr;
        currentFile = nullptr;
        stopRequested = true;
        stateChanged.notify_all();
    }
    // The join comes after the lock is released because threadMain needs the lock to see
    // stopRequested and return; joining under it would deadlock. The joined thread is no longer
    // joinable, which makes the next launch create a new one.
    if (thread.joinable()) {
        thread.join();
    }
}

void StreamDecoder::setIo(DecoderIo ioIn) {
    std::lock_guard<std::mutex> guard(lock);
    io = std::move(ioIn);
}

std::vector<int64_t> StreamDecoder::seekTargets() {
    // The log has a mutex of its own because seekTicks writes to it from the decode thread, which
    // does not hold the main lock.
    std::lock_guard<std::mutex> guard(seekLogLock);
    return seekLog;
}

void StreamDecoder::noteSeek(int64_t relativeTicks) {
    std::lock_guard<std::mutex> guard(seekLogLock);
    seekLog.push_back(relativeTicks);
}

void StreamDecoder::launch() {
    // stop leaves this flag set; without the reset a new thread would return before running its
    // range.
    stopRequested = false;
    idle = false;
    stateChanged.notify_all();
    if (!thread.joinable()) {
        thread = std::thread(&StreamDecoder::threadMain, this);
    }
}

void StreamDecoder::threadMain() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        if (stopRequested) {
            idle = true;
            stateChanged.notify_all();
            return;
        }
        // The wait has no predicate, so the loop goes round and tests both flags again; a spurious
        // wake just sleeps once more.
        if (idle) {
            stateChanged.wait(guard);
            continue;
        }
        // The lock is dropped for the whole range so that isIdle, the setters and a waiting stop
        // can take it meanwhile.
        guard.unlock();
        run();
        guard.lock();
        idle = true;
        stateChanged.notify_all();
    }
}

AVFormatContext* StreamDecoder::input() const {
    if (currentFile == nullptr) {
        return nullptr;
    }
    return currentFile->kind == FILE_KIND_PICTURE ? pictureInput : currentFile->formatContext;
}

bool StreamDecoder::isPicture() const { return currentFile != nullptr && currentFile->kind == FILE_KIND_PICTURE; }

// The time a stream's frames are counted from. The sound of a movie counts from where its picture
// starts: each stream's own first time would shift sound that starts before or after the picture (a
// priming delay, a start past 0) against it by the difference.
int64_t StreamDecoder::streamStartTime() const {
    if (stream == nullptr) {
        return 0;
    }
    const AVStream* picture = soundsPicture();
    if (picture != nullptr) {
        // A picture that starts at tick 9000 of 1/90000 (0.1 s) gives 4800 for sound in ticks of
        // 1/48000, whatever the sound's own first time is.
        return av_rescale_q(picture->start_time, picture->time_base, stream->time_base);
    }
    return stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
}

const AVStream* StreamDecoder::soundsPicture() const {
    const AVFormatContext* context = isVideo || stream == nullptr ? nullptr : input();
    if (context == nullptr) {
        return nullptr;
    }
    // Cover art is a video stream too, but its time says nothing about playback, so attached
    // pictures are passed over, as are streams without a known start.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* picture = context->streams[i];
        if (picture->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (picture->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 && picture->start_time != AV_NOPTS_VALUE) {
            return picture;
        }
    }
    return nullptr;
}

void StreamDecoder::freeDecoder() {
    avcodec_free_context(&codecContext);
    av_buffer_unref(&hwDeviceRef);
}

bool StreamDecoder::openDecoder() {
    freeDecoder();
    AVBufferRef* device = nullptr;
    const bool ok = openStreamDecoder(input(), currentFile->streamIndex, currentFile->hwDevice,
                                      DecoderThreadsFor(exportMode, currentFile->threadCount), &codecContext, &device);
    // The device reference is kept even when opening failed, so that the next freeDecoder releases
    // it.
    hwDeviceRef = device;
    // The converter has to learn the new context here, since the one it knew was freed at the top.
    converter.setSource(currentFile, codecContext, stream, hwDeviceRef);
    return ok;
}

// On false the range is left half prepared with idle still false; the caller must go on to
// failStart, or waitIdle and stop would wait for ever.
bool StreamDecoder::prepareRange(FileFmt* file, FrameQueue* queueIn, double fileStart, double length,
                                 DecoderOpening opening) {
    if (file == nullptr) {
        return false;
    }
    receivePending = false;
    idle = false;
    delivered = false;
    lastPacketPts = 0;
    currentFile = file;
    if (file->kind == FILE_KIND_PICTURE) {
        closeAVInput(&pictureInput);
        if (!openInputFile(file->path, &pictureInput)) {
            return false;
        }
        if (!hasCachedPicture(file)) {
            loadedFile = nullptr;  // decoded afresh from the new input
        }
    } else if (file->formatContext == nullptr) {
        // With a watcher the opened input is shared and stays open after the run; without one this
        // decoder opens it and closes it again in closeInputAfterRun or failStart.
        const bool opened = itemWatcher != nullptr ? itemWatcher->openShared(file, true) : ensureFileOpen(file);
        if (!opened) {
            return false;
        }
    }
    AVFormatContext* context = input();
    // The index comes from the file record, so it is checked against the streams really found
    // before it is used.
    if (context == nullptr || file->streamIndex < 0 || file->streamIndex >= static_cast<int>(context->nb_streams)) {
        return false;
    }
    stream = context->streams[file->streamIndex];
    const AVRational timeBase = file->kind == FILE_KIND_PICTURE ? AVRational{1, 1000000} : stream->time_base;
    if (file->timeBase.num != timeBase.num || file->timeBase.den != timeBase.den) {
        file->timeBase = timeBase;
    }
    isVideo = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const AVRational rate = stream->avg_frame_rate;
    // The test divides as integers: 30000/1001 gives 29 and is kept as 29.97, while 0/0 or 90000/1
    // falls back to 25.
    sourceFrameRate = rate.num >= 1 && rate.den >= 1 && rate.num / rate.den <= 999 ? av_q2d(rate) : 25.0;
    timeBaseSeconds = av_q2d(stream->time_base);
    if (timeBaseSeconds <= 0.0) {
        return false;
    }
    // At 30 frames a second and a time base of 1/1000 a frame lasts 33 ticks (33.3 cut). A time
    // base of 1/10 at 25 frames would give 0, hence the minimum of 1 below.
    frameDuration = isVideo ? static_cast<int64_t>((1.0 / sourceFrameRate) / timeBaseSeconds) : 0;
    if (isVideo && frameDuration < 1) {
        frameDuration = 1;
    }
    queue = queueIn;
    nextAudioPts = -1;
    // Both bounds count from the start of the stream, like the times receiveFrame returns, and not
    // from the container's zero.
    startPts = static_cast<int64_t>(fileStart / timeBaseSeconds);
    endPts = static_cast<int64_t>((fileStart + length) / timeBaseSeconds);
    {
        std::lock_guard<std::mutex> guard(seekLogLock);
        seekLog.clear();
    }
    // HandedOver fails both tests, so codecContext must already hold the decoder that was passed
    // on; it is read right after this. Without a watcher the input is closed after a run, so a
    // decoder is opened for each range.
    const bool opens = opening == DecoderOpening::Always ||
                       (opening == DecoderOpening::WhenNeeded &&
                        (file != loadedFile || itemWatcher == nullptr || codecContext == nullptr));
    if (opens) {
        if (!openDecoder()) {
            return false;
        }
    } else {
        converter.setSource(currentFile, codecContext, stream, hwDeviceRef);
    }
    if (codecContext->ch_layout.nb_channels > 0 && codecContext->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The count is saved first because the uninit clears it. An unspecified layout of two
        // channels becomes plain stereo, so that later steps know which channel is which.
        const int channels = codecContext->ch_layout.nb_channels;
        av_channel_layout_uninit(&codecContext->ch_layout);
        av_channel_layout_default(&codecContext->ch_layout, channels);
    }
    // The probe comes last because it needs the stream, the queue and the opened decoder.
    probeStartTime();
    return true;
}

void StreamDecoder::failStart(FrameQueue* queueIn) {
    // Only an input this decoder opened itself is closed; one opened through the watcher may be in
    // use by another decoder.
    if (currentFile != nullptr && currentFile->kind != FILE_KIND_PICTURE && itemWatcher == nullptr) {
        closeAVInput(&currentFile->formatContext);
    }
    closeAVInput(&pictureInput);
    // Finishing the queue tells its reader that no frame will come from this range.
    if (queueIn != nullptr) {
        queueIn->finish();
    }
    freeDecoder();
    queue = nullptr;
    currentFile = nullptr;
    loadedFile = nullptr;
    stream = nullptr;
    idle = true;
    stateChanged.notify_all();
}

// The first frame of a freshly opened movie input tells where the stream really starts. The result
// lives in the input's user field, so an input shared by several decoders is probed once.
void StreamDecoder::probeStartTime() {
    AVFormatContext* context = input();
    if (!isVideo || currentFile->kind != FILE_KIND_VIDEO || context == nullptr || context->opaque != nullptr) {
        return;
    }
    AVFrame* frame = av_frame_alloc();
    // A decoder may take many packets before it gives its first frame, the more so with frame
    // threads: a file with 4 threads gets 54 tries. Packets of other streams do not count.
    const int attempts = std::max(currentFile->threadCount, 0) + 50;
    int tries = 0;
    bool refused = false;
    while (frame != nullptr && tries < attempts) {
        // While the decoder refuses input, the loop only receives, until the decoder asks for
        // packets again.
        if (!refused) {
            if (av_read_frame(context, packet) < 0) {
                break;
            }
            const bool ours = packet->stream_index == stream->index;
            if (ours && avcodec_send_packet(codecContext, packet) < 0) {
                refused = true;
            }
            av_packet_unref(packet);
            if (queue == nullptr || !queue->isActive()) {
                break;
            }
            if (!ours) {
                continue;
            }
        }
        const int received = receiveFrame(frame);
        ++tries;
        if (received == AVERROR(EAGAIN)) {
            refused = false;
            continue;
        }
        if (received >= 0 && frame->pts != AV_NOPTS_VALUE && frame->pts > streamStartTime()) {
            stream->start_time = frame->pts;
        }
        break;
    }
    av_frame_free(&frame);
    receivePending = false;
    nextAudioPts = -1;
    const int64_t start = streamStartTime();
    // A null user field means not probed yet, so a start of 0 is stored as -1; stored as 0 it
    // would be probed again by every decoder that shares the input.
    const intptr_t value = start == 0 ? -1 : static_cast<intptr_t>(start);
    context->opaque = reinterpret_cast<void*>(value);
}

void StreamDecoder::seekTicks(int64_t ticks, int64_t micro) {
    AVFormatContext* context = input();
    if (context == nullptr) {
        return;
    }
    noteSeek(ticks - streamStartTime());
    // Stream index -1 makes FFmpeg read the target as microseconds. The backward flag lands on a
    // key frame at or before the target, from which the target's frame can be decoded. If that
    // fails, the same seek is tried in the stream's own ticks.
    const int result = io.seek ? io.seek(context, stream->index, micro, ticks)
                               : av_seek_frame(context, -1, micro, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        av_seek_frame(context, stream->index, ticks, AVSEEK_FLAG_BACKWARD);
    }
}

void StreamDecoder::flushDecoder() {
    if (codecContext != nullptr) {
        avcodec_flush_buffers(codecContext);
    }
}

int StreamDecoder::sendPacket(const AVPacket* sent) {
    return io.sendPacket ? io.sendPacket(codecContext, sent) : avcodec_send_packet(codecContext, sent);
}

// The time is the decoder's best guess when there is one. Otherwise sound continues from the end
// of the previous frame, and the last packet's time is the final resort.
int StreamDecoder::receiveFrame(AVFrame* frame) {
    const int result = avcodec_receive_frame(codecContext, frame);
    if (result < 0) {
        return result;
    }
    int64_t pts = frame->pts;
    if (isVideo) {
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            pts = frame->best_effort_timestamp;
        } else if (pts == AV_NOPTS_VALUE && frame->format >= 0) {
            pts = lastPacketPts;
        }
    } else {
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            pts = frame->best_effort_timestamp;
        } else if (nextAudioPts > 0) {
            pts = nextAudioPts;
        } else if (pts == AV_NOPTS_VALUE) {
            pts = lastPacketPts;
        }
        if (pts != AV_NOPTS_VALUE && frame->sample_rate > 0) {
            // The expected time of the next sound frame: 1024 samples at 48000 Hz add 1024 ticks
            // of 1/48000, or 21 ticks of 1/1000.
            nextAudioPts = pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, stream->time_base);
        }
    }
    // Sound that starts before its picture keeps its place before it: the frames there get negative
    // times and a range's start trims them (a file without edit list has the sound's priming at 0
    // and the picture's first frame after it).
    const bool beforePicture = !isVideo && soundsPicture() != nullptr;
    if (pts != AV_NOPTS_VALUE && (pts > 0 || beforePicture)) {
        // Sound at 0 whose picture starts 4800 ticks later ends up at -4800. Without such a
        // picture, times at or below 0 are left as they are.
        pts -= streamStartTime();
    }
    frame->pts = pts;
    return result;
}

StreamDecoder::Received StreamDecoder::receiveNext(AVFrame*& frame, int& needsPacketsInARow) {
    const int received = receiveFrame(frame);
    if (received == AVERROR(EAGAIN)) {
        receivePending = false;
        // With 2 threads the 52nd request in a row flushes the decoder and the count starts again.
        if (++needsPacketsInARow >= std::max(currentFile->threadCount, 0) + 50) {
            flushDecoder();
            needsPacketsInARow = 0;
        }
        return Received::NeedsPackets;
    }
    if (received < 0) {
        receivePending = false;
        av_frame_free(&frame);
        return Received::End;
    }
    // The decoder may hold further frames after this one, which this flag remembers until it asks
    // for packets or ends.
    receivePending = true;
    needsPacketsInARow = 0;
    if (frame->pts == AV_NOPTS_VALUE) {
        av_frame_free(&frame);
        return Received::End;
    }
    return Received::Frame;
}

bool StreamDecoder::readFailureEnds(int& failures) const {
    constexpr int kMaxReadFailures = 1000;  // a demuxer that fails without advancing
    const AVFormatContext* context = input();
    // An I/O error on the input ends reading at once and is not counted; other failures are borne
    // up to 1000 times, counted in the caller's variable.
    return (context != nullptr && context->pb != nullptr && context->pb->error != 0) ||
           ++failures > kMaxReadFailures;
}

StreamDecoder::PacketRead StreamDecoder::readPacket(AVFormatContext* context, int& readErrors) {
    // A packet that was read holds a reference, which the caller must drop with av_packet_unref
    // before the next read.
    const int read = av_read_frame(context, packet);
    if (read == AVERROR_EOF) {
        return PacketRead::EndOfFile;
    }
    if (read < 0) {
        return readFailureEnds(readErrors) ? PacketRead::End : PacketRead::Retry;
    }
    return PacketRead::Packet;
}

StreamDecoder::PacketRead StreamDecoder::drainAtEndOfFile(bool& drained) {
    if (drained) {
        return PacketRead::End;
    }
    // The null packet makes the decoder give out the frames it still holds back. It is sent once a
    // run: a second call finds drained set and ends.
    sendPacket(nullptr);
    drained = true;
    receivePending = true;
    return PacketRead::Drained;
}

void StreamDecoder::closeInputAfterRun() {
    if (currentFile == nullptr) {
        return;
    }
    if (currentFile->kind == FILE_KIND_PICTURE) {
        closeAVInput(&pictureInput);
    } else if (itemWatcher == nullptr) {
        closeAVInput(&currentFile->formatContext);
        loadedFile = nullptr;  // the decoder must not outlive its input for the next range
    }
}
