/*
 * Plays a range of a stream backwards by decoding it forwards in chunks, the last chunk first. The
 * run thread seeks before a chunk, fills `fillChunk` with frames up to `chunkEnd`, then swaps it
 * with `outputChunk` and starts an output thread that empties it from the back into the queue
 * while the next chunk is decoded. The output thread must be joined before a swap, since it works
 * on `outputChunk` without a lock. `lock` covers seeking and decoding, but not the pushes to the
 * queue.
 */
#include "player/ReverseDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cstring>

#include "attr/CSpeedAttribute.h"
#include "base/CLog.h"
#include "player/FileFmt.h"

namespace {

constexpr int kReverseDecoderMaxReseeks = 10;

void ReverseElements(uint8_t* data, int count, int elementBytes) {
    std::vector<uint8_t> swapBuffer(static_cast<size_t>(elementBytes));
    for (int low = 0, high = count - 1; low < high; ++low, --high) {
        uint8_t* a = data + static_cast<size_t>(low) * elementBytes;
        uint8_t* b = data + static_cast<size_t>(high) * elementBytes;
        memcpy(swapBuffer.data(), a, elementBytes);
        memcpy(a, b, elementBytes);
        memcpy(b, swapBuffer.data(), elementBytes);
    }
}

}  // namespace

void ReverseAudioSamples(AVFrame* frame) {
    if (frame == nullptr || frame->nb_samples < 2) {
        return;
    }
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int bytes = av_get_bytes_per_sample(format);
    const int channels = frame->ch_layout.nb_channels;
    switch (format) {
        case AV_SAMPLE_FMT_U8P:
        case AV_SAMPLE_FMT_S16P:
        case AV_SAMPLE_FMT_S32P:
        case AV_SAMPLE_FMT_FLTP:
        case AV_SAMPLE_FMT_DBLP:
            // Each channel has its own plane. `extended_data` reaches them all, while `data` holds
            // only the first eight.
            for (int channel = 0; channel < channels; ++channel) {
                ReverseElements(frame->extended_data[channel], frame->nb_samples, bytes);
            }
            break;
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
            // Channels are interleaved, so one element is a sample of every channel: L1 R1 L2 R2
            // becomes L2 R2 L1 R1, not R2 L2 R1 L1.
            ReverseElements(frame->extended_data[0], frame->nb_samples, bytes * channels);
            break;
        default:
            break;
    }
}

// Takes the frame over. Frames are expected in ascending time, so an overfull chunk gives up its
// earliest one, which the next chunk back can decode again.
void FrameChunk::push(AVFrame* frame) {
    frames_.push_back(frame);
    if (frames_.size() > capacity_) {
        av_frame_free(&frames_.front());
        frames_.erase(frames_.begin());
    }
}

AVFrame* FrameChunk::popBack() {
    if (frames_.empty()) {
        return nullptr;
    }
    AVFrame* frame = frames_.back();
    frames_.pop_back();
    return frame;
}

int64_t FrameChunk::frontPts() const { return frames_.empty() ? AV_NOPTS_VALUE : frames_.front()->pts; }

void FrameChunk::dropBefore(int64_t pts) {
    auto keep = frames_.begin();
    while (keep != frames_.end() && (*keep)->pts < pts) {
        av_frame_free(&*keep);
        ++keep;
    }
    frames_.erase(frames_.begin(), keep);
}

void FrameChunk::clear(bool free) {
    if (free) {
        for (AVFrame*& frame : frames_) {
            av_frame_free(&frame);
        }
    }
    frames_.clear();
}

ReverseDecoder::ReverseDecoder(ItemWatcher* watcher, bool exportModeIn)
    : StreamDecoder(watcher, exportModeIn, FrameConverter::REVERSE),
      fillChunk(exportModeIn ? 30 : 100),
      outputChunk(exportModeIn ? 30 : 100) {}

// Stops here and not in the base destructor, because the run works on chunks that are destroyed
// before that one starts.
ReverseDecoder::~ReverseDecoder() { stop(); }

void ReverseDecoder::releaseState() {
    fillChunk.clear(true);
    outputChunk.clear(true);
    speedAttribute = nullptr;
}

void ReverseDecoder::joinOutput() {
    if (outputThread.joinable()) {
        outputThread.join();
    }
}

