/*
 * Feeds the export's audio from a worker thread: each pass takes one mixed block from the merge,
 * copies it into a new frame, hands that to the output and then waits for the video to catch up.
 * prepare has to come before start, which asks the merge whether there are tracks and starts no
 * thread without them. The callbacks run on the worker, and running_ is the flag through which
 * stop reaches it.
 */
#include "encoder/CAudioEncoder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include "AudioSampleBuffer.h"
#include "base/CLog.h"
#include "encoder/OutputMediaFile.h"
#include "player/AudioFrameMerge.h"

namespace {
constexpr int kRate = 44100;
constexpr int kBytesPerSample = 8;  // stereo packed float
}  // namespace

CAudioEncoder::CAudioEncoder(Progress onProgress, Finished onFinished, VideoState videoState)
    : onProgress_(std::move(onProgress)),
      onFinished_(std::move(onFinished)),
      videoState_(std::move(videoState)),
      merge_(std::make_unique<AudioFrameMerge>()) {
    merge_->setOutputFormat(2, kRate);
}

CAudioEncoder::~CAudioEncoder() { stop(); }

// The merge runs up to runEnd, but progress is measured against end. With 10 seconds of content
// totalSamples_ is 441000, so 12 seconds fed would report 1.2.
double CAudioEncoder::prepare(SourceMap* map, double start, double end, double runEnd) {
    merge_->initMerge(map, start, runEnd);
    // Progress runs over the range actually exported.
    const double range = end - start;
    totalSamples_ = range > 0 ? static_cast<int64_t>(range * kRate) : 0;
    return range;
}

void CAudioEncoder::start() {
    running_ = true;
    if (!merge_->hasTracks()) {
        FW_LOG(LOG_DEBUG, "audio-log: no audio");
        return;
    }
    // A thread that has run out stays joinable, and assigning over a joinable std::thread ends the
    // process.
    if (worker_.joinable()) {
        worker_.join();
    }
    worker_ = std::thread([this] { feed(); });
}

// The flag has to fall before the join, or the join would last until the range is exported. Not to
// be called from the callbacks, since the worker can't join itself.
void CAudioEncoder::stop() {
    running_ = false;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CAudioEncoder::feed() {
    bool error = false;
    int64_t samples = 0;
    while (running_) {
        std::unique_ptr<AudioSampleBuffer> block(merge_->getNextAudioSampleBuffer());
        if (block == nullptr) {
            FW_LOG(LOG_DEBUG, "audio buffer merge queue isEnabled");
            break;
        }
        const bool last = block->getIsEndFrame();
        int count = static_cast<int>(block->size() / kBytesPerSample);
        if (last) {
            // The block that reaches the end holds the range's last frames, then frames past it.
            const int64_t inRange = merge_->getExpectedEnd() - block->samplePosition;
            // A block of 1024 frames that starts 500 before the expected end keeps 500; one that
            // starts past the end keeps 0.
            count = static_cast<int>(std::clamp<int64_t>(inRange, 0, count));
        }
        if (count == 0) {
            if (last) {
                FW_LOG(LOG_DEBUG, "audio buffer merge queue end");
                break;
            }
            FW_LOG(LOG_DEBUG, "audio buffer merge queue isEmpty");
            continue;
        }
        AVFrame* frame = av_frame_alloc();
        if (frame == nullptr) {
            error = true;
            break;
        }
        av_channel_layout_from_mask(&frame->ch_layout, AV_CH_LAYOUT_STEREO);
        frame->sample_rate = kRate;
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->nb_samples = count;
        // Counts the frames already sent, so skipped empty blocks leave no gap in the timestamps.
        frame->pts = samples;
        if (av_frame_get_buffer(frame, 0) < 0 || av_frame_make_writable(frame) < 0) {
            av_frame_free(&frame);
            error = true;
            break;
        }
        std::memcpy(frame->data[0], block->data(), static_cast<size_t>(count) * kBytesPerSample);
        // The frame is freed here only when it was not accepted.
        if (output_ == nullptr || !output_->addAudioFrame(frame)) {
            av_frame_free(&frame);
            FW_LOG(LOG_WARN, "addAudioFrame fail");
            error = true;
            break;
        }
        samples += count;
        if (onProgress_) {
            onProgress_(totalSamples_ > 0 ? static_cast<double>(samples) / static_cast<double>(totalSamples_) : 1.0);
        }
        const double seconds = static_cast<double>(samples) / kRate;
        if (videoState_) {
            bool videoFinished = false;
            double videoTime = videoState_(&videoFinished);
            // Testing running_ here lets stop end the wait within one 200 ms sleep.
            while (seconds > videoTime && !videoFinished && running_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                videoTime = videoState_(&videoFinished);
            }
        }
        if (last) {
            FW_LOG(LOG_DEBUG, "audio buffer merge queue end");
            break;
        }
    }
    if (error) {
        if (onFinished_) {
            onFinished_(false, "audio error");
        }
        return;
    }
    FW_LOG(LOG_DEBUG, "CAudioEncoder samples = %lld", static_cast<long long>(samples));
    if (output_ != nullptr) {
        // Also reached after stop, which leaves the loop without an error.
        output_->addAudioFrame(nullptr);
    }
    if (onFinished_) {
        onFinished_(true, "");
    }
}
