/*
 * Decodes one range at a time, on a background run whose shared state is guarded by `lock`.
 * `start` chooses where the frames come from: a handed-over decoder, the frame cache, or a seek.
 * `run` then pulls frames through `getFrame`, which serves cached frames before it calls
 * `readAndDecode`, and pushes them into the queue. The flags set in `start` steer the selection in
 * `readAndDecode`, so they must be complete before `launch`. When the run ends, the decoder state
 * is parked for the next range or the kept frames are freed, and only then is the queue finished.
 */
#include "player/ForwardDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <utility>

#include "base/CLog.h"
#include "player/FileFmt.h"

namespace {

// The first bytes of an MPEG audio Layer III frame: sync, a version that is not the reserved one,
// layer III.
bool StartsWithMp3Header(const AVPacket* packet) {
    if (packet->size < 2) {
        return false;
    }
    const uint8_t first = packet->data[0];
    const uint8_t second = packet->data[1];
    // For example FF FB passes: the top three bits of FB are set, its version bits are 3 and its
    // layer bits are 1.
    const bool sync = first == 0xFF && (second & 0xE0) == 0xE0;
    const bool version = ((second >> 3) & 0x3) != 0x1;
    const bool layer3 = ((second >> 1) & 0x3) == 0x1;
    return sync && version && layer3;
}

// Bounds two separate counts: seeks after the end of the file came before the range's start, and
// seeks after the first frame came out too late.
constexpr int kMaxReseeks = 10;

// A handed-over decoder is taken for a range that starts at most this far past the last frame it
// decoded: decoding on through that is cheaper than seeking to a key frame and decoding from there.
constexpr double kMaxDecodeOnSec = 1.0;
// The frames before the end of a range kept for the next one: enough that the first lies more than
// a frame before a range that starts where this one ends (see adopt).
constexpr int64_t kTailSpanFrames = 3;
// Caps the tail where timestamps lie closer together than `frameDuration` and more frames fall
// into the span.
constexpr size_t kMaxTailFrames = 8;

}  // namespace

// Takes ownership of the frame. A full cache gives up its lowest pts, not the frame inserted
// longest ago. A cursor at the end stays there, so `next` keeps answering null and `getFrame` goes
// on decoding.
void FrameCache::insert(AVFrame* frame) {
    if (frames_.size() >= capacity_ && !frames_.empty()) {
        auto oldest = frames_.begin();
        // Erasing the entry would invalidate a cursor that points at it, so the cursor moves on
        // first.
        if (cursor_ == oldest) {
            ++cursor_;
        }
        av_frame_free(&oldest->second);
        frames_.erase(oldest);
    }
    auto found = frames_.find(frame->pts);
    if (found != frames_.end()) {
        // Only the frame is swapped and the map node stays, so a cursor on this pts remains valid.
        av_frame_free(&found->second);
        found->second = frame;
        return;
    }
    frames_.emplace(frame->pts, frame);
}

bool FrameCache::seek(int64_t pts) {
    if (!frames_.empty() && pts >= frames_.begin()->first && pts <= frames_.rbegin()->first) {
        // With 0, 40 and 80 cached, a seek to 50 finds 80 and steps back to 40. The range check
        // above guarantees an entry to step back to.
        cursor_ = frames_.upper_bound(pts);
        --cursor_;
        return true;
    }
    // The span is judged by its first and last pts alone, so old frames left beside those decoded
    // after a seek would hide a gap.
    clear();
    return false;
}

// The returned frame still belongs to the cache; callers must clone what they pass on. A picture
// does not move the cursor, so it can be served again for each run.
AVFrame* FrameCache::next(bool picture) {
    if (frames_.empty()) {
        return nullptr;
    }
    if (picture) {
        return frames_.begin()->second;
    }
    if (cursor_ == frames_.end()) {
        return nullptr;
    }
    AVFrame* frame = cursor_->second;
    ++cursor_;
    return frame;
}

void FrameCache::clear() {
    for (auto& entry : frames_) {
        av_frame_free(&entry.second);
    }
    frames_.clear();
    cursor_ = frames_.end();
}

ForwardDecoder::ForwardDecoder(ItemWatcher* watcher, bool exportModeIn)
    : StreamDecoder(watcher, exportModeIn, FrameConverter::FORWARD) {}

// Stops here, while the overrides and members of this class still exist; in the base destructor
// virtual calls no longer reach them.
ForwardDecoder::~ForwardDecoder() { stop(); }

