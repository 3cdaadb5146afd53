/*
 * Produces audio block by block: mixTracks adds up the tracks at the input rate, and convertBlock
 * passes that mix through the resampler when a different output rate has been set. initMerge
 * chooses the tracks and the range, and each getNextAudioSampleBuffer call then moves `position`
 * on by one block until it reaches `expectedEnd`. Both counters are in frames at the output rate,
 * so setOutputFormat has to rescale them.
 */
#include "player/AudioFrameMerge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AudioSampleBuffer.h"
#include "base/CLog.h"
#include "player/AudioTrackInfo.h"
#include "player/SourceMap.h"

namespace {

// Rounds of mixing that may yield no converted frame before a block gives up (the converter's
// start-up delay is far shorter than one input block).
constexpr int kIdleConversionRounds = 4;

}  // namespace

AudioFrameMerge::AudioFrameMerge() = default;

AudioFrameMerge::~AudioFrameMerge() = default;

void AudioFrameMerge::initMerge(SourceMap* source, double startTime, double endTime) {
    // Seconds become output frames: 1.5 s at 48000 Hz is frame 72000.
    expectedEnd = std::llround(endTime * outRate);
    position = std::llround(startTime * outRate);
    FW_LOG(LOG_DEBUG, "audio-log: AudioFrameMerge::initMerge:start=%ld,expects=%ld, tartTime=%lf",
           static_cast<long>(position), static_cast<long>(expectedEnd), startTime);
    tracks.clear();
    if (source != nullptr) {
        for (MediaList* list : source->getSources(nullptr)) {
            if (list == nullptr || !list->frameQueue().isActive()) {
                continue;
            }
            auto reader = std::make_unique<AudioTrackInfo>();
            // Tracks are read at the input rate, so the same 1.5 s is frame 66150 here, whatever
            // the output rate.
            reader->init(static_cast<int64_t>(startTime * inRate), list);
            tracks.push_back(std::move(reader));
        }
    }
    hasTracksFlag = !tracks.empty();
    resampler.reset();
}

// Adds to what `values` already holds. The result tells whether any track delivered samples, not
// whether they are audible: a track that delivers zeros makes it false.
bool AudioFrameMerge::mixTracks(float* values, int frames) {
    bool silent = true;
    bool nonFiniteLogged = false;
    const size_t wanted = static_cast<size_t>(frames) * 2;
    for (auto& reader : tracks) {
        std::unique_ptr<AudioSampleBuffer> block(reader->getTrackNextFrame(frames));
        // A track may return less than a full block; the rest of `values` then keeps the sum of
        // the other tracks.
        const size_t count = std::min(wanted, block->size() / sizeof(float));
        if (count == 0) {
            continue;
        }
        const auto* samples = reinterpret_cast<const float*>(block->data());
        for (size_t i = 0; i < count; ++i) {
            const float sum = values[i] + samples[i];
            // A NaN or infinity would otherwise carry over into the sums of the following tracks.
            // Finite sums are not clipped, so 0.8 + 0.7 stays 1.5.
            if (std::isfinite(sum)) {
                values[i] = sum;
            } else {
                values[i] = 0.0f;
                if (!nonFiniteLogged) {
                    FW_LOG(LOG_WARN, "audio-log: AudioFrameMerge::getNextAudioSampleBuffer:NaN/+-Inf!");
                    nonFiniteLogged = true;
                }
            }
        }
        silent = false;
    }
    return silent;
}

// Takes converted frames that are already waiting first and mixes new input only while the block
// is short. If the waiting frames fill it, `mixed` stays false and the tracks do not advance.
bool AudioFrameMerge::convertBlock(AudioSampleBuffer& out, bool* mixed, bool* lastSilent) {
    if (!resampler.isReady()) {
        return false;
    }
    const int frameBytes = outChannels * formatSize;
    int got = resampler.pull(out.data(), blockFrames);
    int idleRounds = 0;
    scratch.resize(static_cast<size_t>(blockFrames) * static_cast<size_t>(inChannels));
    while (got < blockFrames) {
        // mixTracks adds to the buffer, so the previous round has to be wiped.
        std::fill(scratch.begin(), scratch.end(), 0.0f);
        *lastSilent = mixTracks(scratch.data(), blockFrames);
        *mixed = true;
        resampler.push(reinterpret_cast<const uint8_t*>(scratch.data()), blockFrames);
        // Appends behind the frames already present: with 8 bytes per frame, got = 300 starts at
        // byte 2400.
        const int n = resampler.pull(out.data() + static_cast<size_t>(got) * frameBytes, blockFrames - got);
        // Only rounds in a row without output count; the fourth gives up, and any progress starts
        // the count again.
        if (n <= 0 && ++idleRounds >= kIdleConversionRounds) {
            return false;
        }
        if (n > 0) {
            idleRounds = 0;
            got += n;
        }
    }
    return true;
}

AudioSampleBuffer* AudioFrameMerge::getNextAudioSampleBuffer() {
    auto* buffer = new AudioSampleBuffer();
    buffer->resize(static_cast<size_t>(blockFrames) * static_cast<size_t>(outChannels * formatSize));
    bool mixed = false;
    bool lastSilent = false;
    if (!resampleNeeded) {
        lastSilent = mixTracks(reinterpret_cast<float*>(buffer->data()), blockFrames);
        mixed = true;
    } else if (!convertBlock(*buffer, &mixed, &lastSilent)) {
        if (!converterFailureLogged) {
            FW_LOG(LOG_ERROR, "audio-log:sample rate converter %d->%d Hz gives no audio, playing silence", inRate,
                   outRate);
            converterFailureLogged = true;
        }
        // Both flags are set so that the memset below also wipes a partly converted block. The
        // position still advances, so the timeline goes on through the silence.
        mixed = true;
        lastSilent = true;
    }
    // The block carries the position of its first frame, so it is stamped before the counter
    // moves.
    buffer->samplePosition = position;
    position += blockFrames;
    if (mixed && lastSilent) {
        std::memset(buffer->data(), 0, buffer->size());
    }
    // With an end at 2000, the second block moves the position from 1024 to 2048, which is cut
    // back to 2000 and flagged. That block still holds all 1024 frames, and further calls are
    // flagged as well.
    if (position >= expectedEnd) {
        position = expectedEnd;
        buffer->setIsEndFrame(true);
    }
    return buffer;
}

void AudioFrameMerge::setOutputFormat(int channels, int rate) {
    if (rate <= 0 || channels <= 0) {
        FW_LOG(LOG_ERROR, "audio-log:invalid output format %d channels %d Hz", channels, rate);
        return;
    }
    if (channels != 2) {
        FW_LOG(LOG_WARN, "audio-log:%d output channels asked, stereo used", channels);
        channels = 2;
    }
    // Keeps the same moment in time at the new rate: frame 44100 at 44100 Hz becomes 48000 at
    // 48000 Hz. This must happen before outRate is overwritten.
    position = static_cast<int64_t>(static_cast<double>(position) * rate / outRate);
    expectedEnd = static_cast<int64_t>(static_cast<double>(expectedEnd) * rate / outRate);
    outChannels = channels;
    outRate = rate;
    if (rate != inRate) {
        resampleNeeded = true;
    }
    resampler.close();
    if (resampler.init(inChannels, AV_SAMPLE_FMT_FLT, inRate, outChannels, AV_SAMPLE_FMT_FLT, outRate)) {
        // Cleared only after a successful init, so a later failure of the new converter is logged
        // again.
        converterFailureLogged = false;
    }
}
