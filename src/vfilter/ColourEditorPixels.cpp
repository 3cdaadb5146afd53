/*
 * Changes RGBA pixels in place on the processor. The settings are first reduced to a few float
 * factors, then one of two loops applies them: an AVX2 one that takes eight pixels at a time, or a
 * plain one for other processors. Both follow the same sequence of arithmetic, so a change to a
 * step in one has to be made in the other, or the picture would depend on the machine. The AVX2
 * loop leaves its last few pixels to the plain body. No state outlives a call.
 */
#include "vfilter/ColourEditorPixels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gl/ProcessorLoops.h"
#include "gl/YuvToRgba.h"

namespace {

// The settings as the program works them out for each pixel, made once per call.
struct PlainColourTerms {
    // Multiplies green alone; 1 leaves it as it is.
    float tintFactor;
    float darkPoint;   // 0.5 (1 - E)
    float lightPoint;  // 0.5 (1 + E)
    // Multiplies the distance from darkPoint, so a value at darkPoint lands on lightPoint whatever
    // the contrast.
    float slope;
    // Added after the contrast, so the slope does not magnify it.
    float lift;
    float saturation;
    float vibrance;
};

// Default settings give factors that change nothing. Exposure 50 gives 0.15, so the points become
// 0.425 and 0.575, and at slope 1 every channel rises by 0.15. Brightness 40 gives a lift of 0.1.
PlainColourTerms plainColourTermsOf(const PlainColourSettings& s) {
    PlainColourTerms t{};
    t.tintFactor = s.tint * 0.01f + 1.0f;
    const float exposure = static_cast<float>(s.exposure) * 0.01f * 0.3f;
    t.darkPoint = 0.5f * (1.0f - exposure);
    t.lightPoint = 0.5f * (1.0f + exposure);
    t.slope = s.contrastSlope;
    t.lift = static_cast<float>(s.brightness) * 0.01f * 0.25f;
    // -100 gives 0, which turns the pixel grey; 0 gives 1, which keeps it.
    t.saturation = static_cast<float>(s.saturation + 100) * 0.01f;
    t.vibrance = static_cast<float>(s.vibrance) * 0.01f;
    return t;
}

// Adding a half before the cut rounds to the nearest level: 0.5 becomes 128. The clamp comes first
// so that the result fits in eight bits and cannot spill into a neighbouring channel when shifted.
inline __attribute__((always_inline)) uint32_t plainColourLevel(float value) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f + 0.5f));
}

// One expression over whole pixels (read and written as 32-bit words) lets the compiler turn the
// loop into vector instructions.
inline __attribute__((always_inline)) void plainColourBody(const PlainColourTerms& t, uint8_t* pixels, int count) {
    constexpr float kInverseLevels = 1.0f / 255.0f;
    for (int i = 0; i < count; ++i) {
        uint32_t pixel = 0;
        // memcpy reads the word without any demand on alignment. On a little-endian processor red
        // is the lowest byte and alpha the highest.
        std::memcpy(&pixel, pixels + 4 * static_cast<ptrdiff_t>(i), 4);
        float r = static_cast<float>(pixel & 0xffu) * kInverseLevels;
        float g = static_cast<float>((pixel >> 8) & 0xffu) * kInverseLevels;
        float b = static_cast<float>((pixel >> 16) & 0xffu) * kInverseLevels;
        // Green is limited here, before the contrast; after this, channels may leave 0..1 until
        // the way back below.
        g = std::min(std::max(g * t.tintFactor, 0.0f), 1.0f);
        r = (r - t.darkPoint) * t.slope + t.lightPoint + t.lift;
        g = (g - t.darkPoint) * t.slope + t.lightPoint + t.lift;
        b = (b - t.darkPoint) * t.slope + t.lightPoint + t.lift;
        // The weights add up to 1, so a grey pixel has y equal to its channels and passes through
        // saturation and vibrance unchanged. Mixing around y also keeps the luma, which is why the
        // same y serves both steps.
        const float y = r * 0.2125f + g * 0.7154f + b * 0.0721f;
        r = y + (r - y) * t.saturation;
        g = y + (g - y) * t.saturation;
        b = y + (b - y) * t.saturation;
        const float chroma = std::max(r, std::max(g, b)) - std::min(r, std::min(g, b));
        // Pale pixels are changed more than vivid ones: with vibrance 0.5, a chroma of 0.2 gives a
        // factor of 1.4 and a chroma of 1 gives 1.
        const float vivid = 1.0f + t.vibrance * (1.0f - std::min(std::max(chroma, 0.0f), 1.0f));
        r = y + (r - y) * vivid;
        g = y + (g - y) * vivid;
        b = y + (b - y) * vivid;
        const float top = std::max(r, std::max(g, b));
        const float span = top - std::min(r, std::min(g, b));
        // A negative lowest channel makes span larger than top, and the clamp then limits s to 1,
        // which brings that channel to 0. The tiny addend avoids dividing zero by zero on black.
        const float s = std::min(std::max(span / (top + 1.0e-10f), 0.0f), 1.0f);
        const float scale = s / (span + 1.0e-10f);
        const float value = std::min(std::max(top, 0.0f), 1.0f);
        // A pixel already inside 0..1 comes back as it was, since scale is then about 1 / top. An
        // overbright one keeps its proportions: 1.2, 0.6, 0.3 gives s 0.75 and scale 0.833, and
        // ends as 1, 0.5, 0.25.
        r = value * (1.0f - (top - r) * scale);
        g = value * (1.0f - (top - g) * scale);
        b = value * (1.0f - (top - b) * scale);
        pixel = plainColourLevel(r) | (plainColourLevel(g) << 8) | (plainColourLevel(b) << 16) | (pixel & 0xff000000u);
        std::memcpy(pixels + 4 * static_cast<ptrdiff_t>(i), &pixel, 4);
    }
}

