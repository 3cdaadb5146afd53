#pragma once
// The allpass reverb's saturation and its inverse as polynomials rather than the C library's sin and
// asin: the sine sits on the reverb's chain from sample to sample, where the library's call, branches
// and table lookups made up half of its length, and the arcsine runs over whole chunks, so that it
// vectorises. Both stay within a few units of the last place of double precision (bounds below,
// checked densely by the tests), far below the float samples the reverb puts out.

#include <array>
#include <cstddef>

namespace sonabase {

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
    const T z = x * x;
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

// asin of `count` values in place, each within -1..1 (NaN stays NaN): x + x^3 h(x^2) on |x| <= 1/2
// (h a Chebyshev fit of 12 terms, error 3e-17), above through asin x = pi/2 - 2 asin(sqrt((1 - x)/2)).
// Within 4.5e-16 of the arcsine (two units in the last place of pi/2).
void reverbArcsines(double* values, std::size_t count);

}  // namespace sonabase