void ForwardDecoder::releaseState() {
    frameCache.clear();
    FreeFrames(tail);
    FreeFrames(replay);
    parkInto = nullptr;
}

void ForwardDecoder::FreeFrames(std::deque<AVFrame*>& frames) {
    for (AVFrame*& frame : frames) {
        av_frame_free(&frame);
    }
    frames.clear();
}

bool ForwardDecoder::hasCachedPicture(const FileFmt* file) const { return file == loadedFile && !frameCache.empty(); }

size_t ForwardDecoder::cachedFrames() {
    std::lock_guard<std::mutex> guard(lock);
    return frameCache.size();
}

bool ForwardDecoder::lastStartDecodedOn() {
    std::lock_guard<std::mutex> guard(lock);
    return decodedOn;
}

bool ForwardDecoder::lastStartSeeked() {
    std::lock_guard<std::mutex> guard(lock);
    return startSeeked;
}

// Expects ticks on the stream's own clock, start time included, unlike `startPts`, which is
// relative to it. Setting `seeking` makes `readAndDecode` drop packets up to the next key frame,
// and the flush keeps frames from before the seek from coming out after it.
void ForwardDecoder::seekRangeStart(int64_t ticks) {
    const int64_t micro = static_cast<int64_t>(static_cast<double>(ticks) * timeBaseSeconds * 1e6);
    seeking = true;
    seekTicks(ticks, micro);
    flushDecoder();
    av_packet_unref(packet);
    startSeeked = true;
}

// Returns false with the state freed in every refusing path, after which `start` prepares the
// range in the ordinary way.
bool ForwardDecoder::adopt(FileFmt* file, FrameQueue* queueIn, double fileStart, double length,
                           DecoderHandover::State& state) {
    // Only a private input may be replaced: nothing else reads it (the timeline opens each source's
    // own before the run).
    if (itemWatcher != nullptr || file->fileId >= 0) {
        state.free();
        return false;
    }
    freeDecoder();
    closeAVInput(&file->formatContext);
    // Each exchange leaves null behind in the state, so input and decoder have one owner at a
    // time.
    file->formatContext = std::exchange(state.input, nullptr);
    codecContext = std::exchange(state.codec, nullptr);
    // The range must be prepared before the tail can be judged, as `startPts` and `frameDuration`
    // are read for this file. With a start of 1000 and frames of 40 ticks, a tail beginning at 880
    // is accepted, since 920 is below 1000; one beginning at 960 is not.
    const bool prepared = prepareRange(file, queueIn, fileStart, length, DecoderOpening::HandedOver);
    // A decoder opened afresh takes the frames from one frame before the range's start on (see
    // readAndDecode): the first kept frame lies before that, so none of those is missing.
    if (prepared && isVideo && !state.tail.empty() && state.tail.front()->pts + frameDuration < startPts &&
        startPts <= state.tail.back()->pts + static_cast<int64_t>(kMaxDecodeOnSec / timeBaseSeconds)) {
        replay = std::move(state.tail);
        state.tail.clear();
        // The decoder may still hold finished frames, so its receive state must travel with it.
        receivePending = state.receivePending;
        lastPacketPts = state.lastPacketPts;
        return true;
    }
    freeDecoder();
    closeAVInput(&file->formatContext);
    state.free();
    return false;
}

// Runs before the range checks in `readAndDecode`, so the frame past the end that stops the run is
// kept too. With an end of 1000 and frames of 40 ticks, keeping starts at pts 880.
void ForwardDecoder::keepTail(const AVFrame* frame) {
    if (parkInto == nullptr || frame->pts + kTailSpanFrames * frameDuration < endPts) {
        return;
    }
    if (AVFrame* kept = av_frame_clone(frame)) {
        tail.push_back(kept);
    }
    while (tail.size() > kMaxTailFrames) {
        av_frame_free(&tail.front());
        tail.pop_front();
    }
}

