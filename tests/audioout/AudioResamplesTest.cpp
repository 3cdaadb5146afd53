// The resampler wrapper: a stream pushed and pulled in blocks comes out as the same stream converted
// in one go, so pulling in the middle of a stream never ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "AudioSampleBuffer.h"
#include "audioout/AudioResamples.h"

namespace {

// Converts half a second of a stereo tone twice for three rate pairs, once pushed whole and
// flushed, once pushed in blocks with a pull after each, and requires equal lengths and nearly
// equal samples. The two runs use separate resamplers, since samples not yet delivered wait inside
// the instance. Both end with flush, which hands out what was not pulled before.
constexpr int kChannels = 2;

std::vector<float> Tone(int frames, int rate) {
    std::vector<float> samples(static_cast<size_t>(frames) * kChannels);
    for (int i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * 997.0 * i / rate;
        samples[static_cast<size_t>(i) * kChannels] = static_cast<float>(0.5 * std::sin(phase));
        // The right channel differs in phase and level, so swapped channels would show in the
        // comparison.
        samples[static_cast<size_t>(i) * kChannels + 1] = static_cast<float>(0.25 * std::cos(phase));
    }
    return samples;
}

void Append(std::vector<float>& out, const AudioSampleBuffer& buffer) {
    const auto* begin = reinterpret_cast<const float*>(buffer.data());
    // The buffer's size is in bytes, so it is divided down to floats: 8 bytes are 2 floats, one
    // stereo frame.
    out.insert(out.end(), begin, begin + buffer.size() / sizeof(float));
}

}  // namespace

TEST(AudioResamples, BlockwisePullsGiveTheStreamConvertedWhole) {
    struct Case {
        int inRate;
        int outRate;
        int blockFrames;
    };
    const Case cases[] = {{44100, 48000, 441}, {48000, 44100, 1024}, {22050, 48000, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inRate << " -> " << c.outRate << " in blocks of " << c.blockFrames);
        const std::vector<float> input = Tone(c.inRate / 2, c.inRate);
        const int inFrames = static_cast<int>(input.size() / kChannels);

        AudioResamples whole;
        ASSERT_TRUE(whole.init(kChannels, AV_SAMPLE_FMT_FLT, c.inRate, kChannels, AV_SAMPLE_FMT_FLT, c.outRate));
        whole.push(reinterpret_cast<const uint8_t*>(input.data()), inFrames);
        AudioSampleBuffer tail;
        whole.flush(tail);
        std::vector<float> expected;
        Append(expected, tail);

        AudioResamples blocks;
        ASSERT_TRUE(blocks.init(kChannels, AV_SAMPLE_FMT_FLT, c.inRate, kChannels, AV_SAMPLE_FMT_FLT, c.outRate));
        std::vector<float> got;
        // Room for four times the block: the steepest case turns 100 frames at 22050 Hz into about
        // 218 at 48000 Hz, well below 400.
        std::vector<float> room(static_cast<size_t>(c.blockFrames) * 4 * kChannels);
        for (int at = 0; at < inFrames; at += c.blockFrames) {
            // The last block may be short: 24000 frames in blocks of 1024 leave 448.
            const int n = std::min(c.blockFrames, inFrames - at);
            blocks.push(reinterpret_cast<const uint8_t*>(input.data() + static_cast<size_t>(at) * kChannels), n);
            const int pulled = blocks.pull(reinterpret_cast<uint8_t*>(room.data()), c.blockFrames * 4);
            got.insert(got.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(pulled) * kChannels);
        }
        // The buffer still holds the first run's output, so flush must replace it rather than
        // append, or the sizes below would differ.
        blocks.flush(tail);
        Append(got, tail);

        ASSERT_EQ(got.size(), expected.size());
        float worst = 0.0f;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::fabs(got[i] - expected[i]));
        }
        EXPECT_LT(worst, 1e-6f);
    }
}