bool ReverseDecoder::start(CSpeedAttribute* speed, FileFmt* file, FrameQueue* queueIn, double fileStart,
                           double length) {
    std::lock_guard<std::mutex> guard(lock);
    // A running decoder takes no second range. The queue offered is finished, since no run will
    // feed it.
    if (!idle) {
        if (queueIn != nullptr) {
            queueIn->finish();
        }
        return false;
    }
    started = false;
    packetSent = false;
    outputFailed.store(false);
    chunks.store(0);
    fillChunk.clear(true);
    if (!prepareRange(file, queueIn, fileStart, length, DecoderOpening::Always)) {
        failStart(queueIn);
        return false;
    }
    rangeEnd = endPts;
    // One tick past the range, so that a frame starting exactly at the range end still passes the
    // tests against `chunkEnd`; audio is cut at `rangeEnd` instead.
    endPts += 1;
    speedAttribute = speed;
    converter.beginAudioRun(0);
    chunkEnd = endPts;
    const int64_t back = isVideo ? kVideoChunkFrames * frameDuration : ticksOf(kAudioChunkSeconds);
    seekChunk(std::max(endPts - back, startPts));
    // Set after the first seek: that seek sees a changed file and resets the filter or resampler,
    // while the seeks between chunks keep them.
    loadedFile = currentFile;
    launch();
    return true;
}

// `chunkPoint` is kept without the stream's start time because getFrame compares it with frame
// times; the seek itself needs the start time added.
void ReverseDecoder::seekChunk(int64_t point) {
    chunkPoint = point;
    seekTo(point + streamStartTime());
}

void ReverseDecoder::seekTo(int64_t ticks) {
    lastPacketPts = 0;
    started = false;
    if (!isPicture()) {
        seekTicks(ticks, static_cast<int64_t>(static_cast<double>(ticks) * timeBaseSeconds * 1e6));
    }
    flushDecoder();
    av_packet_unref(packet);
    if (currentFile != loadedFile) {
        if (isVideo) {
            converter.resetFilter();
        } else {
            converter.resetResampler();
        }
    }
    receivePending = false;
}

// Feeds packets until the decoder yields a frame and returns it owned by the caller, or null when
// the input ends or the queue is no longer active. Holds the lock throughout, so callers must not
// hold it.
AVFrame* ReverseDecoder::getFrame() {
    std::lock_guard<std::mutex> guard(lock);
    AVFormatContext* context = input();
    if (context == nullptr || codecContext == nullptr) {
        return nullptr;
    }
    const int64_t start = streamStartTime();
    int eofSeeks = 0;
    int reseeks = 0;
    int eagain = 0;
    bool drained = false;
    AVFrame* frame = av_frame_alloc();
    while (frame != nullptr && queue->isActive()) {
        if (!receivePending) {
            int readErrors = 0;
            while (true) {
                PacketRead read = readPacket(context, readErrors);
                if (read == PacketRead::EndOfFile) {
                    // Video that has sent no packet of the chunk yet seeks further back, then drains.
                    if (isVideo && !packetSent && eofSeeks < kReverseDecoderMaxReseeks) {
                        ++eofSeeks;
                        // Counted from the chunk end: the first retry goes 60 frames back, the
                        // second 70 and the tenth 150, but not below 0.
                        seekTo(std::max<int64_t>(0, chunkEnd - (50 + 10 * eofSeeks) * frameDuration) + start);
                        continue;
                    }
                    read = drainAtEndOfFile(drained);
                }
                if (read == PacketRead::End) {
                    av_frame_free(&frame);
                    return nullptr;
                }
                if (read == PacketRead::Retry) {
                    continue;
                }
                if (read == PacketRead::Drained) {
                    break;
                }
                if (packet->stream_index != stream->index) {
                    av_packet_unref(packet);
                    continue;
                }
                packetSent = true;
                lastPacketPts = packet->pts;
                const int result = sendPacket(packet);
                av_packet_unref(packet);
                if (result >= 0 || result == AVERROR(EAGAIN)) {
                    break;
                }
            }
        }
        const Received received = receiveNext(frame, eagain);
        if (received == Received::NeedsPackets) {
            continue;
        }
        if (received == Received::End) {
            return nullptr;
        }
        // A seek that landed after the point the chunk is decoded from: go further back. Later
        // seeks of the chunk are checked against that point too, not against their own targets,
        // so a landing between the two is taken instead of seeking back again.
        if (!started && reseeks < kReverseDecoderMaxReseeks && frame->pts > chunkPoint && !isPicture()) {
            ++reseeks;
            const int64_t step = isVideo ? kVideoChunkFrames * frameDuration : ticksOf(kAudioChunkSeconds);
            // With a step of 30 and the chunk end at 300, the first retry aims at 240 and the
            // second at 210. After ten retries the frame is taken as it is.
            const int64_t target = std::max<int64_t>(0, chunkEnd - step - reseeks * step);
            av_frame_unref(frame);
            flushDecoder();
            avformat_flush(context);
            seekTo(target + start);
            continue;
        }
        started = true;
        if (isVideo && !delivered) {
            av_frame_free(&lastFrame);
            // A clone kept until a transfer succeeds, so runVideo has a picture to fall back on if
            // none does.
            lastFrame = av_frame_clone(frame);
        }
        AVFrame* moved = converter.transferHwFrame(frame);
        // The converter has taken the frame, so a failed transfer needs a new one to receive into.
        frame = nullptr;
        if (moved == nullptr) {
            frame = av_frame_alloc();
            continue;
        }
        delivered = true;
        return moved;
    }
    av_frame_free(&frame);
    return nullptr;
}