void ForwardDecoder::parkOrDropTail() {
    // Parking needs a run that reached its end with the queue still active, a private input and a
    // software decoder. A cancelled run or a picture parks nothing.
    const bool parks = parkInto != nullptr && reachedRangeEnd && !tail.empty() && queue != nullptr &&
                       queue->isActive() && isVideo && !isPicture() && itemWatcher == nullptr &&
                       currentFile->formatContext != nullptr && codecContext != nullptr &&
                       hwDeviceRef == nullptr;
    if (!parks) {
        FreeFrames(tail);
        parkInto = nullptr;
        return;
    }
    DecoderHandover::State state;
    state.input = std::exchange(currentFile->formatContext, nullptr);
    state.codec = std::exchange(codecContext, nullptr);
    state.path = currentFile->path;
    state.streamIndex = currentFile->streamIndex;
    state.threadCount = currentFile->threadCount;
    state.deinterlace = currentFile->deinterlace;
    state.tail = std::move(tail);
    tail.clear();
    state.receivePending = receivePending;
    state.lastPacketPts = lastPacketPts;
    // Nothing of the handed-over input may be reached from here any more.
    converter.setSource(currentFile, nullptr, nullptr, nullptr);
    // The stream belongs to the input just given away. Clearing `loadedFile` makes the next
    // `start` treat its file as new, so it empties the cache and does not rely on a decoder
    // position that is gone.
    stream = nullptr;
    loadedFile = nullptr;
    std::exchange(parkInto, nullptr)->park(std::move(state));
}

bool ForwardDecoder::start(FileFmt* file, FrameQueue* queueIn, double fileStart, double length,
                           DecoderHandover* handover, bool parkAtEnd) {
    std::lock_guard<std::mutex> guard(lock);
    if (!idle) {
        // The refused queue is finished so that its consumer does not wait for frames; the run in
        // progress is left alone.
        if (queueIn != nullptr) {
            queueIn->finish();
        }
        return false;
    }
    startReached = false;
    gotFirstFrame = false;
    skipToggle = false;
    startSeeked = false;
    sawEndOfFile = false;
    reachedRangeEnd = false;
    FreeFrames(tail);
    FreeFrames(replay);
    parkInto = exportMode && parkAtEnd ? handover : nullptr;
    DecoderHandover::State handed;
    if (exportMode && handover != nullptr && file != nullptr) {
        handed = handover->take(*file);
    }
    const bool adopted = !handed.empty() && adopt(file, queueIn, fileStart, length, handed);
    decodedOn = adopted;
    if (!adopted && !prepareRange(file, queueIn, fileStart, length, DecoderOpening::WhenNeeded)) {
        frameCache.clear();
        failStart(queueIn);
        return false;
    }
    expectedSamples = static_cast<int64_t>(sampleRate * length);
    converter.beginAudioRun(expectedSamples);
    // The requested time counts from the stream's start, while seeking needs the stream's clock.
    // With a time base of 1/1000, a start time of 500 and a `fileStart` of 2 s, the target is 2.5
    // s, about 2500 ticks.
    const double seconds = static_cast<double>(streamStartTime()) * timeBaseSeconds + fileStart;
    const int64_t ticks = static_cast<int64_t>(seconds / timeBaseSeconds);
    // Must be read before `loadedFile` is overwritten below. It compares records, not paths.
    const bool sameFile = loadedFile == currentFile;
    if (isVideo) {
        if (adopted) {
            // Decoding goes on where the range before stopped, past this one's start already.
            frameCache.clear();
            converter.resetFilter();
            // These flags switch off the reseek, the intra-frame test and the key-frame filter,
            // which would otherwise discard frames a decoder already in mid-stream can deliver.
            startReached = true;
            gotFirstFrame = true;
            seeking = false;
        } else if (!sameFile) {
            frameCache.clear();
            if (!isPicture()) {
                seekRangeStart(ticks);
            }
            converter.resetFilter();
        } else if (isPicture() || frameCache.seek(startPts)) {
            startReached = true;
            gotFirstFrame = true;
            // Once the cached frames run out, decoding continues from where the decoder stands, so
            // it is asked for finished frames before it gets another packet.
            receivePending = true;
        } else {
            seekRangeStart(ticks);
        }
    } else {
        // Audio has no frame cache and seeks for every range; the resampler is reset only when the
        // file changes.
        seekRangeStart(ticks);
        if (!sameFile) {
            converter.resetResampler();
        }
    }
    loadedFile = currentFile;
    launch();
    return true;
}

