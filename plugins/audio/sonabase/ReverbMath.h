#pragma once
// The allpass reverb's saturation and its inverse as polynomials rather than the C library's sin and
// asin: the sine sits on the reverb's chain from sample to sample, where the library's call, branches
// and table lookups made up half of its length, and both run on the two channels of a pair at once;
// the arcsine, without a branch, overlaps the next sample's chain. Both stay within a few units in the
// last place of double precision (bounds below, checked densely by the tests), far below the float
// samples the reverb puts out.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonabase {

// Two values side by side, one operation for both (the reverb's two channels of a pair).
using ReverbPair = double __attribute__((vector_size(16)));
using ReverbPairMask = std::int64_t __attribute__((vector_size(16)));

// What the kernels need of a double and of a pair.
namespace reverbmath {
inline double squareRoot(double x) {
    return std::sqrt(x);
}
inline ReverbPair squareRoot(ReverbPair x) {
#if defined(__SSE2__)
    return reinterpret_cast<ReverbPair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(x)));
#else
    return ReverbPair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
inline double choose(bool condition, double yes, double no) {
    return condition ? yes : no;
}
inline ReverbPair choose(ReverbPairMask condition, ReverbPair yes, ReverbPair no) {
    return condition ? yes : no;
}
inline double magnitude(double x) {
    return std::fabs(x);
}
inline ReverbPair magnitude(ReverbPair x) {
    return reinterpret_cast<ReverbPair>(reinterpret_cast<ReverbPairMask>(x) & INT64_MAX);
}
inline double withSignOf(double r, double x) {
    return std::copysign(r, x);
}
inline ReverbPair withSignOf(ReverbPair r, ReverbPair x) {
    return reinterpret_cast<ReverbPair>(reinterpret_cast<ReverbPairMask>(r) |
                                        (reinterpret_cast<ReverbPairMask>(x) & INT64_MIN));
}
}  // namespace reverbmath

// sin x = x + x^3 g(x^2) on |x| <= pi/2, g a Chebyshev fit of 8 terms (error 1.3e-18 on the sine).
inline constexpr std::array<double, 8> kReverbSine = {
    -0.16666666666666666,    0.008333333333333316,    -0.00019841269841254974, 2.7557319219163234e-06,
    -2.5052107616996182e-08, 1.6058977312464087e-10, -7.643970296798572e-13,  2.7314447669863995e-15};

// Within this the sine needs no reduction.
inline constexpr double kReverbHalfPi = 1.5707963267948966;

// The sine kernel on |x| <= pi/2 (a little beyond stays as accurate), in Estrin's scheme for a short
// chain of dependent operations; T is double or a vector of doubles. Within 4.5e-16 of the sine (two
// units in the last place of 1).
template <typename T>
inline T reverbSineKernel(T x) {
    // Below 2^-26 the sine rounds to x itself: z = 0 gives exactly that, and keeps the powers of z
    // clear of subnormal numbers (which would cost the processor a slow assist each).
    const T z = reverbmath::choose(reverbmath::magnitude(x) < 0x1p-26, T{} + 0.0, x * x);
    const T z2 = z * z;
    const T z4 = z2 * z2;
    const T p01 = kReverbSine[0] + kReverbSine[1] * z;
    const T p23 = kReverbSine[2] + kReverbSine[3] * z;
    const T p45 = kReverbSine[4] + kReverbSine[5] * z;
    const T p67 = kReverbSine[6] + kReverbSine[7] * z;
    const T g = (p01 + p23 * z2) + (p45 + p67 * z2) * z4;
    return x + (x * z) * g;
}

// sin x for every x: the kernel after a reduction by multiples of pi up to |x| = 2^20, the library's
// sin beyond (and for infinities and NaN). Within 4.5e-16 of the sine up to 2^20.
double reverbSine(double x);

// asin x = x + x^3 h(x^2) for |x| <= 1/2, h a Chebyshev fit of 12 terms (error 3e-17).
inline constexpr std::array<double, 12> kReverbArcsine = {
    0.1666666666666665,   0.07500000000020764,  0.044642857103423646,  0.03038194736709848,
    0.02237204763174451,  0.017355259955786323, 0.013929652902326633,  0.011875494382636922,
    0.0078029494773533175, 0.01603551434914882, -0.010749050339697808, 0.028169218060881414};


// The arcsine of x within -1..1 (NaN stays NaN) for a double or a pair, without a branch: x + x^3 h(x^2)
// on |x| <= 1/2, above through asin x = pi/2 - 2 asin(sqrt((1 - x) / 2)), both forms' inputs computed
// for every value. Within 4.5e-16 of the arcsine (two units in the last place of pi/2).
template <typename T>
inline T reverbArcsineKernel(T x) {
    using namespace reverbmath;
    const T a = magnitude(x);
    const auto outer = a > 0.5;
    const T t = (1.0 - a) * 0.5;
    const T root = squareRoot(t);
    // (Below 2^-26 the arcsine rounds to x itself: z = 0 as in the sine kernel.)
    const T z = choose(outer, t, choose(a < 0x1p-26, T{} + 0.0, a * a));
    const T w = choose(outer, root, a);
    const T z2 = z * z;
    const T z4 = z2 * z2;
    const T z8 = z4 * z4;
    const auto& c = kReverbArcsine;
    const T h = ((c[0] + c[1] * z) + (c[2] + c[3] * z) * z2) + ((c[4] + c[5] * z) + (c[6] + c[7] * z) * z2) * z4 +
                ((c[8] + c[9] * z) + (c[10] + c[11] * z) * z2) * z8;
    const T p = w + (w * z) * h;
    // (r is non-negative here: the sign comes from x.)
    return withSignOf(choose(outer, kReverbHalfPi - 2.0 * p, p), x);
}

}  // namespace sonabase
