#include "ReverbMath.h"

#include <cmath>
#include <cstdint>

namespace sonabase {

namespace {

// asin x = x + x^3 h(x^2) for |x| <= 1/2.
constexpr std::array<double, 12> kArcsine = {0.1666666666666665,   0.07500000000020764,   0.044642857103423646,
                                             0.03038194736709848,  0.02237204763174451,   0.017355259955786323,
                                             0.013929652902326633, 0.011875494382636922,  0.0078029494773533175,
                                             0.01603551434914882,  -0.010749050339697808, 0.028169218060881414};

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

void reverbArcsines(double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const double x = values[i];
        const double a = std::fabs(x);
        const bool outer = a > 0.5;
        // Both forms' inputs for every value (no branch, so the loop vectorises).
        const double t = (1.0 - a) * 0.5;
        const double root = std::sqrt(t);
        const double z = outer ? t : a * a;
        const double w = outer ? root : a;
        const double z2 = z * z;
        const double z4 = z2 * z2;
        const double z8 = z4 * z4;
        const double h = ((kArcsine[0] + kArcsine[1] * z) + (kArcsine[2] + kArcsine[3] * z) * z2) +
                         ((kArcsine[4] + kArcsine[5] * z) + (kArcsine[6] + kArcsine[7] * z) * z2) * z4 +
                         ((kArcsine[8] + kArcsine[9] * z) + (kArcsine[10] + kArcsine[11] * z) * z2) * z8;
        const double p = w + (w * z) * h;
        const double r = outer ? kReverbHalfPi - 2.0 * p : p;
        values[i] = std::copysign(r, x);
    }
}

}  // namespace sonabase
