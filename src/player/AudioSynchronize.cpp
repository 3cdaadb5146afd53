/*
 * Keeps a decaying sum of the blocks' clock differences and, once their weighted mean is large
 * enough, has libswresample stretch or shrink the block. create sets the threshold, the decay and
 * the converter, so it has to run first; without a converter, blocks are copied through. The sum
 * and the count live on between calls, so blocks should come in playing order.
 */
#include "player/AudioSynchronize.h"

#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "AudioSampleBuffer.h"
#include "base/CLog.h"

namespace {

constexpr int kSilenceBytes = 8192;
constexpr int kAverageBlocks = 20;

}  // namespace

AudioSynchronize::~AudioSynchronize() {
    close();
}

bool AudioSynchronize::create(int channelCount, int rate) {
    channels = channelCount;
    sampleRate = rate;
    const int bytesPerSecond = av_samples_get_buffer_size(nullptr, channels, sampleRate, AV_SAMPLE_FMT_FLT, 1);
    // Works out as 8192 frames in seconds: for 44100 Hz stereo, 65536 / 352800 is about 0.186 s.
    diffThreshold = bytesPerSecond > 0 ? 2.0 * channels * formatSize * 4096 / bytesPerSecond : 0.0;
    // About 0.794, so a difference keeps 1 % of its weight after 20 blocks.
    diffCoef = std::exp(std::log(0.01) / kAverageBlocks);
    diffCount = 0;
    close();
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    const int made = swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_FLT, sampleRate, &layout,
                                         AV_SAMPLE_FMT_FLT, sampleRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (made < 0 || context == nullptr || swr_init(context) < 0) {
        FW_LOG(LOG_ERROR, "Cannot create sample rate converter for conversion of %d Hz %d channels !\n ", sampleRate,
               channels);
        swr_free(&context);
        return false;
    }
    return true;
}

void AudioSynchronize::close() {
    if (context != nullptr) {
        swr_close(context);
        swr_free(&context);
    }
}

int AudioSynchronize::process(const AudioSampleBuffer& in, AudioSampleBuffer& out, double diff) {
    const int frames = static_cast<int>(in.size() / static_cast<size_t>(channels) / static_cast<size_t>(formatSize));
    // Returns before the sum is touched, so one wild value cannot distort later corrections.
    if (std::isnan(diff) || std::fabs(diff) >= 2.0) {
        out.resize(0);
        out.resize(kSilenceBytes);
        return -1;
    }
    diffCum = diff + diffCoef * diffCum;
    if (diffCount < kAverageBlocks) {
        // The first 20 blocks only feed the sum. A steady difference d sums to d / (1 - diffCoef),
        // so the product gives d back.
        ++diffCount;
    } else if (std::fabs(diffCum * (1.0 - diffCoef)) >= diffThreshold) {
        // A block ahead of the clock is lengthened, a late one shortened. For 1024 frames at 44100
        // Hz, 0.2 s asks for 9844 and is cut to 1433; -0.2 s ends at 614.
        int wanted = frames + static_cast<int>(diff * sampleRate);
        const int lowest = frames * 60 / 100;
        const int highest = frames * 140 / 100;
        wanted = wanted < lowest ? lowest : (wanted > highest ? highest : wanted);
        if (wanted != frames) {
            const int bytes = compensate(in, frames, out, wanted);
            if (bytes > 0) {
                FW_LOG(LOG_DEBUG, "audioResample%d-%d", frames, wanted);
                return wanted;
            }
            // No converter: the block passes unchanged.
            out.resize(0);
        }
    }
    out.append(in.data(), in.size());
    return frames;
}

int AudioSynchronize::compensate(const AudioSampleBuffer& in, int inFrames, AudioSampleBuffer& out, int wanted) {
    const long room = static_cast<long>(wanted + 256) * channels * formatSize;
    if (room < 0) {
        FW_LOG(LOG_ERROR, "av_samples_get_buffer_size() failed\n");
        return 0;
    }
    if (context == nullptr) {
        return 0;
    }
    out.resize(static_cast<size_t>(room));
    // Spreads the added or dropped samples over the whole output instead of one spot.
    if (wanted != inFrames && swr_set_compensation(context, wanted - inFrames, wanted) < 0) {
        FW_LOG(LOG_ERROR, "swr_set_compensation() failed\n");
        return 0;
    }
    uint8_t* outPlanes[1] = {out.data()};
    const uint8_t* inPlanes[1] = {in.data()};
    const int got = swr_convert(context, outPlanes, wanted + 256, inPlanes, inFrames);
    if (got < 0) {
        FW_LOG(LOG_ERROR, "swr_convert() failed\n");
        return 0;
    }
    // A completely full output may mean the converter still holds samples; initialising it again
    // discards them.
    if (got == wanted + 256) {
        FW_LOG(LOG_WARN, "audio buffer is probably too small\n");
        swr_init(context);
    }
    const int bytes = channels * formatSize * got;
    out.resize(static_cast<size_t>(bytes));
    return bytes;
}
