#include "ReverbMath.h"

#include <cmath>
#include <cstdint>

namespace sonabase {

namespace {

// pi in three parts for the reduction x - k pi: the first two carry 33 bits each, so that k times
// them is exact for |k| < 2^20.
constexpr double kPi1 = 3.1415926534682512;
constexpr double kPi2 = 1.2154201012607932e-10;
constexpr double kPi3 = 4.044532497591901e-21;
constexpr double kInversePi = 0.3183098861837907;
// Arguments up to this size are reduced here.
constexpr double kReducedRange = 1048576.0;

}  // namespace

double reverbSine(double x) {
    if (!(std::fabs(x) <= kReducedRange)) {
        return std::sin(x);
    }
    const double k = std::nearbyint(x * kInversePi);
    const double r = ((x - k * kPi1) - k * kPi2) - k * kPi3;
    const double s = reverbSineKernel(r);
    return (static_cast<std::int64_t>(k) & 1) != 0 ? -s : s;
}

}  // namespace sonabase
