#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioFft.h"

// FFmpeg's SIMD transform needs aligned data; callers hand in plain vectors at any offset.
TEST(AudioFft, TransformsBuffersAtAnyAlignment) {
    constexpr int kOrder = 10;
    constexpr int kSize = 1 << kOrder;
    AudioFft fft(kOrder, false);
    ASSERT_TRUE(fft.isValid());
    std::vector<AudioFftComplex> storage(kSize + 8);
    for (size_t offset = 0; offset < 8; ++offset) {
        SCOPED_TRACE(offset);
        AudioFftComplex* data = storage.data() + offset;
        for (int i = 0; i < kSize; ++i) {
            data[i] = {static_cast<float>(std::cos(2.0 * M_PI * 3.0 * i / kSize)), 0.0f};
        }
        fft.transform(data);
        // A cosine of 3 cycles: half the size at bins 3 and size - 3, nothing elsewhere.
        for (int k = 0; k < kSize; ++k) {
            const float expected = (k == 3 || k == kSize - 3) ? kSize / 2.0f : 0.0f;
            ASSERT_NEAR(data[k].re, expected, 1e-2) << k;
            ASSERT_NEAR(data[k].im, 0.0f, 1e-2) << k;
        }
    }
}
