/*
 * Turns a queue of decoded frames with their own timestamps into consecutive blocks of a requested
 * length. init sets the start position; each getTrackNextFrame call then pulls frames through
 * takeFrame, which scales them in place, and copies the samples that fall inside the block. A
 * partly used frame stays in frameCache with its byte offset for the next call. Between init calls
 * the source index only moves forward, so frames must come in rising pts order.
 */
#include "player/AudioTrackInfo.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "AudioSampleBuffer.h"
#include "attr/audioproperty/ItemAudioProperty.h"
#include "base/CLog.h"
#include "player/PlayerSource.h"

AudioTrackInfo::~AudioTrackInfo() {
    freeAVFrame(&frameCache);
}

void AudioTrackInfo::init(int64_t startSample, MediaList* list) {
    nextSample = startSample;
    finished = false;
    freeAVFrame(&frameCache);
    frameCacheOffset = 0;
    trackList = list;
    for (size_t i = 0; list != nullptr && i < list->sources.size(); ++i) {
        const auto end = static_cast<int64_t>(list->sources[i]->getEnd(false) * static_cast<double>(sampleRate));
        // Picks the first source still running at the start: for sample 132300 (3 s) and sources
        // ending at 2 s and 5 s, 88200 is too early and 220500 matches.
        if (end >= startSample) {
            sourceIndex = static_cast<uint32_t>(i);
            break;
        }
    }
}

AudioSource* AudioTrackInfo::getCurrentFrameAudioSource(const AVFrame* frame) {
    if (trackList == nullptr) {
        return nullptr;
    }
    while (sourceIndex < trackList->sources.size()) {
        auto* source = dynamic_cast<AudioSource*>(trackList->sources[sourceIndex]);
        // The range is half-open, so a frame starting exactly at a source's end goes to a later
        // one. The frame's first sample decides for the whole frame.
        if (source != nullptr && source->startSample() <= frame->pts && frame->pts < source->endSample()) {
            return source;
        }
        if (source != nullptr && frame->pts < source->startSample()) {
            return nullptr;  // the frame lies before this source: it belongs to none
        }
        ++sourceIndex;
    }
    return nullptr;
}

void AudioTrackInfo::applyLevels(AVFrame* frame) {
    AudioSource* source = getCurrentFrameAudioSource(frame);
    if (source == nullptr) {
        return;
    }
    auto* samples = reinterpret_cast<float*>(frame->data[0]);
    const double level = source->getLevelFactor();
    if (level != 1.0) {
        const long count = static_cast<long>(frame->nb_samples) * channels;
        for (long i = 0; i < count; ++i) {
            samples[i] = static_cast<float>(static_cast<double>(samples[i]) * level);
        }
    }
    // Fades count from the clip's start, not the track's: a frame at pts 50000 in a source
    // starting at 44100 passes 5900.
    if (auto* property = dynamic_cast<ItemAudioProperty*>(source->getAttribute())) {
        property->applyVolumeAndFade(samples, frame->nb_samples, static_cast<long>(frame->pts - source->startSample()));
    }
}

// Needs trackList set and frameCache empty. Rejected frames are freed here; an accepted one
// belongs to frameCache until it is used up, or init or the destructor frees it.
bool AudioTrackInfo::takeFrame(bool* ended) {
    *ended = false;
    FrameQueue& queue = trackList->frameQueue();
    while (true) {
        AVFrame* frame = queue.pop(true);
        // No frame means the end only while the queue is both active and finished; otherwise the
        // track must stay open.
        if (frame == nullptr) {
            *ended = queue.isActive() && queue.isFinished();
            return false;
        }
        if (frame->nb_samples <= 0 || frame->data[0] == nullptr) {
            freeAVFrame(&frame);
            continue;
        }
        // Only interleaved float frames whose first plane holds every sample are read.
        if (frame->format != AV_SAMPLE_FMT_FLT || frame->linesize[0] < frame->nb_samples * channels * formatSize) {
            FW_LOG(LOG_ERROR, "audio-log:skipping a frame of format %d with %d samples", frame->format,
                   frame->nb_samples);
            freeAVFrame(&frame);
            continue;
        }
        if (frame->pts == AV_NOPTS_VALUE) {
            frame->pts = nextSample;  // unknown: treat it as following on
        }
        applyLevels(frame);
        frameCache = frame;
        frameCacheOffset = 0;
        return true;
    }
}

AudioSampleBuffer* AudioTrackInfo::getTrackNextFrame(int frames) {
    const int frameBytes = channels * formatSize;
    auto* buffer = new AudioSampleBuffer();
    buffer->resize(static_cast<size_t>(frames) * static_cast<size_t>(frameBytes));
    buffer->samplePosition = nextSample;
    const int64_t blockStart = nextSample;
    const int64_t blockEnd = blockStart + frames;
    // Advances even when too little data comes, so blocks stay contiguous and late samples are
    // skipped, not shifted.
    nextSample += frames;
    if (finished || trackList == nullptr) {
        buffer->clear();
        buffer->setIsEndFrame(true);
        return buffer;
    }
    int64_t filled = 0;  // frames of the block up to the last sample written (gaps stay silent)
    while (filled < frames) {
        if (frameCache == nullptr) {
            bool ended = false;
            if (!takeFrame(&ended)) {
                if (ended) {
                    // With 300 of 1024 frames filled, the end block shrinks to 2400 bytes.
                    buffer->resize(static_cast<size_t>(filled) * static_cast<size_t>(frameBytes));
                    buffer->setIsEndFrame(true);
                    finished = true;
                    FW_LOG(LOG_DEBUG, "audio-log:audio track samples: %ld", static_cast<long>(blockStart + filled));
                } else if (trackList->frameQueue().isActive()) {
                    FW_LOG(LOG_ERROR, "audio-log:frameCache nullptr");
                } else {
                    FW_LOG(LOG_DEBUG, "audio-log: trackQueue  isEnabled!");
                }
                return buffer;
            }
        }
        const int64_t frameFrames = frameCache->nb_samples;
        const int64_t used = frameCacheOffset / static_cast<uint32_t>(frameBytes);
        const int64_t framePos = frameCache->pts + used;  // position of the frame's next unused sample
        if (framePos >= blockEnd) {
            break;  // it belongs to a later block
        }
        const int64_t fillPos = blockStart + filled;
        if (framePos < fillPos) {
            // Samples before what this block still needs (a seek inside the frame, an overlap).
            const int64_t skip = std::min(fillPos - framePos, frameFrames - used);
            // Starting at sample 500 inside a frame with pts 0 skips 500 frames, or 4000 bytes.
            frameCacheOffset += static_cast<uint32_t>(skip * frameBytes);
        } else {
            filled = framePos - blockStart;  // a gap stays silent
            const int64_t count = std::min<int64_t>(frames - filled, frameFrames - used);
            std::memcpy(buffer->data() + filled * frameBytes, frameCache->data[0] + frameCacheOffset,
                        static_cast<size_t>(count * frameBytes));
            // With 1000 of 1024 frames filled and a frame of 1000 following on, 24 are copied and
            // the offset becomes 192 bytes; the next block resumes at used = 24.
            frameCacheOffset += static_cast<uint32_t>(count * frameBytes);
            filled += count;
        }
        // Freed as soon as it is used up, so a cached frame has samples left and the loop keeps
        // advancing.
        if (frameCacheOffset >= static_cast<uint32_t>(frameFrames * frameBytes)) {
            freeAVFrame(&frameCache);
            frameCacheOffset = 0;
        }
    }
    return buffer;
}