void ReverseDecoder::run() {
    if (queue != nullptr && queue->isActive() && currentFile != nullptr) {
        if (isVideo) {
            runVideo();
        } else {
            runAudio();
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    closeInputAfterRun();
}

void ReverseDecoder::runVideo() {
    while (queue->isActive()) {
        AVFrame* closing = nullptr;
        while (true) {
            AVFrame* frame = getFrame();
            if (frame == nullptr) {
                break;
            }
            frame = converter.convertVideo(frame);
            if (frame == nullptr) {
                break;  // a failed conversion completes the chunk
            }
            if (frame->pts < chunkEnd) {
                fillChunk.push(frame);
            } else {
                closing = frame;
                break;
            }
        }
        chunks.fetch_add(1);
        // The time for the chunk's last frame, which is that of the frame following it. With a
        // chunk end of 300 and a closing frame at 310, the frame before it is handed out from 310.
        int64_t handOutStart = chunkEnd;
        if (closing != nullptr) {
            if (closing->pts != chunkEnd) {
                handOutStart = closing->pts;
                av_frame_free(&closing);
            } else {
                fillChunk.push(closing);
            }
        }
        // Taken after the closing frame went in: a full chunk drops its oldest frame then, and the
        // next chunk must end at the oldest frame kept, or that frame would never be handed out.
        const int64_t nextEnd = fillChunk.isEmpty() ? std::max(chunkEnd - kVideoChunkFrames * frameDuration, startPts)
                                                    : fillChunk.frontPts();
        // A frame up to one duration before the range may still be showing when the range starts.
        fillChunk.dropBefore(startPts - frameDuration);
        // Waits for the earlier chunk: its thread has then emptied `outputChunk`, so the swap
        // leaves `fillChunk` empty.
        joinOutput();
        fillChunk.swap(outputChunk);
        // Both times are passed by value, as `chunkEnd` moves on while the thread runs.
        outputThread = std::thread(&ReverseDecoder::outputVideo, this, handOutStart, chunkEnd);
        // Also ends when the chunk got no further back, which would decode the same frames
        // forever.
        if (nextEnd <= startPts || nextEnd >= chunkEnd) {
            break;
        }
        std::lock_guard<std::mutex> guard(lock);
        chunkEnd = nextEnd;
        seekChunk(std::max(nextEnd - kVideoChunkFrames * frameDuration, startPts));
    }
    joinOutput();
    fillChunk.clear(true);
    outputChunk.clear(true);
    AVFrame* fallback = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        // No transfer succeeded in the whole run: try once more with the kept frame, which the
        // converter takes over.
        if (!delivered && lastFrame != nullptr) {
            fallback = converter.convertVideo(converter.transferHwFrame(lastFrame));
            lastFrame = nullptr;
        } else {
            av_frame_free(&lastFrame);
        }
    }
    if (fallback != nullptr) {
        queue->push(fallback);  // without the lock, as every other frame
    }
    queue->finish();
}

// Going backwards, a frame is shown from the time its successor started down to its own. With
// `nextPts` 30, frames at 0, 10 and 20 leave in the order 20, 10, 0 with the times 30, 20, 10,
// which the speed attribute, if there is one, then maps.
void ReverseDecoder::outputVideo(int64_t nextPts, int64_t chunkEndPts) {
    const bool firstChunk = chunkEndPts == endPts;
    while (AVFrame* frame = outputChunk.popBack()) {
        // The chunk handed out before this one has covered this time; the first chunk has none
        // before it.
        if (frame->pts >= chunkEndPts && !firstChunk) {
            av_frame_free(&frame);
            continue;
        }
        // Ends before the range, and everything left in the chunk is older still.
        if (frame->pts + frameDuration < startPts) {
            av_frame_free(&frame);
            break;
        }
        const int64_t original = frame->pts;
        if (speedAttribute != nullptr) {
            const double seconds = static_cast<double>(nextPts) * timeBaseSeconds;
            frame->pts = static_cast<int64_t>(speedAttribute->mapReverseTime(seconds) / timeBaseSeconds);
        } else {
            // Not through seconds and back: the truncation would lose a tick now and then.
            frame->pts = nextPts;
        }
        if (!queue->push(frame)) {
            break;
        }
        nextPts = original;
    }
    outputChunk.clear(true);
}

void ReverseDecoder::runAudio() {
    while (queue->isActive() && !outputFailed.load()) {
        while (true) {
            AVFrame* frame = getFrame();
            if (frame == nullptr) {
                break;
            }
            if (frame->pts < startPts) {
                // Only the part inside the range is played.
                if (!converter.trimAudioStart(&frame, startPts, stream->time_base)) {
                    av_frame_free(&frame);
                    continue;
                }
            }
            if (frame->pts >= chunkEnd) {
                av_frame_free(&frame);
                break;
            }
            // The range or the later chunk begins inside this frame (seeks need not land on the
            // frame boundaries of the previous chunk): keep the samples up to there.
            const int64_t limit = chunkEnd == endPts ? rangeEnd : chunkEnd;
            const int64_t tail = frame->pts + av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate},
                                                           stream->time_base);
            if (tail > limit && frame->sample_rate > 0) {
                const int64_t keep = av_rescale_q(limit - frame->pts, stream->time_base,
                                                  AVRational{1, frame->sample_rate});
                // With one tick per sample, 1024 samples at 1000 and a limit of 1500 keep the
                // first 500. Only the count changes, and the later reversal goes by that count.
                frame->nb_samples = static_cast<int>(std::clamp<int64_t>(keep, 0, frame->nb_samples));
            }
            if (frame->nb_samples <= 0) {
                av_frame_free(&frame);
                continue;
            }
            fillChunk.push(frame);
        }
        // Joined before the failure test, so that a refusal in the previous chunk is seen here.
        joinOutput();
        chunks.fetch_add(1);
        if (fillChunk.isEmpty() || outputFailed.load()) {
            if (!outputFailed.load()) {
                FW_LOG(LOG_WARN, "audido:decoderBuffer isEmpty.");
            }
            break;
        }
        // Every stored frame starts before the old `chunkEnd`, so the end moves back each time and
        // the loop finishes.
        chunkEnd = fillChunk.frontPts();
        fillChunk.swap(outputChunk);
        outputThread = std::thread(&ReverseDecoder::outputAudio, this);
        if (startPts >= chunkEnd) {
            break;
        }
        std::lock_guard<std::mutex> guard(lock);
        seekChunk(std::max(chunkEnd - ticksOf(kAudioChunkSeconds), startPts));
    }
    joinOutput();
    fillChunk.clear(true);
    outputChunk.clear(true);
    queue->finish();
}

// Frames are taken from the back and each is reversed inside, so the frames 1 2 and 3 4 leave as 4
// 3, then 2 1. The reversal comes before the conversion, so the resampler gets the samples in
// playing order.
void ReverseDecoder::outputAudio() {
    while (AVFrame* frame = outputChunk.popBack()) {
        ReverseAudioSamples(frame);
        if (converter.producedSamples() == 0) {
            FW_LOG(LOG_DEBUG, "audio--------first:%d", static_cast<int>(frame->pts));
        }
        AVFrame* converted = converter.convertAudio(frame);
        if (converted == nullptr) {
            // The resampler refused the frame (it logged why): this run ends here.
            outputFailed.store(true);
            break;
        }
        if (!queue->push(converted)) {
            break;
        }
    }
    outputChunk.clear(true);
}
