/*
 * Tests the functions that edit a speed curve in place: adding, removing and moving points,
 * dragging control lines and fitting the curve to a time window. Key points are a range inside a
 * larger point array, which may also hold a lead-in record before them and a tail record after
 * them. Values are not speeds: 0 stands for speed 1 and 1 for speed 2. Edits that are not possible
 * are expected to leave the serialised curve unchanged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "attr/CubicBezierUtil.h"
#include "attr/CurveTestUtil.h"

using ::testing::DoubleNear;
using ::testing::ElementsAre;

namespace {

// Closeness alone does not refuse a point. On this flat curve the value taken from the curve is 0,
// the same as the key at 2500, so 2510 adds nothing; an explicit 1 does. Right beside the start,
// or past the end, even a different value is refused.
TEST(SpeedCurveEdit, CanAddCurvePoint) {
    CurveHandle curve = MakeCurve(10000);
    const struct {
        double time;
        double value;
        int result;
    } cases[] = {
        {2510, kCurvePointOnCurve, -1},  // within half a frame of the key at 2500
        {2510, 1, 0},                    // a different explicit value is allowed
        {2510, 0, -1},                   // the same value as the close key
        {3000, kCurvePointOnCurve, 0},
        {0.00005, 1, -1},
        {10001, 1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanAddCurvePoint(curve.get(), c.time, c.value), c.result) << c.time << " " << c.value;
    }
    CurveHandle shortCurve = MakeCurve(200);
    EXPECT_EQ(CanAddCurvePoint(shortCurve.get(), 100, 1), -1);
}

TEST(SpeedCurveEdit, AddPointOnCurveKeepsTheShape) {
    CurveHandle curve = MakeCurve(10000);
    curve->selected = 3;
    EXPECT_EQ(AddCurvePoint(curve.get(), 3000, kCurvePointOnCurve), 2);
    EXPECT_EQ(curve->num_point, 6);
    EXPECT_EQ(curve->valid_points.len, 6);
    // The new point took index 2, so the point selected before at 3 is now at 4; the selection
    // follows the point, not the number.
    EXPECT_EQ(curve->selected, 4);
    EXPECT_EQ(curve->preset, 7);
    EXPECT_NEAR(curve->points[2].time, 3000, 15);
    EXPECT_NEAR(curve->points[2].value, 0, 1e-9);
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve.get()), 1.0);
    // Uses the stored time, which may differ a little from the 3000 asked for. With identical
    // times even a different value is refused.
    EXPECT_EQ(AddCurvePoint(curve.get(), curve->points[2].time, 1), -1);  // same time
}

TEST(SpeedCurveEdit, AddPointWithValueReshapesItsNeighbours) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(AddCurvePoint(curve.get(), 3000, 1), 2);
    EXPECT_DOUBLE_EQ(curve->points[2].value, 1);
    EXPECT_GT(curve->points[1].tangent.y, 0.0);  // rising towards the new point
    EXPECT_LT(curve->points[3].tangent.y, 0.0);  // falling after it
    // Value 1 corresponds to speed 2, and the curve must pass through the point itself.
    EXPECT_NEAR(GetCurveSpeedAt(curve.get(), 3000), 2.0, 1e-6);
}

TEST(SpeedCurveEdit, RemoveKeepsTheArrayEnds) {
    CurveHandle curve = MakeCurve(10000);
    const auto before = BlobOf(curve.get());
    // Removing the first or last record is ignored without an error, so the blob comparison is the
    // check.
    RemoveCurvePoint(curve.get(), 0);
    RemoveCurvePoint(curve.get(), 4);
    EXPECT_EQ(BlobOf(curve.get()), before);
    curve->selected = 2;
    RemoveCurvePoint(curve.get(), 2);
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(0, 2500, 7500, 10000));
    // The selected point itself is gone, so nothing is selected; keeping 2 would silently select
    // its neighbour.
    EXPECT_EQ(curve->selected, -1);

    // With a lead-in the first key point is not the array's first record and can go.
    CurveHandle fitted = MakeCurve(10000);
    ASSERT_EQ(SetCurveConstantSpeed(fitted.get(), 2.0), 0);
    // The arguments are start and length, so this window runs from 1000 to 6000. Removing key 0
    // then takes out record 1 and leaves the key at 6000.
    ValidateCurveDuration(fitted.get(), 1000, 5000);
    ASSERT_EQ(fitted->valid_points.start, 1);
    RemoveCurvePoint(fitted.get(), 0);
    ASSERT_EQ(fitted->valid_points.len, 1);
    EXPECT_NEAR(KeyTimes(fitted.get())[0], 6000, 1e-3);
}

TEST(SpeedCurveEdit, MovePointStaysBetweenItsNeighbours) {
    CurveHandle curve = MakeCurve(10000);
    MoveCurvePoint(curve.get(), 1, 6000, 0.5);
    // Time 6000 lies past the next key and is cut back to 5000. Two keys may share a time, and the
    // new value is applied although the time was limited.
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(0, 5000, 5000, 7500, 10000));
    EXPECT_DOUBLE_EQ(curve->points[1].value, 0.5);
    MoveCurvePoint(curve.get(), 4, 12000, 0);
    // The last point has no right neighbour, so the curve's duration is its limit.
    EXPECT_DOUBLE_EQ(curve->points[4].time, 10000);
    EXPECT_EQ(curve->preset, 7);
}

TEST(SpeedCurveEdit, ControlLineCrossesItsPointOnlyWhenShort) {
    // The two lengths lie on either side of the limit at which a control line may be pushed across
    // its point.
    for (float inLength : {30.0f, 50.0f}) {
        CurveHandle curve = MakeCurve(10000);
        ASSERT_EQ(AddCurvePoint(curve.get(), 3000, 1), 2);
        SpeedCurvePoint& p = curve->points[2];
        p.in_length = inLength;
        const auto before = BlobOf(curve.get());
        // Both ends are placed after the point, though the incoming one belongs before it. A short
        // line gives in and shrinks to zero; with a long one the whole move is refused, including
        // the outgoing end.
        MoveCurveControlLine(curve.get(), 2, MakeCurveLine(p.time + 5, 1, p.time + 100, 1.2));
        if (inLength < 40) {
            EXPECT_FLOAT_EQ(p.in_length, 0.0f);
            EXPECT_EQ(p.manual, 1);
        } else {
            EXPECT_EQ(BlobOf(curve.get()), before);
        }
    }
}

TEST(SpeedCurveEdit, ShortWindowFlattensTheCurve) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurvePreset(curve.get(), 8), 0);
    ValidateCurveDuration(curve.get(), 3000, 200);
    // A 200 ms window is too short for the shape of preset 8, so the speed becomes 1 throughout.
    EXPECT_DOUBLE_EQ(GetCurveConstantSpeed(curve.get()), 1.0);
    EXPECT_EQ(curve->preset, 7);
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(3000, 3200));
    // Two keys at the window ends, plus the lead-in and the tail that cover the rest of the 10000
    // ms.
    EXPECT_EQ(curve->num_point, 4);
}

TEST(SpeedCurveEdit, WholeWindowChangesNothing) {
    CurveHandle curve = MakeCurve(10000);
    const auto before = BlobOf(curve.get());
    ValidateCurveDuration(curve.get(), 0, 10000);
    EXPECT_EQ(BlobOf(curve.get()), before);
}

TEST(SpeedCurveEdit, FittingAConstantCurveToAWindow) {
    CurveHandle curve = MakeCurve(10000);
    ASSERT_EQ(SetCurveConstantSpeed(curve.get(), 2.0), 0);
    ValidateCurveDuration(curve.get(), 1000, 5000);
    // Record 0 is now the lead-in at time 0, so the keys begin at record 1.
    EXPECT_EQ(curve->valid_points.start, 1);
    EXPECT_EQ(curve->valid_points.len, 2);
    // The window ends are placed on the curve, so they land within float precision of the window.
    EXPECT_THAT(KeyTimes(curve.get()), ElementsAre(DoubleNear(1000, 1e-3), DoubleNear(6000, 1e-3)));
    EXPECT_THAT(KeyValues(curve.get()), ElementsAre(DoubleNear(1, 1e-6), DoubleNear(1, 1e-6)));
    ASSERT_EQ(curve->num_point, 4);
    EXPECT_DOUBLE_EQ(curve->points[0].time, 0);
    // Lead-in and tail repeat the constant value, so the speed outside the window matches the
    // speed inside.
    EXPECT_DOUBLE_EQ(curve->points[0].value, 1);
    EXPECT_DOUBLE_EQ(curve->points[3].time, 10000);
    EXPECT_DOUBLE_EQ(curve->points[3].value, 1);
    EXPECT_NEAR(GetCurveConstantSpeed(curve.get()), 2.0, 1e-6);

    CurveHandle fromZero = MakeCurve(10000);
    ASSERT_EQ(SetCurveConstantSpeed(fromZero.get(), 2.0), 0);
    ValidateCurveDuration(fromZero.get(), 0, 5000);
    // A window that starts at 0 needs no lead-in: the keys begin at record 0 and just one tail
    // record is added, three in all.
    EXPECT_EQ(fromZero->valid_points.start, 0);
    EXPECT_THAT(KeyTimes(fromZero.get()), ElementsAre(0, DoubleNear(5000, 1e-3)));
    ASSERT_EQ(fromZero->num_point, 3);
    EXPECT_DOUBLE_EQ(fromZero->points[2].time, 10000);
    EXPECT_DOUBLE_EQ(fromZero->points[2].value, 1);
}

TEST(SpeedCurveEdit, FittingAFullCurveNeverOverrunsThePointArray) {
    CurveHandle curve = MakeCurve(100000);
    // Fill the array, alternating speeds so the curve varies.
    for (int k = 0; curve->num_point < curve->capacity; ++k) {
        // Each fourth point is shifted by 500 ms to make the spacing uneven: the times run 600,
        // 1100, 2100, 3100, 4600.
        const double t = 100.0 + k * 1000.0 + (k % 4 == 0 ? 500.0 : 0.0);
        AddCurvePoint(curve.get(), t, (k % 2) ? 1.0 : -1.0);
        // An insertion may be refused, which leaves the count as it was, so this bound keeps the
        // loop from running forever.
        ASSERT_LT(k, 1000);
    }
    ASSERT_EQ(curve->num_point, 100);
    // The first record is dragged off time 0: a fit would need a lead-in on top of all points.
    MoveCurvePoint(curve.get(), 0, 50, 0);
    ASSERT_DOUBLE_EQ(curve->points[0].time, 50);
    const auto before = BlobOf(curve.get());
    // The window runs from 50 to 99950. With all 100 records in use there is no room for the extra
    // ones, so the fit has to leave the curve alone and not write past the array.
    ValidateCurveDuration(curve.get(), 50, 100000 - 50);
    EXPECT_LE(curve->num_point, curve->capacity);
    EXPECT_EQ(BlobOf(curve.get()), before);
}

}  // namespace