void ForwardDecoder::run() {
    bool picture = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        picture = isPicture();
    }
    if (queue != nullptr && queue->isActive() && currentFile != nullptr) {
        // An export's decoder decodes a picture only once its queue has room for it: a picture
        // decoded before would wait with a buffer of the decoder's pool.
        const bool waitsForRoom = exportMode && isVideo && !picture;
        while (true) {
            if (waitsForRoom && !queue->waitForRoom()) {
                break;
            }
            AVFrame* frame = getFrame();
            if (frame == nullptr) {
                if (!isVideo) {
                    FW_LOG(LOG_DEBUG, "audio-log:audio item samples=%ld ,expect samples = %ld",
                           static_cast<long>(converter.producedSamples()), static_cast<long>(expectedSamples));
                }
                break;
            }
            {
                // Once set, `readAndDecode` stops keeping a spare copy in `lastFrame`.
                std::lock_guard<std::mutex> guard(lock);
                delivered = true;
            }
            if (!queue->push(frame) || picture) {
                break;
            }
        }
    }
    AVFrame* fallback = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        // If frames were decoded but none was delivered, for instance because all ended before the
        // range's start, the last one is shown instead of nothing.
        if (!delivered && lastFrame != nullptr && queue != nullptr) {
            fallback = converter.convertVideo(converter.transferHwFrame(lastFrame));
            lastFrame = nullptr;
        } else {
            av_frame_free(&lastFrame);
        }
    }
    // Pushed without the lock: the consumer asks `isIdle` between the frames it takes.
    if (fallback != nullptr) {
        queue->push(fallback);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Parking comes before `finish`, so whoever waits for the end of the queue finds the state
    // already in place.
    parkOrDropTail();
    if (queue != nullptr) {
        queue->finish();
    }
    closeInputAfterRun();
}

// Holds the lock for the whole decode of a frame. A cached frame past the end ends the run; a null
// from the cache means decoding must go on.
AVFrame* ForwardDecoder::getFrame() {
    std::lock_guard<std::mutex> guard(lock);
    if (AVFrame* cached = frameCache.next(isPicture())) {
        if (isPicture() || cached->pts <= endPts) {
            return av_frame_clone(cached);
        }
        return nullptr;
    }
    int reseeks = 0;
    return readAndDecode(reseeks);
}