FW_LOOP_VECTORIZE void plainColourPlain(const PlainColourTerms& t, uint8_t* pixels, int count) {
    plainColourBody(t, pixels, count);
}

#if FW_LOOP_AVX2_PATHS
__attribute__((target("avx2"))) inline __m256 plainColourClamp(__m256 value, __m256 low, __m256 high) {
    return _mm256_min_ps(_mm256_max_ps(value, low), high);
}

// Truncates after adding a half, as the plain version does. The rounding conversion would by
// default take ties to the even level, 126.5 to 126 instead of 127.
__attribute__((target("avx2"))) inline __m256i plainColourLevels(__m256 value, __m256 zero, __m256 one,
                                                                  __m256 levels, __m256 half) {
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(plainColourClamp(value, zero, one), levels), half));
}

// The body eight pixels at a time in its order of operations.
__attribute__((target("avx2"))) void plainColourAvx2(const PlainColourTerms& t, uint8_t* pixels, int count) {
    const __m256 inverseLevels = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 levels = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 tiny = _mm256_set1_ps(1.0e-10f);
    const __m256 tint = _mm256_set1_ps(t.tintFactor);
    const __m256 dark = _mm256_set1_ps(t.darkPoint);
    const __m256 light = _mm256_set1_ps(t.lightPoint);
    const __m256 slope = _mm256_set1_ps(t.slope);
    const __m256 lift = _mm256_set1_ps(t.lift);
    const __m256 saturation = _mm256_set1_ps(t.saturation);
    const __m256 vibrance = _mm256_set1_ps(t.vibrance);
    const __m256 toRed = _mm256_set1_ps(0.2125f);
    const __m256 toGreen = _mm256_set1_ps(0.7154f);
    const __m256 toBlue = _mm256_set1_ps(0.0721f);
    const __m256i channel = _mm256_set1_epi32(0xff);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int i = 0;
    // With 19 pixels this runs at 0 and 8 and stops at 16, leaving three.
    for (; i + 8 <= count; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + 4 * static_cast<ptrdiff_t>(i));
        const __m256i pixel = _mm256_loadu_si256(at);
        __m256 r = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(pixel, channel)), inverseLevels);
        __m256 g = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixel, 8), channel)),
                                 inverseLevels);
        __m256 b = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(pixel, 16), channel)),
                                 inverseLevels);
        g = plainColourClamp(_mm256_mul_ps(g, tint), zero, one);
        // Product and sums stay separate instructions; a fused multiply-add would round once less
        // and could shift a level.
        r = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(r, dark), slope), light), lift);
        g = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(g, dark), slope), light), lift);
        b = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(b, dark), slope), light), lift);
        const __m256 y =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, toRed), _mm256_mul_ps(g, toGreen)), _mm256_mul_ps(b, toBlue));
        r = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(r, y), saturation));
        g = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(g, y), saturation));
        b = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(b, y), saturation));
        const __m256 chroma = _mm256_sub_ps(_mm256_max_ps(r, _mm256_max_ps(g, b)), _mm256_min_ps(r, _mm256_min_ps(g, b)));
        const __m256 vivid =
            _mm256_add_ps(one, _mm256_mul_ps(vibrance, _mm256_sub_ps(one, plainColourClamp(chroma, zero, one))));
        r = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(r, y), vivid));
        g = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(g, y), vivid));
        b = _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(b, y), vivid));
        const __m256 top = _mm256_max_ps(r, _mm256_max_ps(g, b));
        const __m256 span = _mm256_sub_ps(top, _mm256_min_ps(r, _mm256_min_ps(g, b)));
        const __m256 sat = plainColourClamp(_mm256_div_ps(span, _mm256_add_ps(top, tiny)), zero, one);
        const __m256 scale = _mm256_div_ps(sat, _mm256_add_ps(span, tiny));
        const __m256 value = plainColourClamp(top, zero, one);
        r = _mm256_mul_ps(value, _mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(top, r), scale)));
        g = _mm256_mul_ps(value, _mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(top, g), scale)));
        b = _mm256_mul_ps(value, _mm256_sub_ps(one, _mm256_mul_ps(_mm256_sub_ps(top, b), scale)));
        const __m256i out = _mm256_or_si256(
            _mm256_or_si256(plainColourLevels(r, zero, one, levels, half),
                            _mm256_slli_epi32(plainColourLevels(g, zero, one, levels, half), 8)),
            _mm256_or_si256(_mm256_slli_epi32(plainColourLevels(b, zero, one, levels, half), 16),
                            _mm256_and_si256(pixel, alpha)));
        _mm256_storeu_si256(at, out);
    }
    // Finishes the remaining 0 to 7 pixels, or the whole run when it is shorter than eight.
    plainColourBody(t, pixels + 4 * static_cast<ptrdiff_t>(i), count - i);
}
#endif

}  // namespace

void applyPlainColour(const PlainColourSettings& settings, uint8_t* pixels, int count) {
    const PlainColourTerms terms = plainColourTermsOf(settings);
#if FW_LOOP_AVX2_PATHS
    // Asked at run time, because AVX2 instructions would fault on a processor without them.
    if (yuvrgba::hasAvx2()) {
        plainColourAvx2(terms, pixels, count);
        return;
    }
#endif
    plainColourPlain(terms, pixels, count);
}
