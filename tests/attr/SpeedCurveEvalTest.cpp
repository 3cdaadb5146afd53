/*
 * Checks the arithmetic of a speed curve: solving a Bezier segment for its parameter, then
 * reading, splitting and reshaping it. In a curve, x is time in milliseconds and y is an encoded
 * speed, where 0 stands for 1x. Tests that need a curve start from MakeCurve, and any preset must
 * be accepted before the readings mean anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "attr/CubicBezierUtil.h"
#include "attr/CurveTestUtil.h"

namespace {

// The solver returns the t at which the Bezier with controls a, b, c, d reaches x. In the
// quadratic row the polynomial shrinks to 300 * t * t, so 75 gives 0.5. For 400, past the end at
// 300, it returns 100, which lies outside 0 to 1.
TEST(SpeedCurveEval, SolveCubicEquation) {
    const struct {
        const char* name;
        double a, b, c, d, x, t;
    } cases[] = {
        {"linear, controls at thirds", 0, 100, 200, 300, 150, 0.5},
        {"linear, near the end", 0, 100, 200, 300, 270, 0.9},
        {"at the start", 0, 100, 200, 300, 0, 0.0},
        {"at the end", 0, 100, 200, 300, 300, 1.0},
        {"quadratic", 0, 0, 100, 300, 75, 0.5},
        {"cubic, symmetric ease", 0, 0, 300, 300, 150, 0.5},
        {"outside the segment", 0, 100, 200, 300, 400, 100.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(SolveCubicEquation(c.a, c.b, c.c, c.d, c.x), c.t, 1e-9) << c.name;
    }
    // A cubic root checks out against the polynomial.
    const double t = SolveCubicEquation(0, 10, 250, 300, 120);
    ASSERT_GT(t, 0.0);
    ASSERT_LT(t, 1.0);
    const double u = 1 - t;
    EXPECT_NEAR(3 * t * u * u * 10 + 3 * t * t * u * 250 + t * t * t * 300, 120, 1e-6);
}

TEST(SpeedCurveEval, FlatCurveIsOneTimesEverywhere) {
    CurveHandle curve = MakeCurve(10000);
    for (double t : {0.0, 1.0, 2500.0, 6123.4, 10000.0, 12000.0, -5.0}) {
        EXPECT_DOUBLE_EQ(GetCurveSpeedAt(curve.get(), t), 1.0) << t;
    }
    const CurvePoint beyond = GetCurveValueAt(curve.get(), 12000);
    EXPECT_DOUBLE_EQ(beyond.x, 0.0);
    EXPECT_DOUBLE_EQ(beyond.y, 0.0);
    EXPECT_NEAR(GetCurveValueAtRatio(curve.get(), 0.5).x, 5000, 1e-3);
}

TEST(SpeedCurveEval, KeyTimesReadTheKeyValues) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurvePreset(curve.get(), 8), 0);  // 1x, 7x at 0.5, 1/3x at 0.6, 1x
    EXPECT_NEAR(GetCurveSpeedAt(curve.get(), 5000), 7.0, 1e-9);
    EXPECT_NEAR(GetCurveSpeedAt(curve.get(), 6000), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR(GetCurveSpeedAt(curve.get(), 0), 1.0, 1e-9);
    EXPECT_NEAR(GetCurveSpeedAt(curve.get(), 10000), 1.0, 1e-9);
    // Between key points the speed lies between theirs and the x follows the time.
    const CurvePoint mid = GetCurveValueAt(curve.get(), 3000);
    EXPECT_NEAR(mid.x, 3000, 0.05);
    // 7x is encoded as 6, so a y between the 1x and 7x keys lies between 0 and 6.
    EXPECT_GT(mid.y, 0.0);
    EXPECT_LT(mid.y, 6.0);
}

TEST(SpeedCurveEval, SplitKeepsThePointOnTheCurve) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurvePreset(curve.get(), 15), 0);  // rising from 1x to 5x

    CurvePoint atKey{10000, 0};
    float first = 0;
    float second = 0;
    EXPECT_EQ(SplitCurveSegment(curve.get(), &atKey, &first, &second), nullptr);

    // The point is both input and output: its y is replaced by the curve's value, and its x may
    // shift a little.
    CurvePoint p{4000, 0};
    double* controls = SplitCurveSegment(curve.get(), &p, &first, &second);
    ASSERT_NE(controls, nullptr);
    const CurvePoint onCurve = GetCurveValueAt(curve.get(), 4000);
    EXPECT_NEAR(p.x, 4000, 15);
    EXPECT_NEAR(p.y, onCurve.y, 0.05);
    EXPECT_LT(controls[0], p.x);
    EXPECT_GT(controls[2], p.x);
    EXPECT_GT(first, 0.0f);
    EXPECT_GT(second, 0.0f);
    std::free(controls);
}

TEST(SpeedCurveEval, AlignControlHandleKeepsTheOtherEndOpposite) {
    const CurvePoint a{100, 1};
    // The dragged handle points straight down, so the other one turns straight up and keeps its
    // own length of 20: 1 + 20 = 21.
    const CurvePoint opposite = AlignControlHandle(a, CurvePoint{80, 1}, CurvePoint{100, -4});
    EXPECT_DOUBLE_EQ(opposite.x, 100);
    EXPECT_DOUBLE_EQ(opposite.y, 21);

    const CurvePoint collapsed = AlignControlHandle(a, CurvePoint{100 - 9.9, 1}, CurvePoint{120, 1});
    EXPECT_DOUBLE_EQ(collapsed.x, a.x);
    EXPECT_DOUBLE_EQ(collapsed.y, a.y);

    // A dragged handle lying on the key point gives no direction, so the other stays put.
    const CurvePoint unchanged = AlignControlHandle(a, CurvePoint{70, 3}, a);
    EXPECT_DOUBLE_EQ(unchanged.x, 70);
    EXPECT_DOUBLE_EQ(unchanged.y, 3);
}

}  // namespace