AVFrame* ForwardDecoder::readAndDecode(int& reseeks) {
    AVFormatContext* context = input();
    if (context == nullptr || codecContext == nullptr) {
        return nullptr;
    }
    const bool mp3 = stream->codecpar->codec_id == AV_CODEC_ID_MP3;
    const int64_t start = streamStartTime();
    int eofSeeks = 0;
    int eagain = 0;
    bool drained = false;
    AVFrame* frame = av_frame_alloc();
    while (frame != nullptr && queue->isActive()) {
        if (!replay.empty()) {
            // A handed-over frame goes through the same selection as a decoded one.
            av_frame_free(&frame);
            frame = replay.front();
            replay.pop_front();
        } else {
            if (!receivePending) {
                bool sent = false;
                int readErrors = 0;
                while (!sent) {
                    PacketRead read = readPacket(context, readErrors);
                    if (read == PacketRead::EndOfFile) {
                        // Video whose start was not reached seeks further back, at most kMaxReseeks times.
                        if (isVideo && !startReached) {
                            if (eofSeeks >= kMaxReseeks) {
                                av_frame_free(&frame);
                                return nullptr;
                            }
                            ++eofSeeks;
                            // Each attempt goes 50 frames further back than the last: with 40
                            // ticks per frame, 2000 ticks before the start, then 4000.
                            seekRangeStart(startPts + start - 50 * eofSeeks * frameDuration);
                            continue;
                        }
                        sawEndOfFile = true;
                        read = drainAtEndOfFile(drained);
                    }
                    if (read == PacketRead::End) {
                        // Stopping for a reason other than the end of the file leaves this false,
                        // so nothing is parked.
                        reachedRangeEnd = sawEndOfFile;
                        av_frame_free(&frame);
                        return nullptr;
                    }
                    if (read == PacketRead::Retry) {
                        continue;
                    }
                    if (read == PacketRead::Drained) {
                        // There is no packet left to send, but the decoder can still give up
                        // frames it holds.
                        break;
                    }
                    if (packet->stream_index != stream->index ||
                        (seeking && (packet->flags & AV_PKT_FLAG_KEY) == 0) ||
                        (mp3 && !StartsWithMp3Header(packet))) {
                        av_packet_unref(packet);
                        continue;
                    }
                    seeking = false;
                    lastPacketPts = packet->pts;
                    int result = sendPacket(packet);
                    // EAGAIN only says that the decoder wants its output read first, so it does
                    // not count as a refusal. The device name must be cleared before reopening,
                    // and the same packet is then sent again.
                    if (result < 0 && result != AVERROR(EAGAIN) && !currentFile->hwDevice.empty()) {
                        FW_LOG(LOG_WARN, "hardware decoder (%s) refused a packet; decoding in software",
                               currentFile->hwDevice.c_str());
                        currentFile->hwDevice.clear();
                        if (!openDecoder()) {
                            av_packet_unref(packet);
                            av_frame_free(&frame);
                            return nullptr;
                        }
                        result = sendPacket(packet);
                    }
                    av_packet_unref(packet);
                    if (result >= 0 || result == AVERROR(EAGAIN)) {
                        sent = true;
                    }
                }
            }
            const Received received = receiveNext(frame, eagain);
            if (received == Received::NeedsPackets) {
                continue;
            }
            if (received == Received::End) {
                reachedRangeEnd = sawEndOfFile;
                return nullptr;
            }
        }
        if (reseeks < kMaxReseeks && !startReached &&
            static_cast<double>(frame->pts - startPts) * timeBaseSeconds > 1e-6) {
            ++reseeks;
            // The first try goes back 50 video frames or 5 s of audio, the second twice that, and
            // the tenth 1000 frames or 100 s. After that the frame is accepted even though it lies
            // past the start, so the search ends.
            const int n = reseeks < kMaxReseeks ? reseeks : 20;
            const int64_t back = isVideo ? n * 50 * frameDuration : static_cast<int64_t>(n * 5.0 / timeBaseSeconds);
            int64_t target = startPts + start - back;
            if (target < start) {
                target = start;
            }
            av_frame_unref(frame);
            flushDecoder();
            avformat_flush(context);
            seekRangeStart(target);
            // A flushed decoder has no frames to give until it receives packets.
            receivePending = false;
            continue;
        }
        startReached = true;
        if (isVideo) {
            // The first picture after a seek must be decodable by itself. Others are dropped, and
            // one already past the start also reopens the search, so the next frame can trigger a
            // seek further back.
            if (!gotFirstFrame && reseeks < kMaxReseeks && frame->pts != 0) {
                const bool intra = frame->pict_type == AV_PICTURE_TYPE_I ||
                                   (frame->key_frame != 0 && frame->pict_type == AV_PICTURE_TYPE_NONE);
                if (!intra) {
                    if (frame->pts > startPts) {
                        startReached = false;
                    }
                    av_frame_unref(frame);
                    continue;
                }
            }
            gotFirstFrame = true;
            reseeks = 0;
            keepTail(frame);
            if (!delivered) {
                av_frame_free(&lastFrame);
                lastFrame = av_frame_clone(frame);
            }
            if (!isPicture()) {
                // With a start of 1000 and frames of 40 ticks, 959 is dropped and 960 kept. At the
                // other end, a frame exactly at `endPts` is still delivered.
                if (frame->pts + frameDuration < startPts) {
                    av_frame_unref(frame);
                    continue;
                }
                if (frame->pts > endPts) {
                    reachedRangeEnd = true;
                    av_frame_free(&frame);
                    return nullptr;
                }
            }
            // Drops every second frame when the source has at least twice the wanted rate: 60 for
            // 30 is halved, 59.94 for 30 is not. The toggle starts false, so the first frame is
            // kept.
            if (sourceFrameRate > 2.0 * frameRate - 1e-6 && !currentFile->deinterlace) {
                skipToggle = !skipToggle;
                if (!skipToggle) {
                    av_frame_unref(frame);
                    continue;
                }
            }
        } else {
            reseeks = 0;
            if (!converter.trimAudioStart(&frame, startPts, stream->time_base)) {
                av_frame_unref(frame);
                continue;
            }
        }
        AVFrame* moved = converter.transferHwFrame(frame);
        frame = nullptr;
        if (moved == nullptr) {
            FW_LOG(LOG_WARN, "Get frame from hw failed, %s", currentFile->hwDevice.c_str());
            // The previous frame was handed to the converter, so the loop needs a new one to
            // receive into.
            frame = av_frame_alloc();
            continue;
        }
        if (!isVideo) {
            return converter.convertAudio(moved);
        }
        AVFrame* converted = converter.convertVideo(moved);
        if (converted == nullptr || exportMode || isPicture()) {
            if (converted != nullptr && isPicture() && !exportMode) {
                frameCache.insert(av_frame_clone(converted));
            }
            return converted;
        }
        // The cache owns the converted frame and the queue gets a clone, so evicting one does not
        // affect the other.
        frameCache.insert(converted);
        return av_frame_clone(converted);
    }
    av_frame_free(&frame);
    return nullptr;
}
