/*
 * Scores how well a stretch of input matches the stored overlap, four floats at a time where SSE
 * exists and with a scalar loop over the same blocks elsewhere. Both overrides give the same
 * score, so plain and accumulating searches rank candidates alike.
 */
#include "attr/audiospeed/AudioTDStretchSSE.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define FW_HAVE_SSE 1
#endif

double AudioTDStretchSSE::calcCrossCorr(const float* mixingPos, const float* compare, double& norm) {
    if ((reinterpret_cast<std::uintptr_t>(mixingPos) & 15) != 0) {
        // _mm_load_ps below needs an aligned address. This score lies far below that of ordinary
        // audio, and norm stays unwritten.
        return -1e50;
    }
    // channels x overlapLength is a multiple of 8; take whole blocks of 16 samples.
    const int blocks = (channels * overlapLength) / 16;
#ifdef FW_HAVE_SSE
    __m128 corrSum = _mm_setzero_ps();
    __m128 normSum = _mm_setzero_ps();
    for (int b = 0; b < blocks; ++b) {
        const float* a = mixingPos + 16 * b;
        const float* c = compare + 16 * b;
        for (int q = 0; q < 4; ++q) {
            const __m128 va = _mm_load_ps(a + 4 * q);
            const __m128 vc = _mm_loadu_ps(c + 4 * q);
            corrSum = _mm_add_ps(corrSum, _mm_mul_ps(va, vc));
            normSum = _mm_add_ps(normSum, _mm_mul_ps(va, va));
        }
    }
    alignas(16) float corrLanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) float normLanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    _mm_store_ps(corrLanes, corrSum);
    _mm_store_ps(normLanes, normSum);
    const double corr = static_cast<double>(corrLanes[0]) + corrLanes[1] + corrLanes[2] + corrLanes[3];
    const double energy = static_cast<double>(normLanes[0]) + normLanes[1] + normLanes[2] + normLanes[3];
#else
    double corr = 0.0;
    double energy = 0.0;
    for (int i = 0; i < blocks * 16; ++i) {
        corr += static_cast<double>(mixingPos[i]) * compare[i];
        energy += static_cast<double>(mixingPos[i]) * mixingPos[i];
    }
#endif
    // norm receives the raw energy of mixingPos. Below 1e-9 the divisor becomes 1, so silence
    // scores about 0 instead of dividing 0 by 0.
    norm = energy;
    return corr / std::sqrt(energy < 1e-9 ? 1.0 : energy);
}

double AudioTDStretchSSE::calcCrossCorrAccumulate(const float* mixingPos, const float* compare,
                                                  double& norm) {
    // The sum is recomputed in full and the incoming norm is ignored, so successive positions need
    // not be adjacent.
    return calcCrossCorr(mixingPos, compare, norm);
}

#undef FW_HAVE_SSE
